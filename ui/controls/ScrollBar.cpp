// The scroll bar: values, pressed state and the arrows' auto-repeat. The
// style manager lays out and paints the parts.
#include <new>

#include "controls/ScrollBarImpl.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"

namespace {

// Keeps a range, a position and a page size as doubles and moves the position by mouse.
// OnScrollMouse sends the packet to the style manager, which answers the part hit and is handed a
// pointer to the position. A press on an arrow steps at once and starts a timer whose ticks come
// back to OnTick for further steps; a press on the track moves by a page. The steps clamp, notify
// the target and redraw on their own, while other changes are redrawn and reported at the end of
// OnScrollMouse.
void TimeMsg(MSGID id, MPPTR mp) {
  if (IMObject* t = pgp[hTimeMgr]) t->Msg(id, mp);
}

void Capture(IMObject* ctl) {
  if (IMObject* w = pgp[hWinMgr]) w->Msg(MSG_WMgrCaptureCtl, MpPtr(ctl));
}

}  // namespace

CScrollBar::CScrollBar(IControl* parent, uint32_t id) : CControl(parent, id) {}

CScrollBar::~CScrollBar() {
  // A timer left behind would fire at a freed target.
  if (Repeating()) TimeMsg(MSG_TimeRemove, SCROLL_REPEAT_TIMER);
}

void* CScrollBar::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_SCROLLBAR);
    case MSG_CtlResize:
      return OnScrollResize(MPARMPTR(void*));
    case MSG_CtlMouse:
      return OnScrollMouse(MPARMPTR(MOUSEPKT*));
    case MSG_CtlDraw:
      return OnScrollDraw();
    case MSG_ScrollSetRange:
      return OnSetValue(&m_dRange, MPARMPTR(const double*), true);
    case MSG_ScrollSetPos:
      return OnSetValue(&m_dPos, MPARMPTR(const double*), true);
    // OnScrollDraw sends no page size, so a new one needs no redraw.
    case MSG_ScrollSetPage:
      return OnSetValue(&m_dPage, MPARMPTR(const double*), false);
    case MSG_ScrollSetRangeQuiet:
      return OnSetValue(&m_dRange, MPARMPTR(const double*), false);
    case MSG_ScrollGetPos:
      return OnGetValue(m_dPos, MPARMPTR(double*));
    case MSG_ScrollGetPage:
      return OnGetValue(m_dPage, MPARMPTR(double*));
    case MSG_TimerTick:
      return OnTick();
  }
  MSGFWDBASE(CControl);
}

void* CScrollBar::OnScrollResize(void* arg) {
  CControl::OnResize(arg);
  // A square bar counts as horizontal.
  m_fVertical = m_rcOuter.bottom - m_rcOuter.top > m_rcOuter.right - m_rcOuter.left;
  return IM_RTN_NOTHING;
}

void* CScrollBar::OnSetValue(double* field, const double* v, bool redraw) {
  if (!v) return IM_RTN_NOTHING;
  *field = *v;
  if (redraw) Redraw();
  return IM_RTN_NOTHING;
}

void* CScrollBar::OnGetValue(double v, double* out) {
  if (out) *out = v;
  return IM_RTN_NOTHING;
}

void CScrollBar::Redraw() { Msg(MSG_CtlChanged, MpBool(true)); }

void CScrollBar::Notify() {
  if (!m_pNotify) return;
  MSGS_ScrollChanged r{static_cast<int32_t>(DbId()), Bar()};
  m_pNotify->Msg(MSG_ScrollChanged, MpPtr(&r));
}

void* CScrollBar::OnScrollDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  IMObject* styles = pgp[hUIStyleMgr];
  if (!styles) return IM_RTN_NOTHING;
  // Position 25 in a range of 100 gives 0.25; a range of 0 or less gives 0 instead of a division
  // by zero.
  const double fraction = m_dRange > 0.0 ? m_dPos / m_dRange : 0.0;
  MSGS_UIStyleScrollBar r{this, m_nPressed, m_nPart, fraction};
  styles->Msg(MSG_UIStyleScrollBar, MpPtr(&r));
  return IM_RTN_NOTHING;
}

