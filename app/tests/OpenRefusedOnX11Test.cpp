// Files that are not drawings, and files that cannot be opened, given to the
// running program on an Xvfb server: from the command line, and from a
// second start that hands its file to the running instance. Each is refused
// with an alert that names the file and the reason (the log says the same),
// no window of an empty drawing comes up that a SAVE could write over the
// file, the file's bytes stay as they were, and a second start whose file
// is refused ends with a failure and says why on standard error. A second
// start on another display opens its own window there.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "Nobody.h"
#include "velmora_testkit/ProgramOnX11Impl.h"

namespace open_refused_on_x11_test {

using namespace apptest;
namespace {

class OpenRefusedOnX11 : public ProgramOnX11 {
 protected:
  OpenRefusedOnX11() : ProgramOnX11("velmora-refused", "plan.vmdwg", "") {}

  void SetUp() override {
    ProgramOnX11::SetUp();
    if (HasFatalFailure()) return;
    // The log, turned on as a user turns it on.
    fs::create_directories(home + "/Desktop");
    WriteText(home + "/Desktop/log.ini", "%Home/velmora.log\n");
  }

  // A picture as a user has one: PNG written by python3's PIL.
  void WritePicture(const std::string& path) {
    std::string out, err;
    ASSERT_TRUE(
        Peer("from PIL import Image\nimg = Image.new('RGB', (320, 200), (200, 40, 30))\n"
             "for x in range(320):\n    img.putpixel((x, x * 200 // 320), (0, 0, 0))\n"
             "img.save('" +
                 path + "', 'PNG')\n",
             &out, &err, "python3's PIL writes a picture"))
        << err;
  }

