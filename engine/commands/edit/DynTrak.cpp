// The dynamic tracker.
#include "tarne/DynTrak.h"

#include <algorithm>
#include <new>

#include "tarnc/MsgSend.h"
#include "tarne/Cmd.h"
#include "tarne/Dialogs.h"

namespace {

// Turns mouse moves, keys and dialog values into one transform for an owner. Input changes the
// position, angle or scale in m_st; Rebuild then computes the matrix afresh from them and sends
// the owner the whole state. A plain move sets the position, Shift the angle and Ctrl the scale.
// The tracker captures input when made and hands it back to the previous holder when destroyed.
constexpr double kKeyScale = 1.399999976158142;  // the single-precision 1.4

// Shared by every tracker, as the settings dialog shows them.
bool g_on = true;
bool g_snap = false;
double g_step = 0.26179938783333334;  // 15 degrees

bool Down(MSGID id) { return AsBool(MsgSlot(hWinMgr, id)); }

// The settings dialog that Insert opens.
IMObject* OpenDialog(IMObject* tracker) { return MakeDlgDynTrak(tracker); }

class CDynTrak : public IDynTrak {
 public:
  explicit CDynTrak(IMObject* owner) : m_pOwner(owner) {
    m_st.scale[0] = m_st.scale[1] = m_st.scale[2] = 1.0;
    TMIdentity(&m_st.matrix);
    m_pPrevInput = static_cast<IMObject*>(MsgSlot(hWinMgr, MSG_WMgrSetCapture, MpPtr(this)));
  }
  ~CDynTrak() override {
    // The dialog loses its owner before it is asked to end, so that closing it does not call back
    // into a tracker being destroyed.
    if (m_pDialog) {
      m_pDialog->Msg(MSG_DlgSetOwner, 0);
      m_pDialog->Msg(MSG_CtlReqDlgEnd, 0);
    }
    MsgSlot(hWinMgr, MSG_WMgrSetCapture, MpPtr(m_pPrevInput));
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdNotifyPt:
        return OnTrack(MPARMPTR(const MSGS_CmdNotifyPt*));
      case MSG_DTGetMatrix:
        return &m_st.matrix;
      case MSG_DTSetBase: {
        const auto* p = MPARMPTR(const GPOINT3D*);
        m_base = p ? *p : GPOINT3D{};
        Rebuild();
        return IM_RTN_NOTHING;
      }
      case MSG_DTSetScale:
        if (const auto* s = MPARMPTR(const double*)) SetScale(*s);
        Rebuild();
        return IM_RTN_NOTHING;
      case MSG_DTSetAngle:
        if (const auto* a = MPARMPTR(const double*)) m_st.angle = *a;
        Rebuild();
        return IM_RTN_NOTHING;
      case MSG_DTSetCursor: {
        const auto* p = MPARMPTR(const GPOINT3D*);
        // A point equal to the last tracked one is dropped without a rebuild, so the owner gets no
        // transform message for it.
        if (!p || (p->x == m_last.x && p->y == m_last.y && p->z == m_last.z)) return IM_RTN_NOTHING;
        m_st.cursor = *p;
        Rebuild();
        return IM_RTN_NOTHING;
      }
      case MSG_DTIsOn:
        return RtnBool(g_on);
      case MSG_DTDlgClosed:
        m_pDialog = nullptr;
        return IM_RTN_NOTHING;
      case MSG_DTSetStep:
        if (const auto* s = MPARMPTR(const double*)) g_step = *s;
        return IM_RTN_NOTHING;
      case MSG_DTSetSnap:
        g_snap = MPARMBOOL;
        return IM_RTN_NOTHING;
      case MSG_DTSetOn:
        g_on = MPARMBOOL;
        return IM_RTN_NOTHING;
      case MSG_CtlKey:
        return OnKey(static_cast<uint32_t>(mp));
      default:
        return IM_RTN_NOTHING;
    }
  }

 private:
  void SetScale(double s) { m_st.scale[0] = m_st.scale[1] = m_st.scale[2] = s; }

  // Base to the origin, scaled, turned about z, moved to the cursor.
  void Rebuild() {
    // Starts from identity each time, so rounding does not build up over many moves. With base
    // (2,0,0), scale 2, angle 0 and cursor (10,10,0), the point (3,0,0) becomes (1,0,0), then
    // (2,0,0), then (12,10,0).
    TMIdentity(&m_st.matrix);
    TMTran(&m_st.matrix, -m_base.x, -m_base.y, -m_base.z);
    TMScale(&m_st.matrix, m_st.scale[0], m_st.scale[1], m_st.scale[2]);
    TMRotXY(&m_st.matrix, m_st.angle);
    TMTran(&m_st.matrix, m_st.cursor.x, m_st.cursor.y, m_st.cursor.z);
    if (m_pOwner) m_pOwner->Msg(MSG_DTTransform, MpPtr(&m_st));
  }

