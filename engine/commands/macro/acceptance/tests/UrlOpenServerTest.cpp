// "URLOPEN" against a real HTTP server on loopback (python3's http.server)
// through the real network service: the fetched drawing lands in the
// cache folder under its cleaned name, a name taken already is kept, and an
// address that names no file gets the fetch-failed alert.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "WireLinkImpl.h"
#include "tarne.h"

// Both tests start a python3 child through Server, set up the engine's global slots in pgp, and
// feed an "URLOPEN" line to the script manager. Nothing advances by itself: the test dispatches
// the main queue until no script runs and the root command is current again, or 60 seconds pass.
// Results are then read from the cache folder, the paths DocMgr noted and the alert slot. The home
// folder must be set before the engine starts, and the slots that point to stack objects are
// cleared before those objects go away.
extern char** environ;

namespace url_open_server_test {

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a comparison against expected contents
// fails instead of crashing.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// python3's HTTP server over a folder, on a port of its own choosing.
constexpr char kFolderServer[] =
    "import http.server, os, sys\n"
    "os.chdir(sys.argv[1])\n"
    "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), http.server.SimpleHTTPRequestHandler)\n"
    "print(s.server_address[1], flush=True)\n"
    "s.serve_forever()\n";

// A server that answers /<status>/<where>/<name> with that status and a
// Location of <where>: "self" the address asked, "next" a drawing's address,
// "none" no Location at all. Each path asked is appended to the file argv[1].
constexpr char kStatusServer[] =
    "import http.server, sys\n"
    "class H(http.server.BaseHTTPRequestHandler):\n"
    "    def do_GET(self):\n"
    "        with open(sys.argv[1], 'a') as log:\n"
    "            log.write(self.path + '\\n')\n"
    "        _, status, where, name = self.path.split('/')\n"
    "        base = 'http://127.0.0.1:%d' % self.server.server_address[1]\n"
    "        body = b'<html>elsewhere</html>'\n"
    "        self.send_response(int(status))\n"
    "        if where == 'self':\n"
    "            self.send_header('Location', base + self.path)\n"
    "        elif where == 'next':\n"
    "            self.send_header('Location', base + '/200/none/' + name)\n"
    "        self.send_header('Content-Length', str(len(body)))\n"
    "        self.end_headers()\n"
    "        self.wfile.write(body)\n"
    "    def log_message(self, *args):\n"
    "        pass\n"
    "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)\n"
    "print(s.server_address[1], flush=True)\n"
    "s.serve_forever()\n";

// Owns one child process for the length of a test. Failure to start is not reported by the
// constructor but shows as port 0, which the tests assert against.
class Server {
 public:
  // The server's python code, given the argument.
  explicit Server(const std::string& arg, const char* code = kFolderServer) {
    int fds[2];
    if (::access("/usr/bin/python3", X_OK) != 0 || ::pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output becomes the pipe, which is how the port number it prints gets
    // back here.
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    // The argument array needs writable char pointers, hence the local string copies; they have to
    // live until posix_spawn returns.
    std::string py = "/usr/bin/python3", c = "-c", r = arg;
    char* argv[] = {py.data(), c.data(), const_cast<char*>(code), r.data(), nullptr};
    // A zero pid marks that there is no child to stop.
    if (posix_spawn(&m_pid, argv[0], &fa, nullptr, argv, environ) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    // Reading blocks until the child prints its port, by which time its socket is already bound
    // and listening. The parent's write end is closed first, so a child that dies early gives end
    // of file here instead of an endless wait.
    FILE* out = ::fdopen(fds[0], "r");
    if (out && std::fscanf(out, "%d", &port) != 1) port = 0;
    if (out) std::fclose(out);
  }
  ~Server() {
    // The guard matters because kill with pid 0 would signal the test's own process group. The
    // waitpid call then reaps the child so no zombie remains.
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  int port = 0;

 private:
  pid_t m_pid = 0;
};

// Stands in for the document manager: it offers a canvas whose document is the test's Doc and
// notes each path it is asked to open. Release does nothing since the tests keep it on the stack.
class DocMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DMgrGetCurCanvas) return &canvas;
    // The path is copied into a string of its own, so the sender's buffer need not outlive the
    // message.
    if (idMsg == MSG_DMgrOpenDoc) opened.emplace_back(MPARMPTR(const MSGS_DMgrOpenDoc*)->path);
    return nullptr;
  }
  void Release() override {}
  struct Canvas : IMObject {
    void* Msg(MSGDISPATCH) override { return idMsg == MSG_CtlGetDoc ? doc : nullptr; }
    void Release() override {}
    IMObject* doc = nullptr;
  } canvas;
  std::vector<std::u16string> opened;
};

class Doc : public IDocFile {
 public:
  void* Msg(MSGDISPATCH) override { return nullptr; }
  void Release() override {}
};

// A new home folder for the test, with its settings under it; empty when
// none could be made.
std::string NewHome() {
  // mkdtemp writes the final name into this buffer, so it must be a writable array.
  char tmpl[] = "/tmp/velmora-url-XXXXXX";
  if (!::mkdtemp(tmpl)) return {};
  const std::string dir = tmpl;
  ::setenv("HOME", dir.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir + "/.config").c_str(), 1);
  return dir;
}

