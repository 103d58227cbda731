// Numbers as text in the C locale's forms, whatever locale the process runs
// in: "%*.*g" and "%*.*f" as the C library writes them (two-digit
// exponents), decimal and hexadecimal integers.
#pragma once

#include <cstdint>

namespace svc {

// The longest number text the writers make.
constexpr int kNumTextMax = 255;

// "%*.*g" / "%*.*f": a negative width pads on the right, a negative
// precision means the default (6). Answers the length, or -1 when the text
// would be longer than kNumTextMax (buf then holds an empty text).
// buf holds kNumTextMax + 1 bytes.
int FormatG(char* buf, double v, int width, int precision);
int FormatF(char* buf, double v, int width, int precision);

// Each writes at p, terminates and answers the terminator's address.
char16_t* PutAscii(char16_t* p, const char* s, int n);
char16_t* PutInt64(char16_t* p, int64_t v);
char16_t* PutUInt64(char16_t* p, uint64_t v);
// Lower-case digits, at least minDigits of them (and at least one).
char16_t* PutHexDigits(char16_t* p, uint64_t v, int minDigits);
// "0x" and the digits zero-padded to width - 2 digits, never to more than 8.
char16_t* PutHexWidth(char16_t* p, uint64_t v, int width);
char16_t* PutG(char16_t* p, double v);
// "%g,%g" or "%g,%g,%g".
char16_t* PutPoint(char16_t* p, const double* v, int n);

}  // namespace svc
