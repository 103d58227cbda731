#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "platform/tests/TestSupport.h"
#include "services/plugins/XPMgrFoldersImpl.h"
#include "tarnc.h"
#include "tarnc/PlatModule.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kProbeId = 4200;  // the test plug-in's module id
constexpr uint32_t kCipherBoxId = 4112;
constexpr MSGID kProbeBroadcast = MSGC_XP | 0xF0;

std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::string A(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

std::string PluginDir() {
  const char* dir = std::getenv("VELMORA_PLUGIN_DIR");
  return dir && *dir ? dir : VELMORA_PLUGIN_DIR;
}

// Keeps the log lines that reach it and loads modules, as the system object
// does.
class LogSystem : public IMObject {
 public:
  std::vector<std::string> lines;
  int loads = 0;
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_LogLine: {
        const auto* r = MPARMPTR(const MSGS_LogLine*);
        lines.push_back(A(r->text) + (r->text2 ? A(r->text2) : ""));
        return nullptr;
      }
      case MSG_SysLoadLibrary: {
        ++loads;
        vplat::Module m;
        return m.Open(A(MPARMPTR(const char16_t*))) ? m.Detach() : nullptr;
      }
      case MSG_SysFreeLibrary:
        vplat::CloseModule(MPARMPTR(void*));
        return nullptr;
    }
    return nullptr;
  }
  bool Has(const std::string& part) const {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

// A plug-in object made in this program, recording what it is sent.
class FakePlugin : public CDbObject {
 public:
  FakePlugin(uint32_t id, void* answer, std::vector<std::string>* calls)
      : CDbObject(GPObj(hXPList), id), m_answer(answer), m_calls(calls) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbOType) return RtnU32(DBOT_LISTED | 1);  // enumerators list it
    if ((idMsg & MSGC_MASK) != MSGC_XP) MSGFWDBASE(CDbObject);
    std::string call = std::to_string(DbId()) + ":" + std::to_string(idMsg - MSGC_XP);
    if (idMsg == MSG_XPQuery) {
      auto* r = MPARMPTR(MSGS_XPQuery*);
      call += "(" + std::to_string(reinterpret_cast<uintptr_t>(r->p1)) + ")";
      r->p1 = nullptr;  // a copy: the next object still sees the caller's values
    } else {
      call += mp ? "(arg)" : "";
    }
    m_calls->push_back(call);
    return m_answer;
  }

 private:
  void* m_answer;
  std::vector<std::string>* m_calls;
};

class XPMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    pgp[hSystemM] = &m_sys;
    MakeMasterLists();
    pgp[hCurCmd] = pgp[hRootCmd] = reinterpret_cast<IMObject*>(&m_sys);
    m_mgr = MakeXPMgr();
    ASSERT_NE(m_mgr, nullptr);
  }
  void TearDown() override {
    EndManager();
    FreeMasterLists();
    xpmgr::SetPluginFoldersForTest({});
    pgp[hSystemM] = nullptr;
    if (!m_temp.empty()) {
      std::error_code ec;
      fs::permissions(m_temp, fs::perms::owner_all, ec);
      fs::remove_all(m_temp, ec);
    }
    InitGPPtrs();
  }
  void EndManager() {
    if (m_mgr) m_mgr->Release();
    m_mgr = nullptr;
  }

  int32_t RegisterBase(uint32_t id) { return AsInt(m_mgr->Msg(MSG_XPRegisterBase, MpU32(id))); }
  void* Load(const std::u16string& path, uint32_t flags = XPLOAD_FILE) {
    MSGS_XPLoad r{path.c_str(), flags};
    return m_mgr->Msg(MSG_XPLoad, MpPtr(&r));
  }
  void* Load(const std::string& path, uint32_t flags = XPLOAD_FILE) { return Load(U(path), flags); }
  IDbObject* Find(uint32_t id) { return static_cast<IDbObject*>(m_mgr->Msg(MSG_XPFind, MpU32(id))); }
  bool Query(uintptr_t p1) {
    MSGS_XPQuery r{reinterpret_cast<void*>(p1), nullptr};
    return AsBool(m_mgr->Msg(MSG_XPQuery, MpPtr(&r)));
  }

  // A plug-in folder of the test's own, holding a copy of the test plug-in.
  std::string MakeTempPluginDir() {
    // Where no other user may write: the system's temporary folder would
    // make every plug-in in it unsafe.
    std::string name = vtest::PrivateTempParent() + "/xpmgrXXXXXX";
    EXPECT_NE(::mkdtemp(name.data()), nullptr);
    m_temp = name;
    fs::create_directory(m_temp + "/plugins");
    fs::create_directory(m_temp + "/other");
    fs::permissions(m_temp + "/plugins", fs::perms(0755));
    for (const char* folder : {"/plugins/", "/other/"}) {
      fs::copy_file(PluginDir() + "/XPTestProbe.xp", m_temp + folder + "XPTestProbe.xp");
      fs::permissions(m_temp + folder + "XPTestProbe.xp", fs::perms(0755));
    }
    xpmgr::SetPluginFoldersForTest({m_temp + "/plugins"});
    return m_temp;
  }

  LogSystem m_sys;
  IXPMgr* m_mgr = nullptr;
  std::string m_temp;
};

