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

#include "WireLinkImpl.h"
#include "tarne.h"

extern char** environ;

namespace url_open_server_test {

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// python3's HTTP server over a folder, on a port of its own choosing.
class Server {
 public:
  explicit Server(const std::string& root) {
    int fds[2];
    if (::access("/usr/bin/python3", X_OK) != 0 || ::pipe(fds) != 0) return;
    const std::string code =
        "import http.server, os, sys\n"
        "os.chdir(sys.argv[1])\n"
        "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), http.server.SimpleHTTPRequestHandler)\n"
        "print(s.server_address[1], flush=True)\n"
        "s.serve_forever()\n";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::string py = "/usr/bin/python3", c = "-c", r = root;
    char* argv[] = {py.data(), c.data(), const_cast<char*>(code.c_str()), r.data(), nullptr};
    if (posix_spawn(&m_pid, argv[0], &fa, nullptr, argv, environ) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    FILE* out = ::fdopen(fds[0], "r");
    if (out && std::fscanf(out, "%d", &port) != 1) port = 0;
    if (out) std::fclose(out);
  }
  ~Server() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  int port = 0;

 private:
  pid_t m_pid = 0;
};

class DocMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DMgrGetCurCanvas) return &canvas;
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

TEST(UrlOpenServer, FetchesIntoTheCacheUnderACleanNewName) {
  ASSERT_EQ(::access("/usr/bin/python3", X_OK), 0)
      << "/usr/bin/python3 is missing: the test's HTTP server is python3's";
  char tmpl[] = "/tmp/velmora-url-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  ::setenv("HOME", dir.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir + "/.config").c_str(), 1);
  fs::create_directories(dir + "/www/parts");
  fs::create_directories(dir + "/Documents/Velmora/cache");
  std::ofstream(dir + "/www/parts/bolt.vmdwg", std::ios::binary) << std::string("VMDWG\0\1drawing", 14);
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
  auto run = [&](const std::string& text) {
    const std::u16string t(text.begin(), text.end());
    pgp[hScriptMgr]->Msg(MSG_ScriptRunText, MpPtr(t.c_str()));
    // The feed first, then the network's answer, both through the main queue.
    auto busy = [] {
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
  EXPECT_EQ(ReadAll(dir + "/Documents/Velmora/cache/bolt.vmdwg"), "kept");
  EXPECT_EQ(ReadAll(dir + "/Documents/Velmora/cache/bolt-1.vmdwg"), std::string("VMDWG\0\1drawing", 14));
  ASSERT_EQ(docs.opened.size(), 1u);

  // A folder's address names no file: the fetch-failed alert, nothing opened.
  run("URLOPEN;" + base + "\\/parts\\/;");
  EXPECT_NE(pgp[hCurAlert], nullptr);
  EXPECT_EQ(docs.opened.size(), 1u);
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

  pgp[hDocMgr] = nullptr;
  mgr->Release();
  net->Release();
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  fs::remove_all(dir);
}

}  // namespace

}  // namespace url_open_server_test
