// The split-pane page on stand-ins: a sheet that records what the page
// tells it, editors over one buffer, splitting, dragging dividers,
// maximizing, sharing evenly, closing, and the commands relayed to the
// first section.
#include "TextEditFixture.h"
#include "draw/text/SplitterPageImpl.h"

namespace splitter_page_test {

namespace {

using tetest::EditorTest;

// The property sheet: the page's parent with a drawing interface.
class Sheet : public ctltest::FakeWindow {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_PSAddPage:
        added = reinterpret_cast<PSPAGEHEAD*>(mp);
        return nullptr;
      case MSG_PSSetPageTip: {
        auto* r = reinterpret_cast<MSGS_PSSetPageTip*>(mp);
        selected.emplace_back(r->text->StrPtr());
        r->text->Release();
        return nullptr;
      }
      case MSG_PSShowPage:
        shown = reinterpret_cast<PSPAGEHEAD*>(mp);
        return nullptr;
      case MSG_TreeFindData:
        return RtnInt(7);
      case MSG_TreeSetItemText: {
        const auto* t = reinterpret_cast<const MSGS_TreeSetItemText*>(mp);
        items.emplace_back(t->text, t->index);
        return nullptr;
      }
    }
    return FakeWindow::Msg(idMsg, mp);
  }
  PSPAGEHEAD* added = nullptr;
  PSPAGEHEAD* shown = nullptr;
  std::vector<std::u16string> selected;
  std::vector<std::pair<std::u16string, int32_t>> items;
};

class SplitterTest : public EditorTest {
 protected:
  void Make(int32_t height) {
    sheet = new Sheet();
    sheet->SetOuter({0, 0, 499, 999});
    sheet->Ctl()->CtlSetDraw(&draw);
    static const CTRLLOC loc{CTRLLOC_ALL, 0, 0, 0, 0, 0};
    IMLTextCtl* first = MakeTextEdit(sheet->Ctl(), 5, &loc);
    MRef<IStr> text(MakeStr(u"one\ntwo\nthree\n"));
    first->MLLoadText(text.get());
    page = static_cast<CSplitterPSPage*>(static_cast<IMObject*>(
        MakeSplitterPSPage(u"Source", nullptr, static_cast<IPSheetCtl*>(sheet->Ctl()), &user, first)));
    ASSERT_NE(page, nullptr);
    Lay(height);
  }
  void Lay(int32_t height) {
    RECT r{0, 0, 399, height};
    page->Ctl()->CtlResize(&r);
  }
  void TearDown() override {
    if (sheet) sheet->Release();
    EditorTest::TearDown();
  }
  std::vector<int32_t> Heights() {
    std::vector<int32_t> h;
    for (const auto& s : page->Sections()) {
      const RECT* r = s.editor->CtlGetRect();
      h.push_back(r->bottom - r->top);
    }
    return h;
  }
  std::vector<double> Shares() {
    std::vector<double> v;
    for (const auto& s : page->Sections()) v.push_back(s.share);
    return v;
  }
  Sheet* sheet = nullptr;
  CSplitterPSPage* page = nullptr;
  int user = 0;
};

TEST_F(SplitterTest, RegistersWithTheSheetAndAnswersItsMessages) {
  Make(300);
  ASSERT_NE(sheet->added, nullptr);
  EXPECT_EQ(sheet->added->group, &user);
  EXPECT_EQ(std::u16string(sheet->added->title), u"Source");
  EXPECT_EQ(page->Msg(MSG_PSGetPageRec, 0), sheet->added);
  EXPECT_EQ(AsU32(page->Msg(MSG_DbOType, 0)), CTLTYPE_PSPAGE);
  ASSERT_EQ(page->Sections().size(), 1u);
  EXPECT_EQ(Heights(), (std::vector<int32_t>{300}));
  page->Msg(MSG_PSBringToFront, 0);
  EXPECT_EQ(sheet->shown, sheet->added);
  page->Msg(MSG_PSSetPath, MpPtr(u"/tmp/a.cpp"));
  page->Msg(MSG_CtlSetTooltip, MpPtr(u"tip"));
  EXPECT_EQ(sheet->selected, (std::vector<std::u16string>{u"/tmp/a.cpp", u"tip"}));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(page->Msg(MSG_CtlGetTooltip, 0))), u"tip");
  // An editor's new path reaches the sheet's tree at the page's own entry.
  page->Sections()[0].editor->Msg(MSG_CtlSetDocPath, MpPtr(u"/tmp/b.h"));
  ASSERT_EQ(sheet->items.size(), 1u);
  EXPECT_EQ(sheet->items[0], (std::pair<std::u16string, int32_t>{u"b.h", 7}));
}

