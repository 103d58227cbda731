// The update and news check: what it fetches and shows for an information
// file, the addresses it refuses, and the updater's signature, checked with
// a key pair that openssl makes here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "HeadlessAppImpl.h"
#include "UpdateCheck.h"
#include "shell/HostImpl.h"
#include "tarnw.h"
#include "tarnw_testkit/SettingsDirImpl.h"
#include "wirelink/NetMsgs.h"

// Runs a headless application object with fakes in the global service slots and judges it by what
// reaches them. FakeNet records the requests; the tests then play the network by filling the
// recorded result object and sending MSG_NetReply, which the application handles within that call.
// Dialogs are replaced by callbacks that write to g_shown and g_asked, so outcomes are read from
// those, from the request list and from the updater file under the settings directory. SetUp must
// put the fake in after MakeApplication, and TearDown puts the real slot and settings back before
// the shell ends. The address test needs none of this and calls the check directly.
extern char** environ;

namespace update_check_test {

namespace {

// SetUp makes this the configured host. The addresses in the tests spell it out again, so a change
// here must be made there too.
constexpr char16_t kHost[] = u"updates.example.org";

// Cuts each UTF-16 unit to one char, so only ASCII text survives; the strings of these tests are
// ASCII.
std::string A(const std::u16string& s) { return std::string(s.begin(), s.end()); }
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }
// Binary, since it also reads keys and signatures. A file that cannot be opened gives an empty
// string, which the callers' size or content checks catch.
std::string ReadAll(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Finds the program through PATH, waits for it and gives its exit code, or -1 when it could not be
// started or was ended by a signal. Its error output is dropped.
int RunTool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The argument list must end in a null pointer. The other entries point into argv's strings,
  // which outlive the call.
  args.push_back(nullptr);
  pid_t pid;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawnp returns the error itself; pid is not set then, so there is no child to wait for.
  if (rc) return -1;
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The network service: records the requests; the test answers them.
class FakeNet : public IMObject {
 public:
  struct Req {
    std::u16string url;
    // The application's own result object: the test fills it and hands it back with MSG_NetReply.
    IData* rec;
  };
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_NetHttpGet) return nullptr;
    auto* r = MPARMPTR(MSGS_NetHttpGet*);
    reqs.push_back({r->url, r->result});
    return RtnU32(1);
  }
  // The fake is a member of the fixture, so a release through the slot must not delete it.
  void Release() override {}
  std::vector<Req> reqs;
};

// Takes the system slot while the updater is started, so that a quit is counted instead of carried
// out.
class SysProbe : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_SysQuit) ++quits;
    return nullptr;
  }
  void Release() override {}
  int quits = 0;
};

struct Shown {
  std::string title, url;
};
// Global because the dialog callbacks capture nothing; SetUp clears both for the next test.
std::vector<Shown> g_shown;
int g_asked = 0;

