// The string messages that compare and search text.
#include "object/StrImpl.h"
#include "services/text/SvcTextImpl.h"

namespace {

int32_t Sign(int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

int32_t CStr::OnCompareStr(IStr* s) { return Sign(svc::StrICmp(m_pText, s ? s->StrPtr() : nullptr)); }

int32_t CStr::OnCompare(const char16_t* text) { return Sign(svc::StrICmp(m_pText, text)); }

int32_t CStr::OnCompareCase(const char16_t* text) { return svc::StrCmp(m_pText, text); }

int32_t CStr::OnCompareN(MSGS_StrCompareN* r) {
  // A count of 0 means the whole of r->text; the measured length is written back into the caller's
  // record.
  if (r->n == 0) r->n = StrLen16(r->text);
  return svc::StrNICmp(m_pText, r->text, r->n);
}

int32_t CStr::OnFind(const MSGS_StrFind* r) {
  if (!r->text) return -1;
  uint32_t f = StrLen16(r->text);
  // The sum is taken in 64 bits so that a huge start cannot wrap past the test; after it, p + f
  // stays within the text.
  if (static_cast<uint64_t>(r->start) + f > m_nLen) return -1;
  for (uint32_t p = r->start; p + f <= m_nLen; ++p)
    if (svc::StrNICmp(m_pText + p, r->text, f) == 0) return static_cast<int32_t>(p);
  return -1;
}
