// The ask dialog: a question, up to two buttons and an optional answer
// field; the owner hears the outcome once.
#include <new>
#include <string>
#include <string_view>

#include "controls/dialogs/DlgStdImpl.h"
#include "tarnw/AppMsgs.h"
#include "tarnw/Button.h"
#include "tarnw/DocFile.h"
#include "tarnw/Edit.h"
#include "tarnw/Label.h"

namespace {

// The button that ends the dialog with no answer, as closing it does.
constexpr uint32_t kUnansweredId = 140;

class CDlgAsk final : public CDlgStd {
 public:
  CDlgAsk(IMObject* owner, void* user, const char16_t* title, const char16_t* question)
      : m_pOwner(owner), m_pUser(user), m_title(title ? title : u""), m_question(question ? question : u"") {
    if (IMObject* cmd = pgp[hCmdMgr]) cmd->Msg(MSG_CmdMgrHidePrompt, 0);
  }

 private:
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DlgSetButton:
        return OnSetButton(MPARMPTR(const MSGS_DlgSetButton*));
      case MSG_CtlChanged:
        if (m_pHost) m_pHost->CtlUpdate();
        return IM_RTN_NOTHING;
      case MSG_CtlDraw:
      case MSG_DlgRelayout:
      case MSG_CtlReqDlgEnd:
        return ToHost(idMsg, mp);
      case MSG_BtnNotify:
        return OnAnswerButton(MPARMPTR(const MSGS_BtnNotify*), &m_nButton);
      case MSG_EditCommit:
        return OnCommit(MPARMPTR(const MSGS_EditText*));
      case MSG_EditTab:
        return OnTab(MPARMPTR(const MSGS_EditText*));
      case MSG_DlgSetOwner:
        return OnSetOwner(MPARMPTR(IMObject*));
    }
    return IM_RTN_IGNORED;
  }

  IControl* Edit() { return DlgChild(m_pHost, 110); }

  void* OnRun(IDlgCtl* host) override {
    host->DlgSetTitle(m_title.c_str());
    if (IControl* lbl = DlgChild(host, 100)) lbl->Msg(MSG_LblSetText, MpPtr(m_question.c_str()));
    if (IControl* edit = Edit()) {
      edit->CtlSetNotify(this);
      edit->CtlShow(false);
    }
    for (uint32_t id : {120u, 130u, kUnansweredId})
      if (IControl* b = DlgChild(host, id)) b->CtlSetNotify(this);
    // The third button is for those askers that offer it.
    if (IControl* b = DlgChild(host, kUnansweredId)) b->CtlShow(false);
    return IM_RTN_NOTHING;
  }

  // An asker that ends first hands the question on (or to no one): its
  // answer never reaches an asker that has gone.
  void* OnSetOwner(IMObject* owner) {
    IMObject* old = m_pOwner;
    m_pOwner = owner;
    return old;
  }

  void* OnSetButton(const MSGS_DlgSetButton* r) {
    if (!r || !m_pHost) return IM_RTN_NOTHING;
    if (r->index == 0) {
      IControl* edit = Edit();
      if (!edit) return IM_RTN_NOTHING;
      edit->CtlShow(r->text != nullptr);
      if (r->text) {
        edit->Msg(MSG_EditSetText, MpPtr(r->text));
        if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(edit));
      }
    } else if (r->index == 1 || r->index == 2) {
      SetAnswerButton(r->index, r->text);
    } else if (IControl* b = DlgChild(m_pHost, kUnansweredId); b && r->index == 3) {
      if (r->text) b->Msg(MSG_BtnSetText, MpPtr(r->text));
      b->CtlShow(r->text != nullptr);
    }
    return IM_RTN_NOTHING;
  }

  // Enter in the field answers as the dialog ends, as the buttons do: a
  // question the owner asks again from the answer then belongs to a window
  // that lasts, not to this one, whose window closes.
  // Esc in the field hands over a text of the one Escape character: the
  // user cancelled, and the question ends as its close box ends it, with
  // no answer.
  void* OnCommit(const MSGS_EditText* r) {
    if (m_fCommitted) return IM_RTN_NOTHING;
    const std::u16string text = (r && r->text) ? r->text : u"";
    m_fCommitted = true;
    if (text == u"\x1b") {
      m_nButton = DLGBTN_NONE;
      m_fCancelled = true;
    } else {
      m_nButton = DLGBTN_ENTER;
      m_committed = text;
    }
    if (m_pHost) m_pHost->CtlReqDlgEnd();
    return IM_RTN_NOTHING;
  }

  // Tab in the field only moves the focus on (the field is read when the
  // dialog ends), as Enter alone answers; Esc cancels.
  void* OnTab(const MSGS_EditText* r) {
    if (r && r->text && r->text == std::u16string_view(u"\x1b")) OnCommit(r);
    return RtnBool(true);
  }

  void* OnEnd(MPPTR) override {
    // Everything the report needs is copied before the object goes; the
    // owner then hears from an object that no longer exists, in one order
    // whether an answer was typed or not. A committed field answers with
    // its text, even an empty one.
    std::u16string answer = m_committed;
    if (!m_fCommitted)
      if (IControl* edit = Edit())
        if (auto* t = static_cast<const char16_t*>(edit->Msg(MSG_EditGetText, 0))) answer = t;
    IMObject* owner = m_pOwner;
    const int32_t button = m_nButton;
    void* user = m_pUser;
    const bool text = !m_fCancelled && (m_fCommitted || !answer.empty());
    Release();
    if (owner) {
      MSGS_DlgResult res{button, text ? answer.c_str() : nullptr, user};
      owner->Msg(MSG_DlgResult, MpPtr(&res));
    }
    return IM_RTN_NOTHING;
  }

  IMObject* m_pOwner;
  void* m_pUser;
  std::u16string m_title, m_question;
  int32_t m_nButton = DLGBTN_NONE;
  std::u16string m_committed;  // the field's text when Enter committed it
  bool m_fCommitted = false;
  bool m_fCancelled = false;  // Esc in the field
};

}  // namespace

IDialog* DlgMakeAsk(uint32_t tpl, IMObject* owner, void* user, const char16_t* title,
                    const char16_t* question) {
  auto* ask = new (std::nothrow) CDlgAsk(owner, user, title, question);
  if (ask) DlgBuildStd(ask, tpl);
  return ask;
}

IDialog* MakeDlgAsk(IMObject* owner, void* user, const char16_t* title, const char16_t* question) {
  return DlgMakeAsk(DLGTPL_ASK, owner, user, title, question);
}
