// The list box: items and values, the choice by mouse, reordering by drag,
// the wheel, column mode and its scroll step.
#include <string>
#include <vector>

#include "ControlTestUtil.h"
#include "controls/ListCtlImpl.h"

namespace list_ctl_test {

namespace {

using ctltest::FakeDraw;
using ctltest::FakeWindow;
using ctltest::Pkt;
using ctltest::Recorder;
using ctltest::SystemFixture;

// Keeps the two choice notices with their item index in order of arrival, and still passes every
// message on to Recorder.
struct Watch : Recorder {
  void* Msg(MSGDISPATCH) override {
    // The parameter is read as an item choice for these two messages alone, as others may carry
    // something else in it.
    if (idMsg == MSG_ListChosen || idMsg == MSG_ListDblClick)
      events.emplace_back(idMsg, reinterpret_cast<const MSGS_ItemChoice*>(mp)->index);
    return Recorder::Msg(idMsg, mp);
  }
  std::vector<std::pair<MSGID, int32_t>> events;
};

class ListCtlTest : public SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    win.Ctl()->CtlSetDraw(&draw);
    win.SetOuter({0, 0, 399, 299});
  }
  // Makes a list under the test window with the watcher attached before the first resize. The
  // edges are inclusive, so the default area is 200 x 200.
  CListCtl* Make(RECT rc = {0, 0, 199, 199}) {
    IListCtl* l = MakeListCtl(win.Ctl(), 40, nullptr);
    EXPECT_NE(l, nullptr);
    l->CtlSetNotify(&watch);
    l->CtlResize(&rc);
    return static_cast<CListCtl*>(static_cast<IMObject*>(l));
  }
  // The y of item i's middle with the top at 0.
  int32_t RowY(CListCtl* l, int32_t i) const {
    // A row is the text height plus 4, and 5 more lands inside it. With a text height of 16, item
    // 1 of a list at top 0 gives 20 + 5 = 25, within the row from 20 to 39.
    return l->List()->CtlGetFrameRect()->top + i * (draw.textHeight + 4) + 5;
  }
  // The packet is taken by value so that a temporary from Pkt has an address to hand on.
  void Mouse(CListCtl* l, MOUSEPKT p) { l->List()->CtlMouse(&p); }
  std::vector<std::u16string> Names(CListCtl* l) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < l->Count(); ++i) out.emplace_back(l->List()->ListNameAt(i));
    return out;
  }
  // Declared before the window, so it is destroyed after it: the window holds a pointer to this
  // drawing interface, as lists do to the watcher.
  FakeDraw draw;
  Watch watch;
  FakeWindow win;
};

TEST_F(ListCtlTest, ItemsValuesAndSelection) {
  CListCtl* l = Make();
  IListCtl* list = l->List();
  EXPECT_EQ(list->DbOType(), CTLTYPE_LIST);
  int a, b;
  list->ListAdd(u"beta", &b);
  list->ListAdd(u"alpha", &a);
  // The item stays but its value is replaced. Now both items hold &b, and the search by value
  // below gives 0, the first match.
  list->ListAdd(u"alpha", &b);  // a known name adds no item
  EXPECT_EQ(l->Count(), 2);
  EXPECT_EQ(Names(l), (std::vector<std::u16string>{u"alpha", u"beta"})) << "the store keeps names sorted";
  // The stored name is "beta", so finding "BETA" at 1 shows that the search ignores case.
  EXPECT_EQ(AsInt(list->Msg(MSG_ListIndexOfName, MpPtr(u"BETA"))), 1);
  EXPECT_EQ(AsInt(list->Msg(MSG_ListIndexOfName, MpPtr(u"gamma"))), -1);
  EXPECT_EQ(AsInt(list->Msg(MSG_ListIndexOfValue, MpPtr(&b))), 0);
  struct Case {
    int32_t index;
    bool stored;
  };
  // With two items the valid indexes are 0 and 1. The count itself and -1 must be refused.
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
    MSGS_ListSetItemValue r{c.index, &a};
    EXPECT_EQ(AsBool(list->Msg(MSG_ListSetItemValue, MpPtr(&r))), c.stored) << c.index;
  }
  list->ListSetSel(1);
  EXPECT_EQ(list->ListGetSel(), 1);
  list->Msg(MSG_ListClear, 0);
  EXPECT_EQ(list->ListGetSel(), -1) << "the stored selection lies past the count";
  EXPECT_EQ(l->Count(), 0);
}

TEST_F(ListCtlTest, DoubleClickSwallowsItsRelease) {
  CListCtl* l = Make();
  for (const char16_t* n : {u"a", u"b", u"c"}) l->List()->ListAdd(n);
  l->List()->CtlDraw();
  const int32_t y = RowY(l, 1);
  struct Step {
    int32_t kind;
    std::vector<std::pair<MSGID, int32_t>> after;
  };
  // The events pile up over the steps, so each row lists the whole history. The release after the
  // double click adds nothing, and the press and release after that choose the item again.
  const Step steps[] = {
      {MOUSE_LDOWN, {}},
      {MOUSE_LUP, {{MSG_ListChosen, 1}}},
      {MOUSE_LDBLCLK, {{MSG_ListChosen, 1}, {MSG_ListDblClick, 1}}},
      {MOUSE_LUP, {{MSG_ListChosen, 1}, {MSG_ListDblClick, 1}}},
      {MOUSE_LDOWN, {{MSG_ListChosen, 1}, {MSG_ListDblClick, 1}}},
      {MOUSE_LUP, {{MSG_ListChosen, 1}, {MSG_ListDblClick, 1}, {MSG_ListChosen, 1}}},
  };
  for (const Step& s : steps) {
    Mouse(l, Pkt(s.kind, 20, y));
    EXPECT_EQ(watch.events, s.after) << "after kind " << s.kind;
  }
}

