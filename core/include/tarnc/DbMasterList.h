// The master list: root of the chain of database objects and the clock of
// undo and redo. Every object carries the operation numbers of its birth and
// death; undoing moves the clock back and re-evaluates which undoable objects
// are alive at it. The registered list keeps its objects by the numbers they
// were stamped with (object/DbStampsImpl.h), so that a mark, an undo or a
// redo visits the objects of the steps it crosses, not the whole chain.
#pragma once

#include "tarnc/DbObject.h"
#include "tarnc/Export.h"

enum : MSGID {
  MSG_DbMLDebugScan = 0x30A,
};

class TARNC_API CDbMasterList : public CDbObject {
 public:
  // Operation numbers are 16-bit and 0xFFFF means never erased: once the
  // clock reaches kRenumberAt, the steps older than the last kUndoKept are
  // made permanent and every number is moved down.
  static constexpr uint16_t kRenumberAt = 0xFFF0;
  static constexpr uint16_t kUndoKept = 0x4000;

  // Registers itself in the master-list slot.
  CDbMasterList();
  ~CDbMasterList() override;

  void* Msg(MSGDISPATCH) override;

  // Releases every undoable object from pStart to the end of the chain that
  // is not alive at now.
  static void PurgeFrom(CDbObject* pStart, uint16_t now);

 protected:
  void* OnMarkUndo();
  void* OnUndo();
  void* OnRollbackUndo();
  void* OnRedo();
  void* OnRedoAll();
  void* OnFlip();
  void* OnMLPurge();
  void* OnMarkLimit();
  void* OnMLDebugScan();

  uint16_t m_wFloor = 0;
  uint16_t m_wRedoLimit = DBOP_NEVER;
  uint16_t m_wNow = 0;
  bool m_bLastWasUndo = false;

 private:
  // Tells every undoable object whose state the last clock move changed, and
  // every one whose erased flag others set, whether it is alive at now.
  void Reevaluate();
  // Drops what could still be redone: the objects born after now are
  // released, those erased after now are revived for good; a living object
  // whose erased flag others set is told it lives.
  void DropRedo();
  // now := now + 1, renumbering first when the clock nears the end.
  void Advance();
  void Renumber();
};

// Makes the master list and the system lists and registers them in their
// slots (70 to 75 and 78 to 80), when slot 70 is empty; answers slot 70.
TARNC_API IDbMasterList* MakeMasterLists();
// Releases the master list, which ends every object in the chain, and
// empties the slots of the master list and the system lists.
TARNC_API void FreeMasterLists();
