// The prompt object and its floating window.
#include <algorithm>

#include "commands/CmdRcvrImpl.h"
#include "commands/CmdSettingsImpl.h"
#include "tarnc/MsgQueue.h"
#include "tarnc/MsgSend.h"
#include "tarnc/ScriptMgr.h"

using namespace cmdpeer;

namespace {

constexpr uint32_t kBackground = 60;  // palette entry
constexpr uint32_t kMessageColour = 0xFF0000FFu, kTextColour = 0xFF000000u, kBarColour = 0xFFFF0000u;
constexpr int32_t kDimTranslucent = 2;
constexpr int32_t kWindowLayer = 4;

}  // namespace

CCmdRcvr::CCmdRcvr() : CControl(nullptr, 0) {
  if (IMObject* tm = pgp[hTimeMgr]) {
    MSGS_TimeAdd t{this, MSG_TimerTick, kCloseMs, kTimer};
    tm->Msg(MSG_TimeAdd, MpPtr(&t));
    tm->Msg(MSG_TimePause, kTimer);
  }
}

CCmdRcvr::~CCmdRcvr() {
  if (IMObject* tm = pgp[hTimeMgr]) tm->Msg(MSG_TimeRemove, kTimer);
  // A draw still waiting in the queue must not reach the prompt any more.
  if (m_bDrawPosted)
    if (IMObject* q = pgp[hMsgQueue]) {
      MSGS_MQCancel r{this, MSG_CtlDraw};
      q->Msg(MSG_MQCancel, MpPtr(&r));
    }
  m_bMessage = false;
  Close();
  if (pgp[hCmdRcvr] == this) pgp[hCmdRcvr] = nullptr;
  if (m_ppOwnerRef && *m_ppOwnerRef == this) *m_ppOwnerRef = nullptr;
}

void* CCmdRcvr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(0x30002);
    case MSG_TimerTick:
      return OnTimerDue();
    case MSG_CmdMgrPrompt:
      return OnPrompt(MPARMPTR(const char16_t*));
    case MSG_CmdMgrEcho:
      return OnEcho(MPARMPTR(const char16_t*));
    case MSG_CmdMgrAlert:
      return OnMessage(MPARMPTR(const MSGS_CmdMgrNote*), false);
    case MSG_CmdMgrNote:
      return OnMessage(MPARMPTR(const MSGS_CmdMgrNote*), true);
    case MSG_CmdMgrClearNote:
      return OnClearNote();
    case MSG_CmdMgrProgress:
      return OnProgress(MPARMPTR(const int32_t*));
    case MSG_CmdMgrPlacePrompt:
      return OnPlace(MPARMPTR(const MSGS_CmdMgrPlacePrompt*), false);
    case MSG_CmdMgrMovePrompt:
      return OnPlace(MPARMPTR(const MSGS_CmdMgrPlacePrompt*), true);
    case MSG_CmdMgrOpenPrompt:
      Open();
      return IM_RTN_NOTHING;
    case MSG_CmdMgrHideTip:
      Close();
      return IM_RTN_NOTHING;
    case MSG_CmdMgrTrackPt2:
    case MSG_CmdMgrTrackPt3:
      return OnTrack(MPARMPTR(const MSGS_CmdMgrTrackPt*), idMsg == MSG_CmdMgrTrackPt3);
    case MSG_CmdMgrGetLastPt:
      // Callers that hand a point get a copy as well.
      if (auto* out = MPARMPTR(GPOINT3D*)) *out = m_ptLast;
      return &m_ptLast;
    case MSG_CmdMgrSetLastPt:
      if (const auto* p = MPARMPTR(const GPOINT3D*)) m_ptLast = *p;
      return IM_RTN_NOTHING;
    case MSG_CmdMgrShowPrompt:
      m_bSuppressed = false;
      Open();
      return IM_RTN_NOTHING;
    case MSG_CmdMgrHidePrompt:
      m_bSuppressed = true;
      Close();
      return IM_RTN_NOTHING;
    case MSG_CmdMgrEndNote: {
      if (!m_bMessage) return RtnInt(0);
      m_typed.clear();
      m_message.clear();
      m_bMessage = false;
      OnDraw();
      Close();
      return RtnInt(1);
    }
    case MSG_CmdMgrClearTyped:
      m_typed.clear();
      m_message.clear();
      m_bMessage = false;
      OnDraw();
      return IM_RTN_NOTHING;
    case MSG_CmdMgrKeepPrompt:
      m_bKeepOpen = true;
      return IM_RTN_NOTHING;
    case MSG_CtlDraw:
      m_bDrawPosted = false;
      return OnDraw();
    case MSG_CtlGetWindow:
      return m_pWin;
    case MSG_ScriptStart:
      return IM_RTN_NOTHING;
    default:
      break;
  }
  if ((idMsg & MSGC_MASK) == MSGC_CTL || (idMsg & MSGC_MASK) == MSGC_DBOBJ) MSGFWDBASE(CControl);
  return IM_RTN_NOTHING;
}

