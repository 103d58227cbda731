// The second start hands its first argument to the running instance, which
// opens it through the document manager.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "ShellFixtureImpl.h"
#include "shell/HandOffImpl.h"
#include "shell/PeersImpl.h"

using namespace shelltest;

namespace {

class HandOff : public ShellTest {
 protected:
  std::string runtime;
  std::u16string program;
  Recorder docs;
  std::vector<std::u16string> opened;

  void SetUp() override {
    char tmpl[] = "/tmp/velmora-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);  // mode 0700
    runtime = tmpl;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string name = "velmoratest" + std::to_string(getpid());
    program.assign(name.begin(), name.end());
    ShellTest::SetUp();
    docs.answer = [this](MSGID id, MPPTR mp) -> void* {
      if (id == shell::MSG_DMgrOpenDoc) {
        const auto* rec = reinterpret_cast<const char16_t* const*>(mp);
        opened.emplace_back(rec[0]);
        EXPECT_EQ(rec[1], nullptr);
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(mp)[4], 1u);
      }
      return nullptr;
    };
    Put(hDocMgr, &docs);
  }
  void TearDown() override {
    shell::StopHandOff();
    ShellTest::TearDown();
    // The socket folder and the runtime folder, made for this test only.
    const std::string sub = runtime + "/" + std::string(program.begin(), program.end());
    ::unlink((sub + "/instance").c_str());
    ::rmdir(sub.c_str());
    ::rmdir(runtime.c_str());
  }

  bool Hand(const std::vector<std::u16string>& args) {
    auto result = std::async(std::launch::async, [&] { return shell::HandOffToRunning(program, args); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < until) {
      wplat::Event e;
      while (plat->WaitEvent(&e, 0)) shell::DispatchOne(e);
    }
    const bool took = result.get();
    wplat::Event e;
    while (plat->WaitEvent(&e, 0)) shell::DispatchOne(e);
    return took;
  }
};

TEST_F(HandOff, FirstArgumentReachesTheRunningInstance) {
  // Nobody listens yet: the second start goes on as a new instance.
  EXPECT_FALSE(Hand({u"velmora", u"/tmp/early.vmdwg"}));
  ASSERT_TRUE(shell::ListenForHandOff(program));
  EXPECT_FALSE(shell::ListenForHandOff(program));  // one listener per program

  struct Case {
    std::vector<std::u16string> args;
    bool took;
    std::u16string opens;
  };
  const Case cases[] = {
      {{u"velmora"}, false, u""},
      {{u"velmora", u"/tmp/a b.vmdwg", u"/tmp/second.vmdwg"}, true, u"/tmp/a b.vmdwg"},
      {{u"velmora", u"--platform=headless", u"/tmp/c.vmdwg"}, true, u"/tmp/c.vmdwg"},
      {{u"velmora", u"/tmp/\u00e9t\u00e9;rm -rf ~.vmdwg"}, true, u"/tmp/\u00e9t\u00e9;rm -rf ~.vmdwg"},
  };
  for (const Case& c : cases) {
    opened.clear();
    EXPECT_EQ(Hand(c.args), c.took) << c.args.size();
    if (c.took) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], c.opens);
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
}

}  // namespace
