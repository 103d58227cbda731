// Circles in their six constructions: two ends of a diameter ("CIR2"), three
// points ("CIR3"), centre and points ("CIRP"), a diameter or radius and
// centres ("CIRD", "CIRR"), and 3-D circles from centre, normal and a point
// ("CIR3D"). A construction that gives no circle (collinear points, a normal
// of no length) asks for its point again.
#include <new>

#include "VelCmds.h"

namespace velcmds {

namespace {

void SetCircle(IMObject* e, const GPOINT2D& centre, double radius) {
  SetPt2(e, u"center", centre);
  SetDouble(e, u"radius", radius, ENTDATA_DBL);
}

// The circle with the diameter a to b.
void SetDiameter(IMObject* e, const GPOINT2D& a, const GPOINT2D& b) {
  const GLINE2D l{a, b};
  GPOINT2D mid{};
  T2PL2(&l, 0.5, &mid);
  SetCircle(e, mid, Dist2Pts(&b, &a) * 0.5);
}

void ToXYPlane(const MSGS_CmdDrawCsr* r) {
  if (r->gdraw) r->gdraw->Msg(MSG_GPToXYPlane, MpPtr(r->pt));
}
void CrossHair2(const MSGS_CmdDrawCsr* r) {
  if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
}

}  // namespace

class CCmdCir2 final : public CCmd {
 public:
  CCmdCir2() : CCmd(CMDTYPE_NORMAL) { fRepeatable = true; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(4);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_CmdGetDynEnt:
        return pgp[hDynEnt];
      case MSG_CmdGPoint2:
        return OnPoint(MPARMPTR(const GPOINT2D*));
    }
    VELCMD_PASS_ON();
  }

 private:
  void* OnPoint(const GPOINT2D* p) {
    if (!p) return IM_RTN_NOTHING;
    if (m_state == 0) {
      if (DocRefuses(this, kClassCircle2)) return IM_RTN_NOTHING;
      MarkUndo();
      IMObject* e = MakeTempEntity(kClassCircle2);
      if (!e) return RefuseNoEntity(this);
      pgp[hDynEnt] = e;
      m_p1 = *p;
      m_state = 1;
    } else {
      IMObject* e = pgp[hDynEnt];
      SetDiameter(e, m_p1, *p);
      NewEntityAdded(e, true);
      pgp[hDynEnt] = nullptr;
      pgp[hCmdDoc] = nullptr;
      m_state = 0;
    }
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (!r || !r->pt) return IM_RTN_NOTHING;
    ToXYPlane(r);
    if (m_state == 0) {
      CrossHair2(r);
    } else if (IMObject* e = pgp[hDynEnt]) {
      SetDiameter(e, m_p1, To2(*r->pt));
      RedrawEnt(r->view, e, true);
    }
    return IM_RTN_NOTHING;
  }
  int32_t m_state = 0;
  GPOINT2D m_p1{};
};

