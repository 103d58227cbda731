// The property sheet and its page protocol, and the document properties
// dialog, on the headless shell.
#include <memory>

#include "controls/TreeListImpl.h"
#include "controls/dialogs/DialogHostImpl.h"
#include "controls/dialogs/DlgStdImpl.h"
#include "controls/dialogs/PropSheetImpl.h"
#include "tarnc/Subscribe.h"
#include "tarnw/AppMsgs.h"
#include "tarnw/DocFile.h"
#include "tarnw/DocMgr.h"
#include "tarnw/PropSheet.h"
#include "tarnw/SessionMgr.h"
#include "tarnw/TagValue.h"
#include "tarnw_testkit/DlgTestImpl.h"

namespace prop_sheet_test {

namespace {

using dlgtest::DlgTest;
using dlgtest::Owner;

// What the pages of a test did, kept after the pages are gone.
struct PageLog {
  int built = 0;  // first activations
  int activated = 0, deactivated = 0, removed = 0, destroyed = 0;
  IMObject* draw = nullptr;
};

// A page as the page factories make them: a control under the sheet that
// adds itself when constructed and builds its controls when first shown.
class TestPage : public CControl {
 public:
  TestPage(IPSheetCtl* sheet, const char16_t* title, PageLog* log, void* group = nullptr)
      : CControl(sheet, 1), m_title(title), m_log(log) {
    m_rec.page = reinterpret_cast<IPSPage*>(Ctl());
    m_rec.group = group;
    m_rec.title = m_title.c_str();
    sheet->PSAddPage(&m_rec);
  }
  ~TestPage() override { ++m_log->destroyed; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(CTLTYPE_PSPAGE);
      case MSG_PSGetPageRec:
        return &m_rec;
      case MSG_PSActivate:
        ++m_log->activated;
        m_log->draw = MPARMPTR(IMObject*);
        if (!m_fBuilt) {
          m_fBuilt = true;
          ++m_log->built;
        }
        return IM_RTN_NOTHING;
      case MSG_PSDeactivate:
        ++m_log->deactivated;
        return IM_RTN_NOTHING;
      case MSG_PSRemovePage:
        ++m_log->removed;
        return IM_RTN_NOTHING;
    }
    return CControl::Msg(idMsg, mp);
  }
  PSPAGEHEAD* Rec() { return &m_rec; }

 private:
  std::u16string m_title;
  PageLog* m_log;
  PSPAGEHEAD m_rec{};
  bool m_fBuilt = false;
};

constexpr char16_t kSheetDialog[] =
    u"DIALOG2,4000,740,420,\"Sheet\",NONMODAL\n{\nPSHEET,4001,ALL,0,0,0,0,0,200,LEFT\n}\nEND\n";

class PropSheetTest : public DlgTest {
 protected:
  // The owner of the sheet's dialog: answers the start page questions and
  // records the rest.
  Owner owner;
  const char16_t* lastPage = nullptr;
  PSPAGEHEAD* startPage = nullptr;
  std::vector<std::u16string> shown;  // MSG_PSPageShown titles
  std::vector<PSPAGEHEAD*> notified;  // MSG_PSNotifyShown records

  void SetUp() override {
    DlgTest::SetUp();
    owner.answer = [this](MSGID id, MPPTR mp) -> void* {
      switch (id) {
        case MSG_PSGetLastPage:
          return const_cast<char16_t*>(lastPage);
        case MSG_PSGetStartPage:
          return startPage;
        case MSG_PSPageShown:
          shown.emplace_back(reinterpret_cast<const char16_t*>(mp));
          return nullptr;
        case MSG_PSNotifyShown:
          notified.push_back(reinterpret_cast<PSPAGEHEAD*>(mp));
          return nullptr;
      }
      return nullptr;
    };
  }

  IDlgCtl* host = nullptr;
  IPSheetCtl* sheet = nullptr;

