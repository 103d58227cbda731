// Document windows on X11: a window asked for partly off an Xvfb screen is
// made on the screen at its fitted size, as the X server itself reports
// through xdotool, and the manager reads the same place back from it.
#include <chrono>
#include <map>
#include <sstream>

#include "DocFixtureImpl.h"
#include "Xvfb.h"
#include "tarnw_testkit/X11ShellImpl.h"

namespace doc_windows_xvfb_test {

using namespace doctest;
namespace {

class DocWindowsOnX11 : public ::testing::Test {
 protected:
  vtest::Xvfb xvfb;

  void SetUp() override {
    const std::string error = shelltest::StartX11Shell(xvfb, 1280, 900);
    ASSERT_TRUE(error.empty()) << error;
  }
  void TearDown() override { shelltest::StopX11Shell(); }
  void Settle(int ms) {
    shelltest::PumpX11Until([] { return true; }, ms);
  }
};

TEST_F(DocWindowsOnX11, WindowStandsWhereTheFittingPutsIt) {
  struct Case {
    const char* what;
    WINPLACE asked;
    int32_t x, y, w, h;
  };
  const Case cases[] = {
      {"over the right and bottom edges", {nullptr, 1000, 100, 1060, 844, 0}, 220, 56, 1060, 844},
      {"wider than the screen", {nullptr, 50, 20, 1600, 300, 0}, 0, 20, 1280, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WINPLACE asked = c.asked;
    MSGS_DMgrMakeDocWindow r{&asked, nullptr};
    auto* win = static_cast<IWindow*>(pgp[hDocMgr]->Msg(MSG_DMgrMakeDocWindow, MpPtr(&r)));
    ASSERT_NE(win, nullptr);
    const std::u16string title = u"docwin" + std::u16string(1, static_cast<char16_t>(u'0' + (&c - cases)));
    win->Msg(MSG_WinSetTitle, MpPtr(title.c_str()));
    Settle(300);
    std::string xid;
    ASSERT_EQ(
        vtest::RunTool({"xdotool", "search", "--name", "^" + Narrow(title) + "$"}, xvfb.Display(), &xid), 0);
    std::string out;
    ASSERT_EQ(vtest::RunTool({"xdotool", "getwindowgeometry", "--shell", xid.substr(0, xid.find('\n'))},
                             xvfb.Display(), &out),
              0);
    std::map<std::string, int32_t> geo;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (size_t eq = line.find('='); eq != std::string::npos)
        geo[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    // The window lies wholly on the screen, at its fitted size; the window
    // itself may keep a strip at the bottom free and its last column inside.
    EXPECT_NEAR(geo["WIDTH"], c.w, 1) << out;
    EXPECT_EQ(geo["HEIGHT"], c.h) << out;
    EXPECT_GE(geo["X"], 0) << out;
    EXPECT_GE(geo["Y"], 0) << out;
    EXPECT_LE(geo["X"] + geo["WIDTH"], 1280) << out;
    EXPECT_LE(geo["Y"] + geo["HEIGHT"], 900) << out;
    EXPECT_NEAR(geo["X"], c.x, 1) << out;
    EXPECT_LE(geo["Y"], c.y) << out;
    // What the manager reads back, for a window taking its place, is where
    // the X server has it.
    WINPLACE back{};
    MSGS_DMgrCtlWinPlace where{win, &back};
    pgp[hDocMgr]->Msg(MSG_DMgrCtlWinPlace, MpPtr(&where));
    EXPECT_EQ(back.x, geo["X"]);
    EXPECT_EQ(back.y, geo["Y"]);
    EXPECT_EQ(back.width, geo["WIDTH"]);
    EXPECT_EQ(back.height, geo["HEIGHT"]);
    win->WinClose();
    Settle(50);
  }
}

}  // namespace

}  // namespace doc_windows_xvfb_test
