// The text edit dialog: the text of an entity (or of any object that takes a
// text) in a rich-text control; every change goes to that object.
#include <new>
#include <string>

#include "controls/dialogs/DlgStdImpl.h"
#include "tarnc/Subscribe.h"
#include "tarnw/AppMsgs.h"
#include "tarnw/DocFile.h"
#include "tarnw/MLText.h"

namespace {

constexpr uint32_t kDlgTextEditTemplate = 105;
constexpr uint32_t kEditor = 600;
constexpr MSGID kEvents[] = {MSG_EvtDocClosing, MSG_EvtObjErased, MSG_EvtObjReplaced};

// Passes each change in the editor on to the target, using the message given at construction. The
// target is held as a plain pointer, so the dialog listens for closing documents and for erased or
// replaced objects, and drops the target or looks it up again. OnRun fills the editor; OnEnd tells
// a target that is still there and releases the dialog.
class CDlgTextEdit final : public CDlgStd {
 public:
  CDlgTextEdit(IStr* text, IMObject* target, MSGID msg, const char16_t* title)
      : m_pText(text), m_pTarget(target), m_msg(msg) {
    // The flag tells a null title from an empty one: OnRun sets the empty one, but leaves the
    // host's title alone for null.
    if (title) {
      m_title = title;
      m_fTitle = true;
    }
    if (auto* subs = GPObj<ISubscribe>(hSubscribe))
      for (MSGID e : kEvents) subs->SubAdd(e, this);
  }
  ~CDlgTextEdit() override {
    // Undoes the SubAdd calls of the constructor, so that no event is sent to a destroyed dialog.
    if (auto* subs = GPObj<ISubscribe>(hSubscribe)) subs->SubRemove(this);
  }

 private:
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CtlContentChanged:
        return OnChanged();
      case MSG_DlgEditEntityText:
        return OnEditOther(MPARMPTR(const MSGS_DlgEditEntityText*));
      case MSG_EvtDocClosing:
        return OnDocClosing(MPARMPTR(IMObject*));
      case MSG_EvtObjReplaced:
        return OnReplaced(MPARMPTR(const MSGS_EvtObjReplaced*));
      case MSG_EvtObjErased:
        return OnErased(MPARMPTR(IMObject*));
    }
    return IM_RTN_IGNORED;
  }

  IControl* Editor() { return DlgChild(m_pHost, kEditor); }

  // The document and id by which a replaced target is found again.
  void NoteTarget() {
    m_pDoc = m_pTarget ? static_cast<IMObject*>(m_pTarget->Msg(MSG_EntGetDoc, 0)) : nullptr;
    m_id = m_pTarget ? AsU32(m_pTarget->Msg(MSG_DbId, 0)) : 0;
  }

  void* OnRun(IDlgCtl* host) override {
    if (m_fTitle) host->DlgSetTitle(m_title.c_str());
    NoteTarget();
    if (IControl* ed = Editor()) {
      // The text goes in before the editor is told to notify the dialog; the other way round,
      // filling it could come back as OnChanged.
      ed->Msg(MSG_MLSetText, MpPtr(m_pText));
      ed->CtlSetNotify(this);
      if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(ed));
    }
    return IM_RTN_NOTHING;
  }

  void* OnChanged() {
    if (!m_pTarget) return IM_RTN_NOTHING;
    IControl* ed = Editor();
    // If the editor is missing or yields no text, the text object the dialog was given is sent
    // instead.
    auto* text = ed ? static_cast<IStr*>(ed->Msg(MSG_MLGetText, 0)) : nullptr;
    m_pTarget->Msg(m_msg, MpPtr(text ? text : m_pText));
    return IM_RTN_NOTHING;
  }

  void* OnEditOther(const MSGS_DlgEditEntityText* r) {
    if (r) {
      // The target is switched before the editor is refilled, so a change notice caused by the
      // refill goes to the new object and not to the old one.
      m_pTarget = r->target;
      m_pText = r->text;
      NoteTarget();
      if (IControl* ed = Editor()) ed->Msg(MSG_MLSetText, MpPtr(m_pText));
    }
    Release();
    return IM_RTN_NOTHING;
  }

  // The target is going: it hears nothing more, the end included.
  void EndWithoutTarget() {
    m_pTarget = nullptr;
    if (m_pHost) m_pHost->DlgEnd(0);
  }

  void* OnDocClosing(IMObject* doc) {
    if (doc && doc == m_pDoc) EndWithoutTarget();
    return IM_RTN_NOTHING;
  }

  void* OnReplaced(const MSGS_EvtObjReplaced* r) {
    // Document and id must both match, since the same id can occur in another document. The
    // document is then asked for the object that now has the id.
    if (!r || !r->list || r->list != m_pDoc || r->id != m_id) return IM_RTN_NOTHING;
    m_pTarget = static_cast<IMObject*>(r->list->Msg(MSG_IdxGet, MpU32(r->id)));
    if (!m_pTarget) EndWithoutTarget();
    return IM_RTN_NOTHING;
  }

  void* OnErased(IMObject* entity) {
    if (entity && entity == m_pTarget) EndWithoutTarget();
    return IM_RTN_NOTHING;
  }

  void* OnEnd(MPPTR v) override {
    if (m_pTarget) m_pTarget->Msg(MSG_DlgEnd, v);
    m_pTarget = nullptr;
    Release();
    return IM_RTN_NOTHING;
  }

  IStr* m_pText;
  IMObject* m_pTarget;
  MSGID m_msg;
  IMObject* m_pDoc = nullptr;
  uint32_t m_id = 0;
  std::u16string m_title;
  bool m_fTitle = false;
};

}  // namespace

// Returns the host, not the dialog, or null on failure. The text and target pointers are stored
// without taking a reference, so both must stay alive while the dialog uses them.
IDlgCtl* MakeDlgTextEdit(IStr* text, IMObject* target, MSGID msg, const char16_t* title) {
  auto* d = new (std::nothrow) CDlgTextEdit(text, target, msg, title);
  if (!d) return nullptr;
  IDlgCtl* host = DlgBuildStd(d, kDlgTextEditTemplate);
  // Nothing would ever end a dialog that has no host.
  if (!host) d->Release();
  return host;
}

IDlgCtl* MakeDlgTextEdit(IStr* text, IMObject* target, MSGID msg) {
  return MakeDlgTextEdit(text, target, msg, nullptr);
}
