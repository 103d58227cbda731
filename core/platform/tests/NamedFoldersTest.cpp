/*
 * Checks how vplat::ResolveNamedFolders turns a FolderEnv into the paths the program uses. A
 * fixture lays out a home folder, an install prefix and a build tree in a temporary folder, and
 * its tests change m_env or write a user-dirs.dirs file before they resolve and compare. The last
 * test does without the fixture and takes its FolderEnv from the running process.
 */
#include "TestSupport.h"

namespace named_folders_test {

namespace {

// GoogleTest makes a new fixture object for each test, so a test may change m_env without
// affecting the others.
class NamedFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vplat::MakeFolder(m_dir / "home/.config", true).Ok());
    ASSERT_TRUE(vplat::MakeFolder(m_dir / "prefix/bin", true).Ok());
    ASSERT_TRUE(vplat::MakeFolder(m_dir / "build/bin", true).Ok());
    // The file is empty, so its presence alone can mark build/ as a build tree; build/bin and
    // prefix/bin are otherwise alike.
    vtest::WriteText(m_dir / "build/CMakeCache.txt", "");
    m_env.home = m_dir / "home";
    // No program is created at this path: the folders have to be worked out from the path itself.
    m_env.programFile = m_dir / "prefix/bin/velmora";
  }
  vtest::TempDir m_dir;
  vplat::FolderEnv m_env;
};

TEST_F(NamedFolders, InstalledProgramWithXdgDefaults) {
  vplat::NamedFolders f = vplat::ResolveNamedFolders(m_env);
  std::string home = m_dir / "home";
  std::string prefix = m_dir / "prefix";
  EXPECT_FALSE(f.buildTree);
  EXPECT_EQ(f.appData, prefix + "/share/velmora");
  EXPECT_EQ(f.rscPath, prefix + "/share/velmora/rsc");
  EXPECT_EQ(f.userAppData, home + "/.config/velmora");
  EXPECT_EQ(f.documents, home + "/Documents/Velmora");
  EXPECT_EQ(f.desktop, home + "/Desktop");
  EXPECT_EQ(f.startMenu, home + "/.local/share/applications");
  EXPECT_EQ(f.fonts, home + "/.local/share/fonts");
  EXPECT_EQ(f.home, home);
  EXPECT_EQ(f.appPath, prefix + "/bin");
  EXPECT_EQ(f.logicalPgmPath, prefix + "/bin");
  EXPECT_EQ(f.programFile, prefix + "/bin/velmora");
  EXPECT_EQ(f.installedAt, prefix);
  EXPECT_EQ(f.installTo, prefix);
}

TEST_F(NamedFolders, BuildTreeUsesItsResourceCopy) {
  m_env.programFile = m_dir / "build/bin/velmora";
  vplat::NamedFolders f = vplat::ResolveNamedFolders(m_env);
  EXPECT_TRUE(f.buildTree);
  EXPECT_EQ(f.appData, m_dir / "build/resources");
  EXPECT_EQ(f.rscPath, m_dir / "build/resources/rsc");
  EXPECT_EQ(f.installedAt, m_dir / "build");
}

TEST_F(NamedFolders, XdgVariablesCountOnlyWhenAbsolute) {
  // The slash that ends the first configHome must not be doubled: cfg/ gives cfg/velmora. The
  // relative paths of the second case are ignored in favour of .config and .local/share under
  // home.
  struct Case {
    std::string configHome;
    std::string dataHome;
    std::string userAppData;
    std::string fonts;
  } cases[] = {
      {m_dir / "cfg/", m_dir / "data", m_dir / "cfg/velmora", m_dir / "data/fonts"},
      {"relative/cfg", "relative/data", m_dir / "home/.config/velmora", m_dir / "home/.local/share/fonts"},
  };
  for (const Case& c : cases) {
    m_env.configHome = c.configHome;
    m_env.dataHome = c.dataHome;
    vplat::NamedFolders f = vplat::ResolveNamedFolders(m_env);
    EXPECT_EQ(f.userAppData, c.userAppData);
    EXPECT_EQ(f.fonts, c.fonts);
  }
}

TEST_F(NamedFolders, UserDirsFileNamesDocumentsAndDesktop) {
  using namespace std::string_literals;
  // $HOME counts only as a whole name, so $HOMEX/y falls back to home/Desktop, while a bare $HOME
  // makes the desktop the home folder itself. Relative and unquoted values fall back too. The s
  // suffix on the last text keeps what follows its zero bytes, which a plain literal would lose on
  // becoming a std::string.
  struct Case {
    std::string file;
    std::string documents;
    std::string desktop;
  } cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DESKTOP_DIR=\"/srv/desk/\"\n",
       m_dir / "home/Dokumente/Velmora", "/srv/desk"},
      {"# comment\nXDG_DOCUMENTS_DIR=\"relative/x\"\nXDG_DESKTOP_DIR=\"$HOMEX/y\"\n",
       m_dir / "home/Documents/Velmora", m_dir / "home/Desktop"},
      {"XDG_DOCUMENTS_DIR=unquoted\nXDG_DESKTOP_DIR=\"$HOME\"\n", m_dir / "home/Documents/Velmora",
       m_dir / "home"},
      // A zero byte would cut the path where the system reads it, naming
      // another folder: such a value is ignored.
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\0/x\"\nXDG_DESKTOP_DIR=\"/srv\0/desk\"\n"s,
       m_dir / "home/Documents/Velmora", m_dir / "home/Desktop"},
  };
  for (const Case& c : cases) {
    vtest::WriteText(m_dir / "home/.config/user-dirs.dirs", c.file);
    vplat::NamedFolders f = vplat::ResolveNamedFolders(m_env);
    EXPECT_EQ(f.documents, c.documents) << c.file;
    EXPECT_EQ(f.desktop, c.desktop) << c.file;
  }
}

TEST(NamedFoldersOfThisProcess, ComeFromTheEnvironmentAndTheProgram) {
  vtest::TempDir dir;
  vtest::ScopedEnv home("HOME", dir.Path().c_str());
  vtest::ScopedEnv config("XDG_CONFIG_HOME", (dir / "cfg").c_str());
  vtest::ScopedEnv data("XDG_DATA_HOME", nullptr);
  vplat::FolderEnv env = vplat::ProcessFolderEnv();
  EXPECT_EQ(env.home, dir.Path());
  EXPECT_EQ(env.configHome, dir / "cfg");
  EXPECT_TRUE(env.dataHome.empty());
  EXPECT_EQ(env.programFile, vplat::ProgramFile());
  // The tests run from the build tree.
  vplat::NamedFolders f = vplat::ResolveNamedFolders(env);
  // This holds only while the test program itself lies in a build tree.
  EXPECT_TRUE(f.buildTree);
  EXPECT_EQ(f.installedAt + "/resources", f.appData);
}

}  // namespace

}  // namespace named_folders_test
