// Handles and their hit tests, cursors, drop shadows and text through the
// renderer.
#include <gtest/gtest.h>

#include "RenderKit.h"

namespace g_draw_decor_test {

using namespace rkit;

namespace {

// A world unit is one pixel here and device y is 300 minus world y, which lets the tests below
// give expected pixels directly. The line and fill colours are distinct, so a test can tell
// whether they were restored, and the log starts empty after the setup.
struct PixRig : RecRig {
  PixRig() {
    View2D(0, 0, 400, 300);
    Send(MSG_GPSetLColor, 0xFF000001);
    Send(MSG_GPSetFColor, 0xFF000002);
    dev->log.clear();
  }
};

// The box has nine zones, each with its own code. In device order they are 137, 81, 131 along the
// top, 104, 256, 98 in the middle and 140, 84, 134 along the bottom. Points between the zones give
// 0. The last rows pin the edges: the middle column takes x 117 to 124 but neither 116 nor 125,
// and points on the outer edges, x 100 or 140 and y 140, miss.
TEST(GDrawHandles, ResizeHandleCodesByZone) {
  PixRig rig;
  // Device corners (100, 100) and (140, 140): world y = 300 - device y.
  const GPOINT2D corners[2] = {{100, 160}, {140, 200}};
  struct Case {
    int32_t x, y, code;
  } cases[] = {{120, 104, 81}, {137, 104, 131}, {103, 104, 137}, {120, 120, 256}, {103, 120, 104},
               {137, 120, 98}, {120, 136, 84},  {120, 99, 0},    {103, 136, 140}, {137, 136, 134},
               {100, 104, 0},  {140, 120, 0},   {120, 140, 0},   {124, 104, 81},  {125, 104, 0},
               {116, 120, 0},  {117, 120, 256}};
  for (const Case& c : cases) {
    MSGS_GPHitHandles h{corners, c.x, c.y};
    EXPECT_EQ(AsInt(rig.Send(MSG_GPHitHandles, &h)), c.code) << c.x << "," << c.y;
  }
}

// Both tests reach 4 pixels along each axis, which makes a square and not a circle: (54, 54) is in
// at a distance of about 5.7, while (55, 50) is out at 5. The two answers have opposite senses, so
// a hit is 0 from MSG_GPNearPt and 1 from MSG_GPPtInHandle.
TEST(GDrawHandles, NearAndInsideAHandle) {
  PixRig rig;
  const GPOINT2D p{50, 250};  // device (50, 50)
  struct Case {
    int32_t x, y;
    uint32_t near, inside;  // MSG_GPNearPt answers 0 when near
  } cases[] = {{54, 54, 0, 1}, {46, 46, 0, 1}, {55, 50, 1, 0}, {50, 45, 1, 0}, {50, 50, 0, 1}};
  for (const Case& c : cases) {
    MSGS_GPPtAt a{&p, c.x, c.y};
    EXPECT_EQ(AsU32(rig.Send(MSG_GPNearPt, &a)), c.near) << c.x << "," << c.y;
    EXPECT_EQ(AsU32(rig.Send(MSG_GPPtInHandle, &a)), c.inside) << c.x << "," << c.y;
  }
}

TEST(GDrawHandles, TheFrameAndItsNineHandlesInTheHandleColours) {
  PixRig rig;
  MRef<CPainter> painter(new CPainter(5));
  const double rect[4] = {100, 100, 200, 180};
  MSGS_GPDrawHandles h{rect, 0, {}};
  rig.Send(MSG_GPDrawHandles, &h);
  // The handle colours stay set after drawing, so a caller that wants its own back has to set them
  // again.
  EXPECT_EQ(AsU32(rig.Send(MSG_GPGetLColor)), 0xffee0000u);
  EXPECT_EQ(AsU32(rig.Send(MSG_GPGetFColor)), 0xafee673bu);
  EXPECT_EQ(rig.dev->Only("fillpoly").size(), 9u);
  // Four lines for the frame and four round each of the nine handles, 40 in all.
  EXPECT_EQ(rig.dev->Only("line").size(), 4u + 9u * 4u);
  // The first handle is at the lower left corner, world (100, 100), device (100, 200). It is 8
  // pixels square, lies inside the frame and repeats its first point to close.
  EXPECT_EQ(rig.dev->Only("fillpoly")[0], "fillpoly 5 100,192 108,192 108,200 100,200 100,192");
  rig.Send(MSG_GPSetLColor, 0xFF000009);
  // With 1 in the second field the handles are drawn in the current colours, so the line colour
  // set just before must survive.
  MSGS_GPDrawHandles keep{rect, 1, {}};
  rig.Send(MSG_GPDrawHandles, &keep);
  EXPECT_EQ(AsU32(rig.Send(MSG_GPGetLColor)), 0xFF000009u);
}

TEST(GDrawCursors, CrossHairsPickBoxesLinesAndWindows) {
  PixRig rig;
  rig.Send(MSG_GPSetLWidth, 3);
  rig.dev->log.clear();
  const GPOINT3D in{50, 250, 0}, out{500, 250, 0};
  rig.Send(MSG_GPXHCsr3, &in);
  // The lines cross the whole device through (50, 50), from the first pixel to the last: 399
  // across and 299 down.
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"line 0 50 399 50", "line 50 0 50 299"}));
  EXPECT_EQ(AsU32(rig.Send(MSG_GPGetLWidth)), 0u);  // cursors draw one pixel wide
  rig.dev->log.clear();
  rig.Send(MSG_GPXHCsr3, &out);
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"line 0 50 399 50"}));  // the column is off the device
  const GPOINT3D far{1000, 1000, 0};
  rig.dev->log.clear();
  rig.Send(MSG_GPXHCsr3, &far);
  EXPECT_TRUE(rig.dev->log.empty());
  // Both cursors go into one log, so their order is checked as well. The pick box reaches 4 pixels
  // to each side of the point, and the line's far end is passed on uncut although it lies off the
  // device.
  rig.Send(MSG_GPPickCsr, &in);
  MSGS_GPLineCsr lc{&in, &far};
  rig.Send(MSG_GPLineCsr, &lc);
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"rect 46 46 54 54", "line 50 50 1000 -699"}));
  rig.dev->log.clear();
  rig.Send(MSG_GPXHCsr2, &in);
  EXPECT_EQ(rig.dev->Only("line").size(), 2u);
  rig.dev->log.clear();
  const GPOINT3D first{10, 10, 0};
  // The outline starts at the fixed corner, device (10, 290), runs along its row to the moving
  // point's column, and comes back round to where it began.
  MSGS_GPWinCsr wc{&in, &first, rig.gd.get()};
  rig.Send(MSG_GPWinCsr, &wc);
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"line 10 290 50 290", "line 50 290 50 50",
                                                    "line 50 50 10 50", "line 10 50 10 290"}));
}

