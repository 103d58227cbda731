// The general button in its seven kinds, and what the four button classes
// share.
#include <initializer_list>
#include <iterator>
#include <new>

#include "controls/ButtonImpl.h"
#include "tarnc/RscMgr.h"
#include "tarnw/Dialog.h"
#include "tarnw/Draw.h"
#include "tarnw/WinMgr.h"

namespace {

constexpr int32_t kCursorArrow = 13;
constexpr uint32_t kImageCheckNo = 8;   // 9 checked
constexpr uint32_t kImageRadioNo = 10;  // 11 checked
constexpr uint32_t kKeyRingColour = 67;
constexpr int32_t kIndicator = 16;

// One row per kind: its frame style while unchecked and while checked (-1:
// none), whether it paints on its parent's background and takes the focus.
struct KINDROW {
  int32_t frame, frameChecked;
  bool parentBack, takesFocus;
};
// Rows stand in BUTTONTYPE order, because Row uses the kind's distance from BUTTONTYPE_BTN3D as
// the index; a new kind needs its row at the same place.
constexpr KINDROW kKinds[] = {
    {4, 5, false, true},    // BTN3D
    {4, 5, false, false},   // SWITCH
    {5, 5, false, false},   // TRAY
    {-1, -1, true, true},   // CHECKBOX
    {-1, -1, true, true},   // RADIOBTN
    {-1, -1, true, false},  // NOFRAME
    {1, 1, false, true},    // FLAT
};

// A kind outside the table gets the BTN3D row, so callers can use the result without a range
// check.
const KINDROW& Row(BUTTONTYPE kind) noexcept {
  int32_t i = kind - BUTTONTYPE_BTN3D;
  if (i < 0 || i >= static_cast<int32_t>(std::size(kKinds))) i = 0;
  return kKinds[i];
}

}  // namespace

// The ids 0x4104 to 0x4106 fall between the last two ranges and therefore do not reach the base:
// 0x4103 and 0x4107 pass, 0x4105 does not.
bool ButtonPassesToBase(MSGID id) noexcept {
  return (id >= 256 && id <= 511) || (id >= MSG_CtlRelayout && id <= 0x4103) ||
         (id >= 0x4107 && id <= 0x41FF);
}

// The loop stops one unit early to leave room for the terminator, which is written even when src
// is null. With a limit of 4, "Start" would become "Sta".
void CopyCaption(char16_t (&dst)[BTN_CAPTION_MAX], const char16_t* src) noexcept {
  uint32_t n = 0;
  if (src)
    for (; n + 1 < BTN_CAPTION_MAX && src[n]; ++n) dst[n] = src[n];
  dst[n] = 0;
}

// Without a target the notification is dropped. The record is a local, so its address is good only
// while the target handles the message.
void BtnNotify(IMObject* target, uint32_t id, IControl* button, bool state) {
  if (!target) return;
  MSGS_BtnNotify r{static_cast<int32_t>(id), button, static_cast<uint8_t>(state ? 1 : 0)};
  target->Msg(MSG_BtnNotify, MpPtr(&r));
}

void BtnWMgr(MSGID id, MPPTR arg) {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(id, arg);
}

void BtnEndDialog(IMObject* parent, uint32_t id) {
  if (parent) parent->Msg(MSG_DlgEnd, MpU32(id));
}

// Two nested rectangles make the ring: for an outer rectangle of 0, 0, 100, 20 they are 2, 2, 98,
// 18 and 3, 3, 97, 17.
void DrawKeyRing(IMObject* draw, const RECT& outer) {
  if (!draw) return;
  draw->Msg(MSG_DrawSetPenColor, MpU32(kKeyRingColour));
  for (int32_t inset : {2, 3}) {
    RECT ring{outer.left + inset, outer.top + inset, outer.right - inset, outer.bottom - inset};
    draw->Msg(MSG_DrawRect, MpPtr(&ring));
  }
}

// btn is used unchecked, so a maker tests its allocation before calling this.
IButtonCtl* BtnPlace(IButtonCtl* btn, const CTRLLOC* loc, bool endDlg, bool dflt) {
  if (loc) btn->CtlSetLoc(loc);
  btn->CtlSetEndDlg(endDlg);
  btn->CtlSetDefault(dflt);
  return btn;
}

CButtonCtl::CButtonCtl(IControl* parent, uint32_t id, BUTTONTYPE kind, int32_t value)
    : CControl(parent, id), m_kind(kind), m_nValue(value), m_fTakesFocus(Row(kind).takesFocus) {}

