// The UI style's drawing messages that answer without drawing (hit tests,
// rectangle adjustment, glyphs) and the rows, tabs and group frames, seen
// through a drawing interface that records where things go.
#include <string>
#include <vector>

#include "tarnw/Control.h"
#include "tarnw/Draw.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace ui_style_draw_test {

using namespace shelltest;

namespace {

// Records texts, images, rectangles and round rectangles, and answers text
// extents of 7 pixels a character and 12 high.
class RecDraw : public IMObject {
 public:
  // The text is copied into a string, so a record stays readable after the style's own message
  // record is gone.
  struct Text {
    int32_t x, y;
    std::u16string text;
  };
  std::vector<Text> texts;
  std::vector<std::pair<IImage*, int32_t>> images;  // image, x
  // Plain and rounded rectangles share `outlines`, so a test can check where a frame runs without
  // depending on which shape the style chose. `saved` and `restored` hold the areas kept as
  // background and the areas wiped back to it, each in call order.
  std::vector<RECT> saved, outlines, restored;
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DrawTextExtent: {
        auto* e = reinterpret_cast<MSGS_DrawTextExtent*>(mp);
        // The length runs up to the terminator, so "Layers" measures 6 * 7 = 42. The tests below
        // build their expected positions on this fixed width instead of on a real font.
        e->out->cx = static_cast<int32_t>(std::char_traits<char16_t>::length(e->text)) * 7;
        e->out->cy = 12;
        return nullptr;
      }
      case MSG_DrawText: {
        const auto* t = reinterpret_cast<const MSGS_DrawText*>(mp);
        texts.push_back({t->x, t->y, t->text});
        return nullptr;
      }
      case MSG_DrawImage: {
        const auto* d = reinterpret_cast<const MSGS_DrawImage*>(mp);
        images.emplace_back(d->image, d->x);
        return nullptr;
      }
      case MSG_DrawSaveRect:
        saved.push_back(*reinterpret_cast<const RECT*>(mp));
        return nullptr;
      case MSG_DrawRestoreRect:
        restored.push_back(*reinterpret_cast<const RECT*>(mp));
        return nullptr;
      case MSG_DrawRect:
        outlines.push_back(*reinterpret_cast<const RECT*>(mp));
        return nullptr;
      case MSG_DrawRoundRect: {
        const auto* r = reinterpret_cast<const MSGS_DrawRoundRect*>(mp);
        outlines.push_back({r->x1, r->y1, r->x2, r->y2});
        return nullptr;
      }
    }
    // Messages that are not recorded are accepted and answered with null, so they leave no trace
    // in the vectors.
    return nullptr;
  }
  // The recorder lives inside its host control, so a release must not delete it.
  void Release() override {}
};

// A control at (100, 50)-(399, 69) drawing into the recorder.
class Host : public CControl {
 public:
  RecDraw draw;
  // The three rectangles are written directly and are all the same, so drawing needs no layout
  // first and a position does not depend on which of them the style reads.
  Host() : CControl(nullptr, 1) { m_rcOuter = m_rcFrame = m_rcInner = {100, 50, 399, 69}; }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CtlGetDraw) return &draw;
    if (idMsg == MSG_CtlGetRect) return &m_rcOuter;
    MSGFWDBASE(CControl);
  }
};

class UIStyleDraw : public ShellTest {
 protected:
  // The glyph and row tests look up images by number, so the pack has to be loaded first. A fatal
  // failure here makes gtest skip the test body.
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(LoadDefaultResources());  // the pack's images
  }
  // Sends a request record by address to the style manager. The answer comes back raw, so hit
  // tests pass it through AsInt and glyph tests cast it to an image.
  void* Style(MSGID id, const void* r) { return pgp[hUIStyleMgr]->Msg(id, MpPtr(r)); }
  IImage* Rsc(uint32_t id) { return static_cast<IImage*>(pgp[hRscMgr]->Msg(MSG_RscGetObject, MpU32(id))); }
};

