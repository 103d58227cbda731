// "DYNPAN": dragging the view with the left button: pan; zoom with Shift;
// roll, pitch and yaw with R, P and Y held. The wheel zooms about the
// mouse; Enter, Esc, '~' or the right button end it.
#include <cmath>
#include <new>

#include "commands/CmdSettingsImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "commands/view/ViewImpl.h"
#include "tarnc/MsgSend.h"

using namespace viewcmd;

namespace viewcmd {

// Turns left-button drags into changes of a drawing view, and serves the wheel and ending keys as
// well. A press records the canvas and its processor; each drag then reads the held keys to pick a
// mode, and a change of mode keeps the view, its information and the mouse as a new start.
// DragView works out the new view from that start without sending any message, and the command
// gives the result to the processor, then to the view, then has the canvas drawn. A drag without a
// press before it is ignored.
double DragZoomFactor(int32_t y0, int32_t y) {
  const double e = (y - y0) / 64.0;
  return e >= 0 ? 1 + e : 1 / (1 - e);
}

namespace {

// A full turn in radians: a drag across the whole device height or width turns the view once
// round.
constexpr double kTurn = 6.283185307;

// The vector comes in by value, so the axes kept at the start of the mode stay as they were.
GPOINT3D Turned(double angle, const GPOINT3D& axis, GPOINT3D v) {
  QROT q{};
  QRotDV(angle, &axis, &q);
  QRot(&q, &v);
  return v;
}

}  // namespace

// Starts from the current view and replaces only what the mode changes, so an unknown mode or an
// empty device returns the view as it is. Panning goes by the step since the last point, the other
// modes by the travel since the start.
GVIEW DragView(int32_t mode, const DragStart& s, POINT last, POINT mouse, const GVIEW& current) {
  GVIEW v = current;
  const GPVIEWINFO& i = s.info;
  switch (mode) {
    case kPan: {
      if (i.devWidth <= 0 || i.devHeight <= 0) break;
      // Pixels become world units: 8 pixels in a window 200 units wide on 800 pixels are 2 units.
      // The centre moves against the drag, so the drawing follows the mouse.
      const double dx = (mouse.x - last.x) * i.winWidth / i.devWidth;
      // Negated because device y grows downwards.
      const double dy = -((mouse.y - last.y) * i.winHeight / i.devHeight);
      v.centre.x -= i.xAxis.x * dx + i.yAxis.x * dy;
      v.centre.y -= i.xAxis.y * dx + i.yAxis.y * dy;
      v.centre.z -= i.xAxis.z * dx + i.yAxis.z * dy;
      break;
    }
    case kZoom: {
      // The factor applies to the starting size, so it does not build up from step to step. 32
      // pixels up give e = -0.5 and 1 / 1.5 = 0.667; back at the start it is 1.
      const double f = DragZoomFactor(s.mouse.y, mouse.y);
      v.width = s.view.width * f;
      v.height = s.view.height * f;
      break;
    }
    case kRoll: {
      // The angle swept round the window centre since the mode began. The turn is about the view
      // direction, which therefore stays the same.
      const double a0 = Angle(s.centre.x, s.centre.y, s.mouse.x, s.mouse.y);
      const double a = ANorm(a0 - Angle(s.centre.x, s.centre.y, mouse.x, mouse.y));
      v.up = Turned(a, s.view.direction, s.view.up);
      break;
    }
    case kPitch: {
      if (i.devHeight <= 0) break;
      // 150 pixels up on a device 600 high make a quarter turn. Direction and up turn together,
      // which keeps the angle between them.
      const double a = (s.mouse.y - mouse.y) * kTurn / i.devHeight;
      v.direction = Turned(a, i.xAxis, s.view.direction);
      v.up = Turned(a, i.xAxis, s.view.up);
      break;
    }
    case kYaw: {
      if (i.devWidth <= 0) break;
      const double a = (s.mouse.x - mouse.x) * kTurn / i.devWidth;
      v.direction = Turned(a, s.view.up, s.view.direction);
      break;
    }
  }
  return v;
}

// The release may destroy the command, so cmd is not touched after it.
void* DragKey(IMObject* cmd, uint32_t key) {
  if (key == 13 || key == 27 || key == u'~') cmd->Release();
  return RtnInt(1);
}

void WheelZoom(IGeoProc* gp, IMObject* canvas, const MOUSEPKT* p) {
  if (!gp || !p) return;
  const POINT at{p->x, p->y};
  // A value of exactly 0 zooms out. One step in and one out multiply to 0.9997, so they nearly
  // cancel.
  MSGS_GPZoomAt z{p->extra > 0 ? 0.707 : 1.414, &at};
  gp->Msg(MSG_GPZoomAt, MpPtr(&z));
  KeepView(canvas, gp);
  if (canvas) canvas->Msg(MSG_CtlDraw, 0);
}

void KeepView(IMObject* canvas, IGeoProc* gp) {
  auto* view = canvas ? static_cast<IMObject*>(canvas->Msg(MSG_CnvGetView, 0)) : nullptr;
  const auto* v = gp ? static_cast<const GVIEW*>(gp->Msg(MSG_GPGetView, 0)) : nullptr;
  if (!view || !v) return;
  // The view is handed a local copy, not a pointer into the processor's own record.
  GVIEW keep = *v;
  view->Msg(MSG_ViewSetState, MpPtr(&keep));
}

}  // namespace viewcmd

