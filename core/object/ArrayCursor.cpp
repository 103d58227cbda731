// The byte cursor of arrays: typed puts and bounded gets.
#include <cstring>

#include "object/ArrayImpl.h"
#include "object/StrImpl.h"

uint8_t* CArray::PutSpace(uint32_t k) {
  // The count grows by k as the cursor does; a cursor set past the elements
  // would write outside them, so such a put is refused.
  uint64_t count = static_cast<uint64_t>(m_nCount) + k;
  // With a stride of 1, 10 elements and the cursor at 10, a put of 4 ends at 14 and passes; from
  // 12 it would end at 16 and is refused.
  if (static_cast<uint64_t>(m_nPos) + k > count * m_nStride || !Reserve(count)) return nullptr;
  m_nCount = static_cast<uint32_t>(count);
  uint8_t* at = m_pData + m_nPos;
  m_nPos += k;
  return at;
}

// The source must lie outside this array, since PutSpace may move the block before the copy.
bool CArray::PutBytes(const void* p, uint32_t k) {
  uint8_t* at = PutSpace(k);
  if (!at) return false;
  if (k) std::memcpy(at, p, k);
  return true;
}

// All or nothing: a short get zeroes the output and leaves the cursor where it was.
bool CArray::GetBytes(void* out, uint32_t k) {
  if (k > Remaining()) {
    std::memset(out, 0, k);
    MarkGetFailed();
    return false;
  }
  if (k) std::memcpy(out, m_pData + m_nPos, k);
  m_nPos += k;
  return true;
}

void CArray::OnSetPosPtr(const void* p) {
  auto d = reinterpret_cast<intptr_t>(p) - reinterpret_cast<intptr_t>(m_pData);
  SetPos(d <= 0 ? 0 : static_cast<uint32_t>(static_cast<uint64_t>(d) / m_nStride));
}

// The first four bytes must have been put as a placeholder. They receive the size of what follows,
// so 20 bytes in use store 16.
bool CArray::OnWriteSizePrefix() {
  uint64_t used = UsedBytes();
  if (used < 4) return false;
  auto n = static_cast<uint32_t>(used - 4);
  for (int i = 0; i < 4; ++i) m_pData[i] = static_cast<uint8_t>(n >> (8 * i));
  SetPos(4);
  return true;
}

// The stored size runs from the offset to the cursor, its own four bytes included: offset 8 and
// cursor 28 store 20.
bool CArray::OnPatchSize(uint32_t offset) {
  if (static_cast<uint64_t>(offset) + 4 > UsedBytes()) return false;
  uint32_t n = m_nPos - offset;
  for (int i = 0; i < 4; ++i) m_pData[offset + i] = static_cast<uint8_t>(n >> (8 * i));
  return true;
}

// A null string puts just the terminator. Each unit keeps only its low byte.
bool CArray::OnPutStrA(IStr* s) {
  uint32_t n = s ? s->StrLen() : 0;
  const char16_t* t = s ? s->StrPtr() : nullptr;
  if (n == UINT32_MAX) return false;
  uint8_t* at = PutSpace(n + 1);
  if (!at) return false;
  for (uint32_t i = 0; i < n; ++i) at[i] = static_cast<uint8_t>(t[i]);
  at[n] = 0;
  return true;
}

bool CArray::OnPutStr(IStr* s) {
  uint32_t n = s ? s->StrLen() : 0;
  // Bounds the length before it is doubled in 32 bits below.
  if (n >= CStr::kMaxCap) return false;
  uint8_t* at = PutSpace((n + 1) * 2);
  if (!at) return false;
  if (n) std::memcpy(at, s->StrPtr(), static_cast<size_t>(n) * 2);
  at[2 * n] = at[2 * n + 1] = 0;
  return true;
}