void* CCmdRcvr::OnPrompt(const char16_t* text) {
  // A script's live text stands for every prompt while it is set.
  const auto* live = reinterpret_cast<const char16_t*>(pgp[pLiveText]);
  m_prompt = live ? live : (text ? text : u"");
  m_readout.clear();
  m_bKeepOpen = false;
  DrawOrOpen();
  return IM_RTN_NOTHING;
}

void* CCmdRcvr::OnEcho(const char16_t* text) {
  m_typed = text ? text : u"";
  m_bMessage = false;
  m_bKeepOpen = true;
  DrawOrOpen();
  return IM_RTN_NOTHING;
}

void* CCmdRcvr::OnMessage(const MSGS_CmdMgrNote* r, bool plain) {
  if (!r) return IM_RTN_NOTHING;
  m_message = r->text ? r->text : u"";
  if (r->clear & 0xFFFFFFFFu) m_typed.clear();
  m_bMessage = true;
  m_bPlain = plain;
  m_bProgress = false;
  DrawOrOpen();
  return IM_RTN_NOTHING;
}

void* CCmdRcvr::OnClearNote() {
  if (!m_bMessage) return RtnInt(0);
  m_typed.clear();
  m_message.clear();
  m_bMessage = false;
  OnDraw();
  return RtnInt(1);
}

// One int is both the value and the total: the bar fills the width.
void* CCmdRcvr::OnProgress(const int32_t* value) {
  m_bProgress = m_bMessage = true;
  m_progress = m_progressTotal = value ? *value : 0;
  DrawOrOpen();
  return IM_RTN_NOTHING;
}

void* CCmdRcvr::OnPlace(const MSGS_CmdMgrPlacePrompt* r, bool onlyWithMessage) {
  if (!r) return IM_RTN_NOTHING;
  if (onlyWithMessage && (!m_bMessage || m_bSuppressed)) {
    m_x = r->x;
    m_y = r->y;
    return RtnInt(0);
  }
  int32_t pt[2] = {r->x, r->y};
  if (r->control) {
    MSGS_WMgrPoint s{r->control, pt};
    MsgSlot(hWinMgr, MSG_WMgrToScreen, MpPtr(&s));
  }
  m_x = pt[0];
  m_y = pt[1];
  if (!m_bSuppressed) Open();
  return onlyWithMessage ? RtnInt(1) : IM_RTN_NOTHING;
}

// The read-out follows the document's drawing-tools mode: 1 the point, 2
// (2-D only) the offset from the last input point; 0, 3, 4 none.
void* CCmdRcvr::OnTrack(const MSGS_CmdMgrTrackPt* r, bool is3d) {
  if (!r || !r->pt) return IM_RTN_NOTHING;
  const int32_t mode = r->doc ? AsInt(r->doc->Msg(MSG_DocFileGetToolMode, 0)) : 0;
  char16_t text[128] = {};
  if (mode == 1) {
    SvcStFormat(text, is3d ? u"z" : u"p", u"%1", &r->pt->x);
    m_readout = text;
  } else if (mode == 2 && !is3d) {
    const double d[2] = {r->pt->x - m_ptLast.x, r->pt->y - m_ptLast.y};
    SvcStFormat(text, u"p", u"@%1", d);
    m_readout = text;
  } else if (mode == 0 || (mode >= 2 && mode <= 4)) {
    m_readout.clear();
  }
  OnDraw();
  return IM_RTN_NOTHING;
}

void* CCmdRcvr::OnTimerDue() {
  if (m_pWin && !m_bMessage && !m_bKeepOpen) Close();
  return RtnInt(1);
}

void CCmdRcvr::DrawOrOpen() {
  if (!m_pWin) {
    Compose();
    Open();
    return;
  }
  // A script feeds all its keys in one run of the queue, each echoed here:
  // the open prompt is drawn once that run is over, with the line as it
  // then stands, where a draw for each key made a long line cost its
  // length at every key.
  if (AsBool(MsgSlot(hScriptMgr, MSG_ScriptIsRunning)) && PostDraw()) return;
  OnDraw();
}

