// The text helpers of the services object that strings and arrays use,
// kept here until the services object is joined to them. They follow its
// rules: for the comparisons, the same pointer twice (nulls too) compares
// equal, otherwise a null second text answers 1 and a null first one -1.
#pragma once

#include <cstdint>

// Case-insensitive compare with the ASCII letters folded to lower case.
int32_t SvcStrICmp(const char16_t* a, const char16_t* b);
// Units compared as unsigned numbers.
int32_t SvcStrCmp(const char16_t* a, const char16_t* b);
// At most n units, ASCII letters folded to upper case, stopping after a terminator.
int32_t SvcStrNICmp(const char16_t* a, const char16_t* b, uint32_t n);
// Each byte becomes one unit; n = 0 takes the text up to its terminator.
// dst is terminated; answers the units written.
uint32_t SvcWidenA(char16_t* dst, const char* src, uint32_t n);
// Units below 256 become one byte, others '_'; n as for SvcWidenA.
uint32_t SvcNarrowW(char* dst, const char16_t* src, uint32_t n);
