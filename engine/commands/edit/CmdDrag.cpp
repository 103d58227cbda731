// Dragging entities with the mouse. The dragged entities are replaced by
// copies (or joined by plain copies and new instances) inside one undo step
// opened when the mouse first moves far enough; the copies follow the
// cursor and, in drop mode, are offered to the entity under it. Invariants:
// - The undo step exists exactly while dragging is set: Esc rolls it back
//   whole, a release or Enter keeps it.
// - shown offset is what the entities were transformed by so far; every
//   transform is by offset minus shown offset.
// - The entity a command is still building (its hDynEnt) is dragged itself,
//   without a copy and without an undo step: it belongs to that command's
//   step, and an Esc puts it back by the offset shown.
#include <cstdlib>
#include <new>

#include "commands/edit/EditHelpersImpl.h"
#include "commands/edit/EditImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/EditCmds.h"
#include "tarne/GeoProc.h"

using namespace editpeer;

namespace {

constexpr int32_t kStartPixels = 3;
constexpr uint32_t kNoImage = 32;
enum : int32_t { kDropConsumed = 4, kDropRefused = 0, kDropBack = 2, kDropKeepsCopy = 3 };

TMATD Translation(const GPOINT3D& d) {
  TMATD m;
  TMIdentity(&m);
  TMTran(&m, d.x, d.y, d.z);
  return m;
}

class CCmdDrag final : public CCmd {
 public:
  CCmdDrag(CMDTYPE type, bool dropMode, ISelSet* set) : CCmd(type), m_pSet(set), m_bDrop(dropMode) {
    fRepeatable = true;
    if (m_pSet) {
      m_stage = 1;
      Msg(MSG_CmdUpdCursor, MpU32(WMCSR_HAND));
    }
  }
  ~CCmdDrag() override {
    MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt);
    if (m_pSet) m_pSet->Release();
  }

