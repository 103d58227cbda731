// The sheet dialogs: a name for a new sheet (with buttons that place it
// after or before the current one), a new name for the current sheet, and
// the order of the sheets. Each builds its host from the plug-in's template
// text and answers its owner once, when it ends.
//
// Invariants: a dialog lives from its factory until its host ends; it hands
// its controls' notifications back to the host before it goes, so nothing
// reaches it afterwards. The owner hears MSG_DlgResult only while it is
// attached (MSG_DlgSetResultTarget with null detaches it).
#include <new>
#include <string>
#include <vector>

#include "CmdEditImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Dialogs.h"
#include "tarnw/Button.h"
#include "tarnw/Edit.h"
#include "tarnw/ListCtl.h"

namespace velcmds {

namespace {

enum : uint32_t { kNameId = 110, kCancelId = 120, kSecondId = 130, kThirdId = 140 };

void HidePrompt() { MsgSlot(hCmdMgr, MSG_CmdMgrHidePrompt); }
void AllowPrompt() { MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt); }

// What the three dialogs share: the host, the owner and the hand-back of
// the controls' notifications.
class CSheetDlg : public IDialog {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DlgRun:
        m_host = MPARMPTR(IDlgCtl*);
        if (m_host) OnRun();
        return IM_RTN_NOTHING;
      case MSG_DlgGetCtl:
        return m_host;
      case MSG_DlgSetResultTarget:
        m_owner = MPARMPTR(IMObject*);
        return IM_RTN_NOTHING;
      case MSG_BtnNotify:
        return OnButtonNotify(MPARMPTR(const MSGS_BtnNotify*));
      case MSG_DlgEnd:
        return OnDlgEnd();
      case MSG_CtlChanged:
        if (m_host) m_host->CtlUpdate();
        return IM_RTN_NOTHING;
      case MSG_CtlReqDlgEnd:
        if (!m_host) return IM_RTN_NOTHING;
        m_host->Msg(idMsg, mp);
        m_host->CtlUpdate();
        return IM_RTN_NOTHING;
      case MSG_CtlDraw:
      case MSG_DlgRelayout:
        return MsgTo(m_host, idMsg, mp);
    }
    return OnMsg(idMsg, mp);
  }

  // Builds the host from the template text of the plug-in's item; null
  // (the dialog gone) when there is no template or it cannot be built.
  static IDialog* Build(CSheetDlg* dlg, int32_t item) {
    if (!dlg) return nullptr;
    const uint32_t base = VelCmdsGlobals().rscBase;
    const char16_t* tpl = base ? RscTextOr(base + static_cast<uint32_t>(item), nullptr) : nullptr;
    if (!tpl || !MakeDlgCtl(dlg, tpl, nullptr)) {
      dlg->Release();
      return nullptr;
    }
    return dlg;
  }

 protected:
  explicit CSheetDlg(IMObject* owner) : m_owner(owner) {}
  virtual void OnRun() = 0;
  // A button released: the id.
  virtual void OnButton(uint32_t id) = 0;
  // The host ends; the controls still exist.
  virtual void OnEnded() = 0;
  virtual void* OnMsg(MSGDISPATCH) {
    (void)idMsg;
    (void)mp;
    return nullptr;
  }

  IControl* Child(uint32_t id) {
    return m_host ? AsControl(static_cast<IMObject*>(m_host->Msg(MSG_DbFindChildId, MpU32(id)))) : nullptr;
  }
  // The control notifies the dialog and takes the key focus.
  void Listen(IControl* c) {
    if (!c) return;
    c->CtlSetNotify(this);
    MsgSlot(hWinMgr, MSG_WMgrSetFocusCtl, MpPtr(c));
  }
  void EndSoon() {
    if (m_host) m_host->CtlReqDlgEnd();
  }

  IDlgCtl* m_host = nullptr;
  IMObject* m_owner;

 private:
  void* OnButtonNotify(const MSGS_BtnNotify* r) {
    if (r && r->state == 0) OnButton(static_cast<uint32_t>(r->id));
    return IM_RTN_NOTHING;
  }
  void* OnDlgEnd() {
    OnEnded();
    HandBack();
    AllowPrompt();
    Release();
    return IM_RTN_NOTHING;
  }
  void HandBack() {
    if (!m_host) return;
    IDbObject* end = m_host->DbSLEnd();
    for (IDbObject* p = m_host->DbNext(); p && end && p != end; p = p->DbNext()) {
      IControl* c = AsControl(p);
      if (c && c->CtlGetNotify() == this) c->CtlSetNotify(m_host);
    }
  }
};

// The add-sheet and rename-sheet dialogs: one name field. Enter answers 1;
// 120 cancels (0), 130 answers 2 and, in the add dialog, 140 answers 3.
class CDlgSheetName final : public CSheetDlg {
 public:
  CDlgSheetName(IMObject* owner, bool add) : CSheetDlg(owner), m_add(add) {}

