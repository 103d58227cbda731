// The point requests "$REQPT2" and "$REQPT3": clicks snapped to the active
// modifier, the attach points of the entity under the cursor or the grid;
// typed points, relative ("@") and polar ("<"); and, in 3-D, a depth along
// the view direction of the first click.
#include <cmath>
#include <new>

#include "commands/CmdSettingsImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"

using namespace cmdpeer;

namespace {

// Turns mouse packets, typed lines and modifier results into one point for the asker. Msg sorts
// the messages; each accepted point ends in ReplyPoint, while the other endings reply directly. A
// 3-D click with depth on takes two stages: the first click fixes a line along the view direction,
// and m_stage 1 then makes the mouse, prompt, Enter and cursor handlers work on that line. Snap
// leaves the entity it found in hCsrEnt for the cursor drawing that OnMouse starts right after it.
GPOINT3D LastPt() {
  GPOINT3D p{};
  MsgSlot(hCmdMgr, MSG_CmdMgrGetLastPt, MpPtr(&p));
  return p;
}
void SetLastPt(const GPOINT3D& p) { MsgSlot(hCmdMgr, MSG_CmdMgrSetLastPt, MpPtr(&p)); }

GPOINT3D ViewDir() {
  GPVIEWINFO v{};
  MsgSlot(hCsrGDraw, MSG_GPGetViewInfo, MpPtr(&v));
  return v.zAxis;
}

}  // namespace

// Signed distance along the depth line, shared by all point requests, so the next depth prompt
// offers it again. Only clicks in OnMouse write it; typed points and Enter leave it as it was.
double CCmdReqPt::s_lastDepth = 0;

CCmdReqPt::CCmdReqPt(bool is3d) : CCmdRequest(), m_b3d(is3d) { fRepeatable = false; }

CCmdReqPt::~CCmdReqPt() { MsgSlot(hScriptMgr, MSG_ScriptResume); }

void* CCmdReqPt::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdText:
      return OnText(MPARMPTR(const char16_t*));
    case MSG_CmdMouse:
      return OnMouse(MPARMPTR(MOUSEPKT*));
    case MSG_CmdRestore:
      return OnRestore();
    case MSG_CmdAbort:
      ReplyWith(MSG_CmdAbort, 0);
      return IM_RTN_NOTHING;
    case MSG_CmdBreak:
      return OnBreak();
    case MSG_CmdDrawCsr:
      return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
    case MSG_CmdModPt:
      return OnModPt(MPARMPTR(const MSGS_CmdModPt*));
    case MSG_CmdModNone:
    case MSG_CmdNoReply:
      return IM_RTN_NOTHING;  // the modifier gave no point: keep waiting
    case MSG_CmdCanRepeat:
    case MSG_CmdSpaceIsEnter:
      return RtnBool(false);
    case MSG_CmdPassColor:
      return RtnBool(true);
    case MSG_CmdGetDynEnt:
      return MsgTo(m_pAsker, idMsg, mp);
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

// The stage and the last point are set before the reply, because a reply can end the request. The
// reply carries the address of m_pt, not a copy.
void CCmdReqPt::ReplyPoint() {
  m_stage = 0;
  SetLastPt(m_pt);
  ReplyWith(m_b3d ? MSG_CmdGPoint3 : MSG_CmdGPoint2, MpPtr(&m_pt));
}

void* CCmdReqPt::OnRestore() {
  if (!m_b3d || m_stage == 0) return MsgTo(m_pAsker, MSG_CmdRestore, 0);
  char16_t text[128] = {};
  SvcStFormat(text, u"d", RscTextOr(415, u"Depth [%1]:"), s_lastDepth);
  ReqPrompt(text);
  return IM_RTN_NOTHING;
}