// The offset follows the size of the shape: 4 pixels at 40, 2 at 16, and no shadow at 8. The
// rectangle's y is its top edge, so at size 40 it covers device y 250 to 290 and the shadow 254 to
// 294. Alpha 128 over black gives the fill 80000000.
TEST(GDrawShadows, OffsetShadowsShrinkWithTheShapeAndRestoreEverything) {
  struct Case {
    double size;       // pixels
    const char* fill;  // the shadow's polygon, or null for none
  } cases[] = {{40, "fillpoly 5 14,254 54,254 54,294 14,294 14,254"},
               {16, "fillpoly 5 12,252 28,252 28,268 12,268 12,252"},
               {8, nullptr}};
  for (const Case& c : cases) {
    PixRig rig;
    MRef<CDoc> doc(new CDoc);
    doc->shadow = {4, 0.5f, 1, 128, {}};
    MRef<CStyleSource> src(new CStyleSource);
    MRef<CPainter> solid(new CPainter(1, 10));
    src->styles = {{10, solid.get()}};
    rig.Send(MSG_GPSetDoc, doc.get());
    // Without a record the fill colour stays as it was, so 0xFF000002 is still the colour to be
    // restored below.
    MSGS_GPSetFillProps fp{src.get(), nullptr};
    rig.Send(MSG_GPSetFillProps, &fp);
    rig.dev->log.clear();
    const GPRECT2 r{10, 50, c.size, c.size};
    rig.Send(MSG_GPShadowRect2, &r);
    if (c.fill) {
      EXPECT_EQ(rig.dev->Only("fillpoly"), (std::vector<std::string>{c.fill})) << c.size;
      EXPECT_EQ(rig.dev->log.front(), "setfill 80000000") << c.size;
    } else {
      EXPECT_TRUE(rig.dev->log.empty()) << c.size;
    }
    EXPECT_EQ(AsU32(rig.Send(MSG_GPGetLColor)), 0xFF000001u);
    EXPECT_EQ(AsU32(rig.Send(MSG_GPGetFColor)), 0xFF000002u);
    EXPECT_EQ(rig.dev->fill, 0xFF000002u);
    // A probe for the transform stack: if the shadow's shift were left on it, x would come out as
    // 14 at size 40 and not 10.
    const GPOINT2D p{10, 10};
    POINT d{};
    MSGS_GPWorldToDev2 w{&p, &d};
    rig.Send(MSG_GPWorldToDev2, &w);
    EXPECT_EQ(d.x, 10);  // the stack is back
  }
}