// The flags say which boxes the title has: 1 close, 2 maximise, 4 minimise. With a single flag set
// the box takes the same place at the right end, whichever it is. The bar ends at 199, and the
// points (175, 6) and (191, 22) both still hit, while x = 174 already drags. Row 27 is the last of
// the title; row 28 counts as outside although the rectangle goes on to 99.
TEST_F(UIStyleDraw, TitleHits) {
  const RECT bar{0, 0, 199, 99};
  struct Case {
    const char* what;
    int32_t x, y, flags, want;
  };
  const Case cases[] = {
      {"just below the bar", 50, 28, 1, UISHIT_OUTSIDE},
      {"on the bar's last row", 50, 27, 1, UISHIT_DRAG},
      {"close box", 180, 10, 1, UISHIT_CLOSE},
      {"close box's edges", 175, 6, 1, UISHIT_CLOSE},
      {"maximise box", 191, 22, 2, UISHIT_MAXIMIZE},
      {"beside the box", 174, 10, 1, UISHIT_DRAG},
      {"minimise box", 180, 10, 4, UISHIT_MINIMIZE},
      {"no boxes", 180, 10, 0, UISHIT_DRAG},
      {"left of the rectangle", -1, 10, 1, UISHIT_OUTSIDE},
  };
  for (const Case& c : cases) {
    MOUSEPKT p{};
    p.x = c.x;
    p.y = c.y;
    MSGS_UIStyleTitleHit h{nullptr, 0, &bar, &p, c.flags};
    EXPECT_EQ(AsInt(Style(MSG_UIStyleTitleHit, &h)), c.want) << c.what;
  }
}

// The margins are 6 at the left and right and 3 at the top and bottom. "Past the left" has 100
// columns, -30 to 69, and moves to 6 and 6 + 100 = 106. "Below" has 40 rows, 180 to 219, so its
// bottom becomes 199 - 3 = 196 and its top 196 - 40 = 156. A rectangle too large for the room is
// cut to both margins, as 3 to 196 in the last case.
TEST_F(UIStyleDraw, RectanglesAreKeptInsideTheOfferedOne) {
  const RECT offered{0, 0, 299, 199};
  struct Case {
    const char* what;
    RECT in, want;
  };
  const Case cases[] = {
      {"inside with room", {20, 20, 119, 59}, {20, 20, 119, 59}},
      {"past the right", {250, 20, 349, 59}, {199, 20, 293, 59}},
      {"past the left", {-30, 20, 69, 59}, {6, 20, 106, 59}},
      {"wider than the offered", {-10, 20, 399, 59}, {6, 20, 293, 59}},
      {"below", {20, 180, 119, 219}, {20, 156, 119, 196}},
      {"taller than the offered", {20, -5, 119, 299}, {20, 3, 119, 196}},
  };
  for (const Case& c : cases) {
    // The message changes the rectangle in place, so each case works on fresh copies and the table
    // keeps its inputs.
    RECT r = c.in;
    RECT o = offered;
    MSGS_UIStyleAdjustRect a{nullptr, &r, &o};
    Style(MSG_UIStyleAdjustRect, &a);
    EXPECT_EQ(r.left, c.want.left) << c.what;
    EXPECT_EQ(r.top, c.want.top) << c.what;
    EXPECT_EQ(r.right, c.want.right) << c.what;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.what;
  }
  EXPECT_EQ(offered.right - 6, 293) << "the wide rectangle's right edge stands 6 inside";
}

