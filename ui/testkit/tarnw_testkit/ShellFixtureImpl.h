// The shell on the headless back end: the core system object, the window
// manager, and stand-ins that record what the shell sends to objects it
// talks to (the application, the command manager, documents, controls).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "shell/HostImpl.h"
#include "shell/WinAppImpl.h"
#include "shell/WinMgrImpl.h"
#include "shell/WindowImpl.h"
#include "tarnw.h"
#include "tarnw/PlatformHeadless.h"
#include "tarnw_testkit/ShellStartImpl.h"

namespace shelltest {

// Records every message of the thread that made it; answers through
// `answer` when set. A stand-in in the window manager's slot also hears the
// main queue's wake-up from the timer thread, which it leaves unrecorded.
class Recorder : public IMObject {
 public:
  std::vector<std::pair<MSGID, MPPTR>> got;
  std::function<void*(MSGID, MPPTR)> answer;
  std::vector<MOUSEPKT> packets;  // copies of the MSG_CtlMouse packets
  const std::thread::id owner = std::this_thread::get_id();

  void* Msg(MSGDISPATCH) override {
    if (std::this_thread::get_id() != owner) return nullptr;
    got.emplace_back(idMsg, mp);
    if (idMsg == MSG_CtlMouse && mp) packets.push_back(*reinterpret_cast<MOUSEPKT*>(mp));
    return answer ? answer(idMsg, mp) : nullptr;
  }
  // Stack objects: the reference count never drops them.
  void Release() override {}
  int Count(MSGID id) const {
    int n = 0;
    for (const auto& g : got) n += g.first == id;
    return n;
  }
  std::vector<MPPTR> Args(MSGID id) const {
    std::vector<MPPTR> out;
    for (const auto& g : got)
      if (g.first == id) out.push_back(g.second);
    return out;
  }
};

// A control at a fixed place in its window that records its mouse packets.
class TestControl : public CControl {
 public:
  std::vector<MOUSEPKT> packets;
  std::vector<uint32_t> keys;
  int tooltips = 0;
  bool takeKeys = false;

  TestControl(IControl* parent, uint32_t id, RECT where) : CControl(parent, id) {
    CTRLLOC loc{CTRLLOC_PARENT,
                static_cast<float>(where.left),
                static_cast<float>(where.top),
                static_cast<float>(where.right),
                static_cast<float>(where.bottom),
                0};
    Ctl()->CtlSetLoc(&loc);
  }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CtlMouse && mp) packets.push_back(*reinterpret_cast<MOUSEPKT*>(mp));
    if (idMsg == MSG_CtlTooltip) ++tooltips;
    if (idMsg == MSG_CtlKey) {
      keys.push_back(static_cast<uint32_t>(mp));
      if (takeKeys) return RtnBool(true);
    }
    return CControl::Msg(idMsg, mp);
  }
  bool Highlighted() { return Ctl()->CtlIsHighlighted(); }
  std::vector<int32_t> Kinds() const {
    std::vector<int32_t> k;
    for (const MOUSEPKT& p : packets) k.push_back(p.kind);
    return k;
  }
};

class ShellTest : public ::testing::Test {
 protected:
  wplat::IHeadlessPlatform* plat = nullptr;

  void SetUp() override { plat = StartHeadlessShell(); }

  void TearDown() override {
    for (auto it = borrowed.rbegin(); it != borrowed.rend(); ++it) pgp[it->first] = it->second;
    StopShell();
  }

  // Puts a stand-in in a slot for the test; what the slot held comes back
  // before the shut-down, so that nothing releases the stand-in.
  void Put(uint32_t slot, IMObject* obj) {
    borrowed.emplace_back(slot, pgp[slot]);
    pgp[slot] = obj;
  }

  IMObject* Wm() { return pgp[hWinMgr]; }
  void* Send(MSGID id, MPPTR mp = 0) { return Wm()->Msg(id, mp); }

  void Pump() { PumpWaiting(plat); }

  CWindowM* Make(WINTYPE kind, int32_t x, int32_t y, int32_t w, int32_t h) {
    IWindow* win = MakeWindow(kind, nullptr, x, y, w, h, true, false);
    if (!win) return nullptr;
    auto* cw = static_cast<CWindowM*>(static_cast<IMObject*>(win));
    cw->Msg(MSG_WinLayout, 0);
    return cw;
  }

  std::vector<std::pair<uint32_t, IMObject*>> borrowed;  // slot, what it held
};

}  // namespace shelltest
