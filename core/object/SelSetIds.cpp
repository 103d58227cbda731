// The stored form of a selection: a 32-bit count, then the members' ids in
// the set's order. An emptied entry is stored as id 0 and read back as one.
#include <cstring>

#include "object/SelSetImpl.h"
#include "tarnc/ByteScan.h"
#include "tarnc/Index.h"

namespace {

uint32_t ReadIdU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void WriteIdU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

bool CSelSet::OnLoadIds(IBDScan* scan, IMObject* owner) {
  if (!scan || scan->Failed()) return false;
  // Read ahead on a copy, so that a refusal leaves the cursor at the start.
  CBDScan in(scan->GetPos(), scan->Remaining());
  const uint32_t n = in.Read32();
  const uint8_t* ids = in.Need(uint64_t{n} * 4) ? in.Take(size_t{n} * 4) : nullptr;
  // All the room first, so that a failure reads nothing and adds nothing.
  if (!owner || !ids || !Reserve(n)) {
    scan->Fail();
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t id = ReadIdU32(ids + 4 * static_cast<size_t>(i));
    Append(id ? static_cast<IMObject*>(owner->Msg(MSG_IdxGet, MpU32(id))) : nullptr);
  }
  scan->Take(in.Offset());
  return true;
}

void* CSelSet::OnSaveIds(uint8_t* pOut) {
  if (!pOut) return nullptr;
  WriteIdU32(pOut, m_nCount);
  pOut += 4;
  for (uint32_t i = 0; i < m_nCount; ++i, pOut += 4) {
    IMObject* p = m_ppItems[i];
    WriteIdU32(pOut, p ? AsU32(p->Msg(MSG_DbId, 0)) : 0);
  }
  return pOut;
}
