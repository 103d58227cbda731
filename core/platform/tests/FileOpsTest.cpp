/*
 * Exercises file times, file information and the delete, move and copy calls on real files in a
 * temporary folder. Times are counted in ticks of 100 ns from 1601, and the first test pins the
 * conversion that the later ones rely on when they compare with kUnixEpochTicks. Failures are
 * checked by error code, and mostly along with what must be left on disk afterwards.
 */
#include <sys/stat.h>

#include "TestSupport.h"

namespace file_ops_test {

namespace {

using vplat::Err;

TEST(FileTime, TicksAndUnixTimeConvertBothWays) {
  // Nanoseconds count forward from the second even before 1970: -1 s is -10000000 ticks, and
  // 999999900 ns add 9999999, which gives -1. Nanoseconds are multiples of 100 here, since a finer
  // value would not survive the way back.
  struct Case {
    int64_t seconds;
    int64_t nanoseconds;
    int64_t ticks;
  } cases[] = {
      {0, 0, vplat::kUnixEpochTicks},
      {1, 500, vplat::kUnixEpochTicks + 10000005},
      {-1, 999999900, vplat::kUnixEpochTicks - 1},  // one tick before 1970
      {-11644473600, 0, 0},                         // 1601-01-01
      {1700000000, 123456700, 133444736001234567},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vplat::TicksFromUnix(c.seconds, c.nanoseconds), c.ticks) << c.seconds;
    int64_t s = 0;
    int64_t ns = 0;
    vplat::UnixFromTicks(c.ticks, &s, &ns);
    EXPECT_EQ(s, c.seconds);
    EXPECT_EQ(ns, c.nanoseconds);
  }
}

TEST(FileTime, SetAndGetTheLastWriteTime) {
  vtest::TempDir dir;
  std::string path = dir / "t";
  vtest::WriteText(path, "t");
  // The second time is one day before 1970, so negative Unix seconds must survive the file system
  // too.
  for (int64_t ticks : {int64_t{133444736001234567}, vplat::kUnixEpochTicks - int64_t{10000000} * 86400}) {
    ASSERT_TRUE(vplat::SetFileTime(path, ticks).Ok());
    int64_t read = 0;
    ASSERT_TRUE(vplat::GetFileTime(path, &read).Ok());
    EXPECT_EQ(read, ticks);
  }
  // Starts at 1 to show that a failed call sets the result to 0.
  int64_t read = 1;
  EXPECT_EQ(vplat::GetFileTime(dir / "missing", &read).Code(), Err::kNotFound);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(vplat::SetFileTime(dir / "missing", 0).Code(), Err::kNotFound);
}

TEST(FileInfo, AttributesFromTheKindNameAndPermissions) {
  vtest::TempDir dir;
  vtest::WriteText(dir / "plain", "12345");
  vtest::WriteText(dir / ".hidden", "");
  vtest::WriteText(dir / "locked", "");
  ::chmod((dir / "locked").c_str(), 0444);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("plain", (dir / "link").c_str()), 0);
  // The link is described itself, not its target: its size of 5 is the length of the text "plain",
  // and it would carry no kAttrLink if it were followed.
  struct Case {
    const char* name;
    uint32_t attributes;
    uint64_t size;
  } cases[] = {
      {"plain", 0, 5},
      {".hidden", vplat::kAttrHidden, 0},
      {"locked", vplat::kAttrReadOnly, 0},  // read-only even for root
      {"pipe", vplat::kAttrSystem, 0},
      {"link", vplat::kAttrLink, 5},
  };
  for (const Case& c : cases) {
    vplat::FileInfo info;
    ASSERT_TRUE(vplat::GetFileInfo(dir / c.name, &info).Ok()) << c.name;
    EXPECT_EQ(info.attributes, c.attributes) << c.name;
    EXPECT_EQ(info.size, c.size) << c.name;
    EXPECT_GT(info.writeTime, vplat::kUnixEpochTicks);
  }
  vplat::FileInfo info;
  ASSERT_TRUE(vplat::GetFileInfo(dir.Path(), &info).Ok());
  EXPECT_EQ(info.attributes, vplat::kAttrFolder);

