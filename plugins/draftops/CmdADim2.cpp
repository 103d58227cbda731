/*
 * Builds an angular dimension from its vertex, two legs and an arc radius. In the point route,
 * states 0 to 3 take those four answers in turn. In the entity route, states 4 and 5 take two
 * picks, compute vertex and legs from them, and join the point route at state 3. Each step stores
 * its answer, moves m_state on and starts the next request, whose reply comes back through Msg.
 * The dimension stays temporary and owned by the command until the last point hands it over; Abort
 * drops it and rolls back to the undo mark set at the start.
 */
#include <algorithm>
#include <new>

#include "CmdDims.h"
#include "tarne/GetInfo.h"

namespace draftops {

CCmdADim2::CCmdADim2(IDocFile* doc, uint8_t byEntities)
    : CCmd(CMDTYPE_NORMAL), m_doc(doc), m_byEntities(byEntities) {
  fRepeatable = true;
  // No point modifier acts while the command runs.
  m_savedMod = pgp[hReqMod];
  pgp[hReqMod] = nullptr;
  MarkUndo();
  if (byEntities) {
    m_state = 4;
    CmdMgrRunCmd(u"$REQPICK1RO");
  } else {
    CmdMgrRunCmd(u"$REQPT2");
  }
}

// Puts back the modifier taken out by the constructor, so a finished command and an aborted one
// both leave it as they found it.
CCmdADim2::~CCmdADim2() { pgp[hReqMod] = m_savedMod; }

// Deselects the picked entities and drops the unfinished dimension before the rollback. Release
// comes last because it may destroy the command, so callers return at once without reading a
// member.
void CCmdADim2::Abort() {
  for (IMObject*& e : m_ents) {
    if (e) SetSelected(e, false);
    e = nullptr;
  }
  DropEntity(m_dim);
  m_dim = nullptr;
  RollbackUndo();
  Release();
}

bool CCmdADim2::Build(IMObject* doc) {
  m_dim = MakeEntity(doc, veldb::kClassADim2);
  if (!m_dim) return false;
  pgp[hDynEnt] = m_dim;
  m_dim->Msg(MSG_DbSetTemp, MpBool(true));
  uint32_t flags = 0;
  GetField(m_dim, u"flags", &flags, ENTDATA_UINT);
  // Sets the two lowest bits and keeps whatever others the new entity carries: 4 becomes 7.
  flags |= 3;
  SetField(m_dim, u"flags", &flags, ENTDATA_UINT);
  return true;
}

// The second leg through p: its length and the sweep from the first leg;
// with leg false the arc radius follows p as well.
void CCmdADim2::SetArc(const GPOINT2D& p, bool leg) {
  const double d = Dist2Pts(&m_vertex, &p);
  // The sweep is the second bearing less the first. With the first leg at 350 degrees and p at 10
  // the raw difference is -340, hence the pass through ANorm.
  m_width = ANorm(Ang2Pts(&m_vertex, &p) - m_start);
  if (!leg) SetField(m_dim, u"radius", &d, ENTDATA_DIST);
  SetField(m_dim, u"L1_radius", &d, ENTDATA_DIST);
  SetField(m_dim, u"arc_width", &m_width, ENTDATA_AWID);
}

bool CCmdADim2::Vertex(const GLINE2D& a, const GLINE2D& b, GPOINT2D* out) { return IntL2(&a, &b, out) != 0; }

// Takes the line from the segment end nearest the raw cursor plus one step along the direction
// there. The start of the line is therefore a real end of the entity, which OnPick uses as the
// leg's point. It reads the cursor itself, so it has to run while the cursor is still at the pick.
bool CCmdADim2::LineOf(IMObject* e, GLINE2D* out) {
  const GPOINT3D raw = RawCursor();
  GPOINT3D dir{}, end{};
  if (!Query(e, EGI_DIR_NEAR, &raw, &dir) || !Query(e, EGI_SEG_NEAR_END, &raw, &end)) return false;
  *out = {{end.x, end.y}, {end.x + dir.x, end.y + dir.y}};
  return true;
}

void* CCmdADim2::OnPoint(const GPOINT2D* p) {
  if (!p) return RtnInt(1);
  switch (m_state) {
    case 0:
      m_vertex = *p;
      EraseCsr(AsObj(m_doc), true);
      m_state = 1;
      break;
    case 1: {
      m_state = 2;
      EraseCsr(AsObj(m_doc), true);
      if (!Build(AsObj(m_doc))) {
        // The document makes no angular dimension: the command ends.
        Abort();
        return RtnU32(kRefused);
      }
      m_start = Ang2Pts(&m_vertex, p);
      // One distance fills all three radii and the sweep starts at zero, so the dimension is
      // complete enough to draw before the second leg is known.
      const double r = Dist2Pts(&m_vertex, p), zero = 0;
      SetField(m_dim, u"center", &m_vertex, ENTDATA_GPOINT2D);
      SetField(m_dim, u"radius", &r, ENTDATA_DIST);
      SetField(m_dim, u"L0_radius", &r, ENTDATA_DIST);
      SetField(m_dim, u"L1_radius", &r, ENTDATA_DIST);
      SetField(m_dim, u"starting_angle", &m_start, ENTDATA_BRNG);
      SetField(m_dim, u"arc_width", &zero, ENTDATA_AWID);
      break;
    }
    case 2: {
      // Fixes the second leg only. The arc radius keeps its last previewed value until state 3
      // sets it.
      const double d = Dist2Pts(&m_vertex, p);
      m_width = ANorm(Ang2Pts(&m_vertex, p) - m_start);
      SetField(m_dim, u"L1_radius", &d, ENTDATA_DIST);
      SetField(m_dim, u"arc_width", &m_width, ENTDATA_AWID);
      m_state = 3;
      break;
    }
    case 3: {
      const double d = Dist2Pts(&m_vertex, p);
      SetField(m_dim, u"radius", &d, ENTDATA_DIST);
      // The member is cleared before the hand-over, so nothing later in the command can drop an
      // entity that now belongs to the document.
      IMObject* dim = m_dim;
      m_dim = nullptr;
      NewEntityAdded(dim, true);
      for (IMObject*& e : m_ents) {
        if (e) SetSelected(e, false);
        e = nullptr;
      }
      Release();
      return RtnInt(1);
    }
    default:
      return RtnInt(1);
  }
  CmdMgrRunCmd(u"$REQPT2");
  return RtnInt(1);
}

void* CCmdADim2::OnPick(IMObject* e) {
  if (m_state != 4 && m_state != 5) return RtnInt(1);
  // An empty pick only reports the error; the state stays, so the same entity is still awaited.
  if (!e) {
    Msg(MSG_CmdError, MpPtr(m_state == 4 ? RscTextOr(2003, u"You must pick an entity for this command")
                                         : RscTextOr(2004, u"You must pick a 2nd entity for this command")));
    return RtnInt(1);
  }
  const int i = m_state == 4 ? 0 : 1;
  if (!LineOf(e, &m_lines[i])) {
    Abort();
    return RtnInt(1);
  }
  if (i == 0) {
    m_ents[0] = e;
    SetSelected(e, true);
    m_state = 5;
    CmdMgrRunCmd(u"$REQPICK1RO");
    return RtnInt(1);
  }
  // The crossing is sought before the dimension is made, so lines without one end the command with
  // no entity to drop.
  if (!Vertex(m_lines[0], m_lines[1], &m_vertex)) {
    Abort();
    return RtnInt(1);
  }
  m_ents[1] = e;
  SetSelected(e, true);
  if (!Build(DocOf(e))) {
    Abort();
    return RtnU32(kRefused);
  }
  // The legs run to the ends nearest the two picks, so the place of each pick decides which angle
  // at the crossing is measured. With the vertex at (0,0) and ends (2,0) and (0,3), L0_radius is
  // 2, while L1_radius and the arc radius are 3.
  const GPOINT2D s1 = m_lines[0].start, s2 = m_lines[1].start;
  m_start = Ang2Pts(&m_vertex, &s1);
  m_width = ANorm(Ang2Pts(&m_vertex, &s2) - m_start);
  const double r = Dist2Pts(&m_vertex, &s2), l0 = Dist2Pts(&m_vertex, &s1);
  SetField(m_dim, u"center", &m_vertex, ENTDATA_GPOINT2D);
  SetField(m_dim, u"radius", &r, ENTDATA_DIST);
  SetField(m_dim, u"L0_radius", &l0, ENTDATA_DIST);
  SetField(m_dim, u"L1_radius", &r, ENTDATA_DIST);
  SetField(m_dim, u"starting_angle", &m_start, ENTDATA_BRNG);
  SetField(m_dim, u"arc_width", &m_width, ENTDATA_AWID);
  // Both legs are settled, so the next point goes straight to the step that sets the arc radius
  // and commits.
  m_state = 3;
  CmdMgrRunCmd(u"$REQPT2");
  return RtnInt(1);
}

void* CCmdADim2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdRestore:
      ShowPrompt(PromptText(29 + std::min<uint32_t>(m_state, 5)));
      return nullptr;
    case MSG_CmdAbort:
      Abort();
      return RtnInt(1);
    case MSG_CmdDrawCsr: {
      const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*);
      if (!r || !r->pt) return nullptr;
      const GPOINT2D p{r->pt->x, r->pt->y};
      if (m_state == 0 && r->gdraw) {
        r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
      } else if (m_state == 1 && r->gdraw) {
        const GPOINT3D a{m_vertex.x, m_vertex.y, 0};
        MSGS_GPLineCsr l{&a, r->pt};
        r->gdraw->Msg(MSG_GPLineCsr, MpPtr(&l));
      } else if ((m_state == 2 || m_state == 3) && m_dim) {
        // In state 2 the second leg and the radius both follow the cursor; in state 3 the legs are
        // fixed and only the radius moves.
        if (m_state == 2) {
          SetArc(p, false);
        } else {
          const double d = Dist2Pts(&m_vertex, &p);
          SetField(m_dim, u"radius", &d, ENTDATA_DIST);
        }
        RedrawEnt(r->view, m_dim, false);
      } else if (m_state >= 4) {
        if (IMObject* wm = GPObj(hWinMgr)) wm->Msg(MSG_WMgrSetCursor, MpU32(13));
      }
      return nullptr;
    }
    case MSG_CmdGetDynEnt:
      return pgp[hDynEnt];
    case MSG_CmdGPoint2:
      return OnPoint(MPARMPTR(const GPOINT2D*));
    case MSG_CmdEnt:
      return OnPick(MPARMPTR(IMObject*));
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

namespace {

IMObject* StartADim(uint8_t byEntities) {
  IDocFile* doc = CurCanvasDoc();
  // The refusal is a code cast to a pointer, not an object, so a caller has to compare it before
  // using the result.
  if (!CanMake(AsObj(doc), veldb::kClassADim2)) return reinterpret_cast<IMObject*>(CMDRUN_REFUSED);
  return new (std::nothrow) CCmdADim2(doc, byEntities);
}

}  // namespace

IMObject* StartCmdDimAB() { return StartADim(1); }
IMObject* StartCmdDimAQ() { return StartADim(0); }

}  // namespace draftops
