// A message pipe (CNetPipe): one end of a TCP connection that carries whole
// frames both ways. A "ServerPipe" connects, a "ListenPipe" accepts and
// makes a "ClientPipe" for each connection. Connecting and sending run on
// the pipe's send worker, receiving on its receive worker, accepting on its
// listen worker; everything the owner learns is posted to the owner's queue.
//
// Invariants:
// - A frame is read only after its length was checked: 4 bytes at least,
//   kPipeMaxFrame at most; anything else ends the receive loop as a failure
//   (stage 2, kNetErrMsgSize) before any memory is taken for it.
// - A listening pipe binds the address of the settings (loopback unless
//   set) and keeps at most the settings' connection count of accepted pipes
//   alive; a connection beyond it is closed at once.
// - The stage, the error and the closing flag are atomics shared by the
//   workers; the owner and its queue are guarded by a lock.
// - The destructor shuts the sockets down, which ends the loops, and then
//   closes the queues, which waits for the workers: no worker outlives it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "NetConfigImpl.h"
#include "tarnc.h"
#include "wirelink/NetMsgs.h"

class CNetPipe : public IMObject {
 public:
  // A pipe that connects to addr:port, or listens on port when addr is 0;
  // it starts at once. Null when its queues could not be made.
  static CNetPipe* Open(uint32_t addr, uint32_t port, IMObject* owner, IMsgQueue* ownerQueue,
                        const NetConfig& cfg);

  ~CNetPipe() override;
  void* Msg(MSGDISPATCH) override;

 private:
  // The accepted pipes a listening pipe keeps alive, counted across threads.
  using Counter = std::shared_ptr<std::atomic<uint32_t>>;

  CNetPipe(uint32_t addr, uint32_t port, const char16_t* name, const NetConfig& cfg);
  bool MakeQueues(bool listen);
  void Post(MSGID msg, const void* data, uint32_t size);
  void Fail(uint32_t stage, uint32_t error);
  void PostSelf(IMsgQueue* q, MSGID msg, const void* arg);

  void OnSetOwner(const MSGS_PipeSetOwner* r);
  void OnSend(IArray* frame);
  void OnClose();
  void OnDoConnect();
  void OnDoSend(IArray* frame);
  void OnDoReceive();
  void OnDoListen();
  bool ReadExactly(uint8_t* p, size_t n, int32_t* err);

  uint32_t m_addr;
  uint32_t m_port;
  MRef<IStr> m_name;
  NetConfig m_cfg;
  std::mutex m_ownerLock;
  IMObject* m_owner = nullptr;        // not owned
  IMsgQueue* m_ownerQueue = nullptr;  // not owned
  MRef<IMsgQueue> m_sendQ, m_recvQ, m_listenQ;
  std::atomic<int> m_sock{-1};
  std::atomic<int> m_listenSock{-1};
  std::atomic<uint32_t> m_stage{0};
  std::atomic<uint32_t> m_error{0};
  std::atomic<bool> m_closing{false};
  std::mutex m_frameLock;
  std::set<IArray*> m_frames;  // handed to the pipe and not yet returned
  std::mutex m_waitLock;
  std::condition_variable m_wake;  // ends the listen worker's back-off
  Counter m_accepted;              // this listening pipe's accepted pipes
  Counter m_parentCount;           // the listening pipe's count, for an accepted one
};
