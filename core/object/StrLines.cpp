// The string messages about lines, letter case, trimming and single units.
#include <cstring>

#include "object/StrAllocImpl.h"
#include "object/StrImpl.h"
#include "tarnc/Ascii.h"

namespace {

constexpr char16_t CR = 13, LF = 10;

bool IsTrimmed(char16_t c) { return c == u' ' || c == u'\t' || c == CR || c == LF; }

// The length of the line end at t[i] (CR CR LF, CR LF, CR or LF), 0 for none.
uint32_t LineEndAt(const char16_t* t, uint32_t i, uint32_t len) {
  if (t[i] == LF) return 1;
  if (t[i] != CR) return 0;
  // A CR LF pair is tested before CR CR LF; two CRs without a line feed after them are two
  // separate line ends.
  if (i + 1 < len && t[i + 1] == LF) return 2;
  if (i + 2 < len && t[i + 1] == CR && t[i + 2] == LF) return 3;
  return 1;
}

}  // namespace

void CStr::OnSwapBytes() {
  for (uint32_t i = 0; i < m_nLen; ++i) m_pText[i] = static_cast<char16_t>(m_pText[i] << 8 | m_pText[i] >> 8);
}

// Counts CR, LF and CR LF as one line end each, and a last line without a line end as a line too:
// "a\r\nb" has 2 lines, an empty text has 0.
uint32_t CStr::OnLineCount() {
  uint32_t n = 0;
  for (uint32_t i = 0; i < m_nLen; ++i) {
    if (m_pText[i] == CR) {
      ++n;
      if (i + 1 < m_nLen && m_pText[i + 1] == LF) ++i;
    } else if (m_pText[i] == LF) {
      ++n;
    }
  }
  if (m_nLen && m_pText[m_nLen - 1] != CR && m_pText[m_nLen - 1] != LF) ++n;
  return n;
}

bool CStr::OnIsWide() {
  for (uint32_t i = 0; i < m_nLen; ++i)
    if (m_pText[i] > 255) return true;
  return false;
}

// Goes over the text twice, first to measure the result and then to write it. An unknown style
// changes nothing and still returns true.
bool CStr::OnSetLineEnds(uint32_t style) {
  const char16_t* end;
  switch (style) {
    case STR_LINEENDS_CRLF:
    case STR_LINEENDS_CRLF2:
      end = u"\r\n";
      break;
    case STR_LINEENDS_LF:
      end = u"\n";
      break;
    case STR_LINEENDS_CR:
      end = u"\r";
      break;
    default:
      return true;
  }
  uint32_t e = StrLen16(end);
  uint64_t out = 0;
  for (uint32_t i = 0; i < m_nLen;) {
    uint32_t k = LineEndAt(m_pText, i, m_nLen);
    out += k ? e : 1;
    i += k ? k : 1;
  }
  if (out >= kMaxCap) return false;
  // The result is built aside because it can be longer than the text: turning LF into CR LF in
  // place would overwrite units not yet read.
  auto* tmp = static_cast<char16_t*>(StrMemAlloc((out + 1) * sizeof(char16_t)));
  if (!tmp) return false;
  uint32_t o = 0;
  for (uint32_t i = 0; i < m_nLen;) {
    uint32_t k = LineEndAt(m_pText, i, m_nLen);
    if (k) {
      for (uint32_t j = 0; j < e; ++j) tmp[o++] = end[j];
      i += k;
    } else {
      tmp[o++] = m_pText[i++];
    }
  }
  bool ok = Reserve(o);
  if (ok) {
    std::memcpy(m_pText, tmp, static_cast<size_t>(o) * sizeof(char16_t));
    SetLen(o);
  }
  StrMemFree(tmp);
  return ok;
}

// A ch of zero drops the last unit whatever it is; otherwise the last unit must equal ch.
bool CStr::OnDropLast(char16_t ch) {
  if (!m_nLen || (ch && m_pText[m_nLen - 1] != ch)) return false;
  SetLen(m_nLen - 1);
  return true;
}

// Works in place, since the write position o never gets ahead of i.
void CStr::OnRemoveChar(char16_t ch) {
  if (!ch) return;
  uint32_t o = 0;
  for (uint32_t i = 0; i < m_nLen; ++i)
    if (m_pText[i] != ch) m_pText[o++] = m_pText[i];
  SetLen(o);
}

char16_t* CStr::OnLower() {
  for (uint32_t i = 0; i < m_nLen; ++i) m_pText[i] = AsciiLower(m_pText[i]);
  return m_pText;
}

char16_t* CStr::OnUpper() {
  for (uint32_t i = 0; i < m_nLen; ++i) m_pText[i] = AsciiUpper(m_pText[i]);
  return m_pText;
}

bool CStr::OnCutAtChar(char16_t ch) {
  for (uint32_t i = 0; i < m_nLen; ++i)
    if (m_pText[i] == ch) {
      SetLen(i);
      return true;
    }
  // Without a match the length is taken anew from the first zero unit.
  SetLen(StrLen16(m_pText));
  return false;
}

// Lines are counted from 0 and only LF starts a new one, unlike in OnLineCount, where a lone CR
// counts too. A line past the last gives the text's length.
uint32_t CStr::OnLineStart(uint32_t line) {
  if (line == 0) return 0;
  for (uint32_t i = 0; i < m_nLen; ++i)
    if (m_pText[i] == LF && --line == 0) return i + 1;
  return m_nLen;
}

// The counterpart of OnLineStart, with the same LF rule; a position past the end is treated as the
// end.
uint32_t CStr::OnLineOfPos(uint32_t pos) {
  if (pos > m_nLen) pos = m_nLen;
  uint32_t n = 0;
  for (uint32_t i = 0; i < pos; ++i)
    if (m_pText[i] == LF) ++n;
  return n;
}

void CStr::OnTrimLeft() {
  uint32_t k = 0;
  while (k < m_nLen && IsTrimmed(m_pText[k])) ++k;
  DeleteUnits(0, k);
}

void CStr::OnTrimRight() {
  uint32_t n = m_nLen;
  while (n && IsTrimmed(m_pText[n - 1])) --n;
  SetLen(n);
}
