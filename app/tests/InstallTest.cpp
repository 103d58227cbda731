// `cmake --install` lays out a program that runs from its prefix as the
// build tree's does; the desktop entry and the MIME types are judged by the
// desktop's own tools.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "velmora_testkit/InstalledImpl.h"

namespace install_test {

using namespace apptest;
namespace {

// Checks an installed tree from outside: file modes, library paths, desktop entry, MIME package
// and a run of the program. SetUp fetches the prefix anew for each test, and its fatal assertion
// keeps the test body from running when there is none. The tests only read the tree through that
// path; what they write themselves goes into temporary directories.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    prefix = InstalledPrefix(&error);
    ASSERT_FALSE(prefix.empty()) << error;
  }
  std::string prefix;
};

TEST_F(InstallTest, LaysOutTheProgramWithNothingWritableByOthers) {
  const struct {
    const char* path;
    bool executable;
  } expected[] = {
      {"bin/velmora", true},
      {"lib/libtarnc.so", true},
      {"lib/libtarnw.so", true},
      {"lib/libtarne.so", true},
      {"lib/velmora/veldb.xp", true},
      {"lib/velmora/velcmds.xp", true},
      {"lib/velmora/DraftOps.xp", true},
      {"lib/velmora/WireLink.xp", true},
      {"lib/velmora/CipherBox.xp", true},
      {"share/velmora/velmora.ini", false},
      {"share/applications/velmora.desktop", false},
      {"share/icons/hicolor/48x48/apps/velmora.png", false},
      {"share/mime/packages/velmora.xml", false},
  };
  for (const auto& e : expected) {
    const fs::path p = fs::path(prefix) / e.path;
    ASSERT_TRUE(fs::is_regular_file(p)) << e.path;
    // Compared both ways: a program that cannot be executed fails, and so does a data file that
    // can.
    EXPECT_EQ(::access(p.c_str(), X_OK) == 0, e.executable) << e.path;
  }
  EXPECT_TRUE(fs::is_directory(fs::path(prefix) / "share/velmora/rsc"));
  // The build's test plug-ins stay in the build tree.
  for (const auto& entry : fs::directory_iterator(fs::path(prefix) / "lib/velmora")) {
    const std::string name = entry.path().filename().string();
    // A closed list: a plug-in newly installed here fails the test until it is named in this set,
    // and the table above should then name it too.
    EXPECT_TRUE(
        std::set<std::string>({"veldb.xp", "velcmds.xp", "DraftOps.xp", "WireLink.xp", "CipherBox.xp"})
            .count(name))
        << name;
  }
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
    // status() follows symbolic links, so a link is judged by its target; the link's own mode,
    // usually 0777 on Linux, would fail. A mode of 0755 leaves no bits under the mask, while 0775
    // leaves group write and fails.
    const fs::perms p = fs::status(entry.path()).permissions();
    EXPECT_EQ(p & (fs::perms::group_write | fs::perms::others_write), fs::perms::none) << entry.path();
  }
}

// Each file finds the libraries from its own place, not from the build tree.
TEST_F(InstallTest, FindsItsLibrariesFromItsOwnPlace) {
  const std::string readelf = vtest::FindTool("readelf");
  ASSERT_FALSE(readelf.empty()) << "readelf is missing: install the package binutils (scripts/deps.sh)";
  const struct {
    const char* file;
    // The loader replaces $ORIGIN with the directory of the file that holds it: from bin,
    // "$ORIGIN/../lib" is the prefix's lib, and from lib/velmora, "$ORIGIN/.." is the same place.
    const char* runpath;
  } cases[] = {
      {"bin/velmora", "$ORIGIN/../lib"},
      {"lib/libtarnw.so", "$ORIGIN"},
      {"lib/libtarne.so", "$ORIGIN"},
      {"lib/velmora/CipherBox.xp", "$ORIGIN/.."},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_EQ(vtest::RunTool({"readelf", "-d", prefix + "/" + c.file}, "", &out), 0) << c.file;
    std::smatch m;
    // Takes either tag, RPATH or RUNPATH. The optional "UN" is group 1, so the path between the
    // brackets is group 2: "(RUNPATH) Library runpath: [$ORIGIN]" gives "$ORIGIN".
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(R(UN)?PATH\).*\[([^\]]*)\])"))) << c.file << out;
    EXPECT_EQ(m[2].str(), c.runpath) << c.file;
    // Searches the whole dynamic section, so a needed library recorded by its build path fails as
    // well.
    EXPECT_EQ(out.find(VELMORA_BINARY_DIR), std::string::npos) << c.file;
  }
}

