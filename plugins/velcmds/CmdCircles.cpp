// Circles in their six constructions: two ends of a diameter ("CIR2"), three
// points ("CIR3"), centre and points ("CIRP"), a diameter or radius and
// centres ("CIRD", "CIRR"), and 3-D circles from centre, normal and a point
// ("CIR3D"). A construction that gives no circle (collinear points, a normal
// of no length) asks for its point again.
#include "PointCmdImpl.h"
#include "ShapeCmdsImpl.h"

namespace velcmds {

namespace {

// Builds circles from picked points, with one command class per construction and m_state counting
// the inputs taken so far. OnPoint stores an input, or finishes the circle with NewEntityAdded,
// and then requests the next point. Between points, DrawCsr reshapes the temporary entity in
// pgp[hDynEnt] to fit the cursor, so that slot must hold the circle under construction whenever
// m_state is above 0. The constructions differ in what follows a finished circle: some return to
// state 0 and begin afresh, others put a new entity in the slot at once and stay in the same undo
// step.
void SetCircle(IMObject* e, const GPOINT2D& centre, double radius) {
  SetPt2(e, u"center", centre);
  SetDouble(e, u"radius", radius, ENTDATA_DBL);
}

// The circle with the diameter a to b.
void SetDiameter(IMObject* e, const GPOINT2D& a, const GPOINT2D& b) {
  // The centre is the point halfway along the line, and the radius is half its length: ends (0,0)
  // and (6,8) give centre (3,4) and radius 5.
  const GLINE2D l{a, b};
  GPOINT2D mid{};
  T2PL2(&l, 0.5, &mid);
  SetCircle(e, mid, Dist2Pts(&b, &a) * 0.5);
}

}  // namespace

class CCmdCir2 final : public CPointCmd2 {
 public:
  CCmdCir2() : CPointCmd2(PassOn::ObjectIds) {}

 private:
  int32_t Prompt() const override { return 4; }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 0) {
      void* answer = nullptr;
      // On refusal m_state stays 0 and no further point is requested; the answer set by
      // BeginDynEnt goes back to the caller.
      if (!BeginDynEnt(this, veldb::kClassCir2, &answer)) return answer;
      m_p1 = p;
      m_state = 1;
    } else {
      IMObject* e = pgp[hDynEnt];
      // The entity still has the shape of the last cursor redraw, so it is set again from the
      // point actually given.
      SetDiameter(e, m_p1, p);
      NewEntityAdded(e, true);
      // The finished circle leaves the slot before the state returns to 0; the next first point
      // then makes its own entity and undo step.
      pgp[hDynEnt] = nullptr;
      pgp[hCmdDoc] = nullptr;
      m_state = 0;
    }
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    ToXYPlane(r);
    if (m_state == 0) {
      CrossHair2(r);
    } else if (IMObject* e = pgp[hDynEnt]) {
      SetDiameter(e, m_p1, To2(*r->pt));
      RedrawEnt(r->view, e, true);
    }
  }
  GPOINT2D m_p1{};
};

class CCmdCir3 final : public CPointCmd2 {
 public:
  CCmdCir3() : CPointCmd2(PassOn::ObjectIds) {}

 private:
  // States 0, 1 and 2 give prompts 7, 8 and 9, the first, second and third point on the circle, so
  // the states must keep this order.
  int32_t Prompt() const override { return 7 + m_state; }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 0) {
      void* answer = nullptr;
      if (!BeginDynEnt(this, veldb::kClassCir2, &answer)) return answer;
      m_p1 = p;
      m_state = 1;
    } else if (m_state == 1) {
      m_p2 = p;
      Msg(MSG_CmdRestoreCsr, 0);
      m_state = 2;
    } else {
      GCIR2D c{};
      // Collinear points give no circle: the third point is asked again.
      if (Calc3PtCir2(&m_p1, &m_p2, &p, &c)) {
        // Only a successful calculation gets here. Otherwise the state stays 2 and the same entity
        // waits for another third point.
        IMObject* e = pgp[hDynEnt];
        SetCircle(e, c.centre, c.radius);
        NewEntityAdded(e, true);
        pgp[hDynEnt] = nullptr;
        pgp[hCmdDoc] = nullptr;
        m_state = 0;
      }
    }
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    ToXYPlane(r);
    IMObject* e = pgp[hDynEnt];
    const GPOINT2D q = To2(*r->pt);
    if (m_state == 0) {
      CrossHair2(r);
    } else if (e && m_state == 1) {
      // Two points do not fix a circle yet, so the preview takes the first point and the cursor as
      // a diameter.
      SetDiameter(e, m_p1, q);
      RedrawEnt(r->view, e, true);
    } else if (e) {
      GCIR2D c{};
      // While the cursor is in line with both points, the circle keeps its previous shape and is
      // still redrawn.
      if (Calc3PtCir2(&m_p1, &m_p2, &q, &c)) SetCircle(e, c.centre, c.radius);
      RedrawEnt(r->view, e, true);
    }
  }
  GPOINT2D m_p1{};
  GPOINT2D m_p2{};
};

