// Double lines: two parallel 2-D lines at the half width on both sides of
// the path through the given points, consecutive segments joined with
// mitred corners. The segment under construction follows the mouse and is
// dropped at the end; the last segment given by two points gets square ends.
#include <string>

#include "PointCmdImpl.h"

namespace velcmds {

namespace {

struct Seg {
  GPOINT2D start{};
  GPOINT2D end{};
};

void SetLine(IMObject* e, const Seg& s) {
  SetPt2(e, u"p1", s.start);
  SetPt2(e, u"p2", s.end);
}

void InitAttr(IMObject* e) {
  if (e) e->Msg(MSG_EntInitAttr, 0);
}

}  // namespace

class CCmdDbln final : public CPointCmd2 {
 public:
  CCmdDbln() : CPointCmd2(PassOn::ObjectIds) { MarkUndo(); }
  ~CCmdDbln() override {
    ReleaseLine(&m_a2);
    ReleaseLine(&m_b2);
    if (m_state == 3) {
      // The segment that follows the mouse is dropped; the last one given
      // gets square ends.
      Offsets(false);
      for (IMObject* e : {m_a, m_b}) {
        NewEntityAdded(e, true);
        InitAttr(e);
        RedrawEnt(pgp[hCmdDoc], e, false);
      }
      m_a = m_b = nullptr;
    }
    ReleaseLine(&m_a);
    ReleaseLine(&m_b);
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        // The first prompt shows the width offered.
        if (m_state != 0) break;
        ShowPromptValue(71, u"d", DblnHalfWidth() * 2);
        return IM_RTN_NOTHING;
      case MSG_CmdDist:
        return OnDist(MPARMPTR(const double*));
      case MSG_CmdBreak:
        return OnBreak();
    }
    return CPointCmd2::Msg(idMsg, mp);
  }

