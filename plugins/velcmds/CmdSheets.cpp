// Sheet commands: CCmdSheet adds a sheet by name ("NEWSHEET") or through
// the add-sheet dialog ("NEWSHEETDLG"), renames the current one through its
// dialog ("RENAMESHEETDLG"), makes a picked sheet current ("SWITCHSHEET"),
// deletes one ("DELSHEET") and moves or copies picked entities into one
// ("MOVESHEET", "COPYSHEET"); "FIRSTSHEET", "NEXTSHEET" and "PRIORSHEET"
// step the current sheet and "REORDERSHEETSDLG" opens the reorder dialog at
// once. The COMMON sheet keeps its name and is never deleted.
#include <new>

#include "CmdEditImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Dialogs.h"

namespace velcmds {

namespace {

enum : int32_t { kNew = 0, kSwitch = 1, kDelete = 2, kMove = 3, kCopy = 4, kNewDlg = 5, kRenameDlg = 6 };
// The dialog's answers that place a new sheet after the current one (Enter,
// the third button) or before it (the second button).
enum : int32_t { kDlgCancel = 0, kDlgEnter = 1, kDlgBefore = 2, kDlgAfter = 3 };

bool IsCommon(IMObject* sheet) { return sheet && AsBool(sheet->Msg(MSG_EntSheetIsCommon, 0)); }
IMObject* CurSheet(IMObject* doc) { return static_cast<IMObject*>(MsgTo(doc, MSG_DocFileGetCurSheet)); }
void SetCurSheet(IMObject* doc, IMObject* sheet) { MsgTo(doc, MSG_DocFileSetCurSheet, MpPtr(sheet)); }
void SetChanged(IMObject* doc) { MsgTo(doc, MSG_DocFileSetChanged); }

// The document's sheets in list order; erased ones are gone.
std::vector<IDbObject*> Sheets(IMObject* doc) {
  std::vector<IDbObject*> out;
  auto* list = static_cast<IDbObject*>(MsgTo(doc, MSG_DocFileGetEntList));
  if (!list || !list->DbHasSL()) return out;
  IDbObject* end = list->DbSLEnd();
  for (IDbObject* o = list->DbFirstSL(); o && o != end; o = o->DbNextMain())
    if (o->DbAskIsSheet() && !o->DbIsErased()) out.push_back(o);
  return out;
}

const char16_t* SheetName(IMObject* sheet) {
  const auto* n = static_cast<const char16_t*>(sheet->Msg(MSG_EntSheetGetName, 0));
  return n ? n : u"";
}

bool SameNoCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return *a == *b;
}

// False, with the alert, when a sheet other than the excluded one has the
// name (compared without regard to case).
bool NameFree(IMObject* doc, const char16_t* name, IMObject* excluded) {
  for (IDbObject* s : Sheets(doc))
    if (s != excluded && SameNoCase(SheetName(s), name)) {
      Alert(u"Sheet name already in use", name);
      return false;
    }
  return true;
}

class CCmdSheet final : public CCmd {
 public:
  CCmdSheet(IMObject* doc, int32_t mode) : CCmd(CMDTYPE_NORMAL), m_doc(doc), m_mode(mode) {
    fRepeatable = true;
    MarkUndo();
    if (mode == kNewDlg || mode == kRenameDlg) {
      // The starter opens the dialog once the command is made.
      m_mode = mode == kNewDlg ? kNew : kRenameDlg;
      m_state = 2;
      return;
    }
    if (mode == kNew) {
      RunRequest(u"$REQTEXTLINE");
      return;
    }
    RunRequest(u"$REQSHEET");
    MsgSlot(hCurCmd, MSG_CmdSetDefSheet, MpPtr(CurSheet(doc)));
    Msg(MSG_CmdRestore, 0);
  }
  ~CCmdSheet() override {
    // A dialog still open never answers a command that has gone.
    if (IDialog* d = m_dlg) {
      m_dlg = nullptr;
      d->Msg(MSG_DlgSetResultTarget, 0);
      if (IDlgCtl* host = d->DlgGetCtl()) host->CtlReqDlgEnd();
    }
    if (m_set) m_set->Release();
    MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt);
  }
  // The add-sheet (mode 0) or rename-sheet dialog, answering this command;
  // the command waits in state 2 without a prompt. False when the dialog
  // cannot be built.
  bool OpenDialog() {
    MsgSlot(hCmdMgr, MSG_CmdMgrHidePrompt);
    m_state = 2;
    m_dlg = m_mode == kNew ? MakeDlgAddSheet(this) : MakeDlgRenameSheet(this);
    return m_dlg != nullptr;
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        if (m_state == 0)
          ShowPrompt(m_mode == kDelete ? 79 : 75);
        else if (m_state == 1)
          ShowPrompt(m_mode == kCopy ? 80 : 68);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return IM_RTN_NOTHING;
      case MSG_CmdText:
        return OnText(MPARMPTR(const char16_t*));
      case MSG_CmdBreak:
        return OnText(nullptr);
      case MSG_CmdSheet:
        return OnSheet(MPARMPTR(IMObject*));
      case MSG_CmdSelSet:
        return OnSelSet(MPARMPTR(ISelSet*));
      case MSG_SSEachItem:
        return OnEachItem(MPARMPTR(IMObject*));
      case MSG_DlgResult:
        return OnDlgResult(MPARMPTR(const MSGS_DlgResult*));
    }
    VELCMD_PASS_ON();
  }

 private:
  void* OnText(const char16_t* text) {
    EraseCsr(m_doc, true);
    if (m_mode == kNew && (!text || !text[0])) {
      if (!OpenDialog()) Msg(MSG_CmdAbort, 0);
      return IM_RTN_NOTHING;
    }
    if (!text || !text[0] || m_mode != kNew) {
      // No name, or a name where a sheet was asked for.
      if (text && text[0]) SetChanged(m_doc);
      Msg(MSG_CmdAbort, 0);
      return IM_RTN_NOTHING;
    }
    SetChanged(m_doc);
    if (NameFree(m_doc, text, nullptr)) {
      auto* sheet = static_cast<IMObject*>(MsgTo(m_doc, MSG_DocFileFindSheet, MpPtr(text)));
      if (!sheet) {
        MSGS_DocFileNewSheetRec r{text, 0};
        sheet = static_cast<IMObject*>(MsgTo(m_doc, MSG_DocFileNewSheet, MpPtr(&r)));
      }
      if (sheet) SetCurSheet(m_doc, sheet);
    }
    return Done();
  }
  void* OnDlgResult(const MSGS_DlgResult* r) {
    m_dlg = nullptr;
    MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt);
    const char16_t* name = r && r->text ? r->text : u"";
    const int32_t result = r ? r->button : kDlgCancel;
    if (result != kDlgCancel && name[0]) {
      if (m_mode == kRenameDlg)
        Rename(name);
      else if (m_mode == kNew)
        Add(name, result);
    }
    return Done();
  }
  void Rename(const char16_t* name) {
    IMObject* cur = CurSheet(m_doc);
    if (!NameFree(m_doc, name, cur) || !cur) return;
    cur->Msg(MSG_EntSheetSetName, MpPtr(name));
    SetChanged(m_doc);
  }
  // A sheet that has the name becomes current; else a new one is placed
  // after or before the current sheet, or first when none is current.
  void Add(const char16_t* name, int32_t result) {
    if (auto* found = static_cast<IMObject*>(MsgTo(m_doc, MSG_DocFileFindSheet, MpPtr(name)))) {
      SetCurSheet(m_doc, found);
      return;
    }
    if (!NameFree(m_doc, name, nullptr)) return;
    IMObject* cur = CurSheet(m_doc);
    MSGS_DocFileNewSheetRec r{name, 0};
    auto* sheet = static_cast<IDbObject*>(MsgTo(m_doc, MSG_DocFileNewSheet, MpPtr(&r)));
    if (!sheet) return;
    SetCurSheet(m_doc, sheet);
    if (!cur)
      sheet->DbMoveToFirst();
    else if (result == kDlgBefore)
      sheet->DbInsBefore(cur);
    else
      sheet->DbInsAfter(cur);
    SetChanged(m_doc);
  }
  void* OnSheet(IMObject* sheet) {
    EraseCsr(m_doc, true);
    SetChanged(m_doc);
    switch (m_mode) {
      case kSwitch:
        SetCurSheet(m_doc, sheet);
        break;
      case kDelete:
        Delete(sheet);
        break;
      case kMove:
      case kCopy:
        m_target = sheet;
        m_state = 1;
        RunRequest(u"$REQPICKSS");
        return IM_RTN_NOTHING;
      default:
        break;
    }
    return Done();
  }
  // The sheet is erased inside the command's undo step, so undo brings it
  // back; when it was current the COMMON sheet becomes current first, so
  // the document never points at a sheet that is gone.
  void Delete(IMObject* sheet) {
    if (!sheet) return;
    if (IsCommon(sheet)) {
      Alert(u"Cannot Delete Current Sheet", u"The COMMON sheet can never be deleted");
      return;
    }
    if (CurSheet(m_doc) == sheet) {
      IMObject* common = nullptr;
      for (IDbObject* s : Sheets(m_doc))
        if (IsCommon(s)) common = s;
      SetCurSheet(m_doc, common);
    }
    // A sheet object that the undo walk would pass over is made visible to
    // it first, or the erase could never be taken back.
    auto* o = static_cast<IDbObject*>(sheet);
    o->DbSetUndoable(true);
    o->DbErase(true);
  }
  void* OnSelSet(ISelSet* set) {
    if (!m_target) m_target = static_cast<IMObject*>(MsgTo(m_doc, MSG_DocFileGetEntList));
    if (m_set) m_set->Release();
    m_set = set;
    EraseCsr(m_doc, false);
    MarkUndo();
    ForEachItem(m_set, this);
    return Done();
  }
  void* OnEachItem(IMObject* e) {
    if (!e || !m_target) return IM_RTN_NOTHING;
    IMObject* copy = CopyEntity(e, m_mode == kMove);
    if (copy) static_cast<IDbObject*>(m_target)->DbAppend(copy);
    return IM_RTN_NOTHING;
  }
  void* Done() {
    Invalidate(m_doc);
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_doc;
  ISelSet* m_set = nullptr;
  int32_t m_state = 0;
  int32_t m_mode;
  IMObject* m_target = nullptr;
  IDialog* m_dlg = nullptr;  // the open dialog, until it answers
};

