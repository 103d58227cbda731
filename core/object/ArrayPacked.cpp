// The serialised and packed forms of arrays.
#include <cstring>

#include "Array.h"
#include "StrAlloc.h"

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
  uint32_t stride = ReadU32(head), grow = ReadU32(head + 4), align = ReadU32(head + 8), count = ReadU32(head + 12);
  uint64_t bytes = static_cast<uint64_t>(count) * stride;
  if (bytes > s->Remaining()) s->MarkGetFailed();
  // The element size stays ours, so each stride must hold one.
  bool sane = stride >= m_nElemSize && grow && align && bytes <= s->Remaining();
  uint64_t cap = m_nCap >= count ? m_nCap : StrGrowCapacity(count, grow, 0);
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

bool CArray::OnLoadPacked(uint8_t** cursor) {
  if (!cursor || !*cursor || m_fOwns) return false;
  const uint8_t* p = *cursor;
  uint32_t count = ReadU32(p + 2), elemSize = ReadU32(p + 6), grow = ReadU32(p + 10), align = ReadU32(p + 14);
  // The writer always gives a grow step and an alignment of at least 1.
  uint32_t stride = elemSize && grow && align ? ArStride(elemSize, align) : 0;
  if (stride == 0 || static_cast<uint64_t>(count) * elemSize > kMaxBytes) return false;
  uint64_t cap = count <= grow ? grow : StrGrowCapacity(count, grow, 0);
  uint8_t* data = NewArea(cap, stride);
  if (!data) return false;
  p += AR_PACKED_HEADER;
  for (uint32_t i = 0; i < count; ++i, p += elemSize)
    std::memcpy(data + static_cast<size_t>(i) * stride, p, elemSize);
  StrMemFree(m_pData);
  m_pData = data;
  m_nCap = static_cast<uint32_t>(cap);
  m_nCount = count;
  m_nElemSize = elemSize;
  m_nGrow = grow;
  m_nAlign = align;
  m_nStride = stride;
  SetPos(0);
  *cursor += AR_PACKED_HEADER + static_cast<size_t>(count) * elemSize;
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
