// The layer commands: the current layer, showing and hiding layers, and
// moving or copying entities to a layer. Each opens an undo step, asks a
// layer and acts on the layer records the document's object index hands
// out; a layer id of 0 changes nothing.
#include <new>

#include "commands/iface/IfaceImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/Dialogs.h"
#include "tarne/Tables.h"

using namespace iface;

namespace {

// The document shown in the current canvas; StartLayerCmd refuses to start when this is null.
IDocFile* LayersCanvasDoc() {
  auto* canvas = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetCurCanvas));
  return static_cast<IDocFile*>(MsgTo(canvas, MSG_CtlGetDoc));
}

// Sends MSG_LayerGetData through the document's index to the object with this id. Callers write
// into the record they get, so it is the layer's own data, and they must check it for null.
LAYERREC* Rec(IDocFile* doc, uint32_t id) {
  if (!id) return nullptr;
  MSGS_IdxSendMsg q{id, MSG_LayerGetData, nullptr};
  return static_cast<LAYERREC*>(MsgTo(doc, MSG_IdxSendMsg, MpPtr(&q)));
}

// Hides every layer of the document but one.
class CHideOthers final : public IMObject {
 public:
  explicit CHideOthers(uint32_t keep) : m_keep(keep) {}
  void* Msg(MSGDISPATCH) override {
    // The kept layer is also shown if it was hidden, since its flag is written like the others.
    if (idMsg == MSG_LayerVisit)
      if (auto* rec = MPARMPTR(LAYERREC*)) rec->hidden = rec->id == m_keep ? 0 : 1;
    return IM_RTN_NOTHING;
  }
  // Does nothing because OnlyLayer keeps the visitor on its stack.
  void Release() override {}

 private:
  uint32_t m_keep;
};

class CCmdLayer final : public CCmd {
 public:
  CCmdLayer(LayerKind kind, IDocFile* doc) : CCmd(CMDTYPE_NORMAL), m_kind(kind), m_pDoc(doc) {
    fRepeatable = true;
    MsgSlot(hDbMasterList, MSG_DbMLMarkUndo);
    CmdMgrRunCmd(u"$REQLAYER");
    // Sent after the request is started, because it goes to whatever command is then in the
    // current slot. The current layer becomes the default answer.
    MsgSlot(hCurCmd, MSG_CmdSetDefItem, MpU32(AsU32(MsgTo(m_pDoc, MSG_LayerGetCurId))));
  }

