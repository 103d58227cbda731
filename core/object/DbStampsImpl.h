// The master list's index of stamped objects, as database objects feed it.
//
// Invariants, while the registered master list keeps the index:
// - Every object whose birth or death was stamped with a number above the
//   undo floor is held under that number, whatever stood in the master-list
//   slot when it was stamped.
// - Every object whose erased flag was set by anyone but the master list or
//   its own erasure since it was last told its state is held as a stray:
//   the next mark tells it when it lives, the next undo or redo tells it
//   either way, as a walk of the whole chain would.
// - An entry may outlive its reason (an object unerased, a number now at or
//   below the floor); readers check the object's numbers again, and the
//   index drops such entries when it is compacted.
// - A slot names a living object: an ending object leaves its slot.
// - An object's record (DbNotesImpl.h) names its slot exactly while the slot
//   holds it: compacting, clearing and dropping the index renumber or reset
//   the records of the objects it held.
#pragma once

#include <cstdint>

class CDbObject;

namespace dbstamps {

// p's birth or death was just stamped with `stamp`, the master list's now.
void Note(CDbObject* p, uint16_t stamp);
// p's erased flag was just set: by someone else than the master list or
// p's own erasure, p is a stray.
void NoteFlag(CDbObject* p);
// p is ending.
void Forget(CDbObject* p);
// Something happened after which a purge may find an object to release or
// to mend (an erasure, the clock moved back, numbers moved, an object made
// undoable with numbers a purge acts on): the next purge walks the chain.
void NotePurgeable();

// While one lives, p's erased flag is set along with its numbers.
class Telling {
 public:
  explicit Telling(CDbObject* p);
  ~Telling();
  Telling(const Telling&) = delete;
  Telling& operator=(const Telling&) = delete;

 private:
  CDbObject* m_pOuter;
};

}  // namespace dbstamps
