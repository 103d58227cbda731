// The text readers of the source-code tools, as functions over a caller's
// cursor. Blanks are the space and the tab; a line ends at LF, and a CR
// before it belongs to the line end.
#pragma once

#include <cstdint>

#include "tarnc.h"

namespace codetext {

constexpr bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The units that end a token: the end of the text, tab, LF, blank and
// ( ) , . : ; [ ] { | }; above '}' a unit whose value is a multiple of 256.
constexpr bool IsDelim(char16_t c) {
  switch (c) {
    case 0:
    case u'\t':
    case u'\n':
    case u' ':
    case u'(':
    case u')':
    case u',':
    case u'.':
    case u':':
    case u';':
    case u'[':
    case u']':
    case u'{':
    case u'|':
    case u'}':
      return true;
  }
  return c > u'}' && (c & 0xFF) == 0;
}

const char16_t* SkipBlanks(const char16_t* p);

// Reads the next line that is not empty (empty lines and lines of blanks are
// passed) and answers its kind, CODE_LINE_END at the end of the text. out
// gets the line (a code line, without its leading blanks when skipBlanks is
// set) or the comment's text. *line counts every line passed; *start gets
// where the line read begins.
int32_t ReadLine(const char16_t** cursor, IStr* out, int32_t* line, bool skipBlanks,
                 const char16_t** start = nullptr);
// The next line as it stands, empty or not, without its line end; false at
// the end of the text.
bool RawLine(const char16_t** cursor, const char16_t** begin, const char16_t** end, int32_t* line);

bool MatchWord(const char16_t** cursor, const char16_t* word);
bool MatchToken(const char16_t** cursor, const char16_t* word);
bool FindInLine(const char16_t** cursor, const char16_t* word);
char16_t ReadToken(const char16_t** cursor, IStr* out);
bool ParseArgs(const char16_t** cursor, IArray* types, IArray* names);
bool MakeMsgs(IStr* decl);

}  // namespace codetext
