// Controls in real windows, on the headless back end with injected input and
// on X11 under one Xvfb server shared by the test program, with real input
// from xdotool. A test is a TEST_P over "headless" and "x11".
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shell/WindowImpl.h"
#include "tarnw_testkit/OnBackendsImpl.h"

namespace ctltest {

class BackendTest : public shelltest::OnBackends {
 protected:
  // The back end, the core system, the window manager and, with `fonts`,
  // the font registry and the pack's images, so texts are drawn for real.
  void StartBackend(bool fonts = false) {
    shelltest::OnBackends::StartBackend();
    if (HasFatalFailure()) return;
    if (fonts) {
      if (!pgp[hIntFontMgr]) MakeIntFontMgr();
      pgp[hWinMgr]->Msg(MSG_WMgrLoadPackResources, 0);
    }
  }

  // A left click where the pointer is.
  void Click() {
    if (headless) {
      headless->InjectButton(1, true);
      headless->InjectButton(1, false);
      return;
    }
    ASSERT_TRUE(xvfb->Xdotool({"click", "1"}));
  }
  // One notch away from the user (+120) or towards the user (-120).
  void Wheel(bool away) {
    if (headless) return headless->InjectWheel(away ? 120 : -120);
    ASSERT_TRUE(xvfb->Xdotool({"click", away ? "4" : "5"}));
  }
  // Letters and digits typed into the window with the keyboard focus.
  void Type(const std::string& ascii) {
    if (headless) {
      for (char c : ascii) {
        const auto vk = static_cast<uint32_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        headless->InjectKey(vk, true);
        headless->InjectText(std::u16string(1, static_cast<char16_t>(c)));
        headless->InjectKey(vk, false);
      }
      return;
    }
    ASSERT_TRUE(xvfb->Xdotool({"type", "--delay", "30", ascii}));
  }
  // One named key ("Return", "BackSpace") with its virtual key and, for a
  // key that types, the character a keyboard gives for it (13, 8).
  void Key(const std::string& name, uint32_t vk, char16_t ch = 0) {
    if (headless) {
      headless->InjectKey(vk, true);
      if (ch) headless->InjectText(std::u16string(1, ch));
      headless->InjectKey(vk, false);
      return;
    }
    ASSERT_TRUE(xvfb->Xdotool({"key", name}));
  }

  // StartBackend, then a 400 x 300 document window at (100, 100) in `win`.
  void StartWithWindow(bool fonts = false) {
    StartBackend(fonts);
    if (HasFatalFailure()) return;
    IWindow* w = MakeWindow(WINTYPE_DOCUMENT, nullptr, 100, 100, 400, 300, true, false);
    ASSERT_NE(w, nullptr);
    win = static_cast<CWindowM*>(static_cast<IMObject*>(w));
  }

  CWindowM* win = nullptr;
};

}  // namespace ctltest
