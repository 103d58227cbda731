// The time manager (slot hTimeMgr): millisecond timers that fire on the
// user-interface thread. Its clock follows the timer clock of the system
// object; a wake-up, armed for the next timer to fall due and none while no
// timer can, arrives through the main queue as a tick, and each delivered
// tick fires the timers that are due. A busy user-interface thread makes
// timers late, never early.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_TimeTick = MSGC_TIME | 0x01,
  MSG_TimeAdd = MSGC_TIME | 0x02,
  MSG_TimeRemove = MSGC_TIME | 0x03,
  MSG_TimeFired = MSGC_TIME | 0x04,  // not handled here: what most targets choose for their timers
  MSG_TimeEnum = MSGC_TIME | 0x05,
  MSG_TimeEnumItem = MSGC_TIME | 0x06,  // sent by MSG_TimeEnum
  MSG_TimeRestart = MSGC_TIME | 0x07,
  MSG_TimePause = MSGC_TIME | 0x08,
  MSG_TimeResume = MSGC_TIME | 0x09,
  MSG_TimeOnTimer = MSGC_TIME | 0x0A,  // the timer thread's call: posts a tick
};

// Ids from here up are handed out by the manager; smaller ones are chosen by
// the callers (the scroll bar's repeat uses 1).
constexpr uint32_t TIME_FIRST_ID = 0xF000;
// The timer that stops firing while the left mouse button's release waits.
constexpr uint32_t TIME_ID_REPEAT = 1;
constexpr uint32_t TIME_TICK_MS = 10;

// The argument of MSG_TimeAdd: the target receives msg with the timer's id
// every interval ms while it answers non-zero. An id of 0 asks for a new one.
struct MSGS_TimeAdd {
  IMObject* target;
  MSGID msg;
  uint32_t interval;
  uint32_t id;
};
struct MSGS_TimeEnumItem {
  uint32_t id;
  IMObject* target;
  MSGID msg;
  uint32_t interval;
  uint32_t paused;
};
// An interval of 0 keeps the timer's interval.
struct MSGS_TimeRestart {
  uint32_t id;
  uint32_t interval;
};
static_assert(sizeof(MSGS_TimeAdd) == 24 && offsetof(MSGS_TimeAdd, msg) == 8 &&
              offsetof(MSGS_TimeAdd, interval) == 12 && offsetof(MSGS_TimeAdd, id) == 16);
static_assert(sizeof(MSGS_TimeEnumItem) == 32 && offsetof(MSGS_TimeEnumItem, target) == 8 &&
              offsetof(MSGS_TimeEnumItem, msg) == 16 && offsetof(MSGS_TimeEnumItem, interval) == 20 &&
              offsetof(MSGS_TimeEnumItem, paused) == 24);
static_assert(sizeof(MSGS_TimeRestart) == 8 && offsetof(MSGS_TimeRestart, interval) == 4);

class ITimeMgr : public IMObject {};

// Makes the time manager, which stores itself in slot hTimeMgr and arms its
// wake-ups through the system object; null when it can't be allocated.
TARNC_API ITimeMgr* MakeTimeMgr();

// The window system tells whether a left-button release waits in the input
// queue, without taking it; null (the default) means none ever does.
using TIMELEFTUPFN = bool (*)();
TARNC_API void TimeSetLeftUpPeek(TIMELEFTUPFN peek);
