// The parse cursor and the token readers: blanks, characters, words,
// keywords, identifiers, quoted texts, file names, fields and lines.
#include <cstring>

#include "object/StrParseImpl.h"
#include "object/StrPathSvcImpl.h"

StrLineEnd StrFindLineEnd(const CStr& s, uint32_t pos) {
  uint32_t e = pos;
  while (e < s.m_nLen && s.m_pText[e] != u'\r' && s.m_pText[e] != u'\n') ++e;
  uint32_t next = e;
  // The post-increment steps past the CR or LF at e; only after a CR is a following LF taken too.
  // In "ab\r\ncd" from 0, end is 2 and next is 4; in "ab\n\ncd" next is 3, so the empty line still
  // counts. When no line end follows, next equals end.
  if (next < s.m_nLen && s.m_pText[next++] == u'\r' && next < s.m_nLen && s.m_pText[next] == u'\n') ++next;
  return {e, next};
}

namespace {

constexpr char16_t kQuote = u'"';

bool AtEnd(const CStr& s) { return s.m_nPos >= s.m_nLen; }

// Clamps the cursor first, so the pointer lies within the text or on its end, where no units are
// left to read.
char16_t* OnPosPtr(CStr& s) {
  if (s.m_nPos > s.m_nLen) s.m_nPos = s.m_nLen;
  return s.m_pText + s.m_nPos;
}

// Skips no blanks: the unit must stand right at the cursor, and a mismatch leaves the cursor where
// it was.
bool OnParseChar(CStr& s, char16_t ch) {
  if (AtEnd(s) || s.m_pText[s.m_nPos] != ch) return false;
  ++s.m_nPos;
  return true;
}

bool OnParseWordI(CStr& s, const char16_t* word) {
  StrSkipBlanks(s);
  if (!word) return false;
  uint32_t n = StrLen16(word);
  // StrSkipBlanks has clamped the cursor, so the subtraction cannot wrap, and the length test
  // keeps StrSameFolded inside the text. No word boundary is asked for: "end" matches the start of
  // "ending" and leaves the cursor on "ing". On a mismatch the blanks stay skipped.
  if (n > s.m_nLen - s.m_nPos || !StrSameFolded(s.m_pText + s.m_nPos, word, n)) return false;
  s.m_nPos += n;
  return true;
}

void OnSkipLine(CStr& s) { s.m_nPos = StrFindLineEnd(s, s.m_nPos).next; }

// Moves the cursor just past the first match at or after it; when there is no match the cursor
// stays.
bool OnSeek(CStr& s, const char16_t* text) {
  if (!text || AtEnd(s)) return false;
  std::u16string_view t(text, StrLen16(text));
  size_t p = StrFindCase(s, t, s.m_nPos);
  if (p == std::u16string_view::npos) return false;
  s.m_nPos = static_cast<uint32_t>(p + t.size());
  return true;
}

bool OnReadUntil(CStr& s, const MSGS_StrReadUntil* r) {
  IStr* out = r ? StrReaderOut(s, r->out) : nullptr;
  if (!out) return false;
  // Cleared before the search, so a missing end text leaves out empty rather than with its former
  // text.
  out->StrClear();
  if (!r->end) return false;
  std::u16string_view end(r->end, StrLen16(r->end));
  size_t p = StrFindCase(s, end, s.m_nPos);
  if (p == std::u16string_view::npos) return false;
  if (!out->StrAppendN(s.m_pText + s.m_nPos, static_cast<uint32_t>(p - s.m_nPos))) return false;
  // Moved only once the append has succeeded. With "a=1;b", the cursor on 2 and ";" as the end,
  // out gets "1" and the cursor lands on 4, past the ";".
  s.m_nPos = static_cast<uint32_t>(p + end.size());
  return true;
}

// Answers 0 at the end of the text without moving; a zero unit inside the text gives the same
// answer but does move the cursor.
char16_t OnGetChar(CStr& s) {
  if (AtEnd(s)) return 0;
  return s.m_pText[s.m_nPos++];
}

bool OnAtEnd(const CStr& s, bool onlyBlanksLeft) {
  uint32_t p = s.m_nPos;
  // Works on a copy of the cursor. The looser test forgives blanks and then a single line end: "
  // \r\n" counts as the end, "\r\n\r\n" does not.
  if (!onlyBlanksLeft) return p >= s.m_nLen;
  while (p < s.m_nLen && (s.m_pText[p] == u' ' || s.m_pText[p] == u'\t')) ++p;
  if (p < s.m_nLen && s.m_pText[p] == u'\r') ++p;
  if (p < s.m_nLen && s.m_pText[p] == u'\n') ++p;
  return p >= s.m_nLen;
}

bool OnParseIdent(CStr& s, IStr** pOut) {
  IStr* out = StrReaderOut(s, pOut);
  if (!out) return false;
  out->StrClear();
  StrSkipBlanks(s);
  uint32_t p = s.m_nPos;
  // A digit may follow but not lead. From "x1-y" the loop below takes "x1" and leaves the cursor
  // on the '-'.
  if (AtEnd(s) || !(IsAsciiLetter(s.m_pText[p]) || s.m_pText[p] == u'_')) return false;
  while (p < s.m_nLen && (IsAsciiLetter(s.m_pText[p]) || StrIsDigit(s.m_pText[p]) || s.m_pText[p] == u'_'))
    ++p;
  if (!out->StrAppendN(s.m_pText + s.m_nPos, p - s.m_nPos)) return false;
  s.m_nPos = p;
  return true;
}

// A space ends only an unquoted name, which is what lets a quoted one hold spaces.
bool EndsPath(char16_t c, bool quoted) {
  return c == u'\t' || c == u'\n' || c == u'\r' || c == kQuote || (!quoted && c == u' ');
}

bool OnParsePath(CStr& s, IStr** pOut) {
  IStr* out = StrReaderOut(s, pOut);
  if (!out) return false;
  out->StrClear();
  StrSkipBlanks(s);
  uint32_t start = s.m_nPos;
  bool quoted = !AtEnd(s) && s.m_pText[start] == kQuote;
  // first skips the opening quote, so the copied name holds neither quote.
  uint32_t first = start + (quoted ? 1 : 0), end = first;
  while (end < s.m_nLen && !EndsPath(s.m_pText[end], quoted)) ++end;
  if (end >= s.m_nLen && (quoted || end == first)) {
    // No closing quote, or nothing left to read.
    s.m_nPos = s.m_nLen;
    return false;
  }
  // An unquoted name ends at its terminating unit, or at the end of the text.
  if (!quoted && end == first) return false;
  // Equality is refused as well, because the terminator needs the last unit of name.
  if (end - first >= STR_MAX_PATHNAME) return false;  // beyond the name buffer: refused, nothing read
  char16_t name[STR_MAX_PATHNAME];
  std::memcpy(name, s.m_pText + first, (end - first) * sizeof(char16_t));
  name[end - first] = 0;
  char16_t full[STR_SVC_PATH];
  if (!StrSvcExpandPath(full, name)) return false;  // the expansion does not fit a path
  if (out->StrSet(full) == STR_NOMEM) return false;
  // Reached only after the name was expanded and stored; the failures just above leave the cursor
  // on the name. The terminating unit is consumed too: after "a.txt b" the cursor is 6, on the
  // 'b'.
  s.m_nPos = end < s.m_nLen ? end + 1 : end;
  return true;
}

// Plain units are appended in whole runs, and only quotes, backslashes and line ends interrupt the
// scan. A doubled quote yields one quote, a lone one closes the text. Once the opening quote is
// passed, a failure leaves the cursor advanced and out holding what was gathered so far.
bool OnParseQuoted(CStr& s, IStr** pOut) {
  IStr* out = StrReaderOut(s, pOut);
  if (!out) return false;
  out->StrClear();
  StrSkipBlanks(s);
  if (AtEnd(s) || s.m_pText[s.m_nPos] != kQuote) return false;
  ++s.m_nPos;
  // Stays valid throughout, since StrReaderOut refuses s itself as the output and so the appends
  // never touch this text.
  const char16_t* t = s.m_pText;
  uint32_t run = s.m_nPos;  // start of the plain units not yet appended
  auto flush = [&](uint32_t upTo) { return out->StrAppendN(t + run, upTo - run); };
  while (s.m_nPos < s.m_nLen) {
    uint32_t p = s.m_nPos;
    char16_t c = t[p];
    if (c != kQuote && c != u'\\' && c != u'\r' && c != u'\n') {
      ++s.m_nPos;
      continue;
    }
    // The pending run must go out before the special unit is handled, or the units would land out
    // of order.
    if (!flush(p)) return false;
    if (c == u'\r' || c == u'\n') {
      s.m_nPos = p + 1;
      return false;
    }
    if (c == kQuote) {
      if (p + 1 < s.m_nLen && t[p + 1] == kQuote) {
        s.m_nPos = p + 2;
        run = s.m_nPos;
        if (out->StrAppendChar(kQuote) == STR_NOMEM) return false;
        continue;
      }
      s.m_nPos = p + 1;
      return true;
    }
    // A backslash and the unit it escapes.
    if (p + 1 >= s.m_nLen) {
      s.m_nPos = s.m_nLen;
      return false;
    }
    char16_t e = t[p + 1];
    // Only n and r have a special meaning; another escaped unit stands for itself, so a backslash
    // before a quote gives the quote and two backslashes give one.
    char16_t u = e == u'n' ? u'\n' : e == u'r' ? u'\r' : e;
    s.m_nPos = p + 2;
    run = s.m_nPos;
    if (out->StrAppendChar(u) == STR_NOMEM) return false;
  }
  flush(s.m_nPos);
  return false;
}

// The list holds zero-terminated names one after another and ends with an empty one; the answer is
// the 1-based place of the first match. Case counts and a prefix is enough, so with "in" listed
// before "int" the text "int" answers "in": longer names must come first.
uint32_t OnParseKeyword(CStr& s, const char16_t* list) {
  StrSkipBlanks(s);
  if (!list || AtEnd(s)) return 0;
  uint32_t index = 1;
  for (const char16_t* k = list; *k; ++index) {
    uint32_t n = StrLen16(k);
    if (n <= s.m_nLen - s.m_nPos && std::memcmp(s.m_pText + s.m_nPos, k, n * sizeof(char16_t)) == 0) {
      s.m_nPos += n;
      return index;
    }
    k += n + 1;
  }
  return 0;
}

bool OnParseBool(CStr& s, uint8_t* out) {
  if (!out) return false;
  // The literal's implicit terminator forms the empty name that ends the list. The places are 1
  // for false and 2 for true; without a match *out is untouched.
  uint32_t i = OnParseKeyword(s, u"false\0true\0");
  if (i == 0) return false;
  *out = i == 2 ? 1 : 0;
  return true;
}

// Only a comma or the end of the text closes a field, so trailing blanks stay in it. buf must hold
// STR_MAX_FIELD units. An empty field answers 0 like a failure does, yet its comma is consumed.
uint32_t OnParseField(CStr& s, char16_t* buf) {
  if (!buf || AtEnd(s)) return 0;
  StrSkipBlanks(s);
  uint32_t p = s.m_nPos, e = p;
  while (e < s.m_nLen && s.m_pText[e] != u',') ++e;
  uint32_t n = e - p;
  if (n >= STR_MAX_FIELD) {
    // Beyond the field buffer: refused, the cursor stays on the field.
    buf[0] = 0;
    return 0;
  }
  std::memcpy(buf, s.m_pText + p, n * sizeof(char16_t));
  buf[n] = 0;
  s.m_nPos = e < s.m_nLen ? e + 1 : e;
  return n;
}

uint32_t OnReadLine(CStr& s, IStr* pOut) {
  IStr* out = StrReaderOut(s, pOut);
  if (!out) return 0;
  out->StrClear();
  // Also guarantees that the line end is not before the cursor, so the length below cannot wrap.
  // An empty line answers 0 too, but moves the cursor on.
  if (AtEnd(s)) return 0;
  StrLineEnd le = StrFindLineEnd(s, s.m_nPos);
  uint32_t n = le.end - s.m_nPos;
  if (!out->StrAppendN(s.m_pText + s.m_nPos, n)) return 0;
  s.m_nPos = le.next;
  return n;
}

bool OnReadKey(CStr& s, const MSGS_StrReadKey* r) {
  if (!r) return false;
  IStr* out = StrReaderOut(s, r->out);
  if (!out) return false;
  if (r->rewind) s.m_nPos = 0;
  // The key may stand anywhere, not just at a line start. In "w=5\r\nh=7" the key "h=" yields "7".
  // A missing key returns before OnReadLine clears out, so out keeps its text.
  if (!OnSeek(s, r->key)) return false;
  StrSkipBlanks(s);
  return OnReadLine(s, out) > 0;
}

bool EndsArg(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'(' || c == u')' || c == u',';
}

bool OnParseArg(CStr& s, IStr** pOut) {
  IStr* out = StrReaderOut(s, pOut);
  if (!out) return false;
  out->StrClear();
  StrSkipBlanks(s);
  uint32_t p = s.m_nPos;
  while (p < s.m_nLen && !EndsArg(s.m_pText[p])) ++p;
  // The ending unit is left unread for the caller to test: "f(x" yields "f" with the cursor on
  // '('. A second call there finds an empty token and fails.
  if (p == s.m_nPos || !out->StrAppendN(s.m_pText + s.m_nPos, p - s.m_nPos)) return false;
  s.m_nPos = p;
  return true;
}

}  // namespace

