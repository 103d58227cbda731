// Small helpers of the metadata service shared by its typed copies and its
// text forms.
#pragma once

#include <cstdint>

class IStr;

// The value of a name of an enumeration field: the entry of values at the
// name's position (names looked up without case), or the 0-based position
// when there is no values table; 0 for an unknown name or a position past
// the table's end.
int32_t MdEnumValue(const char16_t* names, const int32_t* values, const char16_t* name);

// A text written into a text stored in place, whose buffer holds capacity
// units with the terminator (MdTextCap of the field's report). A text that
// does not fit is refused. Without a capacity the buffer's size is not
// known, and a text longer than the one it holds now is refused.
bool MdCopyInPlace(char16_t* field, uint32_t capacity, const char16_t* text);

// The string of a text field takes the text, made when the field has none.
void MdSetFieldText(IStr** field, const char16_t* text);