// The answer is 6 on the expand box and 1 elsewhere on the row. Level 0 has no indent, so its box
// starts at 40 + 10 = 50 and x = 49 misses. A row without children has no box: x = 75 would hit at
// level 1 but answers 1.
TEST_F(UIStyleDraw, ExpandBoxOfATreeRow) {
  const RECT row{40, 0, 300, 20};
  struct Case {
    int32_t level;
    bool children;
    int32_t x, want;
  };
  // The box of level 1 runs from 40 + 20 + 10 = 70 to 85.
  const Case cases[] = {{1, true, 69, 1},  {1, true, 70, 6}, {1, true, 85, 6}, {1, true, 86, 1},
                        {1, false, 75, 1}, {0, true, 50, 6}, {0, true, 49, 1}};
  for (const Case& c : cases) {
    // The record takes a pointer to the row's left edge, not to the RECT as a whole.
    MSGS_UIStyleTreeRowHit h{&row.left, c.level, static_cast<uint8_t>(c.children), c.x};
    EXPECT_EQ(AsInt(Style(MSG_UIStyleTreeRowHit, &h)), c.want) << c.level << " " << c.children << " " << c.x;
  }
}

TEST_F(UIStyleDraw, GlyphsAreThePacksImages) {
  // Pairs of glyph kind and image number. Kinds 0 and 2 share image 79.
  const std::pair<int32_t, uint32_t> kinds[] = {{0, 79}, {1, 78}, {2, 79}, {3, 91}, {4, 92}, {5, 13}};
  for (const auto& [kind, image] : kinds) {
    // The kind itself travels in the message parameter, not a pointer to it.
    IImage* got = static_cast<IImage*>(pgp[hUIStyleMgr]->Msg(MSG_UIStyleGlyph, static_cast<MPPTR>(kind)));
    // A missing image would give null on both sides and pass the comparison below, so null is
    // ruled out first. The comparison is by address: the style must hand out the resource
    // manager's own object.
    EXPECT_NE(got, nullptr) << kind;
    EXPECT_EQ(got, Rsc(image)) << kind;
  }
  // Kind 6 may be either of two images, so the test accepts both. Kinds beyond it and negative
  // ones answer null.
  IImage* ring = static_cast<IImage*>(pgp[hUIStyleMgr]->Msg(MSG_UIStyleGlyph, 6));
  EXPECT_TRUE(ring == Rsc(34) || ring == Rsc(67));
  EXPECT_EQ(pgp[hUIStyleMgr]->Msg(MSG_UIStyleGlyph, 7), nullptr);
  EXPECT_EQ(pgp[hUIStyleMgr]->Msg(MSG_UIStyleGlyph, static_cast<MPPTR>(-1)), nullptr);
}

