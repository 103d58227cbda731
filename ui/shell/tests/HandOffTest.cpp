// The second start hands its first argument to the running instance, which
// opens it through the document manager.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include "PythonPeer.h"
#include "shell/HandOffImpl.h"
#include "shell/ShellSessionImpl.h"
#include "tarnw/PlatformInstance.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace hand_off_test {

using namespace shelltest;

namespace {

class HandOff : public ShellTest {
 protected:
  std::string runtime;
  std::u16string program;
  MRef<IMObject> docs;
  Recorder owner;  // the owner of the one registered drawing type
  Recorder doc;    // what it answers for a document it opened
  std::vector<std::u16string> opened;
  std::string display;

  void SetUp() override {
    char tmpl[] = "/tmp/velmora-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);  // mode 0700
    runtime = tmpl;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Every start of these tests is on one display: the headless one.
    if (const char* d = getenv("DISPLAY")) display = d;
    unsetenv("DISPLAY");
    const std::string name = "velmoratest" + std::to_string(getpid());
    program.assign(name.begin(), name.end());
    ShellTest::SetUp();
    // The document manager itself, with one drawing type whose owner notes
    // what it is asked to open (where no such file exists it is asked to
    // create); a file whose name holds "refused" it cannot read.
    // The manager takes its slot as it is made; the slot's holder comes back
    // at the end.
    Put(hDocMgr, pgp[hDocMgr]);
    docs = MRef<IMObject>(MakeDocMgr());
    ASSERT_TRUE(docs);
    owner.answer = [this](MSGID id, MPPTR mp) -> void* {
      if (id != MSG_DMgrOwnerCreate && id != MSG_DMgrOwnerOpen) return nullptr;
      const auto* rec = reinterpret_cast<const char16_t* const*>(mp);
      opened.emplace_back(rec[0]);
      EXPECT_EQ(rec[1], nullptr);
      if (id != MSG_DMgrOwnerOpen || opened.back().find(u"refused") == std::u16string::npos) return &doc;
      const auto* o = reinterpret_cast<const MSGS_DMgrOwnerOpen*>(mp);
      const std::u16string why = u"Cannot open " + opened.back() + u": it is not a drawing.";
      if (o->failure && o->failureUnits > why.size())
        std::copy(why.c_str(), why.c_str() + why.size() + 1, o->failure);
      return nullptr;
    };
    MSGS_DMgrAddDocType type{&owner, u".vmdwg", u"Drawings", u"Velmora", u"Drawings (.vmdwg)", 0};
    docs->Msg(MSG_DMgrAddDocType, MpPtr(&type));
  }
  void TearDown() override {
    shell::StopHandOff();
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    docs = MRef<IMObject>();
    ShellTest::TearDown();
    // The socket folder and the runtime folder, made for this test only.
    const std::string sub = runtime + "/" + std::string(program.begin(), program.end());
    ::unlink((sub + "/instance.headless").c_str());
    ::unlink((runtime + "/refused.vmdwg").c_str());
    ::rmdir(sub.c_str());
    ::rmdir(runtime.c_str());
  }

