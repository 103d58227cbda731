// The file-name dialog on a real temporary folder with files, links and
// sub-folders, walked with injected keys and clicks.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "controls/dialogs/DirCtlImpl.h"
#include "controls/dialogs/DlgStdImpl.h"
#include "tarnw/DocMgr.h"
#include "tarnw/Edit.h"
#include "tarnw_testkit/DlgTestImpl.h"

namespace file_dialog_test {

namespace {

using dlgtest::DlgTest;
using dlgtest::Owner;

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::string U8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// A document that names its default extension.
class Doc : public shelltest::Recorder {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DocFileGetDefExt) return const_cast<char16_t*>(u".vel");
    return Recorder::Msg(idMsg, mp);
  }
};

class FileDialogTest : public DlgTest {
 protected:
  void SetUp() override {
    DlgTest::SetUp();
    char tmpl[] = "/tmp/velmora-fdlg-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    for (const char* f : {"a.txt", "b.png", "report.doc", "notes"}) Touch(root + "/" + f);
    ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
    Touch(root + "/sub/inner.txt");
    Touch(root + "/.hidden");
    ASSERT_EQ(symlink((root + "/a.txt").c_str(), (root + "/link_to_a").c_str()), 0);
    ASSERT_EQ(symlink((root + "/sub").c_str(), (root + "/link_dir").c_str()), 0);
    std::fill(std::begin(path), std::end(path), u'\0');
  }
  void TearDown() override {
    DlgTest::TearDown();
    if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
  }
  static void Touch(const std::string& p) { std::ofstream(p) << "x"; }

  IDlgCtl* Open(Owner* owner, FDLGTYPE type, const std::u16string& start, const char16_t* filters,
                IMObject* doc = nullptr) {
    std::copy(start.begin(), start.end(), path);
    path[start.size()] = 0;
    IDialog* d = MakeDlgFileName(owner, filters, path, nullptr, type, &index, doc);
    return d ? d->DlgGetCtl() : nullptr;
  }
  CDirListCtl* List(IDlgCtl* host) {
    return dynamic_cast<CDirListCtl*>(static_cast<IMObject*>(host->DbFindChildId(1240)));
  }
  std::u16string Folder(IDlgCtl* host) {
    auto* f = static_cast<const char16_t*>(List(host)->Msg(MSG_DirGetFolder, 0));
    return f ? f : u"";
  }
  // The names shown, in the order they are laid out.
  std::vector<std::u16string> Shown(IDlgCtl* host) {
    std::vector<const CDirListCtl::Entry*> shown;
    for (const auto& e : List(host)->Entries())
      if (!e.hidden) shown.push_back(&e);
    std::stable_sort(shown.begin(), shown.end(), [](auto* a, auto* b) {
      return a->rc.left != b->rc.left ? a->rc.left < b->rc.left : a->rc.top < b->rc.top;
    });
    std::vector<std::u16string> names;
    for (auto* e : shown) names.push_back(e->name);
    return names;
  }
  // Empties the name field, types the text into it and presses Enter.
  void Enter(IDlgCtl* host, const std::u16string& text) {
    IControl* edit = DlgChild(host, 1210);
    ASSERT_NE(edit, nullptr);
    edit->Msg(MSG_EditSetText, MpPtr(u""));
    // As a person clicks again, not within the double-click time.
    plat->AdvanceClock(1000);
    Click(host, 1210);
    Type(text + u"\r");
    Pump();
  }
  void PickEntry(IDlgCtl* host, const std::u16string& name) {
    for (const auto& e : List(host)->Entries()) {
      if (e.hidden || e.name != name) continue;
      ClickAt(host, (e.rc.left + e.rc.right) / 2, (e.rc.top + e.rc.bottom) / 2);
      Pump();
      return;
    }
    ADD_FAILURE() << "no entry " << U8(name);
  }

  // The open "Warning: File Already Exists" question (template id 1250).
  IDlgCtl* Question() {
    IDlgCtl* found = nullptr;
    auto* list = static_cast<IDbObject*>(pgp[hControlList]);
    for (IDbObject* w = list->DbFirstSL(); w && w != list->DbSLEnd(); w = w->DbNext()) {
      if (w->DbOType() != CTLTYPE_WINDOW) continue;
      auto* h = static_cast<IDlgCtl*>(w->DbFindChild(DLG_OTYPE, 0xFFFFFFFFu));
      if (h && h->DbId() == 1250) found = h;
    }
    return found;
  }

