// Drops onto an X11 window from a real XDND source: the status and finish
// the source hears, and what the control under the point reads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PythonPeer.h"
#include "XclipPeerImpl.h"
#include "XdndSourceImpl.h"
#include "shell/WinAppImpl.h"

namespace x11_dnd_test {

namespace {

using cliptest::XdndSource;
using shelltest::TestControl;

// Reads the drop's file name, text and HTML source while the drop is handled.
class DropReader : public TestControl {
 public:
  using TestControl::TestControl;
  struct Got {
    int32_t x, y;
    std::u16string file, text, source;
  };
  std::vector<Got> drops;
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_WinDrop) return TestControl::Msg(idMsg, mp);
    const auto* d = reinterpret_cast<const MSGS_WinDrop*>(mp);
    drops.push_back({d->x, d->y, Read(d->data, CLIPIDX_FILENAMEW), Read(d->data, CLIPIDX_UNICODETEXT),
                     Str(pgp[hWinMgr]->Msg(MSG_WMgrDropGetSourceUrl, MpPtr(d->data)))});
    return RtnBool(true);
  }

 private:
  // A null result becomes "(null)", so a format the drop does not offer can be told from one that
  // was read as empty text.
  static std::u16string Str(void* p) {
    MRef<IStr> s(static_cast<IStr*>(p));
    return s ? std::u16string(s->StrPtr(), s->StrLen()) : u"(null)";
  }
  static std::u16string Read(IMObject* data, int32_t index) {
    MSGS_WMgrDropGet r{data, index};
    return Str(pgp[hWinMgr]->Msg(MSG_WMgrDropGetText, MpPtr(&r)));
  }
};

class X11Dnd : public cliptest::X11Shell {
 protected:
  CWindowM* win = nullptr;
  DropReader* ctl = nullptr;

  void SetUp() override {
    X11Shell::SetUp();
    if (HasFatalFailure()) return;
    IWindow* w = MakeWindow(WINTYPE_DOCUMENT, nullptr, 100, 100, 320, 240, true, false);
    ASSERT_NE(w, nullptr);
    win = static_cast<CWindowM*>(static_cast<IMObject*>(w));
    // The control's rectangle takes in both drag points used below: the window is made at 100,100,
    // so root 160,150 is 60,50 in the window, which is the point the cases expect.
    ctl = new DropReader(AsControl(win), 1, {10, 10, 210, 110});
    win->Msg(MSG_WinLayout, 0);
    PumpFor(300);
  }

  // Run blocks until the target answers, and the answers come from this thread's loop, so the
  // source runs on a second thread while this one pumps.
  XdndSource::Result Drag(XdndSource source, std::vector<std::pair<int, int>> points, bool drop) {
    std::atomic<bool> done{false};
    XdndSource::Result result;
    std::thread t([&] {
      result = source.Run(points, drop);
      done = true;
    });
    // Run's own waits end after five seconds each, about fifteen in all for two points and a drop,
    // which is well inside this limit.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < until) PumpFor(10);
    // After the join the plain result can be read here without a lock, and the thread no longer
    // uses the locals it holds by reference.
    t.join();
    // A leave is sent without waiting for an answer, so it may still be queued when the source is
    // gone.
    PumpFor(50);
    return result;
  }
};

