/*
 * Tests File on real files: which opens exclude each other, what Open refuses, and how reading,
 * writing, seeking and truncating act on the position and size. A kOpenNotShared open and any
 * other open of the same file cannot coexist, whichever comes first, and the loser gets kLocked at
 * once. The table of LockCase runs this within one process, and a forked child repeats it across
 * processes.
 */
#include <sys/stat.h>

#include "TestSupport.h"

namespace file_test {

namespace {

using vplat::Err;
using vplat::File;

// One pair of opens of the same file: the flags of each, and whether the second may succeed while
// the first is held.
struct LockCase {
  const char* name;
  uint32_t first;
  uint32_t second;
  bool secondOpens;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class FileLocks : public ::testing::TestWithParam<LockCase> {};

TEST_P(FileLocks, NotSharedOpensExcludeEveryOtherOpen) {
  const LockCase& c = GetParam();
  vtest::TempDir dir;
  std::string path = dir / "f.bin";
  vtest::WriteText(path, "content");
  File a;
  ASSERT_TRUE(a.Open(path, c.first).Ok());
  File b;
  // Both opens are made in one process, so the lock has to belong to the open file; a lock owned
  // by the process would let this one through.
  vplat::Status st = b.Open(path, c.second);
  EXPECT_EQ(st.Ok(), c.secondOpens) << st.Text();
  if (!c.secondOpens) {
    EXPECT_EQ(st.Code(), Err::kLocked);
    EXPECT_FALSE(b.IsOpen());
    // The lock ends with the first open.
    a.Close();
    EXPECT_TRUE(b.Open(path, c.second).Ok());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileLocks,
    ::testing::Values(
        LockCase{"ReadThenRead", vplat::kOpenRead, vplat::kOpenRead, true},
        LockCase{"ReadThenReadWrite", vplat::kOpenRead, vplat::kOpenRead | vplat::kOpenWrite, true},
        LockCase{"NotSharedThenRead", vplat::kOpenRead | vplat::kOpenNotShared, vplat::kOpenRead, false},
        LockCase{"ReadThenNotShared", vplat::kOpenRead,
                 vplat::kOpenRead | vplat::kOpenWrite | vplat::kOpenNotShared, false},
        LockCase{"NotSharedTwice", vplat::kOpenRead | vplat::kOpenWrite | vplat::kOpenNotShared,
                 vplat::kOpenRead | vplat::kOpenNotShared, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(File, CreateTruncateOfAFileInUseFailsAndKeepsItsContent) {
  vtest::TempDir dir;
  std::string path = dir / "held.txt";
  vtest::WriteText(path, "precious");
  File holder;
  ASSERT_TRUE(holder.Open(path, vplat::kOpenRead | vplat::kOpenNotShared).Ok());
  File other;
  // The lock must be taken before the file is cut to zero length; truncating as part of the open
  // would wipe the holder's content even though the call fails.
  vplat::Status st =
      other.Open(path, vplat::kOpenWrite | vplat::kOpenCreate | vplat::kOpenTruncate | vplat::kOpenNotShared);
  EXPECT_EQ(st.Code(), Err::kLocked);
  holder.Close();
  EXPECT_EQ(vtest::ReadText(path), "precious");
}

TEST(File, LockExcludesAnotherProcess) {
  vtest::TempDir dir;
  std::string path = dir / "shared.txt";
  vtest::WriteText(path, "x");
  File holder;
  ASSERT_TRUE(holder.Open(path, vplat::kOpenRead | vplat::kOpenWrite | vplat::kOpenNotShared).Ok());
  pid_t pid = ::fork();
  // The child reports through its exit code and leaves with _exit, so that it neither runs the
  // destructor of dir, which the parent still uses, nor goes on with the remaining tests.
  if (pid == 0) {
    File f;
    ::_exit(f.Open(path, vplat::kOpenRead).Code() == Err::kLocked ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal has no valid exit code, so WIFEXITED is asked first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(File, OpenRefusesWhatIsNotARegularFile) {
  vtest::TempDir dir;
  std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The last case shows that kOpenCreate makes the file but not the folders above it.
  struct Case {
    std::string path;
    uint32_t flags;
    Err expected;
  } cases[] = {
      {dir.Path(), vplat::kOpenRead, Err::kIsAFolder},
      {fifo, vplat::kOpenRead, Err::kInvalidArgument},  // must not wait for a writer
      {dir / "missing", vplat::kOpenRead, Err::kNotFound},
      {dir / "missing/x", vplat::kOpenWrite | vplat::kOpenCreate, Err::kNotFound},
  };
  for (const Case& c : cases) {
    File f;
    vplat::Status st = f.Open(c.path, c.flags);
    EXPECT_EQ(st.Code(), c.expected) << c.path << ": " << st.Text();
    EXPECT_FALSE(st.Text().empty());
    // A refused open must leave no descriptor in the object.
    EXPECT_FALSE(f.IsOpen());
  }
}

TEST(File, NewRefusesAnExistingFile) {
  vtest::TempDir dir;
  std::string path = dir / "a";
  vtest::WriteText(path, "a");
  File f;
  EXPECT_EQ(f.Open(path, vplat::kOpenWrite | vplat::kOpenNew).Code(), Err::kExists);
  EXPECT_TRUE(f.Open(dir / "b", vplat::kOpenWrite | vplat::kOpenNew).Ok());
}

TEST(File, ReadWriteSeekSizeTruncate) {
  vtest::TempDir dir;
  std::string path = dir / "rw.bin";
  File f;
  ASSERT_TRUE(
      f.Open(path, vplat::kOpenRead | vplat::kOpenWrite | vplat::kOpenCreate | vplat::kOpenNotShared).Ok());
  ASSERT_TRUE(f.Write("0123456789", 10).Ok());
  uint64_t size = 0;
  ASSERT_TRUE(f.Size(&size).Ok());
  EXPECT_EQ(size, 10u);

  // The cases build on each other, since kCurrent starts from where the read before it ended. The
  // last one asks for 3 bytes at position 8 of 10 and gets 2, which is a success and not an error.
  struct SeekCase {
    int64_t offset;
    vplat::SeekOrigin origin;
    int64_t position;
    const char* next3;
  } seeks[] = {
      {2, vplat::SeekOrigin::kBegin, 2, "234"},
      {1, vplat::SeekOrigin::kCurrent, 6, "678"},  // after reading 3 from 2: 5 + 1
      {-2, vplat::SeekOrigin::kEnd, 8, "89"},
  };
  for (const SeekCase& s : seeks) {
    int64_t pos = -1;
    ASSERT_TRUE(f.Seek(s.offset, s.origin, &pos).Ok());
    EXPECT_EQ(pos, s.position);
    // Zeroed and one byte longer than the read, so even a short read leaves a terminated string.
    char buf[4] = {};
    size_t got = 0;
    ASSERT_TRUE(f.Read(buf, 3, &got).Ok());
    EXPECT_STREQ(buf, s.next3);
  }
  // A position before the start of the file is refused.
  EXPECT_EQ(f.Seek(-1, vplat::SeekOrigin::kBegin).Code(), Err::kInvalidArgument);

  ASSERT_TRUE(f.Truncate(4).Ok());
  ASSERT_TRUE(f.Size(&size).Ok());
  EXPECT_EQ(size, 4u);
  f.Close();
  EXPECT_EQ(vtest::ReadText(path), "0123");

  // A File that was never opened answers with an error code instead of passing a bad descriptor
  // on.
  File closed;
  size_t got = 0;
  char c;
  EXPECT_EQ(closed.Read(&c, 1, &got).Code(), Err::kInvalidArgument);
  EXPECT_EQ(closed.Write(&c, 1).Code(), Err::kInvalidArgument);
}

TEST(File, NewFilesGetTheCreateModeLessTheUmask) {
  vtest::TempDir dir;
  // The umask belongs to the whole process, so it is set for this open and put back after it. 0666
  // less 022 leaves 0644.
  mode_t old = ::umask(022);
  File f;
  ASSERT_TRUE(f.Open(dir / "m", vplat::kOpenWrite | vplat::kOpenCreate, 0666).Ok());
  ::umask(old);
  EXPECT_EQ(vtest::ModeOf(dir / "m"), 0644u);
}

}  // namespace

}  // namespace file_test
