// The screen-capture popup: covers the screen with a still image of it and
// lets the user pick a rectangle, answered as a new image or as the
// rectangle alone.
#include <algorithm>
#include <new>
#include <utility>

#include "shell/popups/PopupImpl.h"
#include "tarnw/BkImage.h"

namespace {

// Runs a small state machine over a frozen picture of the screen. In state 0 the pointer looks for
// the first corner, in state 1 it drags the opposite one, and in state 2 a rectangle of given size
// follows it. Mouse and keys both feed Update, which writes the shared selection that OnDraw shows
// and Finish turns into the answer. The owner is answered once, with m_answered as the guard,
// whether the capture ends through Finish, Cancel or the destructor. The popup owns the picture it
// is given and releases it at the end.
constexpr uint32_t kBandColour = 0xAFFF00FFu;

// One capture at a time: the selection is the process's.
RECT g_selection{};

}  // namespace

// Takes over the caller's reference to screen. The shared selection is cleared, so nothing of an
// earlier capture shows through.
CPopupScrnCap::CPopupScrnCap(SCRNWINRTN kind, IMObject* owner, bool magnifier, IImage* screen)
    : CControl(nullptr, 999), m_kind(kind), m_owner(owner), m_screen(screen), m_magnifier(magnifier) {
  g_selection = {};
  popup::EndTooltip();
}

CPopupScrnCap::~CPopupScrnCap() {
  if (IMObject* wm = popup::Wm()) {
    // Gives the mouse back to whatever held it before Open took it.
    wm->Msg(MSG_WMgrSetCapture, MpPtr(m_prevCapture));
    wm->Msg(MSG_WMgrSetFocusCtl, 0);
  }
  popup::EndCaptureOf(this);
  if (m_screen) m_screen->Release();
  // A window closed from elsewhere still ends the capture for the owner.
  // The owner may end on that answer: it hears first that this popup goes,
  // and nothing reaches it afterwards.
  if (!m_answered) {
    m_answered = true;
    // The pointer is emptied as it is read, so the deletion notice cannot go out again through it.
    if (IMObject* notify = std::exchange(m_pDelNotify, nullptr)) notify->Msg(MSG_CtlDeleted, MpPtr(this));
    MSGS_CtlScrnCapDone done{SCRNCAP_CANCELLED, nullptr};
    if (m_owner) m_owner->Msg(MSG_CtlScrnCapDone, MpPtr(&done));
  }
}

const RECT& CPopupScrnCap::Selection() const { return g_selection; }

bool CPopupScrnCap::Open() {
  IWindow* win = MakeWindow(WINTYPE_DIALOG, nullptr, 0, 0, 100, 100, true, true);
  if (!win) return false;
  m_window = win;
  win->Msg(MSG_DbAppend, MpPtr(this));
  Msg(MSG_CtlParentChanged, 0);
  win->Msg(MSG_WinOpen, 0);
  Ctl()->CtlDraw();
  if (IMObject* wm = popup::Wm()) {
    // The former holder is kept for the destructor to restore.
    m_prevCapture = static_cast<IMObject*>(wm->Msg(MSG_WMgrSetCapture, MpPtr(this)));
    wm->Msg(MSG_WMgrFocusWindow, MpPtr(win));
    popup::Capture(Ctl());
    // A move is asked for at once, so that the position is known before the user touches the
    // mouse. Enter and the arrow keys do nothing until m_seen is set.
    MSGS_WMgrSendMouse move{Ctl(), MOUSE_MOVE};
    wm->Msg(MSG_WMgrSendMouse, MpPtr(&move));
  }
  return true;
}

void CPopupScrnCap::Cancel() {
  m_answered = true;
  MSGS_CtlScrnCapDone done{SCRNCAP_CANCELLED, nullptr};
  if (m_owner) m_owner->Msg(MSG_CtlScrnCapDone, MpPtr(&done));
}

void* CPopupScrnCap::Msg(MSGDISPATCH) {
  const auto hold = MRef<IMObject>::Share(this);
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_POPUP);
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlKey:
      return OnKey(static_cast<uint32_t>(mp) & 0xFFFF);
    case MSG_CtlDraw:
      return OnDraw();
    case MSG_CtlScrnCapSize:
      return OnSize(MPARMPTR(const MSGS_CtlScrnCapSize*));
    case MSG_CtlScrnCapRetake:
      return OnRetake();
  }
  MSGFWDBASE(CControl);
}

// Switches to the fixed size, where the pointer carries the top left corner and the next left
// press finishes.
void* CPopupScrnCap::OnSize(const MSGS_CtlScrnCapSize* r) {
  if (!r) return IM_RTN_NOTHING;
  m_fixedW = r->width;
  m_fixedH = r->height;
  m_state = 2;
  return IM_RTN_NOTHING;
}

void* CPopupScrnCap::OnRetake() {
  if (m_screen) m_screen->Release();
  // A failed retake leaves no picture. OnDraw and Finish both test for that, and an image capture
  // then ends as cancelled.
  m_screen = MakeScreenCapture();
  Redraw();
  return IM_RTN_NOTHING;
}

