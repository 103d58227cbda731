// The integer index: a growable table of plain pointers addressed by a 32-bit
// slot number. Watchers of a slot are told of its changes through the main
// message queue, so a watcher never runs inside a change.
//
// The index never references or releases what it stores.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_IdxIsIndex = 0x2200,
  MSG_IdxTable = 0x2201,
  MSG_IdxGet = 0x2202,
  MSG_IdxSet = 0x2203,
  MSG_IdxFind = 0x2204,
  MSG_IdxDelete = 0x2205,
  MSG_IdxDup = 0x2206,
  MSG_IdxReset = 0x2207,
  MSG_IdxAdd = 0x2208,
  MSG_IdxReplace = 0x2209,
  MSG_IdxSendMsg = 0x220A,
  MSG_IdxWatch = 0x220B,
  MSG_IdxUnwatch = 0x220C,
  MSG_IdxChanged = 0x220D,  // posted to watchers; the index does not answer it
  MSG_IdxMove = 0x220F,
  MSG_IdxSwap = 0x2210,
};

// Change events of a slot, as bits of a watcher's mask.
enum : uint32_t {
  IDX_EVT_SET = 1,      // set, swapped or moved
  IDX_EVT_REPLACE = 2,  // its object replaced
  IDX_EVT_DELETE = 4,   // deleted
};

// Never a slot: set and add refuse it.
constexpr uint32_t IDX_NOSLOT = 0xFFFFFFFFu;

// Argument records.
struct MSGS_IdxSet {  // also of MSG_IdxAdd and MSG_IdxReplace
  uint32_t slot;
  void* object;
};
struct MSGS_IdxSendMsg {
  uint32_t slot;
  uint32_t msg;
  void* arg;
};
struct MSGS_IdxWatch {
  IMObject* watcher;
  uint32_t slot;
  uint32_t mask;
};
struct MSGS_IdxUnwatch {
  IMObject* watcher;
  uint32_t slot;
};
struct MSGS_IdxMove {
  uint32_t from;
  uint32_t to;
};
struct MSGS_IdxSwap {
  uint32_t a;
  uint32_t b;
};
// The 8 bytes that come with MSG_IdxChanged.
struct MSGS_IdxChanged {
  uint32_t slot;
  uint32_t mask;  // the watcher's own mask, not the event
};
static_assert(sizeof(MSGS_IdxSet) == 16 && offsetof(MSGS_IdxSet, object) == 8);
static_assert(sizeof(MSGS_IdxSendMsg) == 16 && offsetof(MSGS_IdxSendMsg, msg) == 4 &&
              offsetof(MSGS_IdxSendMsg, arg) == 8);
static_assert(sizeof(MSGS_IdxWatch) == 16 && offsetof(MSGS_IdxWatch, slot) == 8 &&
              offsetof(MSGS_IdxWatch, mask) == 12);
static_assert(sizeof(MSGS_IdxUnwatch) == 16 && offsetof(MSGS_IdxUnwatch, slot) == 8);
static_assert(sizeof(MSGS_IdxMove) == 8 && offsetof(MSGS_IdxMove, to) == 4);
static_assert(sizeof(MSGS_IdxSwap) == 8 && offsetof(MSGS_IdxSwap, b) == 4);
static_assert(sizeof(MSGS_IdxChanged) == 8 && offsetof(MSGS_IdxChanged, mask) == 4);

class TARNC_API IIndex : public IMObject {
 public:
  bool IdxIsIndex() { return AsBool(Msg(MSG_IdxIsIndex, 0)); }
  void** IdxTable() { return static_cast<void**>(Msg(MSG_IdxTable, 0)); }
  void* IdxGet(uint32_t slot) { return Msg(MSG_IdxGet, MpU32(slot)); }
  bool IdxSet(uint32_t slot, void* object) {
    MSGS_IdxSet r{slot, object};
    return AsBool(Msg(MSG_IdxSet, MpPtr(&r)));
  }
  // The first slot holding the object; 0 also when it is absent.
  uint32_t IdxFind(void* object) { return AsU32(Msg(MSG_IdxFind, MpPtr(object))); }
  void IdxDelete(uint32_t slot) { Msg(MSG_IdxDelete, MpU32(slot)); }
  IIndex* IdxDup() { return static_cast<IIndex*>(Msg(MSG_IdxDup, 0)); }
  void IdxReset() { Msg(MSG_IdxReset, 0); }
  bool IdxAdd(uint32_t slot, void* object) {
    MSGS_IdxSet r{slot, object};
    return AsBool(Msg(MSG_IdxAdd, MpPtr(&r)));
  }
  bool IdxReplace(uint32_t slot, void* object) {
    MSGS_IdxSet r{slot, object};
    return AsBool(Msg(MSG_IdxReplace, MpPtr(&r)));
  }
  void* IdxSendMsg(uint32_t slot, uint32_t msg, void* arg) {
    MSGS_IdxSendMsg r{slot, msg, arg};
    return Msg(MSG_IdxSendMsg, MpPtr(&r));
  }
  bool IdxWatch(IMObject* watcher, uint32_t slot, uint32_t mask) {
    MSGS_IdxWatch r{watcher, slot, mask};
    return AsBool(Msg(MSG_IdxWatch, MpPtr(&r)));
  }
  void IdxUnwatch(IMObject* watcher, uint32_t slot) {
    MSGS_IdxUnwatch r{watcher, slot};
    Msg(MSG_IdxUnwatch, MpPtr(&r));
  }
  bool IdxMove(uint32_t from, uint32_t to) {
    MSGS_IdxMove r{from, to};
    return AsBool(Msg(MSG_IdxMove, MpPtr(&r)));
  }
  bool IdxSwap(uint32_t a, uint32_t b) {
    MSGS_IdxSwap r{a, b};
    return AsBool(Msg(MSG_IdxSwap, MpPtr(&r)));
  }
};

// size slots, all empty; the table grows in steps of grow slots (0 is taken
// as 1). Null when no memory was left.
TARNC_API IIndex* MakeIndex(uint32_t size, uint32_t grow);
