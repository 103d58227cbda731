// CSubscribe, the subscription list behind ISubscribe.
#pragma once

#include "object/ArrayImpl.h"
#include "tarnc/Subscribe.h"

class CSubscribe final : public ISubscribe {
 public:
  // Entries a new list has room for.
  static constexpr uint32_t kRoom = 64;

  static CSubscribe* Make(IMObject* pOwner);

  ~CSubscribe() override;
  void* Msg(MSGDISPATCH) override;

 private:
  // One subscription; event 0 with a null subscriber is a free entry.
  struct Entry {
    uint32_t event;
    IMObject* subscriber;
  };
  static_assert(sizeof(Entry) == 16 && offsetof(Entry, subscriber) == 8);

  explicit CSubscribe(IMObject* pOwner) : m_pOwner(pOwner) {}

  void OnRelay(const MSGS_SubRelay* r);
  void OnAdd(const MSGS_SubAdd* r);
  void OnRemove(IMObject* pSubscriber);
  // Sends msg with arg to every subscriber of the event and of MSG_SubAll.
  void Broadcast(uint32_t event, MSGID msg, MPPTR arg);

  IMObject* m_pOwner;
  CArray* m_pEntries = nullptr;  // of Entry
};
