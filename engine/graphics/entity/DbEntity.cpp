// The entity base: construction, the property record and the dispatch of
// the entity protocol.
#include "tarne/DbEntity.h"

#include "graphics/entity/EntityImpl.h"
#include "graphics/entity/PeersImpl.h"
#include "tarne/Attributes.h"
#include "tarne/PickIndex.h"
#include "tarne/TrustGate.h"

using namespace entpeer;

namespace {

// Counts what may change where entities lie or which of them a list holds;
// the pick indexes compare it. User-interface thread only.
uint64_t g_entChanges = 0;

// The messages that change a list or announce a changed shape.
void NoteShapeChange(MSGID id, MPPTR mp) {
  switch (id) {
    case MSG_DbSetExtInvalid:
      if (mp) ++g_entChanges;
      return;
    case MSG_EntDataChanged:
    case MSG_DbSetChanged:
    case MSG_DbErase:
    case MSG_DbSetErased:
    case MSG_DbSetVisible:
    case MSG_DbInsNext:
    case MSG_DbInsAfter:
    case MSG_DbInsBefore:
    case MSG_DbRemove:
    case MSG_DbMoveToFirst:
    case MSG_DbMoveToLast:
    case MSG_DbAppend:
    case MSG_DbAppendSL:
    case MSG_DbDelSL:
    case MSG_EntTransform:
    case MSG_EntInitAttr:
      ++g_entChanges;
      return;
    default:
      return;
  }
}

}  // namespace

uint64_t EntChangeCount() { return g_entChanges; }

CDbEntity::CDbEntity(IDocFile* pDoc, IEntity* pParent) : CDbObject(pParent, 0), m_pDoc(pDoc) {
  ++g_entChanges;
  IDbObject* self = this;
  self->DbSetUndoable(true);
  self->DbSetVisible(true);
}

CDbEntity::~CDbEntity() { ++g_entChanges; }

void* CDbEntity::Msg(MSGDISPATCH) {
  NoteShapeChange(idMsg, mp);
  switch (idMsg) {
    case MSG_DbDropSend:
      return OnDropSend(MPARMPTR(IMObject*));
    case MSG_DbDropRcv:
      return OnDropRcv(MPARMPTR(IMObject*));
    case MSG_EntGetProps:
      return &m_props;
    case MSG_EntGetDoc:
      return m_pDoc;
    case MSG_EntChgDrawsObj:
      return OnEntChgDrawsObj(MPARMPTR(IEntity**));
    case MSG_EntRedrawLinkedObjs:
      return OnRedrawLinkedObjs(MPARMPTR(IGeoProc*));
    case MSG_EntAddLinkedObjs:
      return OnAddLinkedObjs(MPARMPTR(IMObject*));
    case MSG_EntNotifyChgLinkedObjs:
      return OnNotifyChgLinkedObjs();
    case MSG_EntDblClick:
      return OnDblClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntHitTest:
      return OnEntHitTest(MPARMPTR(const MSGS_EntHitTest*));
    case MSG_EntHitTestSL:
      return OnEntHitTestSL(MPARMPTR(const MSGS_EntHitTest*));
    case MSG_EntDataChanged:
      return OnEntDataChanged(MPARMPTR(void*));
    case MSG_EntNewEntityDrop:
      return OnNewEntityDrop();
    case MSG_EntCopySL:
      return OnEntCopySL(MPARMPTR(const MSGS_EntCopySL*));
    case MSG_EntLeftClick:
      return OnLeftClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntMergeToCur:
      return OnMergeToCur();
    case MSG_EntToMergeLayer:
      return OnToMergeLayer();
    case MSG_EntSetReadOnly:
      return OnSetReadOnly(MPARMBOOL);
    case MSG_EntIsReadOnly:
      return RtnBool((m_props.flags & ENTF_READONLY) != 0);
    case MSG_EntGetMenuNum:
      return RtnInt(ENT_MENU_DEFAULT);
    case MSG_EntIsEntity:
      return RtnBool(true);
    case MSG_EntGetTagValue:
      return OnGetTagValue(MPARMPTR(const char16_t*));
    case MSG_EntIsContainer:
      return OnEntIsContainer();
    case MSG_EntGetLineColor:
    case MSG_EntGetLineColor2:
      return RtnU32(m_props.color);
    case MSG_EntGetFillColor:
      return FillValue(1);
    case MSG_EntGetFillStyle:
      return FillValue(0);
    case MSG_EntGetLayer:
      return RtnU32(m_props.layer);
    case MSG_EntGetInfo:
      return OnEntGetInfo(MPARMPTR(const MSGS_EntGetInfo*));
    case MSG_AtrNotifyDataChanged:
      return OnAtrNotifyDataChanged(MPARMPTR(void*));
    case MSG_CtlTooltip:
      return OnTooltip(MPARMPTR(const CTLHOVER*));
    case MSG_CtlPopupSelDone:
      return OnSelectorNotify(MPARMPTR(const void*));
    case MSG_ScriptRunText:
      return OnDfltScriptText(MPARMPTR(const char16_t*));
    case MSG_TrustAllowed:
      return OnTrustAllowed(MPARMPTR(const TRUSTREQ*));
  }
  MSGFWDBASE(CDbObject);
}

void* CDbEntity::OnSetReadOnly(bool on) {
  if (on)
    m_props.flags |= ENTF_READONLY;
  else
    m_props.flags &= ~ENTF_READONLY;
  return IM_RTN_NOTHING;
}

// 0 the fill style, 1 the fill colour; 0 without a fill record.
void* CDbEntity::FillValue(int which) {
  const auto* fill = static_cast<const GFILLREC*>(Msg(MSG_FSGetFillAttr, 0));
  if (!fill) return RtnU32(0);
  return RtnU32(which == 0 ? fill->styleId : fill->color);
}

void* CDbEntity::OnMergeToCur() {
  if (!m_pDoc || !AsBool(ToSlot(hSessionMgr, MSG_SessGetCvtMergeLayer))) return IM_RTN_NOTHING;
  const uint32_t merge = AsU32(DocObj()->Msg(MSG_LayerGetMergeId, 0));
  if (m_props.layer == merge) m_props.layer = AsU32(DocObj()->Msg(MSG_LayerGetCurId, 0));
  return IM_RTN_NOTHING;
}

void* CDbEntity::OnToMergeLayer() {
  if (m_pDoc) m_props.layer = AsU32(DocObj()->Msg(MSG_LayerGetMergeId, 0));
  return IM_RTN_NOTHING;
}
