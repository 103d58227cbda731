// The check box painted by the UI style.
#include <new>

#include "controls/ButtonImpl.h"
#include "tarnw/WinMgr.h"

namespace {
constexpr uint32_t kImageCheckBoxCheckNo = 1502;  // 1503 checked
void* const kRedraw = reinterpret_cast<void*>(1);
}  // namespace

void* CCheckBox::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_BtnGetCheck:
      // Unbound, the box answers its own state.
      return RtnInt(m_pBound ? *m_pBound : (m_fChecked ? 1 : 0));
  }
  MSGFWDBASE(CStyledButton);
}

void* CCheckBox::OnMouse(const MOUSEPKT* pkt) {
  if (!pkt) return IM_RTN_NOTHING;
  BtnWMgr(MSG_WMgrSetCursor, MpU32(13));
  // The second press of a double click toggles as the first did: two
  // quick clicks are two clicks.
  if (pkt->kind == MOUSE_LDOWN || pkt->kind == MOUSE_LDBLCLK) {
    m_fChecked = !m_fChecked;
    if (m_pBound) *m_pBound = m_fChecked ? 1 : 0;
    BtnWMgr(MSG_WMgrCaptureCtl, MpPtr(Ctl()));
    BtnNotify(m_pNotify, m_nId, Ctl(), m_fChecked);
  } else if (pkt->kind == MOUSE_LUP) {
    BtnWMgr(MSG_WMgrCaptureCtl, 0);
    if (m_pBound) *m_pBound = m_fChecked ? 1 : 0;
    OnCtlChanged(kRedraw);
    BtnNotify(m_pNotify, m_nId, Ctl(), m_fChecked);
    if (m_fEndDlg) BtnEndDialog(m_pParent, m_nId);
  }
  return IM_RTN_NOTHING;
}

void* CCheckBox::OnPaint() {
  if (m_fShown && m_fLocated)
    PaintStyledCheck(Ctl(), m_fChecked, kImageCheckBoxCheckNo, m_szCaption, &m_rcOuter);
  return IM_RTN_NOTHING;
}

IButtonCtl* MakeCheckBox(IControl* parent, uint32_t id, const CTRLLOC* loc, bool endDlg, bool dflt,
                         const char16_t* caption) {
  auto* b = new (std::nothrow) CCheckBox(parent, id);
  if (!b) return nullptr;
  IButtonCtl* btn = BtnPlace(b->Btn(), loc, endDlg, dflt);
  btn->BtnSetText(caption);
  return btn;
}