class CCmdCir3 final : public CCmd {
 public:
  CCmdCir3() : CCmd(CMDTYPE_NORMAL) { fRepeatable = true; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(7 + m_state);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_CmdGetDynEnt:
        return pgp[hDynEnt];
      case MSG_CmdGPoint2:
        return OnPoint(MPARMPTR(const GPOINT2D*));
    }
    VELCMD_PASS_ON();
  }

 private:
  void* OnPoint(const GPOINT2D* p) {
    if (!p) return IM_RTN_NOTHING;
    if (m_state == 0) {
      if (DocRefuses(this, kClassCircle2)) return IM_RTN_NOTHING;
      MarkUndo();
      IMObject* e = MakeTempEntity(kClassCircle2);
      if (!e) return RefuseNoEntity(this);
      pgp[hDynEnt] = e;
      m_p1 = *p;
      m_state = 1;
    } else if (m_state == 1) {
      m_p2 = *p;
      Msg(MSG_CmdRestoreCsr, 0);
      m_state = 2;
    } else {
      GCIR2D c{};
      // Collinear points give no circle: the third point is asked again.
      if (Calc3PtCir2(&m_p1, &m_p2, p, &c)) {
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
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (!r || !r->pt) return IM_RTN_NOTHING;
    ToXYPlane(r);
    IMObject* e = pgp[hDynEnt];
    const GPOINT2D q = To2(*r->pt);
    if (m_state == 0) {
      CrossHair2(r);
    } else if (e && m_state == 1) {
      SetDiameter(e, m_p1, q);
      RedrawEnt(r->view, e, true);
    } else if (e) {
      GCIR2D c{};
      if (Calc3PtCir2(&m_p1, &m_p2, &q, &c)) SetCircle(e, c.centre, c.radius);
      RedrawEnt(r->view, e, true);
    }
    return IM_RTN_NOTHING;
  }
  int32_t m_state = 0;
  GPOINT2D m_p1{};
  GPOINT2D m_p2{};
};

// All circles of one run form one undo step.
class CCmdCirP final : public CCmd {
 public:
  CCmdCirP() : CCmd(CMDTYPE_NORMAL) { fRepeatable = true; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(m_state == 0 ? 3 : 4);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_CmdGetDynEnt:
        return pgp[hDynEnt];
      case MSG_CmdGPoint2:
        return OnPoint(MPARMPTR(const GPOINT2D*));
    }
    VELCMD_PASS_ON();
  }

 private:
  void* OnPoint(const GPOINT2D* p) {
    if (!p) return IM_RTN_NOTHING;
    if (m_state == 0) {
      if (DocRefuses(this, kClassCircle2)) return IM_RTN_NOTHING;
      MarkUndo();
      m_centre = *p;
    } else {
      IMObject* done = pgp[hDynEnt];
      SetDouble(done, u"radius", Dist2Pts(p, &m_centre), ENTDATA_DBL);
      NewEntityAdded(done, true);
    }
    IMObject* e = MakeTempEntity(kClassCircle2);
    if (!e) return RefuseNoEntity(this);
    pgp[hDynEnt] = e;
    SetPt2(e, u"center", m_centre);
    m_state = 1;
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (!r || !r->pt) return IM_RTN_NOTHING;
    if (m_state == 0) {
      CrossHair2(r);
    } else if (IMObject* e = pgp[hDynEnt]) {
      const GPOINT2D q = To2(*r->pt);
      SetDouble(e, u"radius", Dist2Pts(&m_centre, &q), ENTDATA_DBL);
      RedrawEnt(r->view, e, true);
    }
    return IM_RTN_NOTHING;
  }
  int32_t m_state = 0;
  GPOINT2D m_centre{};
};

// "CIRD" and "CIRR": a size first, then a circle of that size at each point,
// all in one undo step.
class CCmdCirSized : public CCmd {
 public:
  explicit CCmdCirSized(double factor, int32_t prompt)
      : CCmd(CMDTYPE_NORMAL), m_factor(factor), m_prompt(prompt) {
    fRepeatable = true;
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(m_state == 0 ? m_prompt : 3);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_CmdGetDynEnt:
        return pgp[hDynEnt];
      case MSG_CmdDist:
        return OnDist(MPARMPTR(const double*));
      case MSG_CmdGPoint2:
        return OnPoint(MPARMPTR(const GPOINT2D*));
    }
    VELCMD_PASS_ON();
  }

 private:
  void* OnDist(const double* d) {
    if (!d || m_state != 0) return IM_RTN_NOTHING;
    if (DocRefuses(this, kClassCircle2)) return IM_RTN_NOTHING;
    MarkUndo();
    IMObject* e = MakeTempEntity(kClassCircle2);
    if (!e) return RefuseNoEntity(this);
    pgp[hDynEnt] = e;
    m_radius = *d * m_factor;
    SetDouble(e, u"radius", m_radius, ENTDATA_DBL);
    m_state = 1;
    Msg(MSG_CmdRestoreCsr, 0);
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void* OnPoint(const GPOINT2D* p) {
    if (!p || m_state != 1) return IM_RTN_NOTHING;
    IMObject* done = pgp[hDynEnt];
    SetCircle(done, *p, m_radius);
    NewEntityAdded(done, true);
    IMObject* e = MakeTempEntity(kClassCircle2);
    if (!e) return RefuseNoEntity(this);
    pgp[hDynEnt] = e;
    SetDouble(e, u"radius", m_radius, ENTDATA_DBL);
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (!r || !r->pt) return IM_RTN_NOTHING;
    ToXYPlane(r);
    CrossHair2(r);
    if (IMObject* e = pgp[hDynEnt]; e && m_state == 1) {
      SetPt2(e, u"center", To2(*r->pt));
      RedrawEnt(r->view, e, true);
    }
    return IM_RTN_NOTHING;
  }
  int32_t m_state = 0;
  double m_radius = 0;
  double m_factor;
  int32_t m_prompt;
};

