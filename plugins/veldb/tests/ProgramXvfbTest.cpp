// The program itself on an Xvfb server: a drawing named on the command line
// opens in a window of its own, a damaged one opens read-only and says so,
// and a drawing chosen in the file dialog (Ctrl+O, its name typed) opens
// too. The program's log (named by "%Desktop/log.ini") says what was read.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "DocTestUtil.h"
#include "TextFiles.h"
#include "Xvfb.h"

namespace program_xvfb_test {

namespace {

using namespace vdoc;
using Clock = std::chrono::steady_clock;

// The program, started with an argument vector and exactly the environment
// given; ended when the test is done with it.
class Program {
 public:
  ~Program() { Stop(); }
  bool Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             const std::string& log) {
    std::vector<std::string> a = args, e;
    std::vector<char*> argv, envp;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (const auto& [k, v] : env) e.push_back(k + "=" + v);
    for (std::string& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    const bool ok = posix_spawn(&m_pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&fa);
    if (!ok) m_pid = 0;
    return ok;
  }
  void Stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = 0;
  }

 private:
  pid_t m_pid = 0;
};

class ProgramOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(vtest::FindTool("xdotool").empty())
        << "xdotool is missing: install the package xdotool (scripts/deps.sh)";
    std::string error;
    ASSERT_TRUE(xvfb.Start(1280, 900, &error)) << error;
    char dir[] = "/tmp/veldoc-x11-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    home = dir;
    for (const char* sub : {"/.config/velmora", "/Desktop", "/run"}) fs::create_directories(home + sub);
    fs::permissions(home + "/run", fs::perms::owner_all, fs::perm_options::replace);
    vtest::WriteText(home + "/Desktop/log.ini", "%Home/velmora.log\n");
    env = {{"HOME", home},
           {"XDG_CONFIG_HOME", home + "/.config"},
           {"XDG_DATA_HOME", home + "/.local/share"},
           {"XDG_DESKTOP_DIR", home + "/Desktop"},
           {"XDG_RUNTIME_DIR", home + "/run"},
           {"PATH", "/usr/bin:/bin"},
           {"LANG", "C.UTF-8"},
           {"DISPLAY", xvfb.Display()}};
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* v = std::getenv(keep)) env[keep] = v;
  }
  void TearDown() override {
    program.Stop();
    xvfb.Stop();
    std::error_code ec;
    if (!home.empty()) fs::remove_all(home, ec);
  }

  void Run(const std::string& drawing) {
    ASSERT_TRUE(
        program.Start({std::string(VELMORA_BINARY_DIR) + "/bin/velmora", drawing}, env, home + "/out.txt"));
  }

  // The windows whose name matches, as xdotool finds them.
  std::vector<std::string> Windows(const std::vector<std::string>& search) const {
    std::vector<std::string> args = {"xdotool", "search"};
    args.insert(args.end(), search.begin(), search.end());
    std::string out;
    vtest::RunTool(args, xvfb.Display(), &out);
    std::vector<std::string> ids;
    std::istringstream in(out);
    for (std::string id; in >> id;) ids.push_back(id);
    return ids;
  }
  std::string WaitForWindow(const std::string& name) const {
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      const auto ids = Windows({"--name", name});
      if (!ids.empty()) return ids[0];
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }
  bool WaitForLog(const std::string& text) const {
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      if (vtest::ReadText(home + "/velmora.log").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // X, Y, WIDTH and HEIGHT of a window.
  std::map<std::string, int> Geometry(const std::string& id) const {
    std::string out;
    vtest::RunTool({"xdotool", "getwindowgeometry", "--shell", id}, xvfb.Display(), &out);
    std::map<std::string, int> g;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (const size_t eq = line.find('='); eq != std::string::npos)
        g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return g;
  }
  std::string Said() const {
    return vtest::ReadText(home + "/out.txt") + "\n--- log ---\n" + vtest::ReadText(home + "/velmora.log");
  }

  vtest::Xvfb xvfb;
  std::string home;
  std::map<std::string, std::string> env;
  Program program;
};

TEST_F(ProgramOnX11, DrawingNamedOnTheCommandLineOpens) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // empty: no file, a new drawing
    const char* logged;
  };
  // What could be read, then a record longer than what is left.
  std::vector<uint8_t> damaged = File49({Header49(), Ent49(98, 6)});
  damaged.insert(damaged.end(), {0x40, 0, 0, 0, 2, 0});
  const Case cases[] = {
      {"plan.vmdwg",
       File49({Header49(), Sheet49(5, 0x82, u"COMMON"), vtest::Begin(), Ent49(98, 6), vtest::End()}),
       "Drawing read: "},
      {"broken.vmdwg", damaged, "The drawing is damaged and opens read-only:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = home + "/" + c.name;
    WriteFile(path, c.bytes);
    Run(path);
    ASSERT_NE(WaitForWindow(path), "") << Said();
    EXPECT_TRUE(WaitForLog(std::string(c.logged) + path)) << Said();
    program.Stop();
    EXPECT_EQ(ReadFile(path), c.bytes) << "opening a drawing leaves its file as it was";
  }
}

