// The find and replace dialogs: one report to the owner when they end.
#include <new>
#include <string>
#include <string_view>

#include "controls/dialogs/DlgStdImpl.h"
#include "tarnw/Button.h"
#include "tarnw/Edit.h"

namespace {

// Runs both the find and the replace dialog from one class; m_fReplace decides whether the second
// field counts and which record the owner gets. At the start, OnRun makes this object the receiver
// of the fields' and buttons' notifications. Enter or a button then stores an answer code in
// m_nButton and asks the host to end, and only OnEnd reads the field texts and sends them to the
// owner with that code and the caller's user pointer.
constexpr uint32_t kFindEdit = 110, kReplaceEdit = 111;

class CDlgFind final : public CDlgStd {
 public:
  CDlgFind(IMObject* owner, void* user, const char16_t* title, bool replace)
      : m_pOwner(owner), m_pUser(user), m_title(title ? title : u""), m_fReplace(replace) {
    // Taken before OnRun moves the focus to the find field, so that OnEnd can give it back.
    if (IMObject* wm = pgp[hWinMgr]) m_pFocus = static_cast<IMObject*>(wm->Msg(MSG_WMgrGetFocusCtl, 0));
  }

 private:
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CtlDraw:
      case MSG_DlgRelayout:
      case MSG_CtlReqDlgEnd:
        return ToHost(idMsg, mp);
      case MSG_CtlChanged:
        if (m_pHost) m_pHost->CtlUpdate();
        return IM_RTN_NOTHING;
      case MSG_DlgSetButton:
        return OnSetButton(MPARMPTR(const MSGS_DlgSetButton*));
      case MSG_EditCommit:
        return OnCommit(MPARMPTR(const MSGS_EditText*));
      case MSG_BtnNotify:
        return OnAnswerButton(MPARMPTR(const MSGS_BtnNotify*), &m_nButton);
      case MSG_EditTab:
        return OnTab(MPARMPTR(const MSGS_EditText*));
    }
    return IM_RTN_IGNORED;
  }

  IControl* Child(uint32_t id) { return DlgChild(m_pHost, id); }
  std::u16string EditText(uint32_t id) {
    IControl* e = Child(id);
    const auto* t = e ? static_cast<const char16_t*>(e->Msg(MSG_EditGetText, 0)) : nullptr;
    return t ? t : u"";
  }
  void Focus(IControl* c) {
    if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(c));
  }

  void* OnRun(IDlgCtl* host) override {
    if (!m_title.empty()) host->DlgSetTitle(m_title.c_str());
    // Ids 120 and 130 are the two answer buttons that OnAnswerButton tells apart. An id without a
    // control is skipped. CDlgStd::HandBackNotify returns these controls to the host when the
    // dialog ends.
    for (uint32_t id : {kFindEdit, kReplaceEdit, 120u, 130u})
      if (IControl* c = Child(id)) c->CtlSetNotify(this);
    if (IControl* e = Child(kFindEdit)) Focus(e);
    return IM_RTN_NOTHING;
  }

  void* OnSetButton(const MSGS_DlgSetButton* r) {
    if (!r || !m_pHost) return IM_RTN_NOTHING;
    // Index 0 fills the find field, 1 and 2 label the answer buttons and 4 fills the replace
    // field. A null text leaves a field as it is but hides a button.
    if (r->index == 0 && r->text) {
      if (IControl* e = Child(kFindEdit)) {
        e->CtlShow(true);
        e->Msg(MSG_EditSetText, MpPtr(r->text));
        Focus(e);
      }
    } else if (r->index == 1 || r->index == 2) {
      SetAnswerButton(r->index, r->text);
    } else if (r->index == 4 && r->text && m_fReplace) {
      if (IControl* e = Child(kReplaceEdit)) e->Msg(MSG_EditSetText, MpPtr(r->text));
    }
    return IM_RTN_NOTHING;
  }

  bool IsReplaceEdit(const MSGS_EditText* r) {
    return m_fReplace && r && r->edit && r->edit == Child(kReplaceEdit);
  }

  void* OnCommit(const MSGS_EditText* r) {
    // Enter in the replace field gets its own code, so the owner can tell it from Enter in the
    // find field.
    m_nButton = IsReplaceEdit(r) ? DLGBTN_ENTER2 : DLGBTN_ENTER;
    if (m_pHost) m_pHost->CtlReqDlgEnd();
    return IM_RTN_NOTHING;
  }

  // Tab in a field only moves the focus on, round the fields and the
  // buttons: the fields are read when the dialog ends, as Enter or a button
  // alone answers. Esc is left to the field, which cancels the dialog.
  void* OnTab(const MSGS_EditText* r) {
    const bool esc = r && r->text && r->text == std::u16string_view(u"\x1b");
    return RtnBool(!esc);
  }

  // Whether the control that had the focus at the start is still in a
  // window: found by address only, since its window may have closed.
  bool FocusStillThere() const {
    if (!m_pFocus) return false;
    // The application object is accepted as it is, without a search of the control list.
    if (m_pFocus == pgp[hApplication]) return true;
    auto* list = GPObj<IDbObject>(hControlList);
    IDbObject* end = list ? list->DbSLEnd() : nullptr;
    for (IDbObject* p = list && end ? list->DbNext() : nullptr; p && p != end; p = p->DbNext())
      if (static_cast<IMObject*>(p) == m_pFocus) return true;
    return false;
  }

  void* OnEnd(MPPTR) override {
    // A null target is passed when the old control has gone, so the window manager never gets a
    // stale pointer from here.
    if (IMObject* wm = pgp[hWinMgr])
      wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(FocusStillThere() ? m_pFocus : nullptr));
    const std::u16string find = EditText(kFindEdit);
    const std::u16string repl = m_fReplace ? EditText(kReplaceEdit) : u"";
    // The owner is dropped once a report was made, so a second end message sends nothing.
    IMObject* owner = m_fReported ? nullptr : m_pOwner;
    m_fReported = true;
    const int32_t button = m_nButton;
    void* user = m_pUser;
    const bool replace = m_fReplace;
    // This may destroy the object, so everything used below was copied into locals first. The
    // records point into the local strings, which last only until this method returns.
    Release();
    if (!owner) return IM_RTN_NOTHING;
    if (replace) {
      MSGS_DlgReplace r{button, find.c_str(), repl.c_str(), user};
      owner->Msg(MSG_DlgReplace, MpPtr(&r));
    } else {
      MSGS_DlgResult r{button, find.c_str(), user};
      owner->Msg(MSG_DlgFind, MpPtr(&r));
    }
    return IM_RTN_NOTHING;
  }

  IMObject* m_pOwner;
  void* m_pUser;
  IMObject* m_pFocus = nullptr;
  std::u16string m_title;
  bool m_fReplace;
  // Stays DLGBTN_NONE when the dialog ends without Enter or one of the two answer buttons.
  int32_t m_nButton = DLGBTN_NONE;
  bool m_fReported = false;
};

IDialog* MakeFindKind(IMObject* owner, void* user, const char16_t* title, bool replace) {
  auto* d = new (std::nothrow) CDlgFind(owner, user, title, replace);
  if (d) DlgBuildStd(d, replace ? DLGTPL_REPLACE : DLGTPL_FIND);
  return d;
}

}  // namespace

IDialog* MakeDlgFind(IMObject* owner, void* user, const char16_t* title) {
  return MakeFindKind(owner, user, title, false);
}

IDialog* MakeDlgReplace(IMObject* owner, void* user, const char16_t* title) {
  return MakeFindKind(owner, user, title, true);
}
