// Transform commands: rotate ("ROTATE", "ROTALN", "DYNROT"), scale
// ("SCALE", "DYNSCL"), snap to the grid ("RESNAP"), mirror ("MIRROR",
// "MIRCPY") and stretch ("STRETCH", "QSTRETCH"). None edits an entity in
// place: each changed entity is replaced by a changed copy that takes its
// place and object id inside the command's undo step, so one undo brings
// the old entities back.
#include <cmath>
#include <new>

#include "CmdEditImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DynTrak.h"
#include "tarne/SelSetEx.h"

namespace velcmds {

namespace {

// Pi rounded to nine decimals. The rotate command uses it both ways, typed degrees to radians and
// radians back to the degrees of the prompt, so a typed 90 is stored as 1.570796327 and shown as
// 90 again. Change both uses together or the prompt drifts from what was typed.
constexpr double kPi = 3.141592654;

// MSG_EntSnapToGrid: the grid (or a command that answers MSG_GridSnap) and
// what is snapped (bit 1 points, bit 2 distances).
struct MSGS_EntSnapGrid {
  // RESNAP puts the document's current grid here, while the stretch command puts itself here and
  // answers the snap messages with its own offset.
  IMObject* grid;
  uint32_t flags;
  uint32_t pad;
};
// The record crosses the message call as a bare pointer, so its layout must match what the
// receiver reads. An offset of 8 for the flags also means that this builds only with 8-byte
// pointers.
static_assert(sizeof(MSGS_EntSnapGrid) == 16 && offsetof(MSGS_EntSnapGrid, flags) == 8);

// The values the commands keep for the whole run of the plug-in.
double& RotateAngle() {
  // Returned by reference, so a typed angle overwrites it and the next ROTATE offers it again. It
  // is in radians and starts at 0, which rotates nothing.
  static double a = 0;
  return a;
}
double& ScaleFactor() {
  // Starts at 1, so a break at the first value prompt scales by nothing.
  static double f = 1.0;
  return f;
}

void Cross3(const MSGS_CmdDrawCsr* r) {
  if (r && r->gdraw && r->pt) r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
}
void Cross2(const MSGS_CmdDrawCsr* r) {
  if (r && r->gdraw && r->pt) r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
}
void LineCsr(const MSGS_CmdDrawCsr* r, const GPOINT3D& from, const GPOINT3D& to) {
  MSGS_GPLineCsr l{&from, &to};
  if (r && r->gdraw) r->gdraw->Msg(MSG_GPLineCsr, MpPtr(&l));
}
// The message gets the packet's own point and not a copy, so callers send it before they draw with
// or read r->pt.
void ToPlane(const MSGS_CmdDrawCsr* r) {
  if (r && r->gdraw && r->pt) r->gdraw->Msg(MSG_GPToXYPlane, MpPtr(r->pt));
}

// A rotation by the angle about the vertical through the point.
TMATD RotAbout(const GPOINT2D& c, double a) {
  // Each step is applied after the ones before it: the centre goes to the origin, the turn is
  // made, the centre goes back. With centre (10, 0) and a half turn, (12, 0) becomes (2, 0), then
  // (-2, 0), then (8, 0).
  TMATD m;
  TMIdentity(&m);
  TMTran(&m, -c.x, -c.y, 0);
  TMRotXY(&m, a);
  TMTran(&m, c.x, c.y, 0);
  return m;
}
TMATD ScaleAbout(const GPOINT3D& b, double k) {
  TMATD m;
  // Same order as RotAbout, so the base point itself stays put. With base (10, 0, 0) and factor 2,
  // (13, 0, 0) becomes (3, 0, 0), then (6, 0, 0), then (16, 0, 0).
  TMIdentity(&m);
  TMTran(&m, -b.x, -b.y, -b.z);
  TMScale(&m, k, k, k);
  TMTran(&m, b.x, b.y, b.z);
  return m;
}

// ---------------------------------------------------------------------------

class CCmdRotate final : public CCmd {
 public:
  // The states run 0 pick, 1 angle, 2 base point, 3 second axis point. The undo step is opened
  // here, before anything changes, so that all replacements fall into it.
  CCmdRotate() : CCmd(CMDTYPE_NORMAL), m_doc(CurCanvasDoc()) {
    fRepeatable = true;
    MarkUndo();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        return OnRestore();
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      // Only the state moves on. The picked entities stay the document's selection and are read
      // from there by EachSelected once the axis is known.
      case MSG_CmdSelected:
        m_state = 1;
        RunRequest(u"$REQAWID");
        return IM_RTN_NOTHING;
      case MSG_CmdAWid:
        // Without a value the angle of the last run stays in force.
        if (const auto* v = MPARMPTR(const double*)) RotateAngle() = *v * kPi / 180;
        m_state = 2;
        RunRequest(u"$REQPT3");
        return IM_RTN_NOTHING;
      case MSG_CmdBreak:
        return OnBreak();
      case MSG_CmdGPoint3:
        return OnPoint(MPARMPTR(const GPOINT3D*));
    }
    VELCMD_PASS_ON();
  }

