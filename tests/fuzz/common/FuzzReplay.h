#pragma once
// Runs the inputs of a fuzz target's corpus through its entry point once each, without libFuzzer:
// the corpus replay that CTest runs with any compiler.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Every file named, and every file of every folder named (sorted by name), in order. Prints one
// line per input before running it, so a crash names its input. Returns 0, or 2 when an argument
// names nothing or a folder holds no input.
int RunFuzzReplay(int argc, char** argv);
