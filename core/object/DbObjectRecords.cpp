// Text fields of attribute and entity records, and the erase helper of
// record readers.
#include "tarnc/DbObject.h"

namespace {

// The string object's messages that the record helpers use.
enum : MSGID {
  kStrClear = 0x2102,
  kStrLen = 0x2103,
  kStrPtr = 0x2104,
  kStrAppendChar = 0x2122,
};

// IStr derives from IMObject alone, so the two pointers share one address.
IMObject* AsObj(IStr* p) { return reinterpret_cast<IMObject*>(p); }

}  // namespace

uint32_t CDbObject::SizeText(IStr* pStr) {
  const uint32_t len = pStr ? AsU32(AsObj(pStr)->Msg(kStrLen, 0)) : 0;
  return len * 2 + 2;
}

// Records come from files: the terminator must lie before the end, and a
// record without one changes neither the string nor the cursor.
bool CDbObject::LoadText(const uint8_t*& pCur, const uint8_t* pEnd, IStr* pStr) {
  if (!pStr || !pCur || pEnd < pCur) return false;
  const uint8_t* pTerm = pCur;
  for (;; pTerm += 2) {
    if (pEnd - pTerm < 2) return false;
    if (pTerm[0] == 0 && pTerm[1] == 0) break;
  }
  IMObject* s = AsObj(pStr);
  s->Msg(kStrClear, 0);
  for (const uint8_t* p = pCur; p < pTerm; p += 2) {
    const auto unit = static_cast<char16_t>(p[0] | (p[1] << 8));
    s->Msg(kStrAppendChar, unit);
  }
  pCur = pTerm + 2;
  return true;
}

bool CDbObject::SaveText(uint8_t*& pCur, const uint8_t* pEnd, IStr* pStr) {
  if (!pCur || pEnd < pCur) return false;
  const char16_t* pText = pStr ? static_cast<const char16_t*>(AsObj(pStr)->Msg(kStrPtr, 0)) : nullptr;
  size_t n = 0;
  if (pText) {
    while (pText[n]) ++n;
  }
  if (static_cast<size_t>(pEnd - pCur) < n * 2 + 2) return false;
  for (size_t i = 0; i < n; ++i) {
    *pCur++ = static_cast<uint8_t>(pText[i] & 0xFF);
    *pCur++ = static_cast<uint8_t>(pText[i] >> 8);
  }
  *pCur++ = 0;
  *pCur++ = 0;
  return true;
}

void CDbObject::OnInternalErase(bool bErase) { Msg(MSG_DbSetErased, MpBool(bErase)); }
