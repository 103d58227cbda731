// The record blocks of the object stores and the reading of their names.
#include <cstdlib>
#include <cstring>

#include "commands/index/StoreImpl.h"

namespace objstore {

namespace {

// Blocks come from the system object when there is one, so that its
// accounting and its refusals hold; the C heap serves programs without it.
void* Alloc(uint32_t n) {
  // A refusal by the system object is passed on as null and not made good from the C heap:
  // FreeBlock picks the same way by the same slot, so a block must go back to where it came from.
  if (IMObject* sys = pgp[hSystemM]) return sys->Msg(MSG_SysAlloc, MpU32(n));
  return std::malloc(n);
}
void* Realloc(void* p, uint32_t n) {
  if (IMObject* sys = pgp[hSystemM]) {
    MSGS_SysRealloc r{p, n};
    return sys->Msg(MSG_SysRealloc, MpPtr(&r));
  }
  return std::realloc(p, n);
}

}  // namespace

void FreeBlock(uint8_t* block) {
  if (!block) return;
  if (IMObject* sys = pgp[hSystemM])
    sys->Msg(MSG_SysFree, MpPtr(block));
  else
    std::free(block);
}

RecordBlock::~RecordBlock() { FreeBlock(m_pData); }

// Failure is final: the block is freed, later writes and patches do nothing, and Take gives null.
// Callers can write a whole record and look at the outcome once.
void RecordBlock::Fail() {
  FreeBlock(m_pData);
  m_pData = nullptr;
  m_used = m_cap = 0;
  m_bFailed = true;
}

// To be called once on a fresh block, with a header no larger than kBlockStep. The header is
// zeroed and filled in later by the patches.
bool RecordBlock::Start(uint32_t headerSize) {
  m_pData = static_cast<uint8_t*>(Alloc(kBlockStep));
  if (!m_pData) {
    m_bFailed = true;
    return false;
  }
  m_cap = kBlockStep;
  std::memset(m_pData, 0, headerSize);
  m_used = headerSize;
  return true;
}

bool RecordBlock::Need(uint64_t n) {
  if (m_bFailed) return false;
  if (n <= m_cap - m_used) return true;
  // The request is rounded up to whole steps, so one byte more than a step adds two steps. The
  // free rest is not counted in, which makes the new room enough in any case.
  const uint64_t grow = (n + kBlockStep - 1) / kBlockStep * kBlockStep;
  if (uint64_t{m_cap} + grow > UINT32_MAX) {
    Fail();
    return false;
  }
  auto* p = static_cast<uint8_t*>(Realloc(m_pData, static_cast<uint32_t>(m_cap + grow)));
  if (!p) {
    Fail();
    return false;
  }
  m_pData = p;
  m_cap = static_cast<uint32_t>(m_cap + grow);
  return true;
}

void RecordBlock::PutBytes(const void* p, uint32_t n) {
  if (!Need(n)) return;
  if (n) std::memcpy(m_pData + m_used, p, n);
  m_used += n;
}

// Numbers are stored low byte first whatever the machine's order: 0x5000d becomes 0d 00 05 00.
void RecordBlock::Put32(uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  PutBytes(b, 4);
}

void RecordBlock::Put16(uint16_t v) {
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  PutBytes(b, 2);
}

void RecordBlock::PutName(const char16_t* s) {
  for (; s && *s; ++s) Put16(*s);
  Put16(0);
}

void RecordBlock::Patch32(uint32_t at, uint32_t v) {
  // A patch changes bytes already written and never extends the block.
  if (m_bFailed || at + 4 > m_used) return;
  for (int i = 0; i < 4; ++i) m_pData[at + i] = uint8_t(v >> (8 * i));
}

void RecordBlock::Patch16(uint32_t at, uint16_t v) {
  if (m_bFailed || at + 2 > m_used) return;
  m_pData[at] = uint8_t(v);
  m_pData[at + 1] = uint8_t(v >> 8);
}

// Hands the block to the caller, who must free it with FreeBlock; the destructor then finds
// nothing left to free.
uint8_t* RecordBlock::Take(uint32_t* size) {
  if (m_bFailed) {
    *size = 0;
    return nullptr;
  }
  *size = m_used;
  uint8_t* p = m_pData;
  m_pData = nullptr;
  m_used = m_cap = 0;
  return p;
}

// The length can be filled in only now that writing is over. A failed block gives null and size 0,
// and the record kept before is gone in either case.
uint32_t PackedRecord::Keep(RecordBlock& b, uint16_t recType) {
  b.Patch32(0, b.Used());
  b.Patch16(4, recType);
  b.Patch16(6, 0);
  FreeBlock(m_pData);
  m_pData = b.Take(&m_size);
  return m_size;
}

// The buffer must have room for the size Keep returned. The record is freed even when no buffer is
// given, so it can be copied out once.
void PackedRecord::CopyOut(uint8_t* to) {
  if (m_pData && to) std::memcpy(to, m_pData, m_size);
  FreeBlock(m_pData);
  m_pData = nullptr;
  m_size = 0;
}

uint64_t NameBytes(const char16_t* s) {
  uint64_t n = 0;
  while (s && s[n]) ++n;
  // Two bytes per character and two for the terminator; null counts as an empty name, 2 bytes,
  // just as PutName writes it.
  return (n + 1) * 2;
}

std::u16string ReadName(IBDScan& scan) {
  std::u16string s;
  for (;;) {
    const uint16_t c = scan.Read16();
    // A scan that runs out gives back the part read so far, so callers have to check Failed before
    // using the name.
    if (scan.Failed() || c == 0) return s;
    s.push_back(static_cast<char16_t>(c));
  }
}

// Leaves the scan at byte 8, behind length, type and the zero word, where a store's own header
// fields begin. The buffer must hold as many bytes as its first word says.
CBDScan OpenRecord(const uint8_t* record, uint16_t recType, uint32_t minSize) {
  if (!record) {
    CBDScan none(nullptr, 0);
    none.Fail();
    return none;
  }
  CBDScan head(record, 4);
  const uint32_t length = head.Read32();
  CBDScan scan(record, length);
  scan.Skip(4);
  if (length < minSize || scan.Read16() != recType) scan.Fail();
  scan.Skip(2);
  return scan;
}

bool SameName(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  // Without the service object only the letters a to z are folded, so other letters must match
  // exactly.
  if (auto* svc = GPObj<IServices>(hServices)) return svc->SvcStrICmp(a, b) == 0;
  for (; *a && *b; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  // Equal only when both ended together: "Wall" and "WALLS" agree for four letters, but then one
  // is at its end and the other at "S".
  return *a == *b;
}

void LogDamaged(const char16_t* what) {
  if (IMObject* log = pgp[hLogMgr]) {
    MSGS_LogText t{what};
    log->Msg(MSG_LogText, MpPtr(&t));
  }
}

}  // namespace objstore
