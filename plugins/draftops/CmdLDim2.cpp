/*
 * Runs two interactive commands that build dimension entities, one for linear and one for ordinate
 * dimensions. Each is a state machine: it asks for a point or pick by running a request command,
 * and the answer returns through Msg, which passes it to the handler for the current state. The
 * entity is made as temporary under its own undo mark and shown live while the cursor moves. It is
 * then either committed through NewEntityAdded or dropped with the mark rolled back. m_dim is set
 * only between those two moments, so it tells whether there is anything to take back.
 */
#include <algorithm>
#include <cmath>

#include "CmdDims.h"
#include "tarne/GetInfo.h"

namespace draftops {

namespace {

bool ShiftDown() {
  IMObject* wm = GPObj(hWinMgr);
  return wm && AsBool(wm->Msg(MSG_WMgrIsShiftDown, 0));
}

}  // namespace

// ---------------------------------------------------------------------------
// Linear dimensions

CCmdLDim2::CCmdLDim2(IDocFile* doc, uint32_t kind) : CCmd(CMDTYPE_NORMAL), m_doc(doc), m_kind(kind) {
  fRepeatable = true;
  // In state 0 this only asks for the first point, so the path that releases the command cannot
  // run inside the constructor.
  Step();
}

// States 0 and 1 wait for the two measured points, state 2 for a picked entity and state 3 for the
// placement. Entering state 3 also makes the entity, so m_p1 and m_p2 must be set before this
// runs.
bool CCmdLDim2::Step() {
  switch (m_state) {
    case 0:
    case 1:
      CmdMgrRunCmd(u"$REQPT2");
      return true;
    case 2:
      CmdMgrRunCmd(u"$REQPICK1");
      return true;
    default:
      break;
  }
  MarkUndo();
  m_dim = MakeEntity(m_doc, veldb::kClassLDim2);
  if (!m_dim) {
    // The document makes no dimension: the command ends with nothing left.
    RollbackUndo();
    // After a false return the command has given up its reference, so callers must leave at once
    // without using members.
    Release();
    return false;
  }
  pgp[hDynEnt] = m_dim;
  m_dim->Msg(MSG_DbSetTemp, MpBool(true));
  CmdMgrRunCmd(u"$REQPT2");
  return true;
}

// Without an entity there is no open undo mark either. Returning early keeps an abort after a
// committed dimension from rolling that dimension back.
void CCmdLDim2::Discard() {
  if (!m_dim) return;
  DropEntity(m_dim);
  m_dim = nullptr;
  RollbackUndo();
}

bool CCmdLDim2::Segment(IMObject* e, const GPOINT3D& pt, GPOINT2D* p1, GPOINT2D* p2) {
  double t = 0;
  if (!Query(e, EGI_U_OF_PT, &pt, &t)) return false;
  // Whole parameters are taken as the segment ends: a nearest point at 2.3 gives the points at 2
  // and 3. The outputs are written only after both queries succeed, so a failure leaves the
  // caller's points as they were.
  double t0 = RoundDown(t, 1.0), t1 = RoundUp(t, 1.0);
  GPOINT3D a{}, b{};
  if (!Query(e, EGI_PT_AT_U, &t0, &a) || !Query(e, EGI_PT_AT_U, &t1, &b)) return false;
  *p1 = {a.x, a.y};
  *p2 = {b.x, b.y};
  return true;
}

// Lead lengths are signed: positive when the measured point lies to the left of the dimension
// line, looking along bang. The distance is signed too in the horizontal and vertical cases, so
// origin plus distance along bang reaches the second point even when it has the smaller
// coordinate.
void CCmdLDim2::Place(IMObject* dim, uint32_t kind, const GPOINT2D& p1, const GPOINT2D& p2,
                      const GPOINT2D& c) {
  const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, cx = c.x, cy = c.y;
  uint32_t orient = kind;
  // Kinds 0 and 4 choose their direction from the cursor; 1, 2 and 3 are fixed as horizontal,
  // vertical and parallel to the points.
  if (kind == 0 || kind == 4) {
    const bool outsideX = cx < std::min(x1, x2) || cx > std::max(x1, x2);
    const bool outsideY = cy < std::min(y1, y2) || cy > std::max(y1, y2);
    // A cursor beside the points and level with the span between them measures vertically. For
    // points (0,0) and (10,4) with the cursor at (12,2), the origin is (12,0), the distance 4 and
    // the leads 12 and 2.
    if (outsideX && (y2 < cy) != (y1 < cy)) {
      orient = 2;
    } else if (outsideY && (x2 < cx) != (x1 < cx)) {
      orient = 1;
    } else {
      // Here the cursor is off a corner or inside the box of the points, and the nearer coordinate
      // decides. With the same points and the cursor at (13,5), dx is 3 and dy is 1, so it
      // measures vertically.
      const double dx = std::min(std::fabs(cx - x1), std::fabs(cx - x2));
      const double dy = std::min(std::fabs(cy - y1), std::fabs(cy - y2));
      orient = dy < dx ? 2 : 1;
    }
  }
  GPOINT2D origin{};
  double bang = 0, l0 = 0, l1 = 0, dist = 0;
  uint32_t arrows = 0;
  if (orient == 1) {
    origin = {x1, cy};
    bang = 0;
    dist = x2 - x1;
    l0 = y1 - cy;
    l1 = y2 - cy;
    arrows = cx < std::min(x1, x2) ? 1 : cx > std::max(x1, x2) ? 2 : 0;
  } else if (orient == 2) {
    origin = {cx, y1};
    bang = kRightAngle;
    dist = y2 - y1;
    l0 = cx - x1;
    l1 = cx - x2;
    arrows = cy < std::min(y1, y2) ? 1 : cy > std::max(y1, y2) ? 2 : 0;
  } else {
    bang = Ang2Pts(&p1, &p2);
    dist = Dist2Pts(&p1, &p2);
    // The origin is the cursor projected onto the perpendicular through p1, which makes both leads
    // equal. For (0,0), (10,0) and the cursor at (12,3), the origin is (0,3), both leads are -3,
    // and t is 1.2, giving arrows 2.
    GPOINT2D q{};
    PConv2(&p1, bang + kRightAngle, 1.0, &q);
    const GLINE2D perp{p1, q};
    NPOnL2(&perp, &c, &origin);
    GPOINT2D end{};
    PConv2(&origin, bang, dist, &end);
    const GLINE2D line{origin, end};
    const double lead = Dist2Pts(&p1, &origin);
    l0 = l1 = IsPtRightSideOfLine2(&line, &p1) ? -lead : lead;
    const double t = P2TL2(&line, &c);
    arrows = t < 0 ? 1 : t > 1 ? 2 : 0;
  }
  SetField(dim, u"origin", &origin, ENTDATA_GPOINT2D);
  SetField(dim, u"bang", &bang, ENTDATA_BRNG);
  SetField(dim, u"ldrlen0", &l0, ENTDATA_DIST);
  SetField(dim, u"ldrlen1", &l1, ENTDATA_DIST);
  SetField(dim, u"realdist", &dist, ENTDATA_DIST);
  SetField(dim, u"arrows", &arrows, ENTDATA_UINT);
}

void* CCmdLDim2::OnPoint(const GPOINT2D* p) {
  if (!p) return RtnInt(1);
  switch (m_state) {
    case 0:
      m_p1 = *p;
      m_state = 1;
      Step();
      break;
    case 1:
      m_p2 = *p;
      // State 2 is skipped because it belongs to the picking route, which supplies both points at
      // once.
      m_state = 3;
      if (!Step()) return RtnU32(kRefused);
      break;
    case 3: {
      // With Shift down the cursor has been moving the text, so the dimension line keeps its last
      // placement instead of jumping to this point.
      if (!ShiftDown()) Place(m_dim, m_kind, m_p1, m_p2, *p);
      IMObject* dim = m_dim;
      // Cleared before the commit so that a later Discard cannot drop an entity that now belongs
      // to the document.
      m_dim = nullptr;
      NewEntityAdded(dim, true);
      Invalidate(m_doc);
      if (m_kind == 3) {
        Release();
        return RtnInt(1);
      }
      // All kinds but the parallel one continue as a chain: the last second point becomes the next
      // first point, and each dimension gets its own undo mark.
      m_p1 = m_p2;
      m_state = 1;
      Step();
      break;
    }
    default:
      break;
  }
  return RtnInt(1);
}

void* CCmdLDim2::OnPick(IMObject* e) {
  if (m_state != 2) return RtnInt(1);
  // When no segment is found the state stays 2, and Step asks for the pick again.
  if (e && Segment(e, RawCursor(), &m_p1, &m_p2)) m_state = 3;
  if (!Step()) return RtnU32(kRefused);
  return RtnInt(1);
}

void CCmdLDim2::DrawCsr(const MSGS_CmdDrawCsr* r) {
  if (!r || !r->pt) return;
  IGeoProc* gp = r->gdraw;
  const GPOINT3D pt = *r->pt;
  switch (m_state) {
    case 0:
      if (gp) gp->Msg(MSG_GPXHCsr2, MpPtr(&pt));
      break;
    case 1: {
      if (!gp) break;
      const GPOINT3D a{m_p1.x, m_p1.y, 0};
      const GPOINT3D p{pt.x, pt.y, 0};
      if (m_kind == 3) {
        MSGS_GPLineCsr l{&a, &p};
        gp->Msg(MSG_GPLineCsr, MpPtr(&l));
      } else {
        // The rubber band is an L with its corner at the first point's x and the cursor's y,
        // showing the horizontal and vertical extents separately.
        const GPOINT3D k{m_p1.x, pt.y, 0};
        MSGS_GPLineCsr l1{&a, &k}, l2{&p, &k};
        gp->Msg(MSG_GPLineCsr, MpPtr(&l1));
        gp->Msg(MSG_GPLineCsr, MpPtr(&l2));
      }
      break;
    }
    case 2: {
      IMObject* e = pgp[hCsrEnt];
      // Hovering overwrites m_p1 and m_p2 merely to show the handles; OnPick works them out again
      // before they are used.
      if (!gp || !e || !Segment(e, pt, &m_p1, &m_p2)) break;
      for (const GPOINT2D& h : {m_p1, m_p2}) {
        gp->Msg(MSG_GPSetLColor, MpU32(0xFFEE0000));
        gp->Msg(MSG_GPSetFColor, MpU32(0x80EE673B));
        gp->Msg(MSG_GPDrawHandle, MpPtr(&h));
      }
      break;
    }
    case 3: {
      if (!m_dim) break;
      if (!ShiftDown()) {
        Place(m_dim, m_kind, m_p1, m_p2, {pt.x, pt.y});
      } else {
        const GPOINT2D tx{pt.x, pt.y};
        SetField(m_dim, u"txorg", &tx, ENTDATA_GPOINT2D);
        uint32_t flags = 0;
        // The flags are read first so that setting this bit keeps the others.
        GetField(m_dim, u"flags", &flags, ENTDATA_UINT);
        flags |= 2;
        SetField(m_dim, u"flags", &flags, ENTDATA_UINT);
      }
      RedrawEnt(r->view, m_dim, false);
      break;
    }
    default:
      break;
  }
}

void* CCmdLDim2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdRestore:
      ShowPrompt(PromptText(25 + std::min<uint32_t>(m_state, 3)));
      return nullptr;
    case MSG_CmdAbort:
      Discard();
      Release();
      return RtnInt(1);
    case MSG_CmdBreak:
      // A break before the first point switches to picking an entity instead of ending. In any
      // other state it drops the unplaced dimension and ends the command.
      if (m_state == 0) {
        m_state = 2;
        Step();
        return RtnInt(1);
      }
      Discard();
      Release();
      return RtnInt(1);
    case MSG_CmdDrawCsr:
      DrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      return nullptr;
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

// ---------------------------------------------------------------------------
// Ordinate dimensions

CCmdODim2::CCmdODim2(IDocFile* doc) : CCmd(CMDTYPE_NORMAL), m_doc(doc) {
  fRepeatable = true;
  CmdMgrRunCmd(u"$REQPT2");
}

void CCmdODim2::Discard() {
  if (!m_dim) return;
  DropEntity(m_dim);
  m_dim = nullptr;
  m_offsets = nullptr;
  RollbackUndo();
}

// The first point is the datum, the second the origin that fixes the direction, and each later one
// adds an offset to the same entity until a break commits it.
void* CCmdODim2::OnPoint(const GPOINT2D* p) {
  if (!p) return RtnInt(1);
  switch (m_state) {
    case 0:
      MarkUndo();
      m_dim = MakeEntity(m_doc, veldb::kClassODim2);
      if (!m_dim) {
        // The document makes no dimension: the command ends with nothing left.
        RollbackUndo();
        Release();
        return RtnU32(kRefused);
      }
      pgp[hDynEnt] = m_dim;
      m_dim->Msg(MSG_DbSetTemp, MpBool(true));
      m_datum = *p;
      m_state = 1;
      break;
    case 1: {
      m_origin = *p;
      const double dy = m_datum.y - m_origin.y, dx = m_datum.x - m_origin.x;
      double bearing = 0, orglen = 0;
      // The larger separation is the one measured, with a tie going to x. Datum (0,0) and origin
      // (8,2) give a right-angle bearing and an orglen of 8.
      if (std::fabs(dy) <= std::fabs(dx)) {
        m_alongX = 1;
        bearing = kRightAngle;
        orglen = m_origin.x - m_datum.x;
      } else {
        m_alongX = 0;
        bearing = 0;
        orglen = m_datum.y - m_origin.y;
      }
      SetField(m_dim, u"origin", &m_origin, ENTDATA_GPOINT2D);
      SetField(m_dim, u"bearing", &bearing, ENTDATA_BRNG);
      SetField(m_dim, u"orglen", &orglen, ENTDATA_DIST);
      IArray* offsets = nullptr;
      // This array belongs to the entity, so appending to it changes the dimension directly and it
      // must not be released here.
      if (GetField(m_dim, u"odsets", &offsets, kDataOffsets)) m_offsets = offsets;
      RedrawEnt(m_doc, m_dim, false);
      m_state = 2;
      break;
    }
    default: {
      // Offsets are stored in the dimension's own frame, first along the bearing, then to its
      // left. With origin (8,2) and a right-angle bearing, the point (9,7) becomes (5,-1).
      const double el[2] = {m_alongX ? p->y - m_origin.y : p->x - m_origin.x,
                            m_alongX ? m_origin.x - p->x : p->y - m_origin.y};
      if (m_offsets) m_offsets->ArAppend(el, 1);
      RedrawEnt(m_doc, m_dim, false);
      break;
    }
  }
  CmdMgrRunCmd(u"$REQPT2");
  return RtnInt(1);
}

void* CCmdODim2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdRestore:
      ShowPrompt(PromptText(m_state == 1 ? 41 : 40));
      return nullptr;
    case MSG_CmdAbort:
      Discard();
      Release();
      return RtnInt(1);
    case MSG_CmdBreak:
      // Once the origin is set a break is the normal way to finish, even with no offsets added.
      // Earlier, the entity has no direction yet and is discarded.
      if (m_state == 2 && m_dim) {
        IMObject* dim = m_dim;
        m_dim = nullptr;
        NewEntityAdded(dim, true);
      } else {
        Discard();
      }
      Release();
      return RtnInt(1);
    case MSG_CmdDrawCsr: {
      const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*);
      if (!r || !r->pt || !r->gdraw) return nullptr;
      if (m_state == 1) {
        const GPOINT3D a{m_datum.x, m_datum.y, 0};
        MSGS_GPLineCsr l{&a, r->pt};
        r->gdraw->Msg(MSG_GPLineCsr, MpPtr(&l));
      }
      r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
      return nullptr;
    }
    case MSG_CmdGetDynEnt:
      return pgp[hDynEnt];
    case MSG_CmdGPoint2:
      return OnPoint(MPARMPTR(const GPOINT2D*));
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

// ---------------------------------------------------------------------------
// Starters

namespace {

// Gives null when memory runs out, since the allocation does not throw.
IMObject* StartLDim(uint32_t kind) {
  IDocFile* doc = CurCanvasDoc();
  return new (std::nothrow) CCmdLDim2(doc, kind);
}

}  // namespace

IMObject* StartCmdDimL() { return StartLDim(0); }
IMObject* StartCmdDimV() { return StartLDim(1); }
IMObject* StartCmdDimH() { return StartLDim(2); }
IMObject* StartCmdDimP() { return StartLDim(3); }
IMObject* StartCmdDimB() { return StartLDim(4); }
IMObject* StartCmdDimO() {
  IDocFile* doc = CurCanvasDoc();
  return new (std::nothrow) CCmdODim2(doc);
}

}  // namespace draftops
