// The services object itself: registration, unknown messages, and the
// operating-system stand-ins behind the system object's questions.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../SvcStandIn.h"
#include "../SvcSystem.h"
#include "ServicesTestUtil.h"

namespace {

using svc::standin::NamedPaths;
using svc::standin::PathEnv;

// Creating the object fills its slot in pgp and releasing the last reference empties it again. The
// slot is shared by the whole process, so the earlier pointer is saved first and put back at the
// end for the tests that run later.
TEST(Services, FactoryRegistersAndClearsSlotTwo) {
  IMObject* saved = pgp[hServices];
  IServices* s = MakeCServices();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(pgp[hServices], s);
  EXPECT_EQ(s->RefCount(), 1);
  EXPECT_EQ(s->Msg(MSG_ObjCopy, 0), nullptr);
  EXPECT_EQ(s->ObjDType(), DATATYPE_OTHER);
  EXPECT_EQ(s->Msg(0x6FF, 1), nullptr);
  EXPECT_EQ(s->Msg(0x6A0, 1), nullptr);
  // The count was 1, so this gives up the last reference. From here on s may no longer be used,
  // and the check below reads just the slot.
  s->Release();
  EXPECT_EQ(pgp[hServices], nullptr);
  pgp[hServices] = saved;
}

TEST(Services, NamedFoldersFollowTheXdgLayout) {
  PathEnv env;
  env.home = "/home/ann";
  env.exePath = "/usr/local/bin/velmora";
  std::set<std::string> dirs;
  // The lambda holds dirs by reference, so folders inserted further down exist for env without
  // setting isDir again. While the set is empty, no folder exists.
  env.isDir = [&](const std::string& p) { return dirs.count(p) > 0; };
  NamedPaths p = svc::standin::BuildNamedPaths(env);
  using namespace svc::standin;
  // Without any existing folder the data path is derived from the program: /usr/local/bin/velmora
  // lies in /usr/local/bin, whose parent /usr/local gets share/velmora appended.
  EXPECT_EQ(p[kAppData], u"/usr/local/share/velmora");
  EXPECT_EQ(p[kRscPath], u"/usr/local/share/velmora/rsc");
  EXPECT_EQ(p[kUserAppData], u"/home/ann/.config/velmora");
  EXPECT_EQ(p[kDocuments], u"/home/ann/Documents/Velmora");
  EXPECT_EQ(p[kDesktop], u"/home/ann/Desktop");
  EXPECT_EQ(p[kStartMenu], u"/home/ann/.local/share/applications");
  EXPECT_EQ(p[kFonts], u"/home/ann/.local/share/fonts");
  EXPECT_EQ(p[kHome], u"/home/ann");
  EXPECT_EQ(p[kAppPath], u"/usr/local/bin");
  EXPECT_EQ(p[kLogicalPgmPath], u"/usr/local/bin");
  EXPECT_EQ(p[kInstalledAt], u"/usr/local");
  EXPECT_EQ(p[kInstallTo], u"/usr/local");

  // In the build tree the data folder is the built resources copy.
  env.exePath = "/src/build/bin/velmora";
  dirs.insert("/src/build/resources");
  env.xdgConfigHome = "/cfg";
  // The sample mixes a comment line, an indented entry and a key that no check here looks at.
  // $HOME turns into env.home, while the absolute documents path is kept and still gets the
  // Velmora folder appended.
  env.userDirs =
      "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n  XDG_DOCUMENTS_DIR=\"/data/docs\"\nXDG_MUSIC_DIR=\"x\"\n";
  p = svc::standin::BuildNamedPaths(env);
  EXPECT_EQ(p[kAppData], u"/src/build/resources");
  EXPECT_EQ(p[kRscPath], u"/src/build/resources/rsc");
  EXPECT_EQ(p[kUserAppData], u"/cfg/velmora");
  EXPECT_EQ(p[kDesktop], u"/home/ann/Schreibtisch");
  EXPECT_EQ(p[kDocuments], u"/data/docs/Velmora");
  // Installed data wins over a resources folder beside it.
  dirs.insert("/src/build/share/velmora");
  EXPECT_EQ(svc::standin::BuildNamedPaths(env)[kAppData], u"/src/build/share/velmora");
}

TEST(Services, WithoutASystemObjectTheStandInsAnswer) {
  IMObject* saved = pgp[hSystemM];
  // With the slot empty, the svc functions have no system object to ask and must answer by
  // themselves.
  pgp[hSystemM] = nullptr;
  char16_t buf[SVC_MAX_PATH];
  ASSERT_TRUE(svc::NamedPath(u"%APPPATH", buf, SVC_MAX_PATH));
  EXPECT_NE(std::u16string(buf).find(u"/bin"), std::u16string::npos);
  // An unknown name is no failure: the text comes back unchanged.
  ASSERT_TRUE(svc::NamedPath(u"%NotAName", buf, SVC_MAX_PATH));
  EXPECT_EQ(std::u16string(buf), u"%NotAName");
  // The name has 9 units and needs a tenth for the terminator, so a capacity of 4 must be refused.
  EXPECT_FALSE(svc::NamedPath(u"%NotAName", buf, 4));
  ASSERT_TRUE(svc::CurDir(buf, SVC_MAX_PATH));
  EXPECT_EQ(buf[0], u'/');
  // The clock: ticks since 1601, after 2024 and in step with time().
  int64_t now = svc::Now();
  EXPECT_GT(now, 133485408000000000);
  // The division drops the fraction of a second and the two clocks are read one after the other,
  // hence the tolerance of 2 seconds.
  EXPECT_NEAR(static_cast<double>((now - SVC_UNIX_EPOCH_TICKS) / SVC_TICKS_PER_SECOND),
              static_cast<double>(::time(nullptr)), 2.0);
  // The bias is in ticks too and must be a whole number of minutes, whichever sign it has.
  EXPECT_EQ(svc::TzBias() % (60 * SVC_TICKS_PER_SECOND), 0);
  EXPECT_EQ(std::u16string(svc::ProgramFileName()), u"tarnc_services_tests");
  pgp[hSystemM] = saved;
}

}  // namespace
