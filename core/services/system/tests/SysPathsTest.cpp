#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "services/svc/SvcSystemImpl.h"
#include "services/system/NamedPathsImpl.h"
#include "services/system/tests/SysTestSupport.h"

namespace sys_paths_test {

namespace {

using vtest::U16;
using vtest::U8;

class SysPaths : public vtest::SysFixture {};

TEST_F(SysPaths, NamedPathsFollowTheUsersFolders) {
  Start();
  const std::string prefix = Tmp("prefix");
  struct Case {
    const char16_t* name;
    std::string folder;
  } cases[] = {
      {u"%AppData", prefix + "/share/velmora"},
      {u"%RscPath", prefix + "/share/velmora/rsc"},
      {u"%UserAppData", Tmp("config/velmora")},
      {u"%Documents", Tmp("home/Documents/Velmora")},
      {u"%Desktop", Tmp("home/Desktop")},
      {u"%StartMenu", Tmp("data/applications")},
      {u"%Fonts", Tmp("data/fonts")},
      {u"%InstalledAt", prefix},
      {u"%InstallTo", prefix},
      {u"%AppPath", prefix + "/bin"},
      {u"%LogicalPgmPath", prefix + "/bin"},
      {u"%Home", Tmp("home")},
      {u"%home", Tmp("home")},  // names ignore case
      {u"%RSCPATH", prefix + "/share/velmora/rsc"},
      {u"%BundleName", "%BundleName"},  // not a named path: the name itself
      {u"AppData", "AppData"},
  };
  for (const Case& c : cases) EXPECT_EQ(NamedPath(c.name), c.folder) << U8(c.name);
}

TEST_F(SysPaths, LookupIntoABufferAnswersItsEnd) {
  Start();
  struct Case {
    const char16_t* name;
    std::string text;
  } cases[] = {
      {u"%Desktop", Tmp("home/Desktop")},
      {u"%Nothing", "%Nothing"},
      {u"", ""},
  };
  for (const Case& c : cases) {
    char16_t out[SYS_MAX_PATH];
    MSGS_SysGetNamedPath r{c.name, out};
    auto* end = static_cast<char16_t*>(Sys()->Msg(MSG_SysGetNamedPath, MpPtr(&r)));
    EXPECT_EQ(U8(out), c.text) << U8(c.name);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end - out, static_cast<long>(U16(c.text).size())) << U8(c.name);
    EXPECT_EQ(*end, 0);
  }
  // An unknown name longer than a path is cut to the buffer, never beyond.
  std::u16string longName(400, u'x');
  char16_t out[SYS_MAX_PATH + 8];
  std::fill(std::begin(out), std::end(out), u'#');
  MSGS_SysGetNamedPath r{longName.c_str(), out};
  auto* end = static_cast<char16_t*>(Sys()->Msg(MSG_SysGetNamedPath, MpPtr(&r)));
  EXPECT_EQ(end, out + SYS_MAX_PATH - 1);
  EXPECT_EQ(out[SYS_MAX_PATH], u'#');
}

// A program inside a build-output folder finds its data above that folder.
TEST_F(SysPaths, LogicalProgramFolderStopsBeforeABuildFolder) {
  struct Case {
    std::string program;  // below the temporary folder
    std::string logical;  // below the temporary folder
  } cases[] = {
      {"proj/vc10/x/bin/velmora", "proj"},
      {"proj/vc9/bin/velmora", "proj"},
      {"proj/win/vc10/bin/velmora", "proj/win"},  // "/vc9/" and "/vc10/" are tried before "/win/"
      {"proj/mswin/bin/velmora", "proj"},
      {"proj/VC10/bin/velmora", "proj/VC10/bin"},  // with regard to case
      {"proj/vc100/bin/velmora", "proj/vc100/bin"},
  };
  for (const Case& c : cases) {
    m_env.programFile = Tmp(c.program);
    Start();
    EXPECT_EQ(NamedPath(u"%LogicalPgmPath"), Tmp(c.logical)) << c.program;
    Sys()->Msg(MSG_SysShutdownNow, 0);
  }
}

TEST_F(SysPaths, DebugMarkerMovesTheDataFoldersIntoTheBuildTree) {
  const std::string logical = Tmp("prefix/bin");
  vtest::WriteText(logical + "/debug.ini", "");
  const char16_t documentsName[] = u"\\Velmora8";
  pgp[pAppFolderBs] = reinterpret_cast<IMObject*>(const_cast<char16_t*>(documentsName));
  Start();
  pgp[pAppFolderBs] = nullptr;
  EXPECT_EQ(NamedPath(u"%AppData"), logical);
  EXPECT_EQ(NamedPath(u"%UserAppData"), logical);
  EXPECT_EQ(NamedPath(u"%Documents"), logical + "/Velmora8");
  EXPECT_EQ(NamedPath(u"%RscPath"), logical + "/rsc");
  EXPECT_EQ(NamedPath(u"%Desktop"), Tmp("home/Desktop"));

  // Without the marker, after the paths are made again.
  vplat::DeleteFile(logical + "/debug.ini");
  Sys()->Msg(MSG_SysInitPaths, 0);
  EXPECT_EQ(NamedPath(u"%AppData"), Tmp("prefix/share/velmora"));
}

// The marker moves the user's folders, so only the user's own file counts.
// Each case is judged twice: as the user running the tests, and as an
// unprivileged user for whom root's files are another's.
TEST_F(SysPaths, DebugMarkerCountsOnlyWhenItIsTheUsersOwnFile) {
  char tmpl[] = "/tmp/velmora-marker-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  ::chmod(root.c_str(), 0755);
  struct Case {
    const char* what;
    uint32_t mode;   // of the marker file; 0: a folder
    bool link;       // the marker is a link to such a file
    bool forNobody;  // the marker belongs to the unprivileged user
    bool mine;       // honoured when we run the check ourselves
    bool nobodys;    // honoured when the unprivileged user runs it
  };
  const Case cases[] = {
      {"own file", 0644, false, false, true, false},
      {"writable by the group", 0664, false, false, false, false},
      {"writable by others", 0646, false, false, false, false},
      {"a link to an own file", 0644, true, false, false, false},
      {"a folder", 0, false, false, false, false},
      {"the unprivileged user's own file", 0644, false, true, false, true},
  };
  const bool asRoot = ::geteuid() == 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string bin = root + "/p" + std::to_string(i) + "/bin";
    vplat::MakeFolder(bin, true);
    ::chmod((root + "/p" + std::to_string(i)).c_str(), 0755);
    ::chmod(bin.c_str(), 0755);
    const std::string marker = bin + "/debug.ini";
    const std::string target = c.link ? bin + "/real.ini" : marker;
    if (c.mode) {
      vtest::WriteText(target, "");
      ::chmod(target.c_str(), c.mode);
    } else {
      vplat::MakeFolder(target, true);
    }
    if (c.link) {
      ASSERT_EQ(::symlink(target.c_str(), marker.c_str()), 0);
    }
    if (c.forNobody && asRoot) {
      ASSERT_EQ(::lchown(target.c_str(), 65534, 65534), 0);
    }
    vplat::FolderEnv env = m_env;
    env.programFile = bin + "/velmora";
    if (!c.forNobody) {
      EXPECT_EQ(sys::MakeNamedPaths(env, nullptr).debugPaths, c.mine) << c.what;
    }
    if (!asRoot) continue;
    const int rc =
        vtest::RunUnprivileged([&] { return sys::MakeNamedPaths(env, nullptr).debugPaths ? 1 : 0; });
    EXPECT_EQ(rc, c.nobodys ? 1 : 0) << c.what << " (100: could not drop to the unprivileged user)";
  }
  ASSERT_TRUE(asRoot) << "the unprivileged half of this test needs root to drop from; CI runs as root";
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

// The services answer the named paths while no system object does; both
// come from one maker, so they agree where two makers used to differ.
TEST_F(SysPaths, ServicesWithoutTheSystemObjectGiveTheSameFolders) {
  struct Case {
    const char* what;
    std::string program;  // below the temporary folder
    std::string home;     // below the temporary folder
    bool debugMarker;     // a debug.ini beside the (logical) program folder
    const char16_t* name;
    std::u16string folder;  // below the temporary folder
  } cases[] = {
      {"a debug.ini beside the program", "prefix/bin/velmora", "home", true, u"%AppData", u"prefix/bin"},
      {"a debug.ini beside the program", "prefix/bin/velmora", "home", true, u"%Documents",
       u"prefix/bin/Velmora8"},
      {"a debug.ini beside the program", "prefix/bin/velmora", "home", true, u"%RscPath", u"prefix/bin/rsc"},
      {"a program in a win/bin folder", "proj/win/bin/velmora", "home", false, u"%LogicalPgmPath", u"proj"},
      {"a program in a win/bin folder", "proj/win/bin/velmora", "home", false, u"%AppPath", u"proj/win/bin"},
      // Each byte that is not UTF-8 is one unit: never a shorter path, which
      // could name a folder above the real one.
      {"a HOME that is not UTF-8", "prefix/bin/velmora", "h\xFFx", false, u"%Home", u"h\u00FFx"},
      {"a HOME that is not UTF-8", "prefix/bin/velmora", "h\xFFx", false, u"%Desktop", u"h\u00FFx/Desktop"},
  };
  const char16_t documentsName[] = u"\\Velmora8";
  for (const Case& c : cases) {
    m_env.programFile = Tmp(c.program);
    m_env.home = Tmp(c.home);
    CSystemM::SetFolderEnv(&m_env);
    const std::string marker = Tmp(c.program.substr(0, c.program.rfind('/'))) + "/debug.ini";
    if (c.debugMarker) vtest::WriteText(marker, "");
    pgp[pAppFolderBs] = reinterpret_cast<IMObject*>(const_cast<char16_t*>(documentsName));
    Start();
    const std::u16string expected = U16(Tmp("")) + c.folder;
    EXPECT_EQ(U16(NamedPath(c.name)), expected) << c.what << ": the system object";

    IMObject* system = pgp[hSystemM];
    pgp[hSystemM] = nullptr;
    char16_t out[SVC_MAX_PATH];
    ASSERT_TRUE(svc::NamedPath(c.name, out, SVC_MAX_PATH)) << c.what;
    EXPECT_EQ(std::u16string(out), expected) << c.what << ": the services alone";
    pgp[hSystemM] = system;
    pgp[pAppFolderBs] = nullptr;

    Sys()->Msg(MSG_SysShutdownNow, 0);
    if (c.debugMarker) vplat::DeleteFile(marker);
  }
}

// A folder that does not fit a path buffer is left empty rather than cut.
TEST_F(SysPaths, OverlongFolderStaysEmpty) {
  m_env.home = Tmp(std::string(300, 'h'));
  Start();
  EXPECT_EQ(NamedPath(u"%Home"), "");
  EXPECT_EQ(NamedPath(u"%Desktop"), "");
  EXPECT_EQ(NamedPath(u"%UserAppData"), Tmp("config/velmora"));
}

TEST_F(SysPaths, StartupReportListsTheCommandLineAndThePaths) {
  Start();
  MRef<IStr> report(MakeStr());
  Sys()->Msg(MSG_SysDumpPaths, MpPtr(report.get()));
  const std::string text = U8(report->StrPtr());
  EXPECT_EQ(text.rfind("\nCOMMAND LINE:\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n\nNAMED PATHS:\n%InstalledAt = " + Tmp("prefix") + "\n%LogicalPgmPath = "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n%BundleName = %BundleName\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n%Fonts = " + Tmp("data/fonts") + "\n\n"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

}  // namespace

}  // namespace sys_paths_test
