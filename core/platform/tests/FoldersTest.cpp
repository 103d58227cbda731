/*
 * Tests making, listing and removing folders, deleting whole trees, and temporary files. The
 * DeleteTree tests carry the most weight: links must not be followed, depth must not cost stack or
 * descriptors, and what cannot be removed must be reported while the rest still goes. Each test
 * builds its own tree in a fresh temporary folder and then checks both the answer and what is left
 * on disk.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "TestSupport.h"

namespace folders_test {

namespace {

using vplat::Err;

// Reduces the entries to their names, in the order given, so that one comparison covers content
// and sorting.
std::vector<std::string> Names(const std::vector<vplat::FolderEntry>& entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

TEST(Folders, MakeFolderWithAndWithoutParents) {
  vtest::TempDir dir;
  vtest::WriteText(dir / "file", "");
  ASSERT_TRUE(vplat::MakeFolder(dir / "a/b/c", true).Ok());
  EXPECT_TRUE(vplat::IsFolder(dir / "a/b/c"));
  // With parents allowed, an existing folder is a success, also when the path ends in a slash;
  // without them the same call gives kExists below.
  EXPECT_TRUE(vplat::MakeFolder(dir / "a/b/c", true).Ok());
  EXPECT_TRUE(vplat::MakeFolder(dir / "a/b/c/", true).Ok());

  // A file in the way gives kNotAFolder whether it is the last part of the path or one in the
  // middle, so a caller never takes success for a folder that is not there.
  struct Case {
    std::string path;
    bool parents;
    Err expected;
  } failures[] = {
      {dir / "a", false, Err::kExists},           {dir / "x/y", false, Err::kNotFound},
      {dir / "file/sub", true, Err::kNotAFolder}, {dir / "file", true, Err::kNotAFolder},
      {"", true, Err::kInvalidArgument},
  };
  for (const Case& c : failures) {
    vplat::Status st = vplat::MakeFolder(c.path, c.parents);
    EXPECT_EQ(st.Code(), c.expected) << c.path << ": " << st.Text();
  }
}

TEST(Folders, RemoveFolderOnlyWhenEmpty) {
  vtest::TempDir dir;
  ASSERT_TRUE(vplat::MakeFolder(dir / "a/b", true).Ok());
  // The folder "a" still holds "b", so the order matters: the inner folder has to go first.
  EXPECT_EQ(vplat::RemoveFolder(dir / "a").Code(), Err::kNotEmpty);
  EXPECT_TRUE(vplat::RemoveFolder(dir / "a/b").Ok());
  EXPECT_TRUE(vplat::RemoveFolder(dir / "a").Ok());
  EXPECT_EQ(vplat::RemoveFolder(dir / "a").Code(), Err::kNotFound);
}

TEST(DeleteTree, RemovesEverythingButNeverFollowsLinks) {
  vtest::TempDir dir;
  ASSERT_TRUE(vplat::MakeFolder(dir / "outside", false).Ok());
  vtest::WriteText(dir / "outside/keep.txt", "keep");
  ASSERT_TRUE(vplat::MakeFolder(dir / "tree/a/b", true).Ok());
  vtest::WriteText(dir / "tree/top.txt", "1");
  vtest::WriteText(dir / "tree/a/b/deep.txt", "2");
  vtest::WriteText(dir / "tree/a/.hidden", "3");
  // The link leads out of the tree to a folder with content. Following it would delete keep.txt;
  // only the link itself may go.
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "tree/a/link").c_str()), 0);
  // A pipe would block a walk that opened it for reading, so it has to be removed by name.
  ASSERT_EQ(::mkfifo((dir / "tree/pipe").c_str(), 0600), 0);

  ASSERT_TRUE(vplat::DeleteTree(dir / "tree").Ok());
  EXPECT_FALSE(vplat::PathExists(dir / "tree"));
  EXPECT_EQ(vtest::ReadText(dir / "outside/keep.txt"), "keep");
}

// A tree far deeper than any stack or descriptor table would hold one frame
// or one open folder per level, with a file at every level, goes whole; the
// walk needs a few descriptors whatever the depth.
TEST(DeleteTree, TwentyThousandLevelsDeep) {
  vtest::TempDir dir;
  ASSERT_TRUE(vplat::MakeFolder(dir / "deep", false).Ok());
  int fd = ::open((dir / "deep").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Each level is made relative to the descriptor of its parent, because the full path would grow
  // by two bytes a level to about 40000, far above what Linux takes in one call. Closing the
  // parent at each step keeps the loop itself at two descriptors.
  for (int level = 0; level < 20000; ++level) {
    const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0) << level;
    ::close(file);
    ASSERT_EQ(::mkdirat(fd, "d", 0700), 0) << level;
    const int child = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(child, 0) << level;
    ::close(fd);
    fd = child;
  }
  ::close(fd);
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit few = saved;
  // Lowered only for the deletion: with 64 descriptors, a walk that kept one folder open per level
  // would fail long before the bottom.
  few.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  const vplat::Status st = vplat::DeleteTree(dir / "deep");
  ::setrlimit(RLIMIT_NOFILE, &saved);
  // The text is cut because a message that names a path of this depth could run to tens of
  // thousands of characters.
  EXPECT_TRUE(st.Ok()) << st.Text().substr(0, 200);
  EXPECT_FALSE(vplat::PathExists(dir / "deep"));
}

TEST(DeleteTree, AnswersFailureWhenSomethingStays) {
  vtest::TempDir dir;
  // The tree belongs to an unprivileged user, and one of its folders is
  // locked against changes: that folder stays, everything else must go.
  std::string base = dir / "base";
  ASSERT_TRUE(vplat::MakeFolder(base, false).Ok());
  ::chmod(dir.Path().c_str(), 0755);
  // Only root can give the folder away, and it has to: the permission bits tested below do not
  // hold root back.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(base.c_str(), 65534, 65534), 0);
  }
  // Each step has its own return code from 10 to 18, so the value of rc tells which one failed; 0
  // means that all passed.
  int rc = vtest::RunUnprivileged([&] {
    std::string tree = base + "/tree";
    if (!vplat::MakeFolder(tree + "/locked", true).Ok()) return 10;
    if (!vplat::MakeFolder(tree + "/free/sub", true).Ok()) return 11;
    for (const char* name : {"/locked/stays.txt", "/free/sub/goes.txt", "/z.txt"}) {
      if (!vplat::WriteWholeFile(tree + name, "x", 1).Ok()) return 12;
    }
    // Removing a file needs write permission on its folder, so 0555 keeps stays.txt in place and
    // with it "locked" and the tree above.
    if (::chmod((tree + "/locked").c_str(), 0555) != 0) return 13;
    vplat::Status st = vplat::DeleteTree(tree);
    if (st.Ok() || st.Code() != Err::kAccessDenied) return 14;
    // The message has to name the entry that could not be removed, not just the tree.
    if (st.Text().find("stays.txt") == std::string::npos) return 15;
    if (vplat::PathExists(tree + "/free") || vplat::PathExists(tree + "/z.txt")) return 16;
    if (!vplat::PathExists(tree + "/locked/stays.txt")) return 17;
    ::chmod((tree + "/locked").c_str(), 0755);
    // Once the folder may be changed again, a second call finishes what the first one left.
    return vplat::DeleteTree(tree).Ok() ? 0 : 18;
  });
  EXPECT_EQ(rc, 0);
}

TEST(DeleteTree, RefusesWhatIsNotAFolder) {
  vtest::TempDir dir;
  vtest::WriteText(dir / "file", "f");
  ASSERT_TRUE(vplat::MakeFolder(dir / "real", false).Ok());
  ASSERT_EQ(::symlink("real", (dir / "link").c_str()), 0);
  EXPECT_EQ(vplat::DeleteTree(dir / "file").Code(), Err::kNotAFolder);
  // A link to a folder is refused as the root of a tree too, and its target stays, as checked
  // below.
  EXPECT_EQ(vplat::DeleteTree(dir / "link").Code(), Err::kNotAFolder);
  EXPECT_EQ(vplat::DeleteTree(dir / "missing").Code(), Err::kNotFound);
  EXPECT_TRUE(vplat::PathExists(dir / "file"));
  EXPECT_TRUE(vplat::IsFolder(dir / "real"));
}

TEST(ListFolder, EveryEntrySortedByName) {
  vtest::TempDir dir;
  for (const char* name : {"b.txt", "a.TXT", "c.doc", ".hidden.txt", "noext"})
    vtest::WriteText(dir / name, "x");
  ASSERT_TRUE(vplat::MakeFolder(dir / "sub.txt", false).Ok());
  std::vector<vplat::FolderEntry> entries;
  ASSERT_TRUE(vplat::ListFolder(dir.Path(), &entries).Ok());
  // Hidden files and folders are listed as well, while "." and ".." are not. The expected order is
  // that of the bytes, in which '.' comes before the letters.
  EXPECT_EQ(Names(entries),
            (std::vector<std::string>{".hidden.txt", "a.TXT", "b.txt", "c.doc", "noext", "sub.txt"}));
  EXPECT_EQ(entries[0].attributes, vplat::kAttrHidden);
  EXPECT_EQ(entries[0].size, 1u);
  EXPECT_TRUE(entries[5].IsFolder());
  EXPECT_EQ(vplat::ListFolder(dir / "missing", &entries).Code(), Err::kNotFound);
  EXPECT_EQ(vplat::ListFolder(dir / "noext", &entries).Code(), Err::kNotAFolder);
}

TEST(TempFiles, NewEmptyPrivateFilesWithThePrefix) {
  vtest::TempDir dir;
  std::string a;
  std::string b;
  ASSERT_TRUE(vplat::MakeTempFile(dir.Path(), "TARN", &a).Ok());
  ASSERT_TRUE(vplat::MakeTempFile(dir.Path(), "TARN", &b).Ok());
  EXPECT_NE(a, b);
  // rfind with position 0 only looks at the start, so this asks whether the path begins with the
  // folder and prefix.
  EXPECT_EQ(a.rfind(dir / "TARN", 0), 0u) << a;
  EXPECT_TRUE(vplat::ExtensionIs(a, ".tmp"));
  EXPECT_EQ(vtest::ModeOf(a), 0600u);
  EXPECT_EQ(vtest::ReadText(a), "");
  EXPECT_EQ(vplat::MakeTempFile(dir / "missing", "TARN", &a).Code(), Err::kNotFound);
  // The name from the earlier call must be cleared, or a caller could take the old file for the
  // new one.
  EXPECT_TRUE(a.empty());
  // A prefix with a slash could place the file outside the given folder.
  EXPECT_EQ(vplat::MakeTempFile(dir.Path(), "../x", &a).Code(), Err::kInvalidArgument);
}

TEST(TempFiles, TempFolderFollowsTmpdirWhenItIsAFolder) {
  vtest::TempDir dir;
  {
    // The trailing slash is dropped, so callers can append "/name" to the result.
    vtest::ScopedEnv env("TMPDIR", (dir.Path() + "/").c_str());
    EXPECT_EQ(vplat::TempFolder(), dir.Path());
  }
  {
    vtest::ScopedEnv env("TMPDIR", (dir / "missing").c_str());
    EXPECT_EQ(vplat::TempFolder(), "/tmp");
  }
  {
    // A relative path would depend on the current folder, so it is passed over like a missing one.
    vtest::ScopedEnv env("TMPDIR", "relative");
    EXPECT_EQ(vplat::TempFolder(), "/tmp");
  }
}

}  // namespace

}  // namespace folders_test
