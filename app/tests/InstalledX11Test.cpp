// The installed program on an Xvfb server, driven by xdotool: the keys held
// while it starts come from the X server's key state.
#include <gtest/gtest.h>

#include <algorithm>

#include "PythonPeer.h"
#include "velmora_testkit/InstalledImpl.h"

// Xlib last: its macros would rename what the headers above declare.
#include <X11/Xlib.h>

#include "XWindowManager.h"

namespace installed_x11_test {

using namespace apptest;
namespace {

Window WaitForWindow(Display* d, const std::string& name, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  Window w = 0;
  while (!(w = vtest::FindTopLevel(d, name)) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return w;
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
    dpy = vtest::OpenWatcherDisplay(xvfb.Display());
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

// Ctrl held at start leaves the session file unread: the program goes on
// with the built-in settings and leaves the user's file as it was. Without
// Ctrl the file is read and written back whole at the end.
TEST_F(InstalledX11Test, CtrlHeldAtStartComesFromTheServersKeyState) {
  const std::string given = "UISTYLENAME=\"Light Blue\"\nEND\n";
  const struct {
    bool ctrl;
    bool rewritten;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    auto env = SessionEnv(home, xvfb.Display());
    const std::string session = home + "/.config/velmora/session.ini";
    WriteText(session, given);
    if (c.ctrl) {
      ASSERT_TRUE(xvfb.Xdotool({"keydown", "ctrl"}));
    }
    Process p;
    ASSERT_TRUE(p.Start({prefix + "/bin/velmora"}, env, home + "/out.log"));
    const Window w = WaitForWindow(dpy, "Velmora", std::chrono::seconds(30));
    if (c.ctrl) {
      ASSERT_TRUE(xvfb.Xdotool({"keyup", "ctrl"}));
    }
    ASSERT_NE(w, 0u) << "no window; the program said: " << ReadText(home + "/out.log");
    vtest::AskToClose(dpy, w);
    XSync(dpy, False);
    EXPECT_EQ(p.Wait(std::chrono::seconds(30)), 0) << ReadText(home + "/out.log");
    const std::string written = ReadText(session);
    EXPECT_NE(written.find("UISTYLENAME=\"Light Blue\"\n"), std::string::npos) << written;
    EXPECT_EQ(written != given, c.rewritten) << (c.ctrl ? "Ctrl held" : "nothing held") << "\n" << written;
    if (c.rewritten) {
      EXPECT_NE(written.find("TEXTHEIGHT="), std::string::npos) << written;
    }
  }
}

// The colour the screen shows at the middle of a window, 0xFFRRGGBB.
uint32_t MiddleColour(Display* d, Window w, const vtest::Xvfb& x) {
  XWindowAttributes wa;
  Window child = 0;
  int sx = 0, sy = 0;
  if (!XGetWindowAttributes(d, w, &wa) ||
      !XTranslateCoordinates(d, w, DefaultRootWindow(d), wa.width / 2, wa.height / 2, &sx, &sy, &child))
    return 0;
  std::vector<uint32_t> pixels;
  int32_t width = 0, height = 0;
  std::string error;
  if (!x.Screenshot(&pixels, &width, &height, &error) || sx < 0 || sy < 0 || sx >= width || sy >= height)
    return 0;
  return pixels[static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)];
}

// A document type registered by a plug-in opens from the command line, with
// no empty main window over it; a second start hands its document to the
// first and ends; the document set written at the end names both.
TEST_F(InstalledX11Test, OpensAndHandsOverDocumentsOfAPluginsType) {
  std::string error;
  const std::string docsPrefix = InstalledPrefix(&error, "documents");
  ASSERT_FALSE(docsPrefix.empty()) << error;
  const fs::path plugin = fs::path(docsPrefix) / "lib/velmora/VmTestDoc.xp";
  fs::copy_file(VELMORA_TEST_PLUGIN, plugin, fs::copy_options::overwrite_existing);
  fs::permissions(plugin,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace);
  // The shipped start-up script with the test's plug-in before the document
  // set is read, so that the set written at the end opens at the next start.
  std::string script = ReadText(docsPrefix + "/share/velmora/velmora.ini");
  const size_t setLine = script.find("\nLOADDOCSET ");
  ASSERT_NE(setLine, std::string::npos) << "the shipped start-up script reads no document set:\n" << script;
  script.insert(setLine + 1, "LOADXP \"VmTestDoc.xp\"\n");
  WriteText(docsPrefix + "/share/velmora/velmora.ini", script);
  WriteText(home + "/first.vmtest", "2080C0\n");
  WriteText(home + "/work/second.vmtest", "C04020\n");
  auto env = SessionEnv(home, xvfb.Display());

  Process first;
  ASSERT_TRUE(first.Start({docsPrefix + "/bin/velmora", home + "/first.vmtest"}, env, home + "/first.log"));
  const Window w1 = WaitForWindow(dpy, "first.vmtest", std::chrono::seconds(30));
  ASSERT_NE(w1, 0u) << "no document window; the program said: " << ReadText(home + "/first.log");
  // Its first paint may still be on its way.
  uint32_t colour = 0;
  for (int i = 0; i < 100 && (colour = MiddleColour(dpy, w1, xvfb)) != 0xFF2080C0u; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(colour, 0xFF2080C0u) << "the document's colour on the screen";

  // A second start, from another folder with a relative path, hands over.
  Process second;
  ASSERT_TRUE(second.Start({docsPrefix + "/bin/velmora", "second.vmtest"}, env, home + "/second.log",
                           home + "/work"));
  EXPECT_EQ(second.Wait(std::chrono::seconds(30)), 0) << ReadText(home + "/second.log");
  const Window w2 = WaitForWindow(dpy, "second.vmtest", std::chrono::seconds(30));
  ASSERT_NE(w2, 0u) << "the running program did not open the handed document";
  EXPECT_TRUE(first.Running());
  // The first start has long finished its start-up: had it opened its empty
  // main window, it would show by now.
  EXPECT_EQ(vtest::FindTopLevel(dpy, "Velmora"), 0u) << "an empty main window over the documents";
  for (int i = 0; i < 100 && (colour = MiddleColour(dpy, w2, xvfb)) != 0xFFC04020u; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(colour, 0xFFC04020u);

  // Esc over a window ends the program the way the exit command does.
  XWindowAttributes wa;
  ASSERT_TRUE(XGetWindowAttributes(dpy, w2, &wa));
  ASSERT_TRUE(xvfb.Xdotool({"mousemove", "--window", std::to_string(w2), std::to_string(wa.width / 2),
                            std::to_string(wa.height / 2)}));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(xvfb.Xdotool({"key", "Escape"}));
  EXPECT_EQ(first.Wait(std::chrono::seconds(30)), 0) << ReadText(home + "/first.log");

  const std::string set = ReadText(home + "/.config/velmora/docset.ini");
  EXPECT_NE(set.find("LOADDOC \"" + home + "/first.vmtest\""), std::string::npos) << set;
  EXPECT_NE(set.find("LOADDOC \"" + home + "/work/second.vmtest\""), std::string::npos) << set;
}

// How often the process's threads have gone to sleep and woken so far.
long Wakeups(pid_t pid) {
  long total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::istringstream in(ReadText(task.path().string() + "/status"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::atol(line.c_str() + 24);
  }
  return total;
}

// Idle, with its window open and its timers waiting (the automatic save's
// among them), the program sleeps until the next falls due: over three
// seconds its threads wake a few times, not a hundred times a second.
TEST_F(InstalledX11Test, AnIdleProgramSleepsUntilItsNextTimer) {
  auto env = SessionEnv(home, xvfb.Display());
  Process p;
  ASSERT_TRUE(p.Start({prefix + "/bin/velmora"}, env, home + "/idle.log"));
  ASSERT_NE(WaitForWindow(dpy, "Velmora", std::chrono::seconds(60)), 0u) << ReadText(home + "/idle.log");
  // The start's own work (first paints) settles first.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long before = Wakeups(p.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const long woke = Wakeups(p.Pid()) - before;
  EXPECT_LT(woke, 30) << "wake-ups in 3 s of idling";
  EXPECT_TRUE(p.Running());
}

// The numbers of a 32-bit property as xprop prints them, or empty.
std::vector<unsigned long> PropertyNumbers(Window w, const std::string& name, const std::string& display) {
  std::string out;
  // "32c" with a plain format prints every number, where xprop would draw an
  // icon as text.
  if (vtest::RunTool({"xprop", "-id", std::to_string(w), "-f", name, "32c", " = $0+\n", name}, display,
                     &out) != 0)
    return {};
  std::vector<unsigned long> v;
  const size_t eq = out.find(" = ");
  if (eq == std::string::npos) return v;
  std::istringstream in(out.substr(eq + 3));
  for (std::string item; std::getline(in, item, ',');) v.push_back(std::stoul(item));
  return v;
}

// The program's windows carry the class the desktop entry names and the
// program's own picture, the same one the desktop entry installs, as
// xprop reads them from the server.
TEST_F(InstalledX11Test, WindowsCarryTheProgramsClassAndIcon) {
  ASSERT_FALSE(vtest::FindTool("xprop").empty()) << "xprop is missing: install the package x11-utils";
  auto env = SessionEnv(home, xvfb.Display());
  Process p;
  ASSERT_TRUE(p.Start({prefix + "/bin/velmora"}, env, home + "/icon.log"));
  const Window w = WaitForWindow(dpy, "Velmora", std::chrono::seconds(60));
  ASSERT_NE(w, 0u) << ReadText(home + "/icon.log");

  const std::string entry = ReadText(prefix + "/share/applications/velmora.desktop");
  const size_t at = entry.find("StartupWMClass=");
  ASSERT_NE(at, std::string::npos) << entry;
  const std::string wmClass = entry.substr(at + 15, entry.find('\n', at) - at - 15);
  std::string out;
  ASSERT_EQ(vtest::RunTool({"xprop", "-id", std::to_string(w), "WM_CLASS"}, xvfb.Display(), &out), 0);
  EXPECT_NE(out.find("WM_CLASS(STRING) = \"" + wmClass + "\", \"" + wmClass + "\""), std::string::npos)
      << out;

  const std::vector<unsigned long> icon = PropertyNumbers(w, "_NET_WM_ICON", xvfb.Display());
  ASSERT_GE(icon.size(), 2u) << "no _NET_WM_ICON";
  ASSERT_EQ(icon.size(), 2 + icon[0] * icon[1]) << icon[0] << " x " << icon[1];
  // The installed icon, read by python3's PIL, pixel for pixel as ARGB.
  std::string numbers;
  for (size_t i = 2; i < icon.size(); ++i) numbers += std::to_string(icon[i]) + "\n";
  const std::string script =
      "import sys\nfrom PIL import Image\n"
      "im = Image.open('" +
      prefix +
      "/share/icons/hicolor/48x48/apps/velmora.png').convert('RGBA')\n"
      "got = [int(l) for l in sys.stdin.read().split()]\n"
      "want = [a << 24 | r << 16 | g << 8 | b for (r, g, b, a) in im.getdata()]\n"
      "print(im.size[0], im.size[1], sum(1 for x, y in zip(got, want) if x != y), "
      "sum(1 for x in want if x >> 24))\n";
  std::string result, err;
  ASSERT_TRUE(vtest::RunPython(script, numbers, &result, &err, "PIL reads the installed icon")) << err;
  int32_t width = 0, height = 0, differ = -1, opaque = 0;
  std::istringstream(result) >> width >> height >> differ >> opaque;
  EXPECT_EQ(static_cast<unsigned long>(width), icon[0]);
  EXPECT_EQ(static_cast<unsigned long>(height), icon[1]);
  EXPECT_EQ(differ, 0) << "pixels that differ from the installed icon";
  EXPECT_GT(opaque, 100) << "the icon shows something";
}

// Losing the display connection (the window killed with xkill) ends the
// program by its quit path, with a status of its own: never by a signal,
// and not once in twenty runs.
TEST_F(InstalledX11Test, LosingTheDisplayEndsWithoutASignal) {
  ASSERT_FALSE(vtest::FindTool("xkill").empty()) << "xkill is missing: install the package x11-apps";
  for (int run = 0; run < 20; ++run) {
    auto env = SessionEnv(home, xvfb.Display());
    const std::string log = home + "/lost.log";
    Process p;
    ASSERT_TRUE(p.Start({prefix + "/bin/velmora"}, env, log));
    const Window w = WaitForWindow(dpy, "Velmora", std::chrono::seconds(60));
    ASSERT_NE(w, 0u) << "no window; the program said: " << ReadText(log);
    ASSERT_EQ(vtest::RunTool({"xkill", "-id", std::to_string(w)}, xvfb.Display()), 0);
    const int code = p.Wait(std::chrono::seconds(60));
    ASSERT_EQ(code, 1) << "run " << run << " (-1: ended by a signal, -2: still running): " << ReadText(log);
    EXPECT_NE(ReadText(log).find("display connection was lost"), std::string::npos) << ReadText(log);
  }
}

// The main window destroyed by another program (here the test's own
// connection) ends the program by its quit path, which keeps the document
// set, rather than leaving it running with no window.
TEST_F(InstalledX11Test, ADestroyedMainWindowEndsTheProgram) {
  auto env = SessionEnv(home, xvfb.Display());
  const std::string set = home + "/.config/velmora/docset.ini";
  fs::remove(set);
  Process p;
  ASSERT_TRUE(p.Start({prefix + "/bin/velmora"}, env, home + "/gone.log"));
  const Window w = WaitForWindow(dpy, "Velmora", std::chrono::seconds(60));
  ASSERT_NE(w, 0u) << ReadText(home + "/gone.log");
  XDestroyWindow(dpy, w);
  XSync(dpy, False);
  EXPECT_EQ(p.Wait(std::chrono::seconds(60)), 0) << ReadText(home + "/gone.log");
  EXPECT_TRUE(fs::exists(set)) << "the quit path writes the document set";
}

// A start-up that cannot go on ends the program with a failure status and
// says on standard error what failed and where (the script, the line, the
// keyword), before any window loop runs: on a display, where a good start
// keeps its window open, it ends by itself and shows nothing.
TEST_F(InstalledX11Test, AStartThatFailsEndsTheProgramAndSaysWhy) {
  std::string error;
  const std::string failing = InstalledPrefix(&error, "failing script");
  ASSERT_FALSE(failing.empty()) << error;
  const std::string script = failing + "/share/velmora/velmora.ini";
  const std::string good = ReadText(script);
  const struct {
    const char* name;
    const char* text;  // null: no script at all
    std::string display;
    std::vector<std::string> said;  // what standard error names
  } cases[] = {
      {"unknown keyword",
       "// a script\nLOADRSC \"%RscPath/*.rsc\"\nBOGUS\nEND\n",
       xvfb.Display(),
       {"velmora.ini:3", "unknown keyword", "BOGUS"}},
      {"LOADDOC without its numbers",
       "LOADDOC \"/tmp/x.vmdwg\"\nEND\n",
       xvfb.Display(),
       {"velmora.ini:1", "five numbers", "LOADDOC"}},
      {"no END", "LOADRSC \"%RscPath/*.rsc\"\n", xvfb.Display(), {"velmora.ini", "without an END"}},
      {"empty script", "", xvfb.Display(), {"velmora.ini", "start-up script failed"}},
      {"no script", nullptr, xvfb.Display(), {"velmora.ini", "cannot be read"}},
      {"unusable display", good.c_str(), ":97", {"display", ":97"}},
  };
  for (const auto& c : cases) {
    if (c.text) {
      WriteText(script, c.text);
    } else {
      fs::remove(script);
    }
    auto env = SessionEnv(home, c.display);
    Process p;
    ASSERT_TRUE(p.Start({failing + "/bin/velmora"}, env, home + "/out.log"));
    const int code = p.Wait(std::chrono::seconds(60));
    const std::string out = ReadText(home + "/out.log");
    EXPECT_EQ(code, 1) << c.name << ": " << out;
    for (const std::string& s : c.said)
      EXPECT_NE(out.find(s), std::string::npos) << c.name << ": " << s << " in " << out;
    EXPECT_EQ(vtest::FindTopLevel(dpy, "Velmora"), 0u) << c.name;
  }
}

}  // namespace

}  // namespace installed_x11_test
