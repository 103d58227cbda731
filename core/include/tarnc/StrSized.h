// A string sized to its text: its buffer holds exactly the text and its
// terminator instead of a whole grow step. For the many short texts read
// from a file, each of which would otherwise keep a grow step it never
// uses; later edits grow it by the grow step as usual.
#pragma once

#include "tarnc/Str.h"

// The n units of text (zero units included), in a buffer of n + 1 units;
// null when no memory was left.
TARNC_API IStr* MakeStrSized(const char16_t* text, uint32_t n);

// Sets the n units of text into s, its buffer made exactly n + 1 units: a
// sized string filled anew, as from a record. False, s unchanged, when s is
// not a string of this library, text lies inside s, or no memory was left.
TARNC_API bool StrSetSized(IStr* s, const char16_t* text, uint32_t n);