class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(shelltest::SettingsDir().empty());
    ASSERT_EQ(apptest::StartHeadless(), WINAPP_STARTED);
    saved_ = app::UpdateConfig();
    app::UpdateConfig().host = kHost;
    savedUi_ = app::UpdateDialogs();
    app::UpdateDialogs() = {[](const char16_t* t, const char16_t* u) {
                              g_shown.push_back({A(t), A(u)});
                            },
                            [](IMObject*) { ++g_asked; }};
    g_shown.clear();
    g_asked = 0;
    app_ = static_cast<CApplication*>(MakeApplication());
    ASSERT_NE(app_, nullptr);
    // After the start-up script, which may have loaded the real service.
    net_ = pgp[hWireLink];
    pgp[hWireLink] = &fake_;
    std::filesystem::remove_all(shelltest::SettingsDir() + "/update");
    auto* s = static_cast<SESSSETTINGS*>(pgp[hSessionMgr]->Msg(MSG_SessGetSettings, 0));
    ASSERT_NE(s, nullptr);
    // Differs from the news dates used below, so the first file read counts as fresh news.
    s->newsDate->StrSet(u"old");
  }
  void TearDown() override {
    pgp[hWireLink] = net_;
    app::UpdateConfig() = saved_;
    app::UpdateDialogs() = savedUi_;
    EndWinLib();
    shell::DropHost();
  }
  // Starts a check and answers its information file with text.
  void Check(const std::string& info) {
    size_t before = fake_.reqs.size();
    app_->Msg(MSG_SysStartUpdateCheck, 0);
    // A check asks for the information file first and for nothing else until that is answered.
    ASSERT_EQ(fake_.reqs.size(), before + 1);
    EXPECT_EQ(fake_.reqs.back().url, u"https://updates.example.org/info.txt");
    Answer(fake_.reqs.back().rec, MakeStr(U(info).c_str()));
  }
  void Answer(IData* rec, IStr* text) {
    // The result must be complete before the message goes out, because the application reads it
    // during the call.
    rec->DataSetError(0);
    rec->DataSetStr(text);
    app_->Msg(MSG_NetReply, MpPtr(rec));
  }
  // Puts another product's section with CurVersion=9999 first: a reader that ignored section names
  // would take any build for an outdated one.
  static std::string Info(const std::string& version, const std::string& url, const std::string& news,
                          const std::string& newsUrl = "https://updates.example.org/news.html") {
    return "[Other]\r\nCurVersion=9999\r\n*\r\n[Velmora8]\r\nNewsDate=" + news + "\r\nCurVersion=" + version +
           "\r\nWin32UpdateURL=" + url + "\r\nNewsURL=" + newsUrl + "\r\n*\r\n";
  }
  std::string UpdaterFile() const { return A(app::UpdaterPath()); }

  FakeNet fake_;
  IMObject* net_ = nullptr;
  CApplication* app_ = nullptr;
  app::UpdateSettings saved_;
  app::UpdateUi savedUi_{};
};

// The cases share one application and its stored news date, so their order matters: "d1" shows the
// news in the first case and is silent in the second. A new case needs a new date unless silence
// is what it tests.
TEST_F(UpdateCheck, OffersAndNewsByTheInformationFile) {
  const std::string exe = "https://updates.example.org/velmora-update.exe";
  struct Case {
    const char* what;
    std::string info;
    // Whether a file already lies at the updater's path; only its presence counts here.
    bool updaterThere;
    std::vector<std::string> shown;  // titles
    int asked;
    std::string download;  // URL requested, or empty
  };
  // Versions compare as text against build 0381: "381" is greater because '3' follows '0', and
  // "0381a" because it is longer with the same start.
  const Case cases[] = {
      {"same build: nothing, news once", Info("0381", exe, "d1"), true, {"Velmora v8 News"}, 0, ""},
      {"same news date again: silent", Info("0381", exe, "d1"), false, {}, 0, ""},
      {"an empty section ends at its \"*\" line: the next product's values are not ours",
       "[Velmora8]\r\n*\r\n[Other]\r\nNewsDate=o1\r\nCurVersion=9999\r\nWin32UpdateURL=" + exe +
           "\r\nNewsURL=https://updates.example.org/other.html\r\n*\r\n",
       false,
       {},
       0,
       ""},
      {"381 is newer by text; a page in capitals",
       Info("381", "https://updates.example.org/New.HTML", "d2"),
       false,
       {"New Program Update Available"},
       0,
       ""},
      {"0381a is newer: download, then news", Info("0381a", exe, "d3"), false, {"Velmora v8 News"}, 0, exe},
      {"downloaded before: ask, no news", Info("0382", exe, "d4"), true, {}, 1, ""},
      {"plain http is not followed",
       Info("0382", "http://updates.example.org/u.exe", "d5"),
       false,
       {"Velmora v8 News"},
       0,
       ""},
      {"another host is not followed",
       Info("0382", "https://evil.example/u.exe", "d6"),
       false,
       {"Velmora v8 News"},
       0,
       ""},
      {"a user part is not followed",
       Info("0382", "https://updates.example.org@evil.example/u.exe", "d7"),
       false,
       {"Velmora v8 News"},
       0,
       ""},
      {"news elsewhere is not shown",
       Info("0381", exe, "d8", "http://updates.example.org/news.html"),
       false,
       {},
       0,
       ""},
      {"no section: nothing", "[Other]\r\nCurVersion=9999\r\n*\r\n", false, {}, 0, ""},
  };
  for (const Case& c : cases) {
    g_shown.clear();
    g_asked = 0;
    std::filesystem::create_directories(shelltest::SettingsDir() + "/update");
    if (c.updaterThere)
      std::ofstream(UpdaterFile()) << "x";
    else
      std::filesystem::remove(UpdaterFile());
    // Check adds one request, the information file; a download makes it two.
    size_t before = fake_.reqs.size();
    Check(c.info);
    std::vector<std::string> titles;
    for (const Shown& s : g_shown) titles.push_back(s.title);
    EXPECT_EQ(titles, c.shown) << c.what;
    EXPECT_EQ(g_asked, c.asked) << c.what;
    if (c.download.empty()) {
      EXPECT_EQ(fake_.reqs.size(), before + 1) << c.what;
    } else {
      ASSERT_EQ(fake_.reqs.size(), before + 2) << c.what;
      EXPECT_EQ(A(fake_.reqs.back().url), c.download);
      // This download is never answered, so the test gives up the result object itself and forgets
      // the request.
      fake_.reqs.back().rec->Release();
      fake_.reqs.pop_back();
    }
  }
  // A build that is not newer deletes a leftover updater.
  std::ofstream(UpdaterFile()) << "x";
  // "0380" sorts before "0381", so this is no update.
  Check(Info("0380", exe, "d9"));
  EXPECT_FALSE(std::filesystem::exists(UpdaterFile()));
}