  void ShowRotScale() {
    if (!m_pDialog) return;
    MSGS_DTRotScale r{m_st.scale, &m_st.angle};
    m_pDialog->Msg(MSG_DTShowRotScale, MpPtr(&r));
  }

  void* OnTrack(const MSGS_CmdNotifyPt* n) {
    if (!n || !n->pkt || !n->pt) return IM_RTN_NOTHING;
    const auto* noGrid = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrNoGrid]);
    // The angle is measured from the point before grid snapping when there is one, so it is not
    // limited to directions between grid points.
    const GPOINT3D raw = noGrid ? *noGrid : *n->pt;
    if (Down(MSG_WMgrIsShiftDown)) {
      // Equal points give no direction, so the former angle stays.
      if (raw.x != m_anchor.x || raw.y != m_anchor.y) {
        const GPOINT2D to{raw.x, raw.y};
        m_st.angle = Ang2Pts(&m_anchor, &to);
      }
      // Shift is tested before Ctrl, so holding both still turns; Ctrl then merely suspends the
      // snapping.
      if (g_snap && !Down(MSG_WMgrIsCtrlDown)) {
        m_st.angle = SignedRound(m_st.angle, g_step);
        m_st.mode = DTMODE_TURNED_SNAPPED;
      } else {
        m_st.mode = DTMODE_TURNED;
      }
      ShowRotScale();
    } else if (Down(MSG_WMgrIsCtrlDown)) {
      if (n->pkt->y != m_lastY) {
        // The limit keeps the factor between 0.2 and 1.8, so one move cannot bring the scale to
        // zero or flip its sign. Moving from y 200 to y 190 gives c = 10 and scales by 1.1.
        const int32_t c = std::clamp(m_lastY - n->pkt->y, -80, 80);
        SetScale(m_st.scale[0] * (100 + c) / 100.0);
      }
      ShowRotScale();
      m_st.mode = DTMODE_SCALED;
    } else {
      m_st.cursor = *n->pt;
      if (m_pDialog) m_pDialog->Msg(MSG_DTShowPoint, MpPtr(&m_st.cursor));
      // Follows plain moves and stays put under Shift or Ctrl, which makes it the pivot the angle
      // is measured from.
      m_anchor = GPOINT2D{raw.x, raw.y};
      m_st.mode = DTMODE_MOVED;
    }
    m_last = *n->pt;
    m_lastY = n->pkt->y;
    Rebuild();
    return IM_RTN_NOTHING;
  }

  void* OnKey(uint32_t key) {
    IMObject* focus = pgp[hFocusObj];
    // Keys count only when nothing or the application itself has the focus; otherwise 0 leaves
    // them to the focused object.
    if (focus && focus != pgp[hApplication]) return RtnInt(0);
    switch (key) {
      case KEY_UP:
        SetScale(m_st.scale[0] * kKeyScale);
        break;
      case KEY_DOWN:
        SetScale(m_st.scale[0] / kKeyScale);
        break;
      case KEY_LEFT:
        // Steps first and rounds after, so an angle set freely with the mouse lands on the step
        // grid with the first key press.
        m_st.angle = ANorm(SignedRound(m_st.angle + g_step, g_step));
        break;
      case KEY_RIGHT:
        m_st.angle = ANorm(SignedRound(m_st.angle - g_step, g_step));
        break;
      case KEY_INSERT:
        // One dialog per tracker: Insert is declined while it is open, and MSG_DTDlgClosed clears
        // the pointer so that it can open again.
        if (m_pDialog) return RtnInt(0);
        m_pDialog = OpenDialog(this);
        if (!m_pDialog) return RtnInt(0);
        m_pDialog->Msg(MSG_DTShowPoint, MpPtr(&m_st.cursor));
        ShowRotScale();
        m_pDialog->Msg(MSG_DTSetStep, MpPtr(&g_step));
        m_pDialog->Msg(MSG_DTSetSnap, MpBool(g_snap));
        m_pDialog->Msg(MSG_DTSetOn, MpBool(g_on));
        return RtnInt(1);
      default:
        return RtnInt(0);
    }
    ShowRotScale();
    Rebuild();
    if (m_pOwner) m_pOwner->Msg(MSG_CmdRestoreCsr, 0);
    return RtnInt(1);
  }

  IMObject* m_pOwner;
  IMObject* m_pDialog = nullptr;
  MSGS_DTTransform m_st{};
  GPOINT3D m_last{};
  GPOINT3D m_base{};
  GPOINT2D m_anchor{};
  int32_t m_lastY = 0;
  IMObject* m_pPrevInput = nullptr;
};

}  // namespace

IDynTrak* MakeDynTrak(IMObject* owner) { return new (std::nothrow) CDynTrak(owner); }
