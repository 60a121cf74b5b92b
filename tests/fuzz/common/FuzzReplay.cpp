/*
 * Feeds each named file, or every regular file of a named folder in name order, to the target's
 * LLVMFuzzerTestOneInput once. RunFuzzReplay walks the arguments and hands each file to runFile,
 * which reads it whole and makes the call after printing its name. A crash or abort in the target
 * ends the whole process, so reaching the summary line means every input ran through.
 */
#include "tests/fuzz/common/FuzzReplay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Returns false only when the file cannot be opened.
bool runFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::printf("replay %s (%zu bytes)\n", path.c_str(), bytes.size());
    // Flushed so the input's name is printed before a crash can lose it.
    std::fflush(stdout);
    // A private copy of exactly the input's size, so a read past its end is caught.
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    // An empty input is passed as a null pointer with size zero.
    LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
    return true;
}

} // namespace

int RunFuzzReplay(int argc, char** argv)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code ec;
        // The error_code keeps is_directory from throwing; on error it yields false and the path
        // is tried as a file.
        if (std::filesystem::is_directory(arg, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            // Directory iteration order is unspecified, so the files are sorted to give the same
            // order on every run.
            std::sort(files.begin(), files.end());
            if (files.empty()) {
                std::fprintf(stderr, "FAIL no input in %s\n", argv[i]);
                return 2;
            }
            for (const auto& f : files)
                inputs += runFile(f) ? 1 : 0;
        } else if (runFile(arg)) {
            ++inputs;
        } else {
            std::fprintf(stderr, "FAIL cannot read %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("%d inputs replayed, 0 failed\n", inputs);
    return 0;
}
