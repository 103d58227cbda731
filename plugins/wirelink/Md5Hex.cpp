/*
 * Hashes the bytes in one call and spells each digest byte high digit first: 0x0A becomes "0a".
 */
#include "Md5HexImpl.h"
#include "Md5Impl.h"

std::string Md5Hex(const void* data, size_t n) {
  uint8_t md[kMd5Size];
  Md5(data, n, md);
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(2 * kMd5Size);
  for (uint8_t b : md) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}
