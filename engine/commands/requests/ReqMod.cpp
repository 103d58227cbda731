// The point modifiers: a point computed from an entity, a number or a
// further point, handed to the point request that saw the keyword; and the
// constraint of the cursor to a line or to the prior point's x, y or z.
#include <cmath>
#include <new>

#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"
#include "tarne/GetInfo.h"
#include "tarne/Intersect.h"

namespace {

// Turns a modifier keyword into a request of its own that answers with one point. ReqModKeyword
// gives the keyword's number, StartReqMod builds the object, and its constructor reads the last
// point and asks the first question. A sub-request's reply comes back through Msg to a handler
// that checks the state, stores a value and asks the next question, or ends with a point or with
// none. Keywords that bind the cursor also put the object into the hReqMod slot, where it can
// shift points to the bound place and draw the mark; the destructor puts the earlier occupant
// back.
enum : uint32_t { kQuerySameX = 22, kQuerySameY = 23, kQuerySameZ = 24, kQueryComputed = 34 };
enum : int32_t { kDegOn = 4 };  // the point at an angle

// The keywords in their numbered order, with the state each starts in.
struct ModRow {
  const char16_t* keyword;
  const char16_t* menu;
  int32_t state;
};
// Order is meaning here: the row index plus 1 is the keyword number that the enum below and the
// case labels use. % stands at index 5 and is PCT, 6. A new row in the middle would shift the ones
// after it, and the assert below checks the count, not the order.
constexpr ModRow kMods[] = {
    {u"EPT", u"Endpoint", 0},
    {u"CEN", u"Center", 0},
    {u"MID", u"Midpoint", 0},
    {u"ORG", nullptr, 0},
    {u"ON", u"Nearest point ON", 0},
    {u"%", u"Percent Along", 1},
    {u"DIST", u"Distance Along", 2},
    {u"DIST0", nullptr, 2},
    {u"DIST1", nullptr, 2},
    {u"DEG", u"Degrees on", 3},
    {u"SAMEX", u"Same X (vertical)", 5},
    {u"SAMEY", u"Same Y (horizontal)", 6},
    {u"SAMEZ", u"Same Z", 7},
    {u"REF", u"Change @ Ref. Point", 9},
    {u"PRL", u"Parallel to", 0},
    {u"PRP", u"Perpendicular to", 0},
    {u"ANG", u"Angle to", 4},
    {u"BRNG", u"Bearing angle", 3},
    {u"EPTS", u"Endpoint of seg", 0},
    {u"MIDS", u"Midpoint of seg", 0},
    {u"%S", u"Percent Along Seg", 1},
    {u"FIXD", u"Distance Towards", 10},
    {u"TAN", u"Tangent to", 0},
    {u"INT", u"Intersection of", 12},
};
constexpr int32_t kModCount = static_cast<int32_t>(sizeof(kMods) / sizeof(kMods[0]));
static_assert(kModCount == 24);
enum : int32_t {
  EPT = 1,
  PCT = 6,
  DIST = 7,
  DEG = 10,
  SAMEX = 11,
  SAMEY,
  SAMEZ,
  REF,
  PRL,
  PRP,
  ANG,
  BRNG,
  PCTS = 21,
  INT = 24
};

struct StatePrompt {
  int32_t state;
  uint32_t id;
  const char16_t* text;
};
// State 8 has no row: the asker's own prompt stands while the cursor is held to a line.
constexpr StatePrompt kPrompts[] = {
    {0, 487, u"Pick %1 reference entity:"},
    {1, 488, u"% along:"},
    {2, 489, u"Distance along:"},
    {3, 490, u"Bearing to point:"},
    {4, 501, u"Angle delta to entity:"},
    {5, 491, u"Same X as prior point:"},
    {6, 492, u"Same Y as prior point:"},
    {7, 493, u"Same Z as prior point:"},
    {9, 535, u"@ Reference Point:"},
    {10, 536, u"Fixed distance:"},
    {11, 537, u"Fixed distance towards point:"},
    {12, 538, u"Intersect 1st entity:"},
    {13, 539, u"Intersect with 2nd entity:"},
};

// Folds a to z only. The test after the loop refuses a mere prefix: DIST against DIST0 ends with
// the terminator against the digit.
bool ReqModSameNoCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return *a == *b;
}

