// What the fuzz targets share: how a target reports a broken property, and
// the fuzzer's bytes as UTF-16 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Stops the run where the code broke a property it must keep.
[[noreturn]] inline void Fail(const char* what) {
  __builtin_printf("property broken: %s\n", what);
  __builtin_trap();
}

// The bytes after the first as UTF-16 units: one unit a byte when the first
// byte is even, little-endian pairs when it is odd. Zero units stay in the
// text; a target whose callers see the text only up to its first zero cuts it
// with FuzzTextToZero.
inline std::u16string FuzzText(const uint8_t* data, size_t size) {
  std::u16string text;
  if (size == 0) return text;
  if (data[0] % 2 == 0) {
    for (size_t k = 1; k < size; ++k) text.push_back(data[k]);
  } else {
    for (size_t k = 1; k + 1 < size; k += 2)
      text.push_back(static_cast<char16_t>(data[k] | data[k + 1] << 8));
  }
  return text;
}

inline std::u16string FuzzTextToZero(const uint8_t* data, size_t size) {
  return FuzzText(data, size).c_str();
}
