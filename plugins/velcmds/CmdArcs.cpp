// Circular arcs: through three points ("ARC3"), from start and end through a
// point ("ARCB"; the Insert key flips between the two), from a centre with a
// typed radius ("ARCR") or with a start point that gives the radius
// ("ARCS"). The centre-based commands show a guide line from the centre to
// the circle in the cursor's direction. Points that give no arc (collinear)
// are asked again.
#include "PointCmdImpl.h"
#include "ShapeCmdsImpl.h"

namespace velcmds {

namespace {

constexpr uint32_t kKeyInsert = 0xF009;

double AngleOf(const GPOINT2D& c, const GPOINT2D& p) { return Angle(c.x, c.y, p.x, p.y); }

// A pending arc of a centre-based command: a full circle at c until its
// angles are known, with its guide line from the centre.
IMObject* MakePendingArc(const GPOINT2D& c, IMObject** guide) {
  // If no arc can be made, the function returns null before it writes to *guide, so the caller's
  // guide pointer keeps the value it had.
  IMObject* arc = MakeTempEntity(veldb::kClassArc2);
  if (!arc) return nullptr;
  SendValue(arc, MSG_EntSetSweep, 0, kFullTurn);
  SendPt2(arc, 0, c);
  *guide = MakeTempEntity(veldb::kClassLine2);
  // Both ends start on the centre, so the guide has no length until AimGuide moves p2. p1 stays on
  // the centre from here on.
  SetPt2(*guide, u"p1", c);
  SetPt2(*guide, u"p2", c);
  return arc;
}

// The guide line's far end on the circle in the direction of a.
void AimGuide(IMObject* guide, const GPOINT2D& c, double a, double radius) {
  // Steps from c by radius in direction a. With c at (2,3), a radius of 5 and a pointing along +x,
  // p2 becomes (7,3).
  GPOINT2D end{};
  PConv2(&c, a, radius, &end);
  SetPt2(guide, u"p2", end);
}

// Clearing the pointer makes a second call harmless: the commands release the guide when an arc is
// finished, and their destructors call this again.
void ReleaseEnt(IMObject** e) {
  if (*e) (*e)->Release();
  *e = nullptr;
}

}  // namespace

// One arc from three points, counted by m_state: 0 waits for the first, 1 for the second, 2 for
// the third. m_mode decides what the last two mean: when false the second lies on the arc and the
// third ends it, when true the second ends it and the third lies on it. After one arc the command
// releases itself.
class CCmdArcB final : public CPointCmd2 {
 public:
  // Takes the window manager's capture and remembers the previous holder, which the destructor
  // puts back. The two calls must stay paired, or the capture would still name this command after
  // it is gone.
  explicit CCmdArcB(bool mode) : CPointCmd2(PassOn::ObjectIds), m_mode(mode) {
    if (IMObject* wm = pgp[hWinMgr])
      m_prevCapture = static_cast<IMObject*>(wm->Msg(MSG_WMgrSetCapture, MpPtr(this)));
  }
  ~CCmdArcB() override {
    if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetCapture, MpPtr(m_prevCapture));
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdAbort:
        return OnAbort();
      case MSG_CtlKey:
        return OnKey(static_cast<uint32_t>(mp));
    }
    return CPointCmd2::Msg(idMsg, mp);
  }

 private:
  // Text 23 serves both modes because it goes with the end point, which is the second point when
  // m_mode is true and the third when it is false.
  int32_t Prompt() const override {
    return m_state == 0 ? 21 : m_state == 1 ? (m_mode ? 23 : 22) : (m_mode ? 24 : 23);
  }
  // The point on the arc goes in the middle argument, the ends around it. With m_mode true, (0,0),
  // (10,0) and then q = (5,5) give a half circle of radius 5 about (5,0); with m_mode false the
  // same arc comes from (0,0), (5,5) and then q = (10,0).
  bool Compute(const GPOINT2D& q, GARC2D* out) const {
    return m_mode ? Calc3PtArc2(&m_p1, &q, &m_p2, out) : Calc3PtArc2(&m_p1, &m_p2, &q, out);
  }
  // All four values are written together, since moving the third point can change the centre, the
  // radius and both angles at once.
  static void SetArc(IMObject* e, const GARC2D& a) {
    SetPt2(e, u"center", a.circle.centre);
    SetDouble(e, u"radius", a.circle.radius, ENTDATA_DIST);
    SetDouble(e, u"starting_angle", a.start, ENTDATA_BRNG);
    SetDouble(e, u"arc_width", a.sweep, ENTDATA_AWID);
  }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 0) {
      m_p1 = p;
      m_p1z = {p.x, p.y, 0};
      m_state = 1;
    } else if (m_state == 1) {
      MarkUndo();
      if (DocRefuses(this, veldb::kClassArc2)) return IM_RTN_NOTHING;
      MarkUndo();
      m_p2 = p;
      IMObject* e = MakeTempEntity(veldb::kClassArc2);
      if (!e) return RefuseNoEntity(this);
      pgp[hDynEnt] = e;
      // Set only once the entity is in pgp[hDynEnt], so state 2 implies a pending arc. OnAbort and
      // the third point rely on that.
      m_state = 2;
    } else {
      GARC2D a{};
      // Collinear points give no arc: the point is asked again.
      if (Compute(p, &a)) {
        IMObject* e = pgp[hDynEnt];
        SetArc(e, a);
        NewEntityAdded(e, true);
        // The command gives itself up here, so no member may be touched afterwards; the direct
        // return also keeps the request below from being started.
        Release();
        return IM_RTN_NOTHING;
      }
    }
    // Reached after the first point, after the second, and after a third that gave no arc. In the
    // last case m_state is still 2, so the same prompt comes again.
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  // Only state 2 holds a pending arc. It is released and its slot cleared before the undo step is
  // rolled back; then the base class ends the command as usual.
  void* OnAbort() {
    if (m_state == 2 && pgp[hDynEnt]) {
      pgp[hDynEnt]->Release();
      pgp[hDynEnt] = nullptr;
      RollbackUndo();
    }
    return CCmd::Msg(MSG_CmdAbort, 0);
  }
  // Answers 1 for a key it used and 0 for others. The points already given are kept and only their
  // roles change: after (0,0) and (10,0), a flip turns (10,0) from the end into a point on the
  // arc, or the other way round.
  void* OnKey(uint32_t key) {
    if (key != kKeyInsert) return RtnInt(0);
    m_mode = !m_mode;
    // Sent after the flip, so that anything these handlers read through Prompt or Compute already
    // follows the new mode.
    Msg(MSG_CmdRestoreCsr, 0);
    Msg(MSG_CmdRestore, 0);
    return RtnInt(1);
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    ToXYPlane(r);
    if (m_state == 0) {
      CrossHair2(r);
    } else if (m_state == 1) {
      MSGS_GPLineCsr l{&m_p1z, r->pt};
      if (r->gdraw) r->gdraw->Msg(MSG_GPLineCsr, MpPtr(&l));
    } else if (IMObject* e = pgp[hDynEnt]) {
      GARC2D a{};
      // When the cursor is in line with the two points, the arc keeps its last valid shape and is
      // still redrawn.
      if (Compute(To2(*r->pt), &a)) SetArc(e, a);
      RedrawEnt(r->view, e, true);
    }
  }
  bool m_mode;
  GPOINT2D m_p1{};
  GPOINT3D m_p1z{};
  GPOINT2D m_p2{};
  IMObject* m_prevCapture = nullptr;
};

