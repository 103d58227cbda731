// The services object itself: registration, unknown messages, and the
// operating-system stand-ins behind the system object's questions.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "services/svc/SvcSystemImpl.h"
#include "services/svc/tests/ServicesTestUtil.h"
#include "services/system/NamedPathsImpl.h"
#include "tarnc/PlatNamedFolders.h"

namespace services_test {

namespace {

// Checks the life of the services object, the folder table built from an environment, and the
// answers given when no system object exists. The first and last tests change slots of the global
// table pgp, so they save the old pointer and put it back for the tests that follow. The middle
// one works on a local environment record and touches no shared state.
TEST(Services, FactoryRegistersAndClearsSlotTwo) {
  IMObject* saved = pgp[hServices];
  IServices* s = MakeCServices();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(pgp[hServices], s);
  EXPECT_EQ(s->RefCount(), 1);
  EXPECT_EQ(s->Msg(MSG_ObjCopy, 0), nullptr);
  EXPECT_EQ(s->ObjDType(), DATATYPE_OTHER);
  // Messages the object does not know return null.
  EXPECT_EQ(s->Msg(0x6FF, 1), nullptr);
  EXPECT_EQ(s->Msg(0x6A5, 1), nullptr);
  // The count was 1, so this ends the object and s may not be used afterwards. Its slot must be
  // cleared too, or later lookups would find a dead pointer.
  s->Release();
  EXPECT_EQ(pgp[hServices], nullptr);
  pgp[hServices] = saved;
}

TEST(Services, NamedPathsComeFromThePlatformFolders) {
  vplat::FolderEnv env;
  env.home = "/home/ann";
  env.configHome = "/cfg";
  env.dataHome = "/data";
  env.programFile = "/usr/local/bin/velmora";
  const sys::NamedPaths p = sys::MakeNamedPaths(env, nullptr);
  using namespace sys;
  // The install folder is the parent of the program's bin folder: /usr/local/bin/velmora gives
  // /usr/local, and the shared data sits below that.
  const std::pair<NamedPathId, const char16_t*> cases[] = {
      {kAppData, u"/usr/local/share/velmora"},
      {kRscPath, u"/usr/local/share/velmora/rsc"},
      {kUserAppData, u"/cfg/velmora"},
      {kDocuments, u"/home/ann/Documents/Velmora"},
      {kDesktop, u"/home/ann/Desktop"},
      {kStartMenu, u"/data/applications"},
      {kFonts, u"/data/fonts"},
      {kHome, u"/home/ann"},
      {kAppPath, u"/usr/local/bin"},
      {kLogicalPgmPath, u"/usr/local/bin"},
      {kInstalledAt, u"/usr/local"},
      {kInstallTo, u"/usr/local"},
  };
  for (const auto& [index, folder] : cases) EXPECT_EQ(p.folders[index], folder) << index;
}

TEST(Services, WithoutASystemObjectTheStandInsAnswer) {
  IMObject* saved = pgp[hSystemM];
  // With the slot empty, the svc functions have no object to ask and must answer by themselves.
  pgp[hSystemM] = nullptr;
  char16_t buf[SVC_MAX_PATH];
  ASSERT_TRUE(svc::NamedPath(u"%APPPATH", buf, SVC_MAX_PATH));
  EXPECT_NE(std::u16string(buf).find(u"/bin"), std::u16string::npos);
  ASSERT_TRUE(svc::NamedPath(u"%NotAName", buf, SVC_MAX_PATH));
  EXPECT_EQ(std::u16string(buf), u"%NotAName");
  // The unknown name is copied through as it stands, and its nine units do not fit in four.
  EXPECT_FALSE(svc::NamedPath(u"%NotAName", buf, 4));
  ASSERT_TRUE(svc::CurDir(buf, SVC_MAX_PATH));
  EXPECT_EQ(buf[0], u'/');
  // The clock: ticks since 1601, after 2024 and in step with time().
  int64_t now = svc::Now();
  EXPECT_GT(now, 133485408000000000);
  // The two clocks are read one after the other and the division drops fractions, hence the
  // tolerance of two seconds.
  EXPECT_NEAR(static_cast<double>((now - SVC_UNIX_EPOCH_TICKS) / SVC_TICKS_PER_SECOND),
              static_cast<double>(::time(nullptr)), 2.0);
  // The bias is a whole number of minutes, whatever zone the machine is in.
  EXPECT_EQ(svc::TzBias() % (60 * SVC_TICKS_PER_SECOND), 0);
  EXPECT_EQ(std::u16string(svc::ProgramFileName()), u"tarnc_services_svc_tests");
  pgp[hSystemM] = saved;
}

}  // namespace

}  // namespace services_test
