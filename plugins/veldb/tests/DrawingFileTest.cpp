// The drawing file on disk: reading plain and imploded files (imploded by
// node-pkware), damaged compressed data, refusals before a save, the last
// check of a written stream and the replacing of the file with its backup.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RecordTestUtil.h"
#include "file/DrawingFile.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/SettingsMgr.h"
#include "veldb_testkit/PkwarePeer.h"

namespace drawing_file_test {

namespace {

using namespace veldb;
using vtest::Begin;
using vtest::Cat;
using vtest::End;
using vtest::Rec49;

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
}

class DrawingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/veldwgXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string Path(const std::string& name) const { return m_dir + "/" + name; }

  std::string m_dir;
};

// Records that compress: many small entity records.
std::vector<uint8_t> SomeRecords(size_t count) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < count; ++i) {
    const std::vector<uint8_t> r = Rec49(2, 0, {uint8_t(i), uint8_t(i >> 8), 0, 0, 1, 2, 3, 4, 5, 6});
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

TEST_F(DrawingFileTest, ReadsPlainFilesOfBothHeaders) {
  const std::vector<uint8_t> records = SomeRecords(3);
  const std::vector<uint8_t> current =
      Cat({{'Z', 'O', 'L', 'V', 49, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, records});
  WriteAll(Path("a.vmdwg"), current);
  DrawingData d;
  ASSERT_TRUE(ReadDrawingData(Path("a.vmdwg"), &d)) << d.message;
  EXPECT_FALSE(d.damaged);
  EXPECT_EQ(d.header.version, 49u);
  EXPECT_EQ(d.records, records);

  std::vector<uint8_t> old(128, 0);
  old[47] = 25;
  old[49] = 1;
  WriteAll(Path("b.vm7"), Cat({old, records}));
  ASSERT_TRUE(ReadDrawingData(Path("b.vm7"), &d));
  EXPECT_EQ(d.header.version, 25u);
  EXPECT_TRUE(d.header.idsKept);
  EXPECT_EQ(d.records, records);

  WriteAll(Path("short.vm7"), std::vector<uint8_t>(100, 0));
  EXPECT_FALSE(ReadDrawingData(Path("short.vm7"), &d));
  EXPECT_NE(d.message.find("too short"), std::string::npos);
  EXPECT_FALSE(ReadDrawingData(Path("a.vmdwg"), &d, 64));  // larger than allowed
  EXPECT_NE(d.message.find("a.vmdwg"), std::string::npos);
  EXPECT_FALSE(ReadDrawingData(Path("missing.vmdwg"), &d));
  EXPECT_NE(d.message.find("missing.vmdwg"), std::string::npos);
}

// Imploded by the peer: the records come back whole; a damaged stream keeps
// what decoded before the damage and marks the drawing read-only; so does a
// drawing that decodes past the cap.
TEST_F(DrawingFileTest, ReadsImplodedFiles) {
  vtest::PkwarePeer peer;
  std::string err;
  ASSERT_TRUE(peer.Ready(&err)) << err;
  const std::vector<uint8_t> records = SomeRecords(20000);
  WriteAll(Path("records"), records);
  ASSERT_TRUE(peer.Implode(Path("records"), Path("imploded"), "binary", "large", &err)) << err;
  ASSERT_TRUE(peer.Explode(Path("imploded"), Path("check"), &err)) << err;
  ASSERT_EQ(ReadAll(Path("check")), records);
  const std::vector<uint8_t> stream = ReadAll(Path("imploded"));

  const std::vector<uint8_t> header = {'Z', 'O', 'L', 'V', 49, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  WriteAll(Path("c.vmdwg"), Cat({header, stream}));
  DrawingData d;
  ASSERT_TRUE(ReadDrawingData(Path("c.vmdwg"), &d)) << d.message;
  EXPECT_FALSE(d.damaged) << d.message;
  EXPECT_FALSE(d.header.compressed);
  EXPECT_EQ(d.records, records);

  std::vector<uint8_t> old(128, 0);
  old[47] = 25;
  old[48] = 1;
  WriteAll(Path("c.vm7"), Cat({old, stream}));
  ASSERT_TRUE(ReadDrawingData(Path("c.vm7"), &d)) << d.message;
  EXPECT_FALSE(d.damaged) << d.message;
  EXPECT_EQ(d.records, records);

  const std::vector<uint8_t> cut(stream.begin(),
                                 stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
  WriteAll(Path("cut.vmdwg"), Cat({header, cut}));
  ASSERT_TRUE(ReadDrawingData(Path("cut.vmdwg"), &d));
  EXPECT_TRUE(d.damaged);
  EXPECT_NE(d.message.find("damaged"), std::string::npos) << d.message;
  EXPECT_NE(d.message.find("read-only"), std::string::npos) << d.message;
  ASSERT_GT(d.records.size(), 0u);
  ASSERT_LT(d.records.size(), records.size());
  EXPECT_TRUE(std::equal(d.records.begin(), d.records.end(), records.begin()));

  std::vector<uint8_t> badDict = Cat({header, stream});
  badDict[17] = 9;
  WriteAll(Path("dict.vmdwg"), badDict);
  ASSERT_TRUE(ReadDrawingData(Path("dict.vmdwg"), &d));
  EXPECT_TRUE(d.damaged);
  EXPECT_TRUE(d.records.empty());
  EXPECT_NE(d.message.find("dictionary"), std::string::npos) << d.message;

  // A cap above the file's size but below what it decodes to: whole
  // windows up to the cap.
  const size_t cap = (stream.size() + 16 + 4095) / 4096 * 4096;
  ASSERT_LT(cap, records.size());
  ASSERT_TRUE(ReadDrawingData(Path("c.vmdwg"), &d, cap)) << d.message;
  EXPECT_TRUE(d.damaged);
  EXPECT_EQ(d.records.size(), cap);
  EXPECT_NE(d.message.find("more than " + std::to_string(cap) + " bytes"), std::string::npos) << d.message;
}

TEST(DrawingFile, SavesAreRefusedBeforeAnythingHappens) {
  struct Case {
    const char* path;
    uint32_t version;
    bool ok;
  } const cases[] = {
      {"/d/plan.vmdwg", 49, true},  {"/d/plan.vm7", 25, true},    {"/d/plan.vsc", 25, true},
      {"/d/plan.vel", 24, false},   {"/d/plan", 24, false},       {"/d/plan.txt", 49, false},
      {"/d/plan.vmdwg", 45, false}, {"/d/plan.vmdwg", 50, false}, {"/d/plan.vmdwg", 24, false},
  };
  for (const auto& c : cases) {
    const std::string m = CheckSaveTarget(c.path, c.version);
    EXPECT_EQ(m.empty(), c.ok) << c.path << " " << c.version << ": " << m;
    if (!c.ok) {
      EXPECT_NE(m.find(c.path), std::string::npos) << m;
    }
  }
}

TEST(DrawingFile, PurgeRemovesEmptySublistsAndChecksLengths) {
  const std::vector<uint8_t> head(16, 0xEE);
  struct Case {
    const char* name;
    std::vector<uint8_t> in;
    bool ok;
    std::vector<uint8_t> out;
    size_t open = 0;  // bytes of begin markers that end out, which a writer keeps for what follows
  } const cases[] = {
      {"nothing to remove", Cat({head, Rec49(10, 0), Begin(), Rec49(2, 0), End()}), true,
       Cat({head, Rec49(10, 0), Begin(), Rec49(2, 0), End()})},
      {"empty pair", Cat({head, Rec49(10, 0), Begin(), End(), Rec49(2, 0)}), true,
       Cat({head, Rec49(10, 0), Rec49(2, 0)})},
      {"inner empty pair",
       Cat({head, Rec49(10, 0), Begin(), Rec49(10, 0), Begin(), End(), End(), Rec49(6, 0)}), true,
       Cat({head, Rec49(10, 0), Begin(), Rec49(10, 0), End(), Rec49(6, 0)})},
      {"pair that becomes empty", Cat({head, Rec49(10, 0), Begin(), Begin(), End(), End(), Rec49(6, 0)}),
       true, Cat({head, Rec49(10, 0), Rec49(6, 0)})},
      {"pair at the very end", Cat({head, Rec49(10, 0), Begin(), End()}), true, Cat({head, Rec49(10, 0)})},
      {"end then begin stays",
       Cat({head, Rec49(10, 0), Begin(), Rec49(2, 0), End(), Begin(), Rec49(3, 0), End()}), true,
       Cat({head, Rec49(10, 0), Begin(), Rec49(2, 0), End(), Begin(), Rec49(3, 0), End()})},
      {"header only", head, true, head},
      {"begin markers at the end stay open",
       Cat({head, Rec49(10, 0), Begin(), Rec49(2, 0), Begin(), Begin()}), true,
       Cat({head, Rec49(10, 0), Begin(), Rec49(2, 0), Begin(), Begin()}), 10},
      {"an end marker closes one of them",
       Cat({head, Rec49(10, 0), Begin(), Begin(), Rec49(2, 0), End(), Begin(), Begin(), End()}), true,
       Cat({head, Rec49(10, 0), Begin(), Begin(), Rec49(2, 0), End(), Begin()}), 5},
      {"only begin markers", Cat({head, Begin(), Begin(), End(), Begin()}), true,
       Cat({head, Begin(), Begin()}), 10},
      {"length past the end", Cat({head, Rec49(10, 0), {40, 0, 0, 0, 1}}), false, {}},
      {"length 0 inside", Cat({head, Rec49(10, 0), {0, 0, 0, 0}, Rec49(2, 0)}), false, {}},
      {"bytes left over", Cat({head, Rec49(10, 0), {1, 2}}), false, {}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = c.in;
    std::string message;
    size_t tail = 0;
    EXPECT_EQ(PurgeEmptySublists(&bytes, 16, "/d/plan.vmdwg", &message, &tail), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(bytes, c.out) << c.name;
      EXPECT_EQ(tail, c.out.size() - c.open) << c.name;
    } else {
      EXPECT_EQ(message, "Invalid reclen during purge scan of:\n/d/plan.vmdwg") << c.name;
    }
  }
}

TEST(DrawingFile, PathsBesideTheDrawing) {
  struct Case {
    const char* path;
    const char* temp;
    const char* prior;
  } const cases[] = {
      {"/d/plan.vmdwg", "/d/plan.$$$", "/d/plan.prior.vmdwg"},
      {"/d/plan.prior.vmdwg", "/d/plan.prior.$$$", ""},
      {"/d/plan.PRIOR.vm7", "/d/plan.PRIOR.$$$", ""},
      {"/d.x/plan", "/d.x/plan.$$$", "/d.x/plan.prior"},
      {"plan.vmtpl", "plan.$$$", "plan.prior.vmtpl"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TempPathFor(c.path), c.temp);
    EXPECT_EQ(PriorPathFor(c.path), c.prior);
  }
}

TEST_F(DrawingFileTest, SavingTwiceKeepsThePreviousFileAsPrior) {
  const std::string path = Path("plan.vmdwg");
  const std::vector<uint8_t> first(100, 1), second(200, 2), third(50, 3);
  std::string message;
  ASSERT_TRUE(WriteDrawingBytes(path, first, true, &message)) << message;
  EXPECT_FALSE(fs::exists(Path("plan.prior.vmdwg")));  // nothing to keep yet
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(WriteDrawingBytes(path, second, true, &message)) << message;
  EXPECT_EQ(ReadAll(path), second);
  EXPECT_EQ(ReadAll(Path("plan.prior.vmdwg")), first);
  EXPECT_FALSE(fs::exists(Path("plan.$$$")));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file's permissions

  // Without the backup flag the previous backup stays as it was.
  ASSERT_TRUE(WriteDrawingBytes(path, third, false, &message)) << message;
  EXPECT_EQ(ReadAll(path), third);
  EXPECT_EQ(ReadAll(Path("plan.prior.vmdwg")), first);

  // A drawing whose stem ends in ".prior" gets no backup of its own.
  const std::string prior = Path("plan.prior.vmdwg");
  ASSERT_TRUE(WriteDrawingBytes(prior, second, true, &message)) << message;
  EXPECT_FALSE(fs::exists(Path("plan.prior.prior.vmdwg")));
  EXPECT_EQ(ReadAll(path), third);
}

TEST_F(DrawingFileTest, SavingThroughALinkReplacesTheFileItNames) {
  fs::create_directories(Path("real"));
  const std::string real = Path("real/plan.vmdwg");
  WriteAll(real, {1});
  fs::create_symlink(real, Path("link.vmdwg"));
  std::string message;
  ASSERT_TRUE(WriteDrawingBytes(Path("link.vmdwg"), {2, 2}, true, &message)) << message;
  EXPECT_TRUE(fs::is_symlink(Path("link.vmdwg")));
  EXPECT_EQ(ReadAll(real), (std::vector<uint8_t>{2, 2}));
  EXPECT_EQ(ReadAll(Path("real/plan.prior.vmdwg")), std::vector<uint8_t>{1});
  EXPECT_FALSE(fs::exists(Path("real/plan.$$$")));
}

// A save that cannot write leaves the drawing and its backup as they were
// and no temporary file.
TEST_F(DrawingFileTest, FailedSavesChangeNothing) {
  const std::string path = Path("plan.vmdwg");
  const std::vector<uint8_t> before(64, 7);
  WriteAll(path, before);
  WriteAll(Path("plan.prior.vmdwg"), {9});
  // The temporary name is taken by a folder that cannot be removed.
  fs::create_directories(Path("plan.$$$/inside"));
  std::string message;
  EXPECT_FALSE(WriteDrawingBytes(path, std::vector<uint8_t>(10, 1), true, &message));
  EXPECT_NE(message.find("plan.$$$"), std::string::npos) << message;
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_EQ(ReadAll(Path("plan.prior.vmdwg")), std::vector<uint8_t>{9});
  fs::remove_all(Path("plan.$$$"));

  fs::create_directories(Path("folder.vmdwg"));
  EXPECT_FALSE(WriteDrawingBytes(Path("folder.vmdwg"), before, true, &message));
  EXPECT_TRUE(fs::is_directory(Path("folder.vmdwg")));
  EXPECT_FALSE(fs::exists(Path("folder.$$$")));

  EXPECT_FALSE(WriteDrawingBytes(Path("no/such/plan.vmdwg"), before, true, &message));
  EXPECT_NE(message.find("no/such"), std::string::npos) << message;
}

// A save holds its ".$$$" file from making it to the rename: while another
// save (here the test, as another instance would) holds it, a save of the
// same stem, under either extension, is refused and touches nothing; one
// that no save holds (a save that was killed, a link planted there) is
// replaced, and what a link named is left alone.
TEST_F(DrawingFileTest, ASaveHoldsItsTemporaryFile) {
  enum class Temp { kHeld, kStale, kLink };
  struct Case {
    const char* name;
    Temp temp;
    const char* target;
    bool saves;
  };
  const Case cases[] = {
      {"held, same drawing", Temp::kHeld, "plan.vmdwg", false},
      {"held, its template", Temp::kHeld, "plan.vmtpl", false},
      {"left by a killed save", Temp::kStale, "plan.vmdwg", true},
      {"a link", Temp::kLink, "plan.vmdwg", true},
  };
  const std::vector<uint8_t> old(40, 4), fresh(30, 5), held(20, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.target), temp = Path("plan.$$$"), other = Path("other.bin");
    WriteAll(path, old);
    fs::remove(Path(c.target[5] == 'd' ? "plan.prior.vmdwg" : "plan.prior.vmtpl"));
    int lock = -1;
    if (c.temp == Temp::kLink) {
      WriteAll(other, held);
      fs::create_symlink(other, temp);
    } else {
      WriteAll(temp, held);
      if (c.temp == Temp::kHeld) {
        lock = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
      }
    }
    std::string message;
    EXPECT_EQ(WriteDrawingBytes(path, fresh, true, &message), c.saves) << message;
    const std::string prior = PriorPathFor(path);
    if (c.saves) {
      EXPECT_EQ(ReadAll(path), fresh);
      EXPECT_EQ(ReadAll(prior), old);
      EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    } else {
      EXPECT_NE(message.find("another save of this drawing is under way"), std::string::npos) << message;
      EXPECT_NE(message.find(path), std::string::npos) << message;
      EXPECT_EQ(ReadAll(path), old);
      EXPECT_FALSE(fs::exists(prior));
      EXPECT_EQ(ReadAll(temp), held);  // the other save's file, untouched
    }
    if (c.temp == Temp::kLink) {
      EXPECT_EQ(ReadAll(other), held);
    }
    if (lock >= 0) ::close(lock);
    std::error_code ec;
    fs::remove(temp, ec);
  }
}

// Two processes saving one stem at once, again and again: each save either
// replaces the file whole or is refused, the file on disk is always one a
// save that answered success wrote (or the old one), and the backup is the
// file as it was before the save that made it, never a second name of the
// new file.
TEST_F(DrawingFileTest, SavesOfOneStemFromTwoProcesses) {
  const std::string targets[2] = {Path("plan.vmdwg"), Path("plan.vmtpl")};
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    // Both save the drawing in the even rounds, the drawing and its
    // template in the odd ones.
    const std::string paths[2] = {targets[0], targets[round % 2]};
    const std::vector<uint8_t> old(100, uint8_t(round)),
        mine[2] = {std::vector<uint8_t>(60000 + round, 0xA1), std::vector<uint8_t>(70000 + round, 0xB2)};
    for (const std::string& t : targets) WriteAll(t, old);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
      pids[i] = ::fork();
      ASSERT_GE(pids[i], 0);
      if (pids[i] == 0) {
        ::close(go[1]);
        char b = 0;
        // The read ends when the test closes the pipe.
        if (::read(go[0], &b, 1) < 0) ::_exit(3);
        std::string message;
        const bool ok = WriteDrawingBytes(paths[i], mine[i], true, &message);
        ::_exit(ok ? 0 : message.find("another save") != std::string::npos ? 1 : 2);
      }
    }
    ::close(go[0]);
    // Both start together: the pipe closes for both at once.
    ::close(go[1]);
    int codes[2];
    for (int i = 0; i < 2; ++i) {
      int status = 0;
      ASSERT_EQ(::waitpid(pids[i], &status, 0), pids[i]);
      ASSERT_TRUE(WIFEXITED(status));
      codes[i] = WEXITSTATUS(status);
      ASSERT_TRUE(codes[i] == 0 || codes[i] == 1) << "save " << i << " failed otherwise than refused";
    }
    for (const std::string& t : targets) {
      std::vector<std::vector<uint8_t>> wrote;
      for (int i = 0; i < 2; ++i)
        if (paths[i] == t && codes[i] == 0) wrote.push_back(mine[i]);
      const std::vector<uint8_t> now = ReadAll(t);
      if (wrote.empty()) {
        EXPECT_EQ(now, old) << t << ": changed by saves that all answered failure";
        continue;
      }
      EXPECT_TRUE(now == wrote.back() || now == wrote.front()) << t;
      const std::string prior = PriorPathFor(t);
      struct stat a, b;
      ASSERT_EQ(::stat(t.c_str(), &a), 0);
      ASSERT_EQ(::stat(prior.c_str(), &b), 0) << "no backup of " << t;
      EXPECT_FALSE(a.st_ino == b.st_ino) << "the backup is the new file";
      const std::vector<uint8_t> kept = ReadAll(prior);
      EXPECT_TRUE(kept == old || (wrote.size() == 2 && kept != now && (kept == mine[0] || kept == mine[1])))
          << t << ": the backup is not the file before the save";
    }
    EXPECT_FALSE(fs::exists(Path("plan.$$$")));
    for (const std::string& t : targets) fs::remove(PriorPathFor(t));
  }
}

}  // namespace

namespace {

// In a folder the user may not write to, the save fails with the path in its
// message and the drawing stays. As root the save runs in a child process
// that has given up root (CI runs as root, which may write anywhere).
TEST_F(DrawingFileTest, SaveIntoAFolderWithoutWritePermission) {
  const std::string folder = Path("locked");
  fs::create_directories(folder);
  const std::string path = folder + "/plan.vmdwg";
  WriteAll(path, {1, 2, 3});
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  auto save = [&]() {
    std::string message;
    const bool ok = WriteDrawingBytes(path, std::vector<uint8_t>(10, 9), true, &message);
    return !ok && message.find(folder) != std::string::npos;
  };
  if (::geteuid() == 0) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      ::_exit(save() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not give up root; 1: the save did not fail as it should";
  } else {
    EXPECT_TRUE(save());
  }
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(ReadAll(path), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(fs::exists(folder + "/plan.$$$"));
  EXPECT_FALSE(fs::exists(folder + "/plan.prior.vmdwg"));
}

TEST_F(DrawingFileTest, DecodedSizeCapIsASetting) {
  struct Case {
    const char16_t* value;  // null: not set
    size_t cap;
  } const cases[] = {
      {u"2", size_t{2} << 20},       {u"0", size_t{1024} << 20},           {u"lots", size_t{1024} << 20},
      {nullptr, size_t{1024} << 20}, {u"99999999999999", size_t{1} << 44},
  };
  const std::string path = Path("settings.ini");
  const std::u16string wide(path.begin(), path.end());
  for (const auto& c : cases) {
    ISettingsMgr* settings = MakeSettingsMgr(wide.c_str());
    ASSERT_NE(settings, nullptr);
    if (c.value) {
      MSGS_SetSet set{u"Drawings", u"MaxDecodedMiB", c.value};
      settings->Msg(MSG_SetSet, MpPtr(&set));
    }
    EXPECT_EQ(DecodedSizeCap(settings), c.cap);
    settings->Release();
    std::remove(path.c_str());
  }
}

}  // namespace

}  // namespace drawing_file_test
