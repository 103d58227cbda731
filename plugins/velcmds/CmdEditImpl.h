// What the commands that work on entities already in a drawing share: the
// current canvas's document, replacing an entity by a changed copy, walking
// the selected entities, repaints and the undo step taken back.
//
// Invariants: a replaced entity stays in its list, erased inside the open
// undo step; its copy takes its place and object id, so one undo brings the
// old entity back. Everything runs on the user-interface thread.
#pragma once

#include <string>
#include <vector>

#include "VelCmds.h"
#include "tarnw/DocMgr.h"  // the framework's file dialog ids

namespace velcmds {

enum : MSGID {
  MSG_SSForEach = MSG_SSApply,  // MSGS_SSApply*: the target gets msg once per member
  MSG_DlgFileNameOk = MSG_DlgFileDone,
  MSG_DlgFileNameCancel = MSG_DlgFileCancel,
  MSG_DMgrFileNameDlg = MSG_DMgrFileDlg,
};
static_assert(MSG_SSForEach == 10248 && MSG_SSEachItem == 10249);

// MSG_DocFileNewSheet: the name and the sheet flags.
struct MSGS_DocFileNewSheetRec {
  const char16_t* name;
  int32_t flags;
};
static_assert(sizeof(MSGS_DocFileNewSheetRec) == 16 && offsetof(MSGS_DocFileNewSheetRec, flags) == 8);

// The document of the current canvas, or null.
IMObject* CurCanvasDoc();
// Shows an alert with our own title and text.
void Alert(const char16_t* title, const char16_t* text);

// A copy that takes the entity's place and object id (erase true) or a new
// copy beside it (erase false), the entity deselected first; null when its
// class cannot copy.
IMObject* CopyEntity(IMObject* entity, bool erase, IMObject* parent = nullptr);
// Replaces the entity by a copy transformed by the matrix and redraws the
// copy through the document; false when it could not be copied.
bool ReplaceTransformed(IMObject* doc, IMObject* entity, const TMATD& m);
// True when every selected top-level entity stays finite under m; else the
// refusal is shown and nothing is changed.
bool SelectedStayFinite(IMObject* doc, const TMATD& m);
// Calls f(entity) for every selected top-level entity of the document's list
// (the command cursor erased first). The entities are gathered before any is
// changed, so replacements made by f are not visited.
template <class F>
void EachSelected(IMObject* doc, F f);
// The selected top-level entities of the document, in list order.
void SelectedEntities(IMObject* doc, std::vector<IMObject*>* out);
template <class F>
void EachSelected(IMObject* doc, F f) {
  std::vector<IMObject*> picked;
  SelectedEntities(doc, &picked);
  for (IMObject* e : picked) f(e);
}

// Asks the set to send the command MSG_SSEachItem once per member.
void ForEachItem(IMObject* set, IMObject* cmd);
// Values by attribute name: a size, a text (a new string the object keeps
// its own reference to), an enumeration's value by its name.
bool SetSize(IMObject* e, const char16_t* name, const GSIZE2& s);
bool SetText(IMObject* e, const char16_t* name, const char16_t* text);
bool SetEnum(IMObject* e, const char16_t* name, const char16_t* value);
bool GetData(IMObject* e, const char16_t* name, void* value, int32_t type);
// The path with its named folders and macros expanded.
std::u16string Expand(const std::u16string& path);
// The layout commands' abort: the object being built is dropped, the
// command's document repainted, the command released.
void CommonAbort(CCmd* cmd);
// Starts the entity's in-place text editor once the command has ended.
void PostTextEdit(IMObject* e);

// The master list takes back the last undo step.
void UndoLastStep();
void Invalidate(IMObject* doc);
void EraseCsr(IMObject* doc, bool all);

// A command on the entities picked into a selection set: the document of
// the current canvas when it started, the set (released with the command),
// the prompt of its state, no cursor of its own, each member of the set in
// turn, and what it does not take passed on as VELCMD_PASS_ON.
class CSelSetCmd : public CCmd {
 public:
  CSelSetCmd() : CCmd(CMDTYPE_NORMAL), m_doc(CurCanvasDoc()) { fRepeatable = true; }
  ~CSelSetCmd() override {
    if (m_set) m_set->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(Prompt());
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return IM_RTN_NOTHING;
      case MSG_CmdSelSet:
        return OnSelSet(MPARMPTR(ISelSet*));
      case MSG_SSEachItem:
        return OnEachItem(MPARMPTR(IMObject*));
    }
    VELCMD_PASS_ON();
  }

 protected:
  virtual int32_t Prompt() const = 0;
  virtual void* OnSelSet(ISelSet* set) = 0;
  virtual void* OnEachItem(IMObject*) { return IM_RTN_NOTHING; }

  IMObject* m_doc;
  ISelSet* m_set = nullptr;
  int32_t m_state = 0;
};

}  // namespace velcmds
