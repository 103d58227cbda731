// What the edit and dimension commands ask of the drawing document and its
// entities that the engine's headers do not declare: the document's object
// messages with their records, the entity messages of the drawing database,
// and the class codes of the entities the commands make or look for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarne.h"

namespace draftops {

static_assert(MSG_DocFileInvalidate == 26449 && MSG_DocFileEraseCsr == 26534);

struct MSGS_EntCopyRange {
  double t0;
  double t1;
};
static_assert(sizeof(MSGS_EntCopyRange) == 16);

// The data type code of an entity's array of ordinate offsets.
inline constexpr int32_t kDataOffsets = 209;

// A right angle as the commands add and store it.
inline constexpr double kRightAngle = 1.570796327;

}  // namespace draftops
