#include <unistd.h>

#include <cstring>

#include "services/system/tests/SysTestSupport.h"

namespace sys_files_test {

namespace {

using vtest::U16;
using vtest::U8;

class SysFiles : public vtest::SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    Start();
  }
  uint32_t Ask(MSGID id, const std::string& path) {
    std::u16string p = U16(path);
    return AsU32(Sys()->Msg(id, MpPtr(p.c_str())));
  }
  intptr_t Open(MSGID id, const std::string& path) {
    std::u16string p = U16(path);
    MSGS_SysCreateFile create{p.c_str()};
    void* h = id == MSG_SysCreateFile ? Sys()->Msg(id, MpPtr(&create)) : Sys()->Msg(id, MpPtr(p.c_str()));
    return reinterpret_cast<intptr_t>(h);
  }
  void Close(intptr_t h) { Sys()->Msg(MSG_SysCloseFile, static_cast<MPPTR>(h)); }
};

TEST_F(SysFiles, QuestionsAboutPaths) {
  vtest::WriteText(Tmp("a.txt"), "12345");
  vtest::WriteText(Tmp("ro.txt"), "x");
  ::chmod(Tmp("ro.txt").c_str(), 0444);
  vplat::MakeFolder(Tmp("dir"), false);
  struct Case {
    MSGID id;
    std::string path;
    uint32_t answer;
  } cases[] = {
      {MSG_SysFileExists, "a.txt", 1},    {MSG_SysFileExists, "?.txt", 1},   {MSG_SysFileExists, "*.doc", 0},
      {MSG_SysFileExists, "missing", 0},  {MSG_SysGetFileSize, "a.txt", 5},  {MSG_SysGetFileSize, "a.*", 5},
      {MSG_SysGetFileSize, "missing", 0}, {MSG_SysIsReadOnly, "missing", 1}, {MSG_SysIsReadOnly, "a.txt", 0},
      {MSG_SysIsDir, "dir", 1},           {MSG_SysIsDir, "a.txt", 0},        {MSG_SysIsDir, "missing", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ask(c.id, Tmp(c.path)), c.answer) << std::hex << c.id << " " << c.path;
  // Root may write anything; the check is for an ordinary user.
  const std::string ro = Tmp("ro.txt");
  EXPECT_EQ(vtest::RunUnprivileged([&] { return vplat::IsReadOnly(ro) ? 0 : 1; }), 0);
  // A backslash from outside is read as a separator.
  EXPECT_EQ(Ask(MSG_SysFileExists, m_tmp.Path() + "\\a.txt"), 1u);
}

TEST_F(SysFiles, HandlesReadWriteSeekAndClose) {
  const std::string path = Tmp("f.bin");
  EXPECT_EQ(Open(MSG_SysOpenFile, path), SYS_BADFILE);  // opening needs an existing file
  intptr_t h = Open(MSG_SysCreateFile, path);
  ASSERT_NE(h, SYS_BADFILE);
  // Not shared: no second open while it is held.
  EXPECT_EQ(Open(MSG_SysOpenFileRead, path), SYS_BADFILE);
  char data[] = "0123456789";
  MSGS_SysFileIO w{h, data, 10};
  EXPECT_EQ(Sys()->Msg(MSG_SysWriteFile, MpPtr(&w)), RtnU32(1));

  struct Seek {
    int32_t offset;
    int32_t origin;
    std::string next3;  // what three bytes read from there give
  } seeks[] = {
      {2, 0, "234"},
      {7, 7, "789"},   // any origin but 1 and 2 counts from the start
      {-5, 1, "567"},  // from the current position (after the last read)
      {-2, 2, "89"},   // from the end; the read stops there
  };
  for (const Seek& s : seeks) {
    MSGS_SysSeekFile r{h, s.offset, s.origin};
    ASSERT_EQ(Sys()->Msg(MSG_SysSeekFile, MpPtr(&r)), RtnU32(1)) << s.offset << "/" << s.origin;
    char buf[4] = {};
    MSGS_SysFileIO rd{h, buf, 3};
    EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysReadFile, MpPtr(&rd))), s.next3.size());
    EXPECT_EQ(std::string(buf), s.next3) << s.offset << "/" << s.origin;
  }
  MSGS_SysSeekFile before{h, -1, 0};
  EXPECT_EQ(Sys()->Msg(MSG_SysSeekFile, MpPtr(&before)), nullptr);
  Close(h);
  Close(SYS_BADFILE);  // ignored

  h = Open(MSG_SysOpenFileRead, path);
  ASSERT_NE(h, SYS_BADFILE);
  MSGS_SysFileIO w2{h, data, 3};
  EXPECT_EQ(Sys()->Msg(MSG_SysWriteFile, MpPtr(&w2)), nullptr);  // opened for reading only
  Close(h);
  // Creating again empties the file.
  h = Open(MSG_SysCreateFile, path);
  Close(h);
  EXPECT_EQ(Ask(MSG_SysGetFileSize, path), 0u);
}