TEST_F(XPMgrTest, RegistersItselfAndClearsTheCommandSlots) {
  EXPECT_EQ(pgp[hXPMgr], m_mgr);
  EXPECT_EQ(pgp[hCurCmd], nullptr);
  EXPECT_EQ(pgp[hRootCmd], nullptr);
  EndManager();
  EXPECT_EQ(pgp[hXPMgr], nullptr);
}

// Slots are given in the order ids are first asked for, and an id keeps its
// slot; ids below 16 are the framework's own tables.
TEST_F(XPMgrTest, ModuleSlots) {
  struct Case {
    uint32_t id;
    int32_t slot;
  };
  const Case cases[] = {
      {3, 3},   {4096, 16}, {4101, 17}, {4096, 16}, {0, 0},           {15, 15},
      {16, 18}, {4112, 19}, {16, 18},   {4101, 17}, {0xFFFFFFFF, 20},
  };
  for (const Case& c : cases) EXPECT_EQ(RegisterBase(c.id), c.slot) << "id " << c.id;
}

TEST_F(XPMgrTest, AFullSlotTableAnswersNoSlot) {
  for (uint32_t i = 0; i < XP_SLOT_COUNT; ++i) ASSERT_EQ(RegisterBase(5000 + i), int32_t(16 + i));
  EXPECT_EQ(RegisterBase(9999), XP_NO_SLOT);
  EXPECT_EQ(AsU32(m_mgr->Msg(MSG_XPRegisterBase, MpU32(9999))), 0xFFFFFFFFu);
  EXPECT_EQ(RegisterBase(5000 + 239), 255);
  // A new manager starts with an empty table.
  EndManager();
  m_mgr = MakeXPMgr();
  EXPECT_EQ(RegisterBase(9999), 16);
}

TEST_F(XPMgrTest, NoticeAndBuildDate) {
  const std::string notice = A(static_cast<const char16_t*>(m_mgr->Msg(MSG_XPGetNotice, 0)));
  EXPECT_NE(notice.find("version "), std::string::npos) << notice;
  // The library's date is its compile's: the day this test was compiled, or
  // the day before when the build ran past midnight.
  const std::string built = A(static_cast<const char16_t*>(m_mgr->Msg(MSG_XPGetBuildDate, 0)));
  std::tm day{};
  std::istringstream(__DATE__) >> std::get_time(&day, "%b %d %Y");
  day.tm_mday -= 1;
  day.tm_isdst = -1;
  std::mktime(&day);
  char before[16] = {};
  std::strftime(before, sizeof before, "%b %e %Y", &day);
  EXPECT_TRUE(built == __DATE__ || built == before) << built << " against " << __DATE__ << " or " << before;
}

