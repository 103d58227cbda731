// The uninstall manifest keeps the lines it does not own.
#include "shell/shellsvc/tests/ShellSvcFixtureImpl.h"

namespace svctest {
namespace {

class UninstallTest : public ShellSvcTest {};

TEST_F(UninstallTest, EntriesAreAddedReplacedAndRemoved) {
  const fs::path dir = Root() / "install";
  const fs::path manifest = dir / "uninstall.ini";
  WriteText(manifest, "; packager's note\n[Other]\nDisplayName=Other\nUninstallString=/x\n");
  MSGS_WMgrUninstall add{u"Velmora", nullptr, u"/opt/velmora/bin/uninstall --all"};
  ASSERT_TRUE(shellsvc::RegisterUninstall(dir.string(), &add, true));
  MSGS_WMgrUninstall again{u"velmora", nullptr, u"/opt/velmora/bin/uninstall"};
  ASSERT_TRUE(shellsvc::RegisterUninstall(dir.string(), &again, true));
  EXPECT_EQ(ReadText(manifest),
            "; packager's note\n[Other]\nDisplayName=Other\nUninstallString=/x\n\n[Velmora]\n"
            "DisplayName=velmora\nUninstallString=/opt/velmora/bin/uninstall\n");

  ASSERT_TRUE(shellsvc::RegisterUninstall(dir.string(), &add, false));
  EXPECT_EQ(ReadText(manifest), "; packager's note\n[Other]\nDisplayName=Other\nUninstallString=/x\n\n");
  MSGS_WMgrUninstall other{u"Other", nullptr, nullptr};
  ASSERT_TRUE(shellsvc::RegisterUninstall(dir.string(), &other, false));
  EXPECT_TRUE(fs::exists(manifest));  // the note stays
  fs::remove(manifest);
  ASSERT_TRUE(shellsvc::RegisterUninstall(dir.string(), &add, true));
  ASSERT_TRUE(shellsvc::RegisterUninstall(dir.string(), &add, false));
  EXPECT_FALSE(fs::exists(manifest));
}

TEST_F(UninstallTest, NamesAndCommandsThatWouldAddLinesAreRefused) {
  const fs::path dir = Root() / "install2";
  fs::create_directories(dir);
  MSGS_WMgrUninstall cases[] = {
      {u"A]\nUninstallString=rm", nullptr, u"x"},
      {u"A", nullptr, u"x\n[B]"},
      {u"", nullptr, u"x"},
      {nullptr, nullptr, u"x"},
      {u"A", nullptr, nullptr},
  };
  for (MSGS_WMgrUninstall& r : cases) EXPECT_FALSE(shellsvc::RegisterUninstall(dir.string(), &r, true));
  EXPECT_FALSE(fs::exists(dir / "uninstall.ini"));
}

}  // namespace
}  // namespace svctest
