// A document window on the X11 shell, with the framework's pack resources
// and a menu table loaded, and the script manager's slot recording what the
// menus run.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Xvfb.h"
#include "tarnw_testkit/ShellFixtureImpl.h"
#include "tarnw_testkit/X11ShellImpl.h"

namespace shelltest {

class MenuWindowOnX11 : public ::testing::Test {
 protected:
  // Starts the shell on a 1024 x 768 screen, parses the menus and opens the
  // 400 x 300 host window at 100,100. A failure is fatal to the test.
  void Start(const char16_t* menus) {
    const std::string error = StartX11Shell(xvfb, 1024, 768);
    ASSERT_TRUE(error.empty()) << error;
    if (!pgp[hIntFontMgr]) MakeIntFontMgr();
    pgp[hWinMgr]->Msg(MSG_WMgrLoadPackResources, 0);
    realScripts = pgp[hScriptMgr];
    pgp[hScriptMgr] = &scripts;
    ASSERT_TRUE(GPObj<IMenuMgr>(hMenuMgr)->MenuParse(menus));
    IWindow* w = MakeWindow(WINTYPE_DOCUMENT, nullptr, 100, 100, 400, 300, true, false);
    ASSERT_NE(w, nullptr);
    host = static_cast<CWindowM*>(static_cast<IMObject*>(w));
  }

  void TearDown() override {
    pgp[hScriptMgr] = realScripts;
    StopX11Shell();
  }

  void PumpUntil(const std::function<bool()>& done, int32_t settleMs = 100) { PumpX11Until(done, settleMs); }

  vtest::Xvfb xvfb;
  Recorder scripts;
  IMObject* realScripts = nullptr;
  CWindowM* host = nullptr;
};

}  // namespace shelltest