bool Query(IEntity* e, int32_t code, const void* in, void* out) {
  MSGS_EntGetInfo q{code, const_cast<void*>(in), out};
  return e && AsBool(e->Msg(MSG_EntGetInfo, MpPtr(&q)));
}

const GPOINT3D* SlotPt(uint32_t slot) { return reinterpret_cast<const GPOINT3D*>(pgp[slot]); }

void DrawHandle(IGeoProc* gp, const GPOINT3D& at, uint32_t fill) {
  gp->Msg(MSG_GPSetLColor, 0xffee0000u);
  gp->Msg(MSG_GPSetFColor, fill);
  GPOINT2D h{at.x, at.y};
  gp->Msg(MSG_GPDrawHandle, MpPtr(&h));
}

}  // namespace

// The answer counts from 1 so that 0 can mean no modifier; samex gives 11.
int32_t ReqModKeyword(const char16_t* line) {
  if (!line) return 0;
  for (int32_t i = 0; i < kModCount; ++i)
    if (ReqModSameNoCase(line, kMods[i].keyword)) return i + 1;
  return 0;
}

// Null for a number outside 1 to 24, which would index outside kMods, and also when memory runs
// out.
IMObject* StartReqMod(int32_t keyword) {
  if (keyword < 1 || keyword > kModCount) return nullptr;
  return new (std::nothrow) CCmdReqMod(keyword);
}

CCmdReqMod::CCmdReqMod(int32_t keyword) : m_keyword(keyword) {
  m_pSaved = pgp[hReqMod];
  fRepeatable = false;
  m_idReply = MSG_CmdModNone;
  MsgSlot(hCmdMgr, MSG_CmdMgrGetLastPt, MpPtr(&m_prior));
  m_state = kMods[keyword - 1].state;
  // These four ask for a point straight away, so the object must be in the slot before the point
  // request starts. Line modifiers are installed later, once their direction is known.
  if (keyword >= SAMEX && keyword <= REF) Install();
  switch (m_state) {
    case 1:
      Ask(1, u"$REQDBL");
      break;
    case 2:
    case 10:
      Ask(m_state, u"$REQDIST");
      break;
    case 3:
    case 4:
      Ask(m_state, u"$REQBRNG");
      break;
    case 5:
    case 6:
    case 7:
    case 9:
      Ask(m_state, u"$REQPT3");
      break;
    default:
      Ask(m_state, u"$REQPICK1RO");
      break;
  }
}

// Writes back what the constructor found, whether or not Install ran in between.
CCmdReqMod::~CCmdReqMod() { pgp[hReqMod] = m_pSaved; }

void CCmdReqMod::Install() { pgp[hReqMod] = this; }

// Prompts for the state and runs the request that answers it.
void CCmdReqMod::Ask(int32_t state, const char16_t* keyword) {
  // The state comes first, because OnRestore chooses the prompt by it.
  m_state = state;
  OnRestore();
  IMObject* sub = CmdMgrRunCmd(keyword);
  // Kept for point requests only: OnModDrawCsr uses it to tell this object's own sub-request from
  // other senders.
  m_pSub = ReqModSameNoCase(keyword, u"$REQPT3") ? sub : nullptr;
}

void CCmdReqMod::EndNone() { ReplyWith(MSG_CmdModNone, 0); }

void CCmdReqMod::EndPoint() { ReplyWith(MSG_CmdModPt, MpPtr(&m_answer)); }

// The line runs through the prior point; from (2,3,0) with direction (0,1,0) it goes to (2,4,0).
void CCmdReqMod::SetLine(const GPOINT3D& dir) {
  m_dir = dir;
  m_line.start = m_prior;
  m_line.end = GPOINT3D{m_prior.x + dir.x, m_prior.y + dir.y, m_prior.z + dir.z};
}

