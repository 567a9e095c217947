// The iTunes Search API response parser.
#include "fuzz_catalog.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Tavelin::Fuzz::fuzzCatalog(data, size, true);
    return 0;
}
