// The quick paths of the UTF-16 and UTF-8 converters. A quick path converts
// while both ranges are far from their ends and the text is plainly fine,
// and stops at the start of a character; the checked one-character step then
// takes over for a while and decides every stop code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/Utf.h"

// The quick paths there are, from the one every x86-64 runs to the best.
enum class UtfKernel { kPlain, kSse41, kAvx2 };

// The best quick path this processor runs.
UtfKernel UtfBestKernel();

// The entry points with a given quick path, so that tests can hold each one
// against the others. The kernel must run on this processor.
UTFRESULT Utf16ToUtf8With(UtfKernel k, const char16_t** ppSrc, const char16_t* pSrcEnd, uint8_t** ppDst,
                          uint8_t* pDstEnd);
UTFRESULT Utf8ToUtf16With(UtfKernel k, const uint8_t** ppSrc, const uint8_t* pSrcEnd, char16_t** ppDst,
                          char16_t* pDstEnd);

// Quick paths with SSE4.1 and POPCNT, in UtfSimd.cpp. Each answers how many
// source elements the checked step should take before the quick path is
// tried again (SIZE_MAX: up to the end).
size_t Utf16ToUtf8Sse41(const char16_t*& s, const char16_t* sEnd, uint8_t*& d, uint8_t* dEnd);
size_t Utf8ToUtf16Sse41(const uint8_t*& s, const uint8_t* sEnd, char16_t*& d, char16_t* dEnd);
// With AVX2 as well.
size_t Utf16ToUtf8Avx2(const char16_t*& s, const char16_t* sEnd, uint8_t*& d, uint8_t* dEnd);
size_t Utf8ToUtf16Avx2(const uint8_t*& s, const uint8_t* sEnd, char16_t*& d, char16_t* dEnd);
