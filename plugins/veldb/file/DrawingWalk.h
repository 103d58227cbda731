// The read side of a drawing's record stream as the loader walks it.
#pragma once

#include <cstdint>

#include "file/DrawingFile.h"
#include "file/RecordWalk.h"

namespace veldb {

// Reads the record stream of a drawing as the loader does: below version 40
// first the table blocks, then (all versions) everything else with its
// sublists, starting in root. Damage in either walk is reported.
WalkResult WalkDrawing(const DrawingData& data, void* root, IWalkSink& sink,
                       uint32_t maxDepth = kMaxSublistDepth);

// The highest object id the records of a current-generation drawing carry
// (entities, and table blocks other than the header); 0 for older
// generations, whose records the loader may number afresh.
uint32_t HighestStoredId(const DrawingData& data);

}  // namespace veldb