void* CCmdReqMod::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdRestore:
      return OnRestore();
    case MSG_CmdAbort:
    case MSG_CmdBreak:
      EndNone();
      return IM_RTN_NOTHING;
    case MSG_CmdCanRepeat:
      return RtnBool(false);
    case MSG_CmdDrawCsr:
      return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
    case MSG_CmdPassColor:
    case MSG_CmdSpaceIsEnter:
      return RtnBool(true);
    case MSG_CmdEnt:
      return OnEnt(MPARMPTR(IEntity*));
    case MSG_CmdDbl:
      return OnDbl(MPARMPTR(const double*));
    case MSG_CmdDist:
      return OnDist(MPARMPTR(const double*));
    case MSG_CmdBrng:
      return OnBrng(MPARMPTR(const double*));
    case MSG_CmdGPoint3:
      return OnPoint(MPARMPTR(const GPOINT3D*));
    case MSG_CmdModifyPt:
      return OnModifyPt(MPARMPTR(GPOINT3D*));
    case MSG_CmdModDrawCsr:
      return OnModDrawCsr(MPARMPTR(const MSGS_CmdModDrawCsr*));
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

void* CCmdReqMod::OnRestore() {
  if (m_state == 8) return MsgTo(m_pAsker, MSG_CmdRestore, 0);
  for (const StatePrompt& p : kPrompts) {
    if (p.state != m_state) continue;
    char16_t text[160] = {};
    SvcStFormat(text, u"s", RscTextOr(p.id, p.text), kMods[m_keyword - 1].keyword);
    ReqPrompt(text);
    break;
  }
  return IM_RTN_NOTHING;
}

void* CCmdReqMod::OnDbl(const double* v) {
  if (m_state != 1 || !v) {
    EndNone();
    return IM_RTN_NOTHING;
  }
  // Percent to fraction: 25 becomes 0.25.
  m_value = *v / 100;
  Ask(0, u"$REQPICK1RO");
  return IM_RTN_NOTHING;
}

void* CCmdReqMod::OnDist(const double* v) {
  if (!v || (m_state != 2 && m_state != 10)) {
    EndNone();
  } else {
    // State 2 measures along an entity that is still to be picked; state 10 measures from the
    // prior point and needs a second point for the direction.
    m_value = *v;
    if (m_state == 2)
      Ask(0, u"$REQPICK1RO");
    else
      Ask(11, u"$REQPT3");
  }
  return IM_RTN_NOTHING;
}

void* CCmdReqMod::OnBrng(const double* v) {
  if (!v || (m_state != 3 && m_state != 4)) {
    EndNone();
  } else if (m_keyword == BRNG) {
    // A bearing starts at +y and grows towards +x, so sine and cosine change places: 0 gives (0,1)
    // and pi/2 gives (1,0).
    SetLine(GPOINT3D{std::sin(*v), std::cos(*v), 0});
    m_state = 8;
    Install();
    m_pSub = CmdMgrRunCmd(u"$REQPT3");
  } else {
    m_value = *v;
    Ask(0, u"$REQPICK1RO");
  }
  return IM_RTN_NOTHING;
}