TEST_F(X11Dnd, DropsFromAnXdndSource) {
  win->Msg(MSG_WinEnableDrop, 0);
  const std::string uri = "file:///tmp/dropped%20plan.vmdwg\r\n";
  const std::string html = "Version:0.9\r\nSourceURL:https://example.com/parts\r\n<b>x</b>";
  struct Case {
    const char* what;
    std::vector<XdndSource::Item> items;
    const char* action;
    std::vector<std::string> actionList;
    bool drop;
    bool accepted;
    const char* statusAction;
    DropReader::Got want;  // x < 0: nothing reaches the control
  };
  // The second case tells two actions apart: the status echoes the move asked for, the finish
  // reports a copy. The third offers four types, one more than XdndEnter holds, so the target has
  // to read XdndTypeList. The last is accepted while over the window but never dropped.
  const Case cases[] = {
      {"text, copy asked",
       {{"UTF8_STRING", "dropped text"}},
       "XdndActionCopy",
       {},
       true,
       true,
       "XdndActionCopy",
       {60, 50, u"(null)", u"dropped text", u"(null)"}},
      {"move shown, copy done",
       {{"UTF8_STRING", "moved"}},
       "XdndActionMove",
       {"XdndActionCopy", "XdndActionMove"},
       true,
       true,
       "XdndActionMove",
       {60, 50, u"(null)", u"moved", u"(null)"}},
      {"four types by the list",
       {{"text/x-moz-url", ""}, {"HTML Format", html}, {"text/uri-list", uri}, {"UTF8_STRING", "x"}},
       "XdndActionCopy",
       {},
       true,
       true,
       "XdndActionCopy",
       {60, 50, u"/tmp/dropped plan.vmdwg", u"x", u"https://example.com/parts"}},
      {"unknown data refused",
       {{"application/x-unknown", "?"}},
       "XdndActionCopy",
       {},
       true,
       false,
       "None",
       {-1, 0, u"", u"", u""}},
      {"a drag that leaves",
       {{"UTF8_STRING", "gone"}},
       "XdndActionCopy",
       {},
       false,
       true,
       "XdndActionCopy",
       {-1, 0, u"", u"", u""}},
  };
  for (const Case& c : cases) {
    ctl->drops.clear();
    XdndSource source(xvfb->Display(), c.items, c.action, c.actionList);
    const XdndSource::Result r = Drag(std::move(source), {{150, 140}, {160, 150}}, c.drop);
    ASSERT_TRUE(r.opened && r.aware) << c.what;
    // Run waits for a status after each of the two positions; a target may send more, hence no
    // exact count.
    EXPECT_GE(r.statuses, 2) << c.what;
    EXPECT_EQ(r.accepted, c.accepted) << c.what;
    EXPECT_EQ(r.action, c.statusAction) << c.what;
    // A refused drop must still be finished, with the accepted bit clear and the action None; a
    // drag that leaves has no finish to check.
    if (c.drop) {
      EXPECT_TRUE(r.finished) << c.what;
      EXPECT_EQ(r.finishOk, c.accepted) << c.what;
      EXPECT_EQ(r.finishAction, c.accepted ? "XdndActionCopy" : "None") << c.what;
    }
    if (c.want.x < 0) {
      EXPECT_TRUE(ctl->drops.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(ctl->drops.size(), 1u) << c.what;
    const DropReader::Got& g = ctl->drops[0];
    EXPECT_EQ(g.x, c.want.x) << c.what;
    EXPECT_EQ(g.y, c.want.y) << c.what;
    EXPECT_EQ(g.file, c.want.file) << c.what;
    EXPECT_EQ(g.text, c.want.text) << c.what;
    EXPECT_EQ(g.source, c.want.source) << c.what;
  }
}

// A second source that drags onto the window while the first one's drop is
// read (hostile_xdnd.py, through python3-xlib) is refused at each step: the
// drop under way keeps its state, reads nothing of the second source, and
// its source alone gets XdndFinished.
TEST_F(X11Dnd, ASecondDragWhileADropIsReadIsRefused) {
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython("import Xlib\n", "", &out, &err,
                               "the XDND sources need python3-xlib (scripts/deps.sh)"))
      << err;
  // The second source's messages have to be dispatched while the first drop's data is still being
  // read, so the platform gets a pump to run during transfers.
  x11->SetTransferPump(&shell::PumpPending);
  win->Msg(MSG_WinEnableDrop, 0);
  Display* dpy = x11->Dpy();
  const Window root = DefaultRootWindow(dpy);
  int tx = 0, ty = 0;
  Window target = 0;
  // Root to root leaves the point as it is; the call is made for its last result, the child of the
  // root under 160,150, which the script gets as its target.
  XTranslateCoordinates(dpy, root, root, 160, 150, &tx, &ty, &target);
  ASSERT_NE(target, 0u);
  const std::string script = std::string(VELMORA_SOURCE_DIR) + "/ui/shell/clipboard/tests/hostile_xdnd.py";
  std::atomic<bool> done{false};
  int rc = -1;
  std::string log;
  std::thread sources([&] {
    rc = vtest::RunTool({"/usr/bin/python3", script, xvfb->Display(), std::to_string(target), "160", "150"},
                        xvfb->Display(), &log);
    done = true;
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (!done && std::chrono::steady_clock::now() < until) PumpFor(10);
  sources.join();
  PumpFor(50);
  // Checked first: the tests for absent lines below would also pass on the log of a script that
  // never got to its end.
  ASSERT_EQ(rc, 0) << log;
  ASSERT_NE(log.find("end"), std::string::npos) << log;
  EXPECT_NE(log.find("A finished 1"), std::string::npos) << log;
  EXPECT_EQ(log.find("B finished 1"), std::string::npos) << log;
  EXPECT_EQ(log.find("B status 1"), std::string::npos) << log;
  EXPECT_EQ(log.find("B served"), std::string::npos) << log;
  ASSERT_EQ(ctl->drops.size(), 1u) << log;
  EXPECT_EQ(ctl->drops[0].file, u"/tmp/A.vmdwg") << log;
  EXPECT_NE(ctl->drops[0].text, u"B text") << log;
}

TEST_F(X11Dnd, WindowsThatDidNotAskAreNoTargets) {
  // No MSG_WinEnableDrop was sent, so Run finds no XdndAware window and returns before it sends a
  // message; opened shows that the server was reached all the same.
  XdndSource source(xvfb->Display(), {{"UTF8_STRING", "x"}}, "XdndActionCopy", {});
  const XdndSource::Result r = Drag(std::move(source), {{150, 140}}, true);
  ASSERT_TRUE(r.opened);
  EXPECT_FALSE(r.aware);
  EXPECT_TRUE(ctl->drops.empty());
}

}  // namespace

}  // namespace x11_dnd_test