  // The order matters: object messages go to CDbObject before the switch, and unhandled command
  // messages go to the base. The rest are swallowed.
  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        ReqPrompt(RscTextOr(459, u"Layer name [dialog]:"));
        return IM_RTN_NOTHING;
      case MSG_CmdBreak:
        return CCmd::Msg(MSG_CmdAbort, 0);
      case MSG_CmdLayer:
        return OnLayer(static_cast<uint32_t>(mp));
      case MSG_CmdSelSet:
        return OnSet(MPARMPTR(ISelSet*));
      default:
        if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
        return IM_RTN_NOTHING;
    }
  }

 private:
  void Repaint() { MsgTo(m_pDoc, MSG_DocFileInvalidate); }

  // An unknown layer is left alone. Showing always goes through; only hiding is checked against
  // the current layer.
  void SetHidden(uint32_t id, bool hidden) {
    LAYERREC* rec = Rec(m_pDoc, id);
    if (!rec) return;
    // The current layer is never hidden.
    if (hidden && id == AsU32(MsgTo(m_pDoc, MSG_LayerGetCurId))) return;
    rec->hidden = hidden ? 1 : 0;
  }

  // Once this returns, the layer is both visible and current, so a later SetHidden cannot hide it.
  void OnlyLayer(uint32_t id) {
    CHideOthers hide(id);
    MsgTo(m_pDoc, MSG_LayerEnum, MpPtr(static_cast<IMObject*>(&hide)));
    MsgTo(m_pDoc, MSG_LayerSetCurId, MpU32(id));
  }

  // Move and Copy leave the command running until their set arrives in OnSet. The other kinds end
  // it here, and no member may be used after Release.
  void* OnLayer(uint32_t id) {
    m_layer = id;
    if (!id) {
      Release();
      return IM_RTN_NOTHING;
    }
    switch (m_kind) {
      case LayerKind::Current:
        MsgTo(m_pDoc, MSG_LayerSetCurId, MpU32(id));
        break;
      case LayerKind::Only:
        OnlyLayer(id);
        Repaint();
        break;
      case LayerKind::Show:
        SetHidden(id, false);
        Repaint();
        break;
      case LayerKind::Hide:
        SetHidden(id, true);
        Repaint();
        break;
      case LayerKind::Toggle:
        // Toggling the current layer while it is visible asks SetHidden to hide it, which it
        // refuses, so the layer stays shown.
        if (LAYERREC* rec = Rec(m_pDoc, id)) SetHidden(id, !rec->hidden);
        Repaint();
        break;
      case LayerKind::Switch:
        OnlyLayer(id);
        // Must follow OnlyLayer, which has just hidden these layers. A name the document lacks
        // gives 0 and is skipped.
        for (const char16_t* name : {u"Tools", u"Merge", u"Standard"})
          if (const uint32_t other = AsU32(MsgTo(m_pDoc, MSG_LayerFindByName, MpPtr(name))))
            SetHidden(other, false);
        Repaint();
        break;
      case LayerKind::Move:
      case LayerKind::Copy:
        CmdMgrRunCmd(u"$REQPICKSS");
        return IM_RTN_NOTHING;
    }
    Release();
    return IM_RTN_NOTHING;
  }

  void* OnSet(ISelSet* set) {
    if (m_kind != LayerKind::Move && m_kind != LayerKind::Copy) return IM_RTN_NOTHING;
    // The set is released only after the copying, as CopyToLayer reads the items through it.
    CopyToLayer(m_pDoc, set, m_layer, m_kind == LayerKind::Move);
    if (set) set->Release();  // the asker owns the set
    Release();
    return IM_RTN_NOTHING;
  }

  LayerKind m_kind;
  IDocFile* m_pDoc;
  uint32_t m_layer = 0;
};

}  // namespace

// A null or empty set still marks the document changed, opens the undo step and repaints, but
// copies nothing.
void iface::CopyToLayer(IDocFile* doc, ISelSet* set, uint32_t layer, bool move) {
  MsgTo(doc, MSG_DocFileSetChanged);
  MsgTo(doc, MSG_DocFileEraseCsr, MpBool(true));
  MsgSlot(hDbMasterList, MSG_DbMLMarkUndo);
  IMObject** items = set ? set->SSItems() : nullptr;
  const uint32_t n = set ? AsU32(set->Msg(MSG_SSCount, 0)) : 0;
  for (uint32_t i = 0; items && i < n; ++i) {
    IMObject* e = items[i];
    if (!e) continue;
    e->Msg(MSG_DbSetSelected, MpBool(false));
    MSGS_EntCopy c{move ? 1u : 0u, nullptr};
    auto* copy = static_cast<IMObject*>(e->Msg(MSG_EntCopy, MpPtr(&c)));
    // The layer is set on the copy, never on the source, so undoing a move brings the entity back
    // on its old layer.
    if (auto* props = static_cast<ENTPROPS*>(MsgTo(copy, MSG_EntGetProps))) props->layer = layer;
  }
  MsgTo(doc, MSG_DocFileInvalidate);
}

// The refusal is a code cast to a pointer, so a caller must compare the result before using it as
// an object. Null means the allocation failed.
IMObject* iface::StartLayerCmd(LayerKind kind) {
  IDocFile* doc = LayersCanvasDoc();
  if (!doc) return reinterpret_cast<IMObject*>(CMDRUN_REFUSED);
  return new (std::nothrow) CCmdLayer(kind, doc);
}