// Each copy's alpha is the one before times the fade, cut to a whole number: 100, 50, 25, 12, 6.
// It also drops by at least one, so a fade of 3 gives 200, 199, 198. That drop is what ends the
// rows with depth 0xFFFFFFFF: alpha 1 gives one copy and stops, where a fade of 2 alone would
// never bring it down.
TEST(GDrawShadows, SoftShadowsFadeCopyByCopy) {
  struct Case {
    MSGID id;
    uint32_t depth, alpha;
    float fade;
    std::vector<std::string> fills;  // the fill colours of the copies
  } cases[] = {
      {MSG_GPShadowCir2, 5, 100, 0.5f, {"64000000", "32000000", "19000000", "0c000000", "06000000"}},
      {MSG_GPShadowPgon2, 5, 10, 1.0f, {"04000000", "03000000", "02000000"}},
      {MSG_GPShadowRRect2, 2, 255, 0.9f, {"ff000000", "e5000000"}},
      {MSG_GPShadowCir2, 0, 255, 0.9f, {}},
      // An alpha at the bottom or a fade that is no number ends the copies.
      {MSG_GPShadowCir2, 0xFFFFFFFF, 0, 0.5f, {"00000000"}},
      {MSG_GPShadowCir2, 0xFFFFFFFF, 1, 2.0f, {"01000000"}},
      {MSG_GPShadowCir2, 0xFFFFFFFF, 200, std::nanf(""), {"c8000000"}},
      {MSG_GPShadowCir2, 3, 200, 3.0f, {"c8000000", "c7000000", "c6000000"}},
  };
  for (const Case& c : cases) {
    PixRig rig;
    MRef<CDoc> doc(new CDoc);
    doc->shadow = {c.depth, c.fade, 0, uint8_t(c.alpha), {}};
    rig.Send(MSG_GPSetDoc, doc.get());
    rig.dev->log.clear();
    const GCIR2D cir{{50, 50}, 10};
    const GPOINT2D pts[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    MSGS_GPShadowPgon2 pg{4, 0, pts, nullptr};
    const GPRRECT2 rr{10, 50, 30, 20, 4};
    // The message carries an untyped pointer, so the shape has to match the id; a wrong pair would
    // be read as the wrong structure.
    rig.Send(c.id, c.id == MSG_GPShadowCir2    ? static_cast<const void*>(&cir)
                   : c.id == MSG_GPShadowPgon2 ? static_cast<const void*>(&pg)
                                               : static_cast<const void*>(&rr));
    std::vector<std::string> fills;
    // The loop below tests i + 1 against the size because a depth of 0 may log nothing, and size()
    // - 1 would then wrap to a huge number. substr(8) drops the word "setfill" and its space.
    const auto all = rig.dev->Only("setfill");
    // The first setfill saves, the last restores; between them one a copy.
    for (size_t i = 1; i + 1 < all.size(); ++i) fills.push_back(all[i].substr(8));
    EXPECT_EQ(fills, c.fills) << c.id;
    EXPECT_EQ(rig.dev->fill, 0xFF000002u) << c.id;
  }
  // The copies move one pixel to the lower right each.
  PixRig rig;
  MRef<CDoc> doc(new CDoc);
  doc->shadow = {2, 0.5f, 0, 200, {}};
  rig.Send(MSG_GPSetDoc, doc.get());
  const GCIR2D cir{{50, 50}, 10};
  rig.Send(MSG_GPShadowCir2, &cir);
  const auto copies = rig.dev->Only("fillcircleaa");
  // Guards the two index reads below. The first 22 characters hold the name, centre and radius, so
  // the comparison ignores whatever follows them. The circle's centre is device (50, 250).
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].substr(0, 22), "fillcircleaa 51 251 10");
  EXPECT_EQ(copies[1].substr(0, 22), "fillcircleaa 52 252 10");
}