TEST_F(SysFiles, FileTimesMovesAndDeletes) {
  const std::string a = Tmp("a.txt"), b = Tmp("b.txt");
  vtest::WriteText(a, "a");
  vtest::WriteText(b, "b");
  std::u16string ua = U16(a), ub = U16(b), um = U16(Tmp("missing"));
  int64_t t = 0;
  MSGS_SysFileTime missing{um.c_str(), &t};
  EXPECT_EQ(Sys()->Msg(MSG_SysGetFileTime, MpPtr(&missing)), nullptr);
  EXPECT_EQ(Sys()->Msg(MSG_SysSetFileTime, MpPtr(&missing)), nullptr);
  int64_t set = vplat::kUnixEpochTicks + int64_t{1000000000} * vplat::kTicksPerSecond;
  MSGS_SysFileTime st{ua.c_str(), &set};
  EXPECT_EQ(Sys()->Msg(MSG_SysSetFileTime, MpPtr(&st)), RtnU32(1));
  MSGS_SysFileTime gt{ua.c_str(), &t};
  EXPECT_EQ(Sys()->Msg(MSG_SysGetFileTime, MpPtr(&gt)), RtnU32(1));
  EXPECT_EQ(t, set);

  MSGS_SysMoveFile onto{ua.c_str(), ub.c_str()};
  EXPECT_EQ(Sys()->Msg(MSG_SysMoveFile, MpPtr(&onto)), nullptr);  // an existing target is kept
  EXPECT_EQ(vtest::ReadText(b), "b");
  EXPECT_EQ(Sys()->Msg(MSG_SysDeleteFile, MpPtr(ub.c_str())), RtnU32(1));
  EXPECT_EQ(Sys()->Msg(MSG_SysMoveFile, MpPtr(&onto)), RtnU32(1));
  EXPECT_EQ(vtest::ReadText(b), "a");
  EXPECT_EQ(Sys()->Msg(MSG_SysDeleteFile, MpPtr(ua.c_str())), nullptr);
}

TEST_F(SysFiles, FoldersAndTheCurrentDirectory) {
  std::u16string dir = U16(Tmp("d")), nested = U16(Tmp("x/y"));
  EXPECT_EQ(Sys()->Msg(MSG_SysMakeDir, MpPtr(dir.c_str())), RtnU32(1));
  EXPECT_EQ(Sys()->Msg(MSG_SysMakeDir, MpPtr(dir.c_str())), nullptr);     // exists
  EXPECT_EQ(Sys()->Msg(MSG_SysMakeDir, MpPtr(nested.c_str())), nullptr);  // one level only

  char saved[4096];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
  EXPECT_EQ(Sys()->Msg(MSG_SysSetCurDir, MpPtr(dir.c_str())), RtnU32(1));
  EXPECT_EQ(U8(static_cast<char16_t*>(Sys()->Msg(MSG_SysGetCurDir, 0))), Tmp("d"));
  ASSERT_EQ(::chdir(saved), 0);
  EXPECT_EQ(Sys()->Msg(MSG_SysSetCurDir, MpPtr(nested.c_str())), nullptr);

  EXPECT_EQ(Sys()->Msg(MSG_SysRemoveDir, MpPtr(dir.c_str())), RtnU32(1));
  EXPECT_EQ(Sys()->Msg(MSG_SysRemoveDir, MpPtr(dir.c_str())), nullptr);
}