  // A running dialog with a sheet; the pages are added after the run, as
  // the page factories do, and shown on the next draw.
  void OpenSheet() {
    host = MakeDlgCtl(&owner, kSheetDialog, nullptr);
    ASSERT_NE(host, nullptr);
    sheet = reinterpret_cast<IPSheetCtl*>(DlgChild(host, 4001));
    ASSERT_NE(sheet, nullptr);
  }
  void Draw() {
    host->CtlChanged(true);
    Pump();
  }
  void Close() {
    if (host) host->DlgEnd(0);
    Pump();
    host = nullptr;
    sheet = nullptr;
  }
  CPropSheetCtl* Impl() {
    return static_cast<CPropSheetCtl*>(static_cast<CControl*>(static_cast<IMObject*>(sheet)));
  }
  CTreeBase* Tree() {
    return static_cast<CTreeBase*>(static_cast<CControl*>(static_cast<IMObject*>(Impl()->Tree())));
  }
  int32_t Sel() { return Impl()->Tree()->TreeGetSel(); }
  // The page in the sheet's sub-list besides tree and divider, or null.
  IMObject* AttachedPage() {
    IMObject* found = nullptr;
    int n = 0;
    IDbObject* end = sheet->DbSLEnd();
    for (IDbObject* c = end ? sheet->DbNext() : nullptr; c && c != end;) {
      if (c != static_cast<IMObject*>(Impl()->Tree()) && c != static_cast<IMObject*>(Impl()->Divider())) {
        found = c;
        ++n;
      }
      IDbObject* last = c->DbSLEnd();
      c = (last ? last : c)->DbNext();
    }
    EXPECT_LE(n, 1);
    return found;
  }
};

// The start page: the owner's last title (case ignored), else its start
// record, else the first page; a title of no page shows none.
TEST_F(PropSheetTest, StartPage) {
  struct Case {
    const char* name;
    const char16_t* last;
    int start;   // index of the start record, -1 none
    int expect;  // index shown, -1 none
  } cases[] = {
      {"nothing asked", nullptr, -1, 0}, {"last title", u"Fonts", -1, 1},
      {"case ignored", u"gRIDS", -1, 2}, {"start record", nullptr, 2, 2},
      {"title wins", u"Fonts", 2, 1},    {"unknown title", u"Layers", -1, -1},
  };
  for (const Case& c : cases) {
    OpenSheet();
    PageLog logs[3];
    const char16_t* titles[] = {u"Properties", u"Fonts", u"Grids"};
    TestPage* pages[3];
    for (int i = 0; i < 3; ++i) pages[i] = new TestPage(sheet, titles[i], &logs[i]);
    lastPage = c.last;
    startPage = c.start >= 0 ? pages[c.start]->Rec() : nullptr;
    shown.clear();
    notified.clear();
    Draw();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(logs[i].built, i == c.expect ? 1 : 0) << c.name << " page " << i;
      EXPECT_EQ(logs[i].activated, i == c.expect ? 1 : 0) << c.name << " page " << i;
    }
    if (c.expect >= 0) {
      EXPECT_EQ(AttachedPage(), static_cast<IMObject*>(pages[c.expect])) << c.name;
      EXPECT_EQ(Sel(), c.expect) << c.name;
      ASSERT_EQ(shown.size(), 1u) << c.name;
      EXPECT_EQ(shown[0], titles[c.expect]) << c.name;
      ASSERT_EQ(notified.size(), 1u) << c.name;
      EXPECT_EQ(notified[0], pages[c.expect]->Rec()) << c.name;
      EXPECT_NE(logs[c.expect].draw, nullptr) << c.name;
    } else {
      EXPECT_EQ(AttachedPage(), nullptr) << c.name;
      EXPECT_TRUE(shown.empty()) << c.name;
    }
    Close();
    // The sheet released every page, shown or not, and deactivated the shown one.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(logs[i].destroyed, 1) << c.name << " page " << i;
      EXPECT_EQ(logs[i].deactivated, i == c.expect ? 1 : 0) << c.name << " page " << i;
    }
  }
}