TEST(UrlOpenServer, FetchesIntoTheCacheUnderACleanNewName) {
  ASSERT_EQ(::access("/usr/bin/python3", X_OK), 0)
      << "/usr/bin/python3 is missing: the test's HTTP server is python3's";
  const std::string dir = NewHome();
  ASSERT_FALSE(dir.empty());
  fs::create_directories(dir + "/www/parts");
  fs::create_directories(dir + "/Documents/Velmora/cache");
  // The explicit length is needed because of the embedded zero byte: 5 letters, 2 control bytes
  // and 7 letters make 14. Without it the contents would stop after "VMDWG".
  std::ofstream(dir + "/www/parts/bolt.vmdwg", std::ios::binary) << std::string("VMDWG\0\1drawing", 14);
  // Takes the name beforehand, with contents that differ from the served file, so an overwrite
  // would show.
  std::ofstream(dir + "/Documents/Velmora/cache/bolt.vmdwg") << "kept";
  Server server(dir + "/www");
  ASSERT_GT(server.port, 0) << "python3's HTTP server did not start";

  GetGPAdr();
  InitGPPtrs();
  InitConApp();
  CWireLink* net = MakeWireLink();
  ASSERT_NE(net, nullptr);
  IMObject* mgr = MakeCmdMgr();
  ASSERT_NE(mgr, nullptr);
  Doc doc;
  DocMgr docs;
  docs.canvas.doc = &doc;
  pgp[hDocMgr] = &docs;
  // Feeds one script text and returns when the engine is idle or the time is up. Characters are
  // widened one by one, which suits ASCII text only.
  auto run = [&](const std::string& text) {
    const std::u16string t(text.begin(), text.end());
    pgp[hScriptMgr]->Msg(MSG_ScriptRunText, MpPtr(t.c_str()));
    // The feed first, then the network's answer, both through the main queue.
    auto busy = [] {
      // Both conditions are needed: the script may have been fed completely while the command
      // still waits for the network's answer.
      return AsBool(pgp[hScriptMgr]->Msg(MSG_ScriptIsRunning, 0)) || pgp[hCurCmd] != pgp[hRootCmd];
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (busy() && std::chrono::steady_clock::now() < deadline) {
      pgp[hMsgQueue]->Msg(MSG_MQDispatch, 0);
      ::usleep(200);
    }
  };
  const std::string base = "http\\://127.0.0.1\\:" + std::to_string(server.port);
  run("URLOPEN;" + base + "\\/parts\\/bolt.vmdwg;");
  EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
  EXPECT_EQ(pgp[hCurAlert], nullptr);
  // With "bolt.vmdwg" taken, the download must land in "bolt-1.vmdwg" byte for byte, and the older
  // file must stay unchanged.
  EXPECT_EQ(ReadAll(dir + "/Documents/Velmora/cache/bolt.vmdwg"), "kept");
  EXPECT_EQ(ReadAll(dir + "/Documents/Velmora/cache/bolt-1.vmdwg"), std::string("VMDWG\0\1drawing", 14));
  ASSERT_EQ(docs.opened.size(), 1u);

  // A folder's address names no file: the fetch-failed alert, nothing opened.
  run("URLOPEN;" + base + "\\/parts\\/;");
  EXPECT_NE(pgp[hCurAlert], nullptr);
  EXPECT_EQ(docs.opened.size(), 1u);
  // Empties the slot before releasing the alert, so the next run's check can only be met by an
  // alert of its own.
  if (IMObject* a = pgp[hCurAlert]) {
    pgp[hCurAlert] = nullptr;
    a->Release();
  }
  // A file the server does not have: the alert with the server's answer.
  run("URLOPEN;" + base + "\\/parts\\/nut.vmdwg;");
  EXPECT_NE(pgp[hCurAlert], nullptr);
  EXPECT_FALSE(fs::exists(dir + "/Documents/Velmora/cache/nut.vmdwg"));
  if (IMObject* a = pgp[hCurAlert]) {
    pgp[hCurAlert] = nullptr;
    a->Release();
  }

  // The slot points to a local object, so it is cleared before the shutdown message goes out.
  pgp[hDocMgr] = nullptr;
  mgr->Release();
  net->Release();
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  fs::remove_all(dir);
}

// Keeps the low byte of each character, enough for the ASCII texts compared here; a null pointer
// gives an empty string.
std::string Narrow(const char16_t* t) {
  std::string out;
  for (; t && *t; ++t) out.push_back(static_cast<char>(*t));
  return out;
}

// A server that answers with a redirect or an error: the alert names the
// status the server gave (and where a redirect points), the address is asked
// once and not followed, and nothing lands in the cache or opens.
TEST(UrlOpenServer, RedirectsAndErrorsAreToldAsTheServersAnswer) {
  ASSERT_EQ(::access("/usr/bin/python3", X_OK), 0)
      << "/usr/bin/python3 is missing: the test's HTTP server is python3's";
  const std::string dir = NewHome();
  ASSERT_FALSE(dir.empty());
  fs::create_directories(dir + "/Documents/Velmora/cache");
  const std::string asked = dir + "/asked.log";
  // Here the argument is the log file the server appends to, not a folder to serve.
  Server server(asked, kStatusServer);
  ASSERT_GT(server.port, 0) << "python3's HTTP server did not start";
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port);
  const std::string from = " from 127.0.0.1 (127.0.0.1:" + std::to_string(server.port) + ")";

  GetGPAdr();
  InitGPPtrs();
  InitConApp();
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  // Set only when this test had to make the resource manager, so that the end of the test releases
  // its own and leaves an existing one alone.
  IRscMgr* ownRsc = nullptr;
  if (!rsc) ownRsc = rsc = MakeRscMgr();
  ASSERT_NE(rsc, nullptr);
  rsc->RscInitAlertVars();
  // This marker means the title could not be looked up. A minimal resource text is parsed then,
  // since the checks below read the alert's title and text back through the resource manager.
  if (Narrow(rsc->RscGetText(RscId(0, RSC_ALERT_TITLE))) == "*bad rsc*") {
    ASSERT_TRUE(rsc->RscParse(u"XPID 0\nEND\n"));
  }
  CWireLink* net = MakeWireLink();
  ASSERT_NE(net, nullptr);
  IMObject* mgr = MakeCmdMgr();
  ASSERT_NE(mgr, nullptr);
  Doc doc;
  DocMgr docs;
  docs.canvas.doc = &doc;
  pgp[hDocMgr] = &docs;

  struct Case {
    const char* path;    // /<status>/<where>/<name>
    const char* status;  // the alert's first line
    std::string detail;  // its second, after the server
  };
  const std::string moved = ": the file has moved to " + base + "/200/none/";
  // Statuses 301 and 404 have a first line of their own and the others share a general one. Status
  // 599 has no standard reason phrase, so its detail goes straight from the number to the server.
  const Case cases[] = {
      {"/301/next/a.vmdwg", "301: URL has been moved permanently",
       "HTTP status 301 Moved Permanently" + from + moved + "a.vmdwg, which is not fetched"},
      {"/302/next/b.vmdwg", "Server answered with status 302",
       "HTTP status 302 Found" + from + moved + "b.vmdwg, which is not fetched"},
      {"/303/next/c.vmdwg", "Server answered with status 303",
       "HTTP status 303 See Other" + from + moved + "c.vmdwg, which is not fetched"},
      {"/307/next/d.vmdwg", "Server answered with status 307",
       "HTTP status 307 Temporary Redirect" + from + moved + "d.vmdwg, which is not fetched"},
      {"/308/next/e.vmdwg", "Server answered with status 308",
       "HTTP status 308 Permanent Redirect" + from + moved + "e.vmdwg, which is not fetched"},
      // A server that sends the address back to itself: asked once.
      {"/302/self/loop.vmdwg", "Server answered with status 302",
       "HTTP status 302 Found" + from + ": the file has moved to " + base +
           "/302/self/loop.vmdwg, which is not fetched"},
      {"/302/none/f.vmdwg", "Server answered with status 302",
       "HTTP status 302 Found" + from + ": the server names no new address"},
      {"/301/none/g.vmdwg", "301: URL has been moved permanently",
       "HTTP status 301 Moved Permanently" + from + ": the server names no new address"},
      {"/404/none/h.vmdwg", "404: URL not found", "HTTP status 404 Not Found" + from},
      {"/500/none/i.vmdwg", "Server answered with status 500",
       "HTTP status 500 Internal Server Error" + from},
      {"/599/none/j.vmdwg", "Server answered with status 599", "HTTP status 599" + from},
  };
  // The request log is deleted before each case and the server creates it again on the first
  // request, so it holds only what this case asked for.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ::unlink(asked.c_str());
    const std::string url = base + c.path;
    std::string typed;
    for (char ch : url) typed += ch == ':' || ch == '/' ? std::string("\\") + ch : std::string(1, ch);
    const std::string line = "URLOPEN;" + typed + ";";
    const std::u16string script(line.begin(), line.end());
    pgp[hScriptMgr]->Msg(MSG_ScriptRunText, MpPtr(script.c_str()));
    auto busy = [] {
      return AsBool(pgp[hScriptMgr]->Msg(MSG_ScriptIsRunning, 0)) || pgp[hCurCmd] != pgp[hRootCmd];
    };
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         busy() && std::chrono::steady_clock::now() < until;) {
      pgp[hMsgQueue]->Msg(MSG_MQDispatch, 0);
      ::usleep(200);
    }
    EXPECT_EQ(pgp[hCurCmd], pgp[hRootCmd]);
    // Takes the alert out of the global slot in the same step, so the next case starts with none
    // and cannot pass on an old one.
    IMObject* alert = std::exchange(pgp[hCurAlert], nullptr);
    ASSERT_NE(alert, nullptr) << "no alert";
    alert->Release();
    EXPECT_EQ(Narrow(rsc->RscGetText(RscId(0, RSC_ALERT_TITLE))), "Unable to fetch file from URL");
    // Three lines are expected: the status, the detail with the server, and the address indented
    // by four spaces. They are read from the resource manager, so the alert itself can be released
    // already.
    EXPECT_EQ(Narrow(rsc->RscGetText(RscId(0, RSC_ALERT_TEXT))),
              std::string(c.status) + "\r\n" + c.detail + "\r\n    " + url);
    // A followed redirect would add a "/200/none/..." line to the log, and a repeated request
    // would add the same path twice; either breaks the equality.
    EXPECT_EQ(ReadAll(asked), std::string(c.path) + "\n") << "asked once, and no other address";
    EXPECT_TRUE(fs::is_empty(dir + "/Documents/Velmora/cache"));
    EXPECT_TRUE(docs.opened.empty());
  }

  pgp[hDocMgr] = nullptr;
  mgr->Release();
  net->Release();
  // A resource manager made here is taken out of its slot before it is released, so the shutdown
  // below does not find a stale pointer there.
  if (ownRsc) {
    pgp[hRscMgr] = nullptr;
    ownRsc->Release();
  }
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  fs::remove_all(dir);
}

}  // namespace

}  // namespace url_open_server_test
