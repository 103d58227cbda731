// Text searches of the file groups and the source-code tools: ASCII letters
// compared without regard to case, other units as they are.
#pragma once

#include <cstdint>

#include "services/text/SvcTextImpl.h"
#include "tarnc/Str.h"

namespace fgtext {

// True when text begins with the n units of word, ASCII case ignored.
inline bool StartsNoCase(const char16_t* text, const char16_t* word, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (!text[i] || AsciiLower(text[i]) != AsciiLower(word[i])) return false;
  return true;
}

// The position of needle in text[start, len), or -1 when absent. An empty
// needle is found at start.
inline int64_t FindNoCase(const char16_t* text, uint32_t len, const char16_t* needle, uint32_t start = 0) {
  if (!text || !needle) return -1;
  const uint32_t n = svc::StrLen(needle);
  if (start > len || n > len - start) return -1;
  if (n == 0) return start;
  const char16_t first = AsciiLower(needle[0]);
  for (uint32_t i = start; i + n <= len; ++i)
    if (AsciiLower(text[i]) == first && StartsNoCase(text + i, needle, n)) return i;
  return -1;
}

inline bool ContainsNoCase(IStr* text, const char16_t* needle) {
  return text && FindNoCase(text->StrPtr(), text->StrLen(), needle) >= 0;
}

}  // namespace fgtext