TEST(GDrawShadows, NoDocumentNoShadow) {
  PixRig rig;
  const GPRECT2 r{10, 50, 40, 40};
  rig.Send(MSG_GPShadowRect2, &r);
  const GEXT3 box{{0, 0, 0}, {40, 40, 0}, 1, {}};
  EXPECT_EQ(rig.Send(MSG_GPShadowBegin, &box), nullptr);
  EXPECT_TRUE(rig.dev->log.empty());
}

// Too small to read, a text is a line along the bottom of its box in its
// direction, whether or not a box was kept: the font's baseline, as long as
// the text measures.
TEST(GDrawText, SmallTextBecomesALineAlongItsBox) {
  // Below 3 pixels the text becomes a line and at exactly 3.0 the font draws it. A height of -4
  // counts as small as well, so the sign matters and not just the size. The line is 10 long even
  // where a valid box is 30 wide, and at a quarter turn it runs up the device, from y 280 to 270.
  struct Case {
    double height;  // world units = pixels here
    uint8_t boxValid;
    double angle;
    std::vector<std::string> font;  // what the font was asked
    std::vector<std::string> lines;
  } cases[] = {
      {2.9, 1, 0, {"measure2", "baseline2"}, {"line 10 280 20 280"}},
      {2.9, 0, 0, {"measure2", "baseline2"}, {"line 10 280 20 280"}},
      {0.2, 0, 1.5707963267948966, {"measure2", "baseline2"}, {"line 10 280 10 270"}},
      {-4, 0, 0, {"measure2", "baseline2"}, {"line 10 280 20 280"}},
      {3.0, 0, 0, {"getttf", "draw2"}, {}},
  };
  for (const Case& c : cases) {
    PixRig rig;
    MRef<CFont> font(new CFont);
    GTEXT2D rec{};
    rec.height = c.height;
    rec.angle = c.angle;
    rec.origin = {10, 20, 0};
    rec.box = {{10, 20, 0}, {40, 23, 0}, c.boxValid, {}};
    MSGS_GPText2 t{font.get(), &rec, u"Abc", 0, {}};
    rig.Send(MSG_GPText2, &t);
    EXPECT_EQ(font->log, c.font) << c.height;
    EXPECT_EQ(rig.dev->Only("line"), c.lines) << c.height;
  }
}

TEST(GDrawText, BackgroundsSpaceTextAndEmptyTexts) {
  PixRig rig;
  MRef<CFont> font(new CFont);
  GTEXT2D rec{};
  rec.height = 10;
  rec.origin = {20, 20, 0};
  MSGS_GPText2 t{font.get(), &rec, u"Abc", 1, {}};
  rig.Send(MSG_GPText2, &t);
  // The background needs the text's extent, so measuring comes first, and the filled box goes down
  // before the text that would otherwise be covered.
  EXPECT_EQ(font->log, (std::vector<std::string>{"measure2", "farbox2", "getttf", "draw2"}));
  EXPECT_EQ(rig.dev->Only("fillpoly").size(), 1u);
  EXPECT_EQ(AsU32(rig.Send(MSG_GPGetLColor)), 0xFF000001u);

  font->log.clear();
  MSGS_GPText2 empty{font.get(), &rec, u"", 1, {}};
  rig.Send(MSG_GPText2, &empty);
  MSGS_GPText2 null{font.get(), &rec, nullptr, 1, {}};
  rig.Send(MSG_GPText2, &null);
  // An empty string and a null one both end before the font is asked anything, and no background
  // is drawn for them either.
  EXPECT_TRUE(font->log.empty());

  // In space: two pixels high the font draws, one pixel high the baseline is drawn.
  MSGS_GPText3 t3{font.get(), &rec, u"Abc"};
  // The message holds the record's address, so changing the height here changes what the next send
  // draws without building it again.
  rec.height = 2;
  rig.Send(MSG_GPText3, &t3);
  rec.height = 1;
  rig.dev->log.clear();
  rig.Send(MSG_GPText3, &t3);
  EXPECT_EQ(font->log, (std::vector<std::string>{"draw3", "measure3", "baseline3"}));
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"line 20 280 30 280"}));

  // Without a drawing font the text measures and draws nothing.
  rec.height = 10;
  MSGS_GPText2 noFont{nullptr, &rec, u"Abc", 1, {}};
  rig.dev->log.clear();
  rig.Send(MSG_GPText2, &noFont);
  MSGS_GPTextCB cb{nullptr, {&rec, nullptr, nullptr}, u"Abc"};
  rig.Send(MSG_GPTextCB, &cb);
  MSGS_GPTextCB cbf{font.get(), {&rec, nullptr, nullptr}, u"Abc"};
  rig.Send(MSG_GPTextCB, &cbf);
  // The callback text with no font is sent first; the last entry shows that the one with a font
  // did reach it.
  EXPECT_EQ(font->log.back(), "drawcb");
}

