// Nothing a save writes loses the user's work, on an Xvfb server and driven
// by xdotool: a second program on the same drawing, a drawing that opened
// read-only because it is damaged, a disk with no room when the program is
// ended from outside, a save killed before its rename, and a first run that
// ends before the configuration folder exists. The drawings are judged by
// the outside python3 reader.
#include <sys/stat.h>

#include <csignal>

#include "velmora_testkit/ProgramOnX11Impl.h"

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
    const std::string script = ReadBackScript(path, kLines);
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

// Two programs with homes of their own on one drawing: A saves after B
// opened it. B's SAVE then asks before writing over A's file (Cancel keeps
// A's, "Save Over It" writes B's), and B's automatic save writes B's
// recovery copy instead, saying so in B's window.
TEST_F(SavesKeepWork, ASecondProgramsSaveDoesNotOverwriteTheFirsts) {
  ASSERT_NO_FATAL_FAILURE(StartDrawing());
  const Window mainA = vtest::FindTopLevel(dpy, drawing);
  std::string said;
  ASSERT_TRUE(Type("SAVE;") && WaitLines(drawing, 1, &said)) << said << Said();

  otherHome = MakeTempDir("velmora-keep-b");
  ASSERT_FALSE(otherHome.empty());
  std::map<std::string, std::string> envB = SessionEnv(otherHome, xvfb.Display());
  if (env.count("ASAN_OPTIONS")) envB["ASAN_OPTIONS"] = env["ASAN_OPTIONS"];
  // B saves automatically every three seconds.
  SetAutoSave(otherHome + "/.config", "0.05");
  ASSERT_TRUE(
      other.Start({std::string(VELMORA_BINARY_DIR) + "/bin/velmora", drawing}, envB, otherHome + "/out.log"));
  const Window mainB = WaitTitled(drawing, mainA);
  ASSERT_NE(mainB, 0u) << "no second window: " << Titles() << ReadText(otherHome + "/out.log");

  // A, in front again, draws a second line and saves.
  ASSERT_TRUE(TakeFocus(mainA)) << "the first window does not take the keyboard focus";
  ASSERT_TRUE(DrawOne(0.3) && Type("SAVE;") && WaitLines(drawing, 2, &said)) << said << Said();
  const std::string byA = Bytes(drawing);

  // B draws a line of its own. Its automatic save, which waits for the
  // command to end, keeps B's work in B's recovery copy and says so.
  ASSERT_TRUE(TakeFocus(mainB)) << "the second window does not take the keyboard focus";
  ASSERT_TRUE(DrawOne(0.1));
  const Window told = WaitTitled("Recovery Copy Saved");
  ASSERT_NE(told, 0u) << "the window did not say where the work went: " << Titles()
                      << ReadText(otherHome + "/out.log");
  const std::vector<std::string> copies = FilesIn(otherHome + "/.config/velmora/recovery");
  ASSERT_EQ(copies.size(), 1u) << ReadText(otherHome + "/out.log");
  EXPECT_TRUE(WaitLines(copies[0], 2, &said)) << said;
  EXPECT_EQ(Bytes(drawing), byA) << "B's automatic save wrote over A's drawing";
  ASSERT_TRUE(Do({"key", "Return"}) && Unmapped(told));

  // B's SAVE asks; Cancel leaves A's drawing.
  ASSERT_TRUE(Click({origin.x + 0.8 * size.x, origin.y + 0.2 * size.y}) && Type("SAVE;"));
  Window ask = WaitTitled("Drawing Changed on Disk");
  ASSERT_NE(ask, 0u) << "no question: " << Titles() << ReadText(otherHome + "/out.log");
  ASSERT_TRUE(ClickIn(ask, kUnanswered) && Unmapped(ask));
  EXPECT_EQ(Bytes(drawing), byA) << "B's cancelled save wrote the drawing";

  // Asked again, "Save Over It" writes B's drawing.
  ASSERT_TRUE(Click({origin.x + 0.8 * size.x, origin.y + 0.2 * size.y}) && Type("SAVE;"));
  ask = WaitTitled("Drawing Changed on Disk");
  ASSERT_NE(ask, 0u) << "no question: " << Titles();
  ASSERT_TRUE(ClickIn(ask, kSecondAnswer) && Unmapped(ask));
  for (const auto until = Clock::now() + std::chrono::seconds(60);
       Bytes(drawing) == byA && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(Bytes(drawing), byA);
  EXPECT_EQ(LinesIn(drawing, &said), 2) << said;
  EXPECT_TRUE(program.Running() && other.Running());
}

// A drawing that opened read-only because it is damaged keeps its file as
// it was: SIGTERM and the automatic save write the work to its recovery
// copy in the configuration folder, and SIGTERM says where. A drawing whose
// path is near the longest the program opens gets a copy the program opens
// too, named in full.
TEST_F(SavesKeepWork, ADamagedDrawingIsNeverWrittenUnasked) {
  const struct {
    const char* name;
    bool signal;
    bool longName;
  } cases[] = {
      {"SIGTERM", true, false}, {"automatic save", false, false}, {"SIGTERM, a long name", true, true}};
  const std::string plan = drawing;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    drawing = c.longName ? home + "/" + std::string(250 - home.size(), 'p') + ".vmdwg" : plan;
    fs::remove_all(home + "/.config/velmora/recovery", ec);
    fs::remove(drawing, ec);
    SetAutoSave(home + "/.config", "0");
    ASSERT_NO_FATAL_FAILURE(StartDrawing());
    std::string said;
    ASSERT_TRUE(Type("SAVE;") && WaitLines(drawing, 1, &said)) << said << Said();
    program.Kill();
    // Three bytes past the last record, which cannot hold a record.
    {
      std::ofstream out(drawing, std::ios::binary | std::ios::app);
      out.write("\x07\x01\x02", 3);
    }
    const std::string damaged = Bytes(drawing);
    fs::remove(drawing.substr(0, drawing.size() - 6) + ".prior.vmdwg", ec);
    if (!c.signal) SetAutoSave(home + "/.config", "0.05");
    Start();
    const Window alert = WaitTitled("Damaged Drawing");
    ASSERT_NE(alert, 0u) << Titles() << Said();
    ASSERT_TRUE(Do({"key", "Return"}) && Unmapped(alert));
    Pt mid{};
    std::string why;
    ASSERT_TRUE(DrawOne(0.3, &mid) && DarkAt({mid}, &why)) << why << Said();
    std::string copy;
    if (c.signal) {
      ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
      EXPECT_EQ(program.Wait(std::chrono::seconds(60)), 128 + SIGTERM) << Said();
      const std::vector<std::string> copies = FilesIn(home + "/.config/velmora/recovery");
      ASSERT_EQ(copies.size(), 1u) << Said();
      copy = copies[0];
      EXPECT_NE(Said().find("recovery copy " + copy + " ("), std::string::npos) << Said();
    } else {
      for (const auto until = Clock::now() + std::chrono::seconds(60);
           copy.empty() && Clock::now() < until;) {
        const std::vector<std::string> copies = FilesIn(home + "/.config/velmora/recovery");
        for (const std::string& f : copies)
          if (f.size() > 6 && f.compare(f.size() - 6, 6, ".vmdwg") == 0) copy = f;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ASSERT_FALSE(copy.empty()) << "no recovery copy: " << Said();
      EXPECT_NE(WaitTitled("Recovery Copy Saved"), 0u) << Titles();
    }
    EXPECT_TRUE(WaitLines(copy, 2, &said)) << said;
    EXPECT_EQ(Bytes(drawing), damaged) << "the damaged drawing was written";
    program.Kill();
    if (c.longName) {
      drawing = copy;
      ASSERT_NO_FATAL_FAILURE(Start()) << "the recovery copy does not open";
      program.Kill();
    }
  }
  drawing = plan;
}

// A drawing of the oldest generation, which is read but never written:
// SIGTERM writes the work to a recovery copy in the current generation,
// named so, and says where; the status says the drawing's own save failed,
// and the old file stays as it was.
TEST_F(SavesKeepWork, SigtermKeepsTheWorkOnADrawingOfTheOldestGeneration) {
  const std::string plan = drawing;
  drawing = home + "/old.vel";
  fs::copy_file(std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/data/oldgen/v24.vel", drawing);
  const std::string before = Bytes(drawing);
  std::string said;
  ASSERT_EQ(LinesIn(drawing, &said), 2) << said;
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(Click({origin.x + 0.5 * size.x, origin.y + 0.5 * size.y}) && Type("LINE;0,0;4,0;|"));
  ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
  EXPECT_EQ(program.Wait(std::chrono::seconds(60)), 1) << Said();
  const std::vector<std::string> copies = FilesIn(home + "/.config/velmora/recovery");
  ASSERT_EQ(copies.size(), 1u) << Said();
  const std::string& copy = copies[0];
  EXPECT_EQ(fs::path(copy).extension(), ".vmdwg");
  EXPECT_NE(Said().find("recovery copy " + copy + " ("), std::string::npos) << Said();
  EXPECT_EQ(LinesIn(copy, &said), 3) << said;
  EXPECT_EQ(Bytes(drawing), before) << "the old drawing was written";
  drawing = plan;
}

// SIGTERM when the drawing's disk is full: the work goes to the recovery
// copy in the configuration folder, standard error says where, the status
// says the save failed, and the drawing on the full disk stays as it was.
TEST_F(SavesKeepWork, SigtermOnAFullDiskWritesTheRecoveryCopy) {
  ASSERT_NO_FATAL_FAILURE(MountSmall());
  drawing = mount_ + "/plan.vmdwg";
  ASSERT_NO_FATAL_FAILURE(StartDrawing());
  std::string said;
  ASSERT_TRUE(Type("SAVE;") && WaitLines(drawing, 1, &said)) << said << Said();
  const std::string saved = Bytes(drawing);
  Fill(mount_);
  Pt mid{};
  std::string why;
  ASSERT_TRUE(DrawOne(0.3, &mid) && DarkAt({mid}, &why)) << why << Said();
  ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
  EXPECT_EQ(program.Wait(std::chrono::seconds(60)), 1) << Said();
  const std::vector<std::string> copies = FilesIn(home + "/.config/velmora/recovery");
  ASSERT_EQ(copies.size(), 1u) << Said();
  EXPECT_NE(Said().find("recovery copy " + copies[0]), std::string::npos) << Said();
  EXPECT_NE(Said().find("No space left on device"), std::string::npos) << Said();
  EXPECT_EQ(LinesIn(copies[0], &said), 2) << said;
  EXPECT_EQ(Bytes(drawing), saved);
}

// A save killed between writing its new drawing and the rename leaves the
// drawing and a ".$$$" file. One that reads whole is kept beside the
// drawing and offered when the drawing opens ("Open It" opens it); a
// damaged one is removed. The drawing closed while the offer is open takes
// the offer with it, and the program ends cleanly.
TEST_F(SavesKeepWork, AnUnfinishedSavesDrawingIsKeptAndOffered) {
  const std::string stem = drawing.substr(0, drawing.size() - 6);
  const std::string temp = stem + ".$$$", prior = stem + ".prior.vmdwg", kept = stem + ".recovered.vmdwg";
  const struct {
    const char* name;
    size_t cut;       // bytes cut from the end of the newer drawing
    bool closeFirst;  // CLOSE typed while the offer is open
  } cases[] = {{"whole", 0, false}, {"truncated", 7, false}, {"whole, the drawing closed first", 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    for (const std::string& f : {drawing, temp, prior, kept}) fs::remove(f, ec);
    ASSERT_NO_FATAL_FAILURE(StartDrawing());
    std::string said;
    ASSERT_TRUE(Type("SAVE;") && WaitLines(drawing, 1, &said)) << said << Said();
    ASSERT_TRUE(DrawOne(0.3) && Type("SAVE;") && WaitLines(drawing, 2, &said)) << said << Said();
    program.Kill();
    // What a kill between the write and the rename leaves: the older
    // drawing under its name, the newer one in the temporary file.
    std::string newer = Bytes(drawing);
    newer.resize(newer.size() - c.cut);
    WriteText(temp, newer);
    fs::rename(prior, drawing, ec);
    ASSERT_FALSE(ec) << ec.message();
    Start();
    if (c.cut == 0) {
      const Window ask = WaitTitled("Unfinished Save Found");
      ASSERT_NE(ask, 0u) << Titles() << Said();
      EXPECT_FALSE(fs::exists(temp));
      EXPECT_EQ(Bytes(kept), newer);
      if (c.closeFirst) {
        // Its last drawing closed, the program ends.
        ASSERT_TRUE(Type("CLOSE;"));
        EXPECT_EQ(program.Wait(std::chrono::seconds(60)), 0) << "(-2: still running) " << Titles() << Said();
        EXPECT_EQ(Said().find("AddressSanitizer"), std::string::npos) << Said();
        continue;
      }
      ASSERT_TRUE(ClickIn(ask, kSecondAnswer) && Unmapped(ask));
      EXPECT_NE(WaitTitled(kept), 0u) << "the kept drawing did not open: " << Titles() << Said();
      EXPECT_EQ(LinesIn(kept, &said), 2) << said;
    } else {
      // The drawing's window is up: the open has dealt with the file.
      EXPECT_FALSE(fs::exists(temp));
      EXPECT_FALSE(fs::exists(kept));
      EXPECT_EQ(WaitTitled("Unfinished Save Found", 0, std::chrono::seconds(2)), 0u);
    }
    EXPECT_EQ(LinesIn(drawing, &said), 1) << said;
    program.Kill();
  }
}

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
