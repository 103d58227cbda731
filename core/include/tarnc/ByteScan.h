// The byte-data scanner: the one bounded cursor through which outside data
// (files, packs, resources, image headers, clipboard blocks, network
// replies) is read. It reads numbers of fixed widths, little-endian or
// big-endian, from a block it knows the end of.
//
// A read that would pass the end reads nothing, answers 0, leaves the cursor
// where it was and puts the scanner into its failure state. The state stays:
// from then on every read answers 0 and moves nothing, so a reader may read a
// whole record and ask Failed() once. A reader that finds a value it can't
// accept calls Fail() to stop the same way.
//
// Unlike other objects the scanner has no reference count and no messages.
// It may live on the stack (CBDScan), or be made by MakeBDScan and ended by
// its Free. The bytes stay the caller's and must outlive the scanner.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tarnc/Export.h"

class IArray;

class TARNC_API IBDScan {
 public:
  virtual ~IBDScan() = default;
  // Ends a scanner made by MakeBDScan.
  virtual void Free() = 0;
  virtual const uint8_t* GetPos() = 0;
  // A position outside the block fails the scanner and leaves the cursor.
  virtual void SetPos(const uint8_t* p) = 0;
  // Answers n, or 0 (failing) when fewer bytes are left.
  virtual uint32_t Skip(uint32_t n) = 0;
  virtual uint8_t Read8() = 0;
  virtual uint8_t Read8x() = 0;
  virtual uint16_t Read16() = 0;
  virtual uint16_t Read16x() = 0;
  virtual uint32_t Read32() = 0;
  virtual uint32_t Read32x() = 0;
  virtual uint64_t Read64() = 0;
  virtual uint64_t Read64x() = 0;
  virtual float ReadFloat() = 0;
  virtual double ReadDouble() = 0;
  virtual uint16_t Read16BE() = 0;
  virtual uint16_t Read16xBE() = 0;
  virtual uint32_t Read32BE() = 0;
  virtual uint32_t Read32xBE() = 0;
  virtual uint64_t Read64BE() = 0;
  virtual uint64_t Read64xBE() = 0;
  virtual float ReadFloatBE() = 0;
  virtual double ReadDoubleBE() = 0;

  // The block and the cursor within it.
  virtual const uint8_t* Begin() = 0;
  virtual const uint8_t* End() = 0;
  virtual size_t Size() = 0;
  virtual size_t Offset() = 0;
  // False, failing, for an offset past the end.
  virtual bool SetOffset(size_t offset) = 0;
  virtual size_t Remaining() = 0;
  virtual bool AtEnd() = 0;

  // The failure state.
  virtual bool Failed() = 0;
  virtual void Fail() = 0;
  // True when n more bytes are there; otherwise fails. For checking a count
  // before reading it: Need(uint64_t(count) * recordSize).
  virtual bool Need(uint64_t n) = 0;
  // Copies the next n bytes; when fewer are left, zeroes out and fails.
  virtual bool ReadBytes(void* out, size_t n) = 0;
  // The next n bytes in place, the cursor moved past them; null (failing)
  // when fewer are left.
  virtual const uint8_t* Take(size_t n) = 0;
};

class TARNC_API CBDScan final : public IBDScan {
 public:
  // size bytes at data; null data is an empty block.
  CBDScan(const uint8_t* data, size_t size) noexcept;
  // The elements in use of an array, which must not be resized while it is
  // read; a null array is an empty block.
  explicit CBDScan(IArray* array) noexcept;

  // A scanner over the next n bytes, this one moved past them: for a record
  // whose length is known. When fewer are left, both fail and the answer is
  // empty.
  CBDScan Sub(size_t n) noexcept;

  void Free() override;
  const uint8_t* GetPos() override { return m_pPos; }
  void SetPos(const uint8_t* p) override;
  uint32_t Skip(uint32_t n) override { return Take(n) ? n : 0; }
  uint8_t Read8() override {
    const uint8_t* p = Take(1);
    return p ? *p : 0;
  }
  uint8_t Read8x() override { return Read8(); }
  uint16_t Read16() override { return static_cast<uint16_t>(ReadLE(2)); }
  uint16_t Read16x() override { return Read16(); }
  uint32_t Read32() override { return static_cast<uint32_t>(ReadLE(4)); }
  uint32_t Read32x() override { return Read32(); }
  uint64_t Read64() override { return ReadLE(8); }
  uint64_t Read64x() override { return Read64(); }
  float ReadFloat() override { return std::bit_cast<float>(static_cast<uint32_t>(ReadLE(4))); }
  double ReadDouble() override { return std::bit_cast<double>(ReadLE(8)); }
  uint16_t Read16BE() override { return static_cast<uint16_t>(ReadBE(2)); }
  uint16_t Read16xBE() override { return Read16BE(); }
  uint32_t Read32BE() override { return static_cast<uint32_t>(ReadBE(4)); }
  uint32_t Read32xBE() override { return Read32BE(); }
  uint64_t Read64BE() override { return ReadBE(8); }
  uint64_t Read64xBE() override { return Read64BE(); }
  float ReadFloatBE() override { return std::bit_cast<float>(static_cast<uint32_t>(ReadBE(4))); }
  double ReadDoubleBE() override { return std::bit_cast<double>(ReadBE(8)); }

  const uint8_t* Begin() override { return m_pBegin; }
  const uint8_t* End() override { return m_pEnd; }
  size_t Size() override { return static_cast<size_t>(m_pEnd - m_pBegin); }
  size_t Offset() override { return static_cast<size_t>(m_pPos - m_pBegin); }
  bool SetOffset(size_t offset) override;
  size_t Remaining() override { return static_cast<size_t>(m_pEnd - m_pPos); }
  bool AtEnd() override { return m_pPos == m_pEnd; }

  bool Failed() override { return m_bFailed; }
  void Fail() override { m_bFailed = true; }
  bool Need(uint64_t n) override {
    if (!m_bFailed && n <= Remaining()) return true;
    m_bFailed = true;
    return false;
  }
  bool ReadBytes(void* out, size_t n) override;
  const uint8_t* Take(size_t n) override {
    if (!Need(n)) return nullptr;
    const uint8_t* p = m_pPos;
    m_pPos += n;
    return p;
  }

 private:
  // The readers of numbers are here, in the header, so that a reader of
  // records pays for a bounds check and a load, not for a call.
  uint64_t ReadLE(uint32_t width) {
    const uint8_t* p = Take(width);
    uint64_t v = 0;
    if (!p) return v;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, p, width);
    } else {
      for (uint32_t i = width; i--;) v = v << 8 | p[i];
    }
    return v;
  }
  uint64_t ReadBE(uint32_t width) {
    const uint8_t* p = Take(width);
    uint64_t v = 0;
    if (p)
      for (uint32_t i = 0; i < width; ++i) v = v << 8 | p[i];
    return v;
  }

  const uint8_t* m_pBegin;
  const uint8_t* m_pEnd;
  const uint8_t* m_pPos;
  bool m_bFailed = false;
};

// A scanner over size bytes at data, or over the elements in use of an
// array; null when no memory was left or the array is null. End it with Free.
TARNC_API IBDScan* MakeBDScan(const uint8_t* data, size_t size);
TARNC_API IBDScan* MakeBDScan(IArray* array);