// The box has height enough and fails for want of an outline font. The line of text also stays
// under three pixels, and it still writes its result: the variable starts at 0 and must end as the
// given height, 2.0.
TEST(GDrawText, BoxesAndLinesNeedAnOutlineFontAndThreePixels) {
  PixRig rig;
  MRef<CFont> font(new CFont);  // has no outline font, and no font manager is there
  MRef<IStr> s(MakeStr(u"Abc"));
  const GPOINT2D corners[2] = {{0, 100}, {100, 0}};
  MSGS_GPTextBox box{font.get(), 20, s.get(), corners, nullptr, nullptr, nullptr, nullptr, 1, 0};
  EXPECT_EQ(rig.Send(MSG_GPTextBox, &box), nullptr);
  double result = 0;
  MSGS_GPTextLine line{font.get(), 2.0, u"Abc", corners, &result};
  EXPECT_EQ(rig.Send(MSG_GPTextLine, &line), nullptr);
  EXPECT_EQ(result, 2.0);  // the given height stays
  const MSGS_GPTextDflt dflt{10, 0, 0, u"Abc"};
  rig.Send(MSG_GPTextDflt, &dflt);  // no current document: nothing
  EXPECT_TRUE(rig.dev->log.empty());
}

}  // namespace

namespace {

using namespace Font2Msg;

// An owner control that records what the renderer passes on.
class COwner final : public IControl {
 public:
  std::vector<MSGID> got;
  void* Msg(MSGDISPATCH) override {
    (void)mp;
    got.push_back(idMsg);
    // A recognisable answer, so the test can tell that the owner's reply to a clip push comes back
    // to the caller unchanged.
    return RtnU32(7);
  }
};

// Three messages change their id on the way: a refresh becomes MSG_CtlRefresh, save all becomes
// MSG_GPSaveUnder and restore all MSG_GPRestoreUnder. The two clip messages are passed on as they
// are. The list also fixes the order and shows that nothing else is sent.
TEST(GDrawServices, TheOwnerGetsRefreshesSaveUnderAndClips) {
  MRef<COwner> owner(new COwner);
  MRef<IGeoProc> gd(MakeGDraw(owner.get()));
  gd->Msg(MSG_GPRefresh, 0);
  gd->Msg(MSG_DrawSaveAll, 0);
  gd->Msg(MSG_DrawRestoreAll, 0);
  EXPECT_EQ(AsU32(gd->Msg(MSG_CtlPushClip, 0)), 7u);
  gd->Msg(MSG_CtlPopClip, 0);
  EXPECT_EQ(owner->got, (std::vector<MSGID>{MSG_CtlRefresh, MSG_GPSaveUnder, MSG_GPRestoreUnder,
                                            MSG_CtlPushClip, MSG_CtlPopClip}));
  EXPECT_EQ(gd->Msg(MSG_GPGetCtl, 0), owner.get());
}

// An outline font that records its settings; its descent is 6.
class COutline final : public IMObject {
 public:
  std::vector<std::string> log;
  // Each message handled here adds one entry, so the log shows the order of the settings as well
  // as their values. Anything else answers null and leaves no trace.
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_FontSetHeightAngle:
        log.push_back("height " + std::to_string(MPARMPTR(const MSGS_FontHeightAngle*)->height));
        return RtnInt(6);
      case MSG_FontSetBox: {
        auto* r = MPARMPTR(const RECT*);
        log.push_back("box " + Ints({r->left, r->top, r->right, r->bottom}));
        return nullptr;
      }
      case MSG_FontSetAlign:
        log.push_back("align " + std::to_string(mp));
        return nullptr;
      case MSG_FontSetDirection:
        log.push_back("direction " + std::to_string(mp));
        return nullptr;
      case MSG_FontSetColors:
        log.push_back("colors " + CRecDraw::Hex(MPARMPTR(const MSGS_FontColors*)->text) + " " +
                      CRecDraw::Hex(MPARMPTR(const MSGS_FontColors*)->caret));
        return nullptr;
      case MSG_FontSetSelection: {
        auto* s = MPARMPTR(const MSGS_FontSelection*);
        // Written as caret, start, end, which is how the expected "selection 1 2 1" is to be read.
        log.push_back("selection " + Ints({s->caret, s->start, s->end}));
        return nullptr;
      }
      case MSG_FontDrawLayout:
        log.push_back("draw");
        return nullptr;
      case MSG_FontMeasureLayout:
        log.push_back("measure");
        return RtnInt(30);
      default:
        return nullptr;
    }
  }
};

