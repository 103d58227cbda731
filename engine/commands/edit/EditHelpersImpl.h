// What the editing commands share: null-safe sends, the undo marks, the
// document redraw the session asks for, and starting a command with its
// first request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "commands/CmdSettingsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne.h"

namespace editpeer {

inline IMObject* Obj(IDocFile* d) { return reinterpret_cast<IMObject*>(d); }
inline IDbObject* Db(IMObject* o) { return static_cast<IDbObject*>(o); }

inline bool EditRedraw() {
  const SESSSETTINGS* s = cmdpeer::Settings();
  return s && s->editRedraw;
}
// Repaints the document when the session asks for it, else regenerates it.
inline void RepaintOrRedraw(IMObject* doc) {
  MsgTo(doc,
        EditRedraw() ? static_cast<MSGID>(MSG_DocFileInvalidate) : static_cast<MSGID>(MSG_DocFileRedraw));
}
inline void MarkUndo() { MsgSlot(hDbMasterList, MSG_DbMLMarkUndo); }
inline void RollbackUndo() { MsgSlot(hDbMasterList, MSG_DbMLRollbackUndo); }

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