 private:
  void* OnRestore() {
    if (m_state == 1) {
      // The prompt for the angle shows the kept value, because a break at this point accepts it.
      char16_t text[200] = {};
      SvcStFormat(text, u"a", CmdText(35), RotateAngle() * 180 / kPi);
      ShowPromptText(text);
    } else {
      ShowPrompt(m_state == 0 ? 34 : m_state == 2 ? 36 : 37);
    }
    return IM_RTN_NOTHING;
  }
  // A break means "take the default" where there is one: the kept angle in state 1, a vertical
  // axis in state 3. In the other states nothing can be assumed and the command aborts.
  void* OnBreak() {
    if (m_state == 1) {
      m_state = 2;
      RunRequest(u"$REQPT3");
    } else if (m_state == 3) {
      // A point one unit above the base, sent through the same message as a given point. The axis
      // is then (0, 0, 1), g is 0, the turns by -f and f cancel, and a plain rotation in plan
      // remains.
      GPOINT3D up{m_base.x, m_base.y, m_base.z + 1.0};
      Msg(MSG_CmdGPoint3, MpPtr(&up));
    } else {
      Msg(MSG_CmdAbort, 0);
    }
    return IM_RTN_NOTHING;
  }
  void* OnPoint(const GPOINT3D* p) {
    if (!p) return IM_RTN_NOTHING;
    if (m_state == 2) {
      m_base = *p;
      m_state = 3;
      RunRequest(u"$REQPT3");
      return IM_RTN_NOTHING;
    }
    if (m_state != 3) return IM_RTN_NOTHING;
    // The axis through the base point and P is turned onto z, the rotation
    // made about z, and the axis turned back.
    GPOINT3D d{p->x - m_base.x, p->y - m_base.y, p->z - m_base.z};
    // f is the heading of the axis in plan. Turning by -f brings the axis into the z-x plane,
    // where g is its tilt away from z. For an axis of (0, 3, 4), f is a quarter turn, d becomes
    // (3, 0, 4) and g is about 36.9 degrees.
    const double f = Angle(0, 0, d.x, d.y);
    TMATD t;
    TMIdentity(&t);
    TMRotXY(&t, -f);
    // d has to be turned before g is taken, since g needs the x that d has after the first turn.
    TFormP3(&t, &d);
    const double g = Angle(0, 0, d.z, d.x);
    // The turns that line up the axis are undone in reverse order after the real rotation: -f, g,
    // angle, -g, f. Swapping any two would tilt the result.
    TMATD m;
    TMIdentity(&m);
    TMTran(&m, -m_base.x, -m_base.y, -m_base.z);
    TMRotXY(&m, -f);
    TMRotZX(&m, g);
    TMRotXY(&m, RotateAngle());
    TMRotZX(&m, -g);
    TMRotXY(&m, f);
    TMTran(&m, m_base.x, m_base.y, m_base.z);
    // Tested for the whole selection before the first replacement, so a result out of range never
    // leaves only some entities rotated.
    if (!SelectedStayFinite(m_doc, m)) return Msg(MSG_CmdAbort, 0);
    EachSelected(m_doc, [&](IMObject* e) { ReplaceTransformed(m_doc, e, m); });
    Invalidate(m_doc);
    Release();
    return IM_RTN_NOTHING;
  }
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (m_state == 2) Cross3(r);
    if (m_state == 3 && r && r->pt) LineCsr(r, m_base, *r->pt);
    return IM_RTN_NOTHING;
  }

  IMObject* m_doc;
  int32_t m_state = 0;
  GPOINT3D m_base{};
};

// ---------------------------------------------------------------------------

