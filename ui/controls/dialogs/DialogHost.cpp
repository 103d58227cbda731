// What both dialog hosts share: texts, the run and end steps, tab moves and
// the posted window close.
#include <algorithm>
#include <vector>

#include "controls/dialogs/DialogHostImpl.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"

// Carries a dialog host from its window's creation through running to its end, and routes messages
// between the window, the controls and the owner. Messages are answered here, passed to the
// control base or forwarded to the owner, which is forgotten at the end. Ending tells the controls
// first, then the owner, then posts the window close, because the window owns the host and closing
// it at once could destroy code still running. The ended, closing and close-posted flags keep
// these steps from repeating when the end and the window close set each other off.
void DlgPost(IMObject* target, MSGID msg, uint32_t size, const void* arg) {
  if (IMObject* queue = pgp[hMsgQueue]) {
    MSGS_MQPost rec{target, msg, size, arg};
    queue->Msg(MSG_MQPost, MpPtr(&rec));
  }
}

CDlgHostBase::CDlgHostBase(uint32_t id, const char16_t* title, bool modal)
    : CControl(nullptr, id), m_fModal(modal) {
  SetText(&m_title, title);
  m_clr4 = 61;
}

CDlgHostBase::~CDlgHostBase() {
  // Requests posted to the host (a tab move, an end) hold no reference:
  // they go with it.
  if (IMObject* queue = pgp[hMsgQueue]) {
    MSGS_MQCancel rec{this, 0};
    queue->Msg(MSG_MQCancel, MpPtr(&rec));
  }
}

void CDlgHostBase::SetText(std::u16string* dst, const char16_t* src) {
  dst->clear();
  if (!src) return;
  // Stops one unit short of DLG_CAPTION_MAX: a limit of 4 would keep three units. A null source
  // leaves the text empty.
  for (uint32_t n = 0; src[n] && n + 1 < DLG_CAPTION_MAX; ++n) dst->push_back(src[n]);
}

void* CDlgHostBase::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(DLG_OTYPE);
    case MSG_WMgrWindowGone:
      return OnWinClosing();
    case MSG_CtlResize:
      return OnResize(MPARMPTR(const RECT*));
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(MOUSEPKT*));
    case MSG_CtlDraw:
      return OnDraw();
    case MSG_CtlRefresh:
      return OnRefreshHost();
    case MSG_CtlClientGone:
      return ToOwner(MSG_CtlClientGone, 0);
    case MSG_CtlGetWindow:
      return m_pWin;
    case MSG_CtlReqDlgEnd:
      return OnReqDlgEndHost();
    case MSG_CtlReqDlgTab:
      return OnTab(MPARMPTR(const MSGS_CtlReqDlgTab*));
    case MSG_CtlKey:
      return OnKeyHost(mp);
    case MSG_DlgRun:
      return OnRun();
    case MSG_DlgEnd:
      EndCommon(MPARMINT, FocusStepOnEnd());
      return IM_RTN_NOTHING;
    case MSG_DlgCloseNow:
      return OnCloseNow();
    case MSG_DlgGetPos:
      return OnGetPos(MPARMPTR(int32_t*));
    case MSG_DlgSetTitle:
      return OnTitle(MPARMPTR(const char16_t*), false);
    case MSG_DlgSetSubtitle:
      return OnTitle(MPARMPTR(const char16_t*), true);
  }
  // Ids of the base's own blocks stop here; the rest go to the owner, whose answer is not passed
  // back.
  if (DlgBaseHandles(idMsg)) MSGFWDBASE(CControl);
  return ToOwner(idMsg, mp);
}

std::u16string CDlgHostBase::Caption() const {
  std::u16string s = m_title + m_subtitle;
  if (s.size() > DLG_CAPTION_MAX - 1) s.resize(DLG_CAPTION_MAX - 1);
  return s;
}