namespace {

bool KeyDown(uint32_t key) { return AsBool(MsgSlot(hWinMgr, MSG_WMgrIsKeyDown, MpU32(key))); }

// The canvas of a mouse event and its processor.
IMObject* CanvasOf(const MOUSEPKT* p) { return p ? static_cast<IMObject*>(p->target) : nullptr; }
IGeoProc* ProcOf(IMObject* canvas) {
  // The view's processor comes first; the canvas's own serves only when the view gives none.
  auto* view = static_cast<IMObject*>(MsgTo(canvas, MSG_CnvGetView));
  if (auto* gp = static_cast<IGeoProc*>(MsgTo(view, MSG_ViewGetGDraw))) return gp;
  return static_cast<IGeoProc*>(MsgTo(canvas, MSG_CnvGetGDraw));
}

class CCmdDynPan final : public CCmd {
 public:
  CCmdDynPan() : CCmd(CMDTYPE_VIEW) { fRepeatable = true; }
  ~CCmdDynPan() override { MsgSlot(hWinMgr, MSG_WMgrSetCursor, MpU32(WMCSR_ARROW)); }

  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        ReqPrompt(RscTextOr(412, u"Dynpan: Shift=zoom, R=roll, P=pitch, Y=yaw, F=forward"));
        return IM_RTN_NOTHING;
      case MSG_CmdMouse:
        return OnMouse(MPARMPTR(const MOUSEPKT*));
      case MSG_CmdKey:
        return DragKey(this, static_cast<uint32_t>(mp));
      default:
        if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
        return IM_RTN_NOTHING;
    }
  }

 private:
  void* OnMouse(const MOUSEPKT* p) {
    MsgSlot(hWinMgr, MSG_WMgrSetCursor, MpU32(WMCSR_HAND));
    if (!p) return IM_RTN_NOTHING;
    switch (p->kind) {
      case MOUSE_LDOWN:
        m_pCanvas = CanvasOf(p);
        m_pProc = ProcOf(m_pCanvas);
        m_last = POINT{p->x, p->y};
        // No mode has this value, so the first drag after a press always records a fresh start,
        // whatever keys are held.
        m_mode = -1;
        break;
      case MOUSE_LUP:
        m_mode = kPan;
        m_pCanvas = nullptr;
        break;
      case MOUSE_RDOWN:
        Release();
        break;
      case MOUSE_WHEEL:
        Wheel(p);
        break;
      case MOUSE_LDRAG:
        // Over another canvas the mouse position would not belong to the view being dragged.
        if (m_pCanvas && CanvasOf(p) == m_pCanvas && m_pProc) Drag(p);
        break;
      default:
        break;
    }
    return IM_RTN_NOTHING;
  }

  void Wheel(const MOUSEPKT* p) { WheelZoom(ProcOf(CanvasOf(p)), CanvasOf(p), p); }

  // The later test wins: Shift over Y over P over R.
  static int32_t ModeOfKeys() {
    int32_t mode = kPan;
    if (KeyDown('R')) mode = kRoll;
    if (KeyDown('P')) mode = kPitch;
    if (KeyDown('Y')) mode = kYaw;
    if (AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown))) mode = kZoom;
    return mode;
  }

  void Drag(const MOUSEPKT* p) {
    const auto* cur = static_cast<const GVIEW*>(m_pProc->Msg(MSG_GPGetView, 0));
    if (!cur) return;
    GPVIEWINFO info{};
    m_pProc->Msg(MSG_GPGetViewInfo, MpPtr(&info));
    const POINT mouse{p->x, p->y};
    const int32_t mode = ModeOfKeys();
    // Pressing or letting go of a key in mid-drag starts again from the view as it now is, so the
    // picture does not jump.
    if (mode != m_mode) {
      m_mode = mode;
      m_start.view = *cur;
      m_start.info = info;
      m_start.mouse = mouse;
      const RECT* r = static_cast<const RECT*>(MsgTo(m_pCanvas, MSG_CtlGetRect));
      m_start.centre = r ? POINT{(r->left + r->right) >> 1, (r->top + r->bottom) >> 1} : POINT{};
    }
    // Panning adds steps to the current view, so it needs the present scale and axes; the turning
    // modes keep those of their start.
    if (mode == kPan) m_start.info = info;
    GVIEW v = DragView(mode, m_start, m_last, mouse, *cur);
    m_pProc->Msg(MSG_GPSetView, MpPtr(&v));
    KeepView(m_pCanvas, m_pProc);
    MsgTo(m_pCanvas, MSG_CtlDraw);
    m_last = mouse;
  }

  int32_t m_mode = kPan;
  POINT m_last{};
  IMObject* m_pCanvas = nullptr;
  IGeoProc* m_pProc = nullptr;
  DragStart m_start{};
};

}  // namespace

IMObject* StartDynPan() { return new (std::nothrow) CCmdDynPan(); }