// Picking an entry in the tree shows its page; the page shown before is
// deactivated and detached; controls are built on the first activation only.
TEST_F(PropSheetTest, PickInTree) {
  OpenSheet();
  PageLog logs[3];
  const char16_t* titles[] = {u"One", u"Two", u"Three"};
  TestPage* pages[3];
  for (int i = 0; i < 3; ++i) pages[i] = new TestPage(sheet, titles[i], &logs[i]);
  Draw();
  ASSERT_EQ(AttachedPage(), static_cast<IMObject*>(pages[0]));
  // Rows of the tree, from its top.
  const RECT tr = *Impl()->Tree()->CtlGetRect();
  EXPECT_EQ(tr.right - tr.left, 200);
  const RECT pr = *pages[0]->Ctl()->CtlGetRect();
  EXPECT_GT(pr.left, tr.right);
  EXPECT_EQ(pr.right, AsControl(sheet)->CtlGetRect()->right);
  for (int pick : {2, 0, 2, 1}) {
    shown.clear();
    ClickAt(host, tr.left + 30, tr.top + 20 * pick + 10);
    EXPECT_EQ(AttachedPage(), static_cast<IMObject*>(pages[pick])) << pick;
    EXPECT_EQ(Sel(), pick);
    ASSERT_EQ(shown.size(), 1u) << pick;
    EXPECT_EQ(shown[0], titles[pick]);
  }
  EXPECT_EQ(logs[0].activated, 2);
  EXPECT_EQ(logs[0].deactivated, 2);
  EXPECT_EQ(logs[2].activated, 2);
  EXPECT_EQ(logs[2].deactivated, 2);
  for (const PageLog& l : logs) EXPECT_EQ(l.built, 1);
  // A record the sheet does not hold only hides the current page.
  PSPAGEHEAD stranger{};
  EXPECT_FALSE(sheet->PSShowPage(&stranger));
  EXPECT_EQ(AttachedPage(), nullptr);
  EXPECT_FALSE(sheet->PSShowPage(nullptr));
  EXPECT_EQ(logs[1].deactivated, 1);
  Close();
  for (const PageLog& l : logs) EXPECT_EQ(l.destroyed, 1);
}

// The divider's steps: widths below 20 or above half the sheet are clamped
// and refused, and the menu width keeps the clamped value.
TEST_F(PropSheetTest, DividerClamp) {
  OpenSheet();
  Draw();
  const RECT sr = *AsControl(sheet)->CtlGetRect();
  const int32_t half = (sr.right - sr.left) / 2;
  struct Case {
    int32_t start, dx, answer, width;
  } cases[] = {
      {200, -195, 0, 20}, {200, -180, 1, 20},         {200, 50, 1, 250},          {200, -199, 0, 20},
      {200, 0, 1, 200},   {200, half - 200, 1, half}, {200, half - 199, 0, half}, {200, 5000, 0, half},
  };
  for (const Case& c : cases) {
    sheet->PSSetMenuWidth(c.start);
    MSGS_CtlDividerDrag d{c.dx, 0, 4003};
    EXPECT_EQ(AsInt(sheet->Msg(MSG_CtlDividerDrag, MpPtr(&d))), c.answer) << c.dx;
    EXPECT_EQ(sheet->PSGetMenuWidth(), c.width) << c.dx;
  }
  // Setting the width moves the tree's edge.
  sheet->PSSetMenuWidth(150);
  Pump();
  Draw();
  const RECT tr = *Impl()->Tree()->CtlGetRect();
  EXPECT_EQ(tr.right - tr.left, 150);
  Close();
}

