/*
 * Tests loading shared objects as modules, and above all the check that refuses a module which
 * another user could replace. The fixture copies a real library into a plugin folder with strict
 * permissions; the tests then loosen one thing at a time and expect kRefused with a text that
 * names the culprit. CheckModuleFile is asked directly and through Module::Open, which must agree.
 */
#include <dlfcn.h>
#include <sys/stat.h>

#include <cmath>

#include "TestSupport.h"

namespace module_test {

namespace {

using vplat::Err;

// A real shared object to load: the maths library this program uses.
std::string SomeSharedLibrary() {
  // Asks the dynamic linker which file the function cos came from, which avoids a fixed path that
  // differs between systems. The typed pointer picks the double overload. An empty answer makes
  // SetUp fail.
  Dl_info info = {};
  double (*cosine)(double) = &::cos;
  if (::dladdr(reinterpret_cast<void*>(cosine), &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

class Modules : public ::testing::Test {
 protected:
  // Sets the modes with chmod after creating, since the umask can take bits from a new folder and
  // the copy brings along the mode of the library.
  void SetUp() override {
    std::string lib = SomeSharedLibrary();
    ASSERT_FALSE(lib.empty());
    ASSERT_TRUE(vplat::MakeFolder(m_dir / "plugins", false, 0755).Ok());
    ::chmod((m_dir / "plugins").c_str(), 0755);
    ASSERT_TRUE(vplat::CopyFile(lib, m_dir / "plugins/maths.xp", false).Ok());
    ::chmod((m_dir / "plugins/maths.xp").c_str(), 0644);
  }
  // This folder lies above "plugins" and is checked as well, so some tests change its own mode and
  // owner.
  vtest::TempDir m_dir{vtest::PrivateTempParent()};
};

TEST_F(Modules, LoadsASafeModuleAndFindsItsSymbols) {
  vplat::Module module;
  vplat::Status st = module.Open(m_dir / "plugins/maths.xp");
  ASSERT_TRUE(st.Ok()) << st.Text();
  // Calling the function proves that the address found is the real one; cos(0) is exactly 1.
  auto cosine = reinterpret_cast<double (*)(double)>(module.Symbol("cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(module.Symbol("no_such_symbol_here"), nullptr);
  vplat::Module moved = std::move(module);
  EXPECT_FALSE(module.IsOpen());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  EXPECT_TRUE(moved.IsOpen());
}

TEST_F(Modules, RefusesModulesOthersCouldReplace) {
  std::string plugin = m_dir / "plugins/maths.xp";
  ASSERT_TRUE(vplat::MakeFolder(m_dir / "open", false).Ok());
  ::chmod((m_dir / "open").c_str(), 0777);
  ASSERT_TRUE(vplat::CopyFile(plugin, m_dir / "open/inside.xp", false).Ok());
  ::chmod((m_dir / "open/inside.xp").c_str(), 0644);
  // The link sits in a well-kept folder and its target file is 0644, yet the folder of the target
  // is open to everyone. The check therefore has to judge the resolved path, not only the one
  // given.
  ASSERT_EQ(::symlink((m_dir / "open/inside.xp").c_str(), (m_dir / "plugins/linked.xp").c_str()), 0);
  ASSERT_TRUE(vplat::MakeFolder(m_dir / "plugins/folder.xp", false).Ok());

  // Each case changes one thing in prepare and names a piece of text that the message must
  // contain. Cases that give files away need root.
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string path;
    Err expected;
    std::string inText;
  } cases[] = {
      {"file writable by group", [&] { ::chmod(plugin.c_str(), 0664); }, plugin, Err::kRefused,
       "file " + plugin + " is writable by group or others (mode 0664)"},
      {"file writable by others", [&] { ::chmod(plugin.c_str(), 0646); }, plugin, Err::kRefused,
       "(mode 0646)"},
      {"folder writable by others", [&] { ::chmod((m_dir / "plugins").c_str(), 0757); }, plugin,
       Err::kRefused, "folder"},
      {"link into an open folder", [] {}, m_dir / "plugins/linked.xp", Err::kRefused, "/open is writable"},
      {"a folder further up writable by group", [&] { ::chmod(m_dir.Path().c_str(), 0770); }, plugin,
       Err::kRefused, "folder " + m_dir.Path() + " is writable by group or others (mode 0770)"},
      {"a file of another user", [&] { ASSERT_EQ(::chown(plugin.c_str(), 65534, 65534), 0) << "needs root"; },
       plugin, Err::kRefused, "file " + m_dir.Path() + "/plugins/maths.xp belongs to user 65534"},
      {"a folder of another user",
       [&] { ASSERT_EQ(::chown((m_dir / "plugins").c_str(), 65534, 65534), 0) << "needs root"; }, plugin,
       Err::kRefused, "folder " + m_dir.Path() + "/plugins belongs to user 65534"},
      {"a sticky folder of another user writable by others",
       [&] {
         // The assertion returns from the lambda alone: without root the failure is recorded and
         // the chmod is left out. The sticky bit does not help here, because the owner of a folder
         // may still replace its entries.
         ASSERT_EQ(::chown(m_dir.Path().c_str(), 65534, 65534), 0) << "needs root";
         ::chmod(m_dir.Path().c_str(), 01777);
       },
       plugin, Err::kRefused, "folder " + m_dir.Path() + " belongs to user 65534"},
      {"not a regular file", [] {}, m_dir / "plugins/folder.xp", Err::kRefused, "not a regular file"},
      {"missing", [] {}, m_dir / "plugins/none.xp", Err::kNotFound, "none.xp"},
  };
  for (const Case& c : cases) {
    // All cases share one fixture, so owners and modes are put back before each; otherwise a
    // refusal could stem from the case before.
    ASSERT_EQ(::chown(plugin.c_str(), ::geteuid(), ::getegid()), 0);
    ASSERT_EQ(::chown((m_dir / "plugins").c_str(), ::geteuid(), ::getegid()), 0);
    ASSERT_EQ(::chown(m_dir.Path().c_str(), ::geteuid(), ::getegid()), 0);
    ::chmod(plugin.c_str(), 0644);
    ::chmod((m_dir / "plugins").c_str(), 0755);
    ::chmod(m_dir.Path().c_str(), 0700);
    c.prepare();
    vplat::Status st = vplat::CheckModuleFile(c.path);
    EXPECT_EQ(st.Code(), c.expected) << c.name << ": " << st.Text();
    EXPECT_NE(st.Text().find(c.inText), std::string::npos) << c.name << ": " << st.Text();
    vplat::Module module;
    // Opening has to run the same check itself, so a caller cannot load a file by skipping
    // CheckModuleFile.
    EXPECT_EQ(module.Open(c.path).Code(), c.expected) << c.name;
    EXPECT_FALSE(module.IsOpen());
  }
}

// Checkouts and builds under /tmp are common: a folder of root with the
// sticky bit lets nobody replace what lies below it.
TEST_F(Modules, AStickyFolderOfRootAboveIsSafe) {
  if (::geteuid() != 0) GTEST_FAIL() << "needs root to make a folder of root";
  ::chmod(m_dir.Path().c_str(), 01777);
  vplat::Status st = vplat::CheckModuleFile(m_dir / "plugins/maths.xp");
  EXPECT_TRUE(st.Ok()) << st.Text();
  ::chmod(m_dir.Path().c_str(), 0777);
  // Same owner and same write bits, but without the sticky bit anyone could rename "plugins" away,
  // so the answer turns to kRefused.
  EXPECT_EQ(vplat::CheckModuleFile(m_dir / "plugins/maths.xp").Code(), Err::kRefused);
  ::chmod(m_dir.Path().c_str(), 0700);
}

TEST_F(Modules, ReportsWhatTheLoaderSays) {
  vtest::WriteText(m_dir / "plugins/broken.xp", "not an object file");
  ::chmod((m_dir / "plugins/broken.xp").c_str(), 0644);
  vplat::Module module;
  vplat::Status st = module.Open(m_dir / "plugins/broken.xp");
  // The permissions pass here and loading fails, which gives kFailed and so stays distinct from
  // kRefused.
  EXPECT_EQ(st.Code(), Err::kFailed);
  EXPECT_NE(st.Text().find("broken.xp"), std::string::npos) << st.Text();
}

TEST_F(Modules, ListsModulesSortedByName) {
  std::string folder = m_dir / "plugins";
  // Only two of these count: letter case is ignored, "c.xp.bak" ends in another extension, and
  // ".xp" is a hidden name without one. The folder sub.xp is left out too, while maths.xp comes
  // from SetUp.
  for (const char* name : {"b.xp", "A.XP", "c.xp.bak", "readme.txt", ".xp"})
    vtest::WriteText(folder + "/" + name, "");
  ASSERT_TRUE(vplat::MakeFolder(folder + "/sub.xp", false).Ok());
  std::vector<std::string> paths;
  ASSERT_TRUE(vplat::ListModules(folder, &paths).Ok());
  EXPECT_EQ(paths, (std::vector<std::string>{folder + "/A.XP", folder + "/b.xp", folder + "/maths.xp"}));
  EXPECT_EQ(vplat::ListModules(m_dir / "none", &paths).Code(), Err::kNotFound);
  // A failed listing must also drop the paths of the earlier one.
  EXPECT_TRUE(paths.empty());
}

}  // namespace

}  // namespace module_test
