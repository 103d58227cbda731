// Objects from two points that end their command: a rectangle as a closed
// polygon of five nodes ("BOX"), a calendar object dragged open by its
// corners ("CALENDAR"), and a regular polygon from its number of sides, its
// centre and a vertex or the middle of a side ("RPOLY", 3 to 1,024 sides).
#include <cmath>
#include <string>

#include "PointCmdImpl.h"
#include "ShapeCmdsImpl.h"
#include "tarnc/MsgSend.h"

namespace velcmds {

namespace {

constexpr double kHalfTurn = 3.141592653589793;
constexpr int32_t kMinSides = 3;
constexpr int32_t kMaxSides = 1024;

// The polygon's node list grown by n nodes, or null.
IArray* GrowNodes(IMObject* polygon, int32_t n) {
  IArray* nodes = NodeList(polygon, u"nodelist2", ENTDATA_NLIST2);
  if (!nodes || !nodes->ArGrow(n) || nodes->ArCount() < static_cast<uint32_t>(n)) return nullptr;
  return nodes;
}

// A new temporary polygon from the command document with n nodes, or null.
IMObject* MakePolygon(int32_t n, IArray** nodes) {
  IMObject* e = MakeTempEntity(veldb::kClassPoly2);
  if (!e) return nullptr;
  *nodes = GrowNodes(e, n);
  if (!*nodes) {
    e->Release();
    return nullptr;
  }
  pgp[hDynEnt] = e;
  return e;
}

}  // namespace

class CCmdBox final : public CPointCmd2 {
 public:
  CCmdBox() : CPointCmd2(PassOn::Cmd) {}

 private:
  int32_t Prompt() const override { return m_state == 0 ? 17 : 18; }
  void Fill(const GPOINT2D& p, const GPOINT2D& q) {
    const GPOINT2D pts[5] = {p, {q.x, p.y}, q, {p.x, q.y}, p};
    for (uint32_t i = 0; i < 5; ++i)
      if (auto* at = static_cast<GPOINT2D*>(m_nodes->ArAt(i))) *at = pts[i];
    DataChanged(pgp[hDynEnt]);
  }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 0) {
      if (DocRefuses(this, veldb::kClassPoly2)) return IM_RTN_NOTHING;
      MarkUndo();
      if (!MakePolygon(5, &m_nodes)) return RefuseNoEntity(this);
      m_p = p;
      Fill(m_p, m_p);
      m_state = 1;
      RunRequest(u"$REQPT2");
      return IM_RTN_NOTHING;
    }
    Fill(m_p, p);
    NewEntityAdded(pgp[hDynEnt], true);
    Release();
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    CrossHair3(r);
    if (m_state == 1 && pgp[hDynEnt]) {
      Fill(m_p, To2(*r->pt));
      RedrawEnt(r->view, pgp[hDynEnt], true);
    }
  }
  GPOINT2D m_p{};
  IArray* m_nodes = nullptr;  // the polygon's
};

class CCmdCalendar final : public CPointCmd2 {
 public:
  CCmdCalendar() : CPointCmd2(PassOn::ObjectIds) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CmdAbort) return OnAbort();
    return CPointCmd2::Msg(idMsg, mp);
  }

 private:
  int32_t Prompt() const override { return m_state == 0 ? 17 : 18; }
  // The corner with the smallest x and the largest y, and a size never negative.
  void SetBox(IMObject* e) {
    SetPt2(e, u"origin", {std::fmin(m_p.x, m_q.x), std::fmax(m_p.y, m_q.y)});
    SetSize2(e, u"size", std::fabs(m_q.x - m_p.x), std::fabs(m_q.y - m_p.y));
    DataChanged(e);
  }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 0) {
      void* answer = nullptr;
      IMObject* e = BeginDynEnt(this, veldb::kClassCalendar, &answer);
      if (!e) return answer;
      e->Msg(MSG_DbDragFrameOn, 0);
      m_p = p;
      m_state = 1;
      RunRequest(u"$REQPT2");
      return IM_RTN_NOTHING;
    }
    m_q = p;
    SetBox(pgp[hDynEnt]);
    NewEntityAdded(pgp[hDynEnt], true);
    Release();
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    if (m_state == 0) {
      CrossHair2(r);
    } else if (IMObject* e = pgp[hDynEnt]) {
      m_q = To2(*r->pt);
      SetBox(e);
      RedrawEnt(r->view, e, true);
    }
  }
  void* OnAbort() {
    if (IMObject* e = pgp[hDynEnt]) {
      pgp[hDynEnt] = nullptr;
      e->Release();
    }
    IMObject* doc = pgp[hCmdDoc];
    MsgTo(doc, MSG_DocFileInvalidate);
    Release();
    if (IMObject* mgr = pgp[hCmdMgr]) mgr->Msg(MSG_CmdMgrShowPrompt, 0);
    return IM_RTN_NOTHING;
  }
  GPOINT2D m_p{};
  GPOINT2D m_q{};
};

