#include <vector>

#include "services/sourcetools/tests/FileGroupTestUtil.h"

namespace project_test {

namespace {

using fgtest::A;

class ProjectTest : public fgtest::TreeTest {
 protected:
  void PutTree() {
    Put("core/Str.h", "// (c) halvern computing\nclass CStr;\n");
    Put("core/Str.cpp", "// Halvern Computing\r\nint x;\r\n");
    Put("core/Other.h", "// someone else\n");
    Put("ui/Win.h", "// HALVERN COMPUTING\n");
    Put("ui/Win.cpp", "// no notice\n");
  }
  std::vector<std::string> Names(IFileGroup* g) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < g->FGCount(); ++i)
      out.push_back(A(g->FGGetFile(i)->path).substr(m_root.size() + 1));
    return out;
  }
};

TEST_F(ProjectTest, GroupsHoldTheTreesFilesWithTheNotice) {
  PutTree();
  // The project's path may end in its separator.
  for (const std::u16string& root : {Path(), Path() + u"/"}) {
    MRef<IProject> p(MakeProject(root.c_str()));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->TxProjIsProject());
    IFileGroup* h = p->TxProjHeaders(false);
    EXPECT_EQ(Names(h), (std::vector<std::string>{"core/Str.h", "ui/Win.h"}));
    IFileGroup* s = p->TxProjSources(false);
    EXPECT_EQ(Names(s), (std::vector<std::string>{"core/Str.cpp"}));
    EXPECT_EQ(A(s->FGGetFile(0)->text), "// Halvern Computing\nint x;\n");
    // Each group is filled once.
    Put("core/New.h", "// Halvern Computing\n");
    EXPECT_EQ(p->TxProjHeaders(false), h);
    EXPECT_EQ(h->FGCount(), 2u);
    vplat::DeleteFile(m_root + "/core/New.h");
  }
}

// Without a tree nothing is walked: not the whole file system from its top.
TEST_F(ProjectTest, NoPathMeansEmptyGroups) {
  for (const char16_t* path : {static_cast<const char16_t*>(nullptr), u""}) {
    MRef<IProject> p(MakeProject(path));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->TxProjHeaders(false)->FGCount(), 0u);
    EXPECT_EQ(p->TxProjSources(false)->FGCount(), 0u);
  }
}

TEST_F(ProjectTest, SavesThroughTheGroupsCopy) {
  PutTree();
  MRef<IProject> p(MakeProject(Path().c_str()));
  IFileGroup* h = p->TxProjHeaders(false);
  ASSERT_EQ(h->FGCount(), 2u);

  struct Case {
    std::u16string path;
    const char* text;
    bool written;
    const char* groupText;  // the header group's copy afterwards, or null when not held
  } cases[] = {
      {Path("core/Str.h"), "// new\r\nclass CStr {};\r\n", true, "// new\nclass CStr {};\n"},
      // Held, but not the file on disk: its copy stays as the disk has it.
      {Path("CORE/STR.H"), "// upper\n", false, "// new\nclass CStr {};\n"},
      {Path("core/Loose.h"), "loose\n", true, nullptr},  // not held: written all the same
      {Path("missing/x.h"), "x\n", false, nullptr},
      {u"", "x\n", false, nullptr},
  };
  for (const Case& c : cases) {
    MRef<IStr> path(MakeStr(c.path.c_str()));
    MRef<IStr> text(MakeStr(c.text));
    EXPECT_EQ(p->TxProjSaveFile(path.get(), text.get()), c.written) << A(c.path.c_str());
    if (c.written) {
      EXPECT_EQ(Get(A(c.path.c_str()).substr(m_root.size() + 1)), c.text);
    }
    if (c.groupText) {
      EXPECT_EQ(A(h->FGFindPath(path.get())->text), c.groupText);
    }
  }
  EXPECT_FALSE(p->TxProjSaveFile(nullptr, nullptr));
}

}  // namespace

}  // namespace project_test
