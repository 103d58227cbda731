// The UI style page: its style list, the choice that redraws every window
// and follows into the session file, and a page built once.
#include <string>
#include <vector>

#include "shell/SessionMgrImpl.h"
#include "shell/tagvalue/tests/TagValueFixtureImpl.h"
#include "tarnc/Str.h"
#include "tarnw/TreeList.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw_testkit/SettingsDirImpl.h"

namespace ui_style_page_test {

namespace {

using tvtest::FakeGrid;

// The combo box of the page: keeps its items and the selection, and says
// whom it would notify.
class FakeList : public CControl {
 public:
  std::vector<std::u16string> items;
  int32_t selected = -1;
  // Counts the clearings, so a test can tell a list that was filled again with the same items from
  // one left alone.
  int cleared = 0;
  IMObject* notify = nullptr;

  FakeList(IControl* parent, uint32_t id) : CControl(parent, id) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_TreeClear:
        ++cleared;
        items.clear();
        return nullptr;
      case MSG_TreeAddItem:
        items.emplace_back(MPARMPTR(MSGS_TreeAddItem*)->text);
        return nullptr;
      case MSG_TreeFindText:
        // Answers the index of the first equal item, or -1 when there is none.
        for (size_t i = 0; i < items.size(); ++i)
          if (items[i] == MPARMPTR(const char16_t*)) return RtnInt(static_cast<int32_t>(i));
        return RtnInt(-1);
      case MSG_TreeSetSel:
        selected = MPARMINT;
        return nullptr;
      case MSG_TreeGetItemText:
        // The pointer belongs to the stored string and is good only until the items change. An
        // index out of range gives null, on which the page selects no style.
        return MPARMINT >= 0 && static_cast<size_t>(MPARMINT) < items.size()
                   ? const_cast<char16_t*>(items[static_cast<size_t>(MPARMINT)].c_str())
                   : nullptr;
      case MSG_CtlSetNotify:
        notify = MPARMPTR(IMObject*);
        // Leaves the switch instead of returning, so the base class also gets the message.
        break;
    }
    return CControl::Msg(idMsg, mp);
  }
  // Plays the user's choice by sending the page the notice directly. It carries only an index: the
  // page asks this list for the text at that index and passes the name to the style manager. A
  // name not in the list sends nothing, and selected is not changed.
  void Choose(IMObject* page, const std::u16string& name) {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == name) {
        MSGS_ItemChoice c{static_cast<int32_t>(DbId()), Ctl(), static_cast<int32_t>(i)};
        page->Msg(MSG_TreeSelected, MpPtr(&c));
      }
  }
};

// A control that remembers whom it would notify.
class FakeButton : public CControl {
 public:
  IMObject* notify = nullptr;
  FakeButton(IControl* parent, uint32_t id) : CControl(parent, id) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CtlSetNotify) notify = MPARMPTR(IMObject*);
    return CControl::Msg(idMsg, mp);
  }
};

// A control of a window that counts its drawing.
class DrawCounter : public CControl {
 public:
  int draws = 0;
  explicit DrawCounter(IControl* parent) : CControl(parent, 77) {}
  void* Msg(MSGDISPATCH) override {
    // Counts before passing the message on, so the normal drawing still takes place.
    if (idMsg == MSG_CtlDraw) ++draws;
    return CControl::Msg(idMsg, mp);
  }
};

class UIStylePageTest : public tvtest::TagValueTest {
 protected:
  IMObject* page = nullptr;
  FakeList* list = nullptr;
  FakeButton* sample = nullptr;
  FakeButton* redraw = nullptr;
  FakeGrid* grid = nullptr;