TEST_F(ListCtlTest, ReorderByDrag) {
  struct Case {
    const char* name;
    bool nameList;  // a store that keeps the order of addition
    int32_t from, to;
    std::vector<std::u16string> order;
    int32_t sel;
  };
  // In the list that keeps its order the names start as c, a, b. Moving row 0 to 2 gives a, b, c,
  // and moving row 2 to 0 gives b, c, a; the selection follows the moved item. The sorted list
  // keeps its order, yet its selection still goes to the target row.
  const Case cases[] = {
      {"onto the selected row does nothing", true, 1, 1, {u"c", u"a", u"b"}, 1},
      {"down", true, 0, 2, {u"a", u"b", u"c"}, 2},
      {"up", true, 2, 0, {u"b", u"c", u"a"}, 0},
      {"a sorted store keeps its order", false, 0, 2, {u"a", u"b", u"c"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CListCtl* l = Make();
    IListCtl* list = l->List();
    list->Msg(MSG_ListSetReorder, 0);
    // Changes the kind of store, so it comes before the items are added.
    if (c.nameList) list->Msg(MSG_ListReset, 0);
    int values[3];
    for (int i = 0; i < 3; ++i)
      list->ListAdd(c.nameList ? std::u16string(1, u"cab"[i]).c_str() : std::u16string(1, u"abc"[i]).c_str());
    for (int i = 0; i < 3; ++i) {
      MSGS_ListSetItemValue r{i, &values[i]};
      list->Msg(MSG_ListSetItemValue, MpPtr(&r));
    }
    list->CtlDraw();
    Mouse(l, Pkt(MOUSE_LDOWN, 20, RowY(l, c.from)));
    Mouse(l, Pkt(MOUSE_LDRAG, 20, RowY(l, c.to)));
    Mouse(l, Pkt(MOUSE_LUP, 20, RowY(l, c.to)));
    EXPECT_EQ(Names(l), c.order);
    EXPECT_EQ(list->ListGetSel(), c.sel);
    // The items point at the values array of this pass, so the list is released before the array
    // goes out of scope.
    list->Release();
  }
}

TEST_F(ListCtlTest, WheelMovesTheTop) {
  CListCtl* l = Make({0, 0, 199, 99});
  for (int i = 0; i < 6; ++i) l->List()->ListAdd(std::u16string(1, static_cast<char16_t>(u'a' + i)).c_str());
  struct Step {
    int32_t delta, top;
  };
  // Each 120 moves the top by one row, and a positive delta moves it up. It stops at 0 and at 5,
  // so the last of the six items can be brought to the top row.
  const Step steps[] = {{120, 0},  {-120, 1}, {-120, 2}, {120, 1}, {-120, 2},
                        {-120, 3}, {-120, 4}, {-120, 5}, {-120, 5}};
  for (const Step& s : steps) {
    Mouse(l, Pkt(MOUSE_WHEEL, 10, 10, s.delta));
    EXPECT_EQ(l->Top(), s.top);
  }
}

// Column mode on lists of every height, down to one shorter than a scroll
// row: the step is at least one row.
TEST_F(ListCtlTest, ColumnModeScrollStep) {
  struct Case {
    int32_t height;
    int32_t items;
    double range;
  };
  // Rows per step are (height - 24) / 20, at least 1. The range is the items divided by the rows,
  // less one when they divide evenly: 30 / 2 - 1 = 14, but 30 / 4 stays 7. For 3 items in 4 rows
  // the division gives 0, raised to 4.
  const Case cases[] = {
      {10, 30, 30 - 1},  // (10 - 24) / 20 < 1: one row a step
      {30, 30, 30 - 1},  // (30 - 24) / 20 = 0
      {64, 30, 14},      // 2 rows a step: 30 / 2 - 1
      {104, 30, 7},      // 4 rows: 30 / 4 = 7, 30 % 4 != 0
      {104, 3, 4},       // never below 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    CListCtl* l = Make({0, 0, 199, c.height});
    l->List()->Msg(MSG_ListSetColumns, 60);
    // Thirty names run from 'A' to '^', past 'Z' but short of 'a'. They stay distinct even when
    // case is ignored, so no add is taken for a known name.
    for (int i = 0; i < c.items; ++i)
      l->List()->ListAdd(std::u16string(u"item").append(1, static_cast<char16_t>(u'A' + i)).c_str());
    EXPECT_EQ(l->BarRange(), c.range);
    l->List()->CtlDraw();
    ASSERT_NE(l->Bar(), nullptr);
    l->Bar()->ScrollSetPos(1);
    MSGS_ScrollChanged r{2, l->Bar()};
    // The bar's position is set first and the list told afterwards, as the message carries the bar
    // for the list to read.
    l->List()->Msg(MSG_ScrollChanged, MpPtr(&r));
    // A list whose items all fit stays at the top.
    EXPECT_EQ(l->Top() >= 1, l->BarShown());
    l->List()->Release();
  }
}

TEST_F(ListCtlTest, TemplateLine) {
  IMObject* mgr = MakeMakeMgr();
  ASSERT_NE(mgr, nullptr);
  MSGS_MakeFromTemplate r{win.Ctl(), u"LISTBOX,44,PARENT,0,0,100,100,0\nEND"};
  auto* l = static_cast<IListCtl*>(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->DbOType(), CTLTYPE_LIST);
  // This line stops after the first coordinate, so nothing may be made from it.
  MSGS_MakeFromTemplate bad{win.Ctl(), u"LISTBOX,44,PARENT,0\nEND"};
  EXPECT_EQ(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&bad)), nullptr);
  mgr->Release();
}

}  // namespace

}  // namespace list_ctl_test
