// The host of the older "DIALOG" templates: it draws its own caption and
// close box when the window is owner-drawn.
#include "controls/dialogs/DialogHostImpl.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"

namespace {

// Lays out, hit-tests and paints an embedded dialog host, including its caption band and close
// image when the window has no system frame. The resize step has to come first: it fetches the
// draw object and sets the rectangles that hit testing and drawing read, and drawing returns early
// until it has run. Running, ending and the remaining messages are left to the shared base.
bool InRect(const RECT& r, int32_t x, int32_t y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

CDialog::CDialog(uint32_t id, int32_t w, int32_t h, const char16_t* title, bool modal, const POINT* pos)
    : CDlgHostBase(id, title, modal) {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrEndTooltip, 0);
  // No fallback point is asked for, so a mouse at (0, 0) opens the window at (-10, -10).
  MakeWin(WINTYPE_EMBEDDED, AsControl(pgp[hCsrWin]), DlgOpenPoint(pos, false), w, h);
  if (m_pWin) m_pWin->Msg(MSG_WinSetFrameFlags, modal ? 63 : 62);
  if (IMObject* cmd = pgp[hCmdMgr]) cmd->Msg(MSG_CtlHideTooltip, 0);
}

void* CDialog::Msg(MSGDISPATCH) { return CDlgHostBase::Msg(idMsg, mp); }

void* CDialog::OnResize(const RECT* r) {
  if (!r || !m_fShown) return IM_RTN_NOTHING;
  if (IControl* parent = CtlParent()) m_pDraw = parent->CtlGetDraw();
  m_rcOuter = m_rcFrame = m_rcInner = m_rcCaption = *r;
  m_fOwnerDrawn = m_pWin && !AsBool(m_pWin->Msg(MSG_WinHasSysFrame, 0));
  if (m_fOwnerDrawn) {
    auto* d = static_cast<IDraw*>(m_pDraw);
    int32_t th = 16;
    if (d) {
      // The default font is set before the height is asked for, because the caption band is sized
      // from that font.
      if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(d));
      th = AsInt(d->Msg(MSG_DrawGetTextHeight, 0));
    }
    // With a text height of 16 and a top of 0, the caption ends at 24 and the children start at
    // 25.
    m_rcCaption.bottom = m_rcCaption.top + th + 8;
    m_rcInner.top = m_rcCaption.bottom + 1;
  } else {
    m_rcFrame.top -= 24;
  }
  // A 16 by 16 box set 4 in from the top right: a caption right of 300 and top of 0 give 280 to
  // 296 across and 4 to 20 down.
  m_rcClose = {m_rcCaption.right - 4 - 16, m_rcCaption.top + 4, m_rcCaption.right - 4,
               m_rcCaption.top + 4 + 16};
  RECT inner = m_rcInner;
  SendToChildren(MSG_CtlResize, MpPtr(&inner));
  m_fLocated = m_fLaidOut = true;
  return IM_RTN_NOTHING;
}

int32_t CDialog::HitTest(const MOUSEPKT* p) {
  // The close box lies inside the caption, so it is tested first; otherwise a click on it would
  // count as a drag.
  if (InRect(m_rcClose, p->x, p->y)) return UISHIT_CLOSE;
  if (InRect(m_rcCaption, p->x, p->y)) return UISHIT_DRAG;
  return UISHIT_OUTSIDE;
}

void* CDialog::OnDraw() {
  if (!m_fShown || !m_fLocated || !m_pDraw) return IM_RTN_NOTHING;
  auto* d = static_cast<IDraw*>(m_pDraw);
  d->SetFillColor(m_clr4);
  d->FillRect(m_rcOuter.left, m_rcOuter.top, m_rcOuter.right, m_rcOuter.bottom);
  const std::u16string caption = Caption();
  if (m_fOwnerDrawn) {
    d->SetFillColor(49);
    d->FillRect(m_rcCaption.left, m_rcCaption.top, m_rcCaption.right, m_rcCaption.bottom);
    MSGS_DrawFrame3D f{8, &m_rcCaption};
    d->Msg(MSG_DrawFrame3D, MpPtr(&f));
    if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(d));
    d->SetTextColor(0xFF000000u);
    MSGS_DrawText t{m_rcCaption.left + 6, m_rcCaption.top + 16, caption.c_str()};
    d->Msg(MSG_DrawText, MpPtr(&t));
    if (IMObject* rsc = pgp[hRscMgr]) {
      if (auto* img = static_cast<IImage*>(rsc->Msg(MSG_RscGetObject, MpU32(2)))) {
        MSGS_DrawImage di{img, m_rcClose.left, m_rcClose.top};
        d->Msg(MSG_DrawImage, MpPtr(&di));
      }
    }
  }
  NameWindow(caption);
  IImage* target = d->GetImage();
  // The target image stays locked while the children draw and is unlocked before the window is
  // refreshed from it.
  if (target) target->Msg(MSG_ImgLockPaint, 0);
  SendToChildren(MSG_CtlDraw, 0);
  if (target) target->Msg(MSG_ImgUnlockPaint, 0);
  if (m_pWin) m_pWin->Msg(MSG_WinRefresh, 0);
  return IM_RTN_NOTHING;
}

void* CDialog::OnRun() {
  RunCommon();
  return IM_RTN_NOTHING;
}

void* CDialog::OnTitle(const char16_t* s, bool sub) {
  SetText(sub ? &m_subtitle : &m_title, s);
  return IM_RTN_NOTHING;
}