IMObject* StartSheet(int32_t mode) {
  IMObject* doc = CurCanvasDoc();
  if (mode == kDelete && IsCommon(CurSheet(doc))) {
    Alert(u"Cannot Delete Current Sheet", u"The COMMON sheet can never be deleted");
    return reinterpret_cast<IMObject*>(CMDRUN_DONE);
  }
  if (mode == kRenameDlg && IsCommon(CurSheet(doc))) {
    Alert(u"Cannot Rename Current Sheet", u"The COMMON sheet can never be renamed");
    return reinterpret_cast<IMObject*>(CMDRUN_DONE);
  }
  auto* cmd = new (std::nothrow) CCmdSheet(doc, mode);
  if (cmd && (mode == kNewDlg || mode == kRenameDlg) && !cmd->OpenDialog()) {
    cmd->Release();
    return reinterpret_cast<IMObject*>(CMDRUN_DONE);
  }
  return cmd;
}

IMObject* Stepped(IMObject* doc, int32_t step);

IMObject* FirstSheet(IMObject* doc) {
  const std::vector<IDbObject*> sheets = Sheets(doc);
  if (!sheets.empty()) {
    SetCurSheet(doc, sheets.front());
    if (SameNoCase(SheetName(sheets.front()), u"COMMON")) return Stepped(doc, 1);
    Invalidate(doc);
  }
  SetChanged(doc);
  return reinterpret_cast<IMObject*>(CMDRUN_DONE);
}