// Rows start at the left cursor: 8 from the bar's start, then the indent,
// the expand glyph or its room, then the text.
TEST_F(UIStyleDraw, TreeAndMenuRowsPlaceTheirTexts) {
  Host host;
  struct Case {
    const char* what;
    bool tree;
    int32_t level;
    bool children, marked, withImage;
    int32_t textX;  // -1: no text drawn
  };
  IImage* img = Rsc(79);
  ASSERT_NE(img, nullptr);
  const int32_t w = img->ImgGetRaster()->width;
  // The widths come from the loaded images, so the expected positions follow the pack when an
  // image changes size.
  const int32_t expand = Rsc(28)->ImgGetRaster()->width;
  // Each sum reads from left to right: the control's left edge 100, 8 for the cursor, 20 for each
  // tree level, 8 of spacing, then the room for a glyph. The leaf at level 2 gives 100 + 8 + 40 +
  // 8 + 22 = 178. The glyph room of a leaf is 20 at the top level and 22 when nested. A menu row
  // keeps 24 for the mark whether marked or not, so both texts start at 140.
  const Case cases[] = {
      {"tree leaf at the top level", true, 0, false, false, false, 100 + 8 + 8 + 20},
      {"tree leaf nested", true, 2, false, false, false, 100 + 8 + 2 * 20 + 8 + 22},
      {"tree branch", true, 1, true, false, false, 100 + 8 + 20 + 8 + expand + 8},
      {"menu row unmarked", false, 0, false, false, false, 100 + 8 + 8 + 24},
      {"menu row marked", false, 0, false, true, false, 100 + 8 + 8 + 24},
      {"menu row with an image", false, 0, false, true, true, 100 + 8 + 8 + w + 8},
  };
  for (const Case& c : cases) {
    host.draw.texts.clear();
    // The row records name no control, so this message is what ties the rows to the host. It is
    // sent for every case so that each row starts at the bar's beginning and not after the row
    // before it.
    MSGS_UIStyleBeginBar bar{host.Ctl(), 6};
    Style(MSG_UIStyleBeginBar, &bar);
    if (c.tree) {
      MSGS_UIStyleTreeRow r{0, c.level, static_cast<uint8_t>(c.children), 0, u"Row"};
      Style(MSG_UIStyleTreeRow, &r);
    } else {
      MSGS_UIStyleMenuRow r{0, 1, static_cast<uint8_t>(c.marked), u"Row", c.withImage ? img : nullptr};
      Style(MSG_UIStyleMenuRow, &r);
    }
    // Exactly one text must have arrived before the first is read; an empty vector has no element
    // 0.
    ASSERT_EQ(host.draw.texts.size(), 1u) << c.what;
    EXPECT_EQ(host.draw.texts[0].x, c.textX) << c.what;
  }
  // Without a text a row draws a separator and no text.
  host.draw.texts.clear();
  // No new bar is begun, so the separator still goes to the host of the last case.
  MSGS_UIStyleMenuRow sep{0, 0, 0, nullptr, nullptr};
  Style(MSG_UIStyleMenuRow, &sep);
  EXPECT_TRUE(host.draw.texts.empty());
}

TEST_F(UIStyleDraw, TabFaceFitsItsText) {
  Host host;
  MSGS_UIStyleTab tab{host.Ctl(), u"Layers"};  // 42 pixels of text
  Style(MSG_UIStyleTab, &tab);
  // The face starts 6 inside the control, at 106, and ends at 106 + 42 + 14 = 162. Its bottom is
  // 50 + 12 + 5 = 67. The top is not compared.
  const RECT face{106, 50, 106 + 42 + 14, 50 + 12 + 5};
  ASSERT_FALSE(host.draw.outlines.empty());
  // Only the last outline counts, so the style may draw others before the face.
  const RECT& o = host.draw.outlines.back();
  EXPECT_EQ(o.left, face.left);
  EXPECT_EQ(o.right, face.right);
  EXPECT_EQ(o.bottom, face.bottom);
  ASSERT_FALSE(host.draw.texts.empty());
  EXPECT_EQ(host.draw.texts.back().text, u"Layers");
  EXPECT_EQ(host.draw.texts.back().x, face.left + 3);
  EXPECT_EQ(host.draw.texts.back().y, face.bottom - 4);
}

// A group box's frame runs round the whole control, from half the title's
// height below the top; the title stands on it, the edge cut behind it.
TEST_F(UIStyleDraw, GroupFrameSurroundsTheControl) {
  Host host;
  MSGS_UIStyleTab group{host.Ctl(), u"Layers"};  // 42 pixels of text, 12 high
  Style(MSG_UIStyleGroupTitled, &group);
  ASSERT_EQ(host.draw.outlines.size(), 1u);
  const RECT& o = host.draw.outlines[0];
  EXPECT_EQ(o.left, 100);
  // Half of the title's 12 pixels puts the top edge at 56, while the other three edges stay on the
  // control's own.
  EXPECT_EQ(o.top, 50 + 6);
  EXPECT_EQ(o.right, 399);
  EXPECT_EQ(o.bottom, 69);
  // The edge behind the title is wiped last.
  ASSERT_FALSE(host.draw.restored.empty());
  // The gap runs from 106 to 152 and the text from 108 to 150, which leaves 2 pixels free on
  // either side.
  EXPECT_EQ(host.draw.restored.back().left, 106);
  EXPECT_EQ(host.draw.restored.back().right, 106 + 42 + 4);
  ASSERT_EQ(host.draw.texts.size(), 1u);
  EXPECT_EQ(host.draw.texts[0].text, u"Layers");
  EXPECT_EQ(host.draw.texts[0].x, 108);
}

