// The two selection lists: placement, hot rows, answers, keys, the current
// value's mark and its buffer, the titled list's title row and tooltips.
#include <deque>
#include <string>
#include <tuple>

#include "PopupFixtureImpl.h"

namespace sel_popup_test {

using namespace popuptest;

namespace {

// The answer object: keeps copies of the answers.
class Answers : public IMObject {
 public:
  std::vector<MSGS_CtlPopupSelDone> sel;
  std::vector<MSGS_CtlPopupSelDone2> sel2;
  std::vector<std::u16string> texts;
  // Both lists answer with the same message id but with different records. This flag tells which
  // record mp points to, so it must match the list under test.
  bool second = false;
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_CtlPopupSelDone) return nullptr;
    if (second) {
      sel2.push_back(*reinterpret_cast<MSGS_CtlPopupSelDone2*>(mp));
      // The text gets a string of its own, so it can be compared after the popup is gone.
      texts.emplace_back(sel2.back().text);
    } else {
      sel.push_back(*reinterpret_cast<MSGS_CtlPopupSelDone*>(mp));
    }
    return nullptr;
  }
  // The object is a member of the fixture and dies with it, so a release must not delete it.
  void Release() override {}
};

class SelList : public PopupTest {
 protected:
  Answers answers;
  // Only the addresses of these two matter: the popup has to hand them back unchanged in its
  // answer.
  int d1 = 0, d2 = 0;

  // The texts lie one after another, each ended by a zero, and an empty text ends the list. The
  // literals write a zero after their last text, and the literal's own closing zero then forms the
  // empty one.
  CPopupSelR* Open(const char16_t* texts, int32_t x = 300, int32_t y = 200) {
    return Watch<CPopupSelR>(MakePopupSelR(42, &answers, owner->Ctl(), x, y, texts, &d1, &d2));
  }
  template <class T>
  bool Gone(T* p) const {
    return owner->Deleted(p);
  }
};

