/*
 * Fits a selection onto target points: the first pair of points shifts it, and the second pair
 * turns and scales it about the end of that shift. State 0 takes the selection and replaces its
 * entities with copies; states 1 to 4 take the points. OnPoint transforms the copies in place
 * after the second and fourth answers, while the cursor preview draws them under a temporary
 * matrix and leaves them unchanged. Aborting undoes both the copies and any shift already made.
 */
#include <cmath>
#include <new>

#include "CmdEdits.h"

namespace draftops {

CCmdConnect::CCmdConnect(IDocFile* doc) : CCmd(CMDTYPE_NORMAL), m_doc(doc) {
  fRepeatable = true;
  TMIdentity(&m_m);
  MarkUndo();
  CmdMgrRunCmd(u"$REQPICKSS");
}

CCmdConnect::~CCmdConnect() {
  if (m_set) m_set->Release();
  if (m_copies) m_copies->Release();
}

void CCmdConnect::Abort() {
  if (IMObject* ml = GPObj(hDbMasterList)) ml->Msg(MSG_DbMLUndo, 0);
  Invalidate(m_doc);
  Release();
}

// Builds the matrix that holds p2 still and carries p3 to p4: p2 goes to the origin, then scale
// and turn, then back. With p2 (0,0), p3 (2,0) and p4 (0,6) the scale is 6/2 = 3 and the turn is a
// quarter.
bool CCmdConnect::TurnAndScale(const GPOINT2D& p2, const GPOINT2D& p3, const GPOINT2D& p4, TMATD* m) {
  const double d1 = Dist2Pts(&p2, &p3), d2 = Dist2Pts(&p2, &p4);
  const double s = d2 / d1;
  // If p2 and p3 coincide, the quotient is infinite, or not a number when p4 is there too. The
  // negated comparison catches the latter.
  if (!(s >= 0) || !std::isfinite(s)) return false;
  const double r = ANorm(Ang2Pts(&p2, &p4) - Ang2Pts(&p2, &p3));
  TMIdentity(m);
  TMTran(m, -p2.x, -p2.y, 0);
  TMScale(m, s, s, s);
  TMRotXY(m, r);
  TMTran(m, p2.x, p2.y, 0);
  return true;
}

void CCmdConnect::TransformCopies(const TMATD& m) {
  if (!m_copies) return;
  // Each call works on top of the previous one, so the second matrix has to be built from points
  // picked after the shift.
  m_copies->SSRestart();
  while (IMObject* c = m_copies->SSNext()) c->Msg(MSG_EntTransform, MpPtr(&m));
  EraseCsr(AsObj(m_doc), false);
  Invalidate(m_doc);
}

void* CCmdConnect::OnSelSet(ISelSet* set) {
  if (m_state != 0) {
    // The command owns a set it receives: one that comes too late is released here, the accepted
    // one in the destructor.
    if (set) set->Release();
    return RtnInt(1);
  }
  m_set = set;
  m_copies = MakeSelSet(m_doc);
  if (m_set && m_copies) {
    m_set->SSRestart();
    while (IMObject* e = m_set->SSNext()) {
      // The copy takes the entity's place and id; the entity is erased so
      // that undo brings it back.
      MSGS_EntCopy c{1, nullptr};
      auto* copy = static_cast<IMObject*>(e->Msg(MSG_EntCopy, MpPtr(&c)));
      RedrawEnt(DocOf(e), e, true);
      if (!copy) continue;
      RedrawEnt(DocOf(copy), copy, false);
      m_copies->SSAdd(copy);
    }
  }
  m_state = 1;
  CmdMgrRunCmd(u"$REQPT2");
  return RtnInt(1);
}

void* CCmdConnect::OnPoint(const GPOINT2D* p) {
  if (!p || m_state < 1 || m_state > 4) return RtnInt(1);
  // States 1 to 4 fill slots 0 to 3.
  m_p[m_state - 1] = {p->x, p->y};
  if (m_state == 2) {
    TMIdentity(&m_m);
    // Points (1,1) and (4,3) shift the copies by 3 and 2.
    TMTran(&m_m, m_p[1].x - m_p[0].x, m_p[1].y - m_p[0].y, 0);
    TransformCopies(m_m);
  } else if (m_state == 4) {
    if (!TurnAndScale(m_p[1], m_p[2], m_p[3], &m_m)) {
      Abort();
      return RtnInt(1);
    }
    TransformCopies(m_m);
    Release();
    return RtnInt(1);
  }
  ++m_state;
  CmdMgrRunCmd(u"$REQPT2");
  return RtnInt(1);
}

void* CCmdConnect::Msg(MSGDISPATCH) {
  // Database messages go past CCmd straight to CDbObject.
  if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
  switch (idMsg) {
    case MSG_CmdRestore:
      ShowPrompt(PromptText(35 + (m_state < 5 ? m_state : 4)));
      return nullptr;
    case MSG_CmdAbort:
      Abort();
      return RtnInt(1);
    case MSG_CmdDrawCsr: {
      const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*);
      if (!r || !r->gdraw || !r->pt) return nullptr;
      if (m_state == 1 || m_state == 3) {
        r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
      } else if (m_state == 2 || m_state == 4) {
        TMATD m{};
        if (m_state == 2) {
          TMIdentity(&m);
          TMTran(&m, r->pt->x - m_p[0].x, r->pt->y - m_p[0].y, 0);
        } else if (!TurnAndScale(m_p[1], m_p[2], {r->pt->x, r->pt->y}, &m)) {
          // No finite scale for this cursor: nothing to show; the fourth
          // point itself ends the command.
          return nullptr;
        }
        DrawUnder(r->gdraw, m, m_copies, nullptr);
      }
      return nullptr;
    }
    case MSG_CmdGPoint2:
      return OnPoint(MPARMPTR(const GPOINT2D*));
    case MSG_CmdSelSet:
      return OnSelSet(MPARMPTR(ISelSet*));
    default:
      if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
      return nullptr;
  }
}

IMObject* StartCmdConnect() {
  IDocFile* doc = CurCanvasDoc();
  return new (std::nothrow) CCmdConnect(doc);
}

}  // namespace draftops
