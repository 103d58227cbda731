// The writer of drawing-file records: every field is appended explicitly
// in little-endian order, so no in-memory layout ever reaches a file.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace veldb {

class RecWriter {
 public:
  explicit RecWriter(std::vector<uint8_t>* out) : m_out(out) {}

  size_t Size() const { return m_out->size(); }
  std::vector<uint8_t>& Bytes() { return *m_out; }

  void Put8(uint32_t v) { m_out->push_back(static_cast<uint8_t>(v)); }
  void Put16(uint32_t v) { PutLE<2>(v); }
  void Put32(uint32_t v) { PutLE<4>(v); }
  void Put64(uint64_t v) { PutLE<8>(v); }
  void PutFloat(float v) { Put32(std::bit_cast<uint32_t>(v)); }
  // A double in a single-precision field: beyond the field's range the
  // largest value of its sign, and 0 for what is not a number, since the
  // readers refuse a field that is not finite.
  void PutFloatOf(double v) { PutFloat(FloatOf(v)); }
  static float FloatOf(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    return v != v ? 0.0f : static_cast<float>(v < -kMax ? -kMax : v > kMax ? kMax : v);
  }
  void PutDouble(double v) { Put64(std::bit_cast<uint64_t>(v)); }
  void PutBytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    m_out->insert(m_out->end(), p, p + n);
  }
  // Doubles in a row, as PutDouble writes each, appended at once. On a
  // little-endian host a double's bytes in memory are its bytes on file.
  void PutDoubles(const double* v, size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
      PutBytes(v, 8 * n);
    } else {
      uint8_t staged[kStage];
      for (size_t at = 0; at < n;) {
        uint8_t* p = staged;
        for (const size_t end = std::min(n, at + kStage / 8); at < end; ++at)
          p = StoreLE<8>(p, std::bit_cast<uint64_t>(v[at]));
        PutBytes(staged, static_cast<size_t>(p - staged));
      }
    }
  }
  // UTF-16 units in a row, as Put16 writes each, appended at once.
  void Put16s(const char16_t* v, size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
      PutBytes(v, 2 * n);
    } else {
      uint8_t staged[kStage];
      for (size_t at = 0; at < n;) {
        uint8_t* p = staged;
        for (const size_t end = std::min(n, at + kStage / 2); at < end; ++at) p = StoreLE<2>(p, v[at]);
        PutBytes(staged, static_cast<size_t>(p - staged));
      }
    }
  }
  // The N low bytes of v at p, lowest first; answers the byte after them.
  template <size_t N>
  static uint8_t* StoreLE(uint8_t* p, uint64_t v) {
    for (size_t i = 0; i < N; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    return p + N;
  }
  void PutZeros(size_t n) { m_out->insert(m_out->end(), n, 0); }
  // Overwrites a 32-bit field written earlier (a length known only later).
  void Patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*m_out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

 private:
  // Bytes staged on the stack before they are appended: appending what is
  // already made copies it once, where growing the vector first would also
  // clear the room.
  static constexpr size_t kStage = 256;

  // The n low bytes of v, lowest first. Byte by byte: push_back is inlined
  // where a range insert or a resize calls out for every field, and a save
  // writes every field of a drawing this way.
  template <size_t N>
  void PutLE(uint64_t v) {
    for (size_t i = 0; i < N; ++i) m_out->push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  std::vector<uint8_t>* m_out;
};

}  // namespace veldb