class CCmdRotAln final : public CCmd {
 public:
  CCmdRotAln() : CCmd(CMDTYPE_NORMAL), m_doc(CurCanvasDoc()) {
    fRepeatable = true;
    MarkUndo();
  }
  // A command that ends between two points still holds the guide line. DropGuide clears the
  // pointer, so the call made at the third point and this one release it only once.
  ~CCmdRotAln() override { DropGuide(); }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(m_state == 0 ? 34 : m_state == 1 ? 36 : m_state == 2 ? 40 : 41);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_CmdSelected:
        m_state = 1;
        RunRequest(u"$REQPT2");
        return IM_RTN_NOTHING;
      case MSG_CmdGPoint2:
        return OnPoint(MPARMPTR(const GPOINT2D*));
      case MSG_CmdAbort: {
        // The document is kept in a local because Release may destroy the command, and m_doc with
        // it, before the redraw.
        IMObject* doc = m_doc;
        Release();
        UndoLastStep();
        Invalidate(doc);
        return IM_RTN_NOTHING;
      }
    }
    VELCMD_PASS_ON();
  }

 private:
  void DropGuide() {
    if (m_guide) m_guide->Release();
    m_guide = nullptr;
  }
  void* OnPoint(const GPOINT2D* p) {
    if (!p) return IM_RTN_NOTHING;
    const GPOINT2D pt = *p;
    if (m_state == 1) {
      // The first point is both the fixed end of the guide line and the centre of the rotation.
      m_first = pt;
      MSGS_DocFileMakeEntity r{static_cast<int32_t>(veldb::kClassLine2), nullptr};
      m_guide = static_cast<IMObject*>(MsgTo(m_doc, MSG_DocFileMakeEntity, MpPtr(&r)));
      // The guide is temporary and has no length until the cursor moves its second end. If none
      // could be made, the points are still taken and just no line is drawn.
      if (m_guide) {
        m_guide->Msg(MSG_DbSetTemp, MpBool(true));
        SetPt2(m_guide, u"p1", pt);
        SetPt2(m_guide, u"p2", pt);
      }
      m_state = 2;
    } else if (m_state == 2) {
      m_second = pt;
      m_state = 3;
    } else if (m_state == 3) {
      DropGuide();
      const TMATD m = RotAbout(m_first, 2 * Angle(m_second.x, m_second.y, pt.x, pt.y));
      if (!SelectedStayFinite(m_doc, m)) return Msg(MSG_CmdAbort, 0);
      EachSelected(m_doc, [&](IMObject* e) {
        // The old entity is redrawn only where a replacement was made; the redraw of the document
        // follows once for the whole selection.
        if (ReplaceTransformed(m_doc, e, m)) RedrawEnt(m_doc, e, false);
      });
      MsgTo(m_doc, MSG_DocFileRedraw);
      // The command only ends by Esc, which takes back the open step: the
      // rotation just made keeps its own step, and the next one opens.
      MarkUndo();
      // Back to the first state with a new pick request: one start of the command serves any
      // number of rotations, each with its own three points.
      m_state = 0;
      RunRequest(u"$REQPICKM");
      return IM_RTN_NOTHING;
    } else {
      return IM_RTN_NOTHING;
    }
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    // Has to come first: the cross hair and the guide below both use the point it is given.
    ToPlane(r);
    if (m_state == 1) Cross2(r);
    if ((m_state == 2 || m_state == 3) && m_guide && r && r->pt) {
      SetPt2(m_guide, u"p2", To2(*r->pt));
      RedrawEnt(r->view, m_guide, true);
    }
    return IM_RTN_NOTHING;
  }

  IMObject* m_doc;
  int32_t m_state = 0;
  GPOINT2D m_first{}, m_second{};
  IMObject* m_guide = nullptr;
};

// ---------------------------------------------------------------------------

class CCmdReSnap final : public CSelSetCmd {
 private:
  int32_t Prompt() const override { return 66; }
  // The grid is fetched before the walk because OnEachItem reads m_grid. The undo step is opened
  // only now, so a pick that is given up opens none.
  void* OnSelSet(ISelSet* set) override {
    m_set = set;
    EraseCsr(m_doc, false);
    m_grid = static_cast<IMObject*>(MsgTo(m_doc, MSG_GridGetCur));
    MarkUndo();
    ForEachItem(m_set, this);
    Invalidate(m_doc);
    Release();
    return IM_RTN_NOTHING;
  }
  void* OnEachItem(IMObject* e) override {
    // The snapping is done on the copy, which leaves the old entity unchanged for undo. An entity
    // that yields no copy is passed over.
    IMObject* copy = CopyEntity(e, true);
    if (!copy) return IM_RTN_NOTHING;
    RedrawEnt(m_doc, e, false);
    MSGS_EntSnapGrid r{m_grid, 3, 0};
    copy->Msg(MSG_EntSnapToGrid, MpPtr(&r));
    RedrawEnt(m_doc, copy, false);
    return IM_RTN_NOTHING;
  }

  IMObject* m_grid = nullptr;
};

// ---------------------------------------------------------------------------

