// The push button painted by the UI style: normal, hover and pressed.
#include <new>

#include "controls/ButtonImpl.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"

namespace {
void* const kPushButtonRedraw = reinterpret_cast<void*>(1);
}

void* CPushButton::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_BtnBindCheck:
      return IM_RTN_NOTHING;
  }
  MSGFWDBASE(CStyledButton);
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
  const int32_t state = m_fChecked ? 2 : m_fHover ? 1 : 0;
  MSGS_UIStyleBeginBar begin{Ctl(), 4};
  styles->Msg(MSG_UIStyleBeginBar, MpPtr(&begin));
  styles->Msg(MSG_UIStyleLayerBack, MpU32(state));
  MSGS_UIStyleItem text{state, m_szCaption, 1};
  styles->Msg(MSG_UIStyleText, MpPtr(&text));
  styles->Msg(MSG_UIStyleLayerBorder, MpU32(state));
  styles->Msg(MSG_UIStyleLayerOverlay, MpU32(state));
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
