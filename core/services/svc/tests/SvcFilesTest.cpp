// Whole files: reading into a file block, the atomic save, copying, and the
// path expansion that every file operation goes through.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

#include "services/svc/SvcFilesImpl.h"
#include "services/svc/tests/SvcFilesTestUtil.h"

namespace svc_files_test {

namespace {

using svctest::Bytes;
using svctest::ReadBytes;
using svctest::Text;
using svctest::Wide;
using svctest::WriteBytes;

class SvcFiles : public svctest::FileFixture {};

// Puts a services object in slot 2 (or empties it) for one test.
class Slot2 {
 public:
  explicit Slot2(IMObject* obj) : m_saved(pgp[hServices]) { pgp[hServices] = obj; }
  ~Slot2() { pgp[hServices] = m_saved; }

 private:
  IMObject* m_saved;
};

TEST_F(SvcFiles, ReadGivesTheBytesFollowedByZeros) {
  const Bytes cases[] = {{0x41}, {0x00, 0x01, 0x02}, Bytes(70000, 0xA5)};
  for (const Bytes& bytes : cases) {
    WriteBytes(Os("f.bin"), bytes);
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    uint32_t size = 0;
    ASSERT_TRUE(f.svc->SvcReadFile(Path("f.bin").c_str(), &data, &size)) << bytes.size();
    ASSERT_EQ(size, bytes.size());
    EXPECT_EQ(Bytes(data, data + size), bytes);
    for (uint32_t k = 0; k < svc::kFileBlockPad; ++k) EXPECT_EQ(data[size + k], 0) << k;
    std::free(data);
  }
}

TEST_F(SvcFiles, UnreadableFilesAnswerZeroWithNoBlock) {
  WriteBytes(Os("empty"), {});
  ASSERT_EQ(::mkdir(Os("folder").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo(Os("fifo").c_str(), 0600), 0);
  const std::u16string cases[] = {
      Path("missing"), Path("empty"), Path("folder"), Path("fifo"), u"", Wide(dir) + u"/\xD800.bin",
  };
  for (const std::u16string& p : cases) {
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    uint32_t size = 7;
    EXPECT_FALSE(f.svc->SvcReadFile(p.c_str(), &data, &size)) << svctest::A(p.c_str());
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(f.svc->SvcReadTextFile(p.c_str()), nullptr);
  }
  uint8_t* data = nullptr;
  EXPECT_FALSE(f.svc->SvcReadFile(nullptr, &data, nullptr));
  EXPECT_EQ(f.svc->Msg(MSG_SvcReadFile, 0), nullptr);
}

TEST_F(SvcFiles, WriteReplacesTheWholeFile) {
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"new file", {1, 2, 3}},
      {"longer", Bytes(5000, 0x42)},
      {"shorter", {9}},
      {"size 0 leaves an empty file", {}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(
        f.svc->SvcWriteFile(Path("w.bin").c_str(), c.bytes.data(), static_cast<uint32_t>(c.bytes.size())))
        << c.what;
    EXPECT_EQ(ReadBytes(Os("w.bin")), c.bytes) << c.what;
  }
  // The saved file keeps the permissions of the one it replaced.
  ASSERT_EQ(::chmod(Os("w.bin").c_str(), 0640), 0);
  EXPECT_TRUE(f.svc->SvcWriteFile(Path("w.bin").c_str(), "x", 1));
  struct stat st;
  ASSERT_EQ(::stat(Os("w.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), 1u);
}

// New files in the user's own data folder, and new files asked to be
// private, are readable by the user alone; other new files take the umask,
// and a file that exists keeps its mode.
TEST_F(SvcFiles, NewFilesOfTheUserAreMadePrivate) {
  ASSERT_EQ(::mkdir(Os("data").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(Os("data/sub").c_str(), 0700), 0);
  f.sys.SetPath(u"%UserAppData", Path("data").c_str());
  ASSERT_EQ(::mkdir(Os("database").c_str(), 0700), 0);  // a name that only begins alike
  struct Case {
    const char* file;
    uint32_t flags;
    uint32_t mode;
  } cases[] = {
      {"data/settings.ini", 0, 0600}, {"data/sub/a.ini", 0, 0600},
      {"data//b.ini", 0, 0600},  // the same folder spelled otherwise
      {"/data/e.ini", 0, 0600},       {"data/sub/../c.ini", 0, 0600},
      {"./data/d.ini", 0, 0600},      {"database/x", 0, 0644},
      {"plain.txt", 0, 0644},         {"secret.enc", SVC_WRITE_PRIVATE, 0600},
  };
  const mode_t old = ::umask(022);
  for (const Case& c : cases) {
    EXPECT_TRUE(f.svc->SvcWriteFile(Path(c.file).c_str(), "x", 1, c.flags)) << c.file;
    struct stat st;
    ASSERT_EQ(::stat(Os(c.file).c_str(), &st), 0) << c.file;
    EXPECT_EQ(st.st_mode & 0777, c.mode) << c.file;
  }
  ASSERT_EQ(::chmod(Os("plain.txt").c_str(), 0664), 0);
  EXPECT_TRUE(f.svc->SvcWriteFile(Path("plain.txt").c_str(), "y", 1, SVC_WRITE_PRIVATE));
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(Os("plain.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
}

// A link planted in the place of a file of the user's data folder (the
// session, the document set, any text file written there) is replaced by
// the saved file: the file it names, dangling or not, stays as it was.
TEST_F(SvcFiles, AFileOfTheUserReplacesALinkInItsPlace) {
  ASSERT_EQ(::mkdir(Os("data").c_str(), 0700), 0);
  f.sys.SetPath(u"%UserAppData", Path("data").c_str());
  const std::string victim = Os("victim.txt");
  for (bool dangling : {false, true}) {
    for (bool text : {false, true}) {
      ::unlink(victim.c_str());
      ::unlink(Os("data/session.ini").c_str());
      if (!dangling) {
        WriteBytes(victim, {'k', 'e', 'e', 'p'});
        ASSERT_EQ(::chmod(victim.c_str(), 0644), 0);
      }
      ASSERT_EQ(::symlink(victim.c_str(), Os("data/session.ini").c_str()), 0);
      const std::u16string target = Path("data/session.ini");
      if (text) {
        MRef<IStr> t(MakeStr(u"[Session]\r\n"));
        EXPECT_TRUE(f.svc->SvcWriteTextFile(target.c_str(), t.get()));
      } else {
        EXPECT_TRUE(f.svc->SvcWriteFile(target.c_str(), "new", 3));
      }
      struct stat st;
      ASSERT_EQ(::lstat(Os("data/session.ini").c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << dangling << text;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << dangling << text;
      EXPECT_EQ(::access(victim.c_str(), F_OK) == 0, !dangling) << dangling << text;
      if (!dangling) {
        EXPECT_EQ(ReadBytes(victim), (Bytes{'k', 'e', 'e', 'p'})) << text;
        ASSERT_EQ(::stat(victim.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << text;
      }
    }
  }
}

TEST_F(SvcFiles, AFailedWriteLeavesTheTargetAsItWas) {
  const Bytes old = {'o', 'l', 'd'};
  WriteBytes(Os("keep.bin"), old);
  ASSERT_EQ(::mkdir(Os("folder").c_str(), 0700), 0);
  const std::u16string refused[] = {
      Path("folder"), Path("no/such/folder.bin"), u"", Wide(dir) + u"/\xDC00.bin", Wide(dir) + u"/x\xD800",
  };
  for (const std::u16string& p : refused)
    EXPECT_FALSE(f.svc->SvcWriteFile(p.c_str(), "new", 3)) << svctest::A(p.c_str());
  EXPECT_FALSE(f.svc->SvcWriteFile(Path("keep.bin").c_str(), nullptr, 3));
  EXPECT_EQ(ReadBytes(Os("keep.bin")), old);

  // A write that fails half-way (here at the file-size limit).
  Bytes big(1 << 20, 0x11);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = rlim_t{64} * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = f.svc->SvcWriteFile(Path("keep.bin").c_str(), big.data(), static_cast<uint32_t>(big.size()));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadBytes(Os("keep.bin")), old);
  // No temporary file is left behind: the file and the folder only.
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(SvcFiles, CopyReadsThenWrites) {
  WriteBytes(Os("from.bin"), {1, 2, 3, 4});
  WriteBytes(Os("to.bin"), {9});
  EXPECT_TRUE(f.svc->SvcCopyFile(Path("from.bin").c_str(), Path("to.bin").c_str()));
  EXPECT_EQ(ReadBytes(Os("to.bin")), (Bytes{1, 2, 3, 4}));
  // A source that can't be read leaves the target alone.
  EXPECT_FALSE(f.svc->SvcCopyFile(Path("missing").c_str(), Path("to.bin").c_str()));
  EXPECT_FALSE(f.svc->SvcCopyFile(Path("from.bin").c_str(), Path("no/folder/x").c_str()));
  EXPECT_EQ(ReadBytes(Os("to.bin")), (Bytes{1, 2, 3, 4}));
}

TEST_F(SvcFiles, PathsAreExpandedFirst) {
  f.svc->SvcSetBasePath(Wide(dir).c_str());
  ASSERT_EQ(::mkdir(Os("sub").c_str(), 0700), 0);
  const char16_t* writes[] = {u"%Documents/m.bin", u"%documents\\sub\\..\\n.bin", u"@b.bin", u"@/sub/c.bin"};
  const char* files[] = {"m.bin", "n.bin", "b.bin", "sub/c.bin"};
  for (size_t i = 0; i < std::size(writes); ++i) {
    ASSERT_TRUE(f.svc->SvcWriteFile(writes[i], "abc", 3)) << svctest::A(writes[i]);
    EXPECT_EQ(ReadBytes(Os(files[i])), (Bytes{'a', 'b', 'c'})) << files[i];
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(f.svc->SvcReadFile(writes[i], &data, &size));
    EXPECT_EQ(size, 3u);
    std::free(data);
  }
  // A relative name is taken from the current folder.
  f.sys.curDir = Wide(dir) + u"/sub";
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(f.svc->SvcReadFile(u"c.bin", &data, &size));
  std::free(data);
  // An expansion that does not fit names no file.
  std::u16string longName = u"%Documents/" + std::u16string(SVC_MAX_PATH, u'x');
  EXPECT_FALSE(f.svc->SvcWriteFile(longName.c_str(), "abc", 3));
}

// Strings, arrays, streams and images reach the file services without a
// message, so they work with slot 2 empty, and use the services object's
// expansion (its base path) when there is one.
TEST_F(SvcFiles, CoreCallersExpandPathMacros) {
  WriteBytes(Os("t.txt"), {'h', 'i'});
  {
    Slot2 none(nullptr);
    MRef<IArray> a(MakeArrayFromFile(u"%Documents/t.txt"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ArCount(), 2u);
    MRef<IStr> s(MakeStrFile(u"%Documents/t.txt"));
    EXPECT_EQ(Text(s.get()), u"hi");
    EXPECT_TRUE(s->StrSaveFile(u"%Documents/s.txt"));
    EXPECT_TRUE(a->ArSaveFile(u"%Documents/a.bin"));
    EXPECT_EQ(MakeStrFile(u"@t.txt"), nullptr);  // '@' without a base path: the program folder
  }
  EXPECT_EQ(ReadBytes(Os("s.txt")), (Bytes{'h', 'i'}));
  EXPECT_EQ(ReadBytes(Os("a.bin")), (Bytes{'h', 'i'}));

  f.svc->SvcSetBasePath(Wide(dir).c_str());
  Slot2 services(f.svc);
  MRef<IStr> s(MakeStrFile(u"@t.txt"));
  EXPECT_EQ(Text(s.get()), u"hi");
  MRef<IDStream> src(MakeDSFileSource(u"@t.txt", false));
  MRef<IDStream> sink(MakeDSFileSink(u"@copy.bin", false));
  ASSERT_TRUE(src && sink);
  sink->DSConnect(src.get());
  src->DSRun();
  EXPECT_EQ(sink->DSStatus(0), DS_OK);
  EXPECT_EQ(ReadBytes(Os("copy.bin")), (Bytes{'h', 'i'}));

  MRef<IImage> img(MakeImage(2, 3));
  ASSERT_TRUE(img);
  EXPECT_TRUE(SaveImgFile(u"%Documents/pic.bmp", img.get()));
  MRef<IImage> back(LoadImgFile(u"@pic.bmp"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ImgGetRaster()->width, 2);
  EXPECT_EQ(back->ImgGetRaster()->height, 3);
}

}  // namespace

}  // namespace svc_files_test
