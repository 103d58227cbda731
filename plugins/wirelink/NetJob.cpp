/*
 * Closes a job's worker queue when the job ends, and posts the job's messages through the main
 * queue.
 */
#include "NetJobImpl.h"

CNetJob::~CNetJob() {
  if (m_queue) {
    m_queue->Msg(MSG_MQClose, 0);
    m_queue->Release();
  }
}

bool CNetJob::PostMain(IMObject* target, MSGID msg, const void* arg, uint32_t size) {
  IMObject* main = GPObj(hMsgQueue);
  if (!main || !target) return false;
  MSGS_MQPost p{target, msg, size, arg};
  return AsU32(main->Msg(MSG_MQPost, MpPtr(&p))) == MQPOST_OK;
}

bool CNetJob::PostReply(IMObject* target, IData* record) {
  IMObject* main = GPObj(hMsgQueue);
  if (!main || !target) return false;
  // The size is 0, as the record's own pointer travels here and not a copy.
  MSGS_MQPost p{target, MSG_NetReply, 0, record};
  return AsU32(main->Msg(MSG_MQPost, MpPtr(&p))) == MQPOST_OK;
}
