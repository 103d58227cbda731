// The entity base: construction, the property record and the dispatch of
// the entity protocol.
#include "tarne/DbEntity.h"

#include "graphics/entity/EntSendImpl.h"
#include "graphics/entity/EntityImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Attributes.h"
#include "tarne/PickIndex.h"
#include "tarne/TrustGate.h"

using namespace entpeer;

namespace {

// Counts what may change where entities lie or which of them a list holds;
// the pick indexes compare it. The last changes are kept with their
// objects, so that an index measures again only the objects whose shape
// changed. User-interface thread only.
uint64_t g_entChanges = 0;
// The same count without erasures and their undoing: a view's cells keep an
// erased entity in its place and leave it out as they draw.
uint64_t g_entPlaceChanges = 0;

struct EntChange {
  uint64_t count;
  IDbObject* obj;  // null: a list changed
  entimpl::EntChangeKind kind;
};
constexpr size_t kChangeLog = 256;
EntChange g_changeLog[kChangeLog];

void NoteChange(IDbObject* obj, entimpl::EntChangeKind kind = entimpl::EntChangeKind::kShape) {
  ++g_entChanges;
  if (kind != entimpl::EntChangeKind::kErased) ++g_entPlaceChanges;
  g_changeLog[g_entChanges % kChangeLog] = {g_entChanges, obj, kind};
}

// The last MSG_DbAppend an entity took: the count it was noted at and the
// object appended. A new entity's base appends it to its parent before the
// entity exists; the entity then notes that change as its own making.
uint64_t g_appendCount = 0;
MPPTR g_appendedObj = 0;

// The messages that change a list, and those that announce a changed shape.
void NoteShapeChange(IDbObject* self, MSGID id, MPPTR mp) {
  switch (id) {
    case MSG_DbSetExtInvalid:
      if (mp) NoteChange(self);
      return;
    case MSG_EntDataChanged:
    case MSG_DbSetChanged:
    case MSG_DbSetVisible:
    case MSG_EntTransform:
    case MSG_EntInitAttr:
      NoteChange(self);
      return;
    case MSG_DbSetErased:
      // Told what it already is (a dropped redo tells its living objects
      // they live): nothing an index or a view holds changes.
      if (self->DbIsErased() == (mp != 0)) return;
      [[fallthrough]];
    case MSG_DbErase:
      // An index keeps the entity's place in the list and only leaves it out.
      NoteChange(self, entimpl::EntChangeKind::kErased);
      return;
    case MSG_DbAppend:
      NoteChange(nullptr);
      g_appendCount = g_entChanges;
      g_appendedObj = mp;
      return;
    case MSG_DbInsNext:
    case MSG_DbInsAfter:
    case MSG_DbInsBefore:
    case MSG_DbRemove:
    case MSG_DbMoveToFirst:
    case MSG_DbMoveToLast:
    case MSG_DbAppendSL:
    case MSG_DbDelSL:
      NoteChange(nullptr);
      return;
    default:
      return;
  }
}

}  // namespace

uint64_t EntChangeCount() { return g_entChanges; }
uint64_t EntPlaceChangeCount() { return g_entPlaceChanges; }

bool entimpl::EntChangesSince(uint64_t since, std::vector<EntChangeNote>* out) {
  out->clear();
  if (g_entChanges - since > kChangeLog) return false;
  for (uint64_t c = since + 1; c <= g_entChanges; ++c) {
    const EntChange& e = g_changeLog[c % kChangeLog];
    if (e.count != c || !e.obj) return false;
    out->push_back({e.obj, e.kind});
  }
  return true;
}

CDbEntity::CDbEntity(IDocFile* pDoc, IEntity* pParent) : CDbObject(pParent, 0), m_pDoc(pDoc) {
  if (g_appendCount == g_entChanges && g_appendedObj == MpPtr(static_cast<CDbObject*>(this))) {
    g_changeLog[g_entChanges % kChangeLog] = {g_entChanges, this, entimpl::EntChangeKind::kMade};
  } else {
    NoteChange(this, entimpl::EntChangeKind::kMade);
  }
  IDbObject* self = this;
  self->DbSetUndoable(true);
  self->DbSetVisible(true);
}

// A destroyed entity was taken out of its list first (which that noted), or
// was never in one: an index that holds it rebuilds, the others go on.
CDbEntity::~CDbEntity() { NoteChange(this, entimpl::EntChangeKind::kGone); }

void* CDbEntity::Msg(MSGDISPATCH) {
  NoteShapeChange(this, idMsg, mp);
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
  if (!m_pDoc || !AsBool(MsgSlot(hSessionMgr, MSG_SessGetCvtMergeLayer))) return IM_RTN_NOTHING;
  const uint32_t merge = AsU32(DocObj()->Msg(MSG_LayerGetMergeId, 0));
  if (m_props.layer == merge) m_props.layer = AsU32(DocObj()->Msg(MSG_LayerGetCurId, 0));
  return IM_RTN_NOTHING;
}

void* CDbEntity::OnToMergeLayer() {
  if (m_pDoc) m_props.layer = AsU32(DocObj()->Msg(MSG_LayerGetMergeId, 0));
  return IM_RTN_NOTHING;
}