class CCmdScale final : public CCmd {
 public:
  // The states run 0 pick, 1 factor, 2 base point. Unlike ROTATE this command works on a set it is
  // handed, not on the document's selection.
  CCmdScale() : CCmd(CMDTYPE_NORMAL), m_doc(CurCanvasDoc()) {
    fRepeatable = true;
    MarkUndo();
    TMIdentity(&m_matrix);
  }
  ~CCmdScale() override {
    if (m_set) m_set->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        return OnRestore();
      case MSG_CmdDrawCsr:
        if (m_state == 2) Cross3(MPARMPTR(const MSGS_CmdDrawCsr*));
        return IM_RTN_NOTHING;
      case MSG_CmdSelSet:
        // The set is kept without a further reference and released by the destructor, so the
        // command owns it from here on.
        m_set = MPARMPTR(ISelSet*);
        m_state = 1;
        RunRequest(u"$REQDBL");
        return IM_RTN_NOTHING;
      case MSG_CmdDbl:
        if (const auto* v = MPARMPTR(const double*)) ScaleFactor() = *v;
        m_state = 2;
        RunRequest(u"$REQPT3");
        return IM_RTN_NOTHING;
      case MSG_CmdBreak:
        // A break at the factor prompt accepts the kept factor; in the other states it aborts.
        if (m_state == 1) {
          m_state = 2;
          RunRequest(u"$REQPT3");
        } else {
          Msg(MSG_CmdAbort, 0);
        }
        return IM_RTN_NOTHING;
      case MSG_CmdGPoint3:
        return OnPoint(MPARMPTR(const GPOINT3D*));
      // ForEachItem names this command as the receiver, and each entity of the set comes back
      // here. The walk is used both to scale and to abort.
      case MSG_SSEachItem:
        return OnEachItem(MPARMPTR(IMObject*));
      case MSG_CmdAbort:
        return OnAbort();
    }
    VELCMD_PASS_ON();
  }

 private:
  void* OnRestore() {
    if (m_state == 1) {
      char16_t text[200] = {};
      SvcStFormat(text, u"d", CmdText(32), ScaleFactor());
      ShowPromptText(text);
    } else {
      ShowPrompt(m_state == 0 ? 31 : 33);
    }
    return IM_RTN_NOTHING;
  }
  void* OnPoint(const GPOINT3D* p) {
    if (!p || m_state != 2) return IM_RTN_NOTHING;
    m_matrix = ScaleAbout(*p, ScaleFactor());
    // Tested before the walk. On failure OnAbort makes the walk instead, and no entity is
    // replaced.
    if (!SetTransformStaysFinite(m_set, &m_matrix)) return OnAbort();
    EraseCsr(m_doc, false);
    ForEachItem(m_set, this);
    Invalidate(m_doc);
    Release();
    return IM_RTN_NOTHING;
  }
  void* OnEachItem(IMObject* e) {
    if (!e) return IM_RTN_NOTHING;
    // The old entity is deselected and redrawn in both walks, so that no highlight is left behind
    // whether the command finishes or aborts.
    e->Msg(MSG_DbSetSelected, MpBool(false));
    RedrawEnt(m_doc, e, false);
    if (!m_aborted) ReplaceTransformed(m_doc, e, m_matrix);
    return IM_RTN_NOTHING;
  }
  void* OnAbort() {
    // Must be set before the walk, or the abort would scale each entity on its way out.
    m_aborted = true;
    if (m_set) ForEachItem(m_set, this);
    Release();
    UndoLastStep();
    // The global document slot is read here, since m_doc may be gone after Release.
    Invalidate(pgp[hCurDoc]);
    return IM_RTN_NOTHING;
  }

  IMObject* m_doc;
  int32_t m_state = 0;
  ISelSet* m_set = nullptr;
  bool m_aborted = false;
  TMATD m_matrix;
};

// ---------------------------------------------------------------------------
// The dynamic commands replace the picked entities by copies once and then
// transform the copies by the change since the last cursor position.

// What the dynamic rotation and scaling differ in: their prompts (pick,
// base point, value), whether their points lie on the plane z = 0, whether
// the copies are redrawn as they are made, and whether a break takes
// everything back.
struct DynKind {
  int32_t prompts[3];
  bool plane;
  bool redrawCopies;
  bool breakAborts;
};
// Rotation works in plan and takes a break as an abort. Scaling takes 3-D points, because its
// factor can come from z, and leaves a break to the common handling.
constexpr DynKind kDynRot{{34, 36, 35}, true, false, true};
constexpr DynKind kDynScl{{31, 33, 32}, false, true, false};