TEST_F(SplitterTest, SplitNeeds44Pixels) {
  Make(300);
  struct {
    int32_t height;  // of the page, so of its one section
    size_t sections;
  } cases[] = {{43, 1}, {44, 2}};
  for (const auto& c : cases) {
    while (page->Sections().size() > 1) page->Msg(MSG_PSClosePane, 2);
    Lay(c.height);
    page->Msg(MSG_PSSplitPane, 1);
    EXPECT_EQ(page->Sections().size(), c.sections) << c.height;
    // Too small: the alert tells why (without dialog templates it has no
    // window, so the test ends it).
    IMObject* alert = pgp[hCurAlert];
    EXPECT_EQ(alert != nullptr, c.sections == 1) << c.height;
    if (alert) alert->Release();
  }
  EXPECT_EQ(Shares(), (std::vector<double>{0.5, 0.5}));
  // The new section shows the same buffer and knows its number.
  auto* a = static_cast<CTextEdit*>(static_cast<IMObject*>(page->Sections()[0].editor));
  auto* b = static_cast<CTextEdit*>(static_cast<IMObject*>(page->Sections()[1].editor));
  EXPECT_EQ(a->Buffer(), b->Buffer());
  EXPECT_EQ(a->PaneNo(), 1);
  EXPECT_EQ(b->PaneNo(), 2);
  EXPECT_EQ(page->Sections()[1].divider->DbId(), 1u);
  uint32_t cursor = 0;
  EXPECT_EQ(page->Msg(MSG_PSPaneEditor, MpPtr(&cursor)), static_cast<IMObject*>(a));
  EXPECT_EQ(page->Msg(MSG_PSPaneEditor, MpPtr(&cursor)), static_cast<IMObject*>(b));
  EXPECT_EQ(page->Msg(MSG_PSPaneEditor, MpPtr(&cursor)), nullptr);
  EXPECT_EQ(cursor, 3u);
  // Typing in one section shows in the other.
  a->Ctl()->CtlKey('X');
  MRef<IStr> text(MakeStr());
  b->Ml()->MLGetPlainText(text.get());
  EXPECT_EQ(std::u16string(text->StrPtr()).substr(0, 4), u"Xone");
}

TEST_F(SplitterTest, DividerMovesWithinTheSmallestSection) {
  Make(404);  // two sections of 199 around a divider
  page->Msg(MSG_PSSplitPane, 1);
  ASSERT_EQ(Heights(), (std::vector<int32_t>{199, 199}));
  const struct {
    int32_t dy;
    int32_t accepted;
  } cases[] = {{-156, 0}, {156, 0}, {-150, 1}, {250, 1}, {60, 0}};
  for (const auto& c : cases) {
    const auto before = Heights();
    MSGS_CtlDividerDrag m{0, c.dy, 1};
    EXPECT_EQ(AsInt(page->Msg(MSG_CtlDividerDrag, MpPtr(&m))), c.accepted) << c.dy;
    if (!c.accepted) {
      EXPECT_EQ(Heights(), before) << c.dy;
    }
  }
  EXPECT_NEAR(Shares()[0] + Shares()[1], 1.0, 1e-9);
  EXPECT_GE(Heights()[1], 44);
  // Ids that name no divider between two sections are refused.
  for (int32_t id : {0, 2, -1}) {
    MSGS_CtlDividerDrag m{0, 5, id};
    EXPECT_EQ(AsInt(page->Msg(MSG_CtlDividerDrag, MpPtr(&m))), 0) << id;
  }
}

TEST_F(SplitterTest, MaximizeShareEvenlyAndClose) {
  Make(600);
  page->Msg(MSG_PSSplitPane, 1);
  page->Msg(MSG_PSSplitPane, 2);
  ASSERT_EQ(page->Sections().size(), 3u);
  page->Msg(MSG_PSMaximizePane, 2);
  // Sections 1 and 3 keep twice their line height, section 2 the rest.
  const auto h = Heights();
  EXPECT_EQ(h[0], 40);
  EXPECT_EQ(h[2], 40);
  EXPECT_EQ(h[1], 600 - 80 - 2 * 6);
  page->Msg(MSG_PSShareEvenly, 0);
  for (double s : Shares()) EXPECT_DOUBLE_EQ(s, 1.0 / 3);
  // Closing the last gives its share to the one above, any other to the one below.
  page->Msg(MSG_PSClosePane, 3);
  ASSERT_EQ(Shares().size(), 2u);
  EXPECT_DOUBLE_EQ(Shares()[0], 1.0 / 3);
  EXPECT_DOUBLE_EQ(Shares()[1], 2.0 / 3);
  page->Msg(MSG_PSClosePane, 1);
  ASSERT_EQ(Shares().size(), 1u);
  EXPECT_DOUBLE_EQ(Shares()[0], 1.0);
  page->Msg(MSG_PSClosePane, 1);
  EXPECT_EQ(page->Sections().size(), 1u) << "the last section stays";
  auto* left = static_cast<CTextEdit*>(static_cast<IMObject*>(page->Sections()[0].editor));
  EXPECT_EQ(left->PaneNo(), 1);
  EXPECT_EQ(page->Sections()[0].divider->DbId(), 0u);
}

TEST_F(SplitterTest, SaveGoesThroughTheFirstSection) {
  Make(300);
  page->Msg(MSG_PSSplitPane, 1);
  ASSERT_EQ(page->Sections().size(), 2u);
  // The first section's editor saves: its document name is the file.
  char dir[] = "/tmp/velsplitXXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/p.txt";
  auto* first = static_cast<CTextEdit*>(static_cast<IMObject*>(page->Sections()[0].editor));
  first->Msg(MSG_CtlSetDocPath, MpPtr(std::u16string(path.begin(), path.end()).c_str()));
  // The focus on the second section does not matter.
  wm.focus = page->Sections()[1].editor;
  page->Msg(MSG_PSSaveLnx, 0);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[64] = {};
  const size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "one\ntwo\nthree\n");
  ::unlink(path.c_str());
  ::rmdir(dir);
}

}  // namespace

}  // namespace splitter_page_test
