// The X11 shell on an Xvfb server with xclip as the other program on the
// clipboard: xclip -o reads what we copy while our loop serves it, and a
// foreground xclip -i owns the clipboard for what we paste.
#pragma once

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Xvfb.h"
#include "platform/X11ClipboardImpl.h"
#include "platform/X11PlatformImpl.h"
#include "tarnw_testkit/PumpImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace cliptest {

// UTF-8 of text of the basic plane, written here so that what xclip reads
// is judged apart from our own converters.
inline std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

class X11Shell : public ::testing::Test {
 protected:
  vtest::Xvfb* xvfb = nullptr;
  wplat::X11Platform* x11 = nullptr;
  std::vector<pid_t> owners;  // xclip -i processes we started
  std::vector<std::string> files;

  void SetUp() override {
    std::string error;
    xvfb = vtest::SharedXvfb(&error);
    ASSERT_NE(xvfb, nullptr) << error;
    ASSERT_FALSE(vtest::FindTool("xclip").empty())
        << "xclip is missing: install the package xclip (scripts/deps.sh)";
    GetGPAdr();
    InitGPPtrs();
    auto p = wplat::MakeX11Platform(xvfb->Display().c_str(), &error);
    ASSERT_NE(p, nullptr) << error;
    x11 = static_cast<wplat::X11Platform*>(p.get());
    shell::SetHost(std::move(p));
    CWinMgr::ResetMonitorTable();
    InitConApp();
    MakeWinMgr();
  }

  void TearDown() override {
    StopOwners();
    for (const std::string& f : files) ::unlink(f.c_str());
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    shell::DropHost();
  }

  IMObject* Wm() { return pgp[hWinMgr]; }
  void* Send(MSGID id, MPPTR mp = 0) { return Wm()->Msg(id, mp); }

  // Our loop for ms: events and posted work.
  void PumpFor(int ms) {
    shelltest::PumpHostUntil([] { return true; }, ms, 0);
  }

  // xclip -o of the type while our loop serves the request; false when xclip failed.
  bool XclipOut(const std::string& type, std::string* out) {
    std::atomic<bool> done{false};
    int rc = -1;
    std::thread reader([&] {
      std::vector<std::string> args = {"xclip", "-selection", "clipboard", "-o"};
      if (!type.empty()) args.insert(args.end(), {"-t", type});
      rc = vtest::RunTool(args, xvfb->Display(), out);
      done = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < until) {
      wplat::Event e;
      if (x11->WaitEvent(&e, 10)) shell::DispatchOne(e);
    }
    reader.join();
    return rc == 0;
  }

  // A file of the bytes, removed after the test.
  std::string TempFile(const std::string& bytes) {
    char tmpl[] = "/tmp/velmora-clip-XXXXXX";
    const int fd = ::mkstemp(tmpl);
    if (fd < 0) return {};
    ::close(fd);
    std::ofstream(tmpl, std::ios::binary) << bytes;
    files.push_back(tmpl);
    return tmpl;
  }

  // Starts xclip owning the clipboard with the bytes as the type and waits
  // until it does; false when it did not start.
  bool XclipIn(const std::string& type, const std::string& bytes) {
    Display* dpy = x11->Dpy();
    const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    const Window ours = static_cast<wplat::X11Selections*>(x11->Clipboard())->SelectionWindow();
    const std::string file = TempFile(bytes);
    const pid_t pid = vtest::SpawnTool({"xclip", "-quiet", "-selection", "clipboard", "-t", type, "-i", file},
                                       xvfb->Display());
    if (pid == 0) return false;
    owners.push_back(pid);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      // xclip takes the clipboard once it has read the whole file; our loop
      // then hears that we lost it. A window id of an xclip that ended may
      // come back for the next one: the offered type tells them apart.
      PumpFor(20);
      const Window owner = XGetSelectionOwner(dpy, clipboard);
      if (owner == None || owner == ours) continue;
      const std::vector<std::string> types = x11->Clipboard()->Types();
      if (std::find(types.begin(), types.end(), type) != types.end()) return true;
    }
    return false;
  }

  void StopOwners() {
    for (pid_t pid : owners) {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    owners.clear();
  }
};

}  // namespace cliptest