// Centre, radius, start, end; then the next arc. The pending arc is the
// command's own until it is committed.
class CCmdArcR final : public CPointCmd2 {
 public:
  CCmdArcR() : CPointCmd2(PassOn::ObjectIds) {}
  ~CCmdArcR() override {
    ReleaseEnt(&m_arc);
    ReleaseEnt(&m_guide);
  }
  // The pending arc is held in m_arc and not in pgp[hDynEnt], so the command has to answer for it
  // itself; between arcs the answer is null. MSG_CmdDist brings the radius asked for with
  // $REQDIST.
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdGetDynEnt:
        return m_arc;
      case MSG_CmdDist:
        return OnDist(MPARMPTR(const double*));
    }
    return CPointCmd2::Msg(idMsg, mp);
  }

 private:
  // Indexed by m_state: centre, radius, start, end.
  int32_t Prompt() const override {
    static constexpr int32_t kPrompts[4] = {3, 6, 10, 11};
    return kPrompts[m_state];
  }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 0) {
      if (DocRefuses(this, veldb::kClassArc2)) return IM_RTN_NOTHING;
      // Marked once for each arc, so every arc of a running command is an undo step of its own.
      MarkUndo();
      m_arc = MakePendingArc(p, &m_guide);
      if (!m_arc) return RefuseNoEntity(this);
      m_centre = p;
      m_state = 1;
      RunRequest(u"$REQDIST");
      return IM_RTN_NOTHING;
    }
    if (m_state == 2) {
      m_start = AngleOf(m_centre, p);
      SendValue(m_arc, MSG_EntSetStart, 0, m_start);
      m_arc->Msg(MSG_EntDataChanged, 0);
      m_state = 3;
    } else if (m_state == 3) {
      // The cursor drawing includes the guide, so it is erased while the guide still exists.
      if (IMObject* doc = CmdDoc()) doc->Msg(MSG_DocFileEraseCsr, MpBool(true));
      ReleaseEnt(&m_guide);
      // The plain difference can be negative when the end direction has the smaller angle, so it
      // is normalised: a start at 300 degrees and an end at 30 give -270, which is a sweep of 90.
      SendValue(m_arc, MSG_EntSetSweep, 0, ANorm(AngleOf(m_centre, p) - m_start));
      IMObject* done = m_arc;
      // Ownership passes on before the commit. If m_arc kept the pointer, the destructor would
      // release the committed entity.
      m_arc = nullptr;
      NewEntityAdded(done, true);
      m_state = 0;
    }
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void* OnDist(const double* d) {
    // A distance counts only while the radius is being asked for. In state 0 there is no arc to
    // receive it.
    if (!d || m_state != 1) return IM_RTN_NOTHING;
    m_radius = *d;
    SendValue(m_arc, MSG_EntSetRadius, 0, m_radius);
    m_state = 2;
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    ToXYPlane(r);
    if (m_state == 0) {
      CrossHair2(r);
    } else if (m_state >= 2 && m_arc) {
      const double a = AngleOf(m_centre, To2(*r->pt));
      AimGuide(m_guide, m_centre, a, m_radius);
      if (m_state == 3) {
        SendValue(m_arc, MSG_EntSetSweep, 0, ANorm(a - m_start));
        m_arc->Msg(MSG_EntDataChanged, 0);
      }
      RedrawEnt(r->view, m_arc, false);
      RedrawEnt(r->view, m_guide, true);
    }
  }
  GPOINT2D m_centre{};
  double m_radius = 0;
  double m_start = 0;
  IMObject* m_arc = nullptr;
  IMObject* m_guide = nullptr;
};