void* CStr::MsgParse(MSGID idMsg, MPPTR mp, bool* handled) {
  *handled = true;
  // handled is taken back only for an id outside this switch, so a reader that fails still counts
  // as having handled its message.
  switch (idMsg) {
    case MSG_StrRewind:
      m_nPos = 0;
      return IM_RTN_NOTHING;
    case MSG_StrPosPtr:
      return OnPosPtr(*this);
    case MSG_StrGetPos:
      return RtnU32(m_nPos);
    case MSG_StrSetPos: {
      auto pos = static_cast<uint32_t>(mp);
      m_nPos = pos < m_nLen ? pos : m_nLen;
      return IM_RTN_NOTHING;
    }
    case MSG_StrParseChar:
      return RtnBool(OnParseChar(*this, static_cast<char16_t>(mp)));
    case MSG_StrParseWordI:
      return RtnBool(OnParseWordI(*this, MPARMPTR(const char16_t*)));
    case MSG_StrSkipSpaces:
      StrSkipBlanks(*this);
      return IM_RTN_NOTHING;
    case MSG_StrSkipLine:
      OnSkipLine(*this);
      return IM_RTN_NOTHING;
    case MSG_StrSeek:
      return RtnBool(OnSeek(*this, MPARMPTR(const char16_t*)));
    case MSG_StrReadUntil:
      return RtnBool(OnReadUntil(*this, MPARMPTR(const MSGS_StrReadUntil*)));
    case MSG_StrGetChar:
      return RtnU32(OnGetChar(*this));
    case MSG_StrPeekChar:
      return RtnU32(m_nPos < m_nLen ? m_pText[m_nPos] : 0);
    case MSG_StrAtEnd:
      return RtnBool(OnAtEnd(*this, MPARMBOOL));
    case MSG_StrSetSkipLines:
      // Decides whether StrSkipBlanks crosses line ends, and with it how far the readers that
      // begin by skipping blanks may go.
      m_bSkipLines = MPARMBOOL ? 1 : 0;
      return IM_RTN_NOTHING;
    case MSG_StrParseIdent:
      return RtnBool(OnParseIdent(*this, MPARMPTR(IStr**)));
    case MSG_StrParsePath:
      return RtnBool(OnParsePath(*this, MPARMPTR(IStr**)));
    case MSG_StrParseQuoted:
      return RtnBool(OnParseQuoted(*this, MPARMPTR(IStr**)));
    case MSG_StrParseKeyword:
      return RtnU32(OnParseKeyword(*this, MPARMPTR(const char16_t*)));
    case MSG_StrParseBool:
      return RtnBool(OnParseBool(*this, MPARMPTR(uint8_t*)));
    case MSG_StrParseField:
      return RtnU32(OnParseField(*this, MPARMPTR(char16_t*)));
    case MSG_StrReadLine:
      return RtnU32(OnReadLine(*this, MPARMPTR(IStr*)));
    case MSG_StrReadKey:
      return RtnBool(OnReadKey(*this, MPARMPTR(const MSGS_StrReadKey*)));
    case MSG_StrParseArg:
      return RtnBool(OnParseArg(*this, MPARMPTR(IStr**)));
  }
  *handled = false;
  return IM_RTN_IGNORED;
}
