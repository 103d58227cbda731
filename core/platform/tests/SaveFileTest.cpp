#include <fcntl.h>

#include "TestSupport.h"

namespace save_file_test {

namespace {

using vplat::Err;

// Names in the folder other than the ones given: leftovers of a save.
std::vector<std::string> Leftovers(const std::string& folder, const std::vector<std::string>& expected) {
  std::vector<vplat::FolderEntry> entries;
  vplat::ListFolder(folder, &entries);
  std::vector<std::string> extra;
  for (const auto& e : entries) {
    bool known = false;
    for (const auto& name : expected) known = known || e.name == name;
    if (!known) extra.push_back(e.name);
  }
  return extra;
}

TEST(SaveFile, WritesNewAndReplacesExistingFiles) {
  vtest::TempDir dir;
  std::string path = dir / "doc.txt";
  ASSERT_TRUE(vplat::SaveFile(path, "first", 5).Ok());
  EXPECT_EQ(vtest::ReadText(path), "first");
  ASSERT_TRUE(vplat::SaveFile(path, "second, longer", 14).Ok());
  EXPECT_EQ(vtest::ReadText(path), "second, longer");
  ASSERT_TRUE(vplat::SaveFile(path, "", 0).Ok());
  EXPECT_EQ(vtest::ReadText(path), "");
  EXPECT_TRUE(Leftovers(dir.Path(), {"doc.txt"}).empty());
}

TEST(SaveFile, TheLongestNamesCanBeSaved) {
  vtest::TempDir dir;
  std::string path = dir / std::string(255, 'n');
  ASSERT_TRUE(vplat::SaveFile(path, "long", 4).Ok());
  ASSERT_TRUE(vplat::SaveFile(path, "longer", 6).Ok());
  EXPECT_EQ(vtest::ReadText(path), "longer");
  EXPECT_TRUE(Leftovers(dir.Path(), {std::string(255, 'n')}).empty());
}

TEST(SaveFile, PermissionsOfNewKeptAndExplicitModes) {
  vtest::TempDir dir;
  mode_t old = ::umask(027);
  ASSERT_TRUE(vplat::SaveFile(dir / "new", "n", 1).Ok());
  ::umask(old);
  EXPECT_EQ(vtest::ModeOf(dir / "new"), 0640u);

  vtest::WriteText(dir / "kept", "k");
  ::chmod((dir / "kept").c_str(), 0604);
  ASSERT_TRUE(vplat::SaveFile(dir / "kept", "k2", 2).Ok());
  EXPECT_EQ(vtest::ModeOf(dir / "kept"), 0604u);

  vplat::SaveOptions secret;
  secret.mode = 0600;
  ASSERT_TRUE(vplat::SaveFile(dir / "kept", "s", 1, secret).Ok());
  EXPECT_EQ(vtest::ModeOf(dir / "kept"), 0600u);
}

// Failures that stop root as well as anyone else; each must leave the target
// as it was and no temporary file behind.
TEST(SaveFile, FailureLeavesTheTargetUntouched) {
  vtest::TempDir dir;
  ASSERT_TRUE(vplat::MakeFolder(dir / "folder", false).Ok());
  vtest::WriteText(dir / "plain", "plain file");
  vtest::WriteText(dir / "target", "old content");

  auto failingWriter = [](vplat::File& out) {
    EXPECT_TRUE(out.Write("partial", 7).Ok());
    return vplat::Status(Err::kIoError, "disk went away");
  };
  struct Case {
    const char* name;
    std::string path;
    bool failWriting;
    Err expected;
  } cases[] = {
      {"target is a folder", dir / "folder", false, Err::kIsAFolder},
      {"component is a file", dir / "plain/x.txt", false, Err::kNotAFolder},
      {"folder missing", dir / "missing/x.txt", false, Err::kNotFound},
      {"writer fails", dir / "target", true, Err::kIoError},
      {"empty name", "", false, Err::kInvalidArgument},
  };
  for (const Case& c : cases) {
    vplat::Status st =
        c.failWriting ? vplat::SaveFile(c.path, failingWriter) : vplat::SaveFile(c.path, "new", 3);
    EXPECT_EQ(st.Code(), c.expected) << c.name << ": " << st.Text();
    EXPECT_FALSE(st.Text().empty()) << c.name;
  }
  EXPECT_TRUE(vplat::IsFolder(dir / "folder"));
  EXPECT_EQ(vtest::ReadText(dir / "plain"), "plain file");
  EXPECT_EQ(vtest::ReadText(dir / "target"), "old content");
  EXPECT_TRUE(Leftovers(dir.Path(), {"folder", "plain", "target"}).empty());
  std::vector<vplat::FolderEntry> inFolder;
  ASSERT_TRUE(vplat::ListFolder(dir / "folder", &inFolder).Ok());
  EXPECT_TRUE(inFolder.empty());
}

TEST(SaveFile, ThroughALinkUpdatesTheLinkedFile) {
  vtest::TempDir dir;
  ASSERT_TRUE(vplat::MakeFolder(dir / "real", false).Ok());
  vtest::WriteText(dir / "real/data.txt", "old");
  ASSERT_EQ(::symlink("real/data.txt", (dir / "link.txt").c_str()), 0);
  ASSERT_TRUE(vplat::SaveFile(dir / "link.txt", "new", 3).Ok());
  vplat::FileInfo info;
  ASSERT_TRUE(vplat::GetFileInfo(dir / "link.txt", &info).Ok());
  EXPECT_TRUE(info.attributes & vplat::kAttrLink);
  EXPECT_EQ(vtest::ReadText(dir / "real/data.txt"), "new");
}

// A dangling link names a file that does not exist yet: the save makes it
// there and the link stays, through a chain of links too. Asked to, the
// save refuses a link in the target's place and changes nothing.
TEST(SaveFile, DanglingLinksAndRefusedLinks) {
  vtest::TempDir dir;
  ASSERT_TRUE(vplat::MakeFolder(dir / "real", false).Ok());
  ASSERT_EQ(::symlink("real/new.txt", (dir / "dangling").c_str()), 0);
  ASSERT_EQ(::symlink("dangling", (dir / "chain").c_str()), 0);
  ASSERT_TRUE(vplat::SaveFile(dir / "chain", "made", 4).Ok());
  EXPECT_EQ(vtest::ReadText(dir / "real/new.txt"), "made");
  for (const char* link : {"dangling", "chain"}) {
    vplat::FileInfo info;
    ASSERT_TRUE(vplat::GetFileInfo(dir / link, &info).Ok()) << link;
    EXPECT_TRUE(info.attributes & vplat::kAttrLink) << link;
  }
  ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);
  EXPECT_FALSE(vplat::SaveFile(dir / "loop", "x", 1).Ok());

