// The attribute factories, registered by type with the attribute registry.
#include <new>

#include "graphics/entity/EntityImpl.h"
#include "tarnc/AtrMgr.h"

using namespace entimpl;

namespace {

// Builds attributes for an entity and registers their makers by type. The makers that take only an
// owner create a bare attribute, and Made releases it and returns null when its Ok test fails. The
// longer overloads fill in the contents; tooltip, notify and toolbar first look for one the entity
// already has, while link references and tags are made anew each time. Event attributes do either,
// depending on the event.
template <class T>
IAttribute* Made(T* a) {
  if (!a) return nullptr;
  if (!a->Ok()) {
    a->Release();
    return nullptr;
  }
  return reinterpret_cast<IAttribute*>(static_cast<IMObject*>(a));
}
// Leaves out the Ok test of the general form, so only a null pointer gives null.
template <>
IAttribute* Made(CAtrNotify* a) {
  return a ? reinterpret_cast<IAttribute*>(static_cast<IMObject*>(a)) : nullptr;
}
template <>
IAttribute* Made(CAtrLinkRef* a) {
  return a ? reinterpret_cast<IAttribute*>(static_cast<IMObject*>(a)) : nullptr;
}

// The entity's first attribute of a type, or null.
IMObject* FirstAtr(IEntity* owner, uint32_t type) {
  MSGS_DbFindAtr r{type, nullptr};
  return static_cast<IMObject*>(owner->Msg(MSG_DbFindAtr, MpPtr(&r)));
}

IMObject* FirstEvent(IEntity* owner, uint32_t event) {
  MSGS_DbFindEvent r{event, nullptr};
  return static_cast<IMObject*>(owner->Msg(MSG_DbFindEvent, MpPtr(&r)));
}

IAttribute* AsAttribute(IMObject* p) { return reinterpret_cast<IAttribute*>(p); }

}  // namespace

IAttribute* MakeAtrTooltip(IEntity* owner) {
  return owner ? Made(new (std::nothrow) CAtrTooltip(owner)) : nullptr;
}

// A second call changes the text of the tooltip already there. A null text leaves it as it is.
IAttribute* MakeAtrTooltip(IEntity* owner, const char16_t* text) {
  if (!owner) return nullptr;
  IMObject* a = FirstAtr(owner, DBATR_TOOLTIP);
  if (!a) a = AsObj(MakeAtrTooltip(owner));
  if (a && text) a->Msg(MSG_AtrSetText, MpPtr(text));
  return AsAttribute(a);
}

IAttribute* MakeAtrNotify(IEntity* owner) {
  return owner ? Made(new (std::nothrow) CAtrNotify(owner)) : nullptr;
}

IAttribute* MakeAtrNotify(IEntity* owner, IMObject* follower) {
  if (!owner) return nullptr;
  IMObject* a = FirstAtr(owner, DBATR_NOTIFY);
  if (!a) a = AsObj(MakeAtrNotify(owner));
  // The follower is stored by its id, not its pointer, so no reference to the object is kept here.
  if (a && follower) a->Msg(MSG_AtrSetData, MpU32(AsU32(follower->Msg(MSG_DbId, 0))));
  return AsAttribute(a);
}

IAttribute* MakeAtrLinkRef(IEntity* owner) {
  return owner ? Made(new (std::nothrow) CAtrLinkRef(owner)) : nullptr;
}

IAttribute* MakeAtrLinkRef(IEntity* owner, LINKID* link, uint32_t useId) {
  if (!owner) return nullptr;
  auto* a = new (std::nothrow) CAtrLinkRef(owner);
  // Set before Made hands the attribute out, so the caller receives it with the link in place.
  if (a) a->SetLink(link, useId);
  return Made(a);
}

IAttribute* MakeAtrTag(IEntity* owner) { return owner ? Made(new (std::nothrow) CAtrTag(owner)) : nullptr; }

IAttribute* MakeAtrTag(IEntity* owner, const char16_t* name, const char16_t* value) {
  IMObject* a = AsObj(MakeAtrTag(owner));
  if (a && name) a->Msg(MSG_AtrSetText, MpPtr(name));
  // For a tag, the value text is sent with MSG_AtrGetEvent, a message an event attribute answers
  // with its event number.
  if (a && value) a->Msg(MSG_AtrGetEvent, MpPtr(value));
  return AsAttribute(a);
}

