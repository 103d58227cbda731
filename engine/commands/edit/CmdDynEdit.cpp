// DYNEDIT hands a picked entity its pick point so that it starts its own
// editor; "$DELINE2" is the editor of 2-D lines: the line's end nearer the
// pick follows the cursor, drawn as a preview of the changed copy. Esc
// leaves the line as it was: it was hidden by flag, which no undo step
// records, so the flag is cleared before the step is rolled back.
#include <new>

#include "commands/edit/EditHelpersImpl.h"
#include "commands/edit/EditImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/GetInfo.h"
#include "tarne/SelSetEx.h"

using namespace editpeer;

namespace {

// The pick point handed to the entity; it outlives DYNEDIT, which has ended
// when the entity receives it.
GPOINT3D s_pickPt{};

class CCmdDynEdit final : public CCmd {
 public:
  CCmdDynEdit() : CCmd(CMDTYPE_NORMAL) { fRepeatable = true; }

  void* Msg(MSGDISPATCH) override {
    if (idMsg >= 256 && idMsg <= 511) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        ReqPrompt(RscTextOr(499, u"Entity to edit:"));
        return IM_RTN_NOTHING;
      case MSG_CmdEnt:
        return OnEnt(MPARMPTR(IMObject*));
    }
    return CCmd::Msg(idMsg, mp);
  }

 private:
  void* OnEnt(IMObject* entity) {
    if (const auto* raw = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrRaw])) s_pickPt = *raw;
    if (entity) {
      MSGS_MQPost post{entity, MSG_EntDynEdit, 0, &s_pickPt};
      MsgSlot(hMsgQueue, MSG_MQPost, MpPtr(&post));
    }
    Release();
    return IM_RTN_NOTHING;
  }
};

class CCmdDynEditLine2 final : public CCmd {
 public:
  CCmdDynEditLine2() : CCmd(CMDTYPE_NORMAL) {
    fRepeatable = true;
    MarkUndo();
  }
  ~CCmdDynEditLine2() override {
    if (m_pSet) m_pSet->Release();
  }

  void* Msg(MSGDISPATCH) override {
    if (idMsg >= 256 && idMsg <= 511) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdDynEditStart:
        return OnStart(MPARMPTR(const MSGS_CmdDynEditStart*));
      case MSG_CmdRestore:
        ReqPrompt(RscTextOr(500, u"New line endpoint:"));
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_SSTransformEnt:
        return OnTransformEnt(MPARMPTR(const MSGS_SSTransformEnt*));
      case MSG_CmdGPoint2:
        return OnPoint(MPARMPTR(const GPOINT2D*));
      case MSG_CmdAbort:
      case MSG_CmdBreak:
        return OnCancel();
    }
    return CCmd::Msg(idMsg, mp);
  }

 private:
  void* OnStart(const MSGS_CmdDynEditStart* r) {
    if (!r || !r->entity || !r->point) return IM_RTN_NOTHING;
    m_pLine = r->entity;
    m_pick = *r->point;
    double t = 0;
    m_bSecond = AsEntity(m_pLine)->EntGetInfo(EGI_T_OF_PT, &m_pick, &t) && t > 0.5;
    m_pSet = MakeSelSetEx(static_cast<IDocFile*>(pgp[hCmdDoc]), nullptr);
    if (!m_pSet) return OnCancel();
    m_pSet->Msg(MSG_SSAdd, MpPtr(m_pLine));
    m_pSet->Msg(MSG_SSEraseAll, 0);
    RunCmd(u"$REQPT2");
    return IM_RTN_NOTHING;
  }

  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (!r || !r->pt || !m_pSet) return IM_RTN_NOTHING;
    m_newEnd = GPOINT2D{r->pt->x, r->pt->y};
    MSGS_SSDrawPreview p{this, r->view};
    m_pSet->Msg(MSG_SSDrawPreview, MpPtr(&p));
    return IM_RTN_NOTHING;
  }

  void* OnTransformEnt(const MSGS_SSTransformEnt* r) {
    if (!r || !r->entity || !r->copies) return IM_RTN_NOTHING;
    IMObject* copy = static_cast<IMObject*>(AsEntity(r->entity)->EntCopy(true, nullptr));
    if (!copy) return IM_RTN_NOTHING;
    MDMObjSetData(copy, m_bSecond ? u"p2" : u"p1", &m_newEnd, ENTDATA_GPOINT2D);
    r->copies->SSAdd(copy);
    return IM_RTN_NOTHING;
  }

  void* OnPoint(const GPOINT2D* pt) {
    if (!pt || !m_pSet) return OnCancel();
    pgp[hCmdDoc] = pgp[hCsrDoc];
    m_newEnd = *pt;
    MSGS_SSApplyCopies a{this, 0, 0};
    m_pSet->Msg(MSG_SSApplyCopies, MpPtr(&a));
    MsgSlot(hCmdDoc, MSG_DocFileInvalidate);
    Release();
    return IM_RTN_NOTHING;
  }

  void* OnCancel() {
    if (m_pSet) {
      m_pSet->Msg(MSG_SSDone, 0);
      m_pSet->Msg(MSG_SSRestart, 0);
      while (auto* o = static_cast<IDbObject*>(m_pSet->Msg(MSG_SSNext, 0))) o->DbSetErased(false);
    }
    RollbackUndo();
    MsgSlot(hCmdDoc, MSG_DocFileInvalidate);
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pLine = nullptr;
  GPOINT3D m_pick{};
  bool m_bSecond = false;
  ISelSetEx* m_pSet = nullptr;
  GPOINT2D m_newEnd{};
};

}  // namespace

IMObject* StartCmdDynEdit() { return StartWithRequest<CCmdDynEdit>(u"$REQPICK1"); }
IMObject* StartCmdDynEditLine2() { return new (std::nothrow) CCmdDynEditLine2(); }
