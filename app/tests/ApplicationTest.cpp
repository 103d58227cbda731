// The application object on the headless back end: what it answers, the
// order of its start-up steps, and the launcher's slots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Application.h"
#include "shell/HostImpl.h"
#include "shell/tests/SettingsDirImpl.h"
#include "tarnc/PackMgr.h"
#include "tarnw.h"

namespace {

// The command manager's keyword record, as the application sends it.
struct ADDCMD {
  const char16_t* keyword;
  IMObject* (*starter)();
};

// A stand-in that records the messages it gets and what slot 0 held then.
class Probe : public IMObject {
 public:
  struct Got {
    MSGID id;
    MPPTR mp;
    IMObject* app;
    const void* first;  // the record's first pointer, for records read later
  };
  std::vector<Got> got;
  bool released = false;
  ADDCMD added{};
  void* Msg(MSGDISPATCH) override {
    const bool record = idMsg == MSG_PackAddMem || idMsg == 15363;
    got.push_back(
        {idMsg, mp, pgp[hApplication], record && mp ? *reinterpret_cast<const void* const*>(mp) : nullptr});
    if (idMsg == 15363 && mp && !added.keyword) added = *reinterpret_cast<const ADDCMD*>(mp);
    return nullptr;
  }
  void Release() override { released = true; }
  const Got* Find(MSGID id) const {
    for (const Got& g : got)
      if (g.id == id) return &g;
    return nullptr;
  }
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(shelltest::SettingsDir().empty());
    GetGPAdr();
    InitGPPtrs();
    app::StoreLauncherSlots();
    app::ResetStartupFailed();
    shell::SetHost(wplat::MakeHeadlessPlatform());
    ASSERT_EQ(InitWinLib(nullptr, nullptr, nullptr, 0, app::kProgramName), WINAPP_STARTED);
  }
  void TearDown() override {
    for (auto it = borrowed.rbegin(); it != borrowed.rend(); ++it) pgp[it->first] = it->second;
    EndWinLib();
    shell::DropHost();
  }
  void Put(uint32_t slot, IMObject* obj) {
    borrowed.emplace_back(slot, pgp[slot]);
    pgp[slot] = obj;
  }
  std::vector<std::pair<uint32_t, IMObject*>> borrowed;
};

TEST_F(ApplicationTest, AnswersItsVersionQueriesAndNothingElse) {
  IApplication* a = MakeApplication();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pgp[hApplication], a);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(a->Msg(MSG_SysGetVersionText, 0))),
            u"8.0 beta build 0381");
  // The build date alone is 8-bit text.
  EXPECT_STREQ(static_cast<const char*>(a->Msg(MSG_SysGetBuildDate, 0)), "May 11 2017");
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(a->Msg(MSG_SysGetProgramName, 0))), u"velmora");
  const MSGID quiet[] = {MSG_SysStartUpdateCheck,
                         17263,
                         33982,
                         MSG_AppRunUpdater,
                         MSG_SysShutdown,
                         0x610A,
                         2305,
                         2346,
                         16641,
                         16646,
                         2335,
                         16645,
                         16644,
                         16652,
                         0,
                         0xFFFFFFFFu};
  for (MSGID id : quiet) EXPECT_EQ(a->Msg(id, 0), nullptr) << "id " << id;
  for (int i = 0; i < CApplication::kUpdateTexts; ++i) {
    IStr* s = static_cast<CApplication*>(a)->UpdateText(i);
    ASSERT_NE(s, nullptr) << i;
    EXPECT_EQ(s->StrLen(), 0u) << i;
  }
}

// The libraries it starts already find it in slot 0, and the session is read
// before it may be written.
TEST_F(ApplicationTest, StartsInOrderWithItselfInSlotZero) {
  Probe packs, session, commands;
  Put(hPackMgr, &packs);
  Put(hSessionMgr, &session);
  Put(hCmdMgr, &commands);
  IApplication* a = MakeApplication();
  ASSERT_NE(a, nullptr);

  const Probe::Got* pack = packs.Find(MSG_PackAddMem);
  ASSERT_NE(pack, nullptr) << "the built-in pack is registered";
  EXPECT_EQ(pack->app, a);
  uint32_t size = 0;
  const uint8_t* builtin = PackBuiltin(&size);
  EXPECT_EQ(pack->first, builtin);

  // The session is read and may then be written, before the start-up script
  // asks it anything.
  ASSERT_GE(session.got.size(), 2u);
  EXPECT_EQ(session.got[0].id, static_cast<MSGID>(MSG_SessLoad));
  EXPECT_EQ(session.got[1].id, static_cast<MSGID>(MSG_SessAllowSave));
  for (const Probe::Got& g : session.got) EXPECT_EQ(g.app, a);

  // Its own keyword comes first; the plug-ins the start-up script loads add
  // theirs after it.
  ASSERT_GE(commands.got.size(), 1u);
  EXPECT_EQ(commands.got[0].id, 15363u);
  const ADDCMD* add = &commands.added;
  EXPECT_EQ(std::u16string(add->keyword), u"TEST");
  ASSERT_NE(add->starter, nullptr);
  // The keyword's starter makes nothing and answers "already done".
  EXPECT_EQ(reinterpret_cast<uintptr_t>(add->starter()), 1u);
  EXPECT_EQ(add->starter, &StartCmdTest);

  // Going, it releases the command manager first.
  pgp[hApplication] = nullptr;
  a->Release();
  EXPECT_TRUE(commands.released);
  EXPECT_EQ(pgp[hCmdMgr], nullptr);
}