  std::string root;
  char16_t path[DLG_PATH_MAX];
  int32_t index = 0;
};

const char16_t kAll[] = u"0-All Files\0*\0\0";
const char16_t kTypes[] =
    u"0-All Files\0*.*\0"
    u"0+Pictures\0*.png;*.jpg\0"
    u"0+Drawings\0*.vmdwg;*.vel\0"
    u"1+Older drawings\0*.vm7\0\0";

// Into a sub-folder by name, then a file: the chosen path comes by message.
TEST_F(FileDialogTest, WalkByKeys) {
  Owner owner;
  IDlgCtl* host = Open(&owner, FDLG_OPEN, U16(root + "/"), kAll);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(Folder(host), U16(root + "/"));
  auto names = Shown(host);
  // Folders first (links to folders among them), then files; dot files stay out.
  const std::vector<std::u16string> expect{u"link_dir",  u"sub",   u"a.txt",     u"b.png",
                                           u"link_to_a", u"notes", u"report.doc"};
  EXPECT_EQ(names, expect);
  Enter(host, u"sub");
  EXPECT_EQ(Folder(host), U16(root + "/sub/"));
  EXPECT_TRUE(owner.chosenPaths.empty());
  Enter(host, u"..");
  EXPECT_EQ(Folder(host), U16(root + "/"));
  Enter(host, u"link_dir");
  EXPECT_EQ(Folder(host), U16(root + "/link_dir/"));
  Enter(host, u"inner.txt");
  ASSERT_EQ(owner.chosenPaths.size(), 1u);
  EXPECT_EQ(owner.chosenPaths[0], U16(root + "/link_dir/inner.txt"));
  EXPECT_EQ(std::u16string(path), U16(root + "/link_dir/inner.txt"));
  EXPECT_EQ(owner.chosen[0].type, FDLG_OPEN);
  EXPECT_EQ(owner.Count(MSG_DlgFileCancelled), 0);
}

// Clicks on the list: a folder opens, a file (or a link to one) is chosen.
TEST_F(FileDialogTest, PickFromList) {
  Owner owner;
  IDlgCtl* host = Open(&owner, FDLG_OPEN, U16(root + "/"), kAll);
  ASSERT_NE(host, nullptr);
  PickEntry(host, u"sub");
  EXPECT_EQ(Folder(host), U16(root + "/sub/"));
  Click(host, 1231);  // up one level
  Pump();
  EXPECT_EQ(Folder(host), U16(root + "/"));
  PickEntry(host, u"link_to_a");
  ASSERT_EQ(owner.chosenPaths.size(), 1u);
  EXPECT_EQ(owner.chosenPaths[0], U16(root + "/link_to_a"));
}

// A name with wildcards only filters the list and keeps the dialog open.
TEST_F(FileDialogTest, WildcardsFilter) {
  Owner owner;
  IDlgCtl* host = Open(&owner, FDLG_OPEN, U16(root + "/"), kAll);
  ASSERT_NE(host, nullptr);
  Enter(host, u"*.png");
  const std::vector<std::u16string> expect{u"link_dir", u"sub", u"b.png"};
  EXPECT_EQ(Shown(host), expect);
  EXPECT_TRUE(owner.chosenPaths.empty());
  EXPECT_EQ(owner.Count(MSG_DlgFileCancelled), 0);
  host->DlgEnd(0);
  Pump();
}

// The extension added to a name without one: that of the type chosen when
// it is one type, else the document's, else the first mask's; never one
// with a wildcard, so "*.*" adds none.
TEST_F(FileDialogTest, DefaultExtensionNeverFromAWildcardMask) {
  struct Case {
    int32_t filter;
    bool doc;
    const char16_t* typed;
    const char16_t* chosen;
  } cases[] = {
      {0, false, u"report", u"report"},  // "*.*" would give "report.*"
      {1, false, u"pic", u"pic.png"},   {2, false, u"drawing", u"drawing.vmdwg"},
      {0, true, u"plan", u"plan.vel"},  {1, false, u"x.bmp", u"x.bmp"},
      {2, true, u"plan", u"plan.vel"},  {3, true, u"plan", u"plan.vm7"},
      {3, false, u"old", u"old.vm7"},   {3, true, u"plan.vmdwg", u"plan.vmdwg"},
  };
  for (const Case& c : cases) {
    Owner owner;
    Doc doc;
    index = c.filter;
    IDlgCtl* host = Open(&owner, FDLG_CREATE, U16(root + "/"), kTypes, c.doc ? &doc : nullptr);
    ASSERT_NE(host, nullptr);
    Enter(host, c.typed);
    ASSERT_EQ(owner.chosenPaths.size(), 1u) << U8(c.typed);
    EXPECT_EQ(owner.chosenPaths[0], U16(root + "/") + c.chosen) << U8(c.typed);
  }
}

