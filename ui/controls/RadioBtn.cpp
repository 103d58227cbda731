// The radio button painted by the UI style: checked exactly when bound and
// the shared variable holds its value.
#include <new>

#include "controls/ButtonImpl.h"
#include "tarnw/WinMgr.h"

namespace {
// Lets a group of buttons share one integer through m_pBound: a click stores the clicked button's
// m_nValue there, and each button compares the two when it paints. On release the parent gets
// MSG_CtlChanged before the target is notified and the dialog, if asked for, is ended.
constexpr uint32_t kImageRadioBtnRadioNo = 1504;  // 1505 checked
void* const kRadioBtnRedraw = reinterpret_cast<void*>(1);
}  // namespace

void* CRadioBtn::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_BtnSetValue:
      m_nValue = MPARMINT;
      return IM_RTN_NOTHING;
  }
  MSGFWDBASE(CStyledButton);
}

void* CRadioBtn::OnMouse(const MOUSEPKT* pkt) {
  if (!pkt) return IM_RTN_NOTHING;
  BtnWMgr(MSG_WMgrSetCursor, MpU32(13));
  if (pkt->kind == MOUSE_LDOWN) {
    m_fChecked = true;
    if (m_pBound) *m_pBound = m_nValue;
    BtnWMgr(MSG_WMgrCaptureCtl, MpPtr(Ctl()));
    BtnNotify(m_pNotify, m_nId, Ctl(), true);
  } else if (pkt->kind == MOUSE_LUP) {
    // This does not uncheck the button: OnPaint sets the flag again from the shared variable, so
    // after a click on a bound button with value 2 the variable holds 2 and the button paints
    // checked.
    m_fChecked = false;
    if (m_pBound) *m_pBound = m_nValue;
    BtnWMgr(MSG_WMgrCaptureCtl, 0);
    // The whole group repaints from the shared variable.
    if (m_pParent) m_pParent->Msg(MSG_CtlChanged, MpBool(true));
    BtnNotify(m_pNotify, m_nId, Ctl(), false);
    if (m_fEndDlg) BtnEndDialog(m_pParent, m_nId);
  }
  return IM_RTN_NOTHING;
}

void* CRadioBtn::OnPaint() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  m_fChecked = m_pBound && *m_pBound == m_nValue;
  PaintStyledCheck(Ctl(), m_fChecked, kImageRadioBtnRadioNo, m_szCaption, &m_rcOuter);
  return IM_RTN_NOTHING;
}

IButtonCtl* MakeRadioButton(IControl* parent, uint32_t id, const CTRLLOC* loc, int32_t value, bool endDlg,
                            bool dflt) {
  auto* b = new (std::nothrow) CRadioBtn(parent, id, value);
  if (!b) return nullptr;
  return BtnPlace(b->Btn(), loc, endDlg, dflt);
}
