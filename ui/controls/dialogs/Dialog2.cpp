// The dialog host of "DIALOG2" templates.
#include "controls/dialogs/DialogHostImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"

namespace {

// Hosts a dialog whose background, frame, caption and close box come from the UI style manager,
// with a plain caption drawn here when the style reports no title height. Construction picks an
// owner window and holds drawing back; the run step turns drawing on and shows the window once the
// owner has been told. The resize step records the rectangles and who draws the caption, and hit
// testing and drawing both read that record, so they agree until the next resize.
IMObject* Styles() { return pgp[hUIStyleMgr]; }

// The caption band and close box used when the UI style draws none.
constexpr int32_t kOwnCaption = 28;
constexpr int32_t kCloseBox = 16;

// Whether the window is a dialog's whose end has begun: it closes once
// the end has been told, and the windows it owns close with it.
bool DlgWindowEnding(IControl* win) {
  IDbObject* host = win->DbFindChild(DLG_OTYPE, 0xFFFFFFFFu);
  return host && static_cast<CDlgHostBase*>(static_cast<IMObject*>(host))->Ending();
}

// The window a dialog belongs to, so that it opens and stays in front of
// it: the active window, else the cursor's, when it is one that lasts (a
// document or another dialog that is not ending: a dialog opened from the
// answer of one that ends would close with it, unseen; a menu's popup goes
// before the dialog does).
IControl* DlgOwnerWindow() {
  for (IMObject* w : {pgp[hActiveWin], pgp[hCsrWin]}) {
    if (!w) continue;
    const int32_t kind = AsInt(w->Msg(MSG_WinGetKind, 0));
    // Other kinds, such as a menu's popup, are passed over, and the loop goes on to the cursor's
    // window.
    if (kind != WINTYPE_DOCUMENT && kind != WINTYPE_DIALOG && kind != WINTYPE_EMBEDDED) continue;
    if (!DlgWindowEnding(AsControl(w))) return AsControl(w);
  }
  return nullptr;
}

}  // namespace

POINT DlgOpenPoint(const POINT* pos, bool fallback50) {
  if (pos) return *pos;
  POINT at{0, 0};
  if (IMObject* wm = pgp[hWinMgr]) {
    if (const auto* pkt = static_cast<const MOUSEPKT*>(wm->Msg(MSG_WMgrGetMousePkt, 0)))
      at = {pkt->screenX, pkt->screenY};
  }
  // The point is also (0, 0) when there is no window manager or no mouse packet, so the fallback
  // covers those cases too. A mouse at (200, 120) gives (190, 110).
  if (fallback50 && at.x == 0 && at.y == 0) return {50, 50};
  return {at.x - 10, at.y - 10};
}

CDialog2::CDialog2(uint32_t id, int32_t w, int32_t h, const char16_t* title, bool modal, const POINT* pos,
                   bool embedded)
    : CDlgHostBase(id, title, modal), m_fEmbedded(embedded), m_nStyleKind(embedded ? 12 : 11) {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrEndTooltip, 0);
  MakeWin(embedded ? WINTYPE_EMBEDDED : WINTYPE_DIALOG, DlgOwnerWindow(), DlgOpenPoint(pos, true), w, h);
  if (!m_pWin) return;
  m_pWin->Msg(MSG_WinEnableFrameDrag, 0);
  m_pWin->Msg(MSG_WinSetFrameFlags, modal ? 63 : 62);
  // Drawing stays off until OnRun, so nothing is painted while the controls are still being added
  // and the owner has not yet answered.
  Ctl()->CtlCanDraw(false);
}

void* CDialog2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CtlReframe:
      return OnReframe();
    case MSG_DlgRelayout:
      return OnRelayout();
  }
  MSGFWDBASE(CDlgHostBase);
}

int32_t CDialog2::CaptionHeight() const {
  IMObject* s = Styles();
  const int32_t h = s ? AsInt(s->Msg(MSG_UIStyleGetTitleHeight, 0)) : 0;
  // A missing style and a style that answers 0 are treated alike: both give the height of the
  // caption drawn here.
  return h > 0 ? h : kOwnCaption;
}

void* CDialog2::OnResize(const RECT* r) {
  if (!r || !m_fShown) return IM_RTN_NOTHING;
  if (IControl* parent = CtlParent()) m_pDraw = parent->CtlGetDraw();
  m_rcOuter = m_rcFrame = m_rcInner = *r;
  m_fOwnerDrawn = m_pWin && !AsBool(m_pWin->Msg(MSG_WinHasSysFrame, 0));
  IMObject* s = Styles();
  // Kept for HitTest and OnDraw, so that the side that draws the close box is also the one asked
  // about clicks on it.
  m_fStyleCaption = s && AsInt(s->Msg(MSG_UIStyleGetTitleHeight, 0)) > 0;
  const int32_t h = CaptionHeight();
  // With a height of 28 and a top of 0, an owner-drawn window starts its children at 29; with a
  // system frame the children keep the whole area and the frame rectangle starts at -28.
  if (m_fOwnerDrawn)
    m_rcInner.top += h + 1;
  else
    m_rcFrame.top -= h;
  RECT inner = m_rcInner;
  SendToChildren(MSG_CtlResize, MpPtr(&inner));
  m_fLocated = m_fLaidOut = true;
  return IM_RTN_NOTHING;
}

