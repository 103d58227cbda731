// The installed program on an Xvfb server, driven by xdotool: the keys held
// while it starts come from the X server's key state.
#include <gtest/gtest.h>

#include "InstalledImpl.h"

// Xlib last: its macros would rename what the headers above declare.
#include <X11/Xlib.h>

namespace apptest {
namespace {

// The first top-level window of that exact name that is mapped, or 0.
Window FindWindow(Display* d, const std::string& name) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* title = nullptr;
    if (!XFetchName(d, kids[i], &title) || !title) continue;
    XWindowAttributes wa;
    if (name == title && XGetWindowAttributes(d, kids[i], &wa) && wa.map_state == IsViewable) found = kids[i];
    XFree(title);
  }
  if (kids) XFree(kids);
  return found;
}

Window WaitForWindow(Display* d, const std::string& name, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  Window w = 0;
  while (!(w = FindWindow(d, name)) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return w;
}

// What a window manager sends when the user closes a window.
void AskToClose(Display* d, Window w) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  XSendEvent(d, w, False, NoEventMask, &ev);
  XSync(d, False);
}

class InstalledX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    prefix = InstalledPrefix(&error);
    ASSERT_FALSE(prefix.empty()) << error;
    ASSERT_FALSE(vtest::FindTool("xdotool").empty())
        << "xdotool is missing: install the package xdotool (scripts/deps.sh)";
    ASSERT_TRUE(xvfb.Start(1280, 900, &error)) << error;
    dpy = XOpenDisplay(xvfb.Display().c_str());
    ASSERT_NE(dpy, nullptr);
    home = MakeTempDir("velmora-home");
  }
  void TearDown() override {
    if (dpy) XCloseDisplay(dpy);
    xvfb.Stop();
    std::error_code ec;
    if (!home.empty()) fs::remove_all(home, ec);
  }

  std::string prefix, home;
  vtest::Xvfb xvfb;
  Display* dpy = nullptr;
};

// Ctrl held at start leaves the session file unread: the program then goes
// on with the built-in settings and writes those at the end.
TEST_F(InstalledX11Test, CtrlHeldAtStartComesFromTheServersKeyState) {
  // The style the file names survives only a start that read the file.
  const struct {
    bool ctrl;
    bool styleKept;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    auto env = SessionEnv(home, xvfb.Display());
    const std::string session = home + "/.config/velmora/session.ini";
    WriteText(session, "UISTYLENAME=\"Light Blue\"\nEND\n");
    if (c.ctrl) ASSERT_TRUE(xvfb.Xdotool({"keydown", "ctrl"}));
    Process p;
    ASSERT_TRUE(p.Start({prefix + "/bin/velmora"}, env, home + "/out.log"));
    const Window w = WaitForWindow(dpy, "Velmora", std::chrono::seconds(30));
    if (c.ctrl) ASSERT_TRUE(xvfb.Xdotool({"keyup", "ctrl"}));
    ASSERT_NE(w, 0u) << "no window; the program said: " << ReadText(home + "/out.log");
    AskToClose(dpy, w);
    EXPECT_EQ(p.Wait(std::chrono::seconds(30)), 0) << ReadText(home + "/out.log");
    const std::string written = ReadText(session);
    EXPECT_EQ(written.find("UISTYLENAME=\"Light Blue\"\n") != std::string::npos, c.styleKept)
        << (c.ctrl ? "Ctrl held" : "nothing held") << "\n"
        << written;
    EXPECT_NE(written.find("UISTYLENAME="), std::string::npos) << written;
  }
}

}  // namespace
}  // namespace apptest