// "Cancel" reports the type; a choice reports nothing more when it ends.
TEST_F(FileDialogTest, CancelAndChooseReportOnce) {
  {
    Owner owner;
    IDlgCtl* host = Open(&owner, FDLG_SAVEAS, U16(root + "/new.txt"), kAll);
    ASSERT_NE(host, nullptr);
    Click(host, 1299);
    Pump();
    ASSERT_EQ(owner.Count(MSG_DlgFileCancelled), 1);
    EXPECT_EQ(owner.Args(MSG_DlgFileCancelled)[0], static_cast<MPPTR>(FDLG_SAVEAS));
    EXPECT_TRUE(owner.chosenPaths.empty());
  }
  {
    Owner owner;
    IDlgCtl* host = Open(&owner, FDLG_SAVEAS, U16(root + "/new.txt"), kAll);
    ASSERT_NE(host, nullptr);
    Click(host, 1298);
    Pump();
    ASSERT_EQ(owner.chosenPaths.size(), 1u);
    EXPECT_EQ(owner.chosenPaths[0], U16(root + "/new.txt"));
    EXPECT_EQ(owner.Count(MSG_DlgFileCancelled), 0);
  }
}

// In the name field Tab only moves the focus on and Esc cancels: neither
// chooses what the field holds (Esc is no file named ESC), and the tab move
// posted by the field never reaches the host once its window has gone.
TEST_F(FileDialogTest, TabMovesOnAndEscCancels) {
  Owner owner;
  IDlgCtl* host = Open(&owner, FDLG_SAVEAS, U16(root + "/"), kAll);
  ASSERT_NE(host, nullptr);
  const wplat::WinId win = WinOf(host);
  IControl* edit = DlgChild(host, 1210);
  ASSERT_NE(edit, nullptr);
  Click(host, 1210);
  Type(u"typed");
  Type(u"\t");
  Pump();
  EXPECT_TRUE(owner.chosenPaths.empty()) << "Tab chooses nothing";
  EXPECT_EQ(owner.Count(MSG_DlgFileCancelled), 0);
  EXPECT_TRUE(DlgTest::Open(win));

  Click(host, 1210);
  Type(u"more");
  Type(u"\x1b");
  Pump();
  EXPECT_TRUE(owner.chosenPaths.empty());
  EXPECT_EQ(owner.Count(MSG_DlgFileCancelled), 1);
  EXPECT_FALSE(DlgTest::Open(win));
  struct stat st {};
  EXPECT_NE(stat((root + "/\x1b").c_str(), &st), 0);
}

// Up from the root lists the drives: here the one file system tree.
TEST_F(FileDialogTest, UpFromRootListsDrives) {
  Owner owner;
  IDlgCtl* host = Open(&owner, FDLG_OPEN, u"/", kAll);
  ASSERT_NE(host, nullptr);
  Click(host, 1231);
  Pump();
  EXPECT_EQ(Folder(host), u"");
  EXPECT_EQ(Shown(host), std::vector<std::u16string>{u"/"});
  EXPECT_EQ(DirParent(u"/a/b/"), u"/a/");
  EXPECT_EQ(DirParent(u"/a"), u"/");
  EXPECT_EQ(DirParent(u"/"), u"");
  host->DlgEnd(0);
  Pump();
}

