// The network service: the plug-in object, the service object in slot
// hWireLink, and the plug-in's process-wide state.
//
// Invariants:
// - The service keeps no per-call state: its only fields are the start-up
//   result and the settings it read when it was made, which never change, so
//   its socket messages are safe from any thread.
// - Asynchronous requests are answered on the asker's thread at once; their
//   jobs run elsewhere and reach the asker only through the main queue.
// - Slot hWireLink holds the service only while it is ready (start-up 0).
#pragma once

#include <cstdint>

#include "NetConfigImpl.h"
#include "tarnc.h"
#include "wirelink/NetMsgs.h"

// The plug-in object: a child of the plug-in list with the module id.
class CWireLinkXP : public CDbObject {
 public:
  explicit CWireLinkXP(void* hModule);
  ~CWireLinkXP() override;
  void* Msg(MSGDISPATCH) override;
};

class CWireLink : public IMObject {
 public:
  CWireLink();
  ~CWireLink() override;
  void* Msg(MSGDISPATCH) override;

  int32_t StartError() const { return m_startError; }
  // The settings read when the service was made, for the immediate messages.
  const NetConfig& Config() const { return m_cfg; }

 private:
  void* OnStatusText(int32_t code);
  void* OnMailDate();
  void* OnPublicIp(IMObject* requester);
  void* OnReply(IData* record);
  void* OnDeliverByRef(struct NetRefReply* r);
  void* OnNewUrl(const char16_t* url);
  void* OnNewMail(const MSGS_NetNewMail* r);

  // Mail jobs (EMailSvc.cpp).
  void* OnSendMail(const MSGS_NetSendMail* r);
  void* OnFetchMail(const MSGS_NetFetchMail* r);

  // Message pipes (NetPipe.cpp).
  void* OnOpenPipe(const MSGS_NetOpenPipe* r);

  // Name look-up (NetResolve.cpp).
  void* OnResolve(MSGS_NetResolve* r);
  void* OnServicePort(MSGS_NetServicePort* r);
  void* OnResolveAsync(MSGS_NetResolveAsync* r);
  void* OnReverseAsync(MSGS_NetReverseAsync* r);

  // Socket primitives (NetSocketMsgs.cpp).
  void* OnConnect(MSGS_NetConnect* r);
  void* OnSendAll(MSGS_NetSendAll* r);
  void* OnRecvAppend(MSGS_NetRecvAppend* r);
  void* OnRecv(MSGS_NetRecv* r);
  void* OnListen(MSGS_NetListen* r);
  void* OnAccept(MSGS_NetAccept* r);
  void* OnClose(NETSOCKET s);
  void* OnPeerIp(NETSOCKET s);
  void* OnPeerAddr(MSGS_NetPeerAddr* r);
  void* OnLocalPort(NETSOCKET s);

  // HTTP (HttpSvc.cpp, HttpUpload.cpp).
  void* OnHttpGet(MSGS_NetHttpGet* r);
  void* OnHttpGet2(MSGS_NetHttpGet2* r);
  void* OnHttpUpload(MSGS_NetHttpUpload* r);

  // Server and sender (Server.cpp).
  void* OnStartServer(MSGS_NetStartServer* r);
  void* OnServe(MSGS_NetServe* r);
  void* OnSendAsync(MSGS_NetSendAsync* r);

  int32_t m_startError = 0;
  NetConfig m_cfg;
};

// An HTTP answer for an asker known only by its reference number: posted to
// the service through the main queue, which looks the number up there, on
// the user-interface thread that owns the reference list.
constexpr MSGID MSG_NetDeliverByRef = MSGC_NET | 0xBF;
struct NetRefReply {
  IData* record;
  uint32_t refNum;
};
static_assert(sizeof(NetRefReply) == 16 && offsetof(NetRefReply, refNum) == 8);

// Process-wide state of the plug-in, set once while it binds.
struct WireLinkState {
  void* hModule = nullptr;  // null when bound through InitWireLink
  int32_t slot = 0;         // module slot from the plug-in manager, 0 without one
  uint32_t rscBase = 0;     // slot << 16
  CWireLinkXP* xp = nullptr;
  CWireLink* service = nullptr;
};
WireLinkState& WireLinkGlobals();

// Makes the service and stores it in slot hWireLink; null, with the slot
// left empty, when it could not start.
CWireLink* MakeWireLink();

// "Sun, 13 Dec 2026 10:15:07 +0000" for a time in 100-ns ticks since
// 1601-01-01 UTC, into out (at least 64 units).
void FormatMailDate(int64_t ticks, char16_t* out);
// The status text of a code (MSG_NetStatusText), as UTF-16.
std::u16string NetStatusText(int32_t code);
// The same in 8 bits (the texts are ASCII), without a closing line break.
std::string NetStatusTextUtf8(int32_t code);