void* CScrollBar::OnScrollMouse(MOUSEPKT* pkt) {
  if (!pkt || !m_fShown) return IM_RTN_NOTHING;
  // Taken before the hit test, which gets a pointer to m_dPos; the comparison at the end then
  // shows whether the position moved.
  const double before = m_dPos;
  IMObject* styles = pgp[hUIStyleMgr];
  int32_t hit = UIS_SCROLL_NONE;
  if (styles) {
    MSGS_UIStyleScrollHit h{this, pkt, &m_dPos, m_dRange, static_cast<uint8_t>(m_fDragThumb)};
    hit = AsInt(styles->Msg(MSG_UIStyleScrollHit, MpPtr(&h)));
  }
  m_nPart = hit;
  m_nPressed = hit != UIS_SCROLL_NONE ? 1 : 0;
  int32_t kind = pkt->kind;
  // A release off the bar still ends the press: otherwise the capture and
  // the repeat would outlive the button.
  if (hit == UIS_SCROLL_OUTSIDE && kind != MOUSE_LUP) kind = MOUSE_LEAVE;
  bool redraw = false;
  bool acted = false;
  switch (kind) {
    case MOUSE_LDOWN:
      Capture(this);
      m_nPressed = 2;
      m_fDragThumb = m_nPart == UIS_SCROLL_THUMB;
      acted = true;
      switch (m_nPart) {
        case UIS_SCROLL_BACK:
          StartRepeatBack();
          break;
        case UIS_SCROLL_FORWARD:
          StartRepeatForward();
          break;
        case UIS_SCROLL_PAGEBACK:
          PageStep(false);
          break;
        case UIS_SCROLL_PAGEFORWARD:
          PageStep(true);
          break;
        default:
          // A press on the thumb takes no step, so the redraw below is still its job.
          acted = false;
          break;
      }
      break;
    case MOUSE_LUP:
      m_nPressed = 1;
      Capture(nullptr);
      m_fDragThumb = false;
      if (m_fRepeatBack) StopRepeatBack();
      if (m_fRepeatForward) StopRepeatForward();
      if (hit == UIS_SCROLL_OUTSIDE) m_nPart = 0, m_nPressed = 0;
      break;
    case MOUSE_MOVE:
      m_nPressed = 1;
      break;
    case MOUSE_LDRAG:
      redraw = m_fDragThumb;
      break;
    case MOUSE_LEAVE:
      // The repeat flags stay as they are, so an arrow held down keeps stepping while the pointer
      // is away.
      m_nPart = 0;
      m_nPressed = 0;
      m_fDragThumb = false;
      break;
    default:
      break;
  }
  // Moves within one part change neither value and cost no redraw.
  if (m_nPart != m_nLastPart || m_nPressed != m_nLastPressed) redraw = true;
  m_nLastPart = m_nPart;
  m_nLastPressed = m_nPressed;
  // The steps that acted have drawn and told the target already.
  if (redraw && !acted) {
    Redraw();
    if (m_dPos != before) Notify();
  }
  if (IMObject* w = pgp[hWinMgr]) w->Msg(MSG_WMgrSetCursor, WMCSR_ARROW);
  return IM_RTN_NOTHING;
}

void CScrollBar::StepBack() {
  m_dPos -= 1.0;
  // Written as a negated test so that NaN ends at 0 too, as does a step from 0.4 to -0.6.
  if (!(m_dPos > 0.0)) m_dPos = 0.0;
  m_nLastDir = 1;
  // The target is told before the redraw, so a position it sets in reply is already stored when
  // the redraw is asked for.
  Notify();
  Redraw();
}

void CScrollBar::StepForward() {
  m_dPos += 1.0;
  if (m_dPos > m_dRange) m_dPos = m_dRange;
  m_nLastDir = 2;
  Notify();
  Redraw();
}

void CScrollBar::StartRepeat(int32_t direction) {
  // Cleared so that the first tick of this press switches the timer from SCROLL_REPEAT_FIRST_MS to
  // SCROLL_REPEAT_NEXT_MS.
  m_fFastRepeat = false;
  MSGS_TimeAdd t{this, MSG_TimerTick, SCROLL_REPEAT_FIRST_MS, SCROLL_REPEAT_TIMER};
  TimeMsg(MSG_TimeAdd, MpPtr(&t));
  if (direction == 1) {
    StepBack();
  } else {
    StepForward();
  }
}

void CScrollBar::StartRepeatBack() {
  // Set before the timer and the step, because OnTick stops the timer when neither repeat flag is
  // set.
  m_fRepeatBack = true;
  StartRepeat(1);
}

void CScrollBar::StartRepeatForward() {
  m_fRepeatForward = true;
  StartRepeat(2);
}

void CScrollBar::StopRepeat() {
  m_fRepeatBack = m_fRepeatForward = false;
  Redraw();
  TimeMsg(MSG_TimeRemove, SCROLL_REPEAT_TIMER);
}

void CScrollBar::StopRepeatBack() { StopRepeat(); }
void CScrollBar::StopRepeatForward() { StopRepeat(); }

void CScrollBar::PageStep(bool forward) {
  // With no page size a page is an eighth of the range: 12.5 for a range of 100.
  const double step = m_dPage != 0.0 ? m_dPage : m_dRange / 8.0;
  m_dPos += forward ? step : -step;
  if (m_dPos > m_dRange) m_dPos = m_dRange;
  // Tested last, so a negative range leaves the position at 0 and not below it.
  if (!(m_dPos > 0.0)) m_dPos = 0.0;
  Notify();
  Redraw();
}

void* CScrollBar::OnTick() {
  // A tick that outlived its repeat stops the timer.
  if (!Repeating()) return RtnInt(0);
  // The first tick switches the timer to 16 ms. Restarting it on every tick
  // would double the interval, since the time manager moves the due time on
  // by one interval after each tick that answers 1.
  if (!m_fFastRepeat) {
    MSGS_TimeRestart r{SCROLL_REPEAT_TIMER, SCROLL_REPEAT_NEXT_MS};
    TimeMsg(MSG_TimeRestart, MpPtr(&r));
    m_fFastRepeat = true;
  }
  // m_nLastDir was set by the step StartRepeat took, so the ticks go on the same way.
  if (m_nLastDir == 1) {
    StepBack();
  } else {
    StepForward();
  }
  return RtnInt(1);
}

IScrollBarCtl* MakeScrollBar(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  auto* b = new (std::nothrow) CScrollBar(parent, id);
  if (!b) return nullptr;
  if (loc) b->Bar()->CtlSetLoc(loc);
  return b->Bar();
}

IControl* MakeScrollBarFromTemplate(const char16_t** cursor, IControl** parent) {
  return MakeFromHead(cursor, parent, MakeScrollBar);
}