int32_t CDialog2::HitTest(const MOUSEPKT* p) {
  if (IMObject* s = Styles(); s && m_fStyleCaption) {
    MSGS_UIStyleTitleHit r{m_pWin, m_nStyleKind, &m_rcOuter, p, 1};
    return AsInt(s->Msg(MSG_UIStyleTitleHit, MpPtr(&r)));
  }
  if (!m_fOwnerDrawn) return UISHIT_OUTSIDE;
  const int32_t top = m_rcOuter.top, bottom = top + kOwnCaption;
  if (p->y < top || p->y > bottom || p->x < m_rcOuter.left || p->x > m_rcOuter.right) return UISHIT_OUTSIDE;
  // Must match the box in DrawOwnCaption. For a right edge of 300 and a top of 0, both give 281 to
  // 296 across and 6 to 21 down, 16 units each way.
  const int32_t closeRight = m_rcOuter.right - 4, closeTop = top + (kOwnCaption - kCloseBox) / 2;
  if (p->x >= closeRight - kCloseBox + 1 && p->x <= closeRight && p->y >= closeTop &&
      p->y < closeTop + kCloseBox)
    return UISHIT_CLOSE;
  return UISHIT_DRAG;
}

void CDialog2::DrawOwnCaption(const std::u16string& text) {
  auto* d = static_cast<IDraw*>(m_pDraw);
  const RECT band{m_rcOuter.left, m_rcOuter.top, m_rcOuter.right, m_rcOuter.top + kOwnCaption - 1};
  d->SetFillColor(49);
  d->FillRect(band.left, band.top, band.right, band.bottom);
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(d));
  d->SetTextColor(0xFF000000u);
  MSGS_DrawText t{band.left + 8, band.top + 19, text.c_str()};
  d->Msg(MSG_DrawText, MpPtr(&t));
  // The close box: a frame with a cross.
  const int32_t r = band.right - 4, l = r - kCloseBox + 1;
  const int32_t top = band.top + (kOwnCaption - kCloseBox) / 2, b = top + kCloseBox - 1;
  d->SetPenColor(0xFF000000u);
  const RECT box{l, top, r, b};
  d->Msg(MSG_DrawRect, MpPtr(&box));
  d->Line(l + 4, top + 4, r - 4, b - 4);
  d->Line(l + 4, b - 4, r - 4, top + 4);
}

void* CDialog2::OnDraw() {
  if (!m_fShown || !m_fLocated || !m_pDraw) return IM_RTN_NOTHING;
  auto* d = static_cast<IDraw*>(m_pDraw);
  if (!m_fEmbedded) d->Clear();
  d->SetFillColor(m_clr4);
  d->FillRect(m_rcOuter.left, m_rcOuter.top, m_rcOuter.right, m_rcOuter.bottom);
  IMObject* s = Styles();
  MSGS_UIStylePart back{m_pWin, &m_rcOuter, m_nStyleKind};
  // The same record serves the frame call further down, so background and frame get the same
  // rectangle and style kind.
  if (s) s->Msg(MSG_UIStyleDrawBack, MpPtr(&back));
  const std::u16string caption = Caption();
  if (m_fOwnerDrawn) {
    if (s && m_fStyleCaption) {
      MSGS_UIStyleTitleBar c{m_pWin, caption.c_str(), 1};
      s->Msg(MSG_UIStyleTitleBar, MpPtr(&c));
    } else {
      DrawOwnCaption(caption);
    }
  }
  NameWindow(caption);
  d->Msg(MSG_DrawSaveAll, 0);
  // A style is handed the host and draws the children itself, then the frame after them, so that
  // they cannot cover it. Without a style the children are told directly and no frame is drawn.
  if (s) {
    MSGS_UIStyleDrawChildren c{this, &m_rcOuter};
    s->Msg(MSG_UIStyleDrawChildren, MpPtr(&c));
    s->Msg(MSG_UIStyleDrawFrame, MpPtr(&back));
  } else {
    SendToChildren(MSG_CtlDraw, 0);
  }
  return IM_RTN_NOTHING;
}

void* CDialog2::OnReframe() {
  if (IMObject* s = Styles()) {
    MSGS_UIStylePart r{m_pWin, &m_rcOuter, m_nStyleKind};
    s->Msg(MSG_UIStyleDrawFrame, MpPtr(&r));
  }
  if (m_pParent) m_pParent->Msg(MSG_CtlReframe, 0);
  return IM_RTN_NOTHING;
}

void* CDialog2::OnRun() {
  RunCommon();
  // The owner may end the dialog while it answers the run message; the window must then not be
  // shown, since its close is already under way.
  if (m_fEnded) return IM_RTN_NOTHING;
  Ctl()->CtlCanDraw(true);
  Ctl()->CtlChanged(true);
  if (m_pWin) m_pWin->Msg(MSG_WinShowNoActivate, 0);
  return IM_RTN_NOTHING;
}

void* CDialog2::OnTitle(const char16_t* s, bool sub) {
  SetText(sub ? &m_subtitle : &m_title, s);
  Ctl()->CtlChanged(true);
  return IM_RTN_NOTHING;
}

void* CDialog2::OnRelayout() {
  if (!m_pWin) return IM_RTN_NOTHING;
  m_pWin->Msg(MSG_WinDraw, 0);
  m_pWin->Msg(MSG_WinRefresh, 0);
  return IM_RTN_NOTHING;
}
