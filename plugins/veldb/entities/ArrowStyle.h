// The arrowhead style (attribute type ENTDATA_ASTY), shared by the arrows,
// the dimensions and the connectors, also the document's arrow defaults:
// two floats, then the head kind and thickness in a 32-bit word. One
// definition for all of them: each user that wants other sizes by default
// says so where it holds one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veldb {

struct ASTY {
  float length = 0;
  float height = 0;
  uint8_t astyle = 0;  // kind of head
  uint8_t thick = 0;
  uint8_t spare[2] = {};
};
static_assert(sizeof(ASTY) == 12 && offsetof(ASTY, astyle) == 8 && offsetof(ASTY, thick) == 9);

// A dimension's and a connector's arrowhead before a style gives one.
inline constexpr ASTY kDimArrowDefault{0.18f, 0.08f, 0, 0, {0, 0}};

}  // namespace veldb