// The updater: kept only when signed by the publisher, and run by its
// verified bytes with "-update"; a file changed on disk is refused and
// deleted.
TEST_F(UpdateCheck, UpdaterRunsOnlyWhenSigned) {
  ASSERT_EQ(RunTool({"openssl", "version"}), 0)
      << "openssl is missing: the test command installs it (scripts/deps.sh)";
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/velmora-upd-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string d = tmpl, marker = d + "/ran";
  ASSERT_EQ(RunTool({"openssl", "genpkey", "-algorithm", "ed25519", "-out", d + "/key.pem"}), 0);
  ASSERT_EQ(RunTool({"openssl", "pkey", "-in", d + "/key.pem", "-pubout", "-outform", "DER", "-out",
                     d + "/pub.der"}),
            0);
  std::string der = ReadAll(d + "/pub.der");
  ASSERT_GE(der.size(), 32u);
  // The DER form of an Ed25519 public key ends in the 32 raw key bytes; what precedes them is only
  // the header.
  app::UpdateConfig().publisherKey.assign(der.end() - 32, der.end());
  // The script writes its arguments to the marker file, which shows both that it ran and what it
  // was given.
  const std::string program = "#!/bin/sh\necho \"$@\" > " + marker + "\n";
  std::ofstream(d + "/prog") << program;
  ASSERT_EQ(RunTool({"openssl", "pkeyutl", "-sign", "-inkey", d + "/key.pem", "-rawin", "-in", d + "/prog",
                     "-out", d + "/sig"}),
            0);
  const std::string signedFile = program + ReadAll(d + "/sig") + app::kUpdaterMagic;
  // 64 bytes of Ed25519 signature and 8 of the closing mark.
  ASSERT_EQ(signedFile.size(), program.size() + 72);

  const std::string exe = "https://updates.example.org/velmora-update.exe";
  // Plays a whole download. The old file goes first, since with an updater in place the
  // application would ask instead of fetching.
  auto download = [&](const std::string& bytes) {
    std::filesystem::remove(UpdaterFile());
    Check(Info("0382", exe, "n"));
    ASSERT_EQ(A(fake_.reqs.back().url), exe);
    IData* rec = fake_.reqs.back().rec;
    IArray* a = MakeArray(256);
    a->ArAppend(bytes.data(), static_cast<uint32_t>(bytes.size()));
    rec->DataSetError(0);
    rec->DataSetArray(a);
    app_->Msg(MSG_NetReply, MpPtr(rec));
  };
  // Signed by another key, or cut short: not kept.
  std::string forged = signedFile;
  // Turns the 'b' of "#!/bin/sh" into 'c': length, signature and closing mark stay as they were,
  // and only the signed content differs.
  forged[3] ^= 1;
  download(forged);
  EXPECT_FALSE(std::filesystem::exists(UpdaterFile()));
  download(program);
  EXPECT_FALSE(std::filesystem::exists(UpdaterFile()));
  // Signed: kept, private.
  download(signedFile);
  ASSERT_TRUE(std::filesystem::exists(UpdaterFile()));
  struct stat st {};
  stat(UpdaterFile().c_str(), &st);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  stat((shelltest::SettingsDir() + "/update").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  SysProbe sys;
  IMObject* oldSys = pgp[hSystemM];
  pgp[hSystemM] = &sys;
  // "Later" does nothing; "Yes" posts the start to the main queue.
  MSGS_DlgResult later{2, nullptr, nullptr}, yes{1, nullptr, nullptr};
  app_->Msg(MSG_DlgResult, MpPtr(&later));
  app_->Msg(MSG_DlgResult, MpPtr(&yes));
  // A changed file is refused and deleted.
  std::string onDisk = ReadAll(UpdaterFile());
  // Swaps the script but keeps the old signature and closing mark, so only a check made again at
  // the start can notice.
  std::ofstream(UpdaterFile(), std::ios::binary)
      << "#!/bin/sh\necho evil > " + marker + "\n" + onDisk.substr(program.size());
  app_->Msg(MSG_AppRunUpdater, 0);
  EXPECT_FALSE(std::filesystem::exists(UpdaterFile()));
  EXPECT_EQ(sys.quits, 0);
  // The signed one runs with "-update", and the program quits.
  std::ofstream(UpdaterFile(), std::ios::binary) << signedFile;
  // The refused file was deleted, so this one is new and has default permissions; the mode is set
  // back to what the download gave.
  chmod(UpdaterFile().c_str(), 0600);
  app_->Msg(MSG_AppRunUpdater, 0);
  EXPECT_EQ(sys.quits, 1);
  // The updater is a process of its own, so its marker appears some time after the call returns.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The shell creates the marker before echo writes to it, so its existence alone does not mean
  // the text is there.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadAll(marker), "-update\n");
  // The probe is a local object and must leave the slot before it goes out of scope.
  pgp[hSystemM] = oldSys;
  std::filesystem::remove_all(d);
}

// Scheme and host match in either case, the host must match as a whole, and the port may be absent
// or 443. A user part or a space refuses the address.
TEST(UpdateUrls, OnlyHttpsOnTheHost) {
  struct Case {
    const char16_t* url;
    bool ok;
  };
  const Case cases[] = {
      {u"https://updates.example.org/a.exe", true},
      {u"HTTPS://Updates.Example.org/x", true},
      {u"https://updates.example.org:443/x", true},
      {u"https://updates.example.org", true},
      {u"http://updates.example.org/x", false},
      {u"https://updates.example.org:8443/x", false},
      {u"https://updates.example.org.evil/x", false},
      {u"https://a@updates.example.org/x", false},
      {u"https://updates.example.org/a b", false},
      {u"file:///etc/passwd", false},
      {u"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(app::UpdateUrlAllowed(c.url, kHost), c.ok) << A(c.url);
  // With no host configured, even a well-formed https address is refused.
  EXPECT_FALSE(app::UpdateUrlAllowed(u"https://x/y", u""));
}

}  // namespace

}  // namespace update_check_test