// Save as and rename ask before an existing file is replaced; open and
// create do not.
TEST_F(FileDialogTest, AskBeforeReplacing) {
  struct Case {
    FDLGTYPE type;
    bool asks;
  } cases[] = {{FDLG_SAVEAS, true}, {FDLG_RENAME, true}, {FDLG_OPEN, false}, {FDLG_CREATE, false}};
  for (const Case& c : cases) {
    Owner owner;
    IDlgCtl* host = Open(&owner, c.type, U16(root + "/"), kAll);
    ASSERT_NE(host, nullptr);
    Enter(host, u"a.txt");
    if (!c.asks) {
      EXPECT_EQ(owner.chosenPaths.size(), 1u) << c.type;
      continue;
    }
    EXPECT_TRUE(owner.chosenPaths.empty()) << c.type;
    // The question is the newest dialog host; "Cancel" keeps the dialog open.
    IDlgCtl* ask = Question();
    ASSERT_NE(ask, nullptr);
    Click(ask, 130);
    Pump();
    EXPECT_TRUE(owner.chosenPaths.empty());
    Enter(host, u"a.txt");
    ask = Question();
    ASSERT_NE(ask, nullptr);
    Click(ask, 120);
    Pump();
    ASSERT_EQ(owner.chosenPaths.size(), 1u);
    EXPECT_EQ(owner.chosenPaths[0], U16(root + "/a.txt"));
  }
}

// Paths of 260 units and more are refused with a message, never cut.
TEST_F(FileDialogTest, LongPathsRefused) {
  Owner owner;
  IDlgCtl* host = Open(&owner, FDLG_CREATE, U16(root + "/"), kAll);
  ASSERT_NE(host, nullptr);
  const std::u16string base = U16(root + "/");
  struct Case {
    size_t length;  // of the whole path
    bool folder;
    bool chosen;
  } cases[] = {
      {259, false, true},  // the longest that is kept
      {260, false, false},
      {400, false, false},
      {259, true, false},  // a folder: its '/' makes 260
  };
  for (const Case& c : cases) {
    pgp[hCurAlert] = nullptr;
    const std::u16string name(c.length - base.size(), c.folder ? u'd' : u'f');
    if (c.folder) {
      ASSERT_EQ(mkdir(U8(base + name).c_str(), 0755), 0);
    }
    const size_t before = owner.chosenPaths.size();
    Enter(host, name);
    if (c.chosen) {
      ASSERT_EQ(owner.chosenPaths.size(), before + 1) << c.length;
      EXPECT_EQ(owner.chosenPaths.back(), base + name);
      EXPECT_EQ(std::u16string(path), base + name);
      host = Open(&owner, FDLG_CREATE, base, kAll);
      ASSERT_NE(host, nullptr);
      continue;
    }
    EXPECT_EQ(owner.chosenPaths.size(), before) << c.length;
    auto* alert = static_cast<IDialog*>(pgp[hCurAlert]);
    ASSERT_NE(alert, nullptr) << c.length;
    const char16_t* shown = DlgRscText(701);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::u16string(shown).rfind(u"This path is longer than 259 characters", 0), 0u);
    alert->DlgGetCtl()->DlgEnd(0);
    Pump();
    EXPECT_EQ(Folder(host), base) << c.length;
  }
}

}  // namespace

namespace {

// A starting path of 260 units and more (here the default path, which has
// no buffer limit of its own) is refused with a message: no dialog opens
// and the owner hears that nothing was chosen.
TEST_F(FileDialogTest, LongStartingPathRefused) {
  const std::u16string base = U16(root + "/");
  struct Case {
    size_t length;
    bool opens;
  } cases[] = {{259, true}, {260, false}, {1000, false}};
  for (const Case& c : cases) {
    pgp[hCurAlert] = nullptr;
    Owner owner;
    const std::u16string start = base + std::u16string(c.length - base.size(), u'n');
    path[0] = 0;
    IDialog* d = MakeDlgFileName(&owner, kAll, path, start.c_str(), FDLG_SAVEAS, &index, nullptr);
    Pump();
    EXPECT_EQ(d != nullptr, c.opens) << c.length;
    if (c.opens) {
      ASSERT_NE(d->DlgGetCtl(), nullptr);
      IControl* name = DlgChild(d->DlgGetCtl(), 1210);
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(std::u16string(static_cast<const char16_t*>(name->Msg(MSG_EditGetText, 0))),
                start.substr(base.size()));
      d->DlgGetCtl()->DlgEnd(0);
      Pump();
      continue;
    }
    EXPECT_EQ(owner.Count(MSG_DlgFileCancelled), 1) << c.length;
    auto* alert = static_cast<IDialog*>(pgp[hCurAlert]);
    ASSERT_NE(alert, nullptr) << c.length;
    EXPECT_EQ(std::u16string(DlgRscText(701)).rfind(u"This path is longer than 259 characters", 0), 0u);
    alert->DlgGetCtl()->DlgEnd(0);
    Pump();
  }
}

}  // namespace

}  // namespace file_dialog_test
