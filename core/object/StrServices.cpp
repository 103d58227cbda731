/*
 * Orders UTF-16 texts and converts them to and from single bytes. The comparisons share one
 * template that settles null pointers first, then passes both texts through a fold fixed at
 * compile time and answers at the first difference. The converters keep no state; the caller's
 * buffer must have room for the terminator after the n units.
 */
#include "StrServices.h"

#include <cstring>

namespace {

constexpr char16_t FoldUp(char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; }
constexpr char16_t FoldDown(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

// The null rules; answers 2 when both texts are there to compare.
int32_t NullOrder(const void* a, const void* b) {
  if (a == b) return 0;
  if (!b) return 1;
  if (!a) return -1;
  return 2;
}

template <char16_t (*Fold)(char16_t)>
int32_t Compare(const char16_t* a, const char16_t* b, uint32_t n) {
  int32_t o = NullOrder(a, b);
  if (o != 2) return o;
  for (uint32_t i = 0; i < n; ++i) {
    char16_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return 0;
}

constexpr char16_t Same(char16_t c) { return c; }

}  // namespace

int32_t SvcStrICmp(const char16_t* a, const char16_t* b) { return Compare<FoldDown>(a, b, UINT32_MAX); }

int32_t SvcStrCmp(const char16_t* a, const char16_t* b) { return Compare<Same>(a, b, UINT32_MAX); }

// The fold decides the order against '_' (0x5F): it sorts after letters here (0x41 to 0x5A) but
// before them in SvcStrICmp.
int32_t SvcStrNICmp(const char16_t* a, const char16_t* b, uint32_t n) { return Compare<FoldUp>(a, b, n); }

uint32_t SvcWidenA(char16_t* dst, const char* src, uint32_t n) {
  if (n == 0) n = static_cast<uint32_t>(std::strlen(src));
  for (uint32_t i = 0; i < n; ++i) dst[i] = static_cast<unsigned char>(src[i]);
  dst[n] = 0;
  return n;
}

uint32_t SvcNarrowW(char* dst, const char16_t* src, uint32_t n) {
  if (n == 0)
    while (src[n]) ++n;
  for (uint32_t i = 0; i < n; ++i) dst[i] = src[i] < 256 ? static_cast<char>(src[i]) : '_';
  dst[n] = 0;
  return n;
}