IAttribute* MakeAtrToolbar(IEntity* owner) {
  return owner ? Made(new (std::nothrow) CAtrToolbar(owner)) : nullptr;
}

IAttribute* MakeAtrToolbar(IEntity* owner, const char16_t* name, uint32_t width, uint32_t height) {
  if (!owner) return nullptr;
  IMObject* a = FirstAtr(owner, DBATR_TOOLBAR);
  if (!a) a = AsObj(MakeAtrToolbar(owner));
  if (!a) return nullptr;
  if (name) a->Msg(MSG_AtrSetText, MpPtr(name));
  // The size is written on every call, also to a toolbar that was already there, while a null name
  // keeps the old one.
  MDMObjSetData(a, u"window_width", &width, ENTDATA_UINT);
  MDMObjSetData(a, u"window_height", &height, ENTDATA_UINT);
  return AsAttribute(a);
}

IAttribute* MakeAtrEvent(IEntity* owner) {
  return owner ? Made(new (std::nothrow) CAtrEvent(owner)) : nullptr;
}

IAttribute* MakeAtrEvent(IEntity* owner, uint32_t event) {
  if (!owner) return nullptr;
  // An entity that doesn't accept drops gets no drop receive attribute, and callers have to expect
  // null.
  if (event == EVENT_DROPRCV && !owner->Msg(MSG_EntCanDropRcv, 0)) return nullptr;
  IMObject* a = nullptr;
  // Click events always get a new attribute, so one click can carry several actions. For other
  // events the first match is reused: a second call for drop receive returns the one made before.
  if (event < EVENT_LCLICK || event > EVENT_DBLCLICK) a = FirstEvent(owner, event);
  if (!a) {
    a = AsObj(MakeAtrEvent(owner));
    if (auto* ev = dynamic_cast<CAtrEvent*>(a)) ev->Rec().event = event;
  }
  return AsAttribute(a);
}

IAttribute* MakeAtrEvent(IEntity* owner, uint32_t event, uint32_t action, const char16_t* script,
                         const char16_t* label) {
  // The event is corrected first, so a click with a move action is treated as a drop receive,
  // including its drop test and its reuse. A reused attribute gets the new action but keeps its
  // old script and label where null is passed.
  IMObject* a = AsObj(MakeAtrEvent(owner, CAtrEvent::FixEvent(event, action)));
  auto* ev = dynamic_cast<CAtrEvent*>(a);
  if (!ev) return nullptr;
  ev->Rec().action = action;
  if (script) ev->Rec().script->StrSet(script);
  if (label) ev->Rec().label->StrSet(label);
  return AsAttribute(a);
}

void MakeEntContainer(IEntity* entity) {
  // Without this test a second call would add another double click attribute.
  if (!entity || entity->Msg(MSG_EntIsContainer, 0)) return;
  MakeAtrEvent(entity, EVENT_DROPRCV, ACTION_MOVETOCONTAINER, nullptr, nullptr);
  MakeAtrEvent(entity, EVENT_DBLCLICK, ACTION_OPENCONTAINER, nullptr, nullptr);
}

void RegisterAtrFactories() {
  IMObject* reg = pgp[hAtrMgr];
  if (!reg) return;
  // The order must follow the type numbers, because type - 1 is the index: the first type takes
  // the tooltip maker, the last the toolbar maker. The array's element type selects the matching
  // overload of each name.
  const ATRFACTORY factories[] = {MakeAtrTooltip, MakeAtrNotify, MakeAtrLinkRef,
                                  MakeAtrEvent,   MakeAtrTag,    MakeAtrToolbar};
  for (uint32_t type = DBATR_TOOLTIP; type <= DBATR_TOOLBAR; ++type) {
    MSGS_AtrRegType r{factories[type - 1], static_cast<int32_t>(type)};
    reg->Msg(MSG_AtrRegType, MpPtr(&r));
  }
}
