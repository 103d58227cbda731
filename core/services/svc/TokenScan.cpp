// Tokens, quoted strings, paths, comments and the token-based scanners.
#include "services/svc/PathImpl.h"
#include "services/svc/TokenImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Svc.h"

namespace svc {
namespace {

void ConsumeScanned(const char16_t** cursor, const char16_t* p, char16_t* stop) {
  if (stop) *stop = *p;
  *cursor = *p ? p + 1 : p;
}

bool Fail(char16_t* out) {
  out[0] = 0;
  return false;
}

const char16_t* SkipBlanks(const char16_t* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// Reads a token into tok from a copy of the cursor; the caller commits it.
bool TokenAt(const char16_t* const* cursor, const char16_t** next, char16_t* tok, uint32_t cap,
             char16_t* stop) {
  *next = *cursor;
  return ScanToken(next, tok, cap, stop);
}

}  // namespace

// An empty token answers false but still uses up its delimiter: ",b" gives an empty out, stop ','
// and a cursor at 'b'. Callers that must not move on failure scan with a copy of the cursor.
bool ScanToken(const char16_t** cursor, char16_t* out, uint32_t cap, char16_t* stop) {
  const char16_t* p = SkipBlanks(*cursor);
  uint32_t n = 0;
  for (;; ++p) {
    char16_t c = *p;
    if (c == 0 || IsBlank(c) || c == u'\n' || c == u'\r' || c == u'(' || c == u')' || c == u',') break;
    // One unit is kept for the terminator, so cap 4 takes three characters. Refusal comes before
    // cursor and stop are written.
    if (n + 1 >= cap) {  // too long for the buffer: refused
      out[0] = 0;
      return false;
    }
    out[n++] = c;
  }
  out[n] = 0;
  char16_t c = *p;
  if (IsBlank(c)) {
    // A run of blanks counts as one stop, reported as a space whichever blank it was. A delimiter
    // behind it stays unread: "a ,b" leaves the cursor at the comma.
    p = SkipBlanks(p);
    if (stop) *stop = u' ';
    *cursor = p;
  } else if (c == u'\r') {
    // CR LF is passed as one line end, so the next scan does not meet the LF as an empty token.
    if (stop) *stop = c;
    *cursor = p[1] == u'\n' ? p + 2 : p + 1;
  } else {
    ConsumeScanned(cursor, p, stop);
  }
  return n > 0;
}

bool ScanQuoted(const char16_t** cursor, char16_t* out, uint32_t cap, char16_t* stop) {
  const char16_t* p = SkipBlanks(*cursor);
  if (*p != u'"' || p[1] == 0) return false;
  ++p;
  uint32_t n = 0;
  out[0] = 0;
  for (;;) {
    char16_t c = *p;
    if (c == 0 || IsLineEnd(c)) return Fail(out);
    if (c == u'"') {
      // A doubled quote stands for one quote inside the text: "a""b" reads as a"b.
      if (p[1] != u'"') break;
      ++p;
    } else if (c == u'\\') {
      c = p[1];
      if (c == 0 || IsLineEnd(c)) return Fail(out);
      if (c == u'n')
        c = u'\n';
      else if (c == u'r')
        c = u'\r';
      ++p;
    }
    if (n + 1 >= cap) return Fail(out);  // too long for the buffer: refused
    out[n++] = c;
    ++p;
  }
  out[n] = 0;
  ++p;  // the closing quote
  char16_t st = *p;
  if (stop) *stop = st;
  if (st) ++p;
  // Blanks after a comma are left for the next scan; after other stops they are skipped here, so a
  // comma behind blanks is where the cursor comes to rest.
  if (st != u',') p = SkipBlanks(p);
  *cursor = p;
  return true;
}

bool ScanPath(const char16_t** cursor, char16_t* out, char16_t* stop, const char16_t* basePath) {
  const char16_t* p = SkipBlanks(*cursor);
  bool quoted = *p == u'"';
  if (quoted) ++p;
  if (*p == 0) return false;
  char16_t buf[SVC_MAX_PATH];
  uint32_t n = 0;
  for (;; ++p) {
    char16_t c = *p;
    // Quotes allow spaces in the path. A missing closing quote is no error: the path then ends at
    // a tab, a line end or the terminator.
    if (c == 0 || c == u'\t' || IsLineEnd(c) || c == u'"' || (!quoted && c == u' ')) break;
    if (n + 1 >= SVC_MAX_PATH) return false;  // too long for a path: refused
    buf[n++] = c == u'\\' ? u'/' : c;
  }
  buf[n] = 0;
  // A path that cannot be expanded returns before the cursor or stop is written.
  if (!ExpandPath(out, SVC_MAX_PATH, buf, basePath)) return false;
  char16_t e = *p;
  if (quoted && e == u'"') {
    // Stepping over the closing quote makes the stop the character behind it: "a b",c stops with
    // ',' and leaves the cursor at c.
    ++p;
    ConsumeScanned(cursor, p, stop);
  } else if (!quoted && e == u' ') {
    if (stop) *stop = e;
    *cursor = SkipBlanks(p);
  } else {
    ConsumeScanned(cursor, p, stop);
  }
  return true;
}

bool SkipSpace(const char16_t** cursor) {
  const char16_t* p = *cursor;
  for (;;) {
    if (IsBlank(*p) || IsLineEnd(*p)) {
      ++p;
    } else if (p[0] == u'/' && p[1] == u'/') {
      while (*p && !IsLineEnd(*p)) ++p;
    } else if (p[0] == u'/' && p[1] == u'*') {
      p += 2;
      while (*p && !(p[0] == u'*' && p[1] == u'/')) ++p;
      // An unclosed comment runs to the terminator, which must not be stepped over.
      if (*p) p += 2;
    } else {
      break;
    }
  }
  *cursor = p;
  // True means nothing but blanks, line ends and comments was left.
  return *p == 0;
}

bool SkipToken(const char16_t** cursor, char16_t* stop, char16_t* tok, uint32_t cap) {
  // A token refused as too long leaves the cursor where it was.
  char16_t st = 0;
  // The caller's cursor itself is moved here, so even an empty token passes its delimiter.
  bool any = TokenAt(cursor, cursor, tok, cap, &st);
  if (stop) *stop = st;
  return any;
}

bool ScanKeyword(const char16_t** cursor, int32_t* index, char16_t* stop, const char16_t* list, char16_t* tok,
                 uint32_t cap) {
  const char16_t* next;
  char16_t st = 0;
  if (!TokenAt(cursor, &next, tok, cap, &st)) return false;
  // The position counts from 1, with 0 for no match. Cursor and stop are written after a match,
  // while tok keeps the unknown word.
  uint32_t i = MultiStrFind(list, tok);
  if (i == 0) return false;
  if (index) *index = static_cast<int32_t>(i);
  if (stop) *stop = st;
  *cursor = next;
  return true;
}

bool ScanBool(const char16_t** cursor, uint8_t* out, char16_t* stop, char16_t* tok, uint32_t cap) {
  int32_t i = 0;
  // The list is split after "1\0" because a digit 0 right behind \0 would be read as part of the
  // same octal escape.
  if (!ScanKeyword(cursor, &i, stop,
                   u"1\0"
                   u"0\0true\0false\0yes\0no\0",
                   tok, cap))
    return false;
  // True words hold the odd places 1, 3 and 5, false words the even ones; additions must keep
  // these pairs.
  if (out) *out = (i & 1) ? 1 : 0;
  return true;
}

bool ScanSide(const char16_t** cursor, int32_t* out, char16_t* stop, char16_t* tok, uint32_t cap) {
  int32_t i = 0;
  if (!ScanKeyword(cursor, &i, stop, u"OUTSIDE\0LEFT\0TOP\0RIGHT\0BOTTOM\0", tok, cap)) return false;
  // Shifts the position to start at 0: OUTSIDE gives 0, LEFT 1, BOTTOM 4.
  if (out) *out = i - 1;
  return true;
}

bool ScanCtrlLoc(const char16_t** cursor, CTRLLOC* out, char16_t* stop, char16_t* tok, uint32_t cap) {
  static constexpr int32_t kModes[] = {CTRLLOC_PARENT, CTRLLOC_SCALED,   CTRLLOC_LEFT,
                                       CTRLLOC_TOP,    CTRLLOC_RIGHT,    CTRLLOC_BOTTOM,
                                       CTRLLOC_ALL,    CTRLLOC_CENTERED, CTRLLOC_ARECT};
  const char16_t* p;
  char16_t st = 0;
  // All reading goes through p, and the cursor is written after the last number, so a failure
  // leaves it in place. Fields of out filled by then stay changed, and stop tells what ended the
  // mode word, not the numbers.
  bool any = TokenAt(cursor, &p, tok, cap, &st);
  if (stop) *stop = st;
  if (!any) return false;
  uint32_t i = MultiStrFind(u"PARENT\0SCALED\0LEFT\0TOP\0RIGHT\0BOTTOM\0ALL\0CENTERED\0ARECT\0", tok);
  if (i == 0) return false;
  // kModes must keep the order of the word list above.
  out->mode = kModes[i - 1];
  double x, y, w, h;
  if (!ScanDouble(&p, &x, nullptr)) return false;
  out->left = static_cast<float>(x);
  if (!ScanDouble(&p, &y, nullptr)) return false;
  out->top = static_cast<float>(y);
  if (!ScanDouble(&p, &w, nullptr)) return false;
  // A width of zero or more becomes a right edge, while a negative one is stored as it is.
  // LEFT(10,20,30,-4,5) gives right 40 and bottom -4.
  out->right = static_cast<float>(w >= 0 ? x + w : w);
  if (!ScanDouble(&p, &h, nullptr)) return false;
  out->bottom = static_cast<float>(h >= 0 ? y + h : h);
  if (!ScanInt(&p, &out->size, nullptr)) return false;
  *cursor = p;
  return true;
}

}  // namespace svc