void CPopupScrnCap::Update(const MOUSEPKT& p) {
  m_px = p.x;
  m_py = p.y;
  RECT& s = g_selection;
  switch (m_state) {
    case 0:
      m_ax = m_px, m_ay = m_py;
      s = {m_px, m_py, m_px, m_py};
      // Returns before m_valid is set, because a single point is not yet a selection.
      return;
    case 1:
      // Sorting the corners lets the user drag in any direction: from (300, 200) to (120, 260)
      // gives left 120, top 200, right 300, bottom 260.
      s = {std::min(m_ax, m_px), std::min(m_ay, m_py), std::max(m_ax, m_px), std::max(m_ay, m_py)};
      break;
    default:
      m_ax = m_px, m_ay = m_py;
      // Right and bottom are inclusive, hence the -1: a width of 200 at x = 100 covers 100 to 299,
      // and Finish adds the 1 back.
      s = {m_px, m_py, m_px + m_fixedW - 1, m_py + m_fixedH - 1};
      break;
  }
  m_valid = true;
}

void CPopupScrnCap::Redraw() {
  if (m_window) Ctl()->CtlDraw();
}

void* CPopupScrnCap::OnMouse(const MOUSEPKT* p) {
  if (!p || m_answered) return IM_RTN_NOTHING;
  // Kept so that the keyboard can nudge the position or repeat it as a press.
  m_last = *p;
  m_seen = true;
  popup::SetCursor(WMCSR_NONE);
  switch (p->kind) {
    case MOUSE_LDOWN:
      if (m_state == 0) {
        // Update must run while the state is still 0, since only then does it put the anchor under
        // this press. In state 1 it would keep the anchor of an earlier event.
        Update(*p);
        Redraw();
        m_state = 1;
      } else {
        // The second press ends the capture. Releasing the button only updates the rectangle, so
        // both dragging and clicking twice work.
        Finish();
      }
      break;
    case MOUSE_LUP:
    case MOUSE_MOVE:
    case MOUSE_LDRAG:
      Update(*p);
      Redraw();
      break;
    case MOUSE_RDOWN:
      m_valid = false;
      Finish();
      break;
    default:
      break;
  }
  return IM_RTN_NOTHING;
}

void CPopupScrnCap::ZoomChanged() {
  // Also keeps the divisions below from meeting a zero when Page Down is pressed at zoom 1.
  m_zoom = std::clamp(m_zoom, 1, 9);
  // The higher the zoom, the less of the screen is shown: a radius of 80 at zoom 4 takes 20 pixels
  // to each side of the pointer.
  m_srcHalf = m_radius / m_zoom;
  m_dispHalf = m_zoom * ((m_zoom + m_dispHalf - 1) / m_zoom);
  Redraw();
}

void* CPopupScrnCap::OnKey(uint32_t key) {
  if (m_answered) return RtnBool(true);
  IMObject* wm = popup::Wm();
  switch (key) {
    case KEY_ENTER:
      if (m_seen) {
        // Enter acts as a left press at the last known position, so it sets the first corner and
        // later finishes, just as the button does.
        MOUSEPKT press = m_last;
        press.kind = MOUSE_LDOWN;
        OnMouse(&press);
      }
      break;
    case KEY_ESC:
      m_valid = false;
      Finish();
      break;
    case KEY_PAGEUP:
      ++m_zoom;
      ZoomChanged();
      break;
    case KEY_PAGEDOWN:
      --m_zoom;
      ZoomChanged();
      break;
    case KEY_UP:
    case KEY_DOWN:
    case KEY_LEFT:
    case KEY_RIGHT:
      if (m_seen) {
        // Moves the remembered position by one pixel, not the real pointer. The next mouse message
        // replaces it.
        m_last.x += key == KEY_LEFT ? -1 : key == KEY_RIGHT ? 1 : 0;
        m_last.y += key == KEY_UP ? -1 : key == KEY_DOWN ? 1 : 0;
        Update(m_last);
        Redraw();
      }
      break;
    case 'C':
      if (wm && AsBool(wm->Msg(MSG_WMgrIsShiftDown, 0)) && AsBool(wm->Msg(MSG_WMgrIsCtrlDown, 0))) OnRetake();
      break;
    default:
      if (key >= '1' && key <= '9') {
        m_zoom = static_cast<int32_t>(key - '0');
        ZoomChanged();
      }
      break;
  }
  return RtnBool(true);
}

