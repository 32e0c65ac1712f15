// The libFuzzer entry of one target: FUZZ_ENTRY names its body and
// FUZZ_NETWORK says whether it needs a network of its own.
#include <cstdio>
#include <cstdlib>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string why;
  if (!fuzz::Isolate(FUZZ_NETWORK, &why)) {
    // Without a namespace a lookup could reach the name server and a
    // connection the network: refuse to run rather than risk it.
    std::fprintf(stderr, "this target needs a network namespace of its own (%s); run it as root\n", why.c_str());
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FUZZ_ENTRY(data, size);
  return 0;
}