void CDlgHostBase::MakeWin(int32_t kind, IControl* owner, POINT at, int32_t w, int32_t h) {
  m_pWin = MakeWindow(static_cast<WINTYPE>(kind), owner, at.x, at.y, w, h, true, false);
  if (!m_pWin) return;
  // From here on the window owns the host, so closing the window releases it.
  m_pWin->DbAppend(this);
  m_pWindow = m_pWin;
}

void CDlgHostBase::NameWindow(const std::u16string& caption) {
  // Both hosts call this on each draw; comparing with the last name avoids setting an unchanged
  // title again.
  if (!m_pWin || caption == m_named) return;
  m_named = caption;
  m_pWin->Msg(MSG_WinSetTitle, MpPtr(m_named.c_str()));
}

void* CDlgHostBase::ToOwner(MSGID id, MPPTR mp) {
  if (m_pNotify && !m_fEnded) m_pNotify->Msg(id, mp);
  return IM_RTN_NOTHING;
}

void CDlgHostBase::RunCommon() {
  if (m_pWin) m_pWin->Msg(MSG_WinOpen, 0);
  // The children must report to this host before the owner hears of the run, since the owner may
  // act on them or end the dialog in its answer.
  SendToChildren(MSG_CtlSetNotify, MpPtr(this));
  if (IMObject* owner = m_pNotify) {
    if (m_fModal) owner->Msg(MSG_DlgIsModal, 0);
    owner->Msg(MSG_DlgRun, MpPtr(this));
  }
}

void CDlgHostBase::EndCommon(int32_t v, bool focusStep) {
  if (m_fEnded) return;
  m_fEnding = true;
  // Going through uint32_t keeps the value from being sign-extended where MPPTR is wider: -1
  // travels as 4294967295.
  const MPPTR arg = static_cast<MPPTR>(static_cast<uint32_t>(v));
  if (focusStep) {
    // Set before the focus moves, so that messages set off by the focus change no longer reach the
    // owner through ToOwner and a nested end returns at once.
    m_fEnded = true;
    if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetFocusCtl, 0);
  }
  DbSendAll(MSG_DlgEnd, reinterpret_cast<void*>(arg));
  IMObject* owner = m_pNotify;
  // Cleared before the owner is told, so an end begun again from its answer finds no owner to tell
  // twice.
  m_pNotify = nullptr;
  if (owner) owner->Msg(MSG_DlgEnd, arg);
  m_fEnded = true;
  if (m_fClosing || m_fClosePosted || !m_pWin) return;
  // The end may come from inside a control's handler (an ENDDLG button) or
  // the host's own mouse handler: the window, which owns the host and the
  // control, closes once that handler has returned.
  m_fClosePosted = true;
  if (IMObject* queue = pgp[hMsgQueue]) {
    // This reference keeps the host alive until OnCloseNow gives it back. If the post fails, the
    // reference and the flag are undone and the window closes directly below.
    AddRef();
    MSGS_MQPost rec{this, MSG_DlgCloseNow, 0, nullptr};
    if (AsU32(queue->Msg(MSG_MQPost, MpPtr(&rec))) == MQPOST_OK) return;
    m_fClosePosted = false;
    Release();
  }
  m_pWin->WinClose();
}

void* CDlgHostBase::OnCloseNow() {
  if (!m_fClosing && m_pWin) m_pWin->WinClose();
  // Gives back the reference taken in EndCommon. It has to come last: the window may already have
  // let go of the host, and this can destroy it.
  Release();
  return IM_RTN_NOTHING;
}

