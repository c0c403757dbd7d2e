// The libFuzzer entry of one target, chosen by QN_FUZZ_TARGET at build time.
#include <cstddef>
#include <cstdint>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qnfuzz::Target target = qnfuzz::targets().at(QN_FUZZ_TARGET);
  return target(data, size);
}
