// The icon button: an image on a styled face that reports clicks, either
// momentary or as an on/off switch.
#include <new>

#include "controls/LabelImpl.h"
#include "tarnc/Image.h"
#include "tarnw/Draw.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"

namespace {
// Turns mouse messages into a paint state and click notices, and paints the image between the
// layers of the UI style. OnIconMouse stores the state through SetState, which also sends the
// change message, and OnIconDraw passes that same state to each style layer. A momentary icon
// notifies on release. A switch notifies on press, with 1 for on and 0 for off, and ignores moves
// and leaving while it is on.
constexpr int32_t kIconElement = 6;
}  // namespace

CIconCtl::CIconCtl(IControl* parent, uint32_t id, const char16_t* path, bool switchMode)
    : CImageHolder(parent, id, path), m_fSwitch(switchMode) {}

void* CIconCtl::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_ICON);
    case MSG_CtlMouse:
      return OnIconMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlDraw:
      return OnIconDraw();
    // CImageHolder supplies OnSetImage but no Msg of its own, so the derived class has to route
    // this message.
    case MSG_BtnSetImage:
      return OnSetImage(MPARMPTR(IImage*));
  }
  MSGFWDBASE(CImageHolder);
}

void CIconCtl::SetState(int32_t state) {
  m_nState = state;
  Msg(MSG_CtlChanged, MpBool(true));
}

void CIconCtl::Notify(uint8_t state) {
  if (!m_pNotify) return;
  MSGS_BtnNotify r{static_cast<int32_t>(DbId()), Ctl(), state};
  m_pNotify->Msg(MSG_BtnNotify, MpPtr(&r));
}

void* CIconCtl::OnIconMouse(const MOUSEPKT* pkt) {
  if (IMObject* wmgr = pgp[hWinMgr]) wmgr->Msg(MSG_WMgrSetCursor, WMCSR_ARROW);
  if (!pkt) return IM_RTN_NOTHING;
  if (m_fSwitch && m_fOn) {
    // An icon switched on keeps its look until the next press.
    if (pkt->kind == MOUSE_LDOWN) {
      SetState(1);
      // State and switch are updated before the notice goes out, so a receiver that reads On() or
      // State() finds the new values.
      m_fOn = false;
      Notify(0);
    }
    return IM_RTN_NOTHING;
  }
  switch (pkt->kind) {
    case MOUSE_LDOWN:
      SetState(2);
      if (m_fSwitch) {
        m_fOn = true;
        Notify(1);
      }
      break;
    case MOUSE_LUP:
      // The release after a press that switched the icon off arrives here. The press has already
      // notified, so it is dropped and the icon stays hot.
      if (m_fSwitch) break;
      SetState(0);
      Notify(1);
      break;
    case MOUSE_MOVE:
      if (m_nState != 1) SetState(1);
      break;
    case MOUSE_LEAVE:
      SetState(0);
      break;
    default:
      break;
  }
  return IM_RTN_NOTHING;
}

void* CIconCtl::OnIconDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  IMObject* styles = pgp[hUIStyleMgr];
  if (!styles) return IM_RTN_NOTHING;
  MSGS_UIStyleBeginBar begin{Ctl(), kIconElement};
  styles->Msg(MSG_UIStyleBeginBar, MpPtr(&begin));
  styles->Msg(MSG_UIStyleLayerBack, static_cast<MPPTR>(m_nState));
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  // Without an image or a draw object the styled face is still painted.
  if (m_pImage && draw) {
    if (const IMGRASTER* r = m_pImage->ImgGetRaster()) {
      const RECT& o = m_rcOuter;
      // Centres the image, counting the right and bottom edges as inside. With left 10, right 41
      // and an image 16 wide, (41 - 16 - 10 + 1) / 2 = 8, so it starts at 18.
      MSGS_DrawImage d{m_pImage, o.left + (o.right - r->width - o.left + 1) / 2,
                       o.top + (o.bottom - o.top - r->height + 1) / 2};
      draw->Msg(MSG_DrawImage, MpPtr(&d));
    }
  }
  styles->Msg(MSG_UIStyleLayerBorder, static_cast<MPPTR>(m_nState));
  styles->Msg(MSG_UIStyleLayerOverlay, static_cast<MPPTR>(m_nState));
  return IM_RTN_NOTHING;
}

IButtonCtl* MakeIconCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, const char16_t* imagePath,
                        bool switchMode) {
  auto* c = new (std::nothrow) CIconCtl(parent, id, imagePath, switchMode);
  if (!c) return nullptr;
  if (loc) c->Btn()->CtlSetLoc(loc);
  return c->Btn();
}