// Without a manager of its own making, the application starts the engine's
// command manager, and the keyword "TEST" runs through it in any case.
TEST_F(ApplicationTest, StartsTheCommandManagerWithTheTestKeyword) {
  ASSERT_EQ(pgp[hCmdMgr], nullptr);
  IApplication* a = MakeApplication();
  ASSERT_NE(a, nullptr);
  IMObject* cmds = pgp[hCmdMgr];
  ASSERT_NE(cmds, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(cmds->Msg(15360, MpPtr(u"test"))), 1u);
  EXPECT_EQ(cmds->Msg(15360, MpPtr(u"NOSUCHKEYWORD")), nullptr);
  pgp[hApplication] = nullptr;
  a->Release();
  EXPECT_EQ(pgp[hCmdMgr], nullptr);
}

TEST_F(ApplicationTest, LauncherSlots) {
  const auto* desc = reinterpret_cast<const APPDESC*>(pgp[pAppFlags]);
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->flags, 0x1000u);
  EXPECT_EQ(std::u16string(desc->programName), u"velmora");
  EXPECT_EQ(std::u16string(desc->sectionTag), u"[Velmora8]");
  struct {
    uint32_t slot;
    std::u16string text;
  } const cases[] = {{pAppName, u"velmora"}, {pAppFolder, u"/Velmora8"}, {pAppFolderBs, u"\\Velmora8"}};
  for (const auto& c : cases)
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(pgp[c.slot])), c.text) << c.slot;
  // The system object's product test reads the flag word.
  IMObject* sys = pgp[hSystemM];
  ASSERT_NE(sys, nullptr);
  EXPECT_TRUE(AsBool(sys->Msg(MSG_SysTestProductFlags, 0x1000)));
  EXPECT_FALSE(AsBool(sys->Msg(MSG_SysTestProductFlags, 0x2000)));
}

// Keys held while the program starts come from the back end, for the window
// manager and the system object alike: Ctrl leaves the session file unread.
TEST(ApplicationStart, KeysHeldAtStart) {
  ASSERT_FALSE(shelltest::SettingsDir().empty());
  {
    std::FILE* f = std::fopen((shelltest::SettingsDir() + "/session.ini").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("TEXTHEIGHT=25\nEND\n", f);
    std::fclose(f);
  }
  const struct {
    const char* name;
    uint32_t vk;
    bool ctrl, shift;
  } cases[] = {
      {"nothing held", 0, false, false},
      {"Ctrl held", wplat::kVkLControl, true, false},
      {"Shift held", wplat::kVkLShift, false, true},
  };
  for (const auto& c : cases) {
    GetGPAdr();
    InitGPPtrs();
    app::StoreLauncherSlots();
    app::ResetStartupFailed();
    auto host = wplat::MakeHeadlessPlatform();
    if (c.vk) host->InjectKey(c.vk, true);
    shell::SetHost(std::move(host));
    ASSERT_EQ(InitWinLib(nullptr, nullptr, nullptr, 0, app::kProgramName), WINAPP_STARTED);
    ASSERT_NE(MakeApplication(), nullptr) << c.name;
    IMObject* wm = pgp[hWinMgr];
    IMObject* sys = pgp[hSystemM];
    EXPECT_EQ(AsBool(wm->Msg(MSG_WMgrIsCtrlDown, 0)), c.ctrl) << c.name;
    EXPECT_EQ(AsBool(wm->Msg(MSG_WMgrIsShiftDown, 0)), c.shift) << c.name;
    EXPECT_EQ(AsBool(sys->Msg(MSG_SysCtrlDown, 0)), c.ctrl) << c.name;
    EXPECT_EQ(AsBool(sys->Msg(MSG_SysShiftDown, 0)), c.shift) << c.name;
    const auto* set = static_cast<const SESSSETTINGS*>(pgp[hSessionMgr]->Msg(MSG_SessGetSettings, 0));
    EXPECT_EQ(set->textHeight, c.ctrl ? 18 : 25) << c.name;
    // Nothing written back, so that each case starts from the same file.
    const_cast<SESSSETTINGS*>(set)->noSave = 1;
    EndWinLib();
    shell::DropHost();
  }
  std::remove((shelltest::SettingsDir() + "/session.ini").c_str());
}

}  // namespace
