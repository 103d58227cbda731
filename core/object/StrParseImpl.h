// What the string families share about the parse cursor: blanks, searching
// the text and the strings that readers fill.
#pragma once

#include <string_view>

#include "object/StrImpl.h"
#include "tarnc/Ascii.h"

// Blank and tab; CR and LF too while the skip-lines flag is on.
inline bool StrIsBlank(const CStr& s, char16_t c) {
  return c == u' ' || c == u'\t' || (s.m_bSkipLines && (c == u'\r' || c == u'\n'));
}

// Moves the cursor over blanks.
inline void StrSkipBlanks(CStr& s) {
  if (s.m_nPos > s.m_nLen) s.m_nPos = s.m_nLen;
  while (s.m_nPos < s.m_nLen && StrIsBlank(s, s.m_pText[s.m_nPos])) ++s.m_nPos;
}

inline std::u16string_view StrView(const CStr& s) { return {s.m_pText, s.m_nLen}; }

// The index of text (case counts) at or after from, or npos.
inline size_t StrFindCase(const CStr& s, std::u16string_view text, uint32_t from) {
  return from > s.m_nLen ? std::u16string_view::npos : StrView(s).find(text, from);
}

// Where the line that starts at or before pos ends (CR, LF or the end) and
// where the next line starts (past CR LF as one line end).
struct StrLineEnd {
  uint32_t end;
  uint32_t next;
};
StrLineEnd StrFindLineEnd(const CStr& s, uint32_t pos);

// The string a reader fills through an IStr** argument; null when none was
// given or it is the string being read, whose text the reader still needs.
inline IStr* StrReaderOut(const CStr& s, IStr* const* out) {
  if (!out || !*out || *out == static_cast<const IStr*>(&s)) return nullptr;
  return *out;
}
inline IStr* StrReaderOut(const CStr& s, IStr* out) { return StrReaderOut(s, &out); }

constexpr bool StrIsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Units compared with the ASCII letters folded; both runs hold n units.
inline bool StrSameFolded(const char16_t* a, const char16_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}
