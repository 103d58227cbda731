// Subscription lists: adding, removing and relaying.
#include <new>

#include "object/SubscribeImpl.h"

CSubscribe* CSubscribe::Make(IMObject* pOwner) {
  auto* s = new (std::nothrow) CSubscribe(pOwner);
  if (!s) return nullptr;
  s->m_pEntries = CArray::Make(sizeof(Entry), kRoom, alignof(Entry));
  if (!s->m_pEntries) {
    delete s;
    return nullptr;
  }
  return s;
}

ISubscribe* MakeSubscribe(IMObject* pOwner) { return CSubscribe::Make(pOwner); }

IMObject* MakeSysSubscribe() { return CSubscribe::Make(nullptr); }

CSubscribe::~CSubscribe() {
  if (m_pEntries) m_pEntries->Release();
}

void* CSubscribe::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_SubRelay:
      OnRelay(MPARMPTR(const MSGS_SubRelay*));
      break;
    case MSG_SubAdd:
      OnAdd(MPARMPTR(const MSGS_SubAdd*));
      break;
    case MSG_SubRemove:
      OnRemove(MPARMPTR(IMObject*));
      break;
    default:
      Broadcast(idMsg, idMsg, mp);
      break;
  }
  return IM_RTN_NOTHING;
}

void CSubscribe::OnRelay(const MSGS_SubRelay* r) {
  if (!r) return;
  switch (r->event) {
    case MSG_SubAdd:
      OnAdd(static_cast<const MSGS_SubAdd*>(r->arg));
      return;
    case MSG_SubRemove:
      OnRemove(static_cast<IMObject*>(r->arg));
      return;
  }
  MSGS_SubNotice notice{m_pOwner, r->event, r->arg};
  Broadcast(r->event, MSG_SubNotice, MpPtr(&notice));
}

void CSubscribe::OnAdd(const MSGS_SubAdd* r) {
  // An entry without a subscriber would never be reached; refuse it.
  if (!r || !r->subscriber) return;
  const Entry e{r->event, r->subscriber};
  for (uint32_t i = 0, n = m_pEntries->ArCount(); i < n; ++i) {
    auto* slot = static_cast<Entry*>(m_pEntries->ArAt(i));
    if (slot->event == 0 && !slot->subscriber) {
      *slot = e;
      return;
    }
  }
  m_pEntries->ArAppend(&e, 1);
}

void CSubscribe::OnRemove(IMObject* pSubscriber) {
  if (!pSubscriber) return;
  for (uint32_t i = 0, n = m_pEntries->ArCount(); i < n; ++i) {
    auto* slot = static_cast<Entry*>(m_pEntries->ArAt(i));
    if (slot->subscriber == pSubscriber) *slot = Entry{0, nullptr};
  }
}

void CSubscribe::Broadcast(uint32_t event, MSGID msg, MPPTR arg) {
  // A subscriber may add or remove entries while it is told: the count and
  // the entry are read anew each time, and new entries are reached too.
  // Every message a document receives is relayed here, so the entries are
  // read from the array directly, not asked for one message at a time.
  for (uint32_t i = 0; i < m_pEntries->m_nCount; ++i) {
    const auto* slot = reinterpret_cast<const Entry*>(m_pEntries->At(i));
    if (!slot->subscriber) continue;
    if (slot->event != event && slot->event != MSG_SubAll) continue;
    slot->subscriber->Msg(msg, arg);
  }
}
