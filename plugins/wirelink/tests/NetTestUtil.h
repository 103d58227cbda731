// Shared pieces of the network service's tests: the service with a main
// queue of the test's own, a reply catcher, and a bounded pump of the main
// queue.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "WireLinkImpl.h"
#include "tarnc.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/SettingsMgr.h"
#include "wirelink/NetMsgs.h"
#include "wirelink_testkit/ServerFixtures.h"

namespace nettest {

inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
inline std::string U8(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s);
  return out;
}

// The replies a target received, on the thread that received them.
class ReplySink : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_NetReply) {
      records.push_back(MPARMPTR(IData*));
      threads.push_back(std::this_thread::get_id());
    } else if (idMsg == MSG_NetPublicIpResult) {
      addresses.push_back(static_cast<uint32_t>(mp));
    }
    return nullptr;
  }
  void Release() override {}  // lives on the test's stack
  std::vector<IData*> records;
  std::vector<std::thread::id> threads;
  std::vector<uint32_t> addresses;
};

// The services object, a main queue and the network service, as the program
// has them; cleared again at the end.
class NetEnv {
 public:
  NetEnv() {
    GetGPAdr();
    InitGPPtrs();
    m_svc = MakeCServices();
    m_main = MakeMsgQueue2(MQTYPE_MAIN);
    pgp[hMsgQueue] = m_main;
    std::u16string settings = U16(m_dir / "settings.ini");
    m_settings = MakeSettingsMgr(settings.c_str());
    pgp[hSettingsMgr] = m_settings;
    m_net = MakeWireLink();
  }
  ~NetEnv() {
    if (m_net) m_net->Release();
    pgp[hSettingsMgr] = nullptr;
    if (m_settings) m_settings->Release();
    if (m_main) m_main->Release();
    if (m_svc) m_svc->Release();
    InitGPPtrs();
  }
  CWireLink* Net() const { return m_net; }
  // A setting of section "WireLink", read by the next request.
  void Set(const char* key, const std::string& value) {
    std::u16string k = U16(key), v = U16(value);
    MSGS_SetSet r{u"WireLink", k.c_str(), v.c_str()};
    m_settings->Msg(MSG_SetSet, MpPtr(&r));
  }
  void* Send(MSGID id, const void* rec) { return m_net->Msg(id, MpPtr(rec)); }

  // Delivers the main queue on this thread until done() holds, for at most
  // limit: the jobs' own threads may take as long as they like within it.
  bool Pump(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      m_main->Msg(MSG_MQDispatch, 0);
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  bool PumpReplies(ReplySink& sink, size_t n) {
    return Pump([&] { return sink.records.size() >= n; });
  }

 private:
  TempDir m_dir;
  IServices* m_svc = nullptr;
  ISettingsMgr* m_settings = nullptr;
  IMsgQueue* m_main = nullptr;
  CWireLink* m_net = nullptr;
};

// Holds a result record for a test.
struct Rec {
  Rec() : p(MakeData()) {}
  ~Rec() {
    if (p) p->Release();
  }
  Rec(const Rec&) = delete;
  Rec& operator=(const Rec&) = delete;
  IData* get() const { return p; }
  IData* operator->() const { return p; }
  std::string Text() const {
    IStr* s = p->DataGetStr();
    return s ? U8(s->StrPtr()) : std::string();
  }
  std::string Bytes() const {
    IArray* a = p->DataGetArray();
    return a ? std::string(static_cast<const char*>(a->ArData()), a->ArByteCount()) : std::string();
  }
  std::string Header() const {
    auto* s = static_cast<IStr*>(p->DataGetObj());
    return s ? U8(s->StrPtr()) : std::string();
  }
  IData* p;
};

}  // namespace nettest
