// What the named-object index and the object cache share: their record
// blocks, built in whole-MiB steps through the system object (or the C heap
// without one), the reading of zero-terminated names from a record, and
// names compared without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tarnc.h"

namespace objstore {

constexpr uint32_t kBlockStep = 1u << 20;

// A record under construction. Any failure (no memory, a record past 4 GiB)
// sticks: the block is freed and Take answers null.
class RecordBlock {
 public:
  RecordBlock() = default;
  RecordBlock(const RecordBlock&) = delete;
  RecordBlock& operator=(const RecordBlock&) = delete;
  ~RecordBlock();
  // Starts with room for one step; false when that failed.
  bool Start(uint32_t headerSize);
  // Room for n more bytes, growing by n rounded up to whole steps.
  bool Need(uint64_t n);
  void Put32(uint32_t v);
  void Put16(uint16_t v);
  void PutName(const char16_t* s);  // null writes the terminator alone
  void PutBytes(const void* p, uint32_t n);
  uint8_t* Cursor() { return m_pData + m_used; }
  void Advance(uint32_t n) { m_used += n; }
  uint32_t Used() const { return m_used; }
  bool Failed() const { return m_bFailed; }
  void Fail();
  void Patch32(uint32_t at, uint32_t v);
  void Patch16(uint32_t at, uint16_t v);
  // Hands the block over; null after a failure.
  uint8_t* Take(uint32_t* size);

 private:
  uint8_t* m_pData = nullptr;
  uint32_t m_used = 0;
  uint32_t m_cap = 0;
  bool m_bFailed = false;
};

// Frees a block that RecordBlock::Take handed over.
void FreeBlock(uint8_t* block);

// A saved record waiting to be copied out: a save answers its size, and the
// copy-out that follows hands over its bytes and lets it go.
class PackedRecord {
 public:
  PackedRecord() = default;
  PackedRecord(const PackedRecord&) = delete;
  PackedRecord& operator=(const PackedRecord&) = delete;
  ~PackedRecord() { FreeBlock(m_pData); }
  bool Held() const { return m_pData != nullptr; }
  uint32_t Size() const { return m_size; }
  // Writes the record's frame (its length, type and a zero word) into the
  // block and keeps it; answers its size, 0 when the block failed.
  uint32_t Keep(RecordBlock& b, uint16_t recType);
  // Copies the bytes to `to` (when both are there) and frees them.
  void CopyOut(uint8_t* to);

 private:
  uint8_t* m_pData = nullptr;
  uint32_t m_size = 0;
};

// Bytes of a name with its terminator.
uint64_t NameBytes(const char16_t* s);
// A zero-terminated UTF-16 name at the scanner; fails the scanner when the
// terminator is missing.
std::u16string ReadName(IBDScan& scan);
// The record's bytes, bounded by its own length word: a scanner over them
// positioned after the 8-byte frame, failed when the record is shorter than
// minSize or of another type.
CBDScan OpenRecord(const uint8_t* record, uint16_t recType, uint32_t minSize);

bool SameName(const char16_t* a, const char16_t* b);
void LogDamaged(const char16_t* what);

}  // namespace objstore
