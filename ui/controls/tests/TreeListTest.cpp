// The tree lists: visibility of nested items, lookups, selection, the mouse,
// tooltips and the scroll bar's need.
#include <climits>
#include <string>
#include <vector>

#include "ControlTestUtil.h"
#include "controls/TreeListImpl.h"

namespace tree_list_test {

namespace {

using ctltest::FakeDraw;
using ctltest::FakeWindow;
using ctltest::Pkt;
using ctltest::Recorder;
using ctltest::SystemFixture;

// Copies the choice records: they live on the sender's stack.
struct Watch : Recorder {
  // Keeps the index and kind by value, then hands the message on to Recorder, so Count and log
  // still see choices and clicks as well.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_TreeSelected) chosen.push_back(reinterpret_cast<const MSGS_ItemChoice*>(mp)->index);
    if (idMsg == MSG_TreeItemClick) {
      const auto* r = reinterpret_cast<const MSGS_TreeItemClick*>(mp);
      clicks.emplace_back(r->index, r->kind);
    }
    return Recorder::Msg(idMsg, mp);
  }
  std::vector<int32_t> chosen;
  // Pairs of item index and mouse message, in order of arrival.
  std::vector<std::pair<int32_t, int32_t>> clicks;
};

// The parameter picks the kind of list, so each TEST_P body runs once for the plain list and once
// for the styled one, branching where their answers differ.
class TreeListTest : public SystemFixture, public ::testing::WithParamInterface<bool> {
 protected:
  // The base sets up first. The draw object is attached before a test makes a list, since the row
  // height comes from its text height.
  void SetUp() override {
    SystemFixture::SetUp();
    win.Ctl()->CtlSetDraw(&draw);
    win.SetOuter({0, 0, 399, 299});
  }
  // A tree list of the kind under test (true: CTreeList2) placed on rc.
  CTreeBase* Make(bool styled, RECT rc = {0, 0, 199, 199}) {
    // 30 is the control's id, which TellsItsTargetWhenGone expects back in the farewell message.
    ITreeCtl* t = styled ? MakeTreeList2(win.Ctl(), 30, nullptr) : MakeTreeList(win.Ctl(), 30, nullptr);
    EXPECT_NE(t, nullptr);
    t->CtlSetNotify(&watch);
    t->CtlResize(&rc);
    // Goes up to the shared IMObject base and down again. The downcast is unchecked, so both
    // factories must return objects derived from CTreeBase.
    return static_cast<CTreeBase*>(static_cast<IMObject*>(t));
  }
  static void Mouse(ITreeCtl* t, MOUSEPKT p) { t->CtlMouse(&p); }
  // One character for each item in index order, ending at the first null from Item. A collapsed
  // root, its child and a second root give "v-v".
  static std::string Visible(CTreeBase* t) {
    std::string s;
    for (int32_t i = 0; const TREEITEM* it = t->Item(i); ++i) s += it->visible ? 'v' : '-';
    return s;
  }
  // Members are destroyed in reverse order, so the draw object outlives the window that points to
  // it.
  FakeDraw draw;
  Watch watch;  // outlives the window: its lists tell it when they go
  FakeWindow win;
};

TEST_P(TreeListTest, CollapsedItemsHideTheirSubtree) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, bool>> items;  // level, expanded
    std::string visible;
  };
  // In "vv-vv", item 1 at level 1 is collapsed and hides item 2 at level 2. Item 3, back at level
  // 1, ends the hiding, and being expanded it shows item 4. In the range case the levels become 0,
  // 255, 255, 255: the collapsed item 1 hides nothing, because no later item is deeper.
  const Case cases[] = {
      {"flat", {{0, false}, {0, false}}, "vv"},
      {"collapsed hides deeper until its level", {{0, false}, {1, true}, {2, true}, {0, false}}, "v--v"},
      {"expanded shows children", {{0, true}, {1, true}, {2, true}, {1, false}}, "vvvv"},
      {"collapsed child keeps its own hidden",
       {{0, true}, {1, false}, {2, true}, {1, true}, {2, false}},
       "vv-vv"},
      {"levels stay within 0..255",
       {{INT32_MIN, true}, {INT32_MAX, false}, {300, true}, {255, false}},
       "vvvv"},
      {"shallower item ends the hiding", {{1, false}, {2, false}, {0, true}, {1, false}}, "v-vv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTreeBase* t = Make(GetParam());
    for (const auto& [level, expanded] : c.items) t->Tree()->TreeAdd(u"x", nullptr, level, expanded);
    EXPECT_EQ(Visible(t), c.visible);
    t->Tree()->CtlDraw();
    for (int32_t i = 0; const TREEITEM* it = t->Item(i); ++i) {
      EXPECT_GE(it->level, 0);
      EXPECT_LE(it->level, 255);
    }
    // The expected count comes from the same string, so "vv-vv" asks for 4.
    int32_t n = 0;
    for (char v : c.visible) n += v == 'v';
    EXPECT_EQ(t->VisibleCount(), n);
    t->Tree()->Release();
  }
}

