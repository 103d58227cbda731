// A stand-in for the master list's slot that the commands' tests put in
// front of the real one, to count the undo steps the commands open.
#pragma once

#include "tarne.h"

namespace undotest {

// Passes every message on to the master list, counting the undo marks and
// roll-backs.
class UndoRelay : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbMLMarkUndo) ++marks;
    if (idMsg == MSG_DbMLRollbackUndo) ++rollbacks;
    return inner ? inner->Msg(idMsg, mp) : nullptr;
  }
  void Release() override {}
  IMObject* inner = nullptr;
  int marks = 0, rollbacks = 0;
};

}  // namespace undotest
