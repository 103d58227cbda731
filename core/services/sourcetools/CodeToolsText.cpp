/*
 * Reads C++ text through a cursor that the caller owns and the functions move forward. RawLine
 * cuts out a line, ReadLine sorts it into border, separator, comment or code, and the matchers and
 * ReadToken work within it. ParseArgs and MakeMsgs take whole declarations apart. The texts must
 * end in a 0 unit, since the scans look for it rather than for a length. The matchers and
 * ParseArgs leave the cursor alone when they fail, so a caller can try one form after another.
 */
#include <vector>

#include "services/sourcetools/CodeToolsTextImpl.h"
#include "services/sourcetools/FileGroupTextImpl.h"

namespace codetext {

namespace {

const char16_t* LineEnd(const char16_t* p) {
  while (*p && *p != u'\n') ++p;
  return p;
}

// The end of the line's content: before a CR that precedes its LF.
const char16_t* ContentEnd(const char16_t* begin, const char16_t* end) {
  return end > begin && end[-1] == u'\r' ? end - 1 : end;
}

const char16_t* TrimTextRight(const char16_t* begin, const char16_t* end) {
  while (end > begin && IsBlank(end[-1])) --end;
  return end;
}

void Set(IStr* out, const char16_t* begin, const char16_t* end) {
  if (out) out->StrSetN(begin, static_cast<uint32_t>(end - begin));
}

// Ends at the latest at the terminator, which counts as a delimiter.
uint32_t TokenLength(const char16_t* word) {
  uint32_t n = 0;
  while (!IsDelim(word[n])) ++n;
  return n;
}

constexpr bool IsIdent(char16_t c) { return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'; }

// A type and a name: the name is the identifier at the end of the text, the
// type what stands before it. A lone word is a type without a name.
struct Pair {
  const char16_t* type;
  const char16_t* typeEnd;
  const char16_t* name;
  const char16_t* nameEnd;
};

// Walks back from the end over identifier characters. "const char16_t* name" splits into "const
// char16_t*" and "name", while "int" alone becomes a type with an empty name. Answers false if
// there is nothing but blanks.
bool SplitPair(const char16_t* begin, const char16_t* end, Pair* out) {
  begin = SkipBlanks(begin);
  if (begin > end) begin = end;
  end = TrimTextRight(begin, end);
  if (begin == end) return false;
  const char16_t* name = end;
  while (name > begin && IsIdent(name[-1])) --name;
  if (name == begin) name = end;  // a lone word
  *out = {begin, TrimTextRight(begin, name), name, end};
  return true;
}

// On success the new string's reference stays with the array's entry; if the entry can't be added
// it is released here.
bool AppendStr(IArray* a, const char16_t* begin, const char16_t* end) {
  IStr* s = MakeStr(begin, static_cast<uint32_t>(end - begin));
  if (!s) return false;
  if (a->ArAppend(&s, 1)) return true;
  s->Release();
  return false;
}

}  // namespace

const char16_t* SkipBlanks(const char16_t* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// For "ab\r\n" the line is "ab" and the cursor moves past the LF. A last line without LF leaves
// the cursor on the terminator, so the next call answers false, and a final LF yields no extra
// empty line.
bool RawLine(const char16_t** cursor, const char16_t** begin, const char16_t** end, int32_t* line) {
  const char16_t* p = *cursor;
  if (!*p) return false;
  const char16_t* e = LineEnd(p);
  *begin = p;
  *end = ContentEnd(p, e);
  *cursor = *e ? e + 1 : e;
  if (line) ++*line;
  return true;
}

int32_t ReadLine(const char16_t** cursor, IStr* out, int32_t* line, bool skipBlanks, const char16_t** start) {
  if (!cursor || !*cursor) return CODE_LINE_END;
  const char16_t *begin, *end;
  for (;;) {
    if (!RawLine(cursor, &begin, &end, line)) {
      if (out) out->StrClear();
      return CODE_LINE_END;
    }
    // SkipBlanks stops at the line end, so a line of blanks only reaches end and is passed over,
    // though RawLine has counted it.
    if (SkipBlanks(begin) < end) break;
  }
  if (start) *start = begin;
  const char16_t* p = SkipBlanks(begin);
  if (p[0] == u'/' && p[1] == u'/') {
    p = SkipBlanks(p + 2);
    // One character decides: any comment whose text begins with '=' is a border and one beginning
    // with '-' a separator. out keeps its old content in both cases.
    if (p < end && *p == u'=') return CODE_LINE_BORDER;
    if (p < end && *p == u'-') return CODE_LINE_SEPARATOR;
    if (p > end) p = end;
    Set(out, p, TrimTextRight(p, end));
    return CODE_LINE_TEXT;
  }
  // Unlike comment text, a code line keeps its trailing blanks.
  Set(out, skipBlanks ? p : begin, end);
  return CODE_LINE_CODE;
}

// Compares a prefix only, ignoring case: "in" also matches at "int". MatchToken is the one that
// asks for the end of the word.
bool MatchWord(const char16_t** cursor, const char16_t* word) {
  if (!cursor || !*cursor || !word || !*word) return false;
  const char16_t* p = SkipBlanks(*cursor);
  const uint32_t n = svc::StrLen(word);
  if (!fgtext::StartsNoCase(p, word, n)) return false;
  *cursor = SkipBlanks(p + n);
  return true;
}

// Uses word up to its first delimiter and wants a delimiter after the match in the text, so
// "class" does not match at "classes".
bool MatchToken(const char16_t** cursor, const char16_t* word) {
  if (!cursor || !*cursor || !word) return false;
  const uint32_t n = TokenLength(word);
  if (n == 0) return false;
  const char16_t* p = SkipBlanks(*cursor);
  if (!fgtext::StartsNoCase(p, word, n) || !IsDelim(p[n])) return false;
  *cursor = SkipBlanks(p + n);
  return true;
}

bool FindInLine(const char16_t** cursor, const char16_t* word) {
  if (!cursor || !*cursor || !word || !*word) return false;
  const char16_t* p = *cursor;
  // The search is held to the current line, so a hit further down does not move the cursor.
  const char16_t* end = LineEnd(p);
  const int64_t at = fgtext::FindNoCase(p, static_cast<uint32_t>(end - p), word);
  if (at < 0) return false;
  *cursor = SkipBlanks(p + at + svc::StrLen(word));
  return true;
}

// Answers the delimiter that ended the token, with tab given as a blank and 0 at the end of the
// text. That one delimiter and the blanks after it are consumed: "foo(x" gives "foo" and '(',
// while "foo (x" gives "foo" and a blank, with the cursor left on '('.
char16_t ReadToken(const char16_t** cursor, IStr* out) {
  if (!cursor || !*cursor) return 0;
  const char16_t* p = SkipBlanks(*cursor);
  const char16_t* begin = p;
  while (!IsDelim(*p)) ++p;
  Set(out, begin, p);
  const char16_t delim = *p == u'\t' ? u' ' : *p;
  // The cursor never passes the end of the text.
  if (*p) p = SkipBlanks(p + 1);
  *cursor = p;
  return delim;
}

// Entry 0 of both arrays is the function itself. "int Add(int a, int b = 2) const" appends int,
// int, int to types and Add, a, b to names, and leaves the cursor at "const". Nothing is appended
// until the whole list has been split.
bool ParseArgs(const char16_t** cursor, IArray* types, IArray* names) {
  if (!cursor || !*cursor || !types || !names) return false;
  const char16_t* p = *cursor;
  const char16_t* open = p;
  while (*open && *open != u'(' && *open != u';' && *open != u'{') ++open;
  Pair head;
  // A lone word before the '(' has no return type and is refused.
  if (*open != u'(' || !SplitPair(p, open, &head) || head.name == head.nameEnd) return false;

  // The arguments, split at the commas outside brackets.
  std::vector<Pair> args;
  int32_t depth = 0;
  const char16_t* q = open + 1;
  const char16_t* argBegin = q;
  for (;; ++q) {
    const char16_t c = *q;
    if (!c) return false;
    // Inside brackets a comma does not split: in "Map<int, int> m" it is met at depth 1.
    if (c == u'(' || c == u'<' || c == u'[') ++depth;
    if ((c == u')' && depth == 0) || (c == u',' && depth == 0)) {
      // A default value is not part of the name.
      const char16_t* argEnd = argBegin;
      while (argEnd < q && *argEnd != u'=') ++argEnd;
      Pair a;
      if (SplitPair(argBegin, argEnd, &a))
        args.push_back(a);
      else if (c == u',' || !args.empty())
        return false;  // an empty argument
      if (c == u')') break;
      argBegin = q + 1;
      continue;
    }
    // Lowered after the test above, so the ')' of an inner pair is still seen at depth 1 and does
    // not end the list.
    if ((c == u')' || c == u'>' || c == u']') && depth > 0) --depth;
  }

  auto appendPair = [&](const Pair& a) {
    return AppendStr(types, a.type, a.typeEnd) && AppendStr(names, a.name, a.nameEnd);
  };
  if (!appendPair(head)) return false;
  for (const Pair& a : args)
    if (!appendPair(a)) return false;
  *cursor = SkipBlanks(q + 1);
  return true;
}

// Turns "int Add(int a, int b)" into "struct MSGS_Add{int a; int b;};". The first word is dropped
// as the return type, and each comma becomes a semicolon.
bool MakeMsgs(IStr* decl) {
  if (!decl) return false;
  const char16_t* t = decl->StrPtr();
  const uint32_t n = decl->StrLen();
  // The return type and the blanks after it go.
  uint32_t i = 0;
  while (i < n && IsBlank(t[i])) ++i;
  while (i < n && !IsBlank(t[i]) && t[i] != u'(') ++i;
  while (i < n && IsBlank(t[i])) ++i;
  uint32_t open = i;
  while (open < n && t[open] != u'(') ++open;
  // Taking the last ')' keeps brackets within the arguments and drops what follows the list, such
  // as "const".
  uint32_t close = n;  // the last ')'
  for (uint32_t k = open; k < n; ++k)
    if (t[k] == u')') close = k;
  if (open == n || close == n) return false;  // not a declaration: left as it is

  // Built in a second string because t points into decl; decl is replaced only once the result is
  // complete.
  MRef<IStr> out(MakeStr(u"struct MSGS_"));
  if (!out || !out->StrAppendN(t + i, open - i) || out->StrAppendChar(u'{') == STR_NOMEM) return false;
  for (uint32_t k = open + 1; k < close; ++k)
    if (out->StrAppendChar(t[k] == u',' ? u';' : t[k]) == STR_NOMEM) return false;
  if (!out->StrAppend(u";};")) return false;
  return decl->StrSetStr(out.get()) != STR_NOMEM;
}

}  // namespace codetext
