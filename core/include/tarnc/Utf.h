// Conversion between UTF-16 and UTF-8 over caller-supplied ranges, so that
// a caller can convert in pieces. Both converters advance the source and
// target pointers over what they converted; on every result but UTF_OK the
// source pointer stays at the start of the character that was not
// converted. The ends are exclusive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tarnc/Export.h"

enum UTFRESULT : int32_t {
  UTF_OK = 0,              // the whole source was converted
  UTF_SOURCE_PARTIAL = 1,  // the source ended inside a character
  UTF_TARGET_FULL = 2,     // the next character does not fit the target
  UTF_SOURCE_ILLEGAL = 3,  // the source holds an ill-formed UTF-8 sequence
};

// Surrogate pairs become one 4-byte sequence; a lone surrogate is encoded as
// it is; a high surrogate as the last unit answers UTF_SOURCE_PARTIAL.
TARNC_API UTFRESULT Utf16ToUtf8(const char16_t** ppSrc, const char16_t* pSrcEnd, uint8_t** ppDst,
                                uint8_t* pDstEnd);
// Only well-formed UTF-8 is accepted; an encoded surrogate is illegal, code
// points above U+10FFFF cannot occur in well-formed input.
TARNC_API UTFRESULT Utf8ToUtf16(const uint8_t** ppSrc, const uint8_t* pSrcEnd, char16_t** ppDst,
                                char16_t* pDstEnd);

// UTF-8 from outside (files, scripts, another program's clipboard, names
// the system gives), for showing rather than refusing: each byte that does
// not begin a well-formed sequence becomes U+FFFD, the rest is converted as
// it stands. Into a caller's range: it stops only when the target is full,
// never inside a character, and answers the end of what it wrote.
inline char16_t* Utf8ToUtf16LenientTo(const uint8_t* src, const uint8_t* end, char16_t* dst,
                                      char16_t* dstEnd) {
  while (src < end && dst < dstEnd) {
    const UTFRESULT r = Utf8ToUtf16(&src, end, &dst, dstEnd);
    if (r == UTF_OK || r == UTF_TARGET_FULL || dst >= dstEnd) break;
    *dst++ = u'\uFFFD';
    ++src;
  }
  return dst;
}

inline std::u16string Utf8ToUtf16Lenient(const uint8_t* p, size_t n) {
  // Never more units than bytes: a 4-byte sequence gives two.
  std::u16string out(n, u'\0');
  char16_t* dst = Utf8ToUtf16LenientTo(p, p + n, out.data(), out.data() + out.size());
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

// An 8-bit name widened unit for unit (Latin-1), as the "A" forms of the
// image messages take their file names and type names.
inline std::u16string WidenLatin1(const char* s) {
  std::u16string wide;
  if (s)
    for (; *s; ++s) wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(*s)));
  return wide;
}
