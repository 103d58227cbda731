// The database objects whose selected flag is set, kept as the flag is set
// and cleared, so that what is selected is found without a walk of the
// chain.
//
// Invariants:
// - An object is held exactly while its own flag (DBF_SELECTED) is set; an
//   ending object leaves.
// - A held object's place (DbNotesImpl.h) is one past its index in the
//   list; 0 means not held.
// - User-interface thread only, as the flags themselves.
#pragma once

#include <vector>

class CDbObject;

namespace dbselected {

// p's selected flag went from off to on (bSelected) or from on to off.
void Note(CDbObject* p, bool bSelected);
// Every object whose flag is set, in no particular order.
const std::vector<CDbObject*>& All();

}  // namespace dbselected