TEST_F(InstallTest, DesktopEntryPassesTheValidator) {
  const std::string entry = prefix + "/share/applications/velmora.desktop";
  ASSERT_FALSE(vtest::FindTool("desktop-file-validate").empty())
      << "desktop-file-validate is missing: install the package desktop-file-utils (scripts/deps.sh)";
  std::string out;
  EXPECT_EQ(vtest::RunTool({"desktop-file-validate", entry}, "", &out), 0) << out;
  const std::string text = ReadText(entry);
  // The newlines at both ends make this match a whole line. The command holds the absolute prefix,
  // so the entry belongs to the place it was installed to.
  EXPECT_NE(text.find("\nExec=" + prefix + "/bin/velmora %f\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=velmora\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMimeType=application/x-velmora-drawing;application/x-velmora-template;"
                      "application/x-velmora-library;application/x-velmora-catalog;\n"),
            std::string::npos)
      << text;
  ASSERT_FALSE(vtest::FindTool("pngcheck").empty()) << "pngcheck is missing: install the package pngcheck";
  EXPECT_EQ(vtest::RunTool({"pngcheck", "-q", prefix + "/share/icons/hicolor/48x48/apps/velmora.png"}, ""),
            0);
}

// shared-mime-info compiles the package; its glob table names every drawing
// extension with its type.
TEST_F(InstallTest, MimeTypesNameEveryDrawingExtension) {
  ASSERT_FALSE(vtest::FindTool("update-mime-database").empty())
      << "update-mime-database is missing: install the package shared-mime-info (scripts/deps.sh)";
  const std::string mime = MakeTempDir("velmora-mime");
  fs::create_directories(mime + "/packages");
  // The tool writes its tables beside the packages directory it reads, so it works on a copy and
  // the installed tree stays unchanged.
  fs::copy_file(prefix + "/share/mime/packages/velmora.xml", mime + "/packages/velmora.xml");
  ASSERT_EQ(vtest::RunTool({"update-mime-database", mime}, ""), 0);
  const std::string globs = ReadText(mime + "/globs2");
  const struct {
    const char* ext;
    const char* type;
  } cases[] = {
      {"vmdwg", "drawing"}, {"vm7", "drawing"},  {"vel", "drawing"},   {"vmtpl", "template"},
      {"vt7", "template"},  {"vmt", "template"}, {"vmlib", "library"}, {"vg7", "library"},
      {"vmcat", "catalog"}, {"vs7", "catalog"},  {"vsc", "catalog"},
  };
  for (const auto& c : cases) {
    // A globs2 line reads weight:type:glob, such as "50:application/x-velmora-drawing:*.vmdwg".
    // Starting at the first colon leaves the weight open.
    const std::string line = ":application/x-velmora-" + std::string(c.type) + ":*." + c.ext;
    EXPECT_NE(globs.find(line), std::string::npos) << line << "\n" << globs;
  }
  fs::remove_all(mime);
}

// Started from elsewhere, with nothing of the build tree in its environment,
// it comes up, ends, and writes the session keeping lines it does not know.
TEST_F(InstallTest, RunsFromThePrefixAndKeepsTheSessionsUnknownLines) {
  const std::string home = MakeTempDir("velmora-home");
  auto env = SessionEnv(home, "");
  // Seeded before the start, so that both lines can only be in the file afterwards if the run kept
  // them.
  WriteText(home + "/.config/velmora/session.ini", "TEXTHEIGHT=21\nMYOWNKEY=7\nEND\n");
  Process p;
  ASSERT_TRUE(p.Start({prefix + "/bin/velmora"}, env, home + "/out.log", "/"));
  // Waits for the exit before reading the files, so none is seen half written.
  EXPECT_EQ(p.Wait(std::chrono::seconds(60)), 0) << ReadText(home + "/out.log");
  const std::string session = ReadText(home + "/.config/velmora/session.ini");
  EXPECT_NE(session.find("TEXTHEIGHT=21\n"), std::string::npos) << session;
  EXPECT_NE(session.find("MYOWNKEY=7\n"), std::string::npos) << session;
  // END must still close the file: the kept lines belong before it, not appended after it.
  EXPECT_EQ(session.substr(session.size() - 4), "END\n") << session;
  const std::string settings = ReadText(home + "/.config/velmora/settings.ini");
  EXPECT_NE(settings.find("Version=8.0 beta build 0381"), std::string::npos) << settings;
  fs::remove_all(home);
}

}  // namespace

}  // namespace install_test