// Dragging the real divider: a step the sheet takes moves the tree's edge;
// a refused one leaves the tree as it was while the menu width holds the
// clamped value.
TEST_F(PropSheetTest, DividerDrag) {
  struct Case {
    int32_t dx, tree, menu;
  } cases[] = {{40, 240, 240}, {-100, 100, 100}, {-185, 200, 20}, {400, 200, 369}};
  for (const Case& c : cases) {
    OpenSheet();
    PageLog log;
    new TestPage(sheet, u"A", &log);
    Draw();
    IControl* bar = Impl()->Divider();
    ASSERT_NE(bar, nullptr);
    const RECT br = *bar->CtlGetRect();
    const int32_t x = (br.left + br.right) / 2, y = (br.top + br.bottom) / 2;
    wplat::Rect wr;
    ASSERT_TRUE(plat->GetRect(WinOf(host), &wr));
    plat->InjectMove(wr.left + x, wr.top + y);
    Pump();
    plat->InjectButton(wplat::kButtonLeft, true);
    Pump();
    plat->InjectMove(wr.left + x + c.dx, wr.top + y);
    Pump();
    plat->InjectButton(wplat::kButtonLeft, false);
    Pump();
    const RECT tr = *Impl()->Tree()->CtlGetRect();
    EXPECT_EQ(tr.right - tr.left, c.tree) << c.dx;
    EXPECT_EQ(sheet->PSGetMenuWidth(), c.menu) << c.dx;
    Close();
  }
}

// Removing pages: the current one gives way to the entry before it (the
// second when it was the first); another page leaves the current one shown;
// the last page leaves the sheet empty; nothing happens with no page shown.
TEST_F(PropSheetTest, RemovePages) {
  struct Case {
    const char* name;
    int count, current, remove;
    int expect;  // the original index shown afterwards, -1 none
  } cases[] = {
      {"first while shown", 3, 0, 0, 1}, {"middle while shown", 3, 1, 1, 0}, {"last while shown", 3, 2, 2, 1},
      {"another page", 3, 0, 2, 0},      {"the only page", 1, 0, 0, -1},
  };
  for (const Case& c : cases) {
    OpenSheet();
    PageLog logs[3];
    TestPage* pages[3] = {};
    const char16_t* titles[] = {u"A", u"B", u"C"};
    for (int i = 0; i < c.count; ++i) pages[i] = new TestPage(sheet, titles[i], &logs[i]);
    Draw();
    ASSERT_TRUE(sheet->PSShowPage(pages[c.current]->Rec())) << c.name;
    sheet->PSRemovePage(pages[c.remove]->Rec());
    EXPECT_EQ(logs[c.remove].removed, 1) << c.name;
    EXPECT_EQ(logs[c.remove].destroyed, 1) << c.name;
    EXPECT_EQ(AttachedPage(), c.expect >= 0 ? static_cast<IMObject*>(pages[c.expect]) : nullptr) << c.name;
    int32_t n = 0;
    int listed = 0;
    while (PSPAGEHEAD* r = sheet->PSEnumPages(&n)) {
      EXPECT_NE(r, pages[c.remove]->Rec()) << c.name;
      ++listed;
    }
    EXPECT_EQ(listed, c.count - 1) << c.name;
    EXPECT_EQ(Tree()->Item(c.count - 1), nullptr) << c.name;
    Close();
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(logs[i].destroyed, 1) << c.name << " page " << i;
  }

  // With no page shown, removal does nothing.
  OpenSheet();
  PageLog log;
  auto* page = new TestPage(sheet, u"A", &log);
  Draw();
  sheet->PSShowPage(nullptr);
  sheet->PSRemovePage(page->Rec());
  EXPECT_EQ(log.removed, 0);
  EXPECT_EQ(log.destroyed, 0);
  Close();
  EXPECT_EQ(log.destroyed, 1);
}