TEST_F(SelList, PlacedWithTheMiddleTextUnderThePoint) {
  struct Case {
    const char16_t* texts;
    int32_t count, rowUnderPoint;
  };
  // The row under the point is count / 2 rounded down: 1 of 3, 2 of 4 and 0 of 1, counted from 0.
  const Case cases[] = {{u"a\0b\0c\0", 3, 1}, {u"a\0b\0c\0d\0", 4, 2}, {u"only\0", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    CPopupSelR* s = Open(c.texts);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->RowCount(), c.count);
    EXPECT_EQ(s->H(), c.count * s->RowHeight() + 2);
    // The point (on the screen: 400, 300) lies in the middle of its row.
    const int32_t offset = 300 - s->Y();
    EXPECT_EQ(offset / s->RowHeight(), c.rowUnderPoint);
    if (c.count % 2 == 0) {
      EXPECT_NEAR(offset % s->RowHeight(), s->RowHeight() / 2, 2);
    }
    EXPECT_EQ(s->HotRow(), c.rowUnderPoint);
    s->Msg(MSG_CtlEndPopup, 0);
    EXPECT_TRUE(Gone(s));
  }
  // No answer object, no texts, or an empty list: no popup.
  EXPECT_EQ(MakePopupSelR(1, nullptr, owner->Ctl(), 0, 0, u"a\0", nullptr, nullptr), nullptr);
  EXPECT_EQ(MakePopupSelR(1, &answers, owner->Ctl(), 0, 0, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(MakePopupSelR(1, &answers, owner->Ctl(), 0, 0, u"\0", nullptr, nullptr), nullptr);
}

TEST_F(SelList, MouseAndKeys) {
  struct Case {
    const char* what;
    int32_t kind;
    int32_t row;  // the pointer's row; -1 above, 9 below the window
    int answers, choice;
    bool closes;
  };
  // Choices count from 1, so row 1 answers 2, and a key press answers 0. Moving above the list
  // closes it without an answer, while a release below the last text does nothing and leaves it
  // open.
  const Case cases[] = {
      {"up on the second text", MOUSE_LUP, 1, 1, 2, true},
      {"right up on the first", MOUSE_RUP, 0, 1, 1, true},
      {"move", MOUSE_MOVE, 2, 0, 0, false},
      {"down", MOUSE_LDOWN, 2, 0, 0, false},
      {"move above", MOUSE_MOVE, -1, 0, 0, true},
      {"up below the last text", MOUSE_LUP, 3, 0, 0, false},
      {"key", 0, 0, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answers.sel.clear();
    CPopupSelR* s = Open(u"one\0two\0three\0");
    ASSERT_NE(s, nullptr);
    if (c.kind == 0) {
      s->Msg(MSG_CtlKey, 'x');
    } else {
      // Row 3 stands for the window's last pixel line, which lies below the three texts because
      // the window is two pixels higher than its rows. Other rows are hit 3 pixels below their
      // top, so row 1 gives RowHeight() + 3.
      const int32_t y = c.row < 0 ? -3 : c.row == 3 ? s->H() - 1 : c.row * s->RowHeight() + 3;
      Mouse(s->Ctl(), c.kind, 5000, y);  // the x position is not tested
    }
    ASSERT_EQ(answers.sel.size(), size_t(c.answers));
    if (c.answers) {
      EXPECT_EQ(answers.sel[0].choice, c.choice);
      EXPECT_EQ(answers.sel[0].data1, &d1);
      EXPECT_EQ(answers.sel[0].data2, &d2);
      EXPECT_EQ(answers.sel[0].id, 42);
    }
    EXPECT_EQ(Gone(s), c.closes);
    // A popup that stayed open is ended here, so the next case starts without it.
    if (!Gone(s)) s->Msg(MSG_CtlEndPopup, 0);
  }
}

TEST_F(SelList, CurrentValueIsCutToItsBuffer) {
  CPopupSelR* s = Open(u"Alpha\0Beta\0");
  ASSERT_NE(s, nullptr);
  // The value is kept as written, not replaced by the spelling in the list.
  s->Msg(MSG_CtlSetPopupTitle, MpPtr(u"bETA"));
  EXPECT_EQ(std::u16string(s->Value()), u"bETA");
  const std::u16string longValue(400, u'v');
  s->Msg(MSG_CtlSetPopupTitle, MpPtr(longValue.c_str()));
  // One place in the buffer is left for the ending zero, so the 400 characters are cut to one less
  // than its size.
  EXPECT_EQ(std::u16string(s->Value()), std::u16string(POPUPSEL_VALUE_CHARS - 1, u'v'));
  // A null value empties the buffer.
  s->Msg(MSG_CtlSetPopupTitle, 0);
  EXPECT_EQ(std::u16string(s->Value()), u"");
  s->Msg(MSG_CtlEndPopup, 0);
}

TEST_F(SelList, ValueMarkIgnoresCase) {
  // The mark is drawn in the image column: the marked row differs from the
  // same list drawn without a value, only there.
  auto pixels = [&](const char16_t* value) {
    CPopupSelR* s = Open(u"Alpha\0Beta\0");
    if (value) s->Msg(MSG_CtlSetPopupTitle, MpPtr(value));
    s->Ctl()->CtlDraw();
    auto* img =
        static_cast<IImage*>(static_cast<IMObject*>(s->Ctl()->CtlGetDraw()->Msg(MSG_DrawGetImage, 0)));
    const IMGRASTER* r = img->ImgGetRaster();
    // The pixels are copied because the popup, and its drawing with it, is ended before they are
    // compared.
    std::vector<uint32_t> px(r->pixels, r->end);
    const int32_t rowH = s->RowHeight(), w = r->width;
    s->Msg(MSG_CtlEndPopup, 0);
    return std::make_tuple(px, rowH, w);
  };
  const auto [plain, rowH, w] = pixels(nullptr);
  const auto [marked, rowH2, w2] = pixels(u"bETA");
  // The comparison goes index by index, which needs two images of the same size.
  ASSERT_EQ(plain.size(), marked.size());
  // Rows run bottom-up in memory; find the rows that changed.
  int32_t first = -1, last = -1;
  for (size_t i = 0; i < plain.size(); ++i)
    if (plain[i] != marked[i]) {
      // Turns a memory index into a row counted from the top. In an image 100 wide and 42 high,
      // index 0 is row 41 and index 4199 is row 42 - 1 - 41 = 0.
      const int32_t y = static_cast<int32_t>(plain.size() / size_t(w) - 1 - i / size_t(w));
      if (first < 0 || y < first) first = y;
      last = std::max(last, y);
    }
  ASSERT_GE(first, 0) << "the mark changed nothing";
  // "Beta" is row 1, so each changed line must lie from rowH up to 2 * rowH - 1. A mark on "Alpha"
  // would change lines above that range.
  EXPECT_GE(first, rowH) << "only the second row carries the mark";
  EXPECT_LT(last, 2 * rowH);
}

class TitledList : public SelList {
 protected:
  // Builds the list without showing it; the test sends MSG_CtlShow itself. The title is added
  // first and so becomes row 0, which makes item i row i. At most 9 items fit, because the label
  // uses one digit and values has ten entries.
  CPopupSelR2* Make(int items, bool image = false) {
    answers.second = true;
    auto* s = Watch<CPopupSelR2>(MakePopupSelR2(7, &answers, owner->Ctl(), 300, 200));
    MSGS_CtlSelAddItem title{u"Actions", nullptr, nullptr, nullptr};
    s->Msg(MSG_CtlSelAddItem, MpPtr(&title));
    for (int i = 1; i <= items; ++i) {
      // A deque leaves its elements in place when it grows at the end, so the text pointers given
      // to the list stay valid while further labels are added. In a vector, growth could move
      // these short strings along with their characters.
      labels.push_back(u"Item " + std::u16string(1, char16_t(u'0' + i)));
      // Only item 2 carries a tooltip text, and only item 1 can carry the image. Each item's value
      // is the address of its own array element, so an answer can be traced to its row.
      MSGS_CtlSelAddItem it{labels.back().c_str(), i == 2 ? u"the second" : nullptr,
                            image && i == 1 ? img : nullptr, &values[i]};
      s->Msg(MSG_CtlSelAddItem, MpPtr(&it));
    }
    return s;
  }
  void TearDown() override {
    // The image is made anew for each test by its initializer, so it is released even when no list
    // used it.
    if (img) img->Release();
    SelList::TearDown();
  }
  std::deque<std::u16string> labels;
  int values[10] = {};
  IImage* img = MakeImage(16, 16);
};

TEST_F(TitledList, NothingShowsBeforeShow) {
  CPopupSelR2* s = Make(3, true);
  EXPECT_EQ(s->Window(), nullptr);
  s->Msg(MSG_CtlShow, 1);
  ASSERT_NE(s->Window(), nullptr);
  // The title counts as an item, so three items make four.
  EXPECT_EQ(s->ItemCount(), 4);
  EXPECT_EQ(s->HotRow(), 0);
  // The point given as y 200 in the owner's control is 300 on the screen, and the list starts half
  // a row above it.
  EXPECT_EQ(s->Y(), 300 - s->RowHeight() / 2) << "the title row lies under the point";
  s->Msg(MSG_CtlEndPopup, 0);
  EXPECT_TRUE(Gone(s));
  // A list never shown is given up by MSG_CtlEndPopup.
  CPopupSelR2* never = Make(1);
  never->Msg(MSG_CtlEndPopup, 0);
  EXPECT_TRUE(Gone(never));
}

TEST_F(TitledList, Answers) {
  struct Case {
    const char* what;
    int32_t kind;
    int32_t x, row;  // row -1: below the window
    int answers, answeredRow;
    bool closes;
  };
  // A release on the title neither answers nor closes, while one outside closes without an answer.
  // A key also closes silently here, unlike the plain list, which answers 0.
  const Case cases[] = {
      {"up on item 2", MOUSE_LUP, 20, 2, 1, 2, true},
      {"right up on item 1", MOUSE_RUP, 20, 1, 1, 1, true},
      {"up on the title", MOUSE_LUP, 20, 0, 0, 0, false},
      {"move on item 3", MOUSE_MOVE, 20, 3, 0, 0, false},
      {"up outside", MOUSE_LUP, 20, -1, 0, 0, true},
      {"key", 0, 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answers.sel2.clear();
    answers.texts.clear();
    CPopupSelR2* s = Make(3);
    s->Msg(MSG_CtlShow, 1);
    ASSERT_NE(s->Window(), nullptr);
    if (c.kind == 0) {
      EXPECT_TRUE(AsBool(s->Msg(MSG_CtlKey, 'q')));
    } else {
      // Aims at the middle of a row, with the rows starting 2 pixels down: at a row height of 20,
      // row 2 gives 2 + 40 + 10 = 52. The other branch lands well below the four rows.
      const int32_t y = c.row < 0 ? 4 * s->RowHeight() + 40 : 2 + c.row * s->RowHeight() + s->RowHeight() / 2;
      Mouse(s->Ctl(), c.kind, c.x, y);
    }
    ASSERT_EQ(answers.sel2.size(), size_t(c.answers));
    if (c.answers) {
      EXPECT_EQ(answers.sel2[0].row, c.answeredRow);
      // Labels pile up over the cases, and the last three belong to the current list. In the first
      // case row 2 is index 2 - 1 + 3 - 3 = 1; in the second, with six labels, row 1 is index 3.
      EXPECT_EQ(answers.texts[0], labels[size_t(c.answeredRow - 1 + labels.size() - 3)]);
      EXPECT_EQ(answers.sel2[0].value, &values[c.answeredRow]);
      EXPECT_EQ(answers.sel2[0].id, 7);
    }
    EXPECT_EQ(Gone(s), c.closes);
    if (!Gone(s)) {
      if (c.kind == MOUSE_MOVE) {
        EXPECT_EQ(s->HotRow(), c.row);
      }
      s->Msg(MSG_CtlEndPopup, 0);
    }
  }
}

TEST_F(TitledList, TooltipOfTheItemUnderThePointer) {
  CPopupSelR2* s = Make(3);
  s->Msg(MSG_CtlShow, 1);
  ASSERT_NE(s->Window(), nullptr);
  // The point lies 3 pixels into row 2, the one item with a tooltip text.
  CTLHOVER h{s->Ctl(), 10, 2 + 2 * s->RowHeight() + 3};
  s->Msg(MSG_CtlTooltip, MpPtr(&h));
  IMObject* tip = pgp[hTooltip];
  ASSERT_NE(tip, nullptr);
  // The tooltip shows in a tooltip window of its own.
  auto* tipWin = static_cast<IWindow*>(tip->Msg(MSG_CtlGetWindow, 0));
  ASSERT_NE(tipWin, nullptr);
  // Both sides are cast to the same base so that the addresses can be compared.
  EXPECT_NE(static_cast<IMObject*>(tipWin), static_cast<IMObject*>(s->Window()));
  EXPECT_EQ(tipWin->WinGetKind(), WINTYPE_TOOLTIP);
  s->Msg(MSG_CtlEndPopup, 0);
}

}  // namespace

}  // namespace sel_popup_test
