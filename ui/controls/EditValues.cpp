// The edit control's typed values: each setter writes the value as text
// through the services object, each getter scans a copy of the text.
#include <algorithm>

#include "controls/EditImpl.h"

namespace {

// Room for the longest value text: three "%g" reals and their commas.
constexpr size_t kValueUnits = 128;
constexpr int32_t kHexDigits = 10;
constexpr int32_t kHex4Digits = 4;

// "0x" and lower-case digits, zero-padded to at least `digits`: the services'
// writer pads to 8 digits at most, and the long form wants 10.
void PutHex(char16_t** w, uint32_t v, int32_t digits) {
  char16_t tmp[16];
  int32_t n = 0;
  do {
    tmp[n++] = u"0123456789abcdef"[v & 15u];
    v >>= 4;
  } while (v);
  while (n < digits) tmp[n++] = u'0';
  *(*w)++ = u'0';
  *(*w)++ = u'x';
  while (n) *(*w)++ = tmp[--n];
  **w = 0;
}

}  // namespace

void* CEditCtl::OnSetTyped(MSGID id, MPPTR mp) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !m_pText) return IM_RTN_NOTHING;
  char16_t buf[kValueUnits] = {};
  char16_t* w = buf;
  const auto* d = reinterpret_cast<const double*>(mp);
  switch (id) {
    case MSG_EditSetInt:
      svc->SvcPutInt(&w, static_cast<int32_t>(static_cast<uint32_t>(mp)));
      break;
    case MSG_EditSetDouble:
    case MSG_EditSetDouble2:
      if (!d) return IM_RTN_NOTHING;
      svc->SvcPutDouble(&w, *d);
      break;
    case MSG_EditSetAngle:
    case MSG_EditSetAngle2: {
      if (!d) return IM_RTN_NOTHING;
      StrFormat(m_pText, u"a", u"%1", *d);
      buf[0] = 0;
      w = nullptr;
      break;
    }
    case MSG_EditSetPoint2:
      if (!d) return IM_RTN_NOTHING;
      svc->SvcPutPoint2(&w, d);
      break;
    case MSG_EditSetPoint3:
      if (!d) return IM_RTN_NOTHING;
      svc->SvcPutPoint3(&w, d);
      break;
    case MSG_EditSetHex:
    case MSG_EditSetHex4:
      PutHex(&w, static_cast<uint32_t>(mp), id == MSG_EditSetHex ? kHexDigits : kHex4Digits);
      break;
    default:
      return IM_RTN_NOTHING;
  }
  if (w) m_pText->StrSet(buf);
  m_nSelStart = m_nSelEnd = 0;
  Clamp();  // the anchor stays, within the new text
  Repaint();
  return IM_RTN_NOTHING;
}

void* CEditCtl::OnGetTyped(MSGID id, MPPTR mp) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !m_pText || !mp) return RtnInt(0);
  char16_t copy[EDIT_MAX_CHARS + 1];
  const uint32_t n = std::min<uint32_t>(m_pText->StrLen(), EDIT_MAX_CHARS);
  std::copy_n(m_pText->StrPtr(), n, copy);
  copy[n] = 0;
  const char16_t* p = copy;
  switch (id) {
    case MSG_EditGetInt:
      return RtnInt(svc->SvcScanInt(&p, reinterpret_cast<int32_t*>(mp), nullptr) ? 1 : 0);
    case MSG_EditGetDouble:
    case MSG_EditGetDouble2:
      return RtnInt(svc->SvcScanDouble(&p, reinterpret_cast<double*>(mp), nullptr) ? 1 : 0);
    case MSG_EditGetAngle:
    case MSG_EditGetAngle2:
      return RtnInt(svc->SvcScanAngle(&p, reinterpret_cast<double*>(mp), nullptr) ? 1 : 0);
    case MSG_EditGetPoint2:
      return RtnInt(svc->SvcScanPoint2(&p, reinterpret_cast<double*>(mp), nullptr) > 0 ? 1 : 0);
    case MSG_EditGetPoint3:
      return RtnInt(svc->SvcScanPoint3(&p, reinterpret_cast<double*>(mp), nullptr) > 0 ? 1 : 0);
    default:
      return RtnInt(0);
  }
}
