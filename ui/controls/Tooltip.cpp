// The tooltip: a window of its own beside a control, with a text wrapped at
// 300 pixels, that hides when the session's display time is over or the
// window manager ends hover help.
#include <new>

#include "controls/TooltipImpl.h"
#include "tarnc/MsgQueue.h"
#include "tarnc/TimeMgr.h"
#include "tarnw/Draw.h"
#include "tarnw/ScrollBar.h"
#include "tarnw/SessionMgr.h"
#include "tarnw/WinMgr.h"

namespace {

constexpr uint32_t kFillColour = 52, kTooltipPenColour = 53, kTooltipTextColour = 54;
constexpr int32_t kLayer = 2;

// The tooltip whose display time runs on timer 2.
CTooltip* g_timerOwner = nullptr;

IMObject* Wm() { return pgp[hWinMgr]; }

void SelectUIFont(IMObject* draw) {
  if (IMObject* wm = Wm(); wm && draw) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(draw));
}

int32_t ShowMs() {
  IMObject* sess = pgp[hSessionMgr];
  const auto* rec = sess ? static_cast<const SESSSETTINGS*>(sess->Msg(MSG_SessGetSettings, 0)) : nullptr;
  if (!rec) return TOOLTIP_SHOW_MS;
  return rec->ttShowMs > 0 ? rec->ttShowMs : 0;
}

void ReleaseCaptureOf(IMObject* holder) {
  IMObject* wm = Wm();
  if (wm && wm->Msg(MSG_WMgrGetCaptureCtl, 0) == holder) wm->Msg(MSG_WMgrCaptureCtl, 0);
}

// True while the time manager holds timer 2 for the tooltip.
bool TimerRuns(IMObject* tip) {
  struct Finder : IMObject {
    void* Msg(MSGDISPATCH) override {
      const auto* t = reinterpret_cast<const MSGS_TimeEnumItem*>(mp);
      if (idMsg == MSG_TimeEnumItem && t && t->id == TOOLTIP_TIMER && t->target == tip) found = true;
      return RtnInt(1);
    }
    IMObject* tip = nullptr;
    bool found = false;
  } f;
  f.tip = tip;
  if (IMObject* tm = pgp[hTimeMgr]) tm->Msg(MSG_TimeEnum, MpPtr(&f));
  return f.found;
}

void StartTimer(IMObject* tip) {
  if (IMObject* tm = pgp[hTimeMgr]) {
    MSGS_TimeAdd t{tip, MSG_TimerTick, static_cast<uint32_t>(ShowMs()), TOOLTIP_TIMER};
    tm->Msg(MSG_TimeAdd, MpPtr(&t));
  }
}

}  // namespace

CTooltip::CTooltip(const char16_t* text) : CControl(nullptr, 999), m_pText(MakeStr()) {
  if (m_pText && text) m_pText->Msg(MSG_StrSet, MpPtr(text));
}

CTooltip::~CTooltip() {
  if (g_timerOwner == this) {
    g_timerOwner = nullptr;
    if (IMObject* tm = pgp[hTimeMgr]) tm->Msg(MSG_TimeRemove, MpU32(TOOLTIP_TIMER));
  }
  if (IMObject* q = pgp[hMsgQueue]) {
    MSGS_MQCancel c{this, 0};
    q->Msg(MSG_MQCancel, MpPtr(&c));
  }
  if (pgp[hTooltip] == this) pgp[hTooltip] = nullptr;
  if (m_pText) m_pText->Release();
  m_pText = nullptr;
  ReleaseCaptureOf(this);
}

void* CTooltip::Msg(MSGDISPATCH) {
  const auto hold = MRef<IMObject>::Share(this);
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_TOOLTIP);
    case MSG_TimerTick:
      return OnTick();
    case MSG_CtlFindXY:
      return this;
    case MSG_CtlDraw:
      return OnTipDraw();
    case MSG_CtlHideTooltip:
      return OnHide();
    case MSG_CtlKeepTooltip:
      m_fKeep = true;
      return IM_RTN_NOTHING;
  }
  if (idMsg >= MSGC_DBOBJ && idMsg <= MSGC_DBOBJ + 0xFF) return CDbObject::Msg(idMsg, mp);
  if (idMsg >= MSGC_CTL && idMsg <= MSGC_CTL + 0xFF) MSGFWDBASE(CControl);
  return IM_RTN_NOTHING;
}