// All circles of one run form one undo step.
class CCmdCirP final : public CPointCmd2 {
 public:
  CCmdCirP() : CPointCmd2(PassOn::ObjectIds) {}

 private:
  int32_t Prompt() const override { return m_state == 0 ? 3 : 4; }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 0) {
      if (DocRefuses(this, veldb::kClassCir2)) return IM_RTN_NOTHING;
      // The undo step is marked only with the centre. Later circles use MakeTempEntity directly,
      // because BeginDynEnt would mark a new step for each.
      MarkUndo();
      m_centre = p;
    } else {
      // Each point after the centre finishes the waiting circle, and a new one with the same
      // centre follows: points at distances 2 and 5 leave two concentric circles of radius 2 and
      // 5.
      IMObject* done = pgp[hDynEnt];
      SetDouble(done, u"radius", Dist2Pts(&p, &m_centre), ENTDATA_DBL);
      NewEntityAdded(done, true);
    }
    IMObject* e = MakeTempEntity(veldb::kClassCir2);
    if (!e) return RefuseNoEntity(this);
    pgp[hDynEnt] = e;
    SetPt2(e, u"center", m_centre);
    m_state = 1;
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    if (m_state == 0) {
      CrossHair2(r);
    } else if (IMObject* e = pgp[hDynEnt]) {
      const GPOINT2D q = To2(*r->pt);
      SetDouble(e, u"radius", Dist2Pts(&m_centre, &q), ENTDATA_DBL);
      RedrawEnt(r->view, e, true);
    }
  }
  GPOINT2D m_centre{};
};

// "CIRD" and "CIRR": a size first, then a circle of that size at each point,
// all in one undo step.
class CCmdCirSized final : public CPointCmd2 {
 public:
  // The factor turns the distance entered into a radius: "CIRD" passes 0.5, so 10 becomes radius
  // 5, while "CIRR" passes 1.0 and keeps 10.
  CCmdCirSized(double factor, int32_t prompt)
      : CPointCmd2(PassOn::ObjectIds), m_factor(factor), m_prompt(prompt) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CmdDist) return OnDist(MPARMPTR(const double*));
    return CPointCmd2::Msg(idMsg, mp);
  }

 private:
  int32_t Prompt() const override { return m_state == 0 ? m_prompt : 3; }
  void* OnDist(const double* d) {
    // A size counts only before the first circle; a later distance leaves m_radius unchanged.
    if (!d || m_state != 0) return IM_RTN_NOTHING;
    void* answer = nullptr;
    IMObject* e = BeginDynEnt(this, veldb::kClassCir2, &answer);
    if (!e) return answer;
    m_radius = *d * m_factor;
    SetDouble(e, u"radius", m_radius, ENTDATA_DBL);
    m_state = 1;
    Msg(MSG_CmdRestoreCsr, 0);
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state != 1) return IM_RTN_NOTHING;
    IMObject* done = pgp[hDynEnt];
    SetCircle(done, p, m_radius);
    NewEntityAdded(done, true);
    IMObject* e = MakeTempEntity(veldb::kClassCir2);
    if (!e) return RefuseNoEntity(this);
    pgp[hDynEnt] = e;
    // The replacement gets its radius at once, since DrawCsr moves only the centre.
    SetDouble(e, u"radius", m_radius, ENTDATA_DBL);
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    ToXYPlane(r);
    CrossHair2(r);
    if (IMObject* e = pgp[hDynEnt]; e && m_state == 1) {
      SetPt2(e, u"center", To2(*r->pt));
      RedrawEnt(r->view, e, true);
    }
  }
  double m_radius = 0;
  double m_factor;
  int32_t m_prompt;
};

