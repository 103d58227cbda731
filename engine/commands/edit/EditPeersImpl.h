// What the editing commands ask of their neighbours beyond the command
// system's own peers: the drawing document's kinds and imports, the
// subscription notices and small send helpers. Ids and records as the
// neighbours answer them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "commands/CmdPeersImpl.h"
#include "tarne.h"

namespace editpeer {

enum : MSGID {
  MSG_EvtObjErased = 6403,          // IMObject* entity, through hSubscribe
  MSG_DocFileGetKind = 26419,       // the document's kind
  MSG_DocFileIsKind = 26420,        // kind; non-zero when this document accepts it
  MSG_DocFileImportEntity = 26418,  // MSGS_DocFileImportEntity*; the import
  MSG_DocFileMakeEntity = 26399,    // MSGS_DocFileMakeEntity*
  MSG_CmdDynEditStart = 3422,       // MSGS_CmdDynEditStart*
  MSG_DragStartEnt = 5121,          // IMObject* entity, through MSG_SSApply
  MSG_DragHideEnt = 5122,           //
  MSG_DragDrawEnt = 5123,           //
  MSG_DragDropEnt = 5124,           //
  MSG_EntStartTextEdit = 2835,      //
};
using cmdpeer::MSG_DocFileGetEntList;

struct MSGS_DocFileImportEntity {
  IMObject* entity;
  IMObject* parent;  // null: the document's insertion list
};
struct MSGS_DocFileMakeEntity {
  uint32_t classCode;
  IMObject* parent;  // null: the document's insertion list
};
struct MSGS_CmdDynEditStart {
  IMObject* entity;
  GPOINT3D* point;
};
static_assert(sizeof(MSGS_DocFileImportEntity) == 16 && offsetof(MSGS_DocFileImportEntity, parent) == 8);
static_assert(sizeof(MSGS_DocFileMakeEntity) == 16 && offsetof(MSGS_DocFileMakeEntity, parent) == 8);
static_assert(sizeof(MSGS_CmdDynEditStart) == 16 && offsetof(MSGS_CmdDynEditStart, point) == 8);

inline void* To(IMObject* o, MSGID id, MPPTR mp = 0) { return o ? o->Msg(id, mp) : nullptr; }
inline void* ToSlot(uint32_t slot, MSGID id, MPPTR mp = 0) { return To(pgp[slot], id, mp); }
inline IMObject* Obj(IDocFile* d) { return reinterpret_cast<IMObject*>(d); }
inline IDbObject* Db(IMObject* o) { return static_cast<IDbObject*>(o); }

inline bool EditRedraw() {
  const SESSSETTINGS* s = cmdpeer::Settings();
  return s && s->editRedraw;
}
// Repaints the document when the session asks for it, else regenerates it.
inline void RepaintOrRedraw(IMObject* doc) {
  To(doc, EditRedraw() ? static_cast<MSGID>(MSG_DocFileInvalidate)
                       : static_cast<MSGID>(cmdpeer::MSG_DocFileRedraw));
}
inline void MarkUndo() { ToSlot(hDbMasterList, MSG_DbMLMarkUndo); }
inline void RollbackUndo() { ToSlot(hDbMasterList, MSG_DbMLRollbackUndo); }

// Runs a keyword; the command it started, or null for the small answers.
inline IMObject* RunCmd(const char16_t* keyword) {
  IMObject* c = CmdMgrRunCmd(keyword);
  return reinterpret_cast<uintptr_t>(c) <= CMDRUN_LASTCODE ? nullptr : c;
}

// Makes a command and runs its first request. The request may end at once
// (no document to pick in), and the command with it: the starter then
// answers that the work is done rather than a command that is gone.
template <class C, class... A>
IMObject* StartWithRequest(const char16_t* keyword, A... args) {
  auto* c = new (std::nothrow) C(args...);
  if (!c) return nullptr;
  c->AddRef();
  RunCmd(keyword);
  const bool ended = c->RefCount() == 1;
  c->Release();
  return ended ? reinterpret_cast<IMObject*>(CMDRUN_DONE) : c;
}

}  // namespace editpeer
