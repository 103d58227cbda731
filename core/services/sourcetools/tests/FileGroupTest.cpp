/*
 * Runs file groups over real files in a test tree. A group is given its specs and filter texts
 * first and then loaded; from there on the tests work on the records it holds, marking them,
 * finding them by path, and flagging them as changed so that a save writes them back. Many checks
 * go by index, which relies on the group keeping its files in path order.
 */
#include <sys/stat.h>

#include <set>
#include <vector>

#include "services/sourcetools/tests/FileGroupTestUtil.h"

namespace file_group_test {

namespace {

using fgtest::A;

class FileGroupTest : public fgtest::TreeTest {
 protected:
  // The tree most cases share: texts and the files' kinds as the walk sees them.
  void PutTree() {
    Put("a.txt", "Hello World\n");
    Put("b.txt", "nothing here\n");
    Put("c.doc", "hello\n");
    // This file and ro.txt both match "*.txt" and hold "hello", yet no case lists them: the walk
    // leaves out hidden and read-only files.
    Put(".hidden.txt", "hello\n");
    Put("sub/d.txt", "HELLO there\n");
    Put("sub/deep/e.txt", "say hello\n");
    ::chmod(Put("ro.txt", "hello\n").c_str(), 0444);
  }
  // Answers the group not yet loaded, so that a test can still add to it. The mask may hold
  // several patterns parted by semicolons.
  MRef<IFileGroup> Group(const std::vector<const char16_t*>& filters, const char* mask = "*.txt") {
    MRef<IFileGroup> g(MakeFileGroup());
    g->FGAddSpec((Path() + u"/" + fgtest::U(mask)).c_str());
    for (const char16_t* f : filters) g->FGAddFilter(f);
    return g;
  }
  // The files' paths below the root, in the group's order.
  std::vector<std::string> Names(IFileGroup* g) {
    // Cuts the root and the slash after it, so each path must lie below m_root.
    std::vector<std::string> out;
    for (uint32_t i = 0; i < g->FGCount(); ++i)
      out.push_back(A(g->FGGetFile(i)->path).substr(m_root.size() + 1));
    return out;
  }
};

// A file must hold all the filter texts, in any case: "hello" with "WORLD" leaves only a.txt. The
// walk goes down into subfolders, and files of different masks come in one common order, with
// c.doc between a.txt and sub/d.txt.
TEST_F(FileGroupTest, TakesTheMatchingFilesThatHoldEveryText) {
  PutTree();
  struct Case {
    std::vector<const char16_t*> filters;
    const char* mask;
    std::vector<std::string> files;
  } cases[] = {
      {{}, "*.txt", {"a.txt", "b.txt", "sub/d.txt", "sub/deep/e.txt"}},
      {{u"hello"}, "*.txt", {"a.txt", "sub/d.txt", "sub/deep/e.txt"}},
      {{u"hello", u"WORLD"}, "*.txt", {"a.txt"}},
      {{u"absent"}, "*.txt", {}},
      {{u"hello"}, "*.doc", {"c.doc"}},
      {{u"hello"}, "*.txt;*.doc", {"a.txt", "c.doc", "sub/d.txt", "sub/deep/e.txt"}},
  };
  for (const Case& c : cases) {
    MRef<IFileGroup> g = Group(c.filters, c.mask);
    EXPECT_EQ(g->FGLoad(), c.files.size()) << c.mask;
    EXPECT_EQ(Names(g.get()), c.files) << c.mask;
    for (uint32_t i = 0; i < g->FGCount(); ++i) {
      const FGFILE* f = g->FGGetFile(i);
      // A freshly loaded record carries both marks, so a search over the marked files starts with
      // the whole group.
      EXPECT_EQ(f->index, i);
      EXPECT_EQ(f->markA, 1);
      EXPECT_EQ(f->markB, 1);
      EXPECT_EQ(f->changed, 0);
      EXPECT_EQ(f->used, 1);
    }
  }
}

// The second load answers the count of the first and does not walk again, so b.txt stays unknown
// to the group.
TEST_F(FileGroupTest, LoadsOnce) {
  Put("a.txt", "x\n");
  MRef<IFileGroup> g = Group({});
  EXPECT_EQ(g->FGLoad(), 1u);
  Put("b.txt", "y\n");
  EXPECT_EQ(g->FGLoad(), 1u);
  EXPECT_EQ(g->FGCount(), 1u);
}

TEST_F(FileGroupTest, HoldsLfAndWritesBackCrLf) {
  Put("crlf.txt", "one\r\ntwo\r\n");
  Put("lf.txt", "three\nfour\n");
  Put("other.txt", "keep\n");
  // UTF-16 with its byte order mark: 'a', CR LF, U+0401, CR LF. The length is given because the
  // text holds zero bytes, and the literal is split because the 'a' would otherwise be read as
  // part of the hex escape \xFE.
  Put("wide.txt", std::string("\xFF\xFE"
                              "a\0\r\0\n\0\x01\x04\r\0\n\0",
                              14));
  MRef<IFileGroup> g = Group({});
  ASSERT_EQ(g->FGLoad(), 4u);
  EXPECT_EQ(Names(g.get()), (std::vector<std::string>{"crlf.txt", "lf.txt", "other.txt", "wide.txt"}));
  EXPECT_EQ(A(g->FGGetFile(0)->text), "one\ntwo\n");
  // Lengths count UTF-16 units after CR LF became LF, so wide.txt counts 4 although it has 14
  // bytes on disk.
  EXPECT_EQ(g->FGTotalLength(), 8u + 11u + 5u + 4u);

  // Leaves out index 2, other.txt, whose text on disk is then replaced behind the group's back.
  for (uint32_t i : {0u, 1u, 3u}) g->FGSetChanged(g->FGGetFile(i));
  // A file that is not changed is not written over what is on disk now.
  Put("other.txt", "edited elsewhere\n");
  EXPECT_EQ(g->FGSaveChanged(), 0u);
  EXPECT_EQ(Get("crlf.txt"), "one\r\ntwo\r\n");
  // Written with CR LF although it was read with LF: the line ends of the original are not
  // remembered. The encoding is, as wide.txt shows below.
  EXPECT_EQ(Get("lf.txt"), "three\r\nfour\r\n");
  EXPECT_EQ(Get("other.txt"), "edited elsewhere\n");
  EXPECT_EQ(Get("wide.txt"), std::string("\xFF\xFE"
                                         "a\0\r\0\n\0\x01\x04\r\0\n\0",
                                         14));
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(g->FGGetFile(i)->changed, 0) << i;
  // The CR LF form is for the disk only; after the save the held text has LF again.
  EXPECT_EQ(A(g->FGGetFile(0)->text), "one\ntwo\n");
}

TEST_F(FileGroupTest, AFileThatCannotBeWrittenStaysChanged) {
  Put("a/x.txt", "a\n");
  Put("b.txt", "b\n");
  MRef<IFileGroup> g = Group({});
  ASSERT_EQ(g->FGLoad(), 2u);
  g->FGSetChanged(g->FGGetFile(0));
  g->FGSetChanged(g->FGGetFile(1));
  vplat::DeleteTree(m_root + "/a");
  // The answer is the number of files that could not be written. The failure on a/x.txt comes
  // first and does not stop the save of b.txt, and the flag left on a/x.txt lets a later save try
  // again.
  EXPECT_EQ(g->FGSaveChanged(), 1u);
  EXPECT_EQ(g->FGGetFile(0)->changed, 1);  // a/x.txt: its folder is gone
  EXPECT_EQ(g->FGGetFile(1)->changed, 0);
  EXPECT_EQ(Get("b.txt"), "b\r\n");
}

TEST_F(FileGroupTest, MarksCountAndFindTheFirst) {
  Put("a.txt", "alpha common\n");
  Put("b.txt", "beta COMMON\n");
  Put("c.txt", "gamma\n");
  MRef<IFileGroup> g = Group({});
  ASSERT_EQ(g->FGLoad(), 3u);

  struct Case {
    bool markB;
    bool clear;
    const char16_t* text;
    uint32_t count;
    int32_t first;  // index + 1, 0 for none
  } cases[] = {
      {false, false, u"gamma", 3, 1},                                  // every file is marked when loaded
      {false, true, u"Common", 2, 1}, {false, false, u"gamma", 3, 1},  // earlier marks stay
      {false, true, u"beta", 1, 2},   {false, true, u"absent", 0, 0}, {false, true, nullptr, 0, 0},
      {true, true, u"GAMMA", 1, 3},   {true, false, u"alpha", 2, 1},
  };
  // The cases run in order on one group, each starting from the marks the one before left. The
  // count is of all files marked now, not of those the call added: "Common" marks a.txt and b.txt,
  // then "gamma" without a clear answers 3. A null text marks nothing.
  for (const Case& c : cases) {
    const char* what = c.text ? "text" : "null";
    if (c.clear) c.markB ? g->FGClearMarkB() : g->FGClearMarkA();
    EXPECT_EQ(c.markB ? g->FGMarkB(c.text) : g->FGMarkA(c.text), c.count) << what;
    // The position is the index plus 1, so 0 can mean none; the -7 shows that it is written in
    // that case too.
    int32_t pos = -7;
    FGFILE* f = c.markB ? g->FGFirstMarkB(&pos) : g->FGFirstMarkA(&pos);
    EXPECT_EQ(pos, c.first) << what;
    EXPECT_EQ(f, c.first ? g->FGGetFile(c.first - 1) : nullptr) << what;
  }
  // The B marks set in the last two cases have not touched the A marks.
  EXPECT_EQ(g->FGFirstMarkA(nullptr), nullptr);  // still the A marks of "absent"/null
}

TEST_F(FileGroupTest, FindsPathsWithoutCaseAndRefusesBadIndexes) {
  Put("Mixed.txt", "m\n");
  MRef<IFileGroup> g = Group({});
  ASSERT_EQ(g->FGLoad(), 1u);
  struct Case {
    std::u16string path;
    bool found;
  } cases[] = {
      {Path("Mixed.txt"), true},
      {Path("MIXED.TXT"), true},
      {Path("mixed.txt"), true},
      {Path("mixed.tx"), false},
      {u"", false},
  };
  for (const Case& c : cases) {
    MRef<IStr> s(MakeStr(c.path.c_str()));
    EXPECT_EQ(g->FGFindPath(s.get()), c.found ? g->FGGetFile(0) : nullptr) << fgtest::A(c.path.c_str());
  }
  EXPECT_EQ(g->FGFindPath(nullptr), nullptr);
  EXPECT_EQ(g->FGGetFile(1), nullptr);
  EXPECT_EQ(g->FGGetFile(0xFFFFFFFF), nullptr);

  // A record whose index is not the group's changes nothing.
  FGFILE stray = *g->FGGetFile(0);
  // The group holds one file, so 5 is out of range.
  stray.index = 5;
  g->FGSetChanged(&stray);
  g->FGSetChanged(nullptr);
  EXPECT_EQ(g->FGGetFile(0)->changed, 0);
  // The record is known by its index and not by its address: this copy flags the group's own
  // record 0.
  stray.index = 0;
  g->FGSetChanged(&stray);
  EXPECT_EQ(g->FGGetFile(0)->changed, 1);
}

// Repeated texts each take a place. If "absent" had been taken as well, a.txt would fail it and
// the load would answer 0.
TEST_F(FileGroupTest, KeepsAtMostItsLimitOfTexts) {
  Put("a.txt", "hello\n");
  MRef<IFileGroup> g = Group({});
  for (uint32_t i = 0; i < FG_MAX_FILTERS; ++i) g->FGAddFilter(u"hello");
  g->FGAddFilter(u"absent");  // one too many: refused
  EXPECT_EQ(g->FGLoad(), 1u);

  MRef<IFileGroup> specs(MakeFileGroup());
  // Fills the places with a mask that no file matches, so a spec taken beyond the limit would show
  // up as a.txt in the count.
  for (uint32_t i = 0; i < FG_MAX_SPECS; ++i) specs->FGAddSpec((Path() + u"/*.none").c_str());
  specs->FGAddSpec((Path() + u"/*.txt").c_str());  // refused
  EXPECT_EQ(specs->FGLoad(), 0u);
}

// A null spec, an empty one and one that ends in a slash without a mask give the load nothing to
// find, and the other calls must cope with a group without files.
TEST_F(FileGroupTest, AnEmptyGroupHasNothing) {
  MRef<IFileGroup> g(MakeFileGroup());
  EXPECT_TRUE(g->FGIsFileGroup());
  g->FGAddSpec(nullptr);
  g->FGAddSpec(u"");
  g->FGAddSpec(u"nomask/");
  EXPECT_EQ(g->FGLoad(), 0u);
  EXPECT_EQ(g->FGTotalLength(), 0u);
  EXPECT_EQ(g->FGFirstMarkA(nullptr), nullptr);
  EXPECT_EQ(g->FGSaveChanged(), 0u);
  EXPECT_EQ(g->Msg(0x3B01, 0), nullptr);
}

}  // namespace

}  // namespace file_group_test