// Centre, start (which gives the radius), end; then the next arc.
class CCmdArcS final : public CPointCmd2 {
 public:
  CCmdArcS() : CPointCmd2(PassOn::Cmd) {}
  // Only the guide is the command's own; the pending arc is kept in pgp[hDynEnt].
  ~CCmdArcS() override { ReleaseEnt(&m_guide); }

 private:
  int32_t Prompt() const override {
    static constexpr int32_t kPrompts[3] = {3, 10, 11};
    return kPrompts[m_state];
  }
  void* OnPoint(const GPOINT2D& p) override {
    if (m_state == 0) {
      if (DocRefuses(this, veldb::kClassArc2)) return IM_RTN_NOTHING;
      MarkUndo();
      IMObject* arc = MakePendingArc(p, &m_guide);
      if (!arc) return RefuseNoEntity(this);
      pgp[hDynEnt] = arc;
      m_centre = p;
      m_state = 1;
    } else if (m_state == 1) {
      IMObject* arc = pgp[hDynEnt];
      // One point fixes both radius and start angle. With the centre at (0,0), a point at (3,4)
      // gives a radius of 5.
      m_radius = Dist2Pts(&p, &m_centre);
      SendValue(arc, MSG_EntSetRadius, 0, m_radius);
      m_start = AngleOf(m_centre, p);
      SendValue(arc, MSG_EntSetStart, 0, m_start);
      arc->Msg(MSG_EntDataChanged, 0);
      m_state = 2;
    } else {
      if (IMObject* doc = CmdDoc()) doc->Msg(MSG_DocFileEraseCsr, MpBool(true));
      ReleaseEnt(&m_guide);
      IMObject* arc = pgp[hDynEnt];
      SendValue(arc, MSG_EntSetSweep, 0, ANorm(AngleOf(m_centre, p) - m_start));
      NewEntityAdded(arc, true);
      // An empty slot makes DrawCsr fall back to the cross hairs until the next centre is given.
      pgp[hDynEnt] = nullptr;
      m_state = 0;
    }
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    ToXYPlane(r);
    IMObject* arc = pgp[hDynEnt];
    const GPOINT2D q = To2(*r->pt);
    if (m_state == 0 || !arc) {
      CrossHair2(r);
      return;
    }
    const double a = AngleOf(m_centre, q);
    if (m_state == 1) {
      // A preview value, which lets the guide reach exactly to the cursor. OnPoint computes the
      // radius again from the point actually given, which may have been typed elsewhere.
      m_radius = Dist2Pts(&m_centre, &q);
      SendValue(arc, MSG_EntSetRadius, 0, m_radius);
    } else {
      SendValue(arc, MSG_EntSetSweep, 0, ANorm(a - m_start));
    }
    arc->Msg(MSG_EntDataChanged, 0);
    AimGuide(m_guide, m_centre, a, m_radius);
    RedrawEnt(r->view, arc, false);
    RedrawEnt(r->view, m_guide, true);
  }
  GPOINT2D m_centre{};
  double m_radius = 0;
  double m_start = 0;
  IMObject* m_guide = nullptr;
};

