// CControl: what a control asks of its window, its dialog and the window
// manager: screen rectangles, closing, tooltips, dialog requests, outside
// child windows and dragging the window with the mouse.
#include "controls/ControlDragImpl.h"
#include "tarnw/Control.h"
#include "tarnw/Dialog.h"
#include "tarnw/Tooltip.h"
#include "tarnw/WinMgr.h"
#include "tarnw/Window.h"

namespace {

constexpr uint32_t kControlWindowTypeMask = 0xFFFFFFFFu;

// One window drag at a time, on the user-interface thread.
int32_t g_dragX = 0, g_dragY = 0;
IMObject* g_dragCapture = nullptr;

void ToScreen(IControl* ctl, int32_t* point) {
  if (IMObject* wmgr = pgp[hWinMgr]) {
    MSGS_WMgrPoint rec{ctl, point};
    wmgr->Msg(MSG_WMgrToScreen, MpPtr(&rec));
  }
}

void Post(IMObject* target, MSGID msg, uint32_t size, const void* arg) {
  if (IMObject* queue = pgp[hMsgQueue]) {
    MSGS_MQPost rec{target, msg, size, arg};
    queue->Msg(MSG_MQPost, MpPtr(&rec));
  }
}

}  // namespace

void ForgetDragHolder(IMObject* gone) {
  if (g_dragCapture == gone) g_dragCapture = nullptr;
}

void* CControl::OnSRect(void* arg) {
  auto* out = static_cast<RECT*>(arg);
  if (!out) return IM_RTN_NOTHING;
  *out = m_rcOuter;
  ToScreen(Ctl(), &out->left);
  ToScreen(Ctl(), &out->right);
  return IM_RTN_NOTHING;
}

void* CControl::OnAskClosing() {
  if (m_fClosing) return RtnBool(true);
  auto* win = static_cast<IMObject*>(OnCtlWindow());
  if (!win || win == this) return RtnBool(false);
  return RtnBool(win->Msg(MSG_WinIsClosed, 0) != nullptr);
}

void* CControl::OnClose() {
  auto* win = static_cast<IMObject*>(OnCtlWindow());
  // A window that leaves closing to the base has nothing to close.
  if (win && win != this) win->Msg(MSG_WinClose, 0);
  return IM_RTN_NOTHING;
}

void* CControl::OnTooltip(void* arg) {
  const auto* hover = static_cast<const CTLHOVER*>(arg);
  if (!hover || !m_pTooltip || m_pTooltip->StrLen() == 0) return IM_RTN_NOTHING;
  auto* win = static_cast<IMObject*>(OnCtlWindow());
  if (!win) return IM_RTN_NOTHING;
  MakeTooltip(AsControl(win), hover->x + 12, hover->y + 23, m_pTooltip->StrPtr());
  return IM_RTN_NOTHING;
}

IMObject* CControl::FindDialog() {
  IDbObject* win = DbFindParent(CTLTYPE_WINDOW, kControlWindowTypeMask);
  return win ? win->DbFindChild(CTLTYPE_DIALOG, kControlWindowTypeMask) : nullptr;
}

void* CControl::OnReqDlgEnd() {
  // Through the queue, so the dialog ends after this message has returned.
  if (IMObject* dlg = FindDialog()) Post(dlg, MSG_DlgEnd, 0, nullptr);
  return IM_RTN_NOTHING;
}

void* CControl::OnReqDlgTab(void* /*arg*/) {
  if (IMObject* dlg = FindDialog()) {
    MSGS_CtlReqDlgTab rec{static_cast<int32_t>(m_nId), Ctl()};
    Post(dlg, MSG_CtlReqDlgTab, sizeof rec, &rec);
  }
  return IM_RTN_NOTHING;
}

// The framework draws every control itself and hosts no outside child
// windows, so only the window's dim mode is reset here.
void CControl::ChildMove(void* /*hwnd*/, int32_t /*dx*/, int32_t /*dy*/) {
  if (auto* win = static_cast<IMObject*>(OnCtlWindow()); win && win != this) win->Msg(MSG_WinSetDim, 0);
}

void CControl::ChildLocate(void* /*hwnd*/) {}

void CControl::DoWinDrag(MOUSEPKT* pkt) {
  if (!pkt) return;
  IMObject* wmgr = pgp[hWinMgr];
  IMObject* win = pkt->window;
  switch (pkt->kind) {
    case MOUSE_LDOWN:
      if (!win) return;
      g_dragCapture = wmgr ? static_cast<IMObject*>(wmgr->Msg(MSG_WMgrGetCaptureCtl, 0)) : nullptr;
      if (wmgr) wmgr->Msg(MSG_WMgrCaptureCtl, MpPtr(this));
      m_fDragging = true;
      g_dragX = pkt->screenX;
      g_dragY = pkt->screenY;
      win->Msg(MSG_WinSetDim, 2);
      if (wmgr) wmgr->Msg(MSG_WMgrSetNoFrameHit, 1);
      return;
    case MOUSE_LDRAG: {
      if (!m_fDragging || !win) return;
      const int32_t dx = pkt->screenX - g_dragX, dy = pkt->screenY - g_dragY;
      g_dragX = pkt->screenX;
      g_dragY = pkt->screenY;
      if (dx == 0 && dy == 0) return;
      int32_t pos[2] = {0, 0};
      win->Msg(MSG_WinGetOrigin, MpPtr(pos));
      pos[0] += dx;
      pos[1] += dy;
      win->Msg(MSG_WinMove, MpPtr(pos));
      return;
    }
    case MOUSE_LUP:
      // Only the control that started the drag gives the capture back: the
      // remembered holder belongs to that press.
      if (!m_fDragging) return;
      m_fDragging = false;
      if (wmgr) wmgr->Msg(MSG_WMgrCaptureCtl, MpPtr(g_dragCapture));
      g_dragCapture = nullptr;
      if (win) win->Msg(MSG_WinSetDim, 0);
      if (wmgr) wmgr->Msg(MSG_WMgrSetNoFrameHit, 0);
      return;
    default:
      return;
  }
}
