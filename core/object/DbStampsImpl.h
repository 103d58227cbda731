// The master list's index of stamped objects, as database objects feed it.
//
// Invariants:
// - Every object in the chain whose birth or death is a number above the
//   undo floor is held under that number (objects stamped through a
//   stand-in in the master-list slot excepted: their numbers are not ours).
// - An entry may outlive its reason (an object unerased, a number now at or
//   below the floor); readers check the object's numbers again, and the
//   index drops such entries when it is compacted.
// - A slot names a living object: an ending object leaves its slot.
#pragma once

#include <cstdint>

class CDbObject;

namespace dbstamps {

// p's birth or death was just stamped with `stamp`, the master list's now.
void Note(CDbObject* p, uint16_t stamp);
// p is ending.
void Forget(CDbObject* p);

}  // namespace dbstamps