// The picked entities are replaced by copies at the base point, which then
// follow the cursor until the second point; Esc takes everything back.
class CCmdDynBase : public CCmd {
 public:
  explicit CCmdDynBase(const DynKind& kind) : CCmd(CMDTYPE_NORMAL), m_kind(kind), m_doc(CurCanvasDoc()) {
    fRepeatable = true;
    MarkUndo();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        // The state is the index, held at 2 so that it can't run past the three prompts.
        ShowPrompt(m_kind.prompts[m_state < 2 ? m_state : 2]);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_CmdSelected:
        m_state = 1;
        RunRequest(PointRequest());
        return IM_RTN_NOTHING;
      case MSG_CmdGPoint2:
        // A point of the kind the command did not ask for is passed on rather than taken with a
        // guessed z.
        if (!m_kind.plane) break;
        if (const auto* p = MPARMPTR(const GPOINT2D*)) return OnPoint({p->x, p->y, 0});
        return IM_RTN_NOTHING;
      case MSG_CmdGPoint3:
        if (m_kind.plane) break;
        if (const auto* p = MPARMPTR(const GPOINT3D*)) return OnPoint(*p);
        return IM_RTN_NOTHING;
      case MSG_CmdAbort:
        return OnAbort();
      case MSG_CmdBreak:
        if (m_kind.breakAborts) return OnAbort();
        break;
    }
    VELCMD_PASS_ON();
  }

 protected:
  // The copies follow the cursor point.
  virtual void Follow(const GPOINT3D& p) = 0;
  // The second point, before the command ends.
  virtual void Finish(const GPOINT3D& p) { (void)p; }

  // A cursor position that would carry a copy past the range of a double is
  // passed over: the copies keep what they show. False then.
  bool TransformCopies(const TMATD& m) {
    // All copies are tested before any is moved. If some moved and others did not, the one shown
    // value kept by the derived class would no longer describe them all.
    for (IMObject* c : m_copies)
      if (!EntTransformStaysFinite(c, &m)) return false;
    for (IMObject* c : m_copies) {
      // A fresh matrix for each copy: the message takes a pointer that can be written through, and
      // a change must not reach the next copy.
      TMATD tm = m;
      c->Msg(MSG_EntTransform, MpPtr(&tm));
      RedrawEnt(m_doc, c, false);
    }
    MsgTo(m_doc, MSG_DocFileRedraw);
    return true;
  }

  // Only a reference is held, so the record must outlive the command; the two constants above do.
  const DynKind& m_kind;
  IMObject* m_doc;
  GPOINT3D m_base{};

 private:
  const char16_t* PointRequest() const { return m_kind.plane ? u"$REQPT2" : u"$REQPT3"; }
  void* OnPoint(const GPOINT3D& p) {
    if (m_state == 1) {
      m_base = p;
      m_state = 2;
      // The copying is done once, here. From now on the same copies are transformed again and
      // again, and the entities they replaced wait in the undo step.
      TakeCopies();
      RunRequest(PointRequest());
    } else if (m_state == 2) {
      // Finish uses the copies and the base point, so it has to run before the command lets go of
      // itself.
      Finish(p);
      Release();
    }
    return IM_RTN_NOTHING;
  }
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (m_kind.plane) ToPlane(r);
    if (m_state == 1) m_kind.plane ? Cross2(r) : Cross3(r);
    if (m_state == 2 && r && r->pt) Follow(*r->pt);
    return IM_RTN_NOTHING;
  }
  void TakeCopies() {
    EachSelected(m_doc, [&](IMObject* e) {
      IMObject* copy = CopyEntity(e, true);
      RedrawEnt(m_doc, e, false);
      if (!copy) return;
      if (m_kind.redrawCopies) RedrawEnt(m_doc, copy, false);
      m_copies.push_back(copy);
    });
    MsgTo(m_doc, MSG_DocFileRedraw);
  }
  // Everything is taken back.
  void* OnAbort() {
    // Held in a local for use after Release, which may end the life of the members.
    IMObject* doc = m_doc;
    Release();
    UndoLastStep();
    Invalidate(doc);
    return IM_RTN_NOTHING;
  }

  int32_t m_state = 0;
  std::vector<IMObject*> m_copies;  // they belong to the document
};

class CCmdDynRot final : public CCmdDynBase {
 public:
  CCmdDynRot() : CCmdDynBase(kDynRot) {}

 private:
  void Follow(const GPOINT3D& p) override {
    // The copies already stand turned by m_shown, so only the difference is applied: shown at 0.5
    // and with the cursor at 0.8 they turn by 0.3. A whole turn more or less in the difference
    // changes nothing. If the step is refused m_shown stays, and the next difference still starts
    // from what is on screen.
    const double x = Angle(m_base.x, m_base.y, p.x, p.y);
    if (TransformCopies(RotAbout(To2(m_base), x - m_shown))) m_shown = x;
  }
  void Finish(const GPOINT3D& p) override {
    // The given point can differ from the last cursor position drawn, so the copies are brought to
    // it before the command ends.
    EraseCsr(m_doc, false);
    Follow(p);
  }

  double m_shown = 0;
};

// The copies keep the factor of the last cursor position.
class CCmdDynScl final : public CCmdDynBase {
 public:
  CCmdDynScl() : CCmdDynBase(kDynScl) {}

 private:
  void Follow(const GPOINT3D& p) override {
    // The factor is 1 plus the x distance from the base in drawing units; z counts only when x
    // gives no distance. With base x 10, cursor x 12 gives 3 and cursor x 8 gives -1, which turns
    // the copies through the base point.
    double d = p.x - m_base.x;
    if (std::fabs(d) < 1e-9) d = p.z - m_base.z;
    // A factor of 0 would collapse the copies for good: such a cursor
    // position is passed over.
    if (std::fabs(1 + d) < 1e-9) return;
    // Divides out the factor already applied: from 1.5 to 3 the copies grow by 2. The divisor
    // can't be 0, since it starts at 1 and factors near 0 were passed over above.
    if (TransformCopies(ScaleAbout(m_base, (1 + d) / m_shown))) m_shown = 1 + d;
  }

  double m_shown = 1;
};

// ---------------------------------------------------------------------------

struct MirrorMsgs {
  MSGID start, preview, apply, cancel;
};
// The first row is for MIRROR, the second for MIRCPY. The command runs the same steps for both and
// differs only in what it sends the set.
constexpr MirrorMsgs kMirrorMsgs[] = {
    {MSG_SSHighlight, MSG_SSDrawMoved, MSG_SSMoveAll, MSG_SSUnhighlight},
    {MSG_SSCopyStart, MSG_SSDrawCopies, MSG_SSCopyAll, MSG_SSDeselectAll},
};

