// The stored form of a selection: a 32-bit count, then the members' ids in
// the set's order. An emptied entry is stored as id 0 and read back as one.
#include <cstring>

#include "SelSet.h"
#include "tarnc/Index.h"

namespace {

uint32_t ReadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void WriteU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

void* CSelSet::OnLoadIds(const MSGS_SSLoadIds* r) {
  if (!r || !r->ids || !r->owner) return nullptr;
  const auto* p = static_cast<const uint8_t*>(r->ids);
  const uint32_t n = ReadU32(p);
  p += 4;
  // All the room first, so that a failure reads nothing and adds nothing.
  if (!Reserve(n)) return nullptr;
  for (uint32_t i = 0; i < n; ++i, p += 4) {
    const uint32_t id = ReadU32(p);
    Append(id ? static_cast<IMObject*>(r->owner->Msg(MSG_IdxGet, MpU32(id))) : nullptr);
  }
  return const_cast<uint8_t*>(p);
}

void* CSelSet::OnSaveIds(uint8_t* pOut) {
  if (!pOut) return nullptr;
  WriteU32(pOut, m_nCount);
  pOut += 4;
  for (uint32_t i = 0; i < m_nCount; ++i, pOut += 4) {
    IMObject* p = m_ppItems[i];
    WriteU32(pOut, p ? AsU32(p->Msg(MSG_DbId, 0)) : 0);
  }
  return pOut;
}
