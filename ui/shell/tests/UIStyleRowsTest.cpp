// The UI style's group boxes and list and tree rows: the group frame below
// half the title and the title in a gap of its top edge; where a tree row's expand image and
// text go for each level, which clicks hit the expand image, where a list
// row's text goes with an image, a mark or neither, and that the row's
// texts take the colour of the state the row is drawn in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/UIStyleDrawImpl.h"
#include "tarnw/Control.h"

namespace {

// A drawing interface that keeps the texts it draws with their colour and
// measures every character 7 pixels wide.
struct Draw : IMObject {
  struct Drawn {
    int32_t x;
    std::u16string text;
    uint32_t colour;
  };
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DrawSetTextColor:
        colour = static_cast<uint32_t>(mp);
        break;
      case MSG_DrawTextExtent: {
        const auto* r = reinterpret_cast<const MSGS_DrawTextExtent*>(mp);
        r->out->cx = 7 * static_cast<int32_t>(std::char_traits<char16_t>::length(r->text));
        r->out->cy = 14;
        return RtnBool(true);
      }
      case MSG_DrawText: {
        const auto* r = reinterpret_cast<const MSGS_DrawText*>(mp);
        texts.push_back({r->x, r->text, colour});
        break;
      }
      case MSG_DrawImage:
        images.push_back(reinterpret_cast<const MSGS_DrawImage*>(mp)->x);
        break;
      case MSG_DrawRect:
        frames.push_back(*reinterpret_cast<const RECT*>(mp));
        break;
      case MSG_DrawRestoreRect:
        restored.push_back(*reinterpret_cast<const RECT*>(mp));
        break;
    }
    return nullptr;
  }
  uint32_t colour = 0;
  std::vector<Drawn> texts;
  std::vector<int32_t> images;
  std::vector<RECT> frames, restored;
};

// A control that hands out its rectangle and the drawing interface.
struct Ctl : IMObject {
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CtlGetDraw) return draw;
    if (idMsg == MSG_CtlGetRect) return &rect;
    return nullptr;
  }
  IMObject* draw = nullptr;
  RECT rect{0, 0, 199, 99};
};

// Every part of every element: state 0 draws texts in colour 0xFF000010,
// state 1 in 0xFF000011.
UISTYLEPART g_parts[2];
const UISTYLEPART* Lookup(void*, int32_t, int32_t state) { return &g_parts[state == 1 ? 1 : 0]; }

class UIStyleRows : public ::testing::Test {
 protected:
  void SetUp() override {
    g_parts[0].textColour = 0xFF000010u;
    g_parts[1].textColour = 0xFF000011u;
    ctl.draw = &draw;
    MSGS_UIStyleBeginBar b{AsControl(&ctl), 3};
    Send(MSG_UIStyleBeginBar, &b);
  }
  void* Send(MSGID id, const void* arg) {
    bool handled = false;
    void* answer = styles.Msg(id, MpPtr(arg), &handled);
    EXPECT_TRUE(handled) << id;
    return answer;
  }
  // One row drawn as the tree list draws it: begin, the item, end.
  template <class Rec>
  void Row(MSGID id, const Rec& item, uint32_t hot) {
    MSGS_UIStyleBeginItems begin{3, &row};
    Send(MSG_UIStyleBeginItems, &begin);
    Send(id, &item);
    bool handled = false;
    styles.Msg(MSG_UIStyleDrawItems, hot, &handled);
  }
  Draw draw;
  Ctl ctl;
  uistyle::CStyleDraw styles{Lookup, nullptr};
  RECT row{100, 40, 300, 60};
};

TEST_F(UIStyleRows, TreeRowsIndentByLevel) {
  struct Case {
    int32_t level;
    bool children;
    int32_t textX;
  };
  const Case cases[] = {{0, false, 130}, {0, true, 130}, {1, true, 150}, {3, false, 190}, {-2, false, 130}};
  for (const Case& c : cases) {
    draw.texts.clear();
    MSGS_UIStyleTreeItem item{c.level, c.children ? 1u : 0u, 1u, u"Walls"};
    Row(MSG_UIStylePaintTreeItem, item, 0);
    ASSERT_EQ(draw.texts.size(), 1u) << c.level;
    EXPECT_EQ(draw.texts[0].x, c.textX) << c.level;
    EXPECT_EQ(draw.texts[0].text, u"Walls");
  }
}

TEST_F(UIStyleRows, ExpanderHit) {
  struct Case {
    int32_t level;
    bool children;
    int32_t x;
    int32_t answer;
  };
  const Case cases[] = {
      {0, true, 109, 1}, {0, true, 110, 6}, {0, true, 125, 6},  {0, true, 126, 1},
      {2, true, 150, 6}, {2, true, 149, 1}, {2, false, 150, 1}, {0, true, 50, 1},
  };
  for (const Case& c : cases) {
    MSGS_UIStyleHitExpander hit{&row, c.level, c.children ? 1u : 0u, c.x};
    EXPECT_EQ(AsInt(Send(MSG_UIStyleHitExpander, &hit)), c.answer) << c.level << " " << c.x;
  }
  MSGS_UIStyleHitExpander none{nullptr, 0, 1, 110};
  EXPECT_EQ(AsInt(Send(MSG_UIStyleHitExpander, &none)), 1);
}

TEST_F(UIStyleRows, ListRowsAndTheRowState) {
  struct Case {
    bool marked;
    uint32_t hot;
    int32_t textX;
    uint32_t colour;
  };
  // The group starts 2 pixels in; a mark, or the room for one, takes 24.
  const Case cases[] = {
      {false, 0, 126, 0xFF000010u}, {true, 0, 126, 0xFF000010u}, {false, 1, 126, 0xFF000011u}};
  for (const Case& c : cases) {
    draw.texts.clear();
    MSGS_UIStyleListItem item{nullptr, u"Layer 1", c.marked ? 1u : 0u};
    Row(MSG_UIStylePaintListItem, item, c.hot);
    ASSERT_EQ(draw.texts.size(), 1u);
    EXPECT_EQ(draw.texts[0].x, c.textX);
    EXPECT_EQ(draw.texts[0].colour, c.colour) << "the text takes the row's state";
  }
}

}  // namespace

namespace {

TEST_F(UIStyleRows, GroupFrameAndTitle) {
  struct Case {
    const char16_t* title;
    RECT frame;
    size_t texts;
  };
  // The box is {0, 0, 199, 99}; text is 14 high and 7 wide a character.
  const Case cases[] = {
      {u"Group", {0, 7, 199, 99}, 1}, {u"", {0, 0, 199, 99}, 0}, {nullptr, {0, 0, 199, 99}, 0}};
  for (const Case& c : cases) {
    draw.frames.clear();
    draw.restored.clear();
    draw.texts.clear();
    MSGS_UIStyleGroup g{AsControl(&ctl), c.title};
    Send(MSG_UIStylePaintGroup, &g);
    ASSERT_EQ(draw.frames.size(), 1u);
    const RECT& f = draw.frames[0];
    EXPECT_TRUE(f.left == c.frame.left && f.top == c.frame.top && f.right == c.frame.right &&
                f.bottom == c.frame.bottom)
        << f.top;
    ASSERT_EQ(draw.texts.size(), c.texts);
    if (!c.texts) continue;
    EXPECT_EQ(draw.texts[0].x, 6);
    ASSERT_EQ(draw.restored.size(), 1u);
    EXPECT_EQ(draw.restored[0].left, 4);
    EXPECT_EQ(draw.restored[0].right, 6 + 35 + 2);
  }
}

}  // namespace
