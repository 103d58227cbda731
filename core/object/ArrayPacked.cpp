// The serialised and packed forms of arrays.
#include <cstring>

#include "object/ArrayImpl.h"
#include "object/StrAllocImpl.h"
#include "tarnc/ByteScan.h"

namespace {

uint32_t ReadU32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A zeroed block of cap strides, or null when it is beyond the data area or
// no memory was left.
uint8_t* NewArea(uint64_t cap, uint32_t stride) {
  uint64_t bytes = cap * stride;
  if (bytes > CArray::kMaxBytes) return nullptr;
  auto* p = static_cast<uint8_t*>(StrMemAlloc(static_cast<size_t>(bytes)));
  if (p) std::memset(p, 0, static_cast<size_t>(bytes));
  return p;
}

// A reader allocates by what the data holds, never by the numbers in a
// header alone: the grow step read with the elements may add at most this
// much room beyond them ...
constexpr uint64_t kReadRoom = uint64_t{64} * 1024;
// ... and the alignment may pad an element to at most this many times its
// size (a byte array made over a caller's buffer pads bytes to 16).
constexpr uint64_t kMaxPadding = 16;

// The capacity a reader takes for count elements: cap, the one the grow step
// gives, while its spare room stays modest; otherwise count alone.
uint64_t ReadCapacity(uint64_t cap, uint32_t count, uint32_t stride) {
  return cap - count <= kReadRoom / stride ? cap : count;
}

}  // namespace

bool CArray::OnSerialize(IArray* pAr) {
  CArray* t = From(pAr);
  if (!t || t == this) return false;
  uint32_t pos = t->m_nPos, count = t->m_nCount;
  uint8_t head[16];
  WriteU32(head, m_nStride);
  WriteU32(head + 4, m_nGrow);
  WriteU32(head + 8, m_nAlign);
  WriteU32(head + 12, m_nCount);
  // The data goes out as whole strides, the same quantity the reader takes.
  if (t->PutBytes(head, 16) && t->PutBytes(m_pData, static_cast<uint32_t>(UsedBytes()))) return true;
  t->m_nPos = pos;
  t->m_nCount = count;
  return false;
}

bool CArray::OnDeserialize(IArray* pAr) {
  CArray* s = From(pAr);
  // Object pointers are never taken from data.
  if (!s || s == this || m_fOwns) return false;
  uint32_t start = s->m_nPos;
  uint8_t head[16];
  if (!s->GetBytes(head, 16)) {
    s->m_nPos = start;
    return false;
  }
  uint32_t stride = ReadU32(head), grow = ReadU32(head + 4), align = ReadU32(head + 8),
           count = ReadU32(head + 12);
  uint64_t bytes = static_cast<uint64_t>(count) * stride;
  if (bytes > s->Remaining()) s->MarkGetFailed();
  // The element size stays ours, so each stride must hold one.
  bool sane = stride >= m_nElemSize && grow && align && bytes <= s->Remaining();
  uint64_t cap =
      sane ? ReadCapacity(m_nCap >= count ? m_nCap : StrGrowCapacity(count, grow, 0), count, stride) : 0;
  uint8_t* data = sane ? NewArea(cap, stride) : nullptr;
  if (!data) {
    s->m_nPos = start;
    return false;
  }
  std::memcpy(data, s->m_pData + s->m_nPos, static_cast<size_t>(bytes));
  s->m_nPos += static_cast<uint32_t>(bytes);
  StrMemFree(m_pData);
  m_pData = data;
  m_nCap = static_cast<uint32_t>(cap);
  m_nCount = count;
  m_nStride = stride;
  m_nGrow = grow;
  m_nAlign = align;
  SetPos(0);
  return true;
}

bool CArray::OnLoadPacked(IBDScan* scan) {
  if (!scan || scan->Failed()) return false;
  // Read ahead on a copy, so that a refusal leaves the cursor at the start.
  CBDScan in(scan->GetPos(), scan->Remaining());
  in.Skip(2);
  const uint32_t count = in.Read32(), elemSize = in.Read32(), grow = in.Read32(), align = in.Read32();
  // Object pointers are never taken from data. The writer always gives a
  // grow step and an alignment of at least 1.
  const uint32_t stride = elemSize && grow && align ? ArStride(elemSize, align) : 0;
  const bool sane = !m_fOwns && stride != 0 && stride <= kMaxPadding * elemSize &&
                    static_cast<uint64_t>(count) * stride <= kMaxBytes;
  const uint8_t* body = sane ? in.Take(static_cast<size_t>(count) * elemSize) : nullptr;
  const uint64_t cap =
      body ? ReadCapacity(count <= grow ? grow : StrGrowCapacity(count, grow, 0), count, stride) : 0;
  uint8_t* data = body ? NewArea(cap, stride) : nullptr;
  if (!data) {
    scan->Fail();
    return false;
  }
  for (uint32_t i = 0; i < count; ++i)
    std::memcpy(data + static_cast<size_t>(i) * stride, body + static_cast<size_t>(i) * elemSize, elemSize);
  StrMemFree(m_pData);
  m_pData = data;
  m_nCap = static_cast<uint32_t>(cap);
  m_nCount = count;
  m_nElemSize = elemSize;
  m_nGrow = grow;
  m_nAlign = align;
  m_nStride = stride;
  SetPos(0);
  scan->Take(in.Offset());
  return true;
}

bool CArray::OnSavePacked(uint8_t** cursor) {
  if (!cursor || !*cursor) return false;
  uint8_t* p = *cursor;
  p[0] = p[1] = 0;
  WriteU32(p + 2, m_nCount);
  WriteU32(p + 6, m_nElemSize);
  WriteU32(p + 10, m_nGrow);
  WriteU32(p + 14, m_nAlign);
  p += AR_PACKED_HEADER;
  for (uint32_t i = 0; i < m_nCount; ++i, p += m_nElemSize)
    std::memcpy(p, m_pData + static_cast<size_t>(i) * m_nStride, m_nElemSize);
  *cursor = p;
  return true;
}
