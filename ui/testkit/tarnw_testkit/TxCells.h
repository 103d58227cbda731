// Cells of the code editor's layout for the text buffer tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarnw/TextBfr.h"

namespace txtest {

// Text built into cells goes into a buffer under test, and the buffer's records are read back
// through a cast to this struct, so field order and size matter.
struct Cell {
  uint16_t unit;
  uint16_t reserved;
  uint32_t color;
  int32_t line;
  int32_t advance;
};
// 2 + 2 + 4 + 4 + 4 bytes, with no padding.
static_assert(sizeof(Cell) == 16);

inline std::vector<Cell> Cells(std::u16string_view text) {
  std::vector<Cell> v;
  for (char16_t c : text) v.push_back({static_cast<uint16_t>(c), 0, TX_COLOR_TEXT, 1, 0});
  return v;
}

inline std::u16string Text(ITxBfr* b) {
  std::u16string s;
  // Passed by address to each TxNext call; the walk ends at the first null.
  uint32_t cursor = 0;
  while (auto* c = static_cast<Cell*>(b->TxNext(&cursor))) s.push_back(static_cast<char16_t>(c->unit));
  return s;
}

inline std::string A(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace txtest
