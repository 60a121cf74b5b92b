// The replay program of a fuzz target built without libFuzzer.
#include "tests/fuzz/common/FuzzReplay.h"

int main(int argc, char** argv)
{
    return RunFuzzReplay(argc, argv);
}
