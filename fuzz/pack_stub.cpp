// The fuzz build has no built-in pack: an empty one stands in.
#include "tarnc/PackMgr.h"

namespace {
constexpr uint8_t kEmptyPack[] = {'p', 'a', 'c', 'k', 0xFF, 0xFF, 0xFF, 0xFF};
}

const uint8_t* PackBuiltin(uint32_t* size) {
  if (size) *size = sizeof kEmptyPack;
  return kEmptyPack;
}
