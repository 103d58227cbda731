// The entity base's linked objects (notify lists and link references), the
// object to redraw after a change, the tag lookup, the container test,
// sub-list copying and the common metadata fields.
#include "graphics/entity/EntSendImpl.h"
#include "graphics/entity/EntityImpl.h"
#include "tarnc/MsgSend.h"

using namespace entpeer;
using namespace entimpl;

namespace {

IMObject* LinksFindAtr(IMObject* ent, uint32_t type, IDbObject* after = nullptr) {
  MSGS_DbFindAtr r{type, after};
  return static_cast<IMObject*>(ent->Msg(MSG_DbFindAtr, MpPtr(&r)));
}

// Holds the entity's notifying mark for one pass of a change.
class NotifyingMark {
 public:
  explicit NotifyingMark(uint8_t& flag) : m_flag(flag) { m_flag = 1; }
  ~NotifyingMark() { m_flag = 0; }
  NotifyingMark(const NotifyingMark&) = delete;
  NotifyingMark& operator=(const NotifyingMark&) = delete;

 private:
  uint8_t& m_flag;
};

}  // namespace

// A change travels to the followers on the notify list and to this entity's
// own link references. A change that comes back to an entity still passing
// it on (the followers form a cycle) ends there.
void* CDbEntity::OnEntDataChanged(void* arg) {
  if (m_fNotifying) return IM_RTN_NOTHING;
  if (m_pDoc && DocObj()->Msg(MSG_DocFileIsLoading, 0)) return IM_RTN_NOTHING;
  NotifyingMark mark(m_fNotifying);
  AddRef();  // a follower may drop the last other reference
  if (IMObject* list = LinksFindAtr(this, DBATR_NOTIFY)) {
    MSGS_AtrDispatch d{MSG_AtrNotifyDataChanged, this};
    list->Msg(MSG_AtrGetEvent, MpPtr(&d));
  }
  for (IMObject* ref = LinksFindAtr(this, DBATR_LINKREF); ref;
       ref = LinksFindAtr(this, DBATR_LINKREF, static_cast<IDbObject*>(ref)))
    ref->Msg(MSG_AtrNotifyDataChanged, MpPtr(arg));
  Release();
  return IM_RTN_NOTHING;
}

void* CDbEntity::OnAtrNotifyDataChanged(void* arg) {
  if (m_fNotifying) return IM_RTN_NOTHING;
  MSGS_DbSendAtrMsg r{0, MSG_AtrNotifyDataChanged, arg};
  Msg(MSG_DbSendAtrMsg, MpPtr(&r));
  Msg(MSG_EntDataChanged, 0);
  return IM_RTN_NOTHING;
}

void* CDbEntity::OnRedrawLinkedObjs(IGeoProc* gp) {
  if (IMObject* list = LinksFindAtr(this, DBATR_NOTIFY)) {
    MRef<IMObject> hold = MRef<IMObject>::Share(list);
    MSGS_AtrDispatch changed{MSG_EntDataChanged, nullptr};
    list->Msg(MSG_AtrGetEvent, MpPtr(&changed));
    MSGS_AtrDispatch draw{MSG_EntDraw, gp};
    list->Msg(MSG_AtrGetEvent, MpPtr(&draw));
  }
  return IM_RTN_NOTHING;
}

void* CDbEntity::OnNotifyChgLinkedObjs() {
  if (IMObject* list = LinksFindAtr(this, DBATR_NOTIFY)) {
    MSGS_AtrDispatch changed{MSG_EntDataChanged, nullptr};
    list->Msg(MSG_AtrGetEvent, MpPtr(&changed));
  }
  return IM_RTN_NOTHING;
}

void* CDbEntity::OnAddLinkedObjs(IMObject* selSet) {
  if (IMObject* list = LinksFindAtr(this, DBATR_NOTIFY)) list->Msg(MSG_EntAddLinkedObjs, MpPtr(selSet));
  return IM_RTN_NOTHING;
}

// The parent redraws in this entity's place unless it is a sheet, the
// document, the entity itself or absent.
void* CDbEntity::OnEntChgDrawsObj(IEntity** slot) {
  IMObject* parent = m_pParent;
  if (!parent || parent == this || parent == DocObj() || parent->Msg(MSG_DbAskIsSheet, 0))
    return IM_RTN_NOTHING;
  parent->Msg(MSG_EntChgDrawsObj, MpPtr(slot));
  return IM_RTN_NOTHING;
}