// The setters for captions, image and check repaint at once. OnPaint returns early until the
// button is shown and located, so they may also be sent before that.
void* CButtonCtl::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_BUTTON);
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlKey:
      return OnButtonKey();
    case MSG_CtlDraw:
      return OnPaint();
    case MSG_BtnSetText:
      CopyCaption(m_szCaption, MPARMPTR(const char16_t*));
      return OnPaint();
    case MSG_BtnSetText2:
      CopyCaption(m_szCaption2, MPARMPTR(const char16_t*));
      return OnPaint();
    case MSG_BtnSetImage:
      m_pImage = MPARMPTR(IImage*);
      return OnPaint();
    // Changes the button's own flag and leaves the bound variable alone; a bound radio button
    // takes its state from the variable again when it paints.
    case MSG_BtnSetCheck:
      m_fChecked = MPARMBOOL;
      return OnPaint();
    case MSG_BtnGetCheck:
      return RtnBool(m_fChecked);
    case MSG_BtnBindCheck:
      // Null keeps the earlier binding. The address itself is kept, so the variable must live as
      // long as the button may use it.
      if (auto* var = MPARMPTR(int32_t*)) {
        m_pBound = var;
        m_fChecked = *var != 0;
      }
      return IM_RTN_NOTHING;
    case MSG_BtnSetKeyActive:
      m_fKeyActive = MPARMBOOL;
      return IM_RTN_NOTHING;
    case MSG_BtnSetValue:
      m_nValue = MPARMINT;
      return IM_RTN_NOTHING;
  }
  if (ButtonPassesToBase(idMsg)) MSGFWDBASE(CControl);
  return IM_RTN_NOTHING;
}

void* CButtonCtl::OnMouse(const MOUSEPKT* pkt) {
  if (!pkt) return IM_RTN_NOTHING;
  BtnWMgr(MSG_WMgrSetCursor, MpU32(kCursorArrow));
  switch (pkt->kind) {
    case MOUSE_LDOWN:
      OnLeftDown(pkt);
      break;
    case MOUSE_LUP:
      OnLeftUp();
      break;
    case MOUSE_RDOWN: {
      if (m_pNotify) {
        MSGS_BtnRightClick r{static_cast<int32_t>(m_nId), Ctl()};
        m_pNotify->Msg(MSG_BtnRightClick, MpPtr(&r));
      }
      if (m_fEndDlg) BtnEndDialog(m_pParent, m_nId);
      break;
    }
    // The edges count as inside: with a right edge of 100, x = 100 changes nothing, while x = 101
    // unchecks the button and gives the capture back. m_fPressed is left for MOUSE_LEAVE to clear.
    case MOUSE_LDRAG:
      if (pkt->x < m_rcOuter.left || pkt->x > m_rcOuter.right || pkt->y < m_rcOuter.top ||
          pkt->y > m_rcOuter.bottom) {
        m_fChecked = false;
        BtnWMgr(MSG_WMgrCaptureCtl, 0);
        OnPaint();
      }
      break;
    // With the flag cleared, a later release returns from OnLeftUp before it toggles, notifies or
    // ends the dialog.
    case MOUSE_LEAVE:
      m_fPressed = false;
      break;
    case MOUSE_LDBLCLK:
      // Reports a whole press and release at once. m_fPressed is not set here, so the release that
      // follows the double click does not notify a second time.
      if (m_kind == BUTTONTYPE_BTN3D) {
        BtnNotify(m_pNotify, m_nId, Ctl(), true);
        BtnNotify(m_pNotify, m_nId, Ctl(), false);
      } else if (m_kind == BUTTONTYPE_CHECKBOX || m_kind == BUTTONTYPE_SWITCH) {
        // Its second press: the release toggles again, as after the first.
        OnLeftDown(pkt);
      }
      break;
  }
  return IM_RTN_NOTHING;
}

// Marks the press for every kind, since OnLeftUp acts only on a marked one. Apart from BTN3D, no
// kind changes its checked state here; that waits for the release.
void CButtonCtl::OnLeftDown(const MOUSEPKT* pkt) {
  if (m_fTakesFocus) BtnWMgr(MSG_WMgrSetFocusCtl, MpPtr(Ctl()));
  m_fPressed = true;
  switch (m_kind) {
    case BUTTONTYPE_BTN3D:
      // Set before the paint, so that the button shows its checked frame and, if it has one, its
      // second caption while held down.
      m_fChecked = true;
      BtnWMgr(MSG_WMgrCaptureCtl, MpPtr(Ctl()));
      OnPaint();
      BtnNotify(m_pNotify, m_nId, Ctl(), true);
      break;
    case BUTTONTYPE_CHECKBOX: {
      // Only the indicator takes the capture; a press on the caption still
      // toggles on release.
      const int32_t r[4] = {m_rcIndicator.left, m_rcIndicator.top, m_rcIndicator.right, m_rcIndicator.bottom};
      // The rectangle tested is the one the last OnPaint computed; before the first paint it is
      // all zeros.
      IServices* svc = GPObj<IServices>(hServices);
      if (svc && svc->SvcPtInRect(pkt->x, pkt->y, r)) {
        BtnWMgr(MSG_WMgrCaptureCtl, MpPtr(Ctl()));
        OnPaint();
      }
      break;
    }
    case BUTTONTYPE_SWITCH:
      BtnWMgr(MSG_WMgrCaptureCtl, MpPtr(Ctl()));
      OnPaint();
      break;
    case BUTTONTYPE_TRAY:
    case BUTTONTYPE_NOFRAME:
      OnPaint();
      break;
    default:
      break;
  }
}