// Enter at the depth prompt takes the depth shown in brackets.
void* CCmdReqPt::OnBreak() {
  if (!m_b3d || m_stage == 0) {
    ReplyWith(MSG_CmdBreak, 0);
    return IM_RTN_NOTHING;
  }
  // The depth is a distance, but T2PL3 takes a parameter counted in lengths of m_baseDir. A depth
  // of 10 with a direction of length 2 gives 5. A zero direction gives 0, the first click itself.
  const double len =
      std::sqrt(m_baseDir.x * m_baseDir.x + m_baseDir.y * m_baseDir.y + m_baseDir.z * m_baseDir.z);
  T2PL3(&m_depthLine, len > 0 ? s_lastDepth / len : 0, &m_pt);
  ReplyPoint();
  return IM_RTN_NOTHING;
}

// The modifier's point is final: it skips Snap and, in 3-D, ends the request even from the depth
// stage. In 2-D its z is dropped.
void* CCmdReqPt::OnModPt(const MSGS_CmdModPt* r) {
  if (!r) return IM_RTN_NOTHING;
  m_pt = r->result;
  if (!m_b3d) m_pt.z = 0;
  ReplyPoint();
  return IM_RTN_NOTHING;
}

void* CCmdReqPt::OnText(const char16_t* line) {
  if (!line) line = u"";
  // Keywords and transparent commands are tried before the numbers. Either one uses up the line
  // and leaves the request waiting; a modifier's point comes back later as MSG_CmdModPt.
  if (int32_t mod = ReqModKeyword(line)) {
    StartReqMod(mod);
    return IM_RTN_NOTHING;
  }
  if (AsBool(MsgSlot(hCmdMgr, MSG_CmdMgrRunTransCmd, MpPtr(line)))) return IM_RTN_NOTHING;
  const bool relative = line[0] == u'@', polar = line[0] == u'<';
  const char16_t* rest = relative || polar ? line + 1 : line;
  double v[3] = {0, 0, 0};
  MSGS_CmdMgrScanExpr s{&rest, SCANEXPR_NUMBER, 0, v, m_b3d ? 3 : 2, 0, nullptr};
  int32_t n = AsInt(MsgSlot(hCmdMgr, MSG_CmdMgrScanExpr, MpPtr(&s)));
  // Keeps n within the 2 or 3 values asked for, which is also what v has room for.
  if (n > s.count) n = s.count;
  if (n <= 0) {
    if (s.overflow)
      ReqRefuseOverflow(this);
    else
      ReplyWith(MSG_CmdBreak, 0);
    return IM_RTN_NOTHING;
  }
  // Where the asker accepts a number, a single value is answered as such and never becomes a
  // point. It is kept in a member because the reply passes its address.
  if (n == 1 && m_bNumberAllowed) {
    m_number = v[0];
    ReplyWith(MSG_CmdDbl, MpPtr(&m_number));
    return IM_RTN_NOTHING;
  }
  if (n == 2) v[2] = 0;
  m_pt = GPOINT3D{v[0], v[1], m_b3d ? v[2] : 0};
  // The typed values are added to the last point: 3 and 4 after "@" from (10, 20) give (13, 24).
  // With two values in 3-D the last z is kept.
  if (relative) {
    const GPOINT3D last = LastPt();
    m_pt.x += last.x;
    m_pt.y += last.y;
    if (m_b3d) m_pt.z += last.z;
  } else if (polar) {
    const GPOINT3D last = LastPt();
    GPOINT2D to{};
    // The angle comes first, in degrees, then the distance: 90 and 5 after "<" mean a quarter turn
    // and a length of 5 from the last point.
    PConv2(last.x, last.y, v[0] * kDegToRad, v[1], &to);
    m_pt.x = to.x;
    m_pt.y = to.y;
  }
  // An offset that carries the point beyond the range of a double is
  // refused as a typed number beyond it is.
  if (!std::isfinite(m_pt.x) || !std::isfinite(m_pt.y) || !std::isfinite(m_pt.z)) {
    ReqRefuseOverflow(this);
    return IM_RTN_NOTHING;
  }
  // A point typed while a modifier constrains the cursor is constrained too.
  if (IMObject* mod = pgp[hReqMod]) mod->Msg(MSG_CmdModifyPt, MpPtr(&m_pt));
  ReplyPoint();
  return IM_RTN_NOTHING;
}