TEST_F(SysFiles, TemporaryFileIsNewEmptyAndPrivate) {
  vtest::ScopedEnv tmpdir("TMPDIR", m_tmp.Path().c_str());
  char16_t out[SYS_MAX_PATH];
  ASSERT_EQ(Sys()->Msg(MSG_SysTempFileName, MpPtr(out)), RtnU32(1));
  const std::string path = U8(out);
  EXPECT_EQ(path.rfind(m_tmp.Path() + "/TAR", 0), 0u) << path;
  EXPECT_EQ(Ask(MSG_SysGetFileSize, path), 0u);
  EXPECT_EQ(vtest::ModeOf(path), 0600u);
  char16_t second[SYS_MAX_PATH];
  ASSERT_EQ(Sys()->Msg(MSG_SysTempFileName, MpPtr(second)), RtnU32(1));
  EXPECT_NE(U8(second), path);
}

// Records what a folder walk reports.
class Walker : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg != 0x7001) return nullptr;
    const auto* r = MPARMPTR(const MSGS_SysOnFile*);
    seen.push_back(U8(r->path).substr(root.size()) + " " + std::to_string(r->flags) + " " +
                   std::to_string(r->depth));
    return nullptr;
  }
  std::string root;
  std::vector<std::string> seen;
};

TEST_F(SysFiles, FolderWalkReportsFilesAndFoldersInOrder) {
  vplat::MakeFolder(Tmp("w/s"), true);
  vtest::WriteText(Tmp("w/a.txt"), "");
  vtest::WriteText(Tmp("w/c.bin"), "");
  vtest::WriteText(Tmp("w/.h.txt"), "");
  vtest::WriteText(Tmp("w/s/b.doc"), "");
  vtest::WriteText(Tmp("w/s/B.DOC2"), "");
  // A link back up would make a walk that follows it endless.
  ASSERT_EQ(::symlink("..", Tmp("w/s/up").c_str()), 0);

  struct Case {
    const char* name;
    const char16_t* masks;
    uint32_t recurse;
    int32_t depth;
    std::vector<std::string> seen;
  } cases[] = {
      {"recursive",
       u"*.txt;*.doc",
       1,
       0,
       {".h.txt 10 0", "a.txt 8 0", "s 4 0", "s/b.doc 8 1", "s/up 4 1", "s/up 32 1", "s 32 0"}},
      {"flat", u"*.txt;*.doc", 0, 0, {".h.txt 10 0", "a.txt 8 0", "s 4 0", "s 32 0"}},
      {"masks ignore case", u"*.doc2", 1, 3, {"s 4 3", "s/B.DOC2 8 4", "s/up 4 4", "s/up 32 4", "s 32 3"}},
      {"no masks", u"", 0, 0, {"s 4 0", "s 32 0"}},
  };
  for (const Case& c : cases) {
    Walker w;
    w.root = Tmp("w/");
    std::u16string folder = U16(Tmp("w"));
    MSGS_SysEnumFiles r{&w, 0x7001, folder.c_str(), c.masks, c.recurse, c.depth};
    EXPECT_EQ(AsInt(Sys()->Msg(MSG_SysEnumFiles, MpPtr(&r))), c.depth) << c.name;
    EXPECT_EQ(w.seen, c.seen) << c.name;
  }
  // A folder given with its separator is walked the same.
  Walker w;
  w.root = Tmp("w/");
  std::u16string folder = U16(Tmp("w/"));
  MSGS_SysEnumFiles r{&w, 0x7001, folder.c_str(), u"a.*", 0, 0};
  Sys()->Msg(MSG_SysEnumFiles, MpPtr(&r));
  EXPECT_EQ(w.seen, (std::vector<std::string>{"a.txt 8 0", "s 4 0", "s 32 0"}));
}

