// Message queues: a poster on any thread appends {target, message, argument}
// and the queue's consumer delivers the entries in order through the
// targets' Msg. The main queue (slot hMsgQueue) is delivered on the
// user-interface thread; a worker queue has a thread of its own.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

// Who delivers a queue's entries.
enum MQTYPE : uint32_t {
  MQTYPE_MAIN = 0,    // the user-interface thread (main loop, or MSG_MQWait in a console program)
  MQTYPE_WORKER = 1,  // the queue's own thread, started by the first post
  // any other value: whoever sends MSG_MQDispatch
};

enum : MSGID {
  MSG_MQPost = MSGC_MQ | 0x01,
  MSG_MQDispatch = MSGC_MQ | 0x04,
  MSG_MQClear = MSGC_MQ | 0x05,
  MSG_MQCancel = MSGC_MQ | 0x06,
  MSG_MQBeginStop = MSGC_MQ | 0x08,
  MSG_MQIsStopping = MSGC_MQ | 0x09,
  MSG_MQStopThread = MSGC_MQ | 0x0A,
  MSG_MQFreeBuffer = MSGC_MQ | 0x0B,
  MSG_MQDone = MSGC_MQ | 0x0C,  // written over an entry once it is delivered or cancelled
  MSG_MQClose = MSGC_MQ | 0x0D,
  MSG_MQGetThread = MSGC_MQ | 0x0E,
  MSG_MQForgetThread = MSGC_MQ | 0x0F,
  MSG_MQWait = MSGC_MQ | 0x10,
  MSG_MQWake = MSGC_MQ | 0x11,
  MSG_MQNop = MSGC_MQ | 0x12,  // posted to the main queue only to wake it
};

// The largest argument a post may copy into the queue.
constexpr uint32_t MQ_MAX_ARG_SIZE = 0xFFE4;

// Answers of MSG_MQPost.
enum : uint32_t {
  MQPOST_OK = 0,       // appended (or a timer tick dropped because 10 already wait)
  MQPOST_REFUSED = 1,  // the queue is closed, the argument is too large or missing, or memory ran out
};

// The argument of MSG_MQPost. With size 0 the target receives arg itself;
// otherwise size bytes at arg are copied and the target receives the copy's
// address, so a poster may pass a record on its own stack and return.
struct MSGS_MQPost {
  IMObject* target;
  MSGID msg;
  uint32_t size;
  const void* arg;
};
static_assert(sizeof(MSGS_MQPost) == 24);
static_assert(offsetof(MSGS_MQPost, msg) == 8 && offsetof(MSGS_MQPost, size) == 12 &&
              offsetof(MSGS_MQPost, arg) == 16);

// The argument of MSG_MQCancel: a null target or a 0 message matches any.
struct MSGS_MQCancel {
  IMObject* target;
  MSGID msg;
};
static_assert(sizeof(MSGS_MQCancel) == 16 && offsetof(MSGS_MQCancel, msg) == 8);

// A message queue. Its behaviour is all in Msg:
// - MSG_MQPost (any thread) appends and wakes the consumer; entries are never
//   dropped for want of room (the ring grows), only timer ticks beyond 10
//   waiting ones are.
// - MSG_MQDispatch delivers the pending entries in order on the calling thread
//   and answers 1 when the queue was closed meanwhile (do not touch it again
//   unless you hold a reference of your own), else 0.
// - MSG_MQClose drops the pending entries, ends the worker (after the entry it
//   is delivering when sent from that entry's handler) and frees the ring. It
//   takes no reference: the closed queue remains until its last Release,
//   which its maker still owes. A second close does nothing.
// - Release to zero closes the queue the same way and deletes it; from a
//   handler of the queue's own delivery run, once that run has returned.
class IMsgQueue : public IMObject {};

// A new queue of the given kind with a reference count of 1, or null.
TARNC_API IMsgQueue* MakeMsgQueue2(MQTYPE type);