// The sheet after (1) or before (-1) the current one becomes current; at
// either end nothing changes.
IMObject* Stepped(IMObject* doc, int32_t step) {
  IMObject* cur = CurSheet(doc);
  if (!cur) return FirstSheet(doc);
  const std::vector<IDbObject*> sheets = Sheets(doc);
  for (size_t i = 0; i < sheets.size(); ++i) {
    if (sheets[i] != cur) continue;
    const size_t j = i + static_cast<size_t>(step);
    if (j < sheets.size()) {
      SetCurSheet(doc, sheets[j]);
      Invalidate(doc);
    }
    break;
  }
  SetChanged(doc);
  return reinterpret_cast<IMObject*>(CMDRUN_DONE);
}

}  // namespace

IMObject* StartNewSheet() { return StartSheet(kNew); }
IMObject* StartNewSheetDlg() { return StartSheet(kNewDlg); }
IMObject* StartRenameSheetDlg() { return StartSheet(kRenameDlg); }
IMObject* StartReorderSheetsDlg() {
  MakeDlgReorderSheets(static_cast<IDocFile*>(static_cast<IDbObject*>(CurCanvasDoc())), nullptr);
  return reinterpret_cast<IMObject*>(CMDRUN_DONE);
}
IMObject* StartSwitchSheet() { return StartSheet(kSwitch); }
IMObject* StartDelSheet() { return StartSheet(kDelete); }
IMObject* StartMoveSheet() { return StartSheet(kMove); }
IMObject* StartCopySheet() { return StartSheet(kCopy); }
IMObject* StartFirstSheet() { return FirstSheet(CurCanvasDoc()); }
IMObject* StartNextSheet() { return Stepped(CurCanvasDoc(), 1); }
IMObject* StartPriorSheet() { return Stepped(CurCanvasDoc(), -1); }

}  // namespace velcmds