class CCmdMirror final : public CCmd {
 public:
  explicit CCmdMirror(bool copy) : CCmd(CMDTYPE_NORMAL), m_doc(CurCanvasDoc()), m_copy(copy) {
    fRepeatable = true;
    MarkUndo();
    // No turn and unit scale, so that Rebuild gives a plain mirror until the tracker reports
    // something else.
    m_track.angle = 0;
    m_track.scale[0] = m_track.scale[1] = m_track.scale[2] = 1;
  }
  ~CCmdMirror() override {
    if (m_set) m_set->Release();
    if (m_tracker) m_tracker->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(m_state == 0 ? 0 : m_state == 1 ? 77 : 78);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_CmdSelSet:
        m_set = MakeSelSetEx(static_cast<IDocFile*>(m_doc), MPARMPTR(ISelSet*));
        m_state = 1;
        RunRequest(u"$REQPT2");
        return IM_RTN_NOTHING;
      case MSG_CmdGPoint2:
        return OnPoint(MPARMPTR(const GPOINT2D*));
      case MSG_DTTransform:
        if (const auto* t = MPARMPTR(const MSGS_DTTransform*)) m_track = *t;
        return IM_RTN_NOTHING;
      // Here a break is no default but an abort in any state. The set is told to cancel before the
      // undo step is rolled back.
      case MSG_CmdBreak:
      case MSG_CmdAbort:
        MsgTo(m_set, Msgs().cancel);
        RollbackUndo();
        Release();
        return IM_RTN_NOTHING;
    }
    VELCMD_PASS_ON();
  }

 private:
  const MirrorMsgs& Msgs() const { return kMirrorMsgs[m_copy ? 1 : 0]; }
  // The mirror line is moved to the origin and turned onto x, y is flipped, and the line is turned
  // back. For a line from (0, 0) to (0, 5), the point (3, 2) becomes (2, -3), then (2, 3), then
  // (-3, 2). The tracker's turn and scale come before the last move, so they act about the first
  // point.
  void Rebuild() {
    const double a = Ang2Pts(&m_first, &m_second);
    TMIdentity(&m_matrix);
    TMTran(&m_matrix, -m_first.x, -m_first.y, 0);
    TMRotXY(&m_matrix, -a);
    TMScale(&m_matrix, 1, -1, 1);
    TMRotXY(&m_matrix, a);
    TMRotXY(&m_matrix, m_track.angle);
    TMScale(&m_matrix, m_track.scale[0], m_track.scale[1], m_track.scale[2]);
    TMTran(&m_matrix, m_first.x, m_first.y, 0);
  }
  void* OnPoint(const GPOINT2D* p) {
    if (!p) return IM_RTN_NOTHING;
    if (m_state == 1) {
      m_first = *p;
      m_state = 2;
      MsgTo(m_set, Msgs().start);
      if (!m_tracker) m_tracker = MakeDynTrak(this);
      IMObject* req = CmdMgrRunCmd(u"$REQPT2");
      // The answer can be a small status code instead of an object; calling through one would read
      // a bad address.
      if (req && reinterpret_cast<uintptr_t>(req) > CMDRUN_LASTCODE)
        req->Msg(MSG_CmdSetNotify, MpPtr(m_tracker));
      return IM_RTN_NOTHING;
    }
    if (m_state != 2) return IM_RTN_NOTHING;
    GPOINT3D at{p->x, p->y, 0};
    // The tracker hears of the final point before Rebuild, so a transform it sends back is already
    // in m_track when the matrix is made.
    MsgTo(m_tracker, MSG_DTSetCursor, MpPtr(&at));
    m_second = *p;
    Rebuild();
    if (!SetTransformStaysFinite(m_set, &m_matrix)) return Msg(MSG_CmdAbort, 0);
    MsgTo(m_set, Msgs().apply, MpPtr(&m_matrix));
    Release();
    return IM_RTN_NOTHING;
  }
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (m_state == 1) Cross3(r);
    if (m_state != 2 || !r || !r->pt) return IM_RTN_NOTHING;
    // Provisional while the cursor moves; OnPoint sets it again from the given point.
    m_second = To2(*r->pt);
    Rebuild();
    MSGS_SSDraw d{r->gdraw, &m_matrix};
    MsgTo(m_set, Msgs().preview, MpPtr(&d));
    LineCsr(r, GPOINT3D{m_first.x, m_first.y, 0}, GPOINT3D{r->pt->x, r->pt->y, 0});
    return IM_RTN_NOTHING;
  }

  IMObject* m_doc;
  int32_t m_state = 0;
  ISelSetEx* m_set = nullptr;
  bool m_copy;
  GPOINT2D m_first{}, m_second{};
  TMATD m_matrix{};
  IDynTrak* m_tracker = nullptr;
  MSGS_DTTransform m_track{};
};

// ---------------------------------------------------------------------------

