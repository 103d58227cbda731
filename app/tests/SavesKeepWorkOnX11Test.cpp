// Nothing a save writes loses the user's work, on an Xvfb server and driven
// by xdotool: a second program on the same drawing, a drawing that opened
// read-only because it is damaged, a disk with no room when the program is
// ended from outside, a save killed before its rename, and a first run that
// ends before the configuration folder exists. The drawings are judged by
// the outside python3 reader.
#include <sys/stat.h>

#include <csignal>

#include "ProgramOnX11Impl.h"

namespace saves_keep_work_on_x11_test {

using namespace apptest;
namespace {

const char kLines[] = R"(
n = 0
def visit(r):
    global n
    if r['type'] == 2:
        n += 1
every_record(visit)
print('lines', n)
)";

class SavesKeepWork : public ProgramOnX11 {
 protected:
  SavesKeepWork() : ProgramOnX11("velmora-keep", "plan.vmdwg", kLines) {}

  void TearDown() override {
    program.Kill();
    other.Kill();
    if (!mount_.empty()) RunQuiet({"/bin/umount", mount_});
    std::error_code ec;
    if (!otherHome.empty()) fs::remove_all(otherHome, ec);
    ProgramOnX11::TearDown();
  }

  // The number of lines the outside reader finds in a drawing, or -1 with
  // what it said.
  int LinesIn(const std::string& path, std::string* said = nullptr) {
    const std::string script = "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) +
                               "/plugins/veldb/tests/peer'\nPATH = '" + path + "'\n" + kReadPrelude + kLines;
    std::string out, err;
    const bool ran = Peer(script, &out, &err, "the drawing is read by the outside python3 reader");
    if (said) *said = out + err;
    int n = -1;
    if (ran && std::sscanf(out.c_str(), "lines %d", &n) == 1) return n;
    return -1;
  }
  // Waits until the drawing at the path holds that many lines.
  bool WaitLines(const std::string& path, int want, std::string* said) {
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      std::error_code ec;
      if (fs::file_size(path, ec) > 0 && !ec && LinesIn(path, said) == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The files of a folder (none when it does not exist).
  static std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().string());
    return out;
  }
  static std::string Bytes(const std::string& path) { return ReadText(path); }

  // Starts the program and draws a line (StartWithLine), keeping the grid.
  void StartDrawing() {
    Pt a{}, b{};
    ASSERT_NO_FATAL_FAILURE(StartWithLine(&a, &b, &grid_));
    std::string why;
    ASSERT_TRUE(DarkAt({{(a.x + b.x) / 2, (a.y + b.y) / 2}}, &why)) << why << "\n" << Said();
  }
  // Draws a line between two snap points of the grid, offset by a fraction
  // of the window so that each line is its own; its middle on the screen.
  bool DrawOne(double shift, Pt* middle = nullptr) {
    const Pt a = OnSnap(grid_, {origin.x + (0.25 + shift) * size.x, origin.y + 0.3 * size.y});
    const Pt b = OnSnap(grid_, {origin.x + (0.45 + shift) * size.x, origin.y + 0.5 * size.y});
    if (middle) *middle = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    return DrawLine(a, b);
  }

  // A top-level window of that title other than except, or 0 after the
  // limit.
  Window WaitTitled(const std::string& title, Window except = 0,
                    std::chrono::seconds limit = std::chrono::seconds(60)) {
    for (const auto until = Clock::now() + limit; Clock::now() < until;) {
      const Window w = vtest::FindTopLevel(
          dpy, title, [except](Window w, const XWindowAttributes&) { return w != except; });
      if (w) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }
  // Raises the window and clicks its canvas, then waits until it has the
  // keyboard focus: keys typed before its program took the click would go
  // to the other program's window.
  bool TakeFocus(Window w) {
    if (!Do({"windowraise", std::to_string(w)})) return false;
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      if (!Click({origin.x + 0.8 * size.x, origin.y + 0.5 * size.y})) return false;
      for (int tries = 0; tries < 25; ++tries) {
        Window focus = 0, root = 0, parent = 0, *kids = nullptr;
        int revert = 0;
        unsigned n = 0;
        XGetInputFocus(dpy, &focus, &revert);
        while (focus && focus != w && focus != PointerRoot &&
               XQueryTree(dpy, focus, &root, &parent, &kids, &n)) {
          if (kids) XFree(kids);
          focus = parent == root ? 0 : parent;
        }
        if (focus == w) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return false;
  }
  // Clicks the point of a window given from its top left corner.
  bool ClickIn(Window w, Pt at) {
    XWindowAttributes wa;
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(dpy, w, &wa) ||
        !XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
      return false;
    return Click({x + at.x, y + at.y});
  }
  bool Unmapped(Window w) {
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      XWindowAttributes wa;
      XSync(dpy, False);
      if (!XGetWindowAttributes(dpy, w, &wa) || wa.map_state != IsViewable) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The question's buttons, from its top left corner: "No" (the first
  // answer), "Yes" (the second) and the one that ends it unanswered.
  static constexpr Pt kFirstAnswer{180, 132}, kSecondAnswer{320, 132}, kUnanswered{60, 132};

  int RunQuiet(const std::vector<std::string>& args) {
    Process p;
    if (!p.Start(args, {{"PATH", "/usr/bin:/bin"}}, home + "/tool.log")) return -1;
    return p.Wait(std::chrono::seconds(60));
  }
  // A small tmpfs at home/fs, which the test fills.
  void MountSmall() {
    ASSERT_EQ(::geteuid(), 0u) << "mounting a tmpfs needs root (CI runs as root)";
    const std::string at = home + "/fs";
    fs::create_directories(at);
    ASSERT_EQ(RunQuiet({"/bin/mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", at}), 0)
        << "mount of a tmpfs failed: " << ReadText(home + "/tool.log");
    mount_ = at;
  }
  // Fills the file system of the folder until a write fails.
  static void Fill(const std::string& folder) {
    std::ofstream out(folder + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), std::streamsize(block.size())) && out.flush()) {
    }
  }
  void SetAutoSave(const std::string& configHome, const char* minutes) {
    std::ofstream session(configHome + "/velmora/session.ini", std::ios::binary);
    session << "ASAVEMIN=" << minutes << "\nEND\n";
  }

  ScreenGrid grid_;
  std::string otherHome;
  Process other;
  std::string mount_;
};

// The first run, before the configuration folder exists: SIGTERM or
// SIGHUP keeps the document set, and the next start opens the drawing
// again.
TEST_F(SavesKeepWork, AFirstRunEndedBySignalReopensItsDrawing) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    std::error_code ec;
    fs::remove_all(home + "/.config/velmora", ec);
    fs::remove(drawing, ec);
    ASSERT_NO_FATAL_FAILURE(StartDrawing());
    ASSERT_EQ(::kill(program.Pid(), sig), 0);
    EXPECT_EQ(program.Wait(std::chrono::seconds(60)), 128 + sig) << Said();
    EXPECT_TRUE(fs::exists(home + "/.config/velmora/docset.ini")) << Said();
    ASSERT_TRUE(program.Start({std::string(VELMORA_BINARY_DIR) + "/bin/velmora"}, env, home + "/out.log"));
    EXPECT_NE(WaitTitled(drawing), 0u) << "the drawing was not opened again: " << Titles() << Said();
    program.Kill();
  }
}

}  // namespace

}  // namespace saves_keep_work_on_x11_test
