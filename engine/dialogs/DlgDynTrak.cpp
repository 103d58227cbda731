// The settings of a dynamic tracker while it runs: where the tracked point
// is (absolute and relative to the last input point), its rotation and
// scale, the angle increment and the two settings all trackers share.
// Invariant: the tracker pointer is null once the tracker has let go of the
// dialog (MSG_DlgSetOwner), so the end never tells a tracker that is gone.
#include <new>

#include "dialogs/DlgBaseImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DynTrak.h"

using namespace dlgpeer;

namespace {

constexpr uint32_t kDynTrakTpl = 130;
constexpr uint32_t kAbsId = 3101, kRelId = 3102, kRotateId = 3103, kScaleId = 3104, kStepId = 3105;
constexpr uint32_t kResetId = 3110, kSnapId = 3115, kOnId = 3116;
constexpr MSGID MSG_DTResetNotice = 11276;

class CDlgDynTrak final : public CEngDlg {
 public:
  explicit CDlgDynTrak(IMObject* tracker) : m_pTracker(tracker) {}

 private:
  void* OnRun(IDlgCtl*) override {
    for (uint32_t id : {kAbsId, kRelId}) MsgTo(Child(id), MSG_EditSetEditable, MpBool(false));
    for (uint32_t id : {kRotateId, kScaleId, kStepId, kSnapId, kOnId, kResetId})
      if (IControl* c = Child(id)) c->CtlSetNotify(this);
    return IM_RTN_NOTHING;
  }

  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DTShowPoint:
        return OnShowPoint(MPARMPTR(const GPOINT3D*));
      case MSG_DTShowRotScale:
        if (const auto* r = MPARMPTR(const MSGS_DTRotScale*)) {
          if (r->scale) MsgTo(Child(kScaleId), MSG_EditSetDouble, MpPtr(r->scale));
          if (r->angle) MsgTo(Child(kRotateId), MSG_EditSetAngle, MpPtr(r->angle));
          Redraw({kScaleId, kRotateId});
        }
        return IM_RTN_NOTHING;
      case MSG_DTSetStep:
        if (const auto* s = MPARMPTR(const double*)) MsgTo(Child(kStepId), MSG_EditSetAngle, MpPtr(s));
        Redraw({kStepId});
        return IM_RTN_NOTHING;
      case MSG_DTSetSnap:
        MsgTo(Child(kSnapId), MSG_BtnSetCheck, MpBool(MPARMBOOL));
        return IM_RTN_NOTHING;
      case MSG_DTSetOn:
        MsgTo(Child(kOnId), MSG_BtnSetCheck, MpBool(MPARMBOOL));
        return IM_RTN_NOTHING;
      case MSG_DTResetNotice:
        Touch({kRotateId, kScaleId});
        return IM_RTN_NOTHING;
      case MSG_EditCommit:
        if (const auto* r = MPARMPTR(const MSGS_EditText*)) OnEdit(r->edit);
        return IM_RTN_NOTHING;
      case MSG_EditLostFocus:
        if (const auto* r = MPARMPTR(const MSGS_EditLostFocus*)) OnEdit(r->edit);
        return IM_RTN_NOTHING;
      case MSG_BtnNotify:
        return OnButton(MPARMPTR(const MSGS_BtnNotify*));
      case MSG_CtlReqDlgEnd:
        EndSoon();
        return IM_RTN_NOTHING;
      case MSG_DlgSetOwner: {
        IMObject* prev = m_pTracker;
        m_pTracker = MPARMPTR(IMObject*);
        return prev;
      }
    }
    return IM_RTN_IGNORED;
  }

  void Redraw(std::initializer_list<uint32_t> ids) {
    for (uint32_t id : ids)
      if (IControl* c = Child(id)) c->CtlChanged(true);
  }
  // The fields' own commit notice with no text, which the edit ignores: the
  // shown texts stay.
  void Touch(std::initializer_list<uint32_t> ids) {
    for (uint32_t id : ids) MsgTo(Child(id), MSG_EditCommit);
    Redraw(ids);
  }

  // A point with z = 0 is shown with two coordinates.
  void ShowPoint(uint32_t id, const GPOINT3D& p) {
    const double xyz[3] = {p.x, p.y, p.z};
    MsgTo(Child(id), p.z != 0 ? MSG_EditSetPoint3 : MSG_EditSetPoint2, MpPtr(xyz));
  }

  void* OnShowPoint(const GPOINT3D* p) {
    if (!p) {
      Touch({kAbsId, kRelId});
      return IM_RTN_NOTHING;
    }
    GPOINT3D last{};
    MsgSlot(hCmdMgr, MSG_CmdMgrGetLastPt, MpPtr(&last));
    ShowPoint(kAbsId, *p);
    ShowPoint(kRelId, GPOINT3D{p->x - last.x, p->y - last.y, p->z - last.z});
    Redraw({kAbsId, kRelId});
    return IM_RTN_NOTHING;
  }

  // Each field's reader and what the tracker is told; a text that does not
  // parse changes nothing.
  void OnEdit(IControl* edit) {
    if (!edit) return;
    double v = 0;
    MSGID reader = 0, told = 0, shown = 0;
    if (edit == Child(kRotateId)) {
      reader = MSG_EditGetAngle, told = MSG_DTSetAngle, shown = MSG_EditSetAngle;
    } else if (edit == Child(kScaleId)) {
      reader = MSG_EditGetDouble, told = MSG_DTSetScale, shown = MSG_EditSetDouble;
    } else if (edit == Child(kStepId)) {
      reader = MSG_EditGetAngle, told = MSG_DTSetStep, shown = MSG_EditSetAngle;
    } else {
      return;
    }
    if (!AsBool(edit->Msg(reader, MpPtr(&v)))) return;
    MsgTo(m_pTracker, told, MpPtr(&v));
    edit->Msg(shown, MpPtr(&v));
    edit->CtlChanged(true);
  }

  void* OnButton(const MSGS_BtnNotify* b) {
    if (!b) return IM_RTN_NOTHING;
    switch (static_cast<uint32_t>(b->id)) {
      case kResetId: {
        if (!b->state) break;
        const double one = 1.0, zero = 0.0;
        MsgTo(Child(kScaleId), MSG_EditSetDouble, MpPtr(&one));
        MsgTo(m_pTracker, MSG_DTSetScale, MpPtr(&one));
        MsgTo(Child(kRotateId), MSG_EditSetAngle, MpPtr(&zero));
        MsgTo(m_pTracker, MSG_DTSetAngle, MpPtr(&zero));
        Redraw({kScaleId, kRotateId});
        break;
      }
      case kSnapId:
        MsgTo(m_pTracker, MSG_DTSetSnap, MpBool(b->state != 0));
        break;
      case kOnId:
        MsgTo(m_pTracker, MSG_DTSetOn, MpBool(b->state != 0));
        break;
    }
    return IM_RTN_NOTHING;
  }

  void* OnEnd(MPPTR) override {
    MsgTo(m_pTracker, MSG_DTDlgClosed);
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pTracker;
};

}  // namespace

IDialog* MakeDlgDynTrak(IMObject* tracker) { return MakeEngDlg<CDlgDynTrak>(kDynTrakTpl, tracker); }
