// The plain-text helpers of the services object as functions, for the
// object's handlers and for the string and array code of the core library.
// They work on caller-owned, zero-terminated buffers and never allocate.
//
// Null rules of the comparisons: the same pointer twice (nulls too) compares
// equal; otherwise a null second text answers 1 and a null first one -1.
#pragma once

#include <cstdint>

#include "tarnc/Ascii.h"

namespace svc {

constexpr bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
constexpr bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

uint32_t StrLen(const char16_t* s);
uint32_t StrLenA(const char* s);
char16_t* StrCopy(char16_t* dst, const char16_t* src);
char* StrCopyA(char* dst, const char* src);
void StrCopyN(char16_t* dst, const char16_t* src, uint32_t n);
uint32_t StrCopyTo(char16_t* dst, const char16_t* src, char16_t stop);
void StrCat(char16_t* dst, const char16_t* src);
void SubStr(char16_t* dst, const char16_t* src, uint32_t start, uint32_t count);
uint32_t NextLine(const char16_t** cursor);
char16_t* CopyLine(char16_t* dst, const char16_t* src);
// Each byte becomes one unit; n = 0 takes the text up to its terminator.
// dst is terminated; answers the number of units taken.
uint32_t WidenA(char16_t* dst, const char* src, uint32_t n);
// Units below 256 become one byte, others '_'; n as for WidenA.
uint32_t NarrowW(char* dst, const char16_t* src, uint32_t n);

// Case-insensitive compare with the ASCII letters folded to lower case.
int32_t StrICmp(const char16_t* a, const char16_t* b);
// Units compared as unsigned numbers.
int32_t StrCmp(const char16_t* a, const char16_t* b);
// At most n units, ASCII letters folded to upper case, stopping after a terminator.
int32_t StrNICmp(const char16_t* a, const char16_t* b, uint32_t n);
int32_t StrICmpA(const char* a, const char* b);
int32_t StrCmpA(const char* a, const char* b);
int32_t StrNICmpA(const char* a, const char* b, int32_t n);
// 1-based position of needle in text at or after start; 0 when absent.
uint32_t StrFind(const char16_t* needle, const char16_t* text, uint32_t start);

// '*' any run, '?' any one character (one unit, or a surrogate pair as a
// whole); ASCII letters compared without case. The library's only matcher.
bool MatchWild(const char16_t* pattern, const char16_t* name);
// The same with the pattern given as [pattern, patternEnd).
bool MatchWildN(const char16_t* pattern, const char16_t* patternEnd, const char16_t* name);
// The same with every unit compared as it is, as file names on disk are.
bool MatchWildKeepCase(const char16_t* pattern, const char16_t* name);
bool MatchWildA(const char16_t* pattern, const char* utf8Name);
bool HasWildcard(const char16_t* s);
bool MatchPrefix(const char16_t* prefix, const char16_t* text, uint32_t offset);
const char* FindWildA(const char* text, int32_t length, const char* pattern, int32_t patternLength);

// Multi-string lists: entries one after another, each terminated, the list
// ending with an empty entry.
void MultiStrCopy(char16_t* dst, const char16_t* list);
const char16_t* MultiStrNth(const char16_t* list, int32_t n);
uint32_t MultiStrFind(const char16_t* list, const char16_t* text);
uint32_t MultiStrAppend(char16_t* list, const char16_t* text);
uint32_t MultiStrExtendLast(char16_t* list, const char16_t* text);
const char16_t* MultiStrNext(const char16_t* entry);
uint32_t MultiStrCount(const char16_t* list);
uint32_t MultiStrFindPrefix(const char16_t* list, const char16_t* prefix, bool oddOnly);
uint32_t MultiStrSize(const char16_t* list);
const char16_t* EnumText(int32_t value, const int32_t* values, const char16_t* names);

bool PtInRect(int32_t x, int32_t y, const int32_t* rect);
bool RectInRect(const int32_t* outer, const int32_t* inner);
bool RectsOverlap(const int32_t* a, const int32_t* b);
bool AtLineStart(const char16_t* start, const char16_t* pos);
uint32_t DigitCode(char c, uint32_t value);
void AppendDigits(char16_t* dst, const char16_t* prefix, uint32_t value, int32_t count);

}  // namespace svc