  vplat::SaveOptions noLinks;
  noLinks.refuseLink = true;
  vtest::WriteText(dir / "real/kept.txt", "kept");
  ASSERT_EQ(::symlink("real/kept.txt", (dir / "tolink").c_str()), 0);
  ASSERT_EQ(::symlink("real/none.txt", (dir / "todangling").c_str()), 0);
  for (const char* link : {"tolink", "todangling"})
    EXPECT_EQ(vplat::SaveFile(dir / link, "x", 1, noLinks).Code(), Err::kRefused) << link;
  EXPECT_EQ(vtest::ReadText(dir / "real/kept.txt"), "kept");
  EXPECT_FALSE(vplat::PathExists(dir / "real/none.txt"));
  ASSERT_TRUE(vplat::SaveFile(dir / "plain.txt", "p", 1, noLinks).Ok());
  EXPECT_TRUE(Leftovers(dir / "real", {"new.txt", "kept.txt"}).empty());
}

// A new file may be given its own mode; a file that exists keeps its mode.
// With replaceLink the link itself is replaced by a new file of the new
// mode; the file it names is not touched.
TEST(SaveFile, ReplacingALinkLeavesWhatItNamed) {
  vtest::TempDir dir;
  vtest::WriteText(dir / "victim", "victim");
  ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "link").c_str()), 0);
  vplat::SaveOptions options;
  options.replaceLink = true;
  options.newMode = 0600;
  ASSERT_TRUE(vplat::SaveFile(dir / "link", "mine", 4, options).Ok());
  EXPECT_EQ(vtest::ReadText(dir / "victim"), "victim");
  vplat::FileInfo info;
  ASSERT_TRUE(vplat::GetFileInfo(dir / "link", &info).Ok());
  EXPECT_FALSE(info.attributes & vplat::kAttrLink);
  EXPECT_EQ(vtest::ModeOf(dir / "link"), 0600u);
  EXPECT_EQ(vtest::ReadText(dir / "link"), "mine");
}