 private:
  static void ReleaseLine(IMObject** e) {
    if (*e) (*e)->Release();
    *e = nullptr;
  }
  int32_t Prompt() const override { return m_state == 1 ? 1 : 2; }
  void NextPoint() {
    RunRequest(u"$REQPT2");
    SetOrthoOk();
  }
  void* OnDist(const double* d) {
    if (!d || m_state != 0) return IM_RTN_NOTHING;
    m_w = *d * 0.5;
    DblnHalfWidth() = m_w;
    m_state = 1;
    NextPoint();
    return IM_RTN_NOTHING;
  }
  void* OnBreak() {
    if (m_state != 0) {
      Release();
      return IM_RTN_NOTHING;
    }
    m_w = DblnHalfWidth();
    m_state = 1;
    NextPoint();
    return IM_RTN_NOTHING;
  }
  bool MakeNextPair() {
    m_a2 = MakeTempEntity(veldb::kClassLine2);
    m_b2 = MakeTempEntity(veldb::kClassLine2);
    return m_a2 && m_b2;
  }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 1) {
      if (DocRefuses(this, veldb::kClassLine2)) return IM_RTN_NOTHING;
      MarkUndo();
      m_a = MakeTempEntity(veldb::kClassLine2);
      m_b = MakeTempEntity(veldb::kClassLine2);
      if (!m_a || !m_b || !MakeNextPair()) return RefuseNoEntity(this);
      for (IMObject* e : {m_a, m_b, m_a2, m_b2}) InitAttr(e);
      m_p0 = p;
      m_state = 2;
    } else if (m_state == 2) {
      m_p1 = m_p1b = m_p2 = p;
      Offsets(true);
      m_state = 3;
      Msg(MSG_CmdRestoreCsr, 0);
    } else if (m_state == 3) {
      m_p2 = p;
      Joint();
      for (IMObject* e : {m_a, m_b}) {
        InitAttr(e);
        NewEntityAdded(e, true);
      }
      m_a = m_a2;
      m_b = m_b2;
      m_p0 = m_p1b;
      m_p1 = m_p1b = m_p2 = p;
      m_segA = {m_segA2.start, m_segA2.end};
      m_segB = {m_segB2.start, m_segB2.end};
      m_segA2.start = m_segA2.end;
      m_segB2.start = m_segB2.end;
      if (!MakeNextPair()) return RefuseNoEntity(this);
      Msg(MSG_CmdRestoreCsr, 0);
    } else {
      return IM_RTN_NOTHING;
    }
    NextPoint();
    return IM_RTN_NOTHING;
  }
  // The current pair at ±w from P0 to P1; the starts only when asked.
  void Offsets(bool starts) {
    const double n = ANorm(Ang2Pts(&m_p0, &m_p1) + kQuarterTurn);
    PConv2(&m_p1, n, m_w, &m_segA.end);
    PConv2(&m_p1, n, -m_w, &m_segB.end);
    if (starts) {
      PConv2(&m_p0, n, m_w, &m_segA.start);
      PConv2(&m_p0, n, -m_w, &m_segB.start);
      SetPt2(m_a, u"p1", m_segA.start);
      SetPt2(m_b, u"p1", m_segB.start);
    }
    SetPt2(m_a, u"p2", m_segA.end);
    SetPt2(m_b, u"p2", m_segB.end);
  }
  // The next pair from P1b to P2, mitred onto the current pair; a next point
  // nearer than w collapses it onto the current ends.
  void Joint() {
    if (Dist2Pts(&m_p1b, &m_p2) < m_w) {
      m_segA2 = {m_segA.end, m_segA.end};
      m_segB2 = {m_segB.end, m_segB.end};
    } else {
      const double m = ANorm(Ang2Pts(&m_p1b, &m_p2) + kQuarterTurn);
      PConv2(&m_p1b, m, m_w, &m_segA2.start);
      PConv2(&m_p2, m, m_w, &m_segA2.end);
      PConv2(&m_p1b, m, -m_w, &m_segB2.start);
      PConv2(&m_p2, m, -m_w, &m_segB2.end);
      const GLINE2D a{m_segA.start, m_segA.end}, a2{m_segA2.start, m_segA2.end};
      const GLINE2D b{m_segB.start, m_segB.end}, b2{m_segB2.start, m_segB2.end};
      IntL2(&a, &a2, &m_segA2.start);
      IntL2(&b, &b2, &m_segB2.start);
      m_segA.end = m_segA2.start;
      m_segB.end = m_segB2.start;
    }
    SetPt2(m_a, u"p2", m_segA.end);
    SetPt2(m_b, u"p2", m_segB.end);
    SetLine(m_a2, {m_segA2.start, m_segA2.end});
    SetLine(m_b2, {m_segB2.start, m_segB2.end});
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
    if (m_state == 2) {
      m_p1 = To2(*r->pt);
      Offsets(true);
      InitAttr(m_a);
      InitAttr(m_b);
      RedrawEnt(r->view, m_a, false);
      RedrawEnt(r->view, m_b, true);
    } else if (m_state == 3) {
      m_p2 = To2(*r->pt);
      Joint();
      for (IMObject* e : {m_a, m_b, m_a2, m_b2}) InitAttr(e);
      RedrawEnt(r->view, m_a, false);
      RedrawEnt(r->view, m_b, false);
      RedrawEnt(r->view, m_a2, false);
      RedrawEnt(r->view, m_b2, true);
    }
  }
  double m_w = 0;
  GPOINT2D m_p0{}, m_p1{}, m_p1b{}, m_p2{};
  IMObject* m_a = nullptr;
  IMObject* m_b = nullptr;
  IMObject* m_a2 = nullptr;
  IMObject* m_b2 = nullptr;
  Seg m_segA, m_segA2, m_segB, m_segB2;
};

IMObject* StartDbln() { return StartCmd<CCmdDbln>(u"$REQDIST"); }

}  // namespace velcmds
