/*
 * Pairs the names of an enumeration with its integer values, and keeps such enumerations in a
 * registry searched by name. Each enumeration has a main and an alternative list of names over one
 * shared list of values; the messages translate between name and value through the text services.
 * The lists are borrowed pointers that are neither copied nor freed here, so they must outlive the
 * enumeration. The registry publishes itself in the global pointer table when it is made and owns
 * what is registered in it.
 */
#include <new>

#include "object/EnumImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/GlobalPtrs.h"

CEnum* CEnum::Make(const char16_t* name, const char16_t* names, const int32_t* values) {
  auto* e = new (std::nothrow) CEnum;
  if (!e) return nullptr;
  e->m_pName = MakeStr(name);
  e->m_pAltName = MakeStr(name);
  if (!e->m_pName || !e->m_pAltName) {
    delete e;
    return nullptr;
  }
  // Until other lists are set, the alternative names are the main ones, so both families of
  // messages give the same answers.
  e->m_pNames = e->m_pAltNames = names;
  e->m_pValues = values;
  return e;
}

IEnum* MakeEnum(const char16_t* name, const char16_t* names, const int32_t* values) {
  return CEnum::Make(name, names, values);
}

CEnum::~CEnum() {
  if (m_pName) m_pName->Release();
  if (m_pAltName) m_pAltName->Release();
}

void* CEnum::Msg(MSGDISPATCH) {
  auto text = [](const char16_t* p) { return const_cast<char16_t*>(p); };
  switch (idMsg) {
    case MSG_EnumGetLists:
      OnGetLists(MPARMPTR(const MSGS_EnumGetLists*));
      return IM_RTN_NOTHING;
    case MSG_EnumSetLists:
      OnSetLists(MPARMPTR(const MSGS_EnumSetLists*));
      return IM_RTN_NOTHING;
    case MSG_EnumName:
      return m_pName->StrPtr();
    case MSG_EnumNameIndex:
      return RtnU32(svc::MultiStrFind(m_pNames, MPARMPTR(const char16_t*)));
    case MSG_EnumValueName:
      return text(svc::EnumText(MPARMINT, m_pValues, m_pNames));
    case MSG_EnumAltName:
      return m_pAltName->StrPtr();
    case MSG_EnumAltNameIndex:
      return RtnU32(svc::MultiStrFind(m_pAltNames, MPARMPTR(const char16_t*)));
    case MSG_EnumAltValueName:
      return text(svc::EnumText(MPARMINT, m_pValues, m_pAltNames));
  }
  return IM_RTN_IGNORED;
}

void CEnum::OnGetLists(const MSGS_EnumGetLists* r) {
  if (r->names) *r->names = m_pNames;
  if (r->altNames) *r->altNames = m_pAltNames;
  if (r->values) *r->values = m_pValues;
}

// All three lists are replaced at once, a null one included; to change one, read the others first
// and pass them back.
void CEnum::OnSetLists(const MSGS_EnumSetLists* r) {
  m_pNames = r->names;
  m_pAltNames = r->altNames;
  m_pValues = r->values;
}

CEnumMgr* CEnumMgr::Make() {
  auto* m = new (std::nothrow) CEnumMgr;
  if (!m) return nullptr;
  m->m_pEnums = MakeObjNameTree();
  if (!m->m_pEnums) {
    delete m;
    return nullptr;
  }
  return m;
}

IEnumMgr* MakeEnumMgr() {
  CEnumMgr* m = CEnumMgr::Make();
  // A later manager takes over the global slot, which is why the destructor clears the slot only
  // while it still names the manager that is ending.
  if (m) pgp[hEnumMgr] = m;
  return m;
}

CEnumMgr::~CEnumMgr() {
  if (pgp[hEnumMgr] == this) pgp[hEnumMgr] = nullptr;
  if (m_pEnums) m_pEnums->Release();
}

void* CEnumMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EnumRegister:
      return OnRegister(MPARMPTR(const MSGS_EnumRegister*));
    case MSG_EnumFind:
      return m_pEnums->NameFind(MPARMPTR(const char16_t*));
  }
  return IM_RTN_IGNORED;
}

// The answer is the registry's own pointer, with no reference added for the caller. Registering a
// name again, in whatever case, releases the older enumeration and puts the new one in its place.
IEnum* CEnumMgr::OnRegister(const MSGS_EnumRegister* r) {
  if (!r->name) return nullptr;
  CEnum* e = CEnum::Make(r->name, r->names, r->values);
  if (!e) return nullptr;
  if (reinterpret_cast<uintptr_t>(m_pEnums->NameAdd(r->name, e)) == NAME_REFUSED) {
    e->Release();
    return nullptr;
  }
  return e;
}
