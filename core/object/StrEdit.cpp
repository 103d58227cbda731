// The string messages that set, append, insert, delete and replace text.
#include <cstring>

#include "object/StrImpl.h"
#include "services/text/SvcTextImpl.h"

namespace {

// Setters answer the new length, or STR_NOMEM when the storage call failed.
uint32_t Answer(bool ok, uint32_t len) { return ok ? len : STR_NOMEM; }

}  // namespace

uint32_t CStr::OnSetStr(IStr* s) {
  if (!s) {
    SetLen(0);
    return 0;
  }
  // The whole text is taken, zero units included, so that no unit is left undefined.
  uint32_t pos = m_nPos;
  // The cursor was saved before this call and is put back below, cut to the new length; OnSetA and
  // OnSetAN send it to 0 instead.
  if (!SetUnits(s->StrPtr(), s->StrLen())) return STR_NOMEM;
  m_nPos = pos < m_nLen ? pos : m_nLen;
  return m_nLen;
}

uint32_t CStr::OnSetA(const char* text) {
  if (!text) {
    Clear();
    return 0;
  }
  auto n = static_cast<uint32_t>(std::strlen(text));
  if (!Reserve(n)) return STR_NOMEM;
  svc::WidenA(m_pText, text, n);
  m_nPos = 0;
  // SetLen comes last because it writes the terminator behind the widened units; Reserve has
  // already made room for it.
  SetLen(n);
  return n;
}

uint32_t CStr::OnSet(const char16_t* text) {
  // Setting the string from its own buffer changes nothing and answers 0, not the length.
  if (text == m_pText) return 0;
  if (!text) {
    Clear();
    return 0;
  }
  uint32_t n = StrLen16(text);
  return Answer(SetUnits(text, n), n);
}

uint32_t CStr::OnSetUntil(const MSGS_StrSetUntil* r) {
  if (!r->text) {
    Clear();
    return 0;
  }
  // The stop unit itself is not taken: "key=value" with stop '=' sets "key" and answers 3.
  uint32_t n = 0;
  while (r->text[n] && r->text[n] != r->stop) ++n;
  return Answer(SetUnits(r->text, n), n);
}

uint32_t CStr::OnSetAN(const MSGS_StrSetAN* r) {
  if (!r->text) {
    Clear();
    return 0;
  }
  // The bound is tested before the unit is read, so a text of max units needs no terminator.
  uint32_t n = 0;
  while (n < r->max && r->text[n]) ++n;
  if (!Reserve(n)) return STR_NOMEM;
  svc::WidenA(m_pText, r->text, n);
  m_nPos = 0;
  SetLen(n);
  return n;
}

uint32_t CStr::OnSetN(const MSGS_StrSetN* r) {
  if (!r->text) {
    Clear();
    return 0;
  }
  uint32_t n = 0;
  while (n < r->max && r->text[n]) ++n;
  return Answer(SetUnits(r->text, n), n);
}

bool CStr::OnAppendStr(IStr* s) { return !s || AppendUnits(s->StrPtr(), s->StrLen()); }

bool CStr::OnAppendA(const char* text, uint32_t n) {
  if (!text) return true;
  if (n == 0) n = static_cast<uint32_t>(std::strlen(text));
  if (n == 0) return true;
  // Written as a subtraction because m_nLen + n could wrap around 32 bits.
  if (n > kMaxCap - m_nLen || !Reserve(m_nLen + n)) return false;
  svc::WidenA(m_pText + m_nLen, text, n);
  SetLen(m_nLen + n);
  return true;
}

bool CStr::OnInsertStr(const MSGS_StrInsertStr* r) {
  if (!r->text) return true;
  uint32_t len = r->text->StrLen();
  // Never more than the other string holds.
  uint32_t n = r->n == 0 || r->n > len ? len : r->n;
  // A negative position means the end of the text.
  uint32_t pos = r->pos < 0 ? m_nLen : static_cast<uint32_t>(r->pos);
  return InsertUnits(pos, r->text->StrPtr(), n);
}