// A 3-D arc: centre, a point giving the plane's normal, start (which gives
// the radius), end; then the next arc. The angles are measured in the x-y
// plane of the drawing from the centre's x and y.
class CCmdArc3d final : public CPointCmd3 {
 public:
  CCmdArc3d() : CPointCmd3(PassOn::ObjectIds) {}
  ~CCmdArc3d() override { ReleaseEnt(&m_guide); }

 private:
  int32_t Prompt() const override {
    static constexpr int32_t kPrompts[4] = {3, 15, 10, 11};
    return kPrompts[m_state];
  }
  double AngleTo(const GPOINT3D& p) const { return Angle(m_centre.x, m_centre.y, p.x, p.y); }
  void* OnPoint(const GPOINT3D& p) override {
    IMObject* arc = pgp[hDynEnt];
    if (m_state == 0) {
      void* answer = nullptr;
      arc = BeginDynEnt(this, veldb::kClassArc3, &answer);
      // On failure the answer filled in by BeginDynEnt is passed back and m_state stays 0.
      if (!arc) return answer;
      SendValue(arc, MSG_EntSetSweep, 0, kFullTurn);
      m_centre = p;
      SendPt3(arc, 0, m_centre);
      m_guide = MakeTempEntity(veldb::kClassLine3);
      SetPt3(m_guide, u"p1", m_centre);
      SetPt3(m_guide, u"p2", m_centre);
      m_state = 1;
    } else if (m_state == 1) {
      GPOINT3D v{p.x - m_centre.x, p.y - m_centre.y, p.z - m_centre.z};
      // A normal point on the centre gives no plane: it is asked again.
      if (LenV3(&v) > 0 && NormV3(&v)) {
        const GPOINT3D z{0, 0, 1};
        // m_q is the rotation that takes the z axis to the chosen normal. A point straight above
        // the centre gives v = (0,0,1), so the arc stays parallel to the x-y plane.
        QRotDV2(&z, &v, &m_q);
        SendQRot(arc, m_q);
        m_state = 2;
      }
    } else if (m_state == 2) {
      // The radius is the full 3-D distance, while AngleTo uses x and y alone.
      m_radius = Dist2Pts3(&p, &m_centre);
      SendValue(arc, MSG_EntSetRadius, 0, m_radius);
      m_start = AngleTo(p);
      SendValue(arc, MSG_EntSetStart, 0, m_start);
      m_state = 3;
    } else {
      if (IMObject* doc = CmdDoc()) doc->Msg(MSG_DocFileEraseCsr, MpBool(true));
      ReleaseEnt(&m_guide);
      SendValue(arc, MSG_EntSetSweep, 0, ANorm(AngleTo(p) - m_start));
      NewEntityAdded(arc, true);
      pgp[hDynEnt] = nullptr;
      m_state = 0;
    }
    RunRequest(u"$REQPT3");
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    IMObject* arc = pgp[hDynEnt];
    const GPOINT3D cur = *r->pt;
    if (m_state == 0 || !arc) {
      if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
      return;
    }
    if (m_state == 1) {
      // Until the start is fixed p1 is the end that moves, with p2 resting on the centre.
      SetPt3(m_guide, u"p1", cur);
      RedrawEnt(r->view, m_guide, true);
      return;
    }
    if (m_state == 2) {
      m_radius = Dist2Pts3(&cur, &m_centre);
      SendValue(arc, MSG_EntSetRadius, 0, m_radius);
      // The cursor moved along the line of sight onto the arc's plane.
      GPOINT3D m{0, 0, -1};
      QRot(&m_q, &m);
      const auto* view = r->view ? static_cast<const GVIEW*>(r->view->Msg(MSG_ViewGetState, 0)) : nullptr;
      // Without a view state the line of sight is taken as straight down the z axis.
      const GPOINT3D d = view ? view->direction : GPOINT3D{0, 0, -1};
      const double k = LenV3(&m_centre);
      const double md = DotP3(&m, &d);
      GPOINT3D start = cur;
      // Zero means the line of sight runs parallel to the plane and never meets it; the cursor
      // point is then used unchanged, which also avoids dividing by zero.
      if (md != 0) {
        const double t = -(DotP3(&m, &cur) + k) / md;
        start = {cur.x + t * d.x, cur.y + t * d.y, cur.z + t * d.z};
      }
      SetPt3(m_guide, u"p1", start);
    } else {
      const double a = AngleTo(cur);
      GPOINT2D end{};
      PConv2(m_centre.x, m_centre.y, a, m_radius, &end);
      SetPt3(m_guide, u"p2", {end.x, end.y, m_centre.z});
      SendValue(arc, MSG_EntSetSweep, 0, ANorm(a - m_start));
    }
    RedrawEnt(r->view, arc, false);
    RedrawEnt(r->view, m_guide, true);
  }
  GPOINT3D m_centre{};
  double m_radius = 0;
  double m_start = 0;
  QROT m_q{};
  IMObject* m_guide = nullptr;
};

// ARC3 and ARCB are the same command and differ only in the starting value of m_mode.
IMObject* StartArc3() { return StartCmd<CCmdArcB>(u"$REQPT2", false); }
IMObject* StartArcB() { return StartCmd<CCmdArcB>(u"$REQPT2", true); }
IMObject* StartArcR() { return StartCmd<CCmdArcR>(u"$REQPT2"); }
IMObject* StartArcS() { return StartCmd<CCmdArcS>(u"$REQPT2"); }
// The first request has to match the base class: CPointCmd3 works with 3-D points, so this starter
// asks with $REQPT3, as its OnPoint does later.
IMObject* StartArc3d() { return StartCmd<CCmdArc3d>(u"$REQPT3"); }

}  // namespace velcmds