void CTooltip::Open(IControl* control, int32_t x, int32_t y) {
  IMObject* draw = control->CtlGetDraw();
  SelectUIFont(draw);
  m_pOwnerWin = control->CtlGetWindow();
  int32_t pt[2] = {x, y};
  if (IMObject* wm = Wm()) {
    MSGS_WMgrPoint r{control, pt};
    wm->Msg(MSG_WMgrToScreen, MpPtr(&r));
  }
  m_x = pt[0];
  m_y = pt[1];
  const char16_t* text = m_pText ? m_pText->StrPtr() : u"";
  SIZE size{0, 0};
  if (draw) {
    MSGS_DrawTextExtent ext{text, &size};
    draw->Msg(MSG_DrawTextExtent, MpPtr(&ext));
  }
  int32_t w = size.cx, h = size.cy;
  if (w > TOOLTIP_WRAP_WIDTH) {
    m_fWrap = true;
    w = TOOLTIP_WRAP_WIDTH;
    MSGS_DrawTextRunExtent run{TOOLTIP_WRAP_WIDTH, text};
    h = (draw ? AsInt(draw->Msg(MSG_DrawTextRunExtent, MpPtr(&run))) : 0) + 4;
  }
  m_w = w + 16;
  m_h = 4 + static_cast<int32_t>(1.3 * h);
  m_window = MakeWindow(WINTYPE_TOOLTIP, control, m_x - 4, m_y - 4, m_w, m_h, false, false);
  if (m_window) {
    // The window's child list takes the maker's reference; the slot gets
    // one of its own.
    m_window->DbAppend(this);
    Msg(MSG_CtlParentChanged, 0);
    m_window->Msg(MSG_WinSetLayer, static_cast<MPPTR>(kLayer));
    m_window->Msg(MSG_WinShowNoActivate, 0);
    m_window->Msg(MSG_WinOpen, 0);
    AddRef();
  }
  // Without a window (no display) the maker's reference becomes the slot's:
  // the tooltip still keeps its text and display time, and shows nothing.
  pgp[hTooltip] = this;
  StartTimer(this);
  g_timerOwner = this;
}

void* CTooltip::OnTick() {
  m_fKeep = false;
  // Answering 0 ends the timer: the display time runs once.
  if (g_timerOwner == this) g_timerOwner = nullptr;
  if (IMObject* q = pgp[hMsgQueue]) {
    MSGS_MQPost post{this, MSG_CtlHideTooltip, 0, nullptr};
    q->Msg(MSG_MQPost, MpPtr(&post));
  }
  return RtnInt(0);
}

void* CTooltip::OnHide() {
  if (!m_fKeep) {
    Hide();
    return IM_RTN_NOTHING;
  }
  // The window manager removes timer 2 before it asks the tooltip to hide;
  // a kept tooltip would then never see its display time end.
  if (g_timerOwner == this && !TimerRuns(this)) StartTimer(this);
  return IM_RTN_NOTHING;
}

void CTooltip::Hide() {
  const bool inSlot = pgp[hTooltip] == this;
  if (inSlot) pgp[hTooltip] = nullptr;
  ReleaseCaptureOf(this);
  IWindow* win = m_window;
  m_window = nullptr;
  m_pOwnerWin = nullptr;
  if (win) win->WinClose();
  // The slot's reference goes last; the caller's hold keeps the object
  // until its handler returns.
  if (inSlot) Release();
}

void TooltipForgetOwner(IMObject* gone) {
  if (IMObject* slot = pgp[hTooltip]; slot && slot != gone)
    if (auto* tip = dynamic_cast<CTooltip*>(slot)) tip->ForgetOwner(gone);
}

void CTooltip::ForgetOwner(IMObject* gone) {
  if (gone && gone == m_pOwnerWin) Dismiss();
}

void CTooltip::Dismiss() {
  const auto hold = MRef<IMObject>::Share(this);
  m_fKeep = false;
  Hide();
}

void* CTooltip::OnTipDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  const RECT& rc = m_rcOuter;
  draw->Msg(MSG_DrawSetFillColor, MpU32(kFillColour));
  draw->Msg(MSG_DrawSetPenColor, MpU32(kTooltipPenColour));
  draw->Msg(MSG_DrawSetTextColor, MpU32(kTooltipTextColour));
  draw->Msg(MSG_DrawFillRect, MpPtr(&rc));
  draw->Msg(MSG_DrawRect, MpPtr(&rc));
  SelectUIFont(draw);
  const char16_t* text = m_pText ? m_pText->StrPtr() : u"";
  if (m_fWrap) {
    const RECT inner{rc.left + 8, rc.top + 2, rc.right - 8, rc.bottom - 2};
    MSGS_DrawTextRun run{&inner, text};
    draw->Msg(MSG_DrawTextRun, MpPtr(&run));
  } else {
    MSGS_DrawText line{rc.left + 8, rc.top + (rc.bottom - rc.top) - 6, text};
    draw->Msg(MSG_DrawText, MpPtr(&line));
  }
  draw->Msg(MSG_DrawPaintRect, 0);
  return IM_RTN_NOTHING;
}

IControl* MakeTooltip(IControl* control, int32_t x, int32_t y, const char16_t* text) {
  if (!control || !text || !*text) return nullptr;
  if (IMObject* wm = Wm()) wm->Msg(MSG_WMgrEndTooltip, 0);
  if (IMObject* old = pgp[hTooltip]) {
    auto* tip = dynamic_cast<CTooltip*>(old);
    if (!tip) return nullptr;  // another kind of tooltip is registered
    // A kept tooltip would never hide once its timer is taken over: the new
    // one takes its place at once.
    tip->Dismiss();
  }
  auto* tip = new (std::nothrow) CTooltip(text);
  if (!tip) return nullptr;
  tip->Open(control, x, y);
  return tip->Ctl();
}