// A drawing font with an outline font behind it.
class CTTFont final : public IMObject {
 public:
  COutline ttf;
  void* Msg(MSGDISPATCH) override {
    (void)mp;
    // The outline font is a member, so it lives as long as this font and the test can read its log
    // directly.
    return idMsg == MSG_GFontGetTTF ? &ttf : nullptr;
  }
};

// The outline font is set to 1.4 times the pixel height, as a whole number: 3 gives 4 and 10 gives
// 14. The box is device (10, 200) to (110, 250) moved down by 3, half the descent of 6. Settings
// come before the draw, which is last in the log.
TEST(GDrawText, BoxesAreLaidOutByTheOutlineFont) {
  struct Case {
    double height;  // pixels
    bool drawn;
    const char* size;
  } cases[] = {{2, false, nullptr}, {3, true, "height 4"}, {10, true, "height 14"}};
  for (const Case& c : cases) {
    PixRig rig;
    rig.Send(MSG_GPSetTColor, 0xFF000003);
    MRef<CTTFont> font(new CTTFont);
    // The literal is in two pieces because b and c are hex digits, and in one piece the escape
    // would swallow them.
    MRef<IStr> s(
        MakeStr(u"A\xF200"
                u"bc"));
    const GPOINT2D corners[2] = {{10, 100}, {110, 50}};
    int32_t caret = 2, anchor = 1;
    MSGS_GPTextBox box{font.get(), c.height, s.get(), corners, nullptr, &caret, &anchor, nullptr, 2, 0};
    EXPECT_EQ(rig.Send(MSG_GPTextBox, &box) != nullptr, c.drawn) << c.height;
    // Checked before the case splits: the marks are taken out of the caller's own string, four
    // characters down to three, even when the text is too small to draw.
    EXPECT_EQ(s->StrLen(), 3u);  // the 0xF200 marks are gone
    if (!c.drawn) {
      EXPECT_TRUE(font->ttf.log.empty());
      continue;
    }
    EXPECT_EQ(font->ttf.log,
              (std::vector<std::string>{c.size, "box 10 203 110 253", "align 2", "direction 2",
                                        "colors ff000003 ff0000ff", "selection 1 2 1", "draw"}))
        << c.height;
  }
  PixRig rig;
  MRef<CTTFont> font(new CTTFont);
  const GPOINT2D corners[2] = {{10, 100}, {110, 50}};
  double result = 0;
  MSGS_GPTextLine line{font.get(), 5.0, u"Abc", corners, &result};
  EXPECT_EQ(AsU32(rig.Send(MSG_GPTextLine, &line)), 1u);
  EXPECT_DOUBLE_EQ(result, 30.0);  // 30 pixels at one unit a pixel
  // Height 5 gives 7 by the same 1.4. Here the box isn't moved by the descent, and the text is
  // measured but not drawn.
  EXPECT_EQ(font->ttf.log, (std::vector<std::string>{"height 7", "box 10 200 110 250", "measure"}));
}

}  // namespace

}  // namespace g_draw_decor_test