// Tree entries: a group value indents, the tree messages reach the tree,
// tips go to the page's entry.
TEST_F(PropSheetTest, TreeEntries) {
  OpenSheet();
  PageLog logs[3];
  int group = 0;
  auto* a = new TestPage(sheet, u"Main", &logs[0]);
  auto* b = new TestPage(sheet, u"Sub", &logs[1], &group);
  new TestPage(sheet, u"Other", &logs[2]);
  ASSERT_NE(Tree()->Item(1), nullptr);
  EXPECT_EQ(Tree()->Item(0)->level, 0);
  EXPECT_EQ(Tree()->Item(1)->level, 1);
  EXPECT_EQ(Tree()->Item(2)->level, 0);
  EXPECT_EQ(sheet->Msg(MSG_TreeGetItem, MpU32(1)), b->Rec());
  EXPECT_EQ(AsInt(sheet->Msg(MSG_TreeFindText, MpPtr(u"other"))), 2);
  EXPECT_EQ(AsInt(sheet->Msg(MSG_TreeFindData, MpPtr(a->Rec()))), 0);
  // Adding a record twice adds no second entry.
  sheet->PSAddPage(a->Rec());
  int32_t n = 0;
  while (sheet->PSEnumPages(&n)) {
  }
  EXPECT_EQ(n, 3);

  IStr* tip = MakeStr(u"Second level");
  MSGS_PSSetPageTip t{b->Rec(), tip};
  sheet->Msg(MSG_PSSetPageTip, MpPtr(&t));
  EXPECT_EQ(Tree()->Item(1)->tip, tip);
  PSPAGEHEAD stranger{};
  IStr* other = MakeStr(u"x");
  MSGS_PSSetPageTip t2{&stranger, other};
  sheet->Msg(MSG_PSSetPageTip, MpPtr(&t2));
  other->Release();
  Close();
  for (const PageLog& l : logs) EXPECT_EQ(l.destroyed, 1);
}

// The sheet made outside a dialog asks the application, and a sheet that
// never ran releases the pages still in its sub-list once.
TEST_F(PropSheetTest, OutsideDialog) {
  Owner app;
  app.answer = [](MSGID id, MPPTR) -> void* {
    return id == MSG_PSGetLastPage ? const_cast<char16_t*>(u"B") : nullptr;
  };
  Put(hApplication, &app);
  const CTRLLOC loc{CTRLLOC_ALL, 0, 0, 0, 0, 0};
  IPSheetCtl* s = MakePropSheetCtl(nullptr, 10, &loc, 120, PSMODE_LEFT);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(AsU32(s->Msg(MSG_DbOType, 0)), CTLTYPE_PSHEET);
  PageLog logs[2];
  new TestPage(s, u"A", &logs[0]);
  new TestPage(s, u"B", &logs[1]);
  EXPECT_TRUE(AsBool(s->Msg(MSG_PSRebuild, 0)));
  EXPECT_EQ(logs[1].activated, 1);
  EXPECT_EQ(app.Count(MSG_PSPageShown), 1);
  s->Release();
  EXPECT_EQ(logs[0].destroyed, 1);
  EXPECT_EQ(logs[1].destroyed, 1);
  EXPECT_EQ(logs[1].deactivated, 1);

  IPSheetCtl* s2 = MakePropSheetCtl(nullptr, 10, &loc, 120, PSMODE_LEFT);
  PageLog log;
  new TestPage(s2, u"A", &log);
  s2->Release();
  EXPECT_EQ(log.destroyed, 1);
  EXPECT_EQ(log.activated, 0);
}

// Template lines of the sheet.
TEST_F(PropSheetTest, TemplateLine) {
  struct Case {
    const char16_t* line;
    bool made;
    int32_t width;
    int32_t mode;
  } cases[] = {
      {u"PSHEET,7,ALL,0,0,0,0,0,200,LEFT\nEND\n", true, 200, 1},
      {u"PSHEET,7,ALL,0,0,0,0,0,90,TOP\nEND\n", true, 90, 2},
      {u"PSHEET,7,ALL,0,0,0,0,0,90\nEND\n", true, 90, 1},
      {u"PSHEET,7,ALL,0,0,0,0,0\nEND\n", false, 0, 0},
      {u"PSHEET,7,ALL,0,0,0,0,0,-5,LEFT\nEND\n", false, 0, 0},
  };
  for (const Case& c : cases) {
    MSGS_MakeFromTemplate r{nullptr, c.line};
    auto* made = static_cast<IMObject*>(pgp[hMakeMgr]->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
    EXPECT_EQ(made != nullptr, c.made) << static_cast<int>(c.line[20]);
    if (!made) continue;
    auto* impl = static_cast<CPropSheetCtl*>(static_cast<CControl*>(made));
    EXPECT_EQ(impl->Sheet()->PSGetMenuWidth(), c.width);
    EXPECT_EQ(impl->Mode(), c.mode);
    made->Release();
  }
}

}  // namespace

