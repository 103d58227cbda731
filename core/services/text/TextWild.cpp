// Wildcard matching, the one matcher of the library: '*' matches any run of
// characters, '?' exactly one character, ASCII letters compare without regard
// to case. A character is one UTF-16 unit, or a surrogate pair as a whole, so
// that a name reads the same here as in its UTF-8 form on disk.
#include "services/text/SvcTextImpl.h"
#include "tarnc/Utf.h"

namespace svc {
namespace {

// The units of the character at n: 2 for a whole surrogate pair, else 1.
constexpr uint32_t CharUnits(const char16_t* n) {
  return n[0] >= 0xD800 && n[0] <= 0xDBFF && n[1] >= 0xDC00 && n[1] <= 0xDFFF ? 2 : 1;
}

// One pass with a single backtrack point: the last '*' seen takes one more
// character of the name on each mismatch. This answers exactly what trying
// every position after every '*' answers, without the exponential cost.
bool Match(const char16_t* p, const char16_t* pe, const char16_t* n, bool trailingStar,
           bool foldCase = true) {
  const char16_t* star = nullptr;
  const char16_t* starName = nullptr;
  for (;;) {
    if (p < pe && *p == u'*') {
      star = ++p;
      starName = n;
      continue;
    }
    if (p == pe && trailingStar) return true;
    if (*n == 0) return p == pe;
    if (p < pe && *p == u'?') {
      ++p;
      n += CharUnits(n);
      continue;
    }
    if (p < pe && (foldCase ? AsciiUpper(*p) == AsciiUpper(*n) : *p == *n)) {
      ++p;
      ++n;
      continue;
    }
    if (!star) return false;
    p = star;
    starName += CharUnits(starName);
    n = starName;
  }
}

// Where a match of [p, pe) starting at t ends; kNext when none starts at t,
// kNowhere when the part after a '*' occurs nowhere in the rest of the text.
const char* const kNext = reinterpret_cast<const char*>(1);
const char* const kNowhere = reinterpret_cast<const char*>(2);

const char* MatchAtA(const char* t, const char* te, const char* p, const char* pe) {
  for (; p < pe; ++p, ++t) {
    if (*p == '*') {
      // A '*' at the end of the pattern matches the empty run.
      if (p + 1 == pe) return t;
      const char* r = FindWildA(t, static_cast<int32_t>(te - t), p + 1, static_cast<int32_t>(pe - p - 1));
      if (!r) return kNowhere;
      for (const char* q = t; q < r; ++q)
        if (*q == '\n') return kNext;
      return r;
    }
    if (t == te) return kNext;
    if (*p != '?' && AsciiUpper(static_cast<unsigned char>(*p)) != AsciiUpper(static_cast<unsigned char>(*t)))
      return kNext;
  }
  return t;
}

}  // namespace

bool MatchWildN(const char16_t* pattern, const char16_t* patternEnd, const char16_t* name) {
  if (!pattern || !name) return false;
  return Match(pattern, patternEnd, name, false);
}

bool MatchWild(const char16_t* pattern, const char16_t* name) {
  if (!pattern || !name) return false;
  return Match(pattern, pattern + StrLen(pattern), name, false);
}

bool MatchWildKeepCase(const char16_t* pattern, const char16_t* name) {
  if (!pattern || !name) return false;
  return Match(pattern, pattern + StrLen(pattern), name, false, false);
}

bool MatchWildA(const char16_t* pattern, const char* utf8Name) {
  // Resource-pack entries have 8-bit names; a name that is not well-formed
  // UTF-8 or does not fit matches nothing.
  constexpr uint32_t kNameUnits = 16386;
  if (!pattern || !utf8Name) return false;
  char16_t name[kNameUnits];
  auto* src = reinterpret_cast<const uint8_t*>(utf8Name);
  char16_t* dst = name;
  if (Utf8ToUtf16(&src, src + StrLenA(utf8Name), &dst, name + kNameUnits - 1) != UTF_OK) return false;
  *dst = 0;
  return MatchWild(pattern, name);
}

bool HasWildcard(const char16_t* s) {
  if (s)
    for (; *s; ++s)
      if (*s == u'*' || *s == u'?') return true;
  return false;
}

bool MatchPrefix(const char16_t* prefix, const char16_t* text, uint32_t offset) {
  if (!prefix || !text || offset > StrLen(text)) return false;
  return Match(prefix, prefix + StrLen(prefix), text + offset, true);
}

const char* FindWildA(const char* text, int32_t length, const char* pattern, int32_t patternLength) {
  if (!text || !pattern || length <= 0 || patternLength <= 0) return nullptr;
  const char* te = text + length;
  const char* pe = pattern + patternLength;
  for (const char* t = text; t < te; ++t) {
    const char* r = MatchAtA(t, te, pattern, pe);
    if (r == kNowhere) return nullptr;
    if (r != kNext) return r;
  }
  return nullptr;
}

}  // namespace svc