 private:
  void OnRun() override {
    Listen(Child(kNameId));
    if (m_host) m_host->Msg(MSG_DlgRelayout, 0);
    HidePrompt();
  }
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DlgSetButton:
        if (IControl* edit = Child(kNameId); edit && mp) {
          edit->CtlShow(true);
          edit->Msg(MSG_EditSetText, MpPtr(MPARMPTR(const MSGS_DlgSetButton*)->text));
        }
        return IM_RTN_NOTHING;
      case MSG_EditCommit:
        m_result = 1;
        EndSoon();
        return IM_RTN_NOTHING;
      case MSG_EditTab: {
        // Tab only moves the focus on: Enter alone answers. Esc is left to
        // the field, which cancels the dialog.
        const auto* r = MPARMPTR(const MSGS_EditText*);
        return RtnBool(!(r && r->text && r->text[0] == u'\x1b' && r->text[1] == 0));
      }
    }
    return nullptr;
  }
  void OnButton(uint32_t id) override {
    if (id == kCancelId) m_result = 0;
    if (id == kSecondId) m_result = 2;
    if (id == kThirdId && m_add) m_result = 3;
    EndSoon();
  }
  void OnEnded() override {
    std::u16string name;
    if (IControl* edit = Child(kNameId))
      if (const auto* t = static_cast<const char16_t*>(edit->Msg(MSG_EditGetText, 0))) name = t;
    if (IMObject* owner = m_owner) {
      m_owner = nullptr;
      MSGS_DlgResult r{m_result, name.c_str(), nullptr};
      owner->Msg(MSG_DlgResult, MpPtr(&r));
    }
  }

  bool m_add;
  int32_t m_result = 0;
};

// The reorder dialog: the document's sheets in a list whose order the user
// changes; 130 relinks the sheets in the list's order.
class CDlgReorderSheets final : public CSheetDlg {
 public:
  CDlgReorderSheets(IMObject* doc, IMObject* owner) : CSheetDlg(owner), m_doc(doc) {}

 private:
  void OnRun() override {
    m_list = Child(kNameId);
    Listen(m_list);
    if (m_list) {
      m_list->Msg(MSG_ListReset, 0);
      m_list->Msg(MSG_ListSetReorder, 0);
      m_list->Msg(MSG_ListClear, 0);
    }
    if (m_host) m_host->Msg(MSG_DlgRelayout, 0);
    HidePrompt();
    m_sheets.clear();
    MsgTo(m_doc, MSG_DocFileEnumSheets, MpPtr(static_cast<IMObject*>(this)));
  }
  void* OnMsg(MSGDISPATCH) override {
    if (idMsg != MSG_DocFileEnumSheetItem) return nullptr;
    auto* sheet = MPARMPTR(IMObject*);
    // A deleted sheet waits in the list for its undo; it is not offered.
    if (!sheet || !m_list || static_cast<IDbObject*>(sheet)->DbIsErased()) return IM_RTN_NOTHING;
    const auto* name = static_cast<const char16_t*>(sheet->Msg(MSG_EntSheetGetName, 0));
    m_sheets.push_back(sheet);
    MSGS_ListAddItem r{name ? name : u"", sheet};
    m_list->Msg(MSG_ListAddItem, MpPtr(&r));
    return IM_RTN_NOTHING;
  }
  void OnButton(uint32_t id) override {
    if (id == kSecondId) Apply();
    EndSoon();
  }
  // Slots 1 and up of the list's value index hold the sheets in the list's
  // order. Only sheets this dialog listed are relinked, each once.
  void Apply() {
    auto* index = m_list ? static_cast<IIndex*>(m_list->Msg(MSG_ListGetValueIndex, 0)) : nullptr;
    if (!index) return;
    IDbObject* prev = nullptr;
    std::vector<IMObject*> done;
    for (uint32_t slot = 1; slot <= m_sheets.size(); ++slot) {
      auto* sheet = static_cast<IMObject*>(index->IdxGet(slot));
      if (!Listed(m_sheets, sheet) || Listed(done, sheet)) continue;
      done.push_back(sheet);
      auto* o = static_cast<IDbObject*>(sheet);
      if (prev)
        o->DbInsAfter(prev);
      else
        o->DbMoveToFirst();
      prev = o;
    }
    if (!done.empty()) Invalidate(m_doc);
  }
  static bool Listed(const std::vector<IMObject*>& v, IMObject* o) {
    for (IMObject* p : v)
      if (p == o) return o != nullptr;
    return false;
  }
  void OnEnded() override {}

  IMObject* m_doc;
  IControl* m_list = nullptr;
  std::vector<IMObject*> m_sheets;
};

}  // namespace

}  // namespace velcmds

IDialog* MakeDlgAddSheet(IMObject* owner) {
  using namespace velcmds;
  return CSheetDlg::Build(new (std::nothrow) CDlgSheetName(owner, true), kSheetDlgAdd);
}

IDialog* MakeDlgRenameSheet(IMObject* owner) {
  using namespace velcmds;
  return CSheetDlg::Build(new (std::nothrow) CDlgSheetName(owner, false), kSheetDlgRename);
}

IDialog* MakeDlgReorderSheets(IDocFile* doc, IMObject* owner) {
  using namespace velcmds;
  return CSheetDlg::Build(new (std::nothrow) CDlgReorderSheets(doc, owner), kSheetDlgReorder);
}
