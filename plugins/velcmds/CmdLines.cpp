// Chained lines: every point after the first ends one line and starts the
// next at the same point, all lines of one run in one undo step. CCmdLine2
// ("LINE", "LINE2") draws 2-D lines, CCmdLine3 ("LINE3") 3-D lines.
#include "PointCmdImpl.h"

namespace velcmds {

class CCmdLine2 final : public CPointCmd2 {
 public:
  CCmdLine2() : CPointCmd2(PassOn::Cmd) {}

 private:
  int32_t Prompt() const override { return m_state == 0 ? 1 : 2; }
  void* OnPoint(const GPOINT2D& pt) override {
    if (m_state == 0) {
      if (DocRefuses(this, veldb::kClassLine2)) return IM_RTN_NOTHING;
      MarkUndo();
    } else {
      IMObject* done = pgp[hDynEnt];
      SetPt2(done, u"p2", pt);
      NewEntityAdded(done, true);
    }
    IMObject* e = MakeTempEntity(veldb::kClassLine2);
    if (!e) return RefuseNoEntity(this);
    pgp[hDynEnt] = e;
    SetPt2(e, u"p1", pt);
    m_state = 1;
    RunRequest(u"$REQPT2");
    SetOrthoOk();
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
    IMObject* e = pgp[hDynEnt];
    if (m_state == 1 && e) {
      SetPt2(e, u"p2", To2(*r->pt));
      RedrawEnt(r->view, e, true);
    }
  }
};

class CCmdLine3 final : public CPointCmd3 {
 public:
  // The undo step of the run opens with the command.
  CCmdLine3() : CPointCmd3(PassOn::Cmd) { MarkUndo(); }

 private:
  int32_t Prompt() const override { return m_state == 0 ? 1 : 2; }
  void* OnPoint(const GPOINT3D& pt) override {
    if (m_state == 0) {
      if (DocRefuses(this, veldb::kClassLine3)) return IM_RTN_NOTHING;
    } else {
      IMObject* done = pgp[hDynEnt];
      SetPt3(done, u"p2", pt);
      NewEntityAdded(done, true);
    }
    IMObject* e = MakeTempEntity(veldb::kClassLine3);
    if (!e) return RefuseNoEntity(this);
    pgp[hDynEnt] = e;
    SetPt3(e, u"p1", pt);
    m_state = 1;
    RunRequest(u"$REQPT3");
    SetOrthoOk();
    return IM_RTN_NOTHING;
  }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
    IMObject* e = pgp[hDynEnt];
    if (m_state == 1 && e) {
      SetPt3(e, u"p2", *r->pt);
      RedrawEnt(r->view, e, true);
    }
  }
};

IMObject* StartLine2() { return StartCmd<CCmdLine2>(u"$REQPT2"); }
IMObject* StartLine3() { return StartCmd<CCmdLine3>(u"$REQPT3"); }

}  // namespace velcmds
