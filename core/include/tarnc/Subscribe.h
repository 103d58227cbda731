// Subscription lists: events relayed to the objects that subscribed to them,
// without the list holding references. Subscribers must leave the list
// (MSG_SubRemove) before they end.
//
// Any id sent to a list that is not one of its own below is an event: it is
// passed, with the same argument, to every subscriber of that id and to those
// of MSG_SubAll. Every message a list answers is answered 0.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_SubRelay = 0xF00,   // MSGS_SubRelay*
  MSG_SubAdd = 0xF01,     // MSGS_SubAdd*
  MSG_SubRemove = 0xF02,  // the subscriber
  MSG_SubNotice = 0xF03,  // to a subscriber: MSGS_SubNotice*; the answer is ignored
  MSG_SubAll = 0xF04,     // as an event: subscribes to every event
};

// Argument records.
struct MSGS_SubRelay {
  uint32_t event;  // MSG_SubAdd and MSG_SubRemove are handled as those messages
  void* arg;
};
struct MSGS_SubAdd {
  uint32_t event;
  IMObject* subscriber;
};
struct MSGS_SubNotice {
  IMObject* owner;  // the object on whose behalf the list relays
  uint32_t event;
  void* arg;
};
static_assert(sizeof(MSGS_SubRelay) == 16 && offsetof(MSGS_SubRelay, arg) == 8);
static_assert(sizeof(MSGS_SubAdd) == 16 && offsetof(MSGS_SubAdd, subscriber) == 8);
static_assert(sizeof(MSGS_SubNotice) == 24 && offsetof(MSGS_SubNotice, event) == 8 &&
              offsetof(MSGS_SubNotice, arg) == 16);

class TARNC_API ISubscribe : public IMObject {
 public:
  // Relays the event as MSG_SubNotice to its subscribers.
  void SubRelay(uint32_t event, void* arg) {
    MSGS_SubRelay r{event, arg};
    Msg(MSG_SubRelay, MpPtr(&r));
  }
  // Duplicates are not checked.
  void SubAdd(uint32_t event, IMObject* subscriber) {
    MSGS_SubAdd r{event, subscriber};
    Msg(MSG_SubAdd, MpPtr(&r));
  }
  // Frees every entry of the subscriber.
  void SubRemove(IMObject* subscriber) { Msg(MSG_SubRemove, MpPtr(subscriber)); }
};

// A list relaying on behalf of the owner (not referenced; may be null); null
// when no memory was left.
TARNC_API ISubscribe* MakeSubscribe(IMObject* pOwner);
// The list of slot hSubscribe, without an owner, for the manager that keeps
// it; the maker registers it in the slot.
TARNC_API IMObject* MakeSysSubscribe();
