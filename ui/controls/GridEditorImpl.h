// The in-place cell editor of the data grid: edits the cell's own string
// object in place and paints itself inside the cell. Invariants: start <=
// end <= the text length, and the text never grows past kGridEditMax
// characters, the size of its position table.
#pragma once

#include <cstdint>

#include "tarnw/Control.h"

constexpr uint32_t kGridEditMax = 1023;

// A new editor on `text` (borrowed: the cell owns it) for `owner`, with one
// reference; null when no memory was left.
IMObject* GridEditorMake(IControl* owner, IStr* text);