// The test plug-in binds itself while it is loaded by name from the plug-in
// folder, and goes with the manager.
TEST_F(XPMgrTest, LoadsAPluginThatBindsItself) {
  void* module = Load(u"XPTestProbe.xp");
  ASSERT_NE(module, nullptr) << (m_sys.lines.empty() ? "" : m_sys.lines.back());
  EXPECT_TRUE(m_sys.Has("Loading .xp file: XPTestProbe.xp"));

  IDbObject* probe = Find(kProbeId);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->DbId(), kProbeId);
  EXPECT_EQ(probe->DbParent(), GPObj<IDbObject>(hXPList));
  auto slot = reinterpret_cast<int32_t (*)()>(dlsym(module, "XPTestProbeSlot"));
  auto broadcasts = reinterpret_cast<int32_t (*)()>(dlsym(module, "XPTestProbeBroadcasts"));
  ASSERT_TRUE(slot && broadcasts);
  EXPECT_EQ(slot(), 16);
  EXPECT_EQ(RegisterBase(kProbeId), 16);

  EXPECT_TRUE(Query(kProbeId));
  EXPECT_FALSE(Query(1));
  const int32_t before = broadcasts();
  m_mgr->Msg(MSG_XPBroadcast, MpU32(kProbeBroadcast));
  EXPECT_EQ(broadcasts(), before + 1);

  EndManager();
  EXPECT_EQ(GPObj<IDbObject>(hXPList)->DbFirstSL(), nullptr);
}

TEST_F(XPMgrTest, LoadsTheCipherServiceByName) {
  ASSERT_EQ(pgp[hCipherBox], nullptr);
  ASSERT_NE(Load(u"CipherBox.xp"), nullptr) << (m_sys.lines.empty() ? "" : m_sys.lines.back());
  IMObject* service = pgp[hCipherBox];
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(Find(kCipherBoxId), service);
  // The plug-in asked for its slot while it loaded: its id has the first one.
  EXPECT_EQ(RegisterBase(kCipherBoxId), 16);
  EXPECT_EQ(RegisterBase(kProbeId), 17);
  EXPECT_EQ(Find(4109), nullptr);  // no network plug-in
  EndManager();
  EXPECT_EQ(pgp[hCipherBox], nullptr);
}

// What a folder walk reports besides files is not loaded.
TEST_F(XPMgrTest, OnlyFilesAreLoaded) {
  const std::string probe = PluginDir() + "/XPTestProbe.xp";
  for (uint32_t flags : {uint32_t{XPLOAD_FOLDER}, 0x20u, 0x0u, 0x10u | XPLOAD_FOLDER}) {
    EXPECT_EQ(Load(probe, flags), nullptr) << flags;
    EXPECT_EQ(Load(PluginDir(), flags), nullptr) << flags;
  }
  EXPECT_EQ(Find(kProbeId), nullptr);
  EXPECT_TRUE(m_sys.lines.empty());
  EXPECT_EQ(m_mgr->Msg(MSG_XPLoad, 0), nullptr);
}

TEST_F(XPMgrTest, LoadsByPathInsideThePluginFolder) {
  const std::string dir = MakeTempPluginDir();
  ASSERT_NE(Load(dir + "/plugins/XPTestProbe.xp"), nullptr)
      << (m_sys.lines.empty() ? "" : m_sys.lines.back());
  EXPECT_NE(Find(kProbeId), nullptr);
}

