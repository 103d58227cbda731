// Copying, measuring and converting plain texts.
#include <cstring>

#include "services/text/SvcTextImpl.h"

namespace svc {

uint32_t StrLen(const char16_t* s) {
  if (!s) return 0;
  const char16_t* e = s;
  while (*e) ++e;
  return static_cast<uint32_t>(e - s);
}

uint32_t StrLenA(const char* s) { return s ? static_cast<uint32_t>(std::strlen(s)) : 0; }

// Answers the address of the terminator written, so that further text can be added there without
// measuring again. A null src gives an empty text.
char16_t* StrCopy(char16_t* dst, const char16_t* src) {
  if (src)
    while (*src) *dst++ = *src++;
  *dst = 0;
  return dst;
}

char* StrCopyA(char* dst, const char* src) {
  if (src)
    while (*src) *dst++ = *src++;
  *dst = 0;
  return dst;
}

// Needs room for n + 1 units in dst, as the terminator follows after n copied ones. A shorter src
// ends the copy early and the rest of dst stays as it was.
void StrCopyN(char16_t* dst, const char16_t* src, uint32_t n) {
  uint32_t i = 0;
  if (src)
    for (; i < n; ++i)
      if ((dst[i] = src[i]) == 0) return;
  dst[i] = 0;
}

uint32_t StrCopyTo(char16_t* dst, const char16_t* src, char16_t stop) {
  uint32_t n = 0;
  if (src)
    for (; src[n] && src[n] != stop; ++n) dst[n] = src[n];
  dst[n] = 0;
  return n;
}

void StrCat(char16_t* dst, const char16_t* src) { StrCopy(dst + StrLen(dst), src); }

void SubStr(char16_t* dst, const char16_t* src, uint32_t start, uint32_t count) {
  uint32_t len = StrLen(src);
  // The count is held against what is left rather than added to start, so a huge count can't wrap.
  // With "abcdef", start 4 and count 10, n is 2.
  uint32_t n = start >= len ? 0 : (count < len - start ? count : len - start);
  // memmove allows dst to overlap src, as when a text is cut down within its own buffer.
  if (n) std::memmove(dst, src + start, n * sizeof(char16_t));
  dst[n] = 0;
}

// Answers the line's length without its break and moves the cursor past the break. An empty line
// and the end of the text both answer 0; at the end the cursor stays on the terminator.
uint32_t NextLine(const char16_t** cursor) {
  const char16_t* p = *cursor;
  const char16_t* s = p;
  while (*p && !IsLineEnd(*p)) ++p;
  uint32_t n = static_cast<uint32_t>(p - s);
  // A carriage return and a following line feed count as one break, otherwise an empty line would
  // appear between them.
  if (*p == u'\r') {
    ++p;
    if (*p == u'\n') ++p;
  } else if (*p == u'\n') {
    ++p;
  }
  *cursor = p;
  return n;
}

char16_t* CopyLine(char16_t* dst, const char16_t* src) {
  if (src)
    while (*src && !IsLineEnd(*src)) *dst++ = *src++;
  *dst = 0;
  return dst;
}

uint32_t WidenA(char16_t* dst, const char* src, uint32_t n) {
  // A null src measures as 0 and leaves dst an empty text.
  if (n == 0) n = StrLenA(src);
  for (uint32_t i = 0; i < n; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  dst[n] = 0;
  return n;
}

uint32_t NarrowW(char* dst, const char16_t* src, uint32_t n) {
  if (n == 0) n = StrLen(src);
  for (uint32_t i = 0; i < n; ++i) dst[i] = src[i] < 256 ? static_cast<char>(src[i]) : '_';
  dst[n] = 0;
  return n;
}

}  // namespace svc