// The document properties dialog.
namespace {

class DocPropsTest : public PropSheetTest {
 protected:
  Owner doc;
  Owner cmd;
  std::u16string path = u"/home/user/plans/house.vmdwg";

  void SetUp() override {
    PropSheetTest::SetUp();
    doc.answer = [this](MSGID id, MPPTR) -> void* {
      return id == MSG_DocFileGetPath ? const_cast<char16_t*>(path.c_str()) : nullptr;
    };
    Put(hCmdMgr, &cmd);
    if (SESSSETTINGS* s = Settings()) s->psMenuWidth = 0;
  }
  SESSSETTINGS* Settings() {
    return pgp[hSessionMgr] ? static_cast<SESSSETTINGS*>(pgp[hSessionMgr]->Msg(MSG_SessGetSettings, 0))
                            : nullptr;
  }
  IDocFile* Doc() { return reinterpret_cast<IDocFile*>(static_cast<IMObject*>(&doc)); }

  // A dialog with the pages of the given titles; answers the shown title.
  IDialog* OpenProps(const char16_t* start, std::vector<PageLog>* logs,
                     const std::vector<const char16_t*>& titles) {
    IDialog* d = MakeDlgDocProps(Doc(), start);
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    host = d->DlgGetCtl();
    sheet = static_cast<IPSheetCtl*>(d->Msg(MSG_DlgGetSheet, 0));
    EXPECT_NE(sheet, nullptr);
    logs->resize(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) new TestPage(sheet, titles[i], &(*logs)[i]);
    Draw();
    return d;
  }
  std::u16string Shown() {
    int32_t i = Sel();
    const char16_t* t = i >= 0 ? Impl()->Tree()->TreeItemText(i) : nullptr;
    return AttachedPage() && t ? t : u"";
  }
  std::u16string Caption() {
    auto* h = dynamic_cast<CDlgHostBase*>(static_cast<IMObject*>(host));
    return h ? h->Caption() : u"";
  }
};

TEST_F(DocPropsTest, RunAndTitle) {
  ASSERT_NE(Settings(), nullptr);
  Settings()->psMenuWidth = 260;
  std::vector<PageLog> logs;
  IDialog* d = OpenProps(nullptr, &logs, {u"Properties", u"Fonts"});
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Caption(), u"Document Properties: " + path);
  EXPECT_EQ(doc.Count(MSG_DocFileSetChanged), 0) << "opening changes nothing";
  EXPECT_EQ(cmd.Count(MSG_CtlShow), 1);
  EXPECT_EQ(cmd.Args(MSG_CtlShow)[0], 0u);
  EXPECT_EQ(sheet->PSGetMenuWidth(), 260);
  EXPECT_EQ(Impl()->Tree()->CtlGetRect()->right - Impl()->Tree()->CtlGetRect()->left, 260);
  EXPECT_EQ(d->DlgGetCtl(), host);
  EXPECT_EQ(Shown(), u"Properties");
  Close();
  EXPECT_EQ(cmd.Count(MSG_DlgCmdRestore), 1);
  EXPECT_EQ(Settings()->psMenuWidth, 260);
}

// A path longer than a caption holds is cut by the host, never written
// past its buffer.
TEST_F(DocPropsTest, LongPathCaption) {
  for (size_t len : {10u, 497u, 498u, 4000u}) {
    path = u"/" + std::u16string(len - 1, u'p');
    std::vector<PageLog> logs;
    ASSERT_NE(OpenProps(nullptr, &logs, {u"P"}), nullptr);
    const std::u16string want = (u"Document Properties: " + path).substr(0, DLG_CAPTION_MAX - 1);
    EXPECT_EQ(Caption(), want) << len;
    Close();
  }
}

