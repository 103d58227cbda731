// Comparing and searching plain texts.
#include "services/text/SvcTextImpl.h"

namespace svc {
namespace {

// The null rules; 2 when both texts are there to compare.
int32_t NullOrder(const void* a, const void* b) {
  // Must come first, so that two nulls are equal before either is tested alone.
  if (a == b) return 0;
  if (!b) return 1;
  if (!a) return -1;
  return 2;
}

constexpr char16_t Same(char16_t c) { return c; }
constexpr unsigned char SameA(unsigned char c) { return c; }

// Walks both texts until the folded units differ, both end, or n units are done. The terminator
// takes part as 0, so "ab" sorts before "abc".
template <class T, class U, U (*Fold)(U)>
int32_t Compare(const T* a, const T* b, uint64_t n) {
  int32_t o = NullOrder(a, b);
  if (o != 2) return o;
  for (uint64_t i = 0; i < n; ++i) {
    // Going through the unsigned type U makes bytes from 128 up sort after ASCII even where char
    // is signed.
    U x = Fold(static_cast<U>(a[i])), y = Fold(static_cast<U>(b[i]));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return 0;
}

}  // namespace

// The folding direction decides the order around '_', which lies between 'Z' and 'a': here "_"
// sorts before "A", in StrNICmp after it.
int32_t StrICmp(const char16_t* a, const char16_t* b) {
  return Compare<char16_t, char16_t, AsciiLower<char16_t>>(a, b, UINT64_MAX);
}

int32_t StrCmp(const char16_t* a, const char16_t* b) {
  return Compare<char16_t, char16_t, Same>(a, b, UINT64_MAX);
}

int32_t StrNICmp(const char16_t* a, const char16_t* b, uint32_t n) {
  return Compare<char16_t, char16_t, AsciiUpper<char16_t>>(a, b, n);
}

int32_t StrICmpA(const char* a, const char* b) {
  return Compare<char, unsigned char, AsciiUpper<unsigned char>>(a, b, UINT64_MAX);
}

int32_t StrCmpA(const char* a, const char* b) {
  return Compare<char, unsigned char, SameA>(a, b, UINT64_MAX);
}

int32_t StrNICmpA(const char* a, const char* b, int32_t n) {
  // A negative n would turn into a huge unsigned count; as 0 it compares nothing.
  return Compare<char, unsigned char, AsciiUpper<unsigned char>>(a, b, n > 0 ? static_cast<uint64_t>(n) : 0);
}

// As start counts from 0 and the answer from 1, an answer can be passed back as the next start:
// "a" in "banana" gives 2, then 4. An empty needle is found at start itself.
uint32_t StrFind(const char16_t* needle, const char16_t* text, uint32_t start) {
  if (!needle || !text) return 0;
  uint32_t len = StrLen(text), n = StrLen(needle);
  // Testing start first keeps len - start from wrapping.
  if (start > len || n > len - start) return 0;
  for (uint32_t p = start; p + n <= len; ++p) {
    uint32_t i = 0;
    while (i < n && text[p + i] == needle[i]) ++i;
    if (i == n) return p + 1;
  }
  return 0;
}

}  // namespace svc