void* CDlgHostBase::OnMouse(MOUSEPKT* p) {
  if (!p) return IM_RTN_NOTHING;
  // While a drag is on, each mouse packet belongs to it, so neither the close box nor the cursor
  // is looked at.
  if (m_fDragging) {
    DoWinDrag(p);
    return IM_RTN_NOTHING;
  }
  if (m_fTooltipPending) {
    m_fTooltipPending = false;
    if (IMObject* cmd = pgp[hCmdMgr]) cmd->Msg(MSG_CtlHideTooltip, 0);
  }
  if (p->kind == MOUSE_LDOWN) {
    const int32_t hit = HitTest(p);
    if (hit == UISHIT_CLOSE) {
      Msg(MSG_DlgEnd, 0);
      return IM_RTN_NOTHING;
    }
    if (hit == UISHIT_DRAG && m_fOwnerDrawn) {
      DoWinDrag(p);
      return IM_RTN_NOTHING;
    }
  }
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetCursor, WMCSR_ARROW);
  return IM_RTN_NOTHING;
}

void* CDlgHostBase::OnWinClosing() {
  // Set before the end is sent, so that EndCommon does not post a close for a window that is
  // already closing.
  m_fClosing = true;
  if (!m_fEnded) Msg(MSG_DlgEnd, 0);
  return IM_RTN_NOTHING;
}

void* CDlgHostBase::OnReqDlgEndHost() {
  // Posted rather than sent, so that the control asking for the end can finish its own handler
  // first.
  DlgPost(this, MSG_DlgEnd, 0, nullptr);
  return IM_RTN_NOTHING;
}

void* CDlgHostBase::OnGetPos(int32_t* out) {
  if (out && m_pWin) m_pWin->Msg(MSG_WinGetOrigin, MpPtr(out));
  return out;
}

void* CDlgHostBase::OnRefreshHost() {
  if (m_fShown && m_fLocated && m_pWin) m_pWin->Msg(MSG_WinRefresh, 0);
  return IM_RTN_NOTHING;
}

void* CDlgHostBase::OnTab(const MSGS_CtlReqDlgTab* r) {
  if (!r || !r->control || m_fEnded) return IM_RTN_NOTHING;
  auto* asker = static_cast<IDbObject*>(static_cast<IMObject*>(r->control));
  // From the asker onwards, round to the first child, back to the asker.
  std::vector<IDbObject*> kids = DirectChildren();
  const auto at = std::find(kids.begin(), kids.end(), asker);
  if (at == kids.end()) return IM_RTN_NOTHING;
  const size_t from = static_cast<size_t>(at - kids.begin());
  // Shift+Tab walks the other way round.
  IMObject* wm = pgp[hWinMgr];
  const bool back = wm && AsBool(wm->Msg(MSG_WMgrIsShiftDown, 0));
  for (size_t i = 1; i < kids.size(); ++i) {
    // With four children and the asker at 1, forward visits 2, 3, 0 and back visits 0, 3, 2.
    // Adding the size first keeps the unsigned index from dropping below zero.
    IDbObject* p = kids[(from + (back ? kids.size() - i : i)) % kids.size()];
    if (!AsBool(p->Msg(MSG_CtlTakesFocus, 0))) continue;
    if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(p));
    AsControl(p)->CtlChanged(true);
    r->control->CtlChanged(true);
    break;
  }
  return IM_RTN_NOTHING;
}

void* CDlgHostBase::OnKeyHost(MPPTR key) {
  // A true answer from the owner stops the key here; otherwise the control base handles it.
  if (m_pNotify && !m_fEnded && AsBool(m_pNotify->Msg(MSG_CtlKey, key))) return RtnBool(true);
  return CControl::Msg(MSG_CtlKey, key);
}

std::vector<IDbObject*> CDlgHostBase::DirectChildren() {
  std::vector<IDbObject*> kids;
  if (!m_pSLEnd) return kids;
  IDbObject* end = m_pSLEnd;
  for (IDbObject* p = m_pNext; p && p != end;) {
    kids.push_back(p);
    // A child with a sublist is skipped to that list's end, so its own children are not taken for
    // direct ones.
    IDbObject* last = p->DbSLEnd();
    p = (last ? last : p)->DbNext();
  }
  return kids;
}
