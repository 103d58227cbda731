// The job protocol shared by every asynchronous request of the service.
//
// On the asker's thread (StartNetJob): a worker queue is made, the job is
// made with it, and one entry {job, the job's message, a copy of the request
// record} is posted to it; the request answers at once. On the queue's worker
// thread the job handles that entry: it clears the result record, does its
// network work, fills the record, posts it to its reply target as
// MSG_NetReply through the main queue (PostReply) and releases itself. Its
// destructor closes its queue, which ends the worker after that entry.
//
// Invariants: a job is touched by one thread at a time (the asker until the
// post, its worker after); it never touches another job's objects; the result
// record belongs to the asker and reaches it only through the main queue.
#pragma once

#include <cstdint>

#include "NetConfigImpl.h"
#include "tarnc.h"
#include "wirelink/NetMsgs.h"

class CNetJob : public IMObject {
 public:
  // The job takes over the queue's reference.
  explicit CNetJob(IMsgQueue* queue) : m_queue(queue) {}
  ~CNetJob() override;

  IMsgQueue* Queue() const { return m_queue; }

  // Posts MSG_NetReply with the record to the target through the main queue
  // (slot hMsgQueue); false when there is no main queue or it refused.
  static bool PostReply(IMObject* target, IData* record);
  // Posts any message with an argument copy through the main queue.
  static bool PostMain(IMObject* target, MSGID msg, const void* arg, uint32_t size);

 protected:
  IMsgQueue* m_queue;
  IMObject* m_target = nullptr;  // not owned
  IData* m_result = nullptr;     // the asker's
  int32_t m_error = 0;
};

// Makes a worker queue, the job (make(queue) takes the queue over and answers
// the job, or null), and posts {job, msg, size bytes copied from rec}. Answers
// the job, which from then on belongs to its worker and may already be gone,
// or null when nothing was started.
template <class Make>
IMObject* StartNetJob(Make make, MSGID msg, const void* rec, uint32_t size) {
  IMsgQueue* q = MakeMsgQueue2(MQTYPE_WORKER);
  if (!q) return nullptr;
  IMObject* job = make(q);
  if (!job) {
    q->Release();
    return nullptr;
  }
  MSGS_MQPost p{job, msg, size, rec};
  if (AsU32(q->Msg(MSG_MQPost, MpPtr(&p))) != MQPOST_OK) {
    job->Release();
    return nullptr;
  }
  return job;
}
