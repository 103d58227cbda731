/*
 * Walks lists of zero-ended texts that close with an empty one, and matches texts against patterns
 * without regard to ASCII case. The list functions step from entry to entry with NextEntry, and
 * both matchers share Wild, which can act as if a '*' followed the pattern, so a prefix needn't be
 * copied to be extended. EnumText turns a value into a position and lets MultiStrNth fetch the
 * name. Nothing is allocated, and returned texts point into the caller's list.
 */
#include "StrListSvc.h"

#include "Str.h"
#include "StrServices.h"

namespace slsvc {

namespace {

constexpr char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; }

const char16_t* NextEntry(const char16_t* p) {
  while (*p) ++p;
  return p + 1;
}

// The pattern is p[0..n), then one '*' when star is set.
bool Wild(const char16_t* p, uint32_t n, bool star, const char16_t* s) {
  // Reads as zero past the end of the pattern, so the loop needs no bounds checks.
  auto at = [&](uint32_t i) -> char16_t { return i < n ? p[i] : i == n && star ? u'*' : 0; };
  uint32_t pi = 0, si = 0, starP = 0, starS = 0;
  bool haveStar = false;
  while (s[si]) {
    char16_t pc = at(pi);
    if (pc == u'*') {
      haveStar = true;
      starP = pi++;
      starS = si;
    } else if (pc && (pc == u'?' || Fold(pc) == Fold(s[si]))) {
      ++pi, ++si;
    } else if (haveStar) {
      // The last '*' takes one more unit and the rest is tried again.
      pi = starP + 1;
      // Going back to the last '*' is enough. For "*ab" and "aab" the first try fails at the
      // second 'a'; the '*' then takes one unit and "ab" matches the rest.
      si = ++starS;
    } else {
      return false;
    }
  }
  while (at(pi) == u'*') ++pi;
  return at(pi) == 0;
}

}  // namespace

const char16_t* MultiStrNth(const char16_t* list, uint32_t n) {
  if (!list) return nullptr;
  for (; *list; list = NextEntry(list))
    if (n-- == 0) return list;
  return nullptr;
}

uint32_t MultiStrFind(const char16_t* list, const char16_t* text) {
  if (!list || !text) return 0;
  uint32_t i = 1;
  for (; *list; list = NextEntry(list), ++i)
    if (SvcStrICmp(list, text) == 0) return i;
  return 0;
}

uint32_t MultiStrFindPrefix(const char16_t* list, const char16_t* prefix, bool oddOnly) {
  if (!list || !prefix) return 0;
  uint32_t i = 0;
  // The position i counts from 0 and the result from 1, so with oddOnly a match is reported as 2,
  // 4 and so on.
  for (; *list; list = NextEntry(list), ++i)
    if ((!oddOnly || (i & 1)) && MatchPrefix(prefix, list)) return i + 1;
  return 0;
}

bool MatchWild(const char16_t* pattern, const char16_t* name) {
  return pattern && name && Wild(pattern, StrLen16(pattern), false, name);
}

bool MatchPrefix(const char16_t* prefix, const char16_t* text) {
  return prefix && text && Wild(prefix, StrLen16(prefix), true, text);
}

const char16_t* EnumText(int32_t value, const int32_t* values, const char16_t* names) {
  // Without a table the value is itself the position, so a negative one has no name.
  if (!values) return value < 0 ? nullptr : MultiStrNth(names, static_cast<uint32_t>(value));
  for (uint32_t i = 0; values[i] >= 0; ++i)
    if (values[i] == value) return MultiStrNth(names, i);
  return nullptr;
}

}  // namespace slsvc