void CPopupScrnCap::Finish() {
  if (m_answered) return;
  const RECT s = g_selection;
  // Two presses on the same column or row span no area and count as a cancel.
  if (s.left == s.right || s.top == s.bottom) m_valid = false;
  MSGS_CtlScrnCapDone done{SCRNCAP_CANCELLED, nullptr};
  if (m_valid && m_kind == SCRNCAP_RECT) {
    // The answer points at the shared selection, which outlives this popup but is cleared when the
    // next one is made.
    done = {SCRNCAP_RECT, &g_selection};
  } else if (m_valid) {
    const int32_t w = s.right - s.left + 1, h = s.bottom - s.top + 1;
    IImage* image =
        m_screen && w > 0 && h > 0 ? MakeImage(static_cast<uint32_t>(w), static_cast<uint32_t>(h)) : nullptr;
    if (image) {
      if (IDraw* draw = MakeDraw(image)) {
        const RECT dst{0, 0, w - 1, h - 1};
        MSGS_DrawImageRect copy{m_screen, &dst, &s};
        draw->Msg(MSG_DrawImageRect, MpPtr(&copy));
        draw->Release();
      }
      done = {SCRNCAP_IMAGE, image};
    }
  }
  // Set before the window closes, so that the destructor cannot send a second answer.
  m_answered = true;
  popup::CloseWindow(m_window);
  if (m_owner) {
    m_owner->Msg(MSG_CtlScrnCapDone, MpPtr(&done));
  } else if (done.result == SCRNCAP_IMAGE) {
    // The image passes to the owner with the answer. With no owner to take it, it is released
    // here.
    static_cast<IImage*>(done.value)->Release();
  }
}

void* CPopupScrnCap::OnDraw() {
  if (!m_fShown || !m_fLaidOut) return IM_RTN_NOTHING;
  auto* draw = static_cast<IDraw*>(Ctl()->CtlGetDraw());
  if (!draw) return IM_RTN_NOTHING;
  if (IMObject* wm = popup::Wm()) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(draw));
  draw->Clear();
  if (m_screen) {
    MSGS_DrawImage img{m_screen, 0, 0};
    draw->Msg(MSG_DrawImage, MpPtr(&img));
  }
  draw->SetPenColor(kBandColour);
  const RECT& s = g_selection;
  if (m_state == 0 || m_state == 1) {
    // In state 0 the anchor follows the pointer, so the cross marks the corner to come; in state 1
    // it marks the moving corner.
    MSGS_DrawXY at{m_state == 0 ? m_ax : m_px, m_state == 0 ? m_ay : m_py};
    draw->Msg(MSG_DrawCrossHair, MpPtr(&at));
  }
  if (m_state != 0) draw->Msg(MSG_DrawRect, MpPtr(&s));
  if (m_magnifier && m_screen) {
    const int32_t x = m_px, y = m_py, r = m_radius;
    draw->Msg(MSG_DrawSaveAll, 0);
    const RECT dst{x - m_dispHalf, y - m_dispHalf, x + m_dispHalf, y + m_dispHalf};
    const RECT src{x - m_srcHalf, y - m_srcHalf, x + m_srcHalf, y + m_srcHalf};
    MSGS_DrawImageRect zoom{m_screen, &dst, &src};
    draw->Msg(MSG_DrawImageRect, MpPtr(&zoom));
    draw->Msg(MSG_DrawUseSaveUnder, MpBool(true));
    MSGS_DrawCircle disc{x, y, r};
    draw->Msg(MSG_DrawFillCircle, MpPtr(&disc));
    draw->Msg(MSG_DrawUseSaveUnder, MpBool(false));
    draw->SetPenColor(0xFF000000u);
    MSGS_DrawCircleAA black{x, y, r, 2};
    draw->Msg(MSG_DrawCircleAA, MpPtr(&black));
    draw->SetPenColor(0xFF808080u);
    MSGS_DrawCircleAA grey{x, y, r, 0};
    draw->Msg(MSG_DrawCircleAA, MpPtr(&grey));
    // Half the side of the box around the magnified centre pixel, growing with the zoom: 2 at zoom
    // 4, 5 at zoom 9. The four lines run from this box to 2 pixels short of the circle.
    const int32_t a = (m_zoom + 1) / 2;
    draw->SetPenColor(kBandColour);
    const RECT mark{x - a, y - a, x + a, y + a};
    draw->Msg(MSG_DrawRect, MpPtr(&mark));
    draw->Line(x - a, y, x - r + 2, y);
    draw->Line(x + a, y, x + r - 2, y);
    draw->Line(x, y - a, x, y - r + 2);
    draw->Line(x, y + a, x, y + r - 2);
  }
  draw->SetMode(DRAW_MODE_SOURCE);
  draw->Msg(MSG_DrawPaintRect, 0);
  return IM_RTN_NOTHING;
}

IControl* MakePopupScrnCap(SCRNWINRTN kind, IMObject* owner, bool magnifier, IImage* screen) {
  auto* p = new (std::nothrow) CPopupScrnCap(kind, owner, magnifier, screen);
  if (!p) {
    if (screen) screen->Release();
    MSGS_CtlScrnCapDone done{SCRNCAP_CANCELLED, nullptr};
    if (owner) owner->Msg(MSG_CtlScrnCapDone, MpPtr(&done));
    return nullptr;
  }
  if (!p->Open()) {
    // Without the covering window there is nothing to pick from: the owner
    // hears once that the capture was cancelled.
    p->Cancel();
    p->Release();
    return nullptr;
  }
  return p->Ctl();
}
