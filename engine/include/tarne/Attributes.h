// Attributes: small objects in an entity's sub-list that give it a tooltip,
// a list of followers, a link to a point of another entity, named tags, a
// tool-bar name and size, or an action run by a click or a drop. Every
// attribute is stored as a record of type 254 whose kind is its attribute
// type (DBATRTYPE).
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarne/DbEntity.h"
#include "tarne/Export.h"

enum : MSGID {
  MSG_AtrLoadRec = 10536,  // MSGS_AtrLoadRec*: reads a chunk of the older files; 1 when read
  MSG_AtrKindName = 10537,
  MSG_AtrNotifyDataChanged = 10546,
  MSG_AtrSetText = 10556,
  MSG_AtrGetText = 10557,
  MSG_AtrTextStr = 10558,
  MSG_AtrSetLabel = 10559,
  MSG_AtrGetLabel = 10560,
  MSG_AtrLabelStr = 10561,
  MSG_AtrShowTooltip = 10562,  // MSGS_AtrShowTooltip*
  MSG_AtrSetRefId = 10563,
  // MSG_AtrGetRefId (10564), MSG_AtrGetEvent (10698) and MSG_AtrMatch
  // (10701, the tag match) are declared with the database object.
  MSG_AtrSetData = 10696,
  MSG_AtrGetData = 10697,
  MSG_AtrExecute = 10699,
  MSG_AtrEdit = 10700,
};
static_assert(MSG_AtrGetRefId == 10564 && MSG_AtrGetEvent == 10698 && MSG_AtrMatch == 10701);

// The object type of every attribute: 0x60000 plus the record type 254.
constexpr uint32_t ATR_OTYPE = 0x600FE;
constexpr uint16_t ATR_RECTYPE = 254;
// The frame before every attribute body: {uint32 length; uint16 254;
// uint16 attribute type; uint32 object id}.
constexpr uint32_t ATR_FRAME_SIZE = 12;
// A new tool-bar attribute's window.
constexpr uint32_t ATR_TOOLBAR_WIDTH = 140;
constexpr uint32_t ATR_TOOLBAR_HEIGHT = 400;

// The events that trigger an event attribute.
enum EVENTTYPE : uint32_t {
  EVENT_NOTHING = 0,
  EVENT_LCLICK = 1,
  EVENT_RCLICK = 2,
  EVENT_MCLICK = 3,
  EVENT_DBLCLICK = 4,
  EVENT_DROPRCV = 5,
  EVENT_DROPONTO = 6,
};

// What an event attribute does.
enum ACTIONTYPE : uint32_t {
  ACTION_NOTHING = 0,
  ACTION_OPENCONTAINER = 1,
  ACTION_SHELLOPEN = 2,
  ACTION_OPENDOC = 3,
  ACTION_OPENURL = 4,
  ACTION_DOSCMD = 5,
  ACTION_DOSCMDWAIT = 6,
  ACTION_EDITSCRIPT = 7,
  ACTION_RUNSCRIPT = 8,
  ACTION_OBJCMD = 9,
  ACTION_MOVETOCONTAINER = 10,
  ACTION_COPYTOCONTAINER = 11,
  ACTION_DROPCMD = 12,
  ACTION_OPENMAXCONTAINER = 13,
};

// The drop results that event attributes answer.
enum : int32_t {
  DROP_NONE = 0,
  DROP_MOVED = 1,
  DROP_COMMAND = 2,
  DROP_COPIED = 3,
  DROP_ERASED = 4,
};

// The event record of MSG_AtrGetData and MSG_AtrSetData.
struct ATREVENTREC {
  uint32_t event;   // EVENTTYPE
  uint32_t action;  // ACTIONTYPE
  uint32_t refId;
  IStr* script;
  IStr* label;
};
static_assert(sizeof(ATREVENTREC) == 32 && offsetof(ATREVENTREC, script) == 16 &&
              offsetof(ATREVENTREC, label) == 24);

struct MSGS_AtrShowTooltip {
  IControl* window;
  int32_t x, y;
};
static_assert(sizeof(MSGS_AtrShowTooltip) == 16 && offsetof(MSGS_AtrShowTooltip, x) == 8);

// A notify list's dispatch: the message and its argument for every follower.
struct MSGS_AtrDispatch {
  MSGID msg;
  void* arg;
};
static_assert(sizeof(MSGS_AtrDispatch) == 16 && offsetof(MSGS_AtrDispatch, arg) == 8);

// A link reference's MSG_AtrSetData.
struct MSGS_AtrSetLink {
  LINKID* link;
  uint32_t useId;
};
static_assert(sizeof(MSGS_AtrSetLink) == 16 && offsetof(MSGS_AtrSetLink, useId) == 8);

// A chunk of the older files: the data after the chunk's type, size bytes.
struct MSGS_AtrLoadRec {
  const uint8_t* data;
  uint32_t size;
};
static_assert(sizeof(MSGS_AtrLoadRec) == 16 && offsetof(MSGS_AtrLoadRec, size) == 8);

// Factories: each answers the attribute, a child of the entity, undoable,
// or null.
TARNE_API IAttribute* MakeAtrTooltip(IEntity* owner);
TARNE_API IAttribute* MakeAtrTooltip(IEntity* owner, const char16_t* text);
TARNE_API IAttribute* MakeAtrNotify(IEntity* owner);
TARNE_API IAttribute* MakeAtrNotify(IEntity* owner, IMObject* follower);
TARNE_API IAttribute* MakeAtrLinkRef(IEntity* owner);
TARNE_API IAttribute* MakeAtrLinkRef(IEntity* owner, LINKID* link, uint32_t useId);
TARNE_API IAttribute* MakeAtrTag(IEntity* owner);
TARNE_API IAttribute* MakeAtrTag(IEntity* owner, const char16_t* name, const char16_t* value);
TARNE_API IAttribute* MakeAtrToolbar(IEntity* owner);
TARNE_API IAttribute* MakeAtrToolbar(IEntity* owner, const char16_t* name, uint32_t width, uint32_t height);
TARNE_API IAttribute* MakeAtrEvent(IEntity* owner);
TARNE_API IAttribute* MakeAtrEvent(IEntity* owner, uint32_t event);
TARNE_API IAttribute* MakeAtrEvent(IEntity* owner, uint32_t event, uint32_t action, const char16_t* script,
                                   const char16_t* label);
// Makes the entity a container: a drop-receive attribute that moves dropped
// objects in and a double-click attribute that opens it in a view.
TARNE_API void MakeEntContainer(IEntity* entity);
// Registers the six factories with the attribute registry (hAtrMgr).
TARNE_API void RegisterAtrFactories();

inline IMObject* AsObj(IAttribute* p) noexcept { return reinterpret_cast<IMObject*>(p); }