bool CCmdReqMod::PointOn(IEntity* e, const GPOINT3D& csr, MSGS_CmdModPt* out) const {
  static constexpr int32_t kQuery[] = {EGI_NEAR_END, EGI_CEN_PT, EGI_MID_PT, EGI_ORG_PT, EGI_NEAR_PT};
  out->entityId = e->DbId();
  out->cursor = csr;
  int32_t code = -1;
  const void* in = &csr;
  double t = 0;
  switch (m_keyword) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      code = kQuery[m_keyword - 1];
      break;
    case PCT:
    case PCTS: {
      // The fraction counts from the end nearer the cursor.
      if (!Query(e, m_keyword == PCT ? EGI_T_OF_PT : EGI_SEG_T_OF_PT, &csr, &t)) return false;
      // With 0.25 a cursor at 0.8 gives 0.75, and one at 0.3 gives 0.25. The variable is reused as
      // the input of the second query.
      t = t > 0.5 ? 1 - m_value : m_value;
      code = m_keyword == PCT ? EGI_PT_AT_T : EGI_SEG_PT_AT_T;
      in = &t;
      break;
    }
    case DIST:
      if (!Query(e, EGI_T_OF_PT, &csr, &t)) return false;
      // The distance counts from the end nearer the cursor, a cursor at 0.5 taking the start; the
      // two cases below fix the end instead.
      code = t <= 0.5 ? EGI_PT_AT_DIST : EGI_PT_AT_DIST_END;
      in = &m_value;
      break;
    case 8:
      code = EGI_PT_AT_DIST;
      in = &m_value;
      break;
    case 9:
      code = EGI_PT_AT_DIST_END;
      in = &m_value;
      break;
    case DEG:
      code = kDegOn;
      in = &m_value;
      break;
    case 19:
      code = EGI_SEG_NEAR_END;
      break;
    case 20:
      code = EGI_SEG_MID;
      break;
    default:
      return false;
  }
  out->query = m_keyword == PCT ? 0 : static_cast<uint32_t>(code);
  // A local target, so a failed query leaves the result as it was.
  GPOINT3D p{};
  if (!Query(e, code, in, &p)) return false;
  out->result = p;
  return true;
}

void* CCmdReqMod::OnEnt(IEntity* e) {
  if (!e) {
    EndNone();
    return IM_RTN_NOTHING;
  }
  if (m_state == 12) {
    m_pFirst = e;
    Ask(13, u"$REQPICK1RO");
    return IM_RTN_NOTHING;
  }
  if (m_state == 13) {
    const GPOINT3D* pick = SlotPt(ppt3CsrRaw);
    const GPOINT3D near = pick ? *pick : m_prior;
    m_answer = MSGS_CmdModPt{e->DbId(), kQueryComputed, near, {}};
    if (CalcInt2Enties(m_pFirst, e, &near, &m_answer.result))
      EndPoint();
    else
      EndNone();
    return IM_RTN_NOTHING;
  }
  if (m_state != 0) {
    EndNone();
    return IM_RTN_NOTHING;
  }
  // For these the entity gives a direction and not yet a point: the line is laid through the prior
  // point, and a second request supplies the point to bring onto it.
  if (m_keyword == PRL || m_keyword == PRP || m_keyword == ANG) {
    const GPOINT3D* pick = SlotPt(ppt3CsrRaw);
    const GPOINT3D at = pick ? *pick : m_prior;
    GPOINT3D dir{};
    if (!Query(e, m_keyword == PRP ? EGI_NORMAL_NEAR : EGI_DIR_NEAR, &at, &dir)) {
      EndNone();
      return IM_RTN_NOTHING;
    }
    if (m_keyword == ANG) {
      // The typed angle is added to the entity's own: along +x with pi/2 gives (0,1). The z part
      // is dropped.
      const double a = std::atan2(dir.y, dir.x) + m_value;
      dir = GPOINT3D{std::cos(a), std::sin(a), 0};
    }
    SetLine(dir);
    // State and slot are set before the request runs, so its first cursor move already finds the
    // line.
    m_state = 8;
    Install();
    m_pSub = CmdMgrRunCmd(u"$REQPT3");
    return IM_RTN_NOTHING;
  }
  const GPOINT3D* csr = SlotPt(ppt3Csr);
  if (PointOn(e, csr ? *csr : m_prior, &m_answer))
    EndPoint();
  else
    EndNone();  // TAN and an entity that cannot answer
  return IM_RTN_NOTHING;
}