  void* Msg(MSGDISPATCH) override {
    if (idMsg >= 256 && idMsg <= 511) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdMouse:
        return OnMouse(MPARMPTR(MOUSEPKT*));
      case MSG_CmdRestore:
        return OnRestore();
      case MSG_CmdAbort:
        return OnAbort();
      case MSG_CmdBreak:
        return OnEnter();
      case MSG_CmdDrawCsr:
        if (m_stage == 2) Draw(MPARMPTR(const MSGS_CmdDrawCsr*));
        return IM_RTN_NOTHING;
      case MSG_CmdKey:
        return OnKey(static_cast<uint32_t>(mp));
      case MSG_CmdWantsRButton:
        return RtnBool(true);
      case MSG_CmdSelSet:
        return OnSelSet(MPARMPTR(ISelSet*));
      case MSG_CmdEntTargetHitTest: {
        if (m_pSet) m_pSet->SSErase();
        void* hit = CCmd::Msg(idMsg, mp);
        if (m_pSet) m_pSet->SSUnerase();
        return hit;
      }
      case MSG_DragIdOffset:
        return OnStartEnt(MPARMPTR(IMObject*));
      case MSG_DragHideEnt:
        if (auto* e = MPARMPTR(IMObject*)) {
          e->Msg(MSG_EntAddLinkedObjs, MpPtr(m_pSet));
          Db(e)->DbErase(true);
        }
        return IM_RTN_NOTHING;
      case MSG_DragDrawEnt:
        return OnDrawEnt(MPARMPTR(IMObject*));
      case MSG_DragDropEnt:
        return OnDropEnt(MPARMPTR(IMObject*));
    }
    return CCmd::Msg(idMsg, mp);
  }

  // The press that starts a drag of one entity.
  void Press(MOUSEPKT* pkt, bool building) {
    m_bBuilding = building;
    m_stage = 2;
    MsgSlot(hCmdMgr, MSG_CmdMgrHidePrompt);
    OnMouse(pkt);
  }

 private:
  void* OnRestore() {
    if (m_stage < 2)
      ReqPrompt(RscTextOr(440, u"Drag origin point:"));
    else if (m_bDrop)
      ReqPrompt(RscTextOr(464, u"Drag and drop on object"));
    else
      ReqPrompt(RscTextOr(463, u"Drag to position"));
    return IM_RTN_NOTHING;
  }

  // Esc: whatever the drag changed goes back with its undo step.
  void* OnAbort() {
    if (m_bDragging) {
      MsgTo(m_pCsrDoc, MSG_DocFileEraseCsr, MpBool(true));
      m_bDragging = false;
      TakeBack();
    }
    MsgSlot(hDocMgr, MSG_DMgrRedrawAll);
    Release();
    return IM_RTN_NOTHING;
  }

  // Enter, or a right click: drop where the entities are now.
  void* OnEnter() {
    if (m_bDragging) Drop();
    Release();
    return IM_RTN_NOTHING;
  }

  void* OnKey(uint32_t key) {
    const uint32_t k = key & 0xFFFF;
    if (k == 13 || k == 27) return RtnBool(false);  // the manager sends the break or the abort
    if (k == '~') {
      OnAbort();
      return RtnBool(true);
    }
    return RtnBool(true);
  }

  void* OnSelSet(ISelSet* set) {
    if (m_pSet) m_pSet->Release();
    m_pSet = set;
    m_stage = 1;
    Msg(MSG_CmdUpdCursor, MpU32(WMCSR_HAND));
    OnRestore();
    return IM_RTN_NOTHING;
  }

  GPOINT3D Map(const MOUSEPKT* p) {
    GPOINT3D w{};
    const POINT dev{p->x, p->y};
    MSGS_GPDevToWorld3 r{&dev, &w};
    MsgSlot(hCsrGDraw, MSG_GPDevToWorld3, MpPtr(&r));
    MsgSlot(hCsrGrid, MSG_GridSnapPt3, MpPtr(&w));
    return w;
  }

  void* OnMouse(MOUSEPKT* p) {
    MsgSlot(hWinMgr, MSG_WMgrSetCursor, MpU32(WMCSR_HAND));
    if (!p || !pgp[hCsrGDraw] || MBDynPan(p)) return IM_RTN_NOTHING;
    if (m_stage == 1) {
      if (p->kind != MOUSE_LDOWN) return IM_RTN_NOTHING;
      m_stage = 2;
      MsgSlot(hCmdMgr, MSG_CmdMgrHidePrompt);
    }
    if (m_stage != 2) return IM_RTN_NOTHING;
    m_devPos = POINT{p->x, p->y};
    switch (p->kind) {
      case MOUSE_LDOWN:
        m_pStartDoc = pgp[hCsrDoc];
        m_press = POINT{p->screenX, p->screenY};
        m_pressPkt = *p;
        m_bDragging = false;
        break;
      case MOUSE_MOVE:
      case MOUSE_LDRAG:
      case MOUSE_RDRAG:
        if (m_bDragging)
          Track(p);
        else if (std::abs(p->screenX - m_press.x) > kStartPixels ||
                 std::abs(p->screenY - m_press.y) > kStartPixels)
          StartDragging(p);
        break;
      case MOUSE_LUP:
      case MOUSE_RUP:
        if (m_bDragging) Drop();
        Release();
        break;
    }
    return IM_RTN_NOTHING;
  }

  void StartDragging(const MOUSEPKT* p) {
    if (!m_pSet) return;
    m_bDragging = true;
    m_bShiftUp = !AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown));
    m_bCopy = AsBool(MsgSlot(hWinMgr, MSG_WMgrIsCtrlDown));
    if (!m_bBuilding) {
      MarkUndo();
      m_pSet->SSApply(this, MSG_DragIdOffset);
    }
    m_pSet->SSApply(this, MSG_DragHideEnt);
    RepaintOrRedraw(m_pStartDoc);
    m_offset = m_shown = GPOINT3D{};
    m_start = Map(&m_pressPkt);
    Track(p);
  }

  void Track(const MOUSEPKT* p) {
    const GPOINT3D cur = Map(p);
    m_offset = GPOINT3D{cur.x - m_start.x, cur.y - m_start.y, cur.z - m_start.z};
    if (m_pCsrDoc && m_pCsrDoc != pgp[hCsrDoc]) MsgTo(m_pCsrDoc, MSG_DocFileEraseCsr, MpBool(true));
    m_pCsrDoc = pgp[hCsrDoc];
    MSGS_DocFileDrawCsr d{this, reinterpret_cast<GPOINT3D*>(pgp[ppt3CsrRaw])};
    MsgTo(m_pCsrDoc, MSG_DocFileDrawCsr, MpPtr(&d));
  }

  // The entity that is dragged in place of e: a copy that stays beside it
  // (Ctrl), a new instance of a read-only entity, or a copy that takes its
  // place and id.
  void* OnStartEnt(IMObject* e) {
    if (!e) return IM_RTN_NOTHING;
    IMObject* copy = nullptr;
    if (m_bCopy) {
      copy = static_cast<IMObject*>(AsEntity(e)->EntCopy(false, nullptr));
      if (copy) Db(copy)->DbDelAtr(1);
    } else if (AsBool(e->Msg(MSG_EntIsReadOnly, 0)) && m_bShiftUp) {
      copy = static_cast<IMObject*>(e->Msg(MSG_EntMakeProduct, 0));
      if (!copy) copy = static_cast<IMObject*>(AsEntity(e)->EntCopy(false, nullptr));
      if (copy) {
        copy->Msg(MSG_EntSetReadOnly, MpBool(true));
        Db(copy)->DbDelAtr(1);
      }
    } else {
      copy = static_cast<IMObject*>(AsEntity(e)->EntCopy(true, nullptr));
    }
    if (!copy) return IM_RTN_NOTHING;
    Db(copy)->DbErase(true);
    m_pSet->SSReplace(e, copy);
    return IM_RTN_NOTHING;
  }

  bool DropAllowed() {
    if (m_pCsrDoc == m_pStartDoc) return true;
    if (!m_bDrop || !m_pCsrDoc) return false;
    const uintptr_t kind = reinterpret_cast<uintptr_t>(MsgTo(m_pStartDoc, MSG_DocFileGetKind));
    return AsBool(m_pCsrDoc->Msg(MSG_DocFileIsKind, kind));
  }

  void Step() {
    m_step = Translation(GPOINT3D{m_offset.x - m_shown.x, m_offset.y - m_shown.y, m_offset.z - m_shown.z});
    m_shown = m_offset;
  }

  void Draw(const MSGS_CmdDrawCsr* r) {
    if (!r || !r->gdraw || !m_pSet) return;
    m_pGDraw = r->gdraw;
    if (DropAllowed()) {
      Step();
      MsgSlot(hPaletteMgr, MSG_PalDimOn);
      m_pSet->SSApply(this, MSG_DragDrawEnt);
      MsgSlot(hPaletteMgr, MSG_PalDimOff);
      return;
    }
    auto* rsc = GPObj<IRscMgr>(hRscMgr);
    auto* image = rsc ? static_cast<IImage*>(rsc->RscGetObject(kNoImage)) : nullptr;
    auto* draw = static_cast<IMObject*>(AsObj(r->gdraw)->Msg(MSG_CtlGetDraw, 0));
    if (image && draw) {
      MSGS_DrawImage d{image, m_devPos.x, m_devPos.y};
      draw->Msg(MSG_DrawImage, MpPtr(&d));
    }
    MsgSlot(hWinMgr, MSG_WMgrSetCursor, 0);
  }

  void* OnDrawEnt(IMObject* e) {
    if (!e) return IM_RTN_NOTHING;
    e->Msg(MSG_EntTransform, MpPtr(&m_step));
    Db(e)->DbErase(false);
    Db(e)->DbDragFrameOn();
    e->Msg(MSG_EntDraw, MpPtr(m_pGDraw));
    Db(e)->DbDragFrameOff();
    return IM_RTN_NOTHING;
  }

  void Drop() {
    m_bDragging = false;
    MsgTo(m_pStartDoc, MSG_DocFileEraseCsr, 0);
    if (DropAllowed()) {
      m_back = Translation(GPOINT3D{-m_offset.x, -m_offset.y, -m_offset.z});
      Step();
      m_bFirst = true;
      m_pTarget = nullptr;
      m_pSet->SSApply(this, MSG_DragDropEnt);
    } else {
      // Refused here: the entities stay where they were, as if never dragged.
      TakeBack();
      MsgSlot(hDocMgr, MSG_DMgrRedrawAll);
    }
    if (EditRedraw()) {
      MsgTo(m_pStartDoc, MSG_DocFileInvalidate);
      if (m_pCsrDoc && m_pCsrDoc != m_pStartDoc) {
        MsgTo(m_pCsrDoc, MSG_DocFileEraseCsr, 0);
        MsgTo(m_pCsrDoc, MSG_DocFileInvalidate);
      }
    }
  }

  // The drag undone: its undo step rolled back, or the entity being built
  // moved back by what was shown and shown again.
  void TakeBack() {
    if (!m_bBuilding) {
      RollbackUndo();
      return;
    }
    m_back = Translation(GPOINT3D{-m_shown.x, -m_shown.y, -m_shown.z});
    m_shown = GPOINT3D{};
    m_pSet->SSRestart();
    while (IMObject* e = m_pSet->SSNext()) {
      Back(e);
      Db(e)->DbErase(false);
    }
  }

  void Back(IMObject* e) { e->Msg(MSG_EntTransform, MpPtr(&m_back)); }
  void Redraw(IMObject* e, bool when) {
    if (when) e->Msg(MSG_EntRedraw, MpBool(true));
  }

  void* OnDropEnt(IMObject* e) {
    if (!e) return IM_RTN_NOTHING;
    e->Msg(MSG_EntTransform, MpPtr(&m_step));
    // Shown again even when no view drew it on the way.
    Db(e)->DbErase(false);
    if (m_bDrop) {
      IMObject* placed = Place(e);
      if (placed) {
        MsgTo(static_cast<IMObject*>(placed->Msg(MSG_EntGetDoc, 0)), MSG_DocFileSetChanged);
        if (AsBool(placed->Msg(MSG_EntIsReadOnly, 0)) && m_bShiftUp) {
          placed->Msg(MSG_EntSetReadOnly, MpBool(false));
          MSGS_MQPost post{placed, MSG_EntStartTextEdit, 0, nullptr};
          MsgSlot(hMsgQueue, MSG_MQPost, MpPtr(&post));
        }
        Msg(MSG_CmdSelActiveObj, MpPtr(placed));
      }
      return IM_RTN_NOTHING;
    }
    if (static_cast<IMObject*>(e->Msg(MSG_EntGetDoc, 0)) != pgp[hCsrDoc]) Back(e);
    return IM_RTN_NOTHING;
  }

  // Where a dropped entity goes; the entity that stays in the drawing for
  // it, or null when the target consumed it.
  IMObject* Place(IMObject* e) {
    if (m_bFirst) {
      m_bFirst = false;
      m_pTarget = static_cast<IMObject*>(Msg(MSG_CmdEntTargetHitTest, MpPtr(e)));
      if (m_pTarget == e) {
        m_pTarget = nullptr;
        Back(e);
        Redraw(e, EditRedraw());
        return e;
      }
      if (m_pTarget && AsBool(m_pTarget->Msg(MSG_EntIsReadOnly, 0))) m_pTarget = nullptr;
    }
    if (!m_pTarget) return e;
    if (static_cast<IMObject*>(e->Msg(MSG_EntGetDoc, 0)) != pgp[hCsrDoc]) return CrossDocument(e);
    for (;;) {
      if (Db(e)->DbParent() == Db(m_pTarget)) return e;
      const int32_t result = Db(e)->DbDropSend(m_pTarget);
      e->Msg(MSG_EntMergeToCur, 0);
      switch (result) {
        case kDropConsumed:
          return nullptr;
        case kDropBack:
          Back(e);
          Redraw(e, EditRedraw());
          return e;
        case kDropKeepsCopy: {
          auto* copy = static_cast<IMObject*>(AsEntity(e)->EntCopy(false, nullptr));
          Back(e);
          Redraw(e, !EditRedraw());
          if (!copy) return e;
          copy->Msg(MSG_EntDataChanged, 0);
          copy->Msg(MSG_EntRedraw, MpBool(true));
          return copy;
        }
        case kDropRefused: {
          IMObject* doc = static_cast<IMObject*>(m_pTarget->Msg(MSG_EntGetDoc, 0));
          IMObject* ins = static_cast<IMObject*>(MsgTo(doc, MSG_DocFileGetInsertList));
          if (!doc || m_pTarget == ins || m_pTarget == doc) return e;
          IMObject* parent = Db(m_pTarget)->DbParent();
          if (!parent) return e;
          if (Db(parent)->DbAskIsSheet() || parent == MsgTo(doc, MSG_DocFileGetEntList)) parent = ins;
          if (!parent) return e;
          m_pTarget = parent;
          continue;
        }
        default:
          return e;
      }
    }
  }

  IMObject* CrossDocument(IMObject* e) {
    IMObject* csrDoc = pgp[hCsrDoc];
    IMObject* entDoc = static_cast<IMObject*>(e->Msg(MSG_EntGetDoc, 0));
    const uintptr_t kind = reinterpret_cast<uintptr_t>(MsgTo(entDoc, MSG_DocFileGetKind));
    if (!AsBool(MsgTo(csrDoc, MSG_DocFileIsKind, kind))) {
      Back(e);
      Db(e)->DbDropSend(m_pTarget);
      Redraw(e, EditRedraw());
      return e;
    }
    MSGS_DocFileImportEntity im{e, nullptr};
    auto* import = static_cast<IMObject*>(MsgTo(csrDoc, MSG_DocFileImportEntity, MpPtr(&im)));
    if (!import) {
      Back(e);
      return e;
    }
    import->Msg(MSG_EntMergeToCur, 0);
    const int32_t result = Db(import)->DbDropSend(m_pTarget);
    if (result < 0 || result > kDropConsumed) return e;
    if (result == kDropConsumed) {
      e->Release();
      return nullptr;
    }
    if (result == kDropBack) {
      Back(e);
      Db(e)->DbDropSend(m_pTarget);
      import->Release();
      Redraw(e, EditRedraw());
      return e;
    }
    if (result != kDropKeepsCopy && m_bCopy) {
      Db(e)->DbErase(true);
      return import;
    }
    Back(e);
    Redraw(e, !EditRedraw());
    import->Msg(MSG_EntDataChanged, 0);
    MsgTo(csrDoc, MSG_DocFileEraseCsr, MpBool(true));
    import->Msg(MSG_EntRedraw, MpBool(true));
    return import;
  }

  ISelSet* m_pSet;
  IMObject* m_pStartDoc = nullptr;
  IGeoProc* m_pGDraw = nullptr;
  IMObject* m_pCsrDoc = nullptr;
  IMObject* m_pTarget = nullptr;
  GPOINT3D m_start{}, m_offset{}, m_shown{};
  TMATD m_step{}, m_back{};
  int32_t m_stage = 0;  // 0 waiting for the set, 1 set ready, 2 pressed
  POINT m_press{}, m_devPos{};
  MOUSEPKT m_pressPkt{};
  bool m_bDragging = false;
  bool m_bDrop;
  bool m_bFirst = false;
  bool m_bShiftUp = true;
  bool m_bCopy = false;
  bool m_bBuilding = false;  // the entity dragged is the one a command is building
};

IMObject* StartDrag(bool drop) {
  return StartWithRequest<CCmdDrag>(u"$REQPICKSS", CMDTYPE_NORMAL, drop, static_cast<ISelSet*>(nullptr));
}

}  // namespace

IMObject* StartCmdDrag() { return StartDrag(false); }
IMObject* StartCmdDrop() { return StartDrag(true); }

IMObject* StartCmdDragSet(ISelSet* set) {
  auto* c = new (std::nothrow) CCmdDrag(CMDTYPE_NORMAL, true, set);
  if (!c && set) set->Release();
  return c;
}

IMObject* StartCmdDrag1New(IEntity* entity, MOUSEPKT* pkt) {
  if (!entity || !pkt) return nullptr;
  ISelSet* set = MakeSelSet(static_cast<IDocFile*>(pgp[hCurDoc]), static_cast<IMObject*>(entity));
  if (!set) return nullptr;
  auto* c = new (std::nothrow) CCmdDrag(CMDTYPE_VIEW, false, set);
  if (!c) {
    set->Release();
    return nullptr;
  }
  c->Press(pkt, static_cast<IMObject*>(entity) == pgp[hDynEnt]);
  return c;
}