  wplat::HandOffAnswer Hand(const std::vector<std::u16string>& args) {
    auto result = std::async(std::launch::async, [&] { return shell::HandOffToRunning(program, args); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < until) {
      wplat::Event e;
      while (plat->WaitEvent(&e, 0)) shell::DispatchOne(e);
    }
    const wplat::HandOffAnswer answer = result.get();
    wplat::Event e;
    while (plat->WaitEvent(&e, 0)) shell::DispatchOne(e);
    return answer;
  }
};

TEST_F(HandOff, FirstArgumentReachesTheRunningInstance) {
  // Nobody listens yet: the second start goes on as a new instance.
  EXPECT_EQ(Hand({u"velmora", u"/tmp/early.vmdwg"}).result, wplat::HandOffAnswer::kNoInstance);
  ASSERT_TRUE(shell::ListenForHandOff(program, "headless"));
  EXPECT_FALSE(shell::ListenForHandOff(program, "headless"));  // one listener per program and display
  // A drawing on disk that the owner cannot read.
  const std::string refused = runtime + "/refused.vmdwg";
  std::ofstream(refused, std::ios::binary) << "\x89PNG\r\n";
  const std::u16string refusedName(refused.begin(), refused.end());

  using A = wplat::HandOffAnswer;
  struct Case {
    std::vector<std::u16string> args;
    A::Result result;
    std::u16string opens;   // what the owner was asked to open, if anything
    std::u16string reason;  // what the second start is told (a part of it)
  };
  const Case cases[] = {
      {{u"velmora"}, A::kNoInstance, u"", u""},
      {{u"velmora", u"/tmp/a b.vmdwg", u"/tmp/second.vmdwg"}, A::kTaken, u"/tmp/a b.vmdwg", u""},
      {{u"velmora", u"--platform=headless", u"/tmp/c.vmdwg"}, A::kTaken, u"/tmp/c.vmdwg", u""},
      {{u"velmora", u"/tmp/\u00e9t\u00e9;rm -rf ~.vmdwg"},
       A::kTaken,
       u"/tmp/\u00e9t\u00e9;rm -rf ~.vmdwg",
       u""},
      {{u"velmora", refusedName},
       A::kRefused,
       refusedName,
       u"Cannot open " + refusedName + u": it is not a drawing."},
      {{u"velmora", u"/etc/passwd"},
       A::kRefused,
       u"",
       u"Cannot open /etc/passwd: it is not a drawing (drawings are files named *.vmdwg)."},
      {{u"velmora", u"/tmp"}, A::kRefused, u"", u"Cannot open /tmp: it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args.back().begin(), c.args.back().end()));
    opened.clear();
    const wplat::HandOffAnswer answer = Hand(c.args);
    EXPECT_EQ(answer.result, c.result);
    EXPECT_EQ(answer.reason.substr(0, c.reason.size()), c.reason);
    if (!c.opens.empty()) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], c.opens);
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
}

// Names written straight onto the socket by another process of the same
// user (python3): only absolute paths of a registered drawing type reach the
// document manager; relative names, path macros, options and other files do
// not.
TEST_F(HandOff, OnlyAbsolutePathsOfDrawingsAreOpened) {
  ASSERT_TRUE(shell::ListenForHandOff(program, "headless"));
  const std::string socket =
      wplat::InstanceSocketPath(std::string(program.begin(), program.end()), "headless", nullptr);
  ASSERT_FALSE(socket.empty());
  const char* client = R"(
import socket, struct, sys
path, name = sys.stdin.read().split("\n", 1)
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(path)
data = name.encode("utf-16-le")
s.sendall(struct.pack("<I", len(data)) + data)
s.settimeout(30)
try:
    print(len(s.recv(1)))
except (socket.timeout, ConnectionResetError):
    print(0)
)";
  struct Case {
    std::u16string name;
    bool opens;
  } const cases[] = {
      {u"/tmp/plan.vmdwg", true},      {u"/tmp/PLAN.VMDWG", true},        {u"plan.vmdwg", false},
      {u"../plan.vmdwg", false},       {u"%Documents/plan.vmdwg", false}, {u"~/plan.vmdwg", false},
      {u"--platform=headless", false}, {u"/etc/passwd", false},           {u"/tmp/plan.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    opened.clear();
    std::string input = socket + "\n";
    for (char16_t u : c.name) input += static_cast<char>(u);  // ASCII names
    auto sent = std::async(std::launch::async, [&] {
      std::string out, err;
      return vtest::RunPython(client, input, &out, &err, "python3 writes onto the hand-off socket") ? out
                                                                                                    : err;
    });
    while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
      wplat::Event e;
      while (plat->WaitEvent(&e, 0)) shell::DispatchOne(e);
    }
    const std::string answer = sent.get();
    EXPECT_TRUE(answer == "0\n" || answer == "1\n") << answer;
    wplat::Event e;
    while (plat->WaitEvent(&e, 0)) shell::DispatchOne(e);
    if (c.opens) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], c.name);
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
}

}  // namespace

}  // namespace hand_off_test