// A script names the folder to load from: only the plug-in folder counts,
// and a file or folder that others may write is refused. Each refusal is
// logged with its reason.
TEST_F(XPMgrTest, RefusesModulesFromElsewhereOrUnsafe) {
  const std::string dir = MakeTempPluginDir();
  struct Case {
    const char* name;
    std::string path;
    void (*prepare)(const std::string& dir);
    const char* reason;
  };
  const Case cases[] = {
      {"another folder", dir + "/other/XPTestProbe.xp", nullptr, "not in the plug-in folder"},
      {"out through ..", dir + "/plugins/../other/XPTestProbe.xp", nullptr, "not in the plug-in folder"},
      {"a missing name", "Missing.xp", nullptr, "not in the plug-in folder"},
      {"not a plug-in", dir + "/plugins/notes.txt",
       [](const std::string& d) { fs::copy_file(d + "/plugins/XPTestProbe.xp", d + "/plugins/notes.txt"); },
       "not an .xp file"},
      {"a group-writable file", dir + "/plugins/XPTestProbe.xp",
       [](const std::string& d) { fs::permissions(d + "/plugins/XPTestProbe.xp", fs::perms(0775)); },
       "writable by group or others"},
      {"a world-writable folder", "XPTestProbe.xp",
       [](const std::string& d) {
         fs::permissions(d + "/plugins/XPTestProbe.xp", fs::perms(0755));
         fs::permissions(d + "/plugins", fs::perms(0757));
       },
       "writable by group or others"},
      {"a group-writable folder further up", "XPTestProbe.xp",
       [](const std::string& d) {
         fs::permissions(d + "/plugins", fs::perms(0755));
         fs::permissions(d, fs::perms(0775));
       },
       "is writable by group or others (mode 0775)"},
      {"a link to a safe file elsewhere", "Away.xp",
       [](const std::string& d) {
         fs::permissions(d, fs::perms(0755));
         fs::create_symlink(d + "/other/XPTestProbe.xp", d + "/plugins/Away.xp");
       },
       "not in the plug-in folder"},
      {"a file of another user", "XPTestProbe.xp",
       [](const std::string& d) {
         ASSERT_EQ(::chown((d + "/plugins/XPTestProbe.xp").c_str(), 65534, 65534), 0) << "needs root";
       },
       "belongs to user 65534"},
  };
  for (const Case& c : cases) {
    if (c.prepare) c.prepare(dir);
    m_sys.lines.clear();
    EXPECT_EQ(Load(c.path), nullptr) << c.name;
    ASSERT_EQ(m_sys.lines.size(), 2u) << c.name;
    EXPECT_NE(m_sys.lines[0].find("Loading .xp file: "), std::string::npos) << c.name;
    EXPECT_NE(m_sys.lines[1].find(c.reason), std::string::npos) << c.name << ": " << m_sys.lines[1];
  }
  EXPECT_EQ(m_sys.loads, 0);
  EXPECT_EQ(Find(kProbeId), nullptr);
}

TEST_F(XPMgrTest, WithoutAPluginFolderNothingLoads) {
  xpmgr::SetPluginFoldersForTest({"/nonexistent/velmora"});
  EXPECT_EQ(Load(u"XPTestProbe.xp"), nullptr);
  EXPECT_TRUE(m_sys.Has("no plug-in folder"));
}

// The real plug-in folder is the one beside the core library, the build
// tree's here.
TEST_F(XPMgrTest, ThePluginFolderIsBesideTheLibrary) {
  const std::vector<std::string> folders = xpmgr::PluginFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0], fs::canonical(PluginDir()).string());
}

TEST_F(XPMgrTest, BroadcastAndQueryGoToEveryPluginInListOrder) {
  std::vector<std::string> calls;
  new FakePlugin(4096, nullptr, &calls);
  new FakePlugin(4098, RtnBool(true), &calls);
  new FakePlugin(4101, RtnBool(true), &calls);
  EXPECT_EQ(m_mgr->Msg(MSG_XPBroadcast, MpU32(MSGC_XP | 0x40)), nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"4096:64", "4098:64", "4101:64"}));

  calls.clear();
  EXPECT_TRUE(Query(7));
  // The first object that answers ends the query; each got its own copy.
  EXPECT_EQ(calls, (std::vector<std::string>{"4096:12(7)", "4098:12(7)"}));

  calls.clear();
  GPObj<IDbObject>(hXPList)->DbFindChildId(4098)->DbSetErased(true);
  GPObj<IDbObject>(hXPList)->DbFindChildId(4101)->DbSetErased(true);
  EXPECT_FALSE(Query(7));
  EXPECT_EQ(calls, (std::vector<std::string>{"4096:12(7)"}));

  EXPECT_EQ(Find(4096)->DbId(), 4096u);
  EXPECT_EQ(Find(4109), nullptr);
  // The manager's end releases the plug-in objects.
  EndManager();
  EXPECT_EQ(GPObj<IDbObject>(hXPList)->DbFirstSL(), nullptr);
}

TEST_F(XPMgrTest, WithoutAPluginListNothingIsSent) {
  FreeMasterLists();
  EXPECT_EQ(Find(4096), nullptr);
  EXPECT_FALSE(Query(1));
  EXPECT_EQ(m_mgr->Msg(MSG_XPBroadcast, MpU32(MSGC_XP | 0x40)), nullptr);
}