class CCmdStretch final : public CCmd {
 public:
  explicit CCmdStretch(uint8_t mode) : CCmd(CMDTYPE_NORMAL), m_doc(CurCanvasDoc()), m_mode(mode) {
    fRepeatable = true;
    MarkUndo();
  }
  ~CCmdStretch() override {
    if (m_set) m_set->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        return OnRestore();
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_CmdGPoint3:
        return OnPoint(MPARMPTR(const GPOINT3D*));
      case MSG_SSTransformEnt:
        return OnTransformEnt(MPARMPTR(const MSGS_SSTransformEnt*));
      // In place of a grid, the command is handed to each copied entity. The entity asks it to
      // snap its points, and the answer shifts those inside the window, so no stretch code per
      // entity class is needed here.
      case MSG_GridSnap:
        return OnSnap2(MPARMPTR(GPOINT2D*));
      case MSG_GridSnapPt3:
        return OnSnap3(MPARMPTR(GPOINT3D*));
      case MSG_CmdBreak:
      case MSG_CmdAbort:
        MsgTo(m_set, MSG_SSDone);
        // The window's entities were hidden by their flag, which no undo
        // step records: they are shown again before the step goes back.
        if (m_set) {
          m_set->Msg(MSG_SSRestart, 0);
          while (auto* o = static_cast<IDbObject*>(m_set->Msg(MSG_SSNext, 0))) o->DbSetErased(false);
        }
        RollbackUndo();
        Invalidate(m_doc);
        Release();
        return IM_RTN_NOTHING;
    }
    VELCMD_PASS_ON();
  }

 private:
  void* OnRestore() {
    if (m_state == 0)
      ShowPromptText(RscTextOr(407, u"Window corner: "));
    else if (m_state == 1)
      ShowPromptText(RscTextOr(408, u"Opposite corner: "));
    else
      ShowPrompt(76);
    return IM_RTN_NOTHING;
  }
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    // Remembered because the global slot may be empty when the opposite corner arrives; OnOpposite
    // then puts this one back.
    if (auto* gp = static_cast<IGeoProc*>(pgp[hCsrGDraw])) m_gp = gp;
    if (!r || !r->pt) return IM_RTN_NOTHING;
    if (m_state == 0) {
      Cross3(r);
    } else if (m_state == 1) {
      auto* overlay = pgp[hCsrGDraw] ? static_cast<IGeoProc*>(pgp[hCsrGDraw]) : r->gdraw;
      MSGS_GPWinCsr w{r->pt, &m_min, overlay};
      if (r->gdraw) r->gdraw->Msg(MSG_GPWinCsr, MpPtr(&w));
    } else {
      SetTarget(*r->pt);
      MSGS_SSDrawPreview d{this, r->view};
      MsgTo(m_set, MSG_SSDrawPreview, MpPtr(&d));
    }
    return IM_RTN_NOTHING;
  }
  // The offset from the opposite corner as it was given. From (10, 10, 0) to (13, 10, 0) it is (3,
  // 0, 0).
  void SetTarget(const GPOINT3D& t) { m_d = GPOINT3D{t.x - m_base.x, t.y - m_base.y, t.z - m_base.z}; }
  void* OnPoint(const GPOINT3D* p) {
    if (!p) return IM_RTN_NOTHING;
    if (m_state == 0) {
      m_min = *p;
      m_state = 1;
      RunRequest(u"$REQPT3");
    } else if (m_state == 1) {
      return OnOpposite(*p);
    } else {
      EraseCsr(m_doc, false);
      SetTarget(*p);
      // Only points inside the window move, so the window moved by the
      // same offset bounds every moved point.
      if (!MovedWindowFinite()) {
        AlertNotFinite();
        return Msg(MSG_CmdAbort, 0);
      }
      MSGS_SSApplyCopies a{this, 0, 0};
      MsgTo(m_set, MSG_SSApplyCopies, MpPtr(&a));
      Invalidate(m_doc);
      Release();
    }
    return IM_RTN_NOTHING;
  }
  void* OnOpposite(const GPOINT3D& p) {
    m_max = p;
    // Taken before OrderExt3 sorts the corners: afterwards m_max may be a corner that was never
    // given, and the stretch would start with a jump.
    m_base = p;
    EraseCsr(m_doc, true);
    OrderExt3(&m_min, &m_max);
    auto* gp = static_cast<IGeoProc*>(pgp[hCsrGDraw]);
    if (!gp && m_gp) {
      gp = m_gp;
      pgp[hCsrGDraw] = gp;
    }
    if (!gp) {
      Release();
      return IM_RTN_NOTHING;
    }
    IDbEnumObj* list = nullptr;
    // A canvas that shows one object by id is searched only among that object's children;
    // otherwise the whole document is.
    if (const uint32_t shown = AsU32(gp->Msg(MSG_ViewGetObjId, 0))) {
      auto* obj = static_cast<IMObject*>(MsgTo(m_doc, MSG_IdxGet, MpU32(shown)));
      list = obj ? static_cast<IDbEnumObj*>(obj->Msg(MSG_DbGetEnum, 0)) : nullptr;
    } else {
      list = static_cast<IDbEnumObj*>(MsgTo(m_doc, MSG_DocFileGetEnum));
    }
    m_set = MakeSelSetEx(static_cast<IDocFile*>(m_doc), nullptr);
    if (IGeoProc* pick = list && m_set ? MakeGPick(gp, &m_max, &m_min) : nullptr) {
      WindowPick(list, pick);
      pick->Release();
    }
    if (list) list->Release();
    // The originals are hidden so that the stretched preview is not drawn over them. An abort has
    // to show them again.
    MsgTo(m_set, MSG_SSEraseAll);
    m_state = 2;
    Msg(MSG_CmdRestoreCsr, 0);
    RunRequest(u"$REQPT3");
    return IM_RTN_NOTHING;
  }
  // Objects hit by the window go into the set whole; the children of a
  // container that is not hit are tried one by one.
  void WindowPick(IDbEnumObj* list, IGeoProc* pick) {
    while (IDbObject* o = list->DbEnumNext()) {
      if (!AsBool(o->Msg(MSG_EntIsVisible, 0))) continue;
      // The hit test is a drawing: the object is drawn into the pick context, which notes whether
      // anything fell into the window.
      o->Msg(MSG_EntDraw, MpPtr(pick));
      if (AsBool(pick->Msg(MSG_GPIsHit, 0))) {
        if (!o->DbIsSelected()) m_set->Msg(MSG_SSAdd, MpPtr(o));
        // Without the reset the next object would count as hit as well.
        pick->Msg(MSG_GPResetHit, 0);
      } else if (o->DbHasSL()) {
        if (IDbEnumObj* sub = o->DbGetEnum()) {
          WindowPick(sub, pick);
          sub->Release();
        }
      }
    }
  }
  // Serves the preview and the final run alike, as both name this command as receiver. The copy
  // gets the original's parent and is snapped by the command itself; the original is not touched.
  void* OnTransformEnt(const MSGS_SSTransformEnt* r) {
    if (!r || !r->entity) return IM_RTN_NOTHING;
    auto* parent = static_cast<IDbObject*>(r->entity)->DbParent();
    MSGS_EntCopy c{1, AsEntity(parent)};
    auto* copy = static_cast<IMObject*>(r->entity->Msg(MSG_EntCopy, MpPtr(&c)));
    if (!copy) return IM_RTN_NOTHING;
    MSGS_EntSnapGrid s{this, 3, 0};
    copy->Msg(MSG_EntSnapToGrid, MpPtr(&s));
    if (r->copies) r->copies->SSAdd(copy);
    return IM_RTN_NOTHING;
  }
  bool MovedWindowFinite() const {
    for (const GPOINT3D& c : {m_min, m_max})
      if (!std::isfinite(c.x + m_d.x) || !std::isfinite(c.y + m_d.y) || !std::isfinite(c.z + m_d.z))
        return false;
    return true;
  }
  // The edges count as inside and z is not looked at, so points at any height move. For a window
  // from (0, 0) to (10, 10), (10, 4) moves and (10.1, 4) stays.
  bool Inside(double x, double y) const {
    return m_min.x <= x && x <= m_max.x && m_min.y <= y && y <= m_max.y;
  }
  void* OnSnap2(GPOINT2D* p) {
    // False leaves the point as it was. With that window and an offset of (3, 0), a line from (5,
    // 5) to (20, 5) ends up from (8, 5) to (20, 5): one end moves, and the line is stretched.
    if (!p || !Inside(p->x, p->y)) return RtnBool(false);
    p->x += m_d.x;
    p->y += m_d.y;
    return RtnBool(true);
  }
  void* OnSnap3(GPOINT3D* p) {
    if (!p || !Inside(p->x, p->y)) return RtnBool(false);
    p->x += m_d.x;
    p->y += m_d.y;
    p->z += m_d.z;
    return RtnBool(true);
  }

  IMObject* m_doc;
  int32_t m_state = 0;
  uint8_t m_mode;  // "QSTRETCH" behaves as "STRETCH"
  ISelSetEx* m_set = nullptr;
  IGeoProc* m_gp = nullptr;
  GPOINT3D m_min{}, m_max{}, m_base{}, m_d{};
};

