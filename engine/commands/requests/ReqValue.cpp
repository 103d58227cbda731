// The value requests: numbers, distances, texts and windows.
#include <algorithm>
#include <cmath>
#include <string>

#include "commands/CmdSettingsImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/GeoProc.h"

using namespace cmdpeer;

namespace {

// Collects one value for the command that asked and hands it back as a reply message. Msg routes
// typed lines, points, mouse input and cancels to handlers, which either finish through ReplyWith
// or leave the request waiting. Typed numbers and distances pass through the command manager's
// scanner; distances and windows also start nested point requests, whose points come back through
// Msg and move m_stage on. Numbers, distances and texts are stored at file level, while a window
// stays in its request. ReplyWith releases the request, so a handler must not touch members after
// calling it.
enum : int32_t { kRightDown = 4 };

// One value per kind, valid until the next request of that kind.
double g_dbl = 0, g_brng = 0, g_awid = 0, g_dist = 0;
int32_t g_int = 0;
// The text answer outlives the request's members: the reply is sent as the
// request goes.
std::u16string g_text;

constexpr ReqNumberKind kReqInt{MSG_CmdInt, SCANEXPR_INT, 1, nullptr};
constexpr ReqNumberKind kDbl{MSG_CmdDbl, SCANEXPR_NUMBER, 1, &g_dbl};
// The scanned angle is in degrees and the reply in radians: 90 * 3.141592654 / 180 gives about
// 1.5708.
constexpr ReqNumberKind kReqBrng{MSG_CmdBrng, SCANEXPR_BRNG, kDegToRad, &g_brng};
constexpr ReqNumberKind kReqAWid{MSG_CmdAWid, SCANEXPR_AWID, 1, &g_awid};

// True means the command manager took the line as a transparent command, so it is no answer and
// the request goes on waiting.
bool RanTransparent(const char16_t* line) {
  return AsBool(MsgSlot(hCmdMgr, MSG_CmdMgrRunTransCmd, MpPtr(line)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Numbers

CCmdReqNumber::CCmdReqNumber(const ReqNumberKind& kind) : CCmdRequest(), m_kind(kind) { fRepeatable = false; }
// Runs before the base destructor, which answers the asker, so the script manager gets its resume
// message first.
CCmdReqNumber::~CCmdReqNumber() { MsgSlot(hScriptMgr, MSG_ScriptResume); }

// The base keeps a reference to the kind, not a copy, so the constants passed here need static
// storage.
CCmdReqInt::CCmdReqInt() : CCmdReqNumber(kReqInt) {}
CCmdReqDbl::CCmdReqDbl() : CCmdReqNumber(kDbl) {}
CCmdReqBrng::CCmdReqBrng() : CCmdReqNumber(kReqBrng) {}
CCmdReqAWid::CCmdReqAWid() : CCmdReqNumber(kReqAWid) {}

void* CCmdReqNumber::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdText:
      return OnText(MPARMPTR(const char16_t*));
    case MSG_CmdMouse: {
      const auto* pkt = MPARMPTR(const MOUSEPKT*);
      if (pkt && pkt->kind == kRightDown) ReplyWith(MSG_CmdBreak, 0);
      return IM_RTN_NOTHING;
    }
    case MSG_CmdBreak:
    case MSG_CmdAbort:
      ReplyWith(idMsg, 0);
      return IM_RTN_NOTHING;
    // These go on to the asker, so the MSG_CmdRestore sent when the request starts reaches the
    // command that wants the number.
    case MSG_CmdRestore:
    case MSG_CmdGetDynEnt:
    case MSG_CmdDrawCsr:
      return MsgTo(m_pAsker, idMsg, mp);
    case MSG_CmdCanRepeat:
    case MSG_CmdSpaceIsEnter:
      return RtnBool(false);
    case MSG_CmdPassColor:
    case MSG_CmdWantsRButton:
      return RtnBool(true);
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

// A null line is scanned as empty text. A scan result of 0 or less ends the request with a break,
// unless the scanner flagged an overflow: then the request stays current and prompts again.
void* CCmdReqNumber::OnText(const char16_t* line) {
  if (line && RanTransparent(line)) return IM_RTN_NOTHING;
  const char16_t* p = line ? line : u"";
  double d = 0;
  int32_t i = 0;
  const bool isInt = m_kind.mode == SCANEXPR_INT;
  // The output pointer has to match the mode, an int32_t for the integer scan and a double for the
  // others.
  MSGS_CmdMgrScanExpr s{&p, m_kind.mode, 0, isInt ? static_cast<void*>(&i) : &d, 1, 0, nullptr};
  if (AsInt(MsgSlot(hCmdMgr, MSG_CmdMgrScanExpr, MpPtr(&s))) <= 0) {
    if (s.overflow)
      ReqRefuseOverflow(this);
    else
      ReplyWith(MSG_CmdBreak, 0);
  } else if (isInt) {
    g_int = i;
    // The integer travels in the parameter itself, not behind a pointer; kReqInt has null storage
    // and must not reach the branch below.
    ReplyWith(m_kind.reply, static_cast<MPPTR>(static_cast<intptr_t>(g_int)));
  } else {
    *m_kind.storage = d * m_kind.scale;
    ReplyWith(m_kind.reply, MpPtr(m_kind.storage));
  }
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Distances

CCmdReqDist::CCmdReqDist() : CCmdRequest() {
  fRepeatable = false;
  // The member initialisers have already run, so a message arriving from the nested point request
  // finds m_stage at 0.
  CmdMgrRunCmd(u"$REQPT2");
}
CCmdReqDist::~CCmdReqDist() { MsgSlot(hScriptMgr, MSG_ScriptResume); }

void* CCmdReqDist::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdGPoint2:
      return OnPoint(MPARMPTR(const GPOINT2D*));
    // A plain number is accepted as the distance at either stage. It is copied to g_dist because
    // the sender's pointer need not outlast this message.
    case MSG_CmdDbl:
      if (const auto* d = MPARMPTR(const double*)) {
        g_dist = *d;
        ReplyWith(MSG_CmdDist, MpPtr(&g_dist));
      } else {
        ReplyWith(MSG_CmdBreak, 0);
      }
      return IM_RTN_NOTHING;
    case MSG_CmdText:
      return OnText(MPARMPTR(const char16_t*));
    case MSG_CmdRestore:
      return OnRestore();
    case MSG_CmdDrawCsr:
      return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
    case MSG_CmdBreak:
    case MSG_CmdAbort:
      ReplyWith(idMsg, 0);
      return IM_RTN_NOTHING;
    case MSG_CmdGetDynEnt:
      return MsgTo(m_pAsker, idMsg, mp);
    case MSG_CmdCanRepeat:
    case MSG_CmdSpaceIsEnter:
    case MSG_CmdWantsRButton:
      return RtnBool(false);
    case MSG_CmdPassColor:
      return RtnBool(true);
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

// The first point is kept and a second one asked for; the second ends the request. Points (0, 0)
// and (3, 4) answer 5. A null point ends it with a break at either stage.
void* CCmdReqDist::OnPoint(const GPOINT2D* pt) {
  if (!pt) {
    ReplyWith(MSG_CmdBreak, 0);
  } else if (m_stage == 0) {
    m_first = GPOINT3D{pt->x, pt->y, 0};
    // Set before the nested request starts, so that prompts and cursor drawing during its start
    // already belong to the second point.
    m_stage = 1;
    CmdMgrRunCmd(u"$REQPT2");
  } else {
    g_dist = Dist2Pts(m_first.x, m_first.y, pt->x, pt->y);
    ReplyWith(MSG_CmdDist, MpPtr(&g_dist));
  }
  return IM_RTN_NOTHING;
}

void* CCmdReqDist::OnText(const char16_t* line) {
  if (line && RanTransparent(line)) return IM_RTN_NOTHING;
  const char16_t* p = line ? line : u"";
  double d = 0;
  MSGS_CmdMgrScanExpr s{&p, SCANEXPR_DIST, 0, &d, 1, 0, nullptr};
  if (AsInt(MsgSlot(hCmdMgr, MSG_CmdMgrScanExpr, MpPtr(&s))) <= 0) {
    if (s.overflow)
      ReqRefuseOverflow(this);
    else
      ReplyWith(MSG_CmdBreak, 0);
  } else {
    g_dist = d;
    ReplyWith(MSG_CmdDist, MpPtr(&g_dist));
  }
  return IM_RTN_NOTHING;
}

// Until the first point is known the asker's own prompt stands; after that the request shows its
// own.
void* CCmdReqDist::OnRestore() {
  CmdMgrFocus();
  if (m_stage == 0) return MsgTo(m_pAsker, MSG_CmdRestore, 0);
  CmdMgrPrompt(RscTextOr(481, u"Distance to point:"));
  CmdMgrUpdate();
  return IM_RTN_NOTHING;
}

// Draws a crosshair while the first point is open, then a line from that point to the cursor.
void* CCmdReqDist::OnDrawCsr(const MSGS_CmdDrawCsr* r) {
  if (!r || !r->gdraw || !r->pt) return IM_RTN_NOTHING;
  if (m_stage == 0) {
    r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
  } else {
    MSGS_GPLineCsr l{&m_first, r->pt};
    r->gdraw->Msg(MSG_GPLineCsr, MpPtr(&l));
  }
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Texts

CCmdReqText::CCmdReqText(bool lineMode) : CCmdRequest(), m_bLineMode(lineMode) {
  fRepeatable = false;
  if (lineMode) MsgSlot(hScriptMgr, MSG_ScriptSetRaw, MpBool(true));
  MsgSlot(hCmdMgr, MSG_CmdMgrClearTyped);
  // OnMouse reads 0 as "no answer set yet" and passes mouse input to the asker only then.
  m_idReply = 0;
}
CCmdReqText::~CCmdReqText() {
  MsgSlot(hScriptMgr, MSG_ScriptSetRaw, MpBool(false));
  MsgSlot(hScriptMgr, MSG_ScriptResume);
}

void* CCmdReqText::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdText:
    case MSG_ScriptRunText:
      return OnText(MPARMPTR(const char16_t*));
    case MSG_CmdMouse:
      return OnMouse(MPARMPTR(MOUSEPKT*));
    case MSG_CmdBreak:
    case MSG_CmdAbort:
      // A break is turned into an abort here, whereas the right button in OnMouse answers with a
      // break.
      ReplyWith(MSG_CmdAbort, 0);
      return IM_RTN_NOTHING;
    case MSG_CmdRestore:
      if (m_pAsker) m_pAsker->Msg(MSG_CmdRestore, 0);
      MsgSlot(hCmdMgr, MSG_CmdMgrKeepPrompt);
      return IM_RTN_NOTHING;
    case MSG_CmdGetDynEnt:
    case MSG_CmdTypedText:
      return MsgTo(m_pAsker, idMsg, mp);
    case MSG_CmdCanRepeat:
      return RtnBool(false);
    case MSG_CmdSpaceIsEnter:
      // In word mode a blank acts as Enter; in line mode it is part of the text.
      return RtnBool(!m_bLineMode);
    case MSG_CmdPassColor:
    case MSG_CmdWantsRButton:
      return RtnBool(true);
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

// A script variable's reference is answered with the variable's text, as a
// value: nothing of it is run.
void* CCmdReqText::OnText(const char16_t* text) {
  // Raw mode goes off before the variable is expanded and the asker answered, not just in the
  // destructor.
  MsgSlot(hScriptMgr, MSG_ScriptSetRaw, MpBool(false));
  g_text = text ? text : u"";
  // At least one character must stand between the brackets: "$(V)" has 4 and is looked up, "$()"
  // has 3 and is answered as typed.
  if (g_text.size() > 3 && g_text.compare(0, 2, u"$(") == 0 && g_text.back() == u')') {
    // A null result leaves the typed reference itself as the answer.
    if (const auto* v =
            static_cast<const char16_t*>(MsgSlot(hScriptMgr, MSG_ScriptExpandVar, MpPtr(g_text.c_str()))))
      g_text = v;
  }
  ReplyWith(MSG_CmdText, MpPtr(g_text.c_str()));
  return IM_RTN_NOTHING;
}

void* CCmdReqText::OnMouse(MOUSEPKT* pkt) {
  if (!pkt) return IM_RTN_NOTHING;
  if (pkt->kind == kRightDown) {
    ReplyWith(MSG_CmdBreak, 0);
    return IM_RTN_NOTHING;
  }
  if (m_idReply == 0 && m_pAsker) return m_pAsker->Msg(MSG_CmdMouse, MpPtr(pkt));
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Windows

CCmdReqWin::CCmdReqWin(bool is3d) : CCmdRequest(), m_b3d(is3d) {
  fRepeatable = false;
  CmdMgrRunCmd(is3d ? u"$REQPT3" : u"$REQPT2");
}
CCmdReqWin::~CCmdReqWin() { MsgSlot(hScriptMgr, MSG_ScriptResume); }

void* CCmdReqWin::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdGPoint2:
      // A point of the other dimension is not taken as a corner; it goes to the base class.
      if (m_b3d) break;
      if (const auto* p = MPARMPTR(const GPOINT2D*)) return OnPoint(GPOINT3D{p->x, p->y, 0});
      return IM_RTN_NOTHING;
    case MSG_CmdGPoint3:
      if (!m_b3d) break;
      if (const auto* p = MPARMPTR(const GPOINT3D*)) return OnPoint(*p);
      return IM_RTN_NOTHING;
    case MSG_CmdRestore:
      return OnRestore();
    case MSG_CmdDrawCsr:
      return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
    case MSG_CmdBreak:
    case MSG_CmdAbort:
      ReplyWith(idMsg, 0);
      return IM_RTN_NOTHING;
    case MSG_CmdGetDynEnt:
      return MsgTo(m_pAsker, idMsg, mp);
    case MSG_CmdCanRepeat:
    case MSG_CmdSpaceIsEnter:
    case MSG_CmdWantsRButton:
      return RtnBool(false);
    case MSG_CmdPassColor:
      return RtnBool(true);
    default:
      break;
  }
  return CCmd::Msg(idMsg, mp);
}

void* CCmdReqWin::OnPoint(const GPOINT3D& pt) {
  // The cursor's shape depends on m_stage, so it is erased before the stage changes.
  MsgSlot(hDocMgr, MSG_DMgrEraseCsrAll, MpBool(false));
  if (m_stage == 1) {
    m_c[0] = pt;
    // Must precede the nested request and the restore below, which picks the opposite corner
    // prompt by this stage.
    m_stage = 2;
    CmdMgrRunCmd(m_b3d ? u"$REQPT3" : u"$REQPT2");
    Msg(MSG_CmdRestore, 0);
    return IM_RTN_NOTHING;
  }
  m_c[1] = pt;
  // The corners may come in any order: (5, 1) and (2, 7) give lo (2, 1) and hi (5, 7). In 2-D both
  // z values are 0.
  const GPOINT3D lo{std::min(m_c[0].x, m_c[1].x), std::min(m_c[0].y, m_c[1].y), std::min(m_c[0].z, m_c[1].z)};
  const GPOINT3D hi{std::max(m_c[0].x, m_c[1].x), std::max(m_c[0].y, m_c[1].y), std::max(m_c[0].z, m_c[1].z)};
  if (m_b3d) {
    m_win3 = GWIN3{lo, hi};
    ReplyWith(MSG_CmdGWin3, MpPtr(&m_win3));
  } else {
    m_win2 = GWIN2{lo.x, lo.y, hi.x, hi.y};
    ReplyWith(MSG_CmdGWin2, MpPtr(&m_win2));
  }
  return IM_RTN_NOTHING;
}

void* CCmdReqWin::OnRestore() {
  CmdMgrFocus();
  if (m_stage == 1) return MsgTo(m_pAsker, MSG_CmdRestore, 0);
  CmdMgrPrompt(RscTextOr(408, u"Opposite corner:"));
  CmdMgrUpdate();
  return IM_RTN_NOTHING;
}

void* CCmdReqWin::OnDrawCsr(const MSGS_CmdDrawCsr* r) {
  if (!r || !r->pt) return IM_RTN_NOTHING;
  // The processor in hCsrGDraw takes precedence; the packet's own is the fallback.
  auto* gp = pgp[hCsrGDraw] ? static_cast<IGeoProc*>(pgp[hCsrGDraw]) : r->gdraw;
  if (!gp) return IM_RTN_NOTHING;
  const GPOINT3D& c = *r->pt;
  if (m_stage == 1) {
    gp->Msg(m_b3d ? MSG_GPXHCsr3 : MSG_GPXHCsr2, MpPtr(r->pt));
  } else if (!m_b3d) {
    // The first corner is repeated to close the outline: corner (1, 1) and cursor (4, 3) give (1,
    // 1), (4, 1), (4, 3), (1, 3), (1, 1).
    const GPOINT2D pts[5] = {
        {m_c[0].x, m_c[0].y}, {c.x, m_c[0].y}, {c.x, c.y}, {m_c[0].x, c.y}, {m_c[0].x, m_c[0].y}};
    MSGS_GPPoints2 poly{5, 0, pts};
    gp->Msg(MSG_GPPoly2, MpPtr(&poly));
  } else {
    // The 3-D box is drawn by the packet's processor, with gp passed along inside the message;
    // without r->gdraw nothing is drawn.
    MSGS_GPWinCsr w{r->pt, &m_c[0], gp};
    if (r->gdraw) r->gdraw->Msg(MSG_GPWinCsr, MpPtr(&w));
  }
  return IM_RTN_NOTHING;
}
