// The uninstall manifest keeps the lines it does not own.
#include <pwd.h>
#include <sys/wait.h>

#include "shell/shellsvc/tests/ShellSvcFixtureImpl.h"

namespace uninstall_test {

using namespace svctest;
namespace {

// Checks RegisterUninstall, which adds a program's section to uninstall.ini when its last argument
// is true and removes it when false. The tests compare the whole text of the manifest, so a lost
// or altered foreign line shows. Each test has an installation folder of its own, and the last one
// makes its calls in a child process without root's rights.
class UninstallTest : public ShellSvcTest {};

TEST_F(UninstallTest, EntriesAreAddedReplacedAndRemoved) {
  const fs::path dir = Root() / "install";
  const fs::path manifest = dir / "uninstall.ini";
  WriteText(manifest, "; packager's note\n[Other]\nDisplayName=Other\nUninstallString=/x\n");
  MSGS_WMgrUninstall add{u"Velmora", nullptr, u"/opt/velmora/bin/uninstall --all"};
  ASSERT_TRUE(shellsvc::RegisterUninstall(dir.string(), &add, true));
  // The name differs from the first only in case, so it must replace that section, not add a
  // second. The header keeps its old spelling while DisplayName and the command take the new
  // values.
  MSGS_WMgrUninstall again{u"velmora", nullptr, u"/opt/velmora/bin/uninstall"};
  ASSERT_TRUE(shellsvc::RegisterUninstall(dir.string(), &again, true));
  EXPECT_EQ(ReadText(manifest),
            "; packager's note\n[Other]\nDisplayName=Other\nUninstallString=/x\n\n[Velmora]\n"
            "DisplayName=velmora\nUninstallString=/opt/velmora/bin/uninstall\n");

  ASSERT_TRUE(shellsvc::RegisterUninstall(dir.string(), &add, false));
  // The section's three lines go, but the blank line that was put in front of it stays, hence the
  // two line ends.
  EXPECT_EQ(ReadText(manifest), "; packager's note\n[Other]\nDisplayName=Other\nUninstallString=/x\n\n");
  // Removal needs the name alone; the command may be null.
  MSGS_WMgrUninstall other{u"Other", nullptr, nullptr};
  ASSERT_TRUE(shellsvc::RegisterUninstall(dir.string(), &other, false));
  EXPECT_TRUE(fs::exists(manifest));  // the note stays
  fs::remove(manifest);
  // This time the manifest holds nothing but our section, so removing it takes the file away too.
  ASSERT_TRUE(shellsvc::RegisterUninstall(dir.string(), &add, true));
  ASSERT_TRUE(shellsvc::RegisterUninstall(dir.string(), &add, false));
  EXPECT_FALSE(fs::exists(manifest));
}

TEST_F(UninstallTest, NamesAndCommandsThatWouldAddLinesAreRefused) {
  const fs::path dir = Root() / "install2";
  // The folder exists, so a refusal below comes from the record and not from a missing place to
  // write.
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

// An installation folder the user may not write to: the change fails and
// the manifest stays as it was.
TEST_F(UninstallTest, ReadOnlyFolderRefusesTheChange) {
  ASSERT_EQ(::geteuid(), 0u)
      << "this refusal is shown by a child that drops from root to nobody; run as root";
  char tmpl[] = "/tmp/velmora-install-XXXXXX";
  // Made directly under /tmp, because mkdtemp gives the shared test root to its owner alone and
  // the child could not enter it. Mode 0755 then lets the child read the folder but not write to
  // it.
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  ::chmod(dir.c_str(), 0755);
  const std::string before = "[Velmora]\nDisplayName=Velmora\nUninstallString=/old\n";
  WriteText(dir / "uninstall.ini", before);
  ::chmod((dir / "uninstall.ini").c_str(), 0644);
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // The child gives up its rights for good, while the parent stays root to read the manifest and
  // clean up. The child leaves by _exit, which skips the exit handlers it inherited from the test
  // program.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
    MSGS_WMgrUninstall add{u"Velmora", nullptr, u"/new"};
    vplat::Status a = shellsvc::RegisterUninstall(dir.string(), &add, true);
    vplat::Status b = shellsvc::RegisterUninstall(dir.string(), &add, false);
    ::_exit(a.Code() == vplat::Err::kAccessDenied && b.Code() == vplat::Err::kAccessDenied ? 0 : 5);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal has no exit code and must not count as a refusal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not drop, 5: a change was not refused";
  EXPECT_EQ(ReadText(dir / "uninstall.ini"), before);
  fs::remove_all(dir);
}

}  // namespace

}  // namespace uninstall_test