// The focus is given up before the test of m_fPressed, so this happens even when the release ends
// no press.
void CButtonCtl::OnLeftUp() {
  if (m_fTakesFocus) BtnWMgr(MSG_WMgrSetFocusCtl, 0);
  if (!m_fPressed) return;
  m_fPressed = false;
  switch (m_kind) {
    case BUTTONTYPE_BTN3D:
      // Momentary: it ends unchecked, like a switch pressed twice.
      m_fChecked = true;
      ToggleAndRelease();
      break;
    case BUTTONTYPE_SWITCH:
    case BUTTONTYPE_CHECKBOX:
      ToggleAndRelease();
      break;
    // The value must be in the shared variable before the group repaints, as each bound button
    // compares it with its own. When it goes from 1 to 2, the button with value 1 clears and the
    // one with value 2 fills.
    case BUTTONTYPE_RADIOBTN:
      m_fChecked = true;
      StoreBound(m_nValue);
      BtnWMgr(MSG_WMgrCaptureCtl, 0);
      RepaintRadioGroup();
      break;
    default:
      break;
  }
  // Sent after the state and the bound variable are settled, so the target sees the final values,
  // and before the dialog is told to end. Members are read afterwards, so the target must leave
  // the button alive.
  BtnNotify(m_pNotify, m_nId, Ctl(), m_fChecked);
  if (m_fEndDlg) BtnEndDialog(m_pParent, m_nId);
}

// A bound variable receives 1 or 0. For BTN3D the caller sets the flag first, so the toggle always
// ends at 0.
void CButtonCtl::ToggleAndRelease() {
  m_fChecked = !m_fChecked;
  StoreBound(m_fChecked ? 1 : 0);
  BtnWMgr(MSG_WMgrCaptureCtl, 0);
  OnPaint();
}

void CButtonCtl::RepaintRadioGroup() {
  // Each radio button of the group reads its state from the shared variable.
  IControl* parent = CtlParent();
  if (!parent) {
    OnPaint();
    return;
  }
  IDbObject* end = parent->DbSLEnd();
  // The successor is fetched before the paint, so the walk does not depend on the current object
  // afterwards. Objects with another parent are skipped, and the type is checked before the cast.
  for (IDbObject* p = parent->DbFirstSL(); p && p != end;) {
    IDbObject* next = p->DbNextMain();
    if (p->DbParent() == parent && p->DbOType() == CTLTYPE_BUTTON) {
      auto* btn = dynamic_cast<CButtonCtl*>(static_cast<IMObject*>(p));
      if (btn && btn->m_kind == BUTTONTYPE_RADIOBTN) btn->OnPaint();
    }
    p = next;
  }
}

// Whatever the key, it counts as a click if the button is key-active and has a target: a press and
// a release are reported, with the checked flag and bound variable untouched.
void* CButtonCtl::OnButtonKey() {
  if (m_fKeyActive && m_pNotify) {
    m_kind = BUTTONTYPE_BTN3D;
    BtnNotify(m_pNotify, m_nId, Ctl(), true);
    BtnNotify(m_pNotify, m_nId, Ctl(), false);
  }
  return IM_RTN_NOTHING;
}

