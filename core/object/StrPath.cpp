// Path parts of the text: file name, extension and folder, and the path
// macros expanded.
#include <cstring>
#include <string>

#include "object/StrParseImpl.h"
#include "object/StrPathSvcImpl.h"

namespace {

// The index of a position that the services answered inside the text, or
// the length when there was no answer.
uint32_t IndexOf(const CStr& s, const char16_t* p) {
  if (!p || p < s.m_pText || p > s.m_pText + s.m_nLen) return s.m_nLen;
  return static_cast<uint32_t>(p - s.m_pText);
}

uint32_t ExtIndex(const CStr& s) { return IndexOf(s, StrSvcFindExt(s.m_pText)); }

char16_t* OnSetExt(CStr& s, const char16_t* ext) {
  uint32_t cut = ExtIndex(s);
  uint32_t n = StrLen16(ext);
  std::u16string own;
  if (n && ext >= s.m_pText && ext <= s.m_pText + s.m_nLen) {
    own.assign(ext, n);  // a part of our own text, which the cut overwrites
    ext = own.c_str();
  }
  // The new extension goes where the old one began; the text is kept when
  // there is no room for it.
  if (n > CStr::kMaxCap - 1 - cut || !s.Reserve(cut + n)) return nullptr;
  s.SetLen(cut);
  s.AppendUnits(ext, n);
  return s.m_pText;
}

char16_t* OnStripName(CStr& s) {
  const char16_t* name = StrSvcFindFileName(s.m_pText);
  if (name) s.SetLen(IndexOf(s, name));
  return s.m_pText;
}

char16_t* OnExt(CStr& s) {
  uint32_t i = ExtIndex(s);
  return i < s.m_nLen && s.m_pText[i] == u'.' ? s.m_pText + i : nullptr;
}

char16_t* OnStripExt(CStr& s) {
  s.SetLen(ExtIndex(s));
  return s.m_pText;
}

bool OnExpandPath(CStr& s) {
  char16_t full[STR_SVC_PATH];
  if (!StrSvcExpandPath(full, s.m_pText)) return false;  // the result would not fit a path
  uint32_t n = StrLen16(full);
  if (!s.Reserve(n)) return false;
  std::memcpy(s.m_pText, full, n * sizeof(char16_t));
  s.SetLen(n);
  return true;
}

}  // namespace

void* CStr::MsgPath(MSGID idMsg, MPPTR mp, bool* handled) {
  *handled = true;
  switch (idMsg) {
    case MSG_StrSetExt:
      return OnSetExt(*this, MPARMPTR(const char16_t*));
    case MSG_StrStripName:
      return OnStripName(*this);
    case MSG_StrExpandPath:
      return RtnBool(OnExpandPath(*this));
    case MSG_StrFileName:
      return const_cast<char16_t*>(StrSvcFindFileName(m_pText));
    case MSG_StrExt:
      return OnExt(*this);
    case MSG_StrStripExt:
      return OnStripExt(*this);
  }
  *handled = false;
  return IM_RTN_IGNORED;
}
