// The push button painted by the UI style: normal, hover and pressed.
#include <new>

#include "controls/ButtonImpl.h"
#include "tarnw/Dialog.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"

namespace {
// Turns mouse and key input into pairs of notifications, true for the press and false for the
// release, and ends the dialog after the second when m_fEndDlg is set. OnMouse keeps the look in
// two flags, m_fChecked while the button is down and m_fHover while the pointer is over it, and
// asks for a redraw when it changes them. OnPaint works out the state from those flags alone.
void* const kPushButtonRedraw = reinterpret_cast<void*>(1);
}

void* CPushButton::Msg(MSGDISPATCH) {
  switch (idMsg) {
    // m_fChecked means held down here, so the bind message is swallowed before the base class sees
    // it.
    case MSG_BtnBindCheck:
      return IM_RTN_NOTHING;
    case MSG_CtlTakesFocus:
      return RtnBool(m_fShown);
    case MSG_CtlKey:
      return OnPushKey(static_cast<uint32_t>(mp) & 0xFFFFu);
  }
  MSGFWDBASE(CStyledButton);
}

// With the keys, Tab moves them on and Enter or Space presses the button as
// a click does; other keys are not the button's.
void* CPushButton::OnPushKey(uint32_t key) {
  if (key == KEY_TAB) {
    Ctl()->CtlReqDlgTab();
    return RtnBool(true);
  }
  if (key != KEY_ENTER && key != u' ') return RtnBool(false);
  // Keys leave m_fChecked alone, so the pressed look does not appear.
  BtnNotify(m_pNotify, m_nId, Ctl(), true);
  BtnNotify(m_pNotify, m_nId, Ctl(), false);
  if (m_fEndDlg) BtnEndDialog(m_pParent, m_nId);
  return RtnBool(true);
}

void* CPushButton::OnMouse(const MOUSEPKT* pkt) {
  if (!pkt) return IM_RTN_NOTHING;
  BtnWMgr(MSG_WMgrSetCursor, MpU32(13));
  switch (pkt->kind) {
    case MOUSE_LDOWN:
      BtnWMgr(MSG_WMgrCaptureCtl, MpPtr(Ctl()));
      m_fChecked = true;
      OnCtlChanged(kPushButtonRedraw);
      BtnNotify(m_pNotify, m_nId, Ctl(), true);
      break;
    case MOUSE_LUP:
      // A release notifies wherever the pointer is.
      BtnWMgr(MSG_WMgrCaptureCtl, 0);
      m_fChecked = false;
      OnCtlChanged(kPushButtonRedraw);
      BtnNotify(m_pNotify, m_nId, Ctl(), false);
      if (m_fEndDlg) BtnEndDialog(m_pParent, m_nId);
      break;
    case MOUSE_MOVE:
      // Moves repeat while the pointer stays, so only the first one redraws.
      if (!m_fHover) {
        m_fHover = true;
        OnCtlChanged(kPushButtonRedraw);
      }
      break;
    case MOUSE_LEAVE:
      if (m_fHover) {
        m_fHover = false;
        OnCtlChanged(kPushButtonRedraw);
      }
      break;
  }
  return IM_RTN_NOTHING;
}

void* CPushButton::OnPaint() {
  IMObject* styles = pgp[hUIStyleMgr];
  if (!m_fShown || !m_fLocated || !styles) return IM_RTN_NOTHING;
  // Held down wins over hover: with both flags set the state is 2.
  const int32_t state = m_fChecked ? 2 : m_fHover ? 1 : 0;
  // The begin message names the control; the layer messages after it carry just the state, so it
  // has to go first.
  MSGS_UIStyleBeginBar begin{Ctl(), 4};
  styles->Msg(MSG_UIStyleBeginBar, MpPtr(&begin));
  styles->Msg(MSG_UIStyleLayerBack, MpU32(state));
  MSGS_UIStyleItem text{state, m_szCaption, 1};
  styles->Msg(MSG_UIStyleText, MpPtr(&text));
  styles->Msg(MSG_UIStyleLayerBorder, MpU32(state));
  styles->Msg(MSG_UIStyleLayerOverlay, MpU32(state));
  if (m_fHighlighted) {
    DrawKeyRing(static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0)), m_rcOuter);
    Msg(MSG_CtlRefresh, 0);
  }
  return IM_RTN_NOTHING;
}

IButtonCtl* MakePushButton(IControl* parent, uint32_t id, const CTRLLOC* loc, const char16_t* caption,
                           bool endDlg, bool dflt) {
  auto* b = new (std::nothrow) CPushButton(parent, id);
  if (!b) return nullptr;
  IButtonCtl* btn = BtnPlace(b->Btn(), loc, endDlg, dflt);
  btn->BtnSetText(caption);
  return btn;
}
