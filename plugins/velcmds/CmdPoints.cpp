// Point entities, one a click and one undo step each ("POINT"), and the
// sound commands, which only hand their requests to the sound service in
// slot hSoundSvc. Nothing in the system fills that slot: without it the
// sound starters answer that a service is missing and do nothing else.
#include "PointCmdImpl.h"
#include "ShapeCmdsImpl.h"

namespace velcmds {

namespace {

IMObject* NoService() { return reinterpret_cast<IMObject*>(uintptr_t{CMDRUN_NOSVC}); }

}  // namespace

class CCmdPoint2 final : public CPointCmd2 {
 public:
  CCmdPoint2() : CPointCmd2(PassOn::Cmd) {}

 private:
  int32_t Prompt() const override { return 14; }
  void DrawCsr(const MSGS_CmdDrawCsr* r) override { CrossHair2(r); }
  void* OnPoint(const GPOINT2D& p) override {
    if (DocRefuses(this, veldb::kClassPoint2)) return IM_RTN_NOTHING;
    MarkUndo();
    IMObject* e = MakeEntityIn(pgp[hCmdDoc], veldb::kClassPoint2);
    if (!e) return RefuseNoEntity(this);
    pgp[hDynEnt] = e;
    SendPt2(e, 0, p);
    e->Msg(MSG_EntInitAttr, 0);
    NewEntityAdded(e, true);
    pgp[hDynEnt] = nullptr;
    RunRequest(u"$REQPT2");
    return IM_RTN_NOTHING;
  }
};

class CCmdPlaySound final : public CCmd {
 public:
  CCmdPlaySound() : CCmd(CMDTYPE_NORMAL) { fRepeatable = true; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdText:
        return OnName(MPARMPTR(const char16_t*));
      case MSG_CmdRestore:
        ShowPromptText(RscTextOr(507, u"Sound File Name:"));
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetCursor, MpU32(13));
        return IM_RTN_NOTHING;
    }
    VELCMD_PASS_ON();
  }

 private:
  void* OnName(const char16_t* name) {
    if (IMObject* snd = pgp[hSoundSvc]) snd->Msg(MSG_SndPlay, MpPtr(name ? name : u""));
    Release();
    return IM_RTN_NOTHING;
  }
};

IMObject* StartPoint2() { return StartCmd<CCmdPoint2>(u"$REQPT2"); }

IMObject* StartPlaySound() {
  if (!pgp[hSoundSvc]) return NoService();
  return StartCmd<CCmdPlaySound>(u"$REQTEXT");
}

IMObject* StartStopSound() {
  IMObject* snd = pgp[hSoundSvc];
  if (!snd) return NoService();
  snd->Msg(MSG_SndStop, 0);
  return reinterpret_cast<IMObject*>(uintptr_t{CMDRUN_DONE});
}

IMObject* StartRecordSound() {
  IMObject* snd = pgp[hSoundSvc];
  if (!snd) return NoService();
  snd->Msg(MSG_SndRecord, 0);
  return reinterpret_cast<IMObject*>(uintptr_t{CMDRUN_DONE});
}

}  // namespace velcmds