// '?' is one character wherever a mask is matched: asking whether a file
// exists, walking a folder with or without a services object. A character
// outside the basic plane is one, and so is a byte of a name that is not
// UTF-8.
TEST_F(SysFiles, QuestionMarkIsOneCharacterEverywhere) {
  vplat::MakeFolder(Tmp("q"), false);
  const std::pair<const char*, const char*> files[] = {
      {"ab.txt", "1"},      {"\xC3\xA9.txt", "22"},    {"\xF0\x9F\x98\x80.txt", "333"},
      {"\xFF.txt", "4444"}, {"report-2.log", "55555"}, {"report-10.log", "666666"},
  };
  for (const auto& [name, text] : files) vtest::WriteText(Tmp(std::string("q/") + name), text);
  struct Case {
    const char16_t* mask;
    std::vector<std::string> found;  // in name order, as UTF-8 of the reported names
  } cases[] = {
      // The byte 0xFF is reported as the one unit U+00FF.
      {u"?.txt", {"\xC3\xA9.txt", "\xF0\x9F\x98\x80.txt", "\xC3\xBF.txt"}},
      {u"??.txt", {"ab.txt"}},
      {u"???.txt", {}},
      {u"\xE9.TXT", {"\xC3\xA9.txt"}},  // masks ignore ASCII case
  };
  IMObject* services = pgp[hServices];
  ASSERT_NE(services, nullptr);
  for (const Case& c : cases) {
    for (bool withServices : {true, false}) {
      pgp[hServices] = withServices ? services : nullptr;
      Walker w;
      w.root = Tmp("q/");
      std::u16string folder = U16(Tmp("q"));
      MSGS_SysEnumFiles r{&w, 0x7001, folder.c_str(), c.mask, 0, 0};
      Sys()->Msg(MSG_SysEnumFiles, MpPtr(&r));
      std::vector<std::string> found;
      for (const std::string& seen : w.seen) found.push_back(seen.substr(0, seen.rfind(" 8 0")));
      EXPECT_EQ(found, c.found) << U8(c.mask) << (withServices ? " with" : " without") << " services";
    }
  }
  pgp[hServices] = services;

  // A file found by its mask: names keep their case as on disk, the first in
  // name order answers, and wildcards stand only in the last part.
  struct Find {
    std::string path;
    uint32_t exists;
    uint32_t size;
  } finds[] = {
      {"q/?.txt", 1, 2},  {"q/??.txt", 1, 1},       {"q/???.txt", 0, 0},      {"q/AB.txt", 0, 0},
      {"q/A?.txt", 0, 0}, {"q/report-*.log", 1, 6}, {"q/report-2.log", 1, 5}, {"q/*.doc", 0, 0},
      {"*/ab.txt", 0, 0}, {"q/*.*", 1, 1},
  };
  for (const Find& f : finds) {
    EXPECT_EQ(Ask(MSG_SysFileExists, Tmp(f.path)), f.exists) << f.path;
    EXPECT_EQ(Ask(MSG_SysGetFileSize, Tmp(f.path)), f.size) << f.path;
  }
}

class DriveList : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_SysOnDrive) {
      const auto* r = MPARMPTR(const MSGS_SysOnDrive*);
      drives.push_back(U8(r->root) + " " + std::to_string(r->kind));
    }
    return nullptr;
  }
  std::vector<std::string> drives;
};

TEST_F(SysFiles, OneTreeIsOneFixedDrive) {
  DriveList list;
  EXPECT_EQ(Sys()->Msg(MSG_SysEnumDrives, MpPtr(&list)), RtnU32(1));
  EXPECT_EQ(list.drives, std::vector<std::string>{"/ 2"});
}

}  // namespace

}  // namespace sys_files_test
