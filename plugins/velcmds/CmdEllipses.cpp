// Ellipses and elliptical arcs: from the centre, the end of the major axis
// and a point on the ellipse ("ELIPP"), a tilt angle ("ELIPC"), two radii
// ("ELIPI"), and arcs of a three-point ellipse between a start and an end
// point ("ELIPA"). The starter asks the document of the current canvas for
// the class; every entity of the run comes from that document and one undo
// step covers the run. An axis end on the centre, a major radius of 0 and a
// ratio of 0 or less give no ellipse: the input is asked again.
#include <cmath>

#include "PointCmdImpl.h"
#include "ShapeCmdsImpl.h"
#include "tarnc/MsgSend.h"

namespace velcmds {

namespace {

enum class Kind { P, C, I, A };

// The prompt of each state (-1: none), by kind.
constexpr int32_t kPrompts[4][5] = {
    {3, 12, 13, -1, -1},
    {3, 12, 25, -1, -1},
    {3, 26, 27, 28, -1},
    {3, 12, 13, 10, 11},
};

// Radii and ratios at or below this make no ellipse (a tilt of a quarter turn
// leaves a cosine of about 6e-17, not 0).
constexpr double kTiny = 1e-12;
bool Usable(double v) { return std::isfinite(v) && v > kTiny; }

}  // namespace

template <Kind K>
class CCmdElipT final : public CPointCmd2 {
 public:
  explicit CCmdElipT(IMObject* doc) : CPointCmd2(PassOn::ObjectIds), m_doc(doc) {
    m_pDoc = static_cast<IDocFile*>(doc);
    MarkUndo();
  }
  ~CCmdElipT() override { DropGuide(); }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdBrng:
        if (kKind == Kind::C) return OnTilt(MPARMPTR(const double*));
        break;
      case MSG_CmdDist:
        if (kKind == Kind::I) return OnDist(MPARMPTR(const double*));
        break;
    }
    return CPointCmd2::Msg(idMsg, mp);
  }

 private:
  int32_t Prompt() const override { return kPrompts[static_cast<int>(kKind)][m_state]; }
  uint32_t ClassCode() const { return kKind == Kind::A ? veldb::kClassElA2 : veldb::kClassElp2; }
  void DropGuide() {
    if (m_guide) m_guide->Release();
    m_guide = nullptr;
  }
  bool MakeGuide() {
    DropGuide();
    m_guide = MakeEntityIn(m_doc, veldb::kClassLine2);
    if (!m_guide) return false;
    m_guide->Msg(MSG_DbSetTemp, MpBool(true));
    SetPt2(m_guide, u"p1", m_c);
    SetPt2(m_guide, u"p2", m_c);
    return true;
  }
  // The request of the current state: a tilt or a distance where those
  // commands ask one, else a point.
  void Ask() {
    if (kKind == Kind::C && m_state == 2)
      RunRequest(u"$REQBRNG");
    else if (kKind == Kind::I && m_state >= 2)
      RunRequest(u"$REQDIST");
    else
      RunRequest(u"$REQPT2");
  }
  void Commit() {
    IMObject* e = pgp[hDynEnt];
    NewEntityAdded(e, true);
    pgp[hDynEnt] = nullptr;
    m_state = 0;
  }
  void SetRotation(IMObject* e, double rotation) {
    SendValue(e, MSG_EntSetStart, kKind == Kind::A ? 1 : 0, rotation);
  }

  void* OnPoint(const GPOINT2D& pt) override {
    IMObject* e = pgp[hDynEnt];
    switch (m_state) {
      case 0:
        return OnCentre(pt);
      case 1:
        // An axis end on the centre gives no axis: asked again.
        if (Dist2Pts(&pt, &m_c) == 0) break;
        DropGuide();
        m_rotation = Angle(m_c.x, m_c.y, pt.x, pt.y);
        SetRotation(e, m_rotation);
        if (kKind != Kind::I) {
          m_major = Dist2Pts(&pt, &m_c);
          SendValue(e, MSG_EntSetRadius, 0, m_major);
          m_a = pt;
        }
        m_state = 2;
        break;
      case 2:
        if (kKind == Kind::P || kKind == Kind::A) {
          GELIP2D g{};
          // A point on the axis line gives a ratio of 0: asked again.
          if (!Calc3PtElip2(&m_c, &m_a, &pt, &g) || !Usable(g.ratio)) break;
          m_geo = g;
          SendValue(e, MSG_EntSetParam, 0, g.ratio);
          if (kKind == Kind::P) {
            Commit();
          } else {
            if (!MakeGuide()) return RefuseNoEntity(this);
            m_state = 3;
          }
        }
        break;
      case 3:
        if (kKind == Kind::A) {
          m_start = Angle(m_c.x, m_c.y, pt.x, pt.y);
          SendValue(e, MSG_EntSetStart, 0, m_start);
          m_state = 4;
        }
        break;
      case 4:
        if (kKind == Kind::A) {
          EraseCsr(m_doc);
          DropGuide();
          SendValue(e, MSG_EntSetSweep, 0, ANorm(Angle(m_c.x, m_c.y, pt.x, pt.y) - m_start));
          Commit();
        }
        break;
    }
    Ask();
    return IM_RTN_NOTHING;
  }

  void* OnCentre(const GPOINT2D& c) {
    EraseCsr(m_doc);
    IMObject* e = MakeEntityIn(m_doc, ClassCode());
    if (!e) return RefuseNoEntity(this);
    pgp[hDynEnt] = e;
    SendValue(e, MSG_EntSetParam, 0, 1.0);  // a circle until the ratio is known
    if (kKind == Kind::A) SendValue(e, MSG_EntSetSweep, 0, kFullTurn);
    e->Msg(MSG_DbSetTemp, MpBool(true));
    m_c = c;
    m_geo = GELIP2D{c, 0, 1, 0};
    SendPt2(e, 0, c);
    if (!MakeGuide()) return RefuseNoEntity(this);
    m_state = 1;
    Ask();
    return IM_RTN_NOTHING;
  }

  void* OnTilt(const double* b) {
    if (!b || m_state != 2) return IM_RTN_NOTHING;
    const double ratio = std::cos(*b);
    // A tilt of a quarter turn or more leaves no ellipse: asked again.
    if (!Usable(ratio)) {
      Ask();
      return IM_RTN_NOTHING;
    }
    EraseCsr(m_doc);
    SendValue(pgp[hDynEnt], MSG_EntSetParam, 0, ratio);
    Commit();
    Ask();
    return IM_RTN_NOTHING;
  }

  void* OnDist(const double* d) {
    if (!d || (m_state != 2 && m_state != 3)) return IM_RTN_NOTHING;
    IMObject* e = pgp[hDynEnt];
    if (m_state == 2) {
      // A major radius of 0 (or less) would divide the ratio by nothing.
      if (Usable(*d)) {
        m_major = *d;
        SendValue(e, MSG_EntSetRadius, 0, m_major);
        m_state = 3;
      }
      Ask();
      return IM_RTN_NOTHING;
    }
    const double ratio = *d / m_major;
    if (!Usable(ratio)) {
      Ask();
      return IM_RTN_NOTHING;
    }
    SendValue(e, MSG_EntSetParam, 0, ratio);
    Commit();
    Ask();
    return IM_RTN_NOTHING;
  }

  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    ToXYPlane(r);
    CrossHair3(r);
    IMObject* e = pgp[hDynEnt];
    if (!e) return;
    const GPOINT2D q = To2(*r->pt);
    const double a = Angle(m_c.x, m_c.y, q.x, q.y);
    if (m_state == 1) {
      const double major = Dist2Pts(&m_c, &q);
      if (major > 0) {
        m_major = major;
        SendValue(e, MSG_EntSetRadius, 0, major);
        if (kKind == Kind::A) m_geo.major = major, m_geo.rotation = a;
      }
      GPOINT2D end{};
      PConv2(&m_c, a, major, &end);
      SetPt2(m_guide, u"p2", end);
      RedrawEnt(r->view, e, false);
      RedrawEnt(r->view, m_guide, true);
    } else if (m_state == 2 && (kKind == Kind::P || kKind == Kind::A)) {
      GELIP2D g{};
      if (Calc3PtElip2(&m_c, &m_a, &q, &g) && Usable(g.ratio)) SendValue(e, MSG_EntSetParam, 0, g.ratio);
      RedrawEnt(r->view, e, true);
    } else if (kKind == Kind::A && (m_state == 3 || m_state == 4)) {
      double at = a;
      if (m_state == 4) {
        const double sweep = ANorm(a - m_start);
        SendValue(e, MSG_EntSetSweep, 0, sweep);
        at = ANorm(sweep + m_start);
      }
      GPOINT2D on{};
      PtOnElip2(&m_geo, at, &on);
      SetPt2(m_guide, u"p2", on);
      RedrawEnt(r->view, e, false);
      RedrawEnt(r->view, m_guide, true);
    }
  }

  static constexpr Kind kKind = K;
  IMObject* m_doc;
  GPOINT2D m_c{};
  GPOINT2D m_a{};
  double m_major = 0;
  double m_rotation = 0;
  double m_start = 0;
  GELIP2D m_geo{};
  IMObject* m_guide = nullptr;
};

using CCmdElipP = CCmdElipT<Kind::P>;
using CCmdElipC = CCmdElipT<Kind::C>;
using CCmdElipI = CCmdElipT<Kind::I>;
using CCmdElipA = CCmdElipT<Kind::A>;

namespace {

template <class C>
IMObject* StartElip(uint32_t code) {
  IMObject* doc = CanvasDoc();
  if (!AsBool(MsgTo(doc, MSG_DocFileCanMake, MpU32(code))))
    return reinterpret_cast<IMObject*>(uintptr_t{CMDRUN_REFUSED});
  return StartCmd<C>(u"$REQPT2", doc);
}

}  // namespace

IMObject* StartElipP() { return StartElip<CCmdElipP>(veldb::kClassElp2); }
IMObject* StartElipC() { return StartElip<CCmdElipC>(veldb::kClassElp2); }
IMObject* StartElipI() { return StartElip<CCmdElipI>(veldb::kClassElp2); }
IMObject* StartElipA() { return StartElip<CCmdElipA>(veldb::kClassElA2); }

}  // namespace velcmds