void* CDbEntity::OnEntChgDrawsAll(IEntity** slot) {
  if (slot) *slot = nullptr;
  return IM_RTN_NOTHING;
}

void* CDbEntity::OnEntChgDrawsThis(IEntity** slot) {
  if (slot) *slot = Ent();
  IMObject* parent = m_pParent;
  if (parent && parent != DocObj()) parent->Msg(MSG_EntChgDrawsObj, MpPtr(slot));
  return IM_RTN_NOTHING;
}

void* CDbEntity::OnGetTagValue(const char16_t* tag) {
  MSGS_DbFindTag r{const_cast<char16_t*>(tag), nullptr, nullptr};
  if (auto* found = static_cast<IMObject*>(Msg(MSG_DbFindTag, MpPtr(&r))))
    return found->Msg(MSG_AtrExecute, 0);
  if (m_pParent && m_pParent->Msg(MSG_EntIsEntity, 0)) return m_pParent->Msg(MSG_EntGetTagValue, MpPtr(tag));
  return MsgSlot(hWinMgr, MSG_EntGetTagValue, MpPtr(tag));
}

void* CDbEntity::OnEntIsContainer() {
  for (IMObject* ev = LinksFindAtr(this, DBATR_EVENT); ev;
       ev = LinksFindAtr(this, DBATR_EVENT, static_cast<IDbObject*>(ev))) {
    const auto* rec = static_cast<const ATREVENTREC*>(ev->Msg(MSG_AtrGetData, 0));
    if (rec && rec->event == EVENT_DROPRCV && rec->action == ACTION_MOVETOCONTAINER) return RtnBool(true);
  }
  return RtnBool(AsBool(Msg(MSG_DbAskHasContents, 0)));
}

void* CDbEntity::OnEntCopySL(const MSGS_EntCopySL* r) {
  if (!r || !r->source || (!r->copyEnts && !r->copyAtrs)) return IM_RTN_NOTHING;
  // The copies join this sub-list; the source's own list is read first so
  // that copying into oneself never meets its own copies.
  std::vector<MRef<IMObject>> items;
  ForEachChild(r->source, [&](IDbObject* o) {
    if (o->Msg(MSG_DbParent, 0) == static_cast<void*>(r->source))
      items.push_back(MRef<IMObject>::Share(static_cast<IMObject*>(o)));
  });
  for (const MRef<IMObject>& o : items) {
    const bool atr = AsBool(o->Msg(MSG_DbIsAtr, 0));
    if (atr ? !r->copyAtrs : !r->copyEnts) continue;
    MSGS_EntCopy c{0, Ent()};
    o->Msg(MSG_EntCopy, MpPtr(&c));
  }
  return IM_RTN_NOTHING;
}

void* CDbEntity::EnumDataStart(MDPARM* p, IMetadata* svc, const char16_t* typeName) {
  if (!p || !svc) return IM_RTN_NOTHING;
  auto report = [&](const char16_t* name, void* value, int32_t type, int32_t flags) {
    MDPARM f{p->ctx, name, value, type, nullptr, nullptr, nullptr, flags};
    svc->MDMReportField(&f);
  };
  report(u"entid", &m_nId, ENTDATA_ENTID, MDF_RO);
  report(u"enttype", const_cast<char16_t*>(typeName ? typeName : u""), ENTDATA_ENTTYPE, MDF_RO);
  report(u"entprops", &m_props, ENTDATA_EPROPS, 0);
  if (void* fill = Msg(MSG_FSGetFillAttr, 0)) report(u"fillprops", fill, ENTDATA_EFPROPS, 0);
  return IM_RTN_NOTHING;
}

void* CDbEntity::EnumDataEnd(MDPARM*, IMetadata*) { return IM_RTN_NOTHING; }

void CDbEntity::ListSublistEnts(IStr* str) {
  ForEachChild(this, [str](IDbObject* o) { o->Msg(MSG_EntListText, MpPtr(str)); });
}

void CDbEntity::EnumSublistGeo(IGeoProc* gp) {
  ForEachLiveChild(this, [gp](IDbObject* o) { o->Msg(MSG_EntDraw, MpPtr(gp)); });
}

void CDbEntity::TFormSublistEnts(TMATD* tm) {
  ForEachChild(this, [tm](IDbObject* o) { o->Msg(MSG_EntTransform, MpPtr(tm)); });
}
