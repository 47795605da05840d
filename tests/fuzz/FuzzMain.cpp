// One libFuzzer target: the harness named by ZK_FUZZ_HARNESS.
#include "FuzzEnv.h"
#include "FuzzReaders.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zkfuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return zkfuzz::ZK_FUZZ_HARNESS(data, size);
}