// A "LOADXP" line walks a folder with the plug-in manager as receiver. The
// real system object walks in sorted name order, the plug-ins bind in that
// order, and a folder named like a plug-in is not loaded.
TEST(XPMgrWalk, LoadsThePluginFolderInNameOrder) {
  GetGPAdr();
  InitGPPtrs();
  ISystem* sys = InitConApp();
  ASSERT_NE(sys, nullptr);
  LogSystem log;  // stands in for the log manager, to read the lines
  IMObject* realLog = pgp[hLogMgr];
  pgp[hLogMgr] = &log;
  IMObject* xp = pgp[hXPMgr];
  ASSERT_NE(xp, nullptr);

  std::string name = vtest::PrivateTempParent() + "/xpwalkXXXXXX";
  ASSERT_NE(::mkdtemp(name.data()), nullptr);
  const std::string dir = name;
  fs::create_directory(dir + "/plugins");
  fs::permissions(dir + "/plugins", fs::perms(0755));
  fs::create_directory(dir + "/plugins/Folder.xp");
  for (const char* file : {"XPTestProbe.xp", "CipherBox.xp"}) {
    fs::copy_file(PluginDir() + "/" + file, dir + "/plugins/" + file);
    fs::permissions(dir + "/plugins/" + file, fs::perms(0755));
  }
  xpmgr::SetPluginFoldersForTest({dir + "/plugins"});

  const std::u16string folder = U(dir + "/plugins");
  MSGS_SysEnumFiles walk{xp, MSG_XPLoad, folder.c_str(), u"*.xp", 1, 0};
  sys->Msg(MSG_SysEnumFiles, MpPtr(&walk));
  ASSERT_NE(pgp[hCipherBox], nullptr);
  // CipherBox.xp sorts first, so it asked for a slot first.
  EXPECT_EQ(AsInt(xp->Msg(MSG_XPRegisterBase, MpU32(kCipherBoxId))), 16);
  EXPECT_EQ(AsInt(xp->Msg(MSG_XPRegisterBase, MpU32(kProbeId))), 17);
  std::vector<std::string> loading;
  for (const std::string& l : log.lines)
    if (l.rfind("Loading .xp file: ", 0) == 0) loading.push_back(l.substr(l.find_last_of('/') + 1));
  EXPECT_EQ(loading, (std::vector<std::string>{"CipherBox.xp", "XPTestProbe.xp"}));
  EXPECT_FALSE(log.Has("Plug-in not loaded"));

  // Another folder that a script names loads nothing.
  fs::create_directory(dir + "/other");
  fs::copy_file(PluginDir() + "/XPTestProbe.xp", dir + "/other/Other.xp");
  const std::u16string other = U(dir + "/other");
  MSGS_SysEnumFiles walkOther{xp, MSG_XPLoad, other.c_str(), u"*.xp", 0, 0};
  sys->Msg(MSG_SysEnumFiles, MpPtr(&walkOther));
  EXPECT_TRUE(log.Has("Other.xp refused: not in the plug-in folder"));

  pgp[hLogMgr] = realLog;
  sys->Msg(MSG_SysShutdownNow, 0);
  EXPECT_EQ(pgp[hCipherBox], nullptr);
  EXPECT_EQ(pgp[hXPMgr], nullptr);
  xpmgr::SetPluginFoldersForTest({});
  fs::remove_all(dir);
  InitGPPtrs();
}

// A bare name means the plug-in folder whatever the current folder, also
// once a services object expands paths.
TEST(XPMgrBareName, LoadsFromThePluginFolderFromAnyCurrentFolder) {
  GetGPAdr();
  InitGPPtrs();
  ISystem* sys = InitConApp();
  ASSERT_NE(sys, nullptr);
  ASSERT_NE(pgp[hServices], nullptr);
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(::chdir("/"), 0);
  MSGS_XPLoad r{u"XPTestProbe.xp", XPLOAD_FILE};
  EXPECT_NE(pgp[hXPMgr]->Msg(MSG_XPLoad, MpPtr(&r)), nullptr);
  EXPECT_NE(pgp[hXPMgr]->Msg(MSG_XPFind, MpU32(kProbeId)), nullptr);
  ASSERT_EQ(::chdir(before), 0);
  sys->Msg(MSG_SysShutdownNow, 0);
  InitGPPtrs();
}

}  // namespace