  void SetUp() override {
    ASSERT_FALSE(shelltest::SettingsDir().empty());
    TagValueTest::SetUp();
    IPSPage* made = MakeUIStylePSPage(nullptr, sheet->AsSheet());
    ASSERT_NE(made, nullptr);
    page = reinterpret_cast<IMObject*>(made);
    // The template's controls, as the factory would make them.
    list = new FakeList(AsControl(page), 610);
    sample = new FakeButton(AsControl(page), 620);
    redraw = new FakeButton(AsControl(page), 630);
    grid = Activate(page);
  }
  void TearDown() override {
    // The page is null if SetUp stopped before making it. It is released before the base fixture
    // takes down what the page may still use.
    if (page) page->Release();
    TagValueTest::TearDown();
  }
  // Asks the style manager and not the list, so it tells whether a choice really took effect.
  std::u16string Current() {
    return static_cast<const char16_t*>(pgp[hUIStyleMgr]->Msg(MSG_UIStyleGetName, 0));
  }
};

TEST_F(UIStylePageTest, BuildsTheListAndGridOnce) {
  ASSERT_EQ(sheet->added.size(), 1u);
  EXPECT_EQ(std::u16string(sheet->added[0]->title), u"UI Style Settings");
  EXPECT_EQ(AsU32(page->Msg(MSG_DbOType, 0)), 0x30024u);
  EXPECT_EQ(grid->At(0, 0), u"Tag");
  EXPECT_EQ(grid->At(0, 1), u"Value");
  // Compares the order as well as the names.
  EXPECT_EQ(list->items, (std::vector<std::u16string>{u"Dark Gradients", u"Default", u"Light Blue"}));
  // The list starts with -1 for no selection; stopping here keeps the index below in range.
  ASSERT_GE(list->selected, 0);
  EXPECT_EQ(list->items[static_cast<size_t>(list->selected)], Current()) << "the current style is selected";
  // The list and the buttons are unrelated classes with a notify member each, so the pointer is
  // cast according to which control it is.
  for (IMObject* c :
       {static_cast<IMObject*>(list), static_cast<IMObject*>(sample), static_cast<IMObject*>(redraw)})
    EXPECT_EQ(c == list ? list->notify : static_cast<FakeButton*>(c)->notify, page);

  // Both counts are taken after the first activation in SetUp, so a difference can only come from
  // the second.
  const int cleared = list->cleared;
  const size_t rows = grid->insertedRows.size();
  page->Msg(MSG_PSActivate, 0);
  EXPECT_EQ(list->cleared, cleared) << "a second showing rebuilds nothing";
  EXPECT_EQ(grid->insertedRows.size(), rows);
}

TEST_F(UIStylePageTest, ChoosingAStyleRedrawsAndFollowsIntoTheSession) {
  // Every open window redraws its controls in the new style.
  CWindowM* win = Make(WINTYPE_DOCUMENT, 10, 10, 200, 150);
  ASSERT_NE(win, nullptr);
  // Added before the window opens, so it is there for the first drawing.
  auto* content = new DrawCounter(AsControl(static_cast<IMObject*>(win)));
  win->Msg(MSG_WinOpen, 0);
  Pump();
  // Taken after the pump, so that drawing caused by opening the window is not credited to the
  // change of style.
  const int before = content->draws;

  list->Choose(page, u"Light Blue");
  EXPECT_EQ(Current(), u"Light Blue");
  // No pump runs after the choice, so the new drawing must happen within the notice itself.
  EXPECT_GT(content->draws, before) << "the window drew again";

  // Cast to the concrete class because BuildText is called directly, which gives the session's
  // text without reading a file.
  auto* sess = static_cast<CSessionMgr*>(pgp[hSessionMgr]);
  ASSERT_NE(sess, nullptr);
  MRef<IStr> text(sess->BuildText());
  const std::u16string saved = text->StrPtr();
  EXPECT_NE(saved.find(u"UISTYLENAME=\"Light Blue\""), std::u16string::npos);

  // Only the style list chooses a style.
  MSGS_ItemChoice other{620, sample->Ctl(), 0};
  // The notice has the id 620 and not the list's 610, so the page returns before it looks at the
  // control or the index.
  page->Msg(MSG_TreeSelected, MpPtr(&other));
  EXPECT_EQ(Current(), u"Light Blue");
  win->Msg(MSG_WinClose, 0);
}

}  // namespace

}  // namespace ui_style_page_test