TEST_F(ProgramOnX11, DrawingChosenInTheFileDialogOpens) {
  const std::string first = home + "/first.vmdwg", chosen = home + "/chosen.vmdwg";
  WriteFile(chosen,
            File49({Header49(), Sheet49(5, 0x82, u"COMMON"), vtest::Begin(), Ent49(98, 6), vtest::End()}));
  Run(first);  // no such file: a new drawing
  const std::string win = WaitForWindow(first);
  ASSERT_NE(win, "") << Said();
  const auto g = Geometry(win);
  ASSERT_TRUE(xvfb.Xdotool({"mousemove", std::to_string(g.at("X") + 500), std::to_string(g.at("Y") + 400)}));
  ASSERT_TRUE(xvfb.Xdotool({"click", "1"}));
  ASSERT_TRUE(xvfb.Xdotool({"key", "ctrl+o"}));
  // The file dialog: 550 by 376 pixels, its name field 66 pixels above the
  // bottom, from 90 pixels on.
  std::map<std::string, int> dlg;
  for (const auto until = Clock::now() + std::chrono::seconds(60); dlg.empty() && Clock::now() < until;) {
    for (const std::string& id : Windows({"--class", "velmora"}))
      if (auto d = Geometry(id); d["WIDTH"] == 550 && d["HEIGHT"] == 376) dlg = d;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(dlg.empty()) << "no file dialog; " << Said();
  ASSERT_TRUE(
      xvfb.Xdotool({"mousemove", std::to_string(dlg["X"] + 200), std::to_string(dlg["Y"] + 376 - 54)}));
  ASSERT_TRUE(xvfb.Xdotool({"click", "1"}));
  ASSERT_TRUE(xvfb.Xdotool({"key", "ctrl+a"}));
  ASSERT_TRUE(xvfb.Xdotool({"type", "--delay", "20", chosen}));
  ASSERT_TRUE(xvfb.Xdotool({"key", "Return"}));
  ASSERT_NE(WaitForWindow(chosen), "") << Said();
  EXPECT_TRUE(WaitForLog("Drawing read: " + chosen)) << Said();
}

// A drawing whose link shows a picture file: 8192 x 8192 grey pixels in
// 65 KB of image data, padded to 1 MB with a private chunk, as python's zlib
// writes it, and the link's record as the outside writer of record bodies
// writes it. The drawing opens; the picture is refused, and the log names
// the limit, without the picture's 256 MB being taken.
TEST_F(ProgramOnX11, ALinkedPictureItsDataCannotHoldIsRefused) {
  const std::string png = home + "/plan.png", path = home + "/linked.vmdwg";
  std::string hex, why;
  ASSERT_TRUE(ReadWithPeer(png, R"(
import struct, zlib
import layoutbodies as lb
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
c = zlib.compressobj(9)
row = bytes(8193)
idat = b"".join(c.compress(row) for _ in range(8192)) + c.flush()
with open(PATH, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8192, 8192, 8, 0, 0, 0, 0))
            + chunk(b"vpAd", bytes(1 << 20)) + chunk(b"IDAT", idat) + chunk(b"IEND", b""))
print(lb.encode(lb.XLINK, 49, {"origin": [1.0, 5.0], "size": [6.0, 3.0], "txheight": 0.25, "text": "Plan",
                               "image_name": PATH}).hex())
)",
                           &hex, &why))
      << why;
  std::vector<uint8_t> body;
  for (size_t i = 0; i + 1 < hex.size() && hex[i] != '\n'; i += 2)
    body.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  WriteFile(path, File49({Header49(), Sheet49(5, 0x82, u"COMMON"), vtest::Begin(), Ent49(71, 6, body),
                          vtest::End()}));
  Run(path);
  ASSERT_NE(WaitForWindow(path), "") << Said();
  EXPECT_TRUE(WaitForLog("Drawing read: " + path)) << Said();
  EXPECT_TRUE(WaitForLog("PNG image " + png + " refused: 8192 x 8192 pixels from only")) << Said();
}

}  // namespace

}  // namespace program_xvfb_test