TEST_P(TreeListTest, LookupsAndSelection) {
  const bool styled = GetParam();
  CTreeBase* t = Make(styled);
  ITreeCtl* tree = t->Tree();
  // Only the addresses matter, as distinct item data; the values are never read.
  int values[3];
  tree->TreeAdd(u"Alpha", &values[0]);
  tree->TreeAdd(u"Beta", &values[1]);
  tree->TreeAdd(u"Gamma", &values[2]);
  struct Case {
    const char16_t* text;
    int32_t plain, styledAnswer;
  };
  // Matching ignores case. On a miss the plain list answers 0, the same as for a match on the
  // first item, while the styled list answers -1.
  const Case cases[] = {
      {u"alpha", 0, 0}, {u"BETA", 1, 1}, {u"gamma", 2, 2}, {u"delta", 0, -1}, {u"", 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(tree->TreeFindText(c.text), styled ? c.styledAnswer : c.plain);
  EXPECT_EQ(std::u16string(tree->TreeItemText(1)), u"Beta");
  EXPECT_EQ(tree->TreeItemText(3), nullptr);
  EXPECT_EQ(tree->TreeItemText(-1), nullptr);
  EXPECT_EQ(tree->Msg(MSG_TreeGetItem, 2), &values[2]);
  EXPECT_EQ(tree->Msg(MSG_TreeGetItem, 7), nullptr);

  tree->TreeSetSel(2);
  EXPECT_EQ(tree->TreeGetSel(), 2);
  // Index 9 is past the three items: the plain list drops its selection to -1, the styled one
  // falls back to item 0.
  tree->TreeSetSel(9);
  EXPECT_EQ(tree->TreeGetSel(), styled ? 0 : -1)
      << "the styled list selects item 0 for an index past the end";
  // An emptied list has no selection in either kind, even though the styled one otherwise falls
  // back to item 0.
  tree->TreeClear();
  EXPECT_EQ(tree->TreeGetSel(), -1);
  EXPECT_EQ(t->VisibleCount(), 0);
}

TEST_P(TreeListTest, ClickSelectsAndExpanderToggles) {
  const bool styled = GetParam();
  CTreeBase* t = Make(styled);
  ITreeCtl* tree = t->Tree();
  // The root is collapsed, so "child" is hidden and "next" moves up to the second row.
  tree->TreeAdd(u"root", nullptr, 0, false);
  tree->TreeAdd(u"child", nullptr, 1, false);
  tree->TreeAdd(u"next", nullptr, 0, false);
  tree->CtlDraw();  // sets the item height
  const RECT* frame = tree->CtlGetFrameRect();
  const int32_t h = draw.textHeight + 4;
  // Second visible row: "next", item 2.
  Mouse(tree, Pkt(MOUSE_LDOWN, 100, frame->top + h + 2));
  Mouse(tree, Pkt(MOUSE_LUP, 100, frame->top + h + 2));
  // The choice carries the item index 2, not the visible row 1, and a press with its release makes
  // just one choice. The record is not cleared afterwards, so the later checks for size 1 mean
  // that nothing was added.
  EXPECT_EQ(watch.chosen, std::vector<int32_t>{2});
  EXPECT_EQ(tree->TreeGetSel(), 2);
  // Below the last row: nothing.
  Mouse(tree, Pkt(MOUSE_LUP, 100, frame->top + 5 * h));
  EXPECT_EQ(watch.chosen.size(), 1u);
  if (!styled) {
    // The plain list's expander lies at frame left + 20 x level + 20.
    Mouse(tree, Pkt(MOUSE_LUP, frame->left + 25, frame->top + 2));
    // The root was collapsed ("v-v"); the release at left + 25 falls on its level 0 expander,
    // which starts at left + 20, and opens it.
    EXPECT_EQ(Visible(t), "vvv");
    EXPECT_EQ(watch.chosen.size(), 1u) << "a click on the expander does not choose";
  } else {
    Mouse(tree, Pkt(MOUSE_RUP, 100, frame->top + 2));
    Mouse(tree, Pkt(MOUSE_LDBLCLK, 100, frame->top + 2));
    EXPECT_EQ(watch.clicks, (std::vector<std::pair<int32_t, int32_t>>{{0, MOUSE_RUP}, {0, MOUSE_LDBLCLK}}));
    // When the mouse leaves, the hot item goes back to the current one.
    Mouse(tree, Pkt(MOUSE_LEAVE, 0, 0));
    EXPECT_EQ(static_cast<CTreeList2*>(t)->Hot(), static_cast<CTreeList2*>(t)->Current());
  }
  tree->CtlShow(false);
  // This point lies on the first row, so only the hiding keeps a choice from being recorded.
  Mouse(tree, Pkt(MOUSE_LUP, 100, frame->top + 2));
  EXPECT_EQ(watch.chosen.size(), 1u) << "a hidden list ignores the mouse";
}

TEST_P(TreeListTest, BarOnlyWhenRowsDoNotFit) {
  struct Case {
    int32_t items;
    bool bar;
  };
  // 200 pixels high, rows of 20: (200 - 4) / 20 = 9 rows fit.
  const Case cases[] = {{0, false}, {9, false}, {10, true}, {200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    CTreeBase* t = Make(GetParam(), {0, 0, 199, 199});
    for (int32_t i = 0; i < c.items; ++i) t->Tree()->TreeAdd(u"row");
    t->Tree()->CtlDraw();
    EXPECT_EQ(t->BarShown(), c.bar);
    if (!c.bar) {
      EXPECT_EQ(t->Top(), 0);
    }
    if (c.bar) {
      // The bar was placed while hidden and stands at the right edge, as
      // long as the list is high.
      ASSERT_NE(t->Bar(), nullptr);
      const RECT bar = *t->Bar()->CtlGetRect();
      EXPECT_GT(bar.right - bar.left, 4);
      EXPECT_GT(bar.bottom - bar.top, 150);
      EXPECT_LE(bar.right, 199);
      EXPECT_GT(bar.left, 150);
      // The bar moves the top, within the visible items.
      t->Bar()->ScrollSetPos(5000);
      // The test sends the scroll message itself after moving the bar. Position 5000 is cut to the
      // last item: top 9 for 10 items, 199 for 200.
      MSGS_ScrollChanged r{31, t->Bar()};
      t->Tree()->Msg(MSG_ScrollChanged, MpPtr(&r));
      EXPECT_EQ(t->Top(), c.items - 1);
    }
    t->Tree()->Release();
  }
}

TEST_P(TreeListTest, TellsItsTargetWhenGone) {
  CTreeBase* t = Make(GetParam());
  t->Tree()->Release();
  // Must stop the test on failure, because back() on an empty log is undefined.
  ASSERT_EQ(watch.Count(MSG_TreeListGone), 1u);
  EXPECT_EQ(watch.log.back().arg, 30u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TreeListTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TreeList2" : "TreeList"; });

// Reuses the fixture with TEST_F, so there is no parameter: these tests pass true to Make and must
// not call GetParam.
class TreeList2Test : public TreeListTest {};

TEST_F(TreeList2Test, RemoveTextsAndTips) {
  CTreeBase* t = Make(true);
  ITreeCtl* tree = t->Tree();
  int v[4];
  for (int i = 0; i < 4; ++i) tree->TreeAdd(u"item", &v[i]);
  MSGS_TreeSetItemTip tip{1, MakeStr(u"tip one")};
  tree->Msg(MSG_TreeSetItemTip, MpPtr(&tip));
  // A second tip for the same item takes the place of the first.
  MSGS_TreeSetItemTip replaced{1, MakeStr(u"tip two")};
  tree->Msg(MSG_TreeSetItemTip, MpPtr(&replaced));
  // Index 9 is past the four items, so this message must change nothing.
  MSGS_TreeSetItemTip outside{9, nullptr};
  tree->Msg(MSG_TreeSetItemTip, MpPtr(&outside));
  MSGS_TreeSetItemText text{u"renamed", 2};
  tree->Msg(MSG_TreeSetItemText, MpPtr(&text));
  EXPECT_EQ(std::u16string(tree->TreeItemText(2)), u"renamed");
  EXPECT_EQ(AsInt(tree->Msg(MSG_TreeFindData, MpPtr(&v[3]))), 3);
  // The address of watch is no item's data, so the search answers -1.
  EXPECT_EQ(AsInt(tree->Msg(MSG_TreeFindData, MpPtr(&watch))), -1);

  tree->TreeSetSel(3);
  tree->Msg(MSG_TreeRemoveItem, 1);  // the item with the tip
  tree->Msg(MSG_TreeRemoveItem, 17);
  // The cast through uint32_t passes -1 as 0xFFFFFFFF, without sign extension. Like 17, it must
  // remove nothing, which leaves three items.
  tree->Msg(MSG_TreeRemoveItem, static_cast<MPPTR>(static_cast<uint32_t>(-1)));
  EXPECT_EQ(t->VisibleCount(), 3);
  // Removal renumbers the items behind the gap: old items 2 and 3 become 1 and 2, so the data of
  // v[3] is then found at 2.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(t->Item(i)->position, i);
  EXPECT_EQ(AsInt(tree->Msg(MSG_TreeFindData, MpPtr(&v[3]))), 2);
  EXPECT_EQ(tree->TreeGetSel(), 0) << "the selected index 3 is past the end now";
  tree->Release();  // releases the remaining tips
}

TEST_F(TreeList2Test, TooltipForAnItemWithATip) {
  CTreeBase* t = Make(true);
  ITreeCtl* tree = t->Tree();
  tree->TreeAdd(u"plain");
  tree->TreeAdd(u"tipped");
  MSGS_TreeSetItemTip tip{1, MakeStr(u"more")};
  tree->Msg(MSG_TreeSetItemTip, MpPtr(&tip));
  tree->CtlDraw();
  // Two pixels into the second row, which is the item with the tip.
  const int32_t y = tree->CtlGetFrameRect()->top + draw.textHeight + 4 + 2;
  CTLHOVER over{tree, 50, y};
  auto* shown = static_cast<IControl*>(tree->Msg(MSG_CtlTooltip, MpPtr(&over)));
  EXPECT_NE(shown, nullptr);
  EXPECT_EQ(tree->Msg(MSG_CtlTooltip, MpPtr(&over)), nullptr) << "the same item again";
  CTLHOVER plain{tree, 50, tree->CtlGetFrameRect()->top + 2};
  EXPECT_EQ(tree->Msg(MSG_CtlTooltip, MpPtr(&plain)), nullptr);
  // The caller owns the returned tooltip. The null check is needed because EXPECT_NE lets the test
  // go on after a failure.
  if (shown) shown->Release();
}

TEST_F(TreeList2Test, TemplateLines) {
  IMObject* mgr = MakeMakeMgr();
  ASSERT_NE(mgr, nullptr);
  for (const char16_t* text :
       {u"TREELIST,5,PARENT,0,0,100,100,0\nEND", u"TREELIST2,5,PARENT,0,0,100,100,0\nEND"}) {
    MSGS_MakeFromTemplate r{win.Ctl(), text};
    auto* t = static_cast<IControl*>(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
    ASSERT_NE(t, nullptr);
    // Both keywords give controls that report the same type.
    EXPECT_EQ(t->DbOType(), CTLTYPE_TREELIST);
  }
  // A line that breaks off after the id makes no control, and the answer is null.
  MSGS_MakeFromTemplate bad{win.Ctl(), u"TREELIST2,5\nEND"};
  EXPECT_EQ(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&bad)), nullptr);
  mgr->Release();
}

}  // namespace

}  // namespace tree_list_test