// What a save killed half way leaves is removed; what is not plainly such a
// leftover, or may belong to a save still running, stays.
TEST(SaveFile, LeftoversOfKilledSavesAreRemoved) {
  vtest::TempDir dir;
  struct Case {
    const char* name;
    bool old;
    bool removed;
  } cases[] = {
      {".session.ini.tmpAb3dEf9Z", true, true},   {".docset.ini.tmp00000000", true, true},
      {".session.ini.tmpAb3dEf9Y", false, false},  // a save that may still run
      {".session.ini.tmpAb3d-f9Z", true, false},  {"session.ini.tmpAb3dEf9Z", true, false},
      {".session.ini.tmpAb3dEf9", true, false},   {"session.ini", true, false},
  };
  const struct timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const Case& c : cases) {
    vtest::WriteText(dir / c.name, "x");
    if (c.old) {
      ASSERT_EQ(::utimensat(AT_FDCWD, (dir / c.name).c_str(), longAgo, 0), 0);
    }
  }
  // A link of that name is not ours to follow or remove.
  ASSERT_EQ(::symlink((dir / "session.ini").c_str(), (dir / ".link.ini.tmpAAAAAAAA").c_str()), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / ".link.ini.tmpAAAAAAAA").c_str(), longAgo, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_EQ(vplat::RemoveSaveLeftovers(dir.Path()), 2);
  for (const Case& c : cases) EXPECT_EQ(vplat::PathExists(dir / c.name), !c.removed) << c.name;
  EXPECT_TRUE(vplat::PathExists(dir / ".link.ini.tmpAAAAAAAA"));
  EXPECT_EQ(vplat::RemoveSaveLeftovers(dir / "no such folder"), 0);
}

TEST(SaveFile, ModeOfNewFilesOnly) {
  vtest::TempDir dir;
  vplat::SaveOptions personal;
  personal.newMode = 0600;
  ASSERT_TRUE(vplat::SaveFile(dir / "new", "n", 1, personal).Ok());
  EXPECT_EQ(vtest::ModeOf(dir / "new"), 0600u);
  vtest::WriteText(dir / "old", "o");
  ::chmod((dir / "old").c_str(), 0644);
  ASSERT_TRUE(vplat::SaveFile(dir / "old", "o2", 2, personal).Ok());
  EXPECT_EQ(vtest::ModeOf(dir / "old"), 0644u);
}

TEST(WholeFile, ReadsFilesWhoseSizeIsNotKnownAndRefusesOverLimit) {
  // Both forms of the read: into a vector, and into a buffer not cleared
  // first. Each answers the status and the bytes read.
  using Reader = std::function<Err(const std::string&, uint64_t, std::string*)>;
  const std::pair<const char*, Reader> readers[] = {
      {"vector",
       [](const std::string& path, uint64_t max, std::string* out) {
         std::vector<uint8_t> bytes{1, 2, 3};
         const Err e = vplat::ReadWholeFile(path, &bytes, max).Code();
         *out = std::string(bytes.begin(), bytes.end());
         return e;
       }},
      {"uncleared buffer",
       [](const std::string& path, uint64_t max, std::string* out) {
         std::unique_ptr<uint8_t[]> bytes(new uint8_t[3]);
         size_t size = 3;
         const Err e = vplat::ReadWholeFile(path, &bytes, &size, max).Code();
         *out = bytes ? std::string(bytes.get(), bytes.get() + size) : std::string();
         if (!bytes && size != 0) ADD_FAILURE() << "a size without bytes";
         return e;
       }},
  };
  vtest::TempDir dir;
  std::string big(10000, 'x');
  big[9999] = 'y';
  vtest::WriteText(dir / "big", big);
  for (const auto& [name, read] : readers) {
    SCOPED_TRACE(name);
    std::string got;
    // Files of /proc report no size: the buffer grows as they are read,
    // past its first page for the memory map, whose last line ends it.
    ASSERT_EQ(read("/proc/self/status", UINT64_MAX, &got), Err::kOk);
    EXPECT_NE(got.find("Pid:"), std::string::npos);
    ASSERT_EQ(read("/proc/self/smaps", UINT64_MAX, &got), Err::kOk);
    EXPECT_GT(got.size(), 4096u);
    EXPECT_NE(got.rfind("VmFlags:"), std::string::npos);

    EXPECT_EQ(read(dir / "big", 9999, &got), Err::kInvalidArgument);
    EXPECT_TRUE(got.empty());
    ASSERT_EQ(read(dir / "big", 10000, &got), Err::kOk);
    EXPECT_EQ(got, big);
    EXPECT_EQ(read(dir / "none", UINT64_MAX, &got), Err::kNotFound);
    EXPECT_TRUE(got.empty());
  }
}

}  // namespace

}  // namespace save_file_test
