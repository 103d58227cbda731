// Text fields of attribute and entity records, and the erase helper of
// record readers.
#include "tarnc/DbObject.h"
#include "tarnc/Str.h"

uint32_t CDbObject::SizeText(IStr* pStr) {
  const uint32_t len = pStr ? pStr->StrLen() : 0;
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
  pStr->StrClear();
  for (const uint8_t* p = pCur; p < pTerm; p += 2)
    if (pStr->StrAppendChar(static_cast<char16_t>(p[0] | (p[1] << 8))) == STR_NOMEM) return false;
  pCur = pTerm + 2;
  return true;
}

bool CDbObject::SaveText(uint8_t*& pCur, const uint8_t* pEnd, IStr* pStr) {
  if (!pCur || pEnd < pCur) return false;
  const char16_t* pText = pStr ? pStr->StrPtr() : nullptr;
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