void* CButtonCtl::OnPaint() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  // The variable decides, not the flag: this is how a radio button goes off when another one of
  // its group is chosen.
  if (m_kind == BUTTONTYPE_RADIOBTN && m_pBound) m_fChecked = *m_pBound == m_nValue;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  const KINDROW& row = Row(m_kind);
  RECT outer = m_rcOuter;
  RECT work = outer;

  uint32_t back = m_clr4;
  if (row.parentBack && m_pParent) back = AsU32(m_pParent->Msg(MSG_CtlGetBkColor, 0));
  draw->Msg(MSG_DrawSetFillColor, MpU32(back));
  draw->Msg(MSG_DrawFillRect, MpPtr(&outer));

  // Comes before the extent is asked for, so that the caption is measured in the font it is drawn
  // with.
  BtnWMgr(MSG_WMgrSetDefaultFont, MpPtr(draw));
  const char16_t* caption = m_fChecked && m_szCaption2[0] ? m_szCaption2 : m_szCaption;
  SIZE ext{};
  MSGS_DrawTextExtent te{caption, &ext};
  draw->Msg(MSG_DrawTextExtent, MpPtr(&te));
  const int32_t cx = static_cast<int32_t>(ext.cx), cy = static_cast<int32_t>(ext.cy);

  const int32_t h = outer.bottom - outer.top;
  // Computed for every kind, though only check boxes and radio buttons show it; OnLeftDown tests
  // presses against it. In a button 20 high the 16-pixel square starts 2 below the top.
  m_rcIndicator.left = outer.left + 2;
  m_rcIndicator.top = outer.top + (h - kIndicator) / 2;
  m_rcIndicator.right = m_rcIndicator.left + kIndicator;
  m_rcIndicator.bottom = m_rcIndicator.top + kIndicator;
  const bool indicator = m_kind == BUTTONTYPE_CHECKBOX || m_kind == BUTTONTYPE_RADIOBTN;
  int32_t x = outer.left + (outer.right - cx - outer.left) / 2;
  if (indicator) {
    // The checked image follows the unchecked one, so a checked radio button uses 10 + 1 = 11.
    uint32_t img = (m_kind == BUTTONTYPE_CHECKBOX ? kImageCheckNo : kImageRadioNo) + (m_fChecked ? 1 : 0);
    IMObject* rsc = pgp[hRscMgr];
    if (auto* image = rsc ? static_cast<IImage*>(rsc->Msg(MSG_RscGetObject, MpU32(img))) : nullptr) {
      MSGS_DrawImage di{image, m_rcIndicator.left, m_rcIndicator.top};
      draw->Msg(MSG_DrawImage, MpPtr(&di));
    }
    // The indicator covers 2 to 18 from the left edge; the clip begins where it ends and the
    // caption 2 further on.
    work.left += 18;
    x = outer.left + 20;
  }
  // Measured up from the bottom edge: with top 0, bottom 20 and cy 10, y is 20 - 5 - 2 = 13.
  const int32_t y = outer.bottom - (outer.bottom - cy - outer.top) / 2 - 2;

  if (m_pImage) {
    // This also becomes the caption's clip rectangle below. BTN3D passes just a position for the
    // image; the other kinds pass the whole rectangle.
    work = {outer.left + (indicator ? 20 : 2), outer.top + 2, outer.right - 2, outer.bottom - 2};
    if (m_kind == BUTTONTYPE_BTN3D) {
      MSGS_DrawImage di{m_pImage, work.left, work.top};
      draw->Msg(MSG_DrawImage, MpPtr(&di));
    } else {
      MSGS_DrawImageRect di{m_pImage, &work, nullptr};
      draw->Msg(MSG_DrawImageRect, MpPtr(&di));
    }
  }
  if (caption[0]) {
    draw->Msg(MSG_DrawSetTextColor, MpU32(m_clr3));
    draw->Msg(MSG_DrawClipPush, 0);
    draw->Msg(MSG_DrawClipRect, MpPtr(&work));
    MSGS_DrawText dt{x, y, caption};
    draw->Msg(MSG_DrawText, MpPtr(&dt));
    draw->Msg(MSG_DrawClipPop, 0);
  }
  // The target draws over background, image and caption, but the frame and the key ring still go
  // on top of its work.
  if (m_pNotify) {
    int32_t r[4] = {outer.left, outer.top, outer.right, outer.bottom};
    MSGS_BtnOwnerDraw od{static_cast<int32_t>(m_nId), draw, r};
    m_pNotify->Msg(MSG_BtnOwnerDraw, MpPtr(&od));
  }
  const int32_t frame = m_fChecked ? row.frameChecked : row.frame;
  if (frame >= 0) {
    MSGS_DrawFrame3D f{frame, &outer};
    draw->Msg(MSG_DrawFrame3D, MpPtr(&f));
  }
  if (m_fKeyActive) DrawKeyRing(draw, outer);
  Msg(MSG_CtlRefresh, 0);
  return IM_RTN_NOTHING;
}

// Returns null for an unknown kind or when memory runs out. Null captions are allowed and become
// empty.
IButtonCtl* MakeButtonCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, BUTTONTYPE kind, int32_t value,
                          const char16_t* caption, const char16_t* checkedCaption, bool endDlg, bool dflt) {
  if (kind < BUTTONTYPE_BTN3D || kind > BUTTONTYPE_FLAT) return nullptr;
  auto* b = new (std::nothrow) CButtonCtl(parent, id, kind, value);
  if (!b) return nullptr;
  IButtonCtl* btn = BtnPlace(b->Btn(), loc, endDlg, dflt);
  btn->BtnSetText(caption);
  btn->BtnSetText2(checkedCaption);
  return btn;
}