// The start page: given, else the page last shown in any such dialog; a
// title too long to be remembered is forgotten, not cut.
TEST_F(DocPropsTest, RemembersLastPage) {
  const std::u16string fits(DLG_TITLE_MAX - 1, u'f'), tooLong(DLG_TITLE_MAX, u'l');
  struct Case {
    const char* name;
    const char16_t* pick;   // shown in the first dialog
    const char16_t* start;  // given to the second
    std::u16string expect;
  } cases[] = {
      {"last shown", u"Fonts", nullptr, u"Fonts"},
      {"given start wins", u"Fonts", u"Grids", u"Grids"},
      {"given start of no page", u"Fonts", u"Nothing", u""},
      {"longest title kept", fits.c_str(), nullptr, fits},
      {"too long forgotten", tooLong.c_str(), nullptr, u"Properties"},
  };
  for (const Case& c : cases) {
    const std::vector<const char16_t*> titles = {u"Properties", u"Fonts", u"Grids", fits.c_str(),
                                                 tooLong.c_str()};
    std::vector<PageLog> logs;
    ASSERT_NE(OpenProps(u"Properties", &logs, titles), nullptr) << c.name;
    int32_t at = Impl()->Tree()->TreeFindText(c.pick);
    ASSERT_GE(at, 0) << c.name;
    sheet->PSShowPage(
        static_cast<PSPAGEHEAD*>(sheet->Msg(MSG_TreeGetItem, MpU32(static_cast<uint32_t>(at)))));
    EXPECT_EQ(Shown(), c.pick) << c.name;
    Close();
    ASSERT_NE(OpenProps(c.start, &logs, titles), nullptr) << c.name;
    EXPECT_EQ(Shown(), c.expect) << c.name;
    Close();
  }
}

// Closing its document ends the dialog and stores the tree's width; another
// document's closing changes nothing.
TEST_F(DocPropsTest, DocumentClosing) {
  std::vector<PageLog> logs;
  IDialog* d = OpenProps(u"A", &logs, {u"A", u"B"});
  ASSERT_NE(d, nullptr);
  const wplat::WinId win = WinOf(host);
  MSGS_CtlDividerDrag drag{40, 0, 4003};
  sheet->Msg(MSG_CtlDividerDrag, MpPtr(&drag));
  Owner other;
  auto* subs = GPObj<ISubscribe>(hSubscribe);
  ASSERT_NE(subs, nullptr);
  subs->Msg(MSG_EvtDocClosing, MpPtr(&other));
  Pump();
  EXPECT_TRUE(Open(win));
  subs->Msg(MSG_EvtDocClosing, MpPtr(&doc));
  Pump();
  EXPECT_FALSE(Open(win));
  EXPECT_EQ(Settings()->psMenuWidth, 240);
  for (const PageLog& l : logs) EXPECT_EQ(l.destroyed, 1);
  EXPECT_EQ(logs[0].deactivated, 1);
  // The dialog left the list: a later closing reaches nothing.
  subs->Msg(MSG_EvtDocClosing, MpPtr(&doc));
  host = nullptr;
}

// A real page of the framework, the e-mail account's Tag/Value page, in
// the dialog's sheet.
TEST_F(DocPropsTest, TagValuePage) {
  IDialog* d = MakeDlgDocProps(Doc(), u"EMail Account");
  ASSERT_NE(d, nullptr);
  host = d->DlgGetCtl();
  sheet = static_cast<IPSheetCtl*>(d->Msg(MSG_DlgGetSheet, 0));
  IPSPage* page = MakeEMAcctPSPage(Doc(), sheet);
  ASSERT_NE(page, nullptr);
  Draw();
  EXPECT_EQ(AttachedPage(), static_cast<IMObject*>(page));
  EXPECT_NE(page->DbFindChildId(TAGVALUE_GRID_ID), nullptr);
  const RECT pr = *page->CtlGetRect();
  EXPECT_GT(pr.right - pr.left, 300);
  Close();
}

}  // namespace

}  // namespace prop_sheet_test