// Takes a centre, a point giving the direction of the normal, and a point for the radius, in
// states 0 to 2. While the normal is being chosen, a temporary guide line runs from the cursor to
// the centre.
class CCmdCir3d final : public CPointCmd3 {
 public:
  CCmdCir3d() : CPointCmd3(PassOn::ObjectIds) {}
  // The command can end while the guide still exists, so it is released here too.
  ~CCmdCir3d() override { DropGuide(); }

 private:
  int32_t Prompt() const override { return m_state == 0 ? 3 : m_state == 1 ? 15 : 4; }
  void DropGuide() {
    if (m_guide) m_guide->Release();
    // Clearing the pointer lets OnPoint and later the destructor both call this without a second
    // release.
    m_guide = nullptr;
  }
  void* OnPoint(const GPOINT3D& p) override {
    if (m_state == 0) {
      void* answer = nullptr;
      IMObject* e = BeginDynEnt(this, veldb::kClassCir3, &answer);
      if (!e) return answer;
      SendPt3(e, 0, p);
      m_centre = p;
      m_state = 1;
      m_guide = MakeTempEntity(veldb::kClassLine3);
      // Both ends start on the centre; DrawCsr then moves p1 with the cursor and leaves p2 in
      // place. Without a guide only this preview is missing.
      SetPt3(m_guide, u"p1", m_centre);
      SetPt3(m_guide, u"p2", m_centre);
    } else if (m_state == 1) {
      GPOINT3D v{p.x - m_centre.x, p.y - m_centre.y, p.z - m_centre.z};
      // A normal point on the centre gives no plane: it is asked again.
      if (NormV3(&v) && Len3(v) > 0) {
        const GPOINT3D z{0, 0, 1};
        QROT q{};
        // The circle receives its plane as a rotation, worked out from the z axis and the
        // direction of the normal.
        QRotDV2(&z, &v, &q);
        SendQRot(pgp[hDynEnt], q);
        m_state = 2;
      }
    } else {
      IMObject* e = pgp[hDynEnt];
      // The radius is the distance in space, even if the point lies off the circle's plane: from
      // centre (0,0,0), the point (2,3,6) gives 7.
      SendValue(e, MSG_EntSetRadius, 0, Dist2Pts3(&p, &m_centre));
      NewEntityAdded(e, true);
      pgp[hDynEnt] = nullptr;
      DropGuide();
      m_state = 0;
      pgp[hCmdDoc] = nullptr;
    }
    RunRequest(u"$REQPT3");
    return IM_RTN_NOTHING;
  }
  // Returns the squared length, without a root: (0,3,4) gives 25. That is enough for the test
  // against zero, but not for use as a distance.
  static double Len3(const GPOINT3D& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    if (m_state == 0) {
      if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
    } else if (m_state == 1 && m_guide) {
      SetPt3(m_guide, u"p1", *r->pt);
      RedrawEnt(r->view, m_guide, true);
    } else if (IMObject* e = pgp[hDynEnt]; e && m_state == 2) {
      SendValue(e, MSG_EntSetRadius, 0, Dist2Pts3(r->pt, &m_centre));
      RedrawEnt(r->view, e, true);
    }
  }
  GPOINT3D m_centre{};
  // Owned by this command from the centre point until the circle is finished or the command is
  // destroyed.
  IMObject* m_guide = nullptr;
};

IMObject* StartCir2() { return StartCmd<CCmdCir2>(u"$REQPT2"); }
IMObject* StartCir3() { return StartCmd<CCmdCir3>(u"$REQPT2"); }
IMObject* StartCirP() { return StartCmd<CCmdCirP>(u"$REQPT2"); }
IMObject* StartCirD() { return StartCmd<CCmdCirSized>(u"$REQDIST", 0.5, int32_t{5}); }
IMObject* StartCirR() { return StartCmd<CCmdCirSized>(u"$REQDIST", 1.0, int32_t{6}); }
IMObject* StartCir3d() { return StartCmd<CCmdCir3d>(u"$REQPT3"); }

}  // namespace velcmds