void* CCmdReqMod::OnPoint(const GPOINT3D* p) {
  m_pSub = nullptr;
  if (!p) {
    EndNone();
    return IM_RTN_NOTHING;
  }
  // Starts as the point itself; the cases below replace one coordinate or all. With prior (2,3,0)
  // and input (7,9,0), SAMEX gives (2,9,0).
  m_answer = MSGS_CmdModPt{0, 0, m_prior, *p};
  switch (m_state) {
    case 5:
      m_answer.result.x = m_prior.x;
      m_answer.query = kQuerySameX;
      break;
    case 6:
      m_answer.result.y = m_prior.y;
      m_answer.query = kQuerySameY;
      break;
    case 7:
      m_answer.result.z = m_prior.z;
      m_answer.query = kQuerySameZ;
      break;
    case 8:
      NPOnL3(&m_line, p, &m_answer.result);
      m_answer.query = kQueryComputed;
      break;
    case 11: {
      GPOINT2D to{};
      // With prior (0,0) and distance 5 the input (6,8) gives (3,4). An input equal to the prior
      // point has angle 0, so the result lies towards +x.
      PConv2(m_prior.x, m_prior.y, std::atan2(p->y - m_prior.y, p->x - m_prior.x), m_value, &to);
      m_answer.result = GPOINT3D{to.x, to.y, 0};
      m_answer.query = kQueryComputed;
      break;
    }
    case 9:
      // REF changes the last point and has no point to answer, so it leaves with its own reply and
      // skips EndPoint.
      MsgSlot(hCmdMgr, MSG_CmdMgrSetLastPt, MpPtr(p));
      ReplyWith(MSG_CmdNoReply, 0);
      return IM_RTN_NOTHING;
    default:
      EndNone();
      return IM_RTN_NOTHING;
  }
  EndPoint();
  return IM_RTN_NOTHING;
}

void* CCmdReqMod::OnModifyPt(GPOINT3D* p) {
  if (!p) return RtnBool(false);
  // Saved before it is shifted: OnModDrawCsr draws its dotted line to this place.
  m_tracked = *p;
  switch (m_state) {
    case 8: {
      GPOINT3D foot{};
      NPOnL3(&m_line, p, &foot);
      *p = foot;
      return RtnBool(true);
    }
    case 5:
      p->x = m_prior.x;
      return RtnBool(true);
    case 6:
      p->y = m_prior.y;
      return RtnBool(true);
    case 7:
      p->z = m_prior.z;
      return RtnBool(true);
    default:
      return RtnBool(false);
  }
}

void* CCmdReqMod::OnDrawCsr(const MSGS_CmdDrawCsr* r) {
  if (!r) return IM_RTN_NOTHING;
  MSGS_CmdDrawCsr copy = *r;
  if (m_pAsker) m_pAsker->Msg(MSG_CmdDrawCsr, MpPtr(&copy));
  // These are the numbers for which PointOn has a case.
  const bool fromEntity = (m_keyword >= 1 && m_keyword <= DEG) || (m_keyword >= 19 && m_keyword <= PCTS);
  auto* e = static_cast<IEntity*>(pgp[hCsrEnt]);
  const GPOINT3D* csr = SlotPt(ppt3Csr);
  if (m_state != 0 || !fromEntity || !e || !r->gdraw) return IM_RTN_NOTHING;
  MSGS_CmdModPt at{};
  if (PointOn(e, csr ? *csr : (r->pt ? *r->pt : m_prior), &at)) DrawHandle(r->gdraw, at.result, 0x80ee673bu);
  return IM_RTN_NOTHING;
}

void* CCmdReqMod::OnModDrawCsr(const MSGS_CmdModDrawCsr* r) {
  if (!r || !r->gdraw || !r->pt || (m_pSub && r->sender == m_pSub)) return IM_RTN_NOTHING;
  if (m_state >= 5 && m_state <= 8) {
    r->gdraw->Msg(MSG_DrawSetDotted, MpBool(true));
    GLINE3D l{*r->pt, m_tracked};
    r->gdraw->Msg(MSG_GPLine3, MpPtr(&l));
    // Switched off again, or later drawing through this processor would be dotted too.
    r->gdraw->Msg(MSG_DrawSetDotted, MpBool(false));
  }
  DrawHandle(r->gdraw, *r->pt, 0x3fee673bu);
  return IM_RTN_NOTHING;
}