// Drawing the children keeps the area inside the style's margins as their
// background and locks the image's painting around them; the drawing
// context of the style comes back afterwards.
TEST_F(UIStyleDraw, DrawChildrenSavesShrinksAndLocks) {
  // The image and the child write to one log, which is what makes their order visible. It is
  // declared first so that it outlives the objects that point to it.
  std::vector<std::string> log;
  struct Image : IMObject {
    std::vector<std::string>* log;
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_ImgLockPaint) log->push_back("lock");
      if (idMsg == MSG_ImgUnlockPaint) log->push_back("unlock");
      return nullptr;
    }
    void Release() override {}
  } image;
  image.log = &log;
  // Adds the one answer the recorder lacks: the image whose painting gets locked.
  struct Draw : RecDraw {
    IMObject* image = nullptr;
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_DrawGetImage) return image;
      return RecDraw::Msg(idMsg, mp);
    }
  };
  struct Parent : CControl {
    Draw draw;
    Parent() : CControl(nullptr, 1) {}
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_CtlGetDraw) return &draw;
      MSGFWDBASE(CControl);
    }
  } parent;
  parent.draw.image = &image;
  struct Kid : CControl {
    std::vector<std::string>* log;
    explicit Kid(IControl* p, std::vector<std::string>* l) : CControl(p, 2), log(l) {}
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_CtlDraw) {
        log->push_back("child");
        return nullptr;
      }
      MSGFWDBASE(CControl);
    }
  };
  // The child is made with the parent control as its parent, and that is how the style reaches it.
  auto* kid = new Kid(parent.Ctl(), &log);
  RECT r{10, 20, 110, 80};
  MSGS_UIStyleDrawChildren dc{parent.Ctl(), &r};
  Style(MSG_UIStyleDrawChildren, &dc);
  EXPECT_EQ(log, (std::vector<std::string>{"lock", "child", "unlock"}));
  ASSERT_EQ(parent.draw.saved.size(), 1u);
  const RECT& s = parent.draw.saved[0];
  // The saved area is the rectangle less the margins: 10 + 6 = 16, 20 + 3 = 23, 110 - 6 = 104 and
  // 80 - 3 = 77.
  EXPECT_EQ(s.left, 16);
  EXPECT_EQ(s.top, 23);
  EXPECT_EQ(s.right, 104);
  EXPECT_EQ(s.bottom, 77);
  EXPECT_EQ(r.left, 10) << "the caller's rectangle stays as it was";
  EXPECT_EQ(r.top, 20);
  // The parent is a local object, so the child is detached and released while the parent still
  // exists.
  kid->Ctl()->CtlDetach();
  kid->Release();
}

TEST_F(UIStyleDraw, GroupBackKeepsTheAreaBelowAndLeft) {
  Host host;
  RECT g{10, 20, 110, 80};
  MSGS_UIStyleDrawChildren r{host.Ctl(), &g};
  Style(MSG_UIStyleGroupBack, &r);
  ASSERT_FALSE(host.draw.saved.empty());
  const RECT& s = host.draw.saved.front();
  // The area grows by 2 at the left, 10 - 2 = 8, and at the bottom, 80 + 2 = 82. The top and right
  // edges stay.
  EXPECT_EQ(s.left, 8);
  EXPECT_EQ(s.bottom, 82);
  EXPECT_EQ(s.top, 20);
  EXPECT_EQ(s.right, 110);
  EXPECT_EQ(g.left, 10) << "the caller's rectangle stays as it was";
}

}  // namespace

}  // namespace ui_style_draw_test