class CCmdRPoly final : public CPointCmd2 {
 public:
  CCmdRPoly() : CPointCmd2(PassOn::Cmd) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        // The first prompt shows the number of sides offered.
        if (m_state != 0) break;
        ShowPromptValue(19, u"i", RPolySides());
        return IM_RTN_NOTHING;
      case MSG_CmdInt:
        return OnSides(static_cast<int32_t>(mp));
      case MSG_CmdBreak:
        return OnBreak();
    }
    return CPointCmd2::Msg(idMsg, mp);
  }

 private:
  int32_t Prompt() const override {
    static constexpr int32_t kPrompt[] = {19, 3, 20, 72};
    return kPrompt[m_state];
  }
  void* OnSides(int32_t n) {
    if (m_state != 0) return IM_RTN_NOTHING;
    // Fewer than 3 sides make no polygon; the count is kept within what a
    // node list of sides + 1 nodes can hold.
    if (n < kMinSides || n > kMaxSides) {
      RunRequest(u"$REQINT");
      return IM_RTN_NOTHING;
    }
    RPolySides() = n;
    m_state = 1;
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void* OnBreak() {
    if (m_state == 0 || m_state == 2) {
      if (m_state == 2) m_mid = true;
      ++m_state;
      RunRequest(u"$REQPT2");
      return IM_RTN_NOTHING;
    }
    Release();
    return IM_RTN_NOTHING;
  }
  void Fill(const GPOINT2D& v) {
    const int32_t n = m_sides;
    double r = Dist2Pts(&m_c, &v);
    double a = Angle(m_c.x, m_c.y, v.x, v.y);
    if (m_mid) {
      const double h = kHalfTurn / n;
      r = r / std::cos(h);
      a = a - h;
    }
    auto* pts = static_cast<GPOINT2D*>(m_nodes->ArData());
    for (int32_t i = 0; i < n; ++i) PConv2(&m_c, kFullTurn / n * i + a, r, &pts[i]);
    pts[n] = pts[0];
    DataChanged(pgp[hDynEnt]);
  }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 1) {
      m_c = p;
      if (DocRefuses(this, veldb::kClassPoly2)) return IM_RTN_NOTHING;
      MarkUndo();
      m_sides = RPolySides();
      if (!MakePolygon(m_sides + 1, &m_nodes)) return RefuseNoEntity(this);
      m_state = 2;
      RunRequest(u"$REQPT2");
      return IM_RTN_NOTHING;
    }
    if (m_state != 2 && m_state != 3) return CCmd::Msg(MSG_CmdGPoint2, MpPtr(&p));
    Fill(p);
    NewEntityAdded(pgp[hDynEnt], true);
    Release();
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    ToXYPlane(r);
    if (m_state == 1) {
      CrossHair2(r);
    } else if ((m_state == 2 || m_state == 3) && pgp[hDynEnt]) {
      Fill(To2(*r->pt));
      RedrawEnt(r->view, pgp[hDynEnt], true);
    }
  }
  int32_t m_sides = 4;  // taken when the polygon is made, so its nodes always fit
  bool m_mid = false;
  GPOINT2D m_c{};
  IArray* m_nodes = nullptr;  // the polygon's
};

IMObject* StartBox() { return StartCmd<CCmdBox>(u"$REQPT2"); }
IMObject* StartCalendar() { return StartCmd<CCmdCalendar>(u"$REQPT2"); }
IMObject* StartRPoly() { return StartCmd<CCmdRPoly>(u"$REQINT"); }

}  // namespace velcmds
