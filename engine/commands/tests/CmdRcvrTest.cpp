// The prompt object: what it shows (prompt, typed line, read-out by the
// drawing-tools mode, messages, the script's live text), the last input
// point, and its window on the headless shell (opening, the 5-second close,
// staying open while something is typed) and on an X11 server (a real
// translucent window that does not take the input focus).
#include <string>

#include "commands/CmdRcvrImpl.h"
#include "commands/tests/CmdTestImpl.h"
#include "tarnw_testkit/ShellStartImpl.h"
#include "tarnw_testkit/X11ShellImpl.h"

// Xlib's macros after the test framework's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace cmd_rcvr_test {

using namespace cmdtest;

namespace {

std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class ToolDoc : public RecorderOf<IDocFile> {};

}  // namespace

TEST(CmdRcvr, ReadOutAndTexts) {
  GetGPAdr();
  InitGPPtrs();
  MRef<IServices> svc(MakeCServices());
  auto* r = new CCmdRcvr();
  ToolDoc doc;
  int32_t mode = 0;
  doc.hook = [&mode](MSGID id, MPPTR) -> void* { return id == 26501 ? RtnInt(mode) : nullptr; };
  const GPOINT3D last{1, 1, 0};
  r->Msg(MSG_CmdMgrSetLastPt, MpPtr(&last));
  GPOINT3D got{};
  EXPECT_EQ(r->Msg(MSG_CmdMgrGetLastPt, MpPtr(&got)), r->Msg(MSG_CmdMgrGetLastPt, 0));
  EXPECT_EQ(got.x, 1);

  r->Msg(MSG_CmdMgrPrompt, MpPtr(u"Point: "));
  const GPOINT3D pt{4, 1, 0};
  MSGS_CmdMgrTrackPt t{&doc, &pt};
  struct Case {
    int32_t mode;
    MSGID id;
    std::string shown;
  } cases[] = {
      {1, MSG_CmdMgrTrackPt2, "Point: 4,1"},
      {2, MSG_CmdMgrTrackPt2, "Point: @3,0"},  // relative to the last input point
      {0, MSG_CmdMgrTrackPt2, "Point: "},
      {1, MSG_CmdMgrTrackPt3, "Point: 4,1,0"},
      {2, MSG_CmdMgrTrackPt3, "Point: "},
  };
  for (const Case& c : cases) {
    mode = c.mode;
    r->Msg(c.id, MpPtr(&t));
    EXPECT_EQ(Utf8(r->Composed()), c.shown) << c.mode;
  }
  // Typing hides the read-out.
  mode = 1;
  r->Msg(MSG_CmdMgrTrackPt2, MpPtr(&t));
  r->Msg(MSG_CmdMgrEcho, MpPtr(u"LI"));
  EXPECT_EQ(Utf8(r->Composed()), "Point: LI");
  // Messages, and clearing them.
  EXPECT_EQ(AsInt(r->Msg(MSG_CmdMgrClearNote, 0)), 0);
  struct {
    const char16_t* text;
    uintptr_t clear;
  } note{u"Saved. ", 1};
  r->Msg(MSG_CmdMgrNote, MpPtr(&note));
  EXPECT_EQ(Utf8(r->Composed()), "Saved. 4,1");
  EXPECT_EQ(AsInt(r->Msg(MSG_CmdMgrClearNote, 0)), 1);
  // The live text of a script stands for every prompt.
  const char16_t* live = u"Script waits: ";
  pgp[pLiveText] = reinterpret_cast<IMObject*>(const_cast<char16_t*>(live));
  r->Msg(MSG_CmdMgrPrompt, MpPtr(u"Other: "));
  EXPECT_EQ(Utf8(r->Composed()), "Script waits: ");
  pgp[pLiveText] = nullptr;
  r->Release();
  InitGPPtrs();
}

TEST(CmdRcvr, WindowOnTheHeadlessShell) {
  shelltest::StartHeadlessShell();
  IMObject* mgr = MakeCmdMgr();
  ASSERT_NE(mgr, nullptr);
  auto* r = static_cast<CCmdRcvr*>(pgp[hCmdRcvr]);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Window(), nullptr);
  CmdMgrPrompt(u"Pick a point: ");
  ASSERT_NE(r->Window(), nullptr) << "a prompt opens the window";
  // The timer's 5 seconds: with nothing typed the window closes.
  r->Msg(MSG_TimerTick, 0);
  EXPECT_EQ(r->Window(), nullptr);
  // What is typed keeps it open.
  CmdMgrPrompt(u"Pick a point: ");
  r->Msg(MSG_CmdMgrEcho, MpPtr(u"12,"));
  r->Msg(MSG_TimerTick, 0);
  EXPECT_NE(r->Window(), nullptr);
  // A dialog takes the input: hidden, and no prompt opens it meanwhile.
  mgr->Msg(MSG_CmdMgrHidePrompt, 0);
  EXPECT_EQ(r->Window(), nullptr);
  CmdMgrPrompt(u"Again: ");
  EXPECT_EQ(r->Window(), nullptr);
  mgr->Msg(MSG_CmdMgrShowPrompt, 0);
  EXPECT_NE(r->Window(), nullptr);
  mgr->Release();
  EXPECT_EQ(pgp[hCmdRcvr], nullptr);
  shelltest::StopShell();
}

TEST(CmdRcvr, TranslucentWindowOnX11) {
  vtest::Xvfb xvfb;
  const std::string why = shelltest::StartX11Shell(xvfb, 1024, 768);
  ASSERT_EQ(why, "") << why;
  IMObject* mgr = MakeCmdMgr();
  ASSERT_NE(mgr, nullptr);
  auto* r = static_cast<CCmdRcvr*>(pgp[hCmdRcvr]);
  MSGS_CmdMgrPlacePrompt at{nullptr, 300, 200};
  r->Msg(MSG_CmdMgrPlacePrompt, MpPtr(&at));
  CmdMgrPrompt(u"Pick a point: ");
  ASSERT_NE(r->Window(), nullptr);
  auto* x11 = static_cast<wplat::X11Platform*>(shell::Host());
  const Window xid = x11->XidOf(static_cast<wplat::WinId>(r->Window()->WinGetHwnd()));
  ASSERT_NE(xid, 0u);
  Display* d = XOpenDisplay(xvfb.Display().c_str());
  ASSERT_NE(d, nullptr);
  XWindowAttributes wa{};
  shelltest::PumpX11Until(
      [&] {
        XGetWindowAttributes(d, xid, &wa);
        return wa.map_state == IsViewable;
      },
      50);
  EXPECT_EQ(wa.map_state, IsViewable);
  EXPECT_EQ(wa.width, 360);
  EXPECT_EQ(wa.height, 20);
  // Translucent: the window carries an opacity below full.
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(d, xid, XInternAtom(d, "_NET_WM_WINDOW_OPACITY", False), 0, 1, False,
                               XA_CARDINAL, &type, &format, &n, &after, &data),
            Success);
  ASSERT_EQ(n, 1u);
  const unsigned long opacity = *reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul;
  XFree(data);
  EXPECT_LT(opacity, 0xFFFFFFFFul);
  EXPECT_GT(opacity, 0ul);
  // It never takes the input focus.
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  EXPECT_NE(focus, xid);
  XCloseDisplay(d);
  // Closed by the timer when nothing is typed.
  r->Msg(MSG_TimerTick, 0);
  EXPECT_EQ(r->Window(), nullptr);
  mgr->Release();
  shelltest::StopX11Shell();
}

}  // namespace cmd_rcvr_test