// The depth stage: the point of the depth line nearest to the cursor's ray.
// False when the view looks along the first click's direction.
bool CCmdReqPt::Depth(GPOINT3D* pt) {
  const GPOINT3D dir = ViewDir();
  const double dot = dir.x * m_baseDir.x + dir.y * m_baseDir.y + dir.z * m_baseDir.z;
  // For unit directions this is an angle below about 0.8 degrees, where nearly parallel lines have
  // no usable nearest point. The absolute value also covers a view from the opposite side. OnMouse
  // then ignores the packet.
  if (std::fabs(dot) > 0.9999) return false;
  m_csrRay.start = *pt;
  m_csrRay.end = GPOINT3D{pt->x + dir.x, pt->y + dir.y, pt->z + dir.z};
  m_depthT = NearP2L3(&m_depthLine, &m_csrRay);
  T2PL3(&m_depthLine, m_depthT, pt);
  m_rubber[1] = *pt;
  return true;
}

// Moves the point in place by the first rule that applies: an active modifier alone, then an
// attach point, then the grid.
void CCmdReqPt::Snap(GPOINT3D* pt) {
  m_bSnapHit = false;
  if (IMObject* mod = pgp[hReqMod]) {
    mod->Msg(MSG_CmdModifyPt, MpPtr(pt));
    return;
  }
  bool attached = false;
  if (AsBool(MsgSlot(hCsrDoc, MSG_DocFileIsAttachOn))) {
    MSGS_CmdHitTest h{static_cast<IEntity*>(pgp[hDynEnt]), 2, 0};
    auto* ent = static_cast<IEntity*>(Msg(MSG_CmdEntOpHitTest, MpPtr(&h)));
    pgp[hCsrEnt] = ent;
    // Set even when no entity was hit, so that OnDrawCsr can reuse "nothing there" without a
    // second test.
    m_bSnapHit = true;
    if (ent) attached = CmdDoAtch(static_cast<IGeoProc*>(pgp[hCsrGDraw]), ent, pt);
  }
  if (!attached) MsgSlot(hCsrGrid, m_b3d ? MSG_GridSnapPt3 : MSG_GridSnap, MpPtr(pt));
}

