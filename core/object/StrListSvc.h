// The multi-string and value-name helpers of the services object that string
// lists, name lists and enumerations use, kept here until the services
// object is joined to them. A list is texts one after the other, each with
// its zero unit, ended by an empty text; a null list is an empty one.
#pragma once

#include <cstdint>

namespace slsvc {

// The n-th entry (0-based); null past the end.
const char16_t* MultiStrNth(const char16_t* list, uint32_t n);
// The 1-based index of the first entry equal to text, ignoring case; 0 when
// absent (always for an empty text).
uint32_t MultiStrFind(const char16_t* list, const char16_t* text);
// The 1-based index of the first entry that matches prefix followed by '*';
// with oddOnly only entries at odd 0-based positions are tried.
uint32_t MultiStrFindPrefix(const char16_t* list, const char16_t* prefix, bool oddOnly);
// Wildcard match of the whole name: '?' any one unit, '*' any run; ASCII
// letters compared without case.
bool MatchWild(const char16_t* pattern, const char16_t* name);
// text matches prefix followed by '*'.
bool MatchPrefix(const char16_t* prefix, const char16_t* text);
// With values (ended by a negative entry): the name at the position of the
// first value equal to value; without: the name at position value. Null
// past the end of either.
const char16_t* EnumText(int32_t value, const int32_t* values, const char16_t* names);

}  // namespace slsvc