bool CCmdRcvr::PostDraw() {
  if (m_bDrawPosted) return true;
  IMObject* q = pgp[hMsgQueue];
  if (!q) return false;
  MSGS_MQPost r{this, MSG_CtlDraw, 0, nullptr};
  if (AsU32(q->Msg(MSG_MQPost, MpPtr(&r))) != MQPOST_OK) return false;
  m_bDrawPosted = true;
  return true;
}

void CCmdRcvr::Open() {
  if (!m_fShown || m_bSuppressed) return;
  if (m_pWin) {
    int32_t at[2] = {m_x, m_y};
    m_pWin->Msg(MSG_WinMove, MpPtr(at));
  } else {
    auto* owner = static_cast<IControl*>(pgp[hActiveWin]);
    m_pWin = MakeWindow(WINTYPE_TOPMOST, owner, m_x, m_y, m_w, m_h, false, false);
    if (!m_pWin) return;  // no display
    Ctl()->CtlAttach(m_pWin);
    m_pWin->Msg(MSG_WinSetDim, kDimTranslucent);
    m_pWin->Msg(MSG_WinSetLayer, kWindowLayer);
    RECT inner{1, 1, m_w - 2, m_h - 2};
    Ctl()->CtlResize(&inner);
    MsgSlot(hWinMgr, MSG_WMgrSetHoverCtl, MpPtr(m_pWin));
    m_pWin->Msg(MSG_WinShowNoActivate, 0);
    CmdMgrFocus();
    MsgSlot(hCurCmd, MSG_CmdRestore);
    if (!m_pWin) return;  // the command's prompt may have closed it again
  }
  OnDraw();
  if (m_typed.empty()) {
    MSGS_TimeRestart t{kTimer, kCloseMs};
    MsgSlot(hTimeMgr, MSG_TimeRestart, MpPtr(&t));
  }
}

void CCmdRcvr::Close() {
  MsgSlot(hTimeMgr, MSG_TimePause, kTimer);
  if (!m_pWin || m_bMessage) return;
  IWindow* win = m_pWin;
  Ctl()->CtlDetach();
  m_pWin = nullptr;
  m_pWindow = nullptr;
  MsgSlot(hWinMgr, MSG_WMgrEndTooltip);
  win->WinClose();
}

void CCmdRcvr::Compose() {
  m_composed = m_bMessage ? m_message : m_prompt;
  m_composed += m_typed.empty() ? m_readout : m_typed;
}

void* CCmdRcvr::OnDraw() {
  Compose();
  auto* draw = static_cast<IDraw*>(m_pWin && m_fShown ? Ctl()->CtlGetDraw() : nullptr);
  if (!draw) return IM_RTN_NOTHING;
  const RECT rc = m_rcInner;
  draw->SetFillColor(kBackground);
  draw->FillRect(rc.left, rc.top, rc.right, rc.bottom);
  if (m_bProgress && m_bMessage) {
    const int32_t span = rc.right - rc.left - 7;
    const int32_t fill =
        m_progressTotal > 0 ? static_cast<int32_t>(int64_t{span} * m_progress / m_progressTotal) : 0;
    draw->SetFillColor(kBarColour);
    draw->FillRect(rc.left + 4, rc.top + 4, rc.left + 4 + fill, rc.bottom - 4);
  } else {
    MsgSlot(hWinMgr, MSG_WMgrSetDefaultFont, MpPtr(draw));
    draw->SetTextColor(m_bMessage && !m_bPlain ? kMessageColour : kTextColour);
    // No glyph of the line is narrower than a pixel: what lies beyond as
    // many characters as the box is wide is off the box. A line a script or
    // a paste feeds is drawn again at each of its keys; drawn whole, each key
    // cost the whole line and a long one stopped the window for minutes.
    const size_t fits = static_cast<size_t>(std::max(rc.right - rc.left, int32_t{0}));
    m_shown.assign(m_composed, 0, fits);
    MSGS_DrawText t{rc.left + 6, rc.top + 14, m_shown.c_str()};
    draw->Msg(MSG_DrawText, MpPtr(&t));
    // The caret follows the line's end, off the box when the line was cut.
    if (m_shown.size() == m_composed.size() &&
        MsgSlot(hWinMgr, MSG_WMgrGetFocusCtl) == static_cast<IMObject*>(this)) {
      SIZE size{0, 0};
      MSGS_DrawTextExtent e{m_shown.c_str(), &size};
      draw->Msg(MSG_DrawTextExtent, MpPtr(&e));
      draw->SetFillColor(kMessageColour);
      const int32_t x = rc.left + 6 + size.cx - 1;
      draw->FillRect(x, rc.top + 2, x, rc.bottom - 2);
    }
  }
  m_pWin->Msg(MSG_WinRefresh, 0);
  return IM_RTN_NOTHING;
}
