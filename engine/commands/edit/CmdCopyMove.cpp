// COPY and MOVE: a picked set placed under the tracker's transform. COPY
// places one copy per destination point, each in an undo step of its own;
// MOVE replaces the set by its moved copies in the one undo step it opened
// at the start, and rolls that step back when it is cancelled.
#include <new>

#include "commands/edit/EditHelpersImpl.h"
#include "commands/edit/EditImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarne/DynTrak.h"
#include "tarne/GeoProc.h"
#include "tarne/SelSetEx.h"

using namespace editpeer;

namespace {

class CCmdXform final : public CCmd {
 public:
  explicit CCmdXform(bool move) : CCmd(CMDTYPE_NORMAL), m_bMove(move) {
    fRepeatable = true;
    TMIdentity(&m_dt.matrix);
    if (m_bMove) MarkUndo();
  }
  ~CCmdXform() override {
    if (m_pTrak) m_pTrak->Release();
    if (m_pSet) m_pSet->Release();
  }

  void* Msg(MSGDISPATCH) override {
    if (idMsg >= 256 && idMsg <= 511) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        return OnRestore();
      case MSG_CmdAbort:
      case MSG_CmdBreak:
        return OnCancel();
      case MSG_CmdSelSet:
        return OnSelSet(MPARMPTR(IMObject*));
      case MSG_CmdGPoint3:
        return OnPoint(MPARMPTR(const GPOINT3D*));
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_DTTransform:
        if (const auto* t = MPARMPTR(const MSGS_DTTransform*)) m_dt = *t;
        return IM_RTN_NOTHING;
    }
    return CCmd::Msg(idMsg, mp);
  }

 private:
  void* OnRestore() {
    if (m_bMove) {
      if (m_stage == 1) ReqPrompt(RscTextOr(410, u"Move from point:"));
      if (m_stage == 2) ReqPrompt(RscTextOr(411, u"Move to point:"));
      if (m_stage == 0) CmdMgrUpdate();
      return IM_RTN_NOTHING;
    }
    static constexpr struct {
      uint32_t id;
      const char16_t* text;
    } kPrompts[] = {{482, u"Pick entities to copy:"}, {483, u"Copy from:"}, {484, u"Copy to:"}};
    ReqPrompt(RscTextOr(kPrompts[m_stage].id, kPrompts[m_stage].text));
    return IM_RTN_NOTHING;
  }

  void* OnCancel() {
    if (m_pSet) m_pSet->Msg(m_bMove ? MSG_SSUnhighlight : MSG_SSDeselectAll, 0);
    if (m_bMove) RollbackUndo();
    Release();
    return IM_RTN_NOTHING;
  }

  void* OnSelSet(IMObject* set) {
    m_pSet = MakeSelSetEx(m_pDoc, static_cast<ISelSet*>(set));
    if (!m_pSet) return OnCancel();
    m_stage = 1;
    RunCmd(u"$REQPT3");
    return IM_RTN_NOTHING;
  }

  // Asks the next point with the tracker following the cursor from the base.
  void AskDestination() {
    if (!m_pTrak) m_pTrak = MakeDynTrak(this);
    m_stage = 2;
    IMObject* req = RunCmd(u"$REQPT3");
    if (m_pTrak) m_pTrak->Msg(MSG_DTSetBase, MpPtr(&m_base));
    if (req) {
      if (!m_bMove) req->Msg(MSG_CmdSetOrthoOk, MpBool(true));
      req->Msg(MSG_CmdSetNotify, MpPtr(m_pTrak));
    }
  }

  void* OnPoint(const GPOINT3D* pt) {
    if (!pt || !m_pSet) return OnCancel();
    if (m_stage == 1) {
      m_base = *pt;
      if (m_bMove)
        m_pSet->Msg(MSG_SSHighlight, 0);
      else
        m_pSet->Msg(MSG_SSCopyStart, 0);
      AskDestination();
      return IM_RTN_NOTHING;
    }
    if (m_pTrak) m_pTrak->Msg(MSG_DTSetCursor, MpPtr(pt));
    // A typed point far enough away would carry the entities past the range
    // of a double: refused before anything is touched.
    if (!SetTransformStaysFinite(m_pSet, &m_dt.matrix)) {
      if (m_bMove) return OnCancel();
      AskDestination();
      return IM_RTN_NOTHING;
    }
    if (m_bMove) {
      m_pSet->Msg(MSG_SSMoveAll, MpPtr(&m_dt.matrix));
      Release();
      return IM_RTN_NOTHING;
    }
    MarkUndo();
    m_pSet->Msg(MSG_SSCopyAll, MpPtr(&m_dt.matrix));
    AskDestination();
    return IM_RTN_NOTHING;
  }

  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (!r || !r->gdraw || !r->pt) return IM_RTN_NOTHING;
    IMObject* gp = AsObj(r->gdraw);
    if (m_bMove || m_stage < 2) gp->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
    if (m_stage < 2 || !m_pSet) return IM_RTN_NOTHING;
    MSGS_SSDraw d{r->gdraw, &m_dt.matrix};
    m_pSet->Msg(m_bMove ? MSG_SSDrawMoved : MSG_SSDrawCopies, MpPtr(&d));
    // The rubber line starts at the base while moving, at the tracker's
    // cursor while turning freely; snapped turns and scaling show none.
    const GPOINT3D* from = m_dt.mode == DTMODE_MOVED    ? &m_base
                           : m_dt.mode == DTMODE_TURNED ? &m_dt.cursor
                                                        : nullptr;
    if (from) {
      MSGS_GPLineCsr l{from, r->pt};
      gp->Msg(MSG_GPLineCsr, MpPtr(&l));
    }
    return IM_RTN_NOTHING;
  }

  bool m_bMove;
  ISelSetEx* m_pSet = nullptr;
  int32_t m_stage = 0;  // 0 picking, 1 base point, 2 destinations
  GPOINT3D m_base{};
  IDynTrak* m_pTrak = nullptr;
  MSGS_DTTransform m_dt{};
};

}  // namespace

IMObject* StartCmdCopy() { return StartWithRequest<CCmdXform>(u"$REQPICKSS", false); }
IMObject* StartCmdMove() { return StartWithRequest<CCmdXform>(u"$REQPICKSS", true); }
