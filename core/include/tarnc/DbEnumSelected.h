// The selected objects a fresh enumerator would answer, found from the
// selected objects themselves rather than by walking the enumerator's
// range: what is selected costs its own number, not the list's.
#pragma once

#include <vector>

#include "tarnc/ObjectModel.h"

enum : MSGID {
  // To an enumerator: argument std::vector<IDbObject*>*, filled with the
  // selected objects it would answer; nonzero when it could tell so.
  MSG_DbEnumSelectedAhead = 0x4F0,
};

// The selected objects that pEnum, fresh over an object's children and
// walking them plainly (not nested, not for selected objects or sheets
// only), would answer, in no particular order; false, with nothing found,
// when it cannot tell (an enumerator of another kind, or another walk).
inline bool DbEnumSelectedAhead(IDbEnumObj* pEnum, std::vector<IDbObject*>* pOut) {
  pOut->clear();
  return pEnum && pEnum->Msg(MSG_DbEnumSelectedAhead, MpPtr(pOut)) != nullptr;
}