bool CStr::OnInsert(const MSGS_StrInsert* r) {
  if (!r->text) return true;
  uint32_t n = r->n ? r->n : StrLen16(r->text);
  uint32_t pos = r->pos < 0 ? m_nLen : static_cast<uint32_t>(r->pos);
  return InsertUnits(pos, r->text, n);
}

bool CStr::OnInsertChar(const MSGS_StrInsertChar* r) {
  uint32_t pos = r->pos < 0 ? m_nLen : static_cast<uint32_t>(r->pos);
  return InsertUnits(pos, &r->ch, 1);
}

uint32_t CStr::OnDelete(const MSGS_StrDelete* r) {
  DeleteUnits(r->pos, r->n);
  return m_nLen;
}

// True is answered only when a line end was appended or Esc replaced the text by its own unit.
// Backspace and ordinary keys answer false even when they worked, so false does not tell of a
// failure.
bool CStr::OnTypeChar(uint32_t key) {
  auto ch = static_cast<char16_t>(key);
  switch (key) {
    case STR_KEY_BACKSPACE:
      if (m_nLen) SetLen(m_nLen - 1);
      return false;
    case STR_KEY_LF:
    case STR_KEY_ENTER:
      return AppendUnits(u"\n", 1);
    case STR_KEY_ESC:
      return SetUnits(&ch, 1);
    default:
      AppendUnits(&ch, 1);
      return false;
  }
}

bool CStr::OnAddLength(uint32_t n) {
  // SetLen is not used here, so the text has no terminator at its new length until the caller has
  // written one.
  if (n > kMaxCap - m_nLen || !Reserve(m_nLen + n)) return false;
  // The caller writes the new units and the terminator.
  m_nLen += n;
  return true;
}

bool CStr::OnSetLength(uint32_t n) {
  if (!Reserve(n)) return false;
  // New units are zeroed rather than left as whatever the heap held.
  if (n > m_nLen) std::memset(m_pText + m_nLen, 0, static_cast<size_t>(n - m_nLen) * sizeof(char16_t));
  SetLen(n);
  return true;
}

uint32_t CStr::OnAppendChar(char16_t ch) {
  // The append needs its own statement: as an argument beside m_nLen it might be evaluated after
  // the length was read.
  bool ok = AppendUnits(&ch, 1);
  return Answer(ok, m_nLen);
}

// The exact fit is the text plus its terminator; a buffer already that size is left alone.
bool CStr::OnCompact() { return m_nCap == m_nLen + 1 || Resize(m_nLen + 1); }

// Answers the position behind the last replacement, or -1 as soon as a search or an insertion
// fails; replacements made before that stay. "a-b-c" with "-" replaced by "--" twice from 0 finds
// 1 and then 4, becomes "a--b--c" and answers 6.
int32_t CStr::OnReplace(const MSGS_StrReplace* r) {
  uint32_t f = StrLen16(r->find), w = StrLen16(r->with);
  uint32_t p = r->start;
  for (uint32_t i = 0; i < r->times; ++i) {
    MSGS_StrFind q{r->find, p};
    int32_t at = OnFind(&q);
    if (at < 0) return -1;
    p = static_cast<uint32_t>(at);
    // Inserting first leaves the text whole when memory runs out.
    if (!InsertUnits(p + f, r->with, w)) return -1;
    DeleteUnits(p, f);
    // The search goes on behind the new text, so a replacement that contains the searched text is
    // not replaced again.
    p += w;
  }
  return static_cast<int32_t>(p);
}

uint32_t CStr::OnGetText(char16_t* buf) {
  if (!buf) return 0;
  // Copies by length, so zero units inside the text are kept; buf must hold m_nLen + 1 units.
  std::memcpy(buf, m_pText, static_cast<size_t>(m_nLen + 1) * sizeof(char16_t));
  return m_nLen;
}

uint32_t CStr::OnGetTextA(char* buf) {
  if (!buf) return 0;
  return svc::NarrowW(buf, m_pText, m_nLen);
}