class CCmdCirD final : public CCmdCirSized {
 public:
  CCmdCirD() : CCmdCirSized(0.5, 5) {}
};
class CCmdCirR final : public CCmdCirSized {
 public:
  CCmdCirR() : CCmdCirSized(1.0, 6) {}
};

class CCmdCir3d final : public CCmd {
 public:
  CCmdCir3d() : CCmd(CMDTYPE_NORMAL) { fRepeatable = true; }
  ~CCmdCir3d() override { DropGuide(); }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(m_state == 0 ? 3 : m_state == 1 ? 15 : 4);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_CmdGetDynEnt:
        return pgp[hDynEnt];
      case MSG_CmdGPoint3:
        return OnPoint(MPARMPTR(const GPOINT3D*));
    }
    VELCMD_PASS_ON();
  }

 private:
  void DropGuide() {
    if (m_guide) m_guide->Release();
    m_guide = nullptr;
  }
  void* OnPoint(const GPOINT3D* p) {
    if (!p) return IM_RTN_NOTHING;
    if (m_state == 0) {
      if (DocRefuses(this, kClassCircle3)) return IM_RTN_NOTHING;
      MarkUndo();
      IMObject* e = MakeTempEntity(kClassCircle3);
      if (!e) return RefuseNoEntity(this);
      pgp[hDynEnt] = e;
      SendPt3(e, 0, *p);
      m_centre = *p;
      m_state = 1;
      m_guide = MakeTempEntity(kClassLine3);
      SetPt3(m_guide, u"p1", m_centre);
      SetPt3(m_guide, u"p2", m_centre);
    } else if (m_state == 1) {
      GPOINT3D v{p->x - m_centre.x, p->y - m_centre.y, p->z - m_centre.z};
      // A normal point on the centre gives no plane: it is asked again.
      if (NormV3(&v) && Len3(v) > 0) {
        const GPOINT3D z{0, 0, 1};
        QROT q{};
        QRotDV2(&z, &v, &q);
        SendQRot(pgp[hDynEnt], q);
        m_state = 2;
      }
    } else {
      IMObject* e = pgp[hDynEnt];
      SendValue(e, MSG_EntSetRadius, 0, Dist2Pts3(p, &m_centre));
      NewEntityAdded(e, true);
      pgp[hDynEnt] = nullptr;
      DropGuide();
      m_state = 0;
      pgp[hCmdDoc] = nullptr;
    }
    RunRequest(u"$REQPT3");
    return IM_RTN_NOTHING;
  }
  static double Len3(const GPOINT3D& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (!r || !r->pt) return IM_RTN_NOTHING;
    if (m_state == 0) {
      if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
    } else if (m_state == 1 && m_guide) {
      SetPt3(m_guide, u"p1", *r->pt);
      RedrawEnt(r->view, m_guide, true);
    } else if (IMObject* e = pgp[hDynEnt]; e && m_state == 2) {
      SendValue(e, MSG_EntSetRadius, 0, Dist2Pts3(r->pt, &m_centre));
      RedrawEnt(r->view, e, true);
    }
    return IM_RTN_NOTHING;
  }
  int32_t m_state = 0;
  GPOINT3D m_centre{};
  IMObject* m_guide = nullptr;
};

namespace {

template <class C, const char16_t* const* Request>
IMObject* Start() {
  auto* c = new (std::nothrow) C();
  if (!c) return nullptr;
  RunRequest(*Request);
  return c;
}

constexpr const char16_t* kReqPt2 = u"$REQPT2";
constexpr const char16_t* kReqPt3 = u"$REQPT3";
constexpr const char16_t* kReqDist = u"$REQDIST";

}  // namespace

IMObject* StartCir2() { return Start<CCmdCir2, &kReqPt2>(); }
IMObject* StartCir3() { return Start<CCmdCir3, &kReqPt2>(); }
IMObject* StartCirP() { return Start<CCmdCirP, &kReqPt2>(); }
IMObject* StartCirD() { return Start<CCmdCirD, &kReqDist>(); }
IMObject* StartCirR() { return Start<CCmdCirR, &kReqDist>(); }
IMObject* StartCir3d() { return Start<CCmdCir3d, &kReqPt3>(); }

}  // namespace velcmds