  EXPECT_TRUE(vplat::IsReadOnly(dir / "locked"));
  // A missing file answers read-only, so false means that the file exists and may be written.
  EXPECT_TRUE(vplat::IsReadOnly(dir / "missing"));
  EXPECT_FALSE(vplat::IsReadOnly(dir / "plain"));
  EXPECT_TRUE(vplat::PathExists(dir / "pipe"));
  EXPECT_FALSE(vplat::PathExists(dir / "missing"));
  EXPECT_TRUE(vplat::IsFolder(dir.Path()));
  EXPECT_FALSE(vplat::IsFolder(dir / "plain"));
}

TEST(FileOps, DeleteRemovesFilesAndLinksButNotFolders) {
  vtest::TempDir dir;
  vtest::WriteText(dir / "f", "f");
  ASSERT_EQ(::symlink("f", (dir / "l").c_str()), 0);
  // Removing the link must leave the file it points to.
  ASSERT_TRUE(vplat::DeleteFile(dir / "l").Ok());
  EXPECT_TRUE(vplat::PathExists(dir / "f"));
  ASSERT_TRUE(vplat::DeleteFile(dir / "f").Ok());
  EXPECT_FALSE(vplat::PathExists(dir / "f"));
  EXPECT_EQ(vplat::DeleteFile(dir / "f").Code(), Err::kNotFound);
  EXPECT_EQ(vplat::DeleteFile(dir.Path()).Code(), Err::kIsAFolder);
}

TEST(FileOps, MoveAndCopyReplaceOnlyWhenAsked) {
  vtest::TempDir dir;
  vtest::WriteText(dir / "a", "from a");
  vtest::WriteText(dir / "b", "from b");
  ::chmod((dir / "a").c_str(), 0640);

  // Without leave to replace, both calls must fail before they touch the target, which still reads
  // "from b" below.
  EXPECT_EQ(vplat::MoveFile(dir / "a", dir / "b", false).Code(), Err::kExists);
  EXPECT_EQ(vplat::CopyFile(dir / "a", dir / "b", false).Code(), Err::kExists);
  EXPECT_EQ(vtest::ReadText(dir / "b"), "from b");

  ASSERT_TRUE(vplat::CopyFile(dir / "a", dir / "c", false).Ok());
  EXPECT_EQ(vtest::ReadText(dir / "c"), "from a");
  // The copy takes over the permissions of its source, not the default for new files.
  EXPECT_EQ(vtest::ModeOf(dir / "c"), 0640u);
  ASSERT_TRUE(vplat::CopyFile(dir / "a", dir / "b", true).Ok());
  EXPECT_EQ(vtest::ReadText(dir / "b"), "from a");

  ASSERT_TRUE(vplat::MoveFile(dir / "c", dir / "d", false).Ok());
  EXPECT_FALSE(vplat::PathExists(dir / "c"));
  // New text tells this move apart from the earlier copies, as "d" already holds "from a".
  vtest::WriteText(dir / "a", "new a");
  ASSERT_TRUE(vplat::MoveFile(dir / "a", dir / "d", true).Ok());
  EXPECT_EQ(vtest::ReadText(dir / "d"), "new a");
  EXPECT_EQ(vplat::MoveFile(dir / "missing", dir / "e", false).Code(), Err::kNotFound);
  EXPECT_EQ(vplat::CopyFile(dir / "missing", dir / "e", false).Code(), Err::kNotFound);
  // A failed move or copy must not leave an empty target behind.
  EXPECT_FALSE(vplat::PathExists(dir / "e"));
}

}  // namespace

}  // namespace file_ops_test