template <class C, class... A>
IMObject* Start(const char16_t* request, A... args) {
  // The command exists before its request runs. When memory is short null goes back and no request
  // is left waiting for an answer.
  auto* c = new (std::nothrow) C(args...);
  if (!c) return nullptr;
  RunRequest(request);
  return c;
}

}  // namespace

// The request must fit the first message the class waits for: $REQPICKM goes with MSG_CmdSelected
// and $REQPICKSS with MSG_CmdSelSet. STRETCH starts with a point, since it picks by its own
// window.
IMObject* StartRotate() { return Start<CCmdRotate>(u"$REQPICKM"); }
IMObject* StartRotAln() { return Start<CCmdRotAln>(u"$REQPICKM"); }
IMObject* StartReSnap() { return Start<CCmdReSnap>(u"$REQPICKSS"); }
IMObject* StartScale() { return Start<CCmdScale>(u"$REQPICKSS"); }
IMObject* StartDynRot() { return Start<CCmdDynRot>(u"$REQPICKM"); }
IMObject* StartDynScl() { return Start<CCmdDynScl>(u"$REQPICKM"); }
IMObject* StartMirror() { return Start<CCmdMirror>(u"$REQPICKSS", false); }
IMObject* StartMirCpy() { return Start<CCmdMirror>(u"$REQPICKSS", true); }
IMObject* StartStretch() { return Start<CCmdStretch>(u"$REQPT3", uint8_t{0}); }
IMObject* StartQStretch() { return Start<CCmdStretch>(u"$REQPT3", uint8_t{1}); }

}  // namespace velcmds