  // Waits until the log holds the text, or a minute passed.
  bool LogSays(const std::string& text) {
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      if (ReadText(home + "/velmora.log").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Whether the X server stacks window a above window b.
  bool InFrontOf(Window a, Window b) {
    for (const auto until = Clock::now() + std::chrono::seconds(20);;) {
      Window root = 0, parent = 0, *kids = nullptr;
      unsigned n = 0;
      int at = -1, bAt = -1;
      XSync(dpy, False);
      if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n; ++i) {  // bottom first
          if (kids[i] == a) at = int(i);
          if (kids[i] == b) bAt = int(i);
        }
        if (kids) XFree(kids);
      }
      if (at > bAt && bAt >= 0) return true;
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  static std::string Bytes(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) ? ReadText(path) : std::string();
  }
};

// A picture renamed as a drawing: an alert, no window of the drawing, and
// SAVE typed (and Enter repeating it) writes nothing over the picture.
TEST_F(OpenRefusedOnX11, APictureNamedAsADrawingIsRefusedAndNeverSavedOver) {
  const std::string pic = home + "/pic.vmdwg";
  ASSERT_NO_FATAL_FAILURE(WritePicture(pic));
  const std::string before = Bytes(pic);
  ASSERT_GT(before.size(), 100u);
  ASSERT_TRUE(program.Start({std::string(VELMORA_BINARY_DIR) + "/bin/velmora", pic}, env, home + "/out.log"));
  const Window alert = WaitNamed("Cannot Open File");
  ASSERT_NE(alert, 0u) << "no alert: " << Titles() << "\n" << Said();
  EXPECT_TRUE(LogSays("Cannot open " + pic + ": it is not a drawing")) << ReadText(home + "/velmora.log");
  EXPECT_EQ(vtest::FindTopLevel(dpy, pic), 0u) << "a window of the picture as a drawing: " << Titles();
  // The program's window stays within reach, with the alert in front of it.
  const Window main = WaitNamed("Velmora");
  ASSERT_NE(main, 0u) << Titles();
  EXPECT_TRUE(InFrontOf(alert, main)) << "the alert is behind the program's window";
  // The alert goes with Enter; SAVE and Enter again go to the window that
  // stays.
  ASSERT_TRUE(Do({"key", "Return"}));
  TakePlace(main);
  ASSERT_TRUE(Click({origin.x + 0.5 * size.x, origin.y + 0.6 * size.y}));
  ASSERT_TRUE(Type("SAVE;;"));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(program.Running()) << Said();
  EXPECT_EQ(Bytes(pic), before) << "the picture was written over";
  EXPECT_FALSE(fs::exists(home + "/pic.prior.vmdwg"));
}

// Files that cannot be opened at all: each start shows an alert naming the
// file and why, and no drawing window. The pipe is never read: what a writer
// put into it is still there.
TEST_F(OpenRefusedOnX11, FilesThatCannotBeOpenedSaySo) {
  const std::string fifo = home + "/pipe.vmdwg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A writer that stays, with bytes waiting in the pipe.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "ZOLV", 4), 4);
  const std::string sparse = home + "/huge.vmdwg";
  {
    std::ofstream(sparse, std::ios::binary) << "ZOLV";
    fs::resize_file(sparse, uint64_t{2} << 30);
  }
  const std::string empty = home + "/empty.vmdwg", folder = home + "/folder.vmdwg",
                    zero = home + "/zero.vmdwg", locked = home + "/locked.vmdwg";
  WriteText(empty, "");
  fs::create_directories(folder);
  fs::create_symlink("/dev/zero", zero);
  // A drawing its reader may not read: the program runs as an unprivileged
  // user (CI runs as root, who reads everything).
  WriteText(locked, "ZOLV");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  struct Case {
    std::string path;
    const char* why;
    bool unprivileged = false;
  } const cases[] = {
      {empty, ": the file is empty."},
      {folder, ": it is a folder, not a drawing file."},
      {fifo, ": it is a pipe, not a drawing file."},
      {zero, ": it is a character device, not a drawing file."},
      {sparse, ": at 2048 MiB it is larger than the largest drawing this program opens (1024 MiB)."},
      {locked, ": there is no permission to read it.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::error_code ec;
    fs::remove(home + "/velmora.log", ec);
    std::vector<std::string> args = {std::string(VELMORA_BINARY_DIR) + "/bin/velmora", c.path};
    if (c.unprivileged) {
      ASSERT_EQ(::geteuid(), 0u) << "the refusal to read is shown by a program run as nobody; run as root";
      ASSERT_FALSE(vtest::FindTool("setpriv").empty()) << "setpriv is missing: install util-linux";
      ASSERT_EQ(vtest::WhyNobodyCannotRun(args.front()), "");
      args.insert(args.begin(),
                  {vtest::FindTool("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
      // Nobody's session: the home and what is in it are nobody's, the
      // drawing stays root's alone.
      for (const auto& e : fs::recursive_directory_iterator(home))
        if (e.path() != locked) (void)::lchown(e.path().c_str(), 65534, 65534);
      (void)::chown(home.c_str(), 65534, 65534);
    }
    ASSERT_TRUE(program.Start(args, env, home + "/out.log"));
    const Window alert = WaitNamed("Cannot Open File");
    EXPECT_NE(alert, 0u) << "no alert: " << Titles() << "\n" << Said();
    EXPECT_TRUE(LogSays("Cannot open " + c.path + c.why)) << ReadText(home + "/velmora.log");
    EXPECT_EQ(vtest::FindTopLevel(dpy, c.path), 0u) << Titles();
    program.Kill();
  }
  char got[8] = {};
  EXPECT_EQ(::read(writer, got, sizeof got), 4) << "the program read from the pipe";
  ::close(writer);
}

// A second start hands its file to the running instance, which opens it
// before it answers: a file it refuses ends the second start with status 1
// and the reason on standard error (and the instance shows its alert); a
// drawing it opens ends it with 0.
TEST_F(OpenRefusedOnX11, ASecondStartWhoseFileIsRefusedFailsAndSaysWhy) {
  Start();
  const std::string pic = home + "/pic.vmdwg";
  ASSERT_NO_FATAL_FAILURE(WritePicture(pic));
  const std::string before = Bytes(pic);
  const std::string other = home + "/other.vmdwg";
  struct Case {
    std::string path;
    int status;
    std::string said;   // on the second start's standard error
    const char* shows;  // the window the running instance shows
  } const cases[] = {
      {pic, 1, "velmora: Cannot open " + pic + ": it is not a drawing", "Cannot Open File"},
      {"/etc/passwd", 1, "velmora: Cannot open /etc/passwd: it is not a drawing (drawings are files named *.",
       "Cannot Open File"},
      {home, 1, "velmora: Cannot open " + home + ": it is a folder", "Cannot Open File"},
      {other, 0, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Process second;
    ASSERT_TRUE(
        second.Start({std::string(VELMORA_BINARY_DIR) + "/bin/velmora", c.path}, env, home + "/second.log"));
    EXPECT_EQ(second.Wait(std::chrono::seconds(120)), c.status) << ReadText(home + "/second.log");
    const std::string said = ReadText(home + "/second.log");
    if (!c.said.empty()) {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    const Window shown = WaitNamed(c.shows ? c.shows : c.path);
    EXPECT_NE(shown, 0u) << Titles();
    if (c.shows) {
      vtest::AskToClose(dpy, shown);
      for (const auto until = Clock::now() + std::chrono::seconds(20);
           vtest::FindTopLevel(dpy, c.shows) && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  EXPECT_TRUE(program.Running()) << Said();
  EXPECT_EQ(Bytes(pic), before);
}

// The instance socket is per display: a start on a second display opens its
// own window there, and a start on the first display still hands its file
// to the instance running there.
TEST_F(OpenRefusedOnX11, ASecondDisplayGetsItsOwnInstance) {
  Start();
  vtest::Xvfb other;
  std::string error;
  ASSERT_TRUE(other.Start(1024, 768, &error)) << error;
  ASSERT_NE(other.Display(), xvfb.Display());
  Display* otherDpy = vtest::OpenWatcherDisplay(other.Display());
  ASSERT_NE(otherDpy, nullptr);
  const std::string there = home + "/there.vmdwg", here = home + "/here.vmdwg";
  auto otherEnv = env;
  otherEnv["DISPLAY"] = other.Display();
  Process second;
  ASSERT_TRUE(second.Start({std::string(VELMORA_BINARY_DIR) + "/bin/velmora", there}, otherEnv,
                           home + "/second.log"));
  Window w = 0;
  for (const auto until = Clock::now() + std::chrono::seconds(60); !w && Clock::now() < until;)
    if (!(w = vtest::FindTopLevel(otherDpy, there)))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(w, 0u) << "no window on " << other.Display() << ": " << ReadText(home + "/second.log");
  EXPECT_TRUE(second.Running()) << ReadText(home + "/second.log");
  EXPECT_EQ(vtest::FindTopLevel(dpy, there), 0u) << "the drawing opened on the first display";
  // A start on the first display hands its file over, to the first instance.
  Process third;
  ASSERT_TRUE(
      third.Start({std::string(VELMORA_BINARY_DIR) + "/bin/velmora", here}, env, home + "/third.log"));
  EXPECT_EQ(third.Wait(std::chrono::seconds(120)), 0) << ReadText(home + "/third.log");
  EXPECT_NE(WaitNamed(here), 0u) << Titles();
  EXPECT_EQ(vtest::FindTopLevel(otherDpy, here), 0u);
  second.Kill();
  XCloseDisplay(otherDpy);
  other.Stop();
}

}  // namespace

}  // namespace open_refused_on_x11_test
