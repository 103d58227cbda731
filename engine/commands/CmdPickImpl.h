// The pick indexes behind the command base's hit tests under the cursor.
//
// Invariants:
// - Used on the user-interface thread only.
// - An index answers what the linear walk of its list answers; it holds no
//   reference on the list and trusts no box after the entity change count
//   moved past a list change.
#pragma once

#include <cstdint>

namespace cmdpick {

// Forgets every index (the command manager's end; tests).
void DropPickIndexes();
// How many times the indexes built their boxes, over the indexes kept now.
uint32_t PickIndexBuilds();

}  // namespace cmdpick