void* CCmdReqPt::OnMouse(MOUSEPKT* pkt) {
  if (!pkt || !pgp[hCsrGDraw] || MBDynPan(pkt)) return IM_RTN_NOTHING;
  if (pkt->kind == MOUSE_LEAVE) {
    MsgSlot(hCsrDoc, MSG_DocFileEraseCsr, MpBool(true));
    return IM_RTN_NOTHING;
  }
  // In 3-D other buttons stop here; in 2-D they still go through the snap and reach m_pNotify.
  if (m_b3d && pkt->kind != MOUSE_LDOWN && pkt->kind != MOUSE_MOVE) return IM_RTN_NOTHING;
  GPOINT3D pt{};
  const POINT dev{pkt->x, pkt->y};
  MSGS_GPDevToWorld3 w{&dev, &pt};
  MsgSlot(hCsrGDraw, MSG_GPDevToWorld3, MpPtr(&w));
  if (!m_b3d) MsgSlot(hCsrGDraw, MSG_GPToXYPlane, MpPtr(&pt));
  if (m_b3d && m_stage == 1 && !Depth(&pt)) return IM_RTN_NOTHING;
  Snap(&pt);
  if (m_pNotify) {
    MSGS_CmdNotifyPt n{pkt, &pt};
    m_pNotify->Msg(MSG_CmdNotifyPt, MpPtr(&n));
  }
  IMObject* cmdDoc = pgp[hCmdDoc];
  switch (pkt->kind) {
    case MOUSE_LDOWN:
      // A click in a document other than the command's own ends the request without a point. With
      // no command document any view is accepted.
      if (cmdDoc && cmdDoc != pgp[hCsrDoc]) {
        ReplyWith(MSG_CmdBreak, 0);
        return IM_RTN_NOTHING;
      }
      m_pt = pt;
      if (!m_b3d) {
        m_pt.z = 0;
        ReplyPoint();
      } else if (m_stage == 0 && AsBool(MsgSlot(hCsrDoc, MSG_DocFileIsDepthOn))) {
        m_baseDir = ViewDir();
        m_depthLine.start = pt;
        m_depthLine.end = GPOINT3D{pt.x + m_baseDir.x, pt.y + m_baseDir.y, pt.z + m_baseDir.z};
        m_rubber[0] = m_rubber[1] = pt;
        // The stage must change before the restore message, as OnRestore shows the depth prompt
        // only at stage 1.
        m_stage = 1;
        Msg(MSG_CmdRestore, 0);
      } else if (m_stage == 0) {
        s_lastDepth = 0;
        ReplyPoint();
      } else {
        const double d = Dist2Pts3(&m_depthLine.start, &pt);
        // The distance has no sign, so the side comes from the line parameter: -3 along a unit
        // direction, with no snap, is stored as -3.
        s_lastDepth = m_depthT < 0 ? -d : d;
        ReplyPoint();
      }
      return IM_RTN_NOTHING;
    case MOUSE_MOVE:
      if (!cmdDoc || cmdDoc == pgp[hCsrDoc]) {
        MSGS_CmdMgrTrackPt t{pgp[hCsrDoc], &pt};
        MsgSlot(hCmdMgr, m_b3d ? MSG_CmdMgrTrackPt3 : MSG_CmdMgrTrackPt2, MpPtr(&t));
        // The views draw the cursor at once, under the same cursor: the
        // entity the snap just found stands for their hit test.
        m_bMoving = true;
        MSGS_DocFileDrawCsr d{this, &pt};
        MsgSlot(hCsrDoc, MSG_DocFileDrawCsr, MpPtr(&d));
        m_bMoving = false;
      }
      return IM_RTN_NOTHING;
    default:
      return IM_RTN_NOTHING;
  }
}

void* CCmdReqPt::OnDrawCsr(const MSGS_CmdDrawCsr* r) {
  if (!r) return IM_RTN_NOTHING;
  if (m_b3d && m_stage == 1) {
    MSGS_GPLineCsr l{&m_rubber[0], &m_rubber[1]};
    if (r->gdraw) r->gdraw->Msg(MSG_GPLineCsr, MpPtr(&l));
    return IM_RTN_NOTHING;
  }
  if (AsBool(MsgSlot(hCsrDoc, MSG_DocFileIsAttachOn))) {
    IEntity* ent = nullptr;
    // The stored entity is reused only in a redraw started by OnMouse after a hit test in Snap.
    // Other redraws, and those under a modifier, test again.
    if (m_bMoving && m_bSnapHit) {
      ent = static_cast<IEntity*>(pgp[hCsrEnt]);
    } else {
      MSGS_CmdHitTest h{static_cast<IEntity*>(pgp[hDynEnt]), 2, 0};
      ent = static_cast<IEntity*>(Msg(MSG_CmdEntOpHitTest, MpPtr(&h)));
    }
    if (ent) MarkAtchPts(r->gdraw, ent, r->pt);
  }
  // The asker gets its own copy, so nothing it writes there reaches the values the modifier is
  // given below.
  MSGS_CmdDrawCsr copy = *r;
  if (m_pAsker) m_pAsker->Msg(MSG_CmdDrawCsr, MpPtr(&copy));
  if (IMObject* mod = pgp[hReqMod]) {
    MSGS_CmdModDrawCsr m{r->view, r->gdraw, r->pt, this};
    mod->Msg(MSG_CmdModDrawCsr, MpPtr(&m));
  }
  return IM_RTN_NOTHING;
}
