// Chained lines: every point after the first ends one line and starts the
// next at the same point, all lines of one run in one undo step. CCmdLine2
// ("LINE", "LINE2") draws 2-D lines, CCmdLine3 ("LINE3") 3-D lines.
#include <new>

#include "VelCmds.h"

namespace velcmds {

class CCmdLine2 final : public CCmd {
 public:
  CCmdLine2() : CCmd(CMDTYPE_NORMAL) { fRepeatable = true; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(m_state == 0 ? 1 : 2);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_CmdGetDynEnt:
        return pgp[hDynEnt];
      case MSG_CmdGPoint2:
        return OnPoint(MPARMPTR(const GPOINT2D*));
    }
    return CCmd::Msg(idMsg, mp);
  }

 private:
  void* OnPoint(const GPOINT2D* p) {
    if (!p) return IM_RTN_NOTHING;
    const GPOINT2D pt = *p;
    if (m_state == 0) {
      if (DocRefuses(this, kClassLine2)) return IM_RTN_NOTHING;
      MarkUndo();
    } else {
      IMObject* done = pgp[hDynEnt];
      SetPt2(done, u"p2", pt);
      NewEntityAdded(done, true);
    }
    IMObject* e = MakeTempEntity(kClassLine2);
    if (!e) return RefuseNoEntity(this);
    pgp[hDynEnt] = e;
    SetPt2(e, u"p1", pt);
    m_state = 1;
    RunRequest(u"$REQPT2");
    SetOrthoOk();
    return IM_RTN_NOTHING;
  }
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (!r || !r->pt) return IM_RTN_NOTHING;
    if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
    IMObject* e = pgp[hDynEnt];
    if (m_state == 1 && e) {
      SetPt2(e, u"p2", To2(*r->pt));
      RedrawEnt(r->view, e, true);
    }
    return IM_RTN_NOTHING;
  }
  int32_t m_state = 0;
};

class CCmdLine3 final : public CCmd {
 public:
  // The undo step of the run opens with the command.
  CCmdLine3() : CCmd(CMDTYPE_NORMAL) {
    fRepeatable = true;
    MarkUndo();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(m_state == 0 ? 1 : 2);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_CmdGetDynEnt:
        return pgp[hDynEnt];
      case MSG_CmdGPoint3:
        return OnPoint(MPARMPTR(const GPOINT3D*));
    }
    return CCmd::Msg(idMsg, mp);
  }

 private:
  void* OnPoint(const GPOINT3D* p) {
    if (!p) return IM_RTN_NOTHING;
    const GPOINT3D pt = *p;
    if (m_state == 0) {
      if (DocRefuses(this, kClassLine3)) return IM_RTN_NOTHING;
    } else {
      IMObject* done = pgp[hDynEnt];
      SetPt3(done, u"p2", pt);
      NewEntityAdded(done, true);
    }
    IMObject* e = MakeTempEntity(kClassLine3);
    if (!e) return RefuseNoEntity(this);
    pgp[hDynEnt] = e;
    SetPt3(e, u"p1", pt);
    m_state = 1;
    RunRequest(u"$REQPT3");
    SetOrthoOk();
    return IM_RTN_NOTHING;
  }
  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (!r || !r->pt) return IM_RTN_NOTHING;
    if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
    IMObject* e = pgp[hDynEnt];
    if (m_state == 1 && e) {
      SetPt3(e, u"p2", *r->pt);
      RedrawEnt(r->view, e, true);
    }
    return IM_RTN_NOTHING;
  }
  int32_t m_state = 0;
};

IMObject* StartLine2() {
  auto* c = new (std::nothrow) CCmdLine2();
  if (!c) return nullptr;
  RunRequest(u"$REQPT2");
  return c;
}

IMObject* StartLine3() {
  auto* c = new (std::nothrow) CCmdLine3();
  if (!c) return nullptr;
  RunRequest(u"$REQPT3");
  return c;
}

}  // namespace velcmds
