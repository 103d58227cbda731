// The blend of one colour over a run of pixels, the hot loop of translucent
// fills: each colour byte := R(src x a + dst x (255 - a)); the alpha byte by
// the pixel mode (0: 255; 1: dst + R((255 - dst) x a); 2: a; others: kept).
// BlendSpan is the SSE2 form, BlendSpanPortable the reference it is tested
// against.
#pragma once

#include <cstddef>
#include <cstdint>

void BlendSpan(uint32_t* p, size_t n, uint32_t src, int32_t mode);
// n pixels set to one value (opaque spans).
void FillWords(uint32_t* p, size_t n, uint32_t v);
void BlendSpanPortable(uint32_t* p, size_t n, uint32_t src, int32_t mode);
