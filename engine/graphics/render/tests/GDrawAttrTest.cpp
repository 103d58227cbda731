// The renderer's attributes: colours and their lock, widths and the
// document's factor, fill painters, raw mode, and what it passes on to the
// device and its owner.
#include <gtest/gtest.h>

#include "RenderKit.h"

namespace g_draw_attr_test {

using namespace rkit;

namespace {

// One step of a colour script: the setter, the value sent, then the three
// stored colours and the device's answer (0 when nothing reached it).
struct ColorStep {
  MSGID setter;
  uint32_t value;
  uint32_t line, fill, text;
  // Checked twice for each step, by a non-null answer and by a longer device log. In this script
  // 255 is the one value expected to give neither.
  bool reachesDevice;
};

// The steps are one running script: each row starts from the colours the row before it left, so a
// row can't be moved or dropped alone. Code 252 names the line colour, 253 the fill, 254 the text,
// and 255 changes nothing. A code is resolved when it is sent: with the fill at 0xFF000022, line
// code 253 stores 0xFF000022. A line colour of 252 names itself and is stored as the number 252,
// which fill code 252 then copies.
TEST(GDrawColors, SettersResolveTheOtherColoursAndObeyTheLock) {
  RecRig rig;
  const ColorStep steps[] = {
      {MSG_GPSetLColor, 0xFF000011, 0xFF000011, 0, 0xFF000000, true},
      {MSG_GPSetFColor, 0xFF000022, 0xFF000011, 0xFF000022, 0xFF000000, true},
      {MSG_GPSetTColor, 0xFF000033, 0xFF000011, 0xFF000022, 0xFF000033, true},
      {MSG_GPSetLColor, 253, 0xFF000022, 0xFF000022, 0xFF000033, true},  // the fill colour
      {MSG_GPSetLColor, 254, 0xFF000033, 0xFF000022, 0xFF000033, true},  // the text colour
      {MSG_GPSetLColor, 252, 252, 0xFF000022, 0xFF000033, true},         // kept as it is
      {MSG_GPSetFColor, 252, 252, 252, 0xFF000033, true},                // the line colour, itself 252
      {MSG_GPSetFColor, 254, 252, 0xFF000033, 0xFF000033, true},
      {MSG_GPSetTColor, 253, 252, 0xFF000033, 0xFF000033, true},
      {MSG_GPSetTColor, 255, 252, 0xFF000033, 0xFF000033, false},  // unchanged
      {MSG_GPSetLColor, 255, 252, 0xFF000033, 0xFF000033, false},
      {MSG_GPSetFColor, 0, 252, 0, 0xFF000033, true},
  };
  // The first rows expect an opaque black text colour they never set, so it is set here, before
  // any log size is taken.
  rig.Send(MSG_GPSetTColor, 0xFF000000);
  for (const ColorStep& s : steps) {
    const size_t before = rig.dev->log.size();
    void* answer = rig.Send(s.setter, s.value);
    EXPECT_EQ(answer != nullptr, s.reachesDevice) << s.setter << " " << s.value;
    EXPECT_EQ(rig.dev->log.size() > before, s.reachesDevice);
    EXPECT_EQ(AsU32(rig.Send(MSG_GPGetLColor)), s.line) << s.setter << " " << s.value;
    EXPECT_EQ(AsU32(rig.Send(MSG_GPGetFColor)), s.fill) << s.setter << " " << s.value;
    EXPECT_EQ(AsU32(rig.Send(MSG_GPGetTColor)), s.text) << s.setter << " " << s.value;
  }
}

// Locks are counted. After two locks and one unlock a setter still answers null, and the second
// unlock lets colours through again. The refused setters must leave the device alone too: its log
// doesn't grow and its pen stays 0xFF0000AA.
TEST(GDrawColors, LockedSettersDoNothingUntilEveryLockIsGiven) {
  RecRig rig;
  rig.Send(MSG_GPSetLColor, 0xFF0000AA);
  rig.Send(MSG_GPLockColors);
  rig.Send(MSG_GPLockColors);
  const size_t before = rig.dev->log.size();
  EXPECT_EQ(rig.Send(MSG_GPSetLColor, 0xFF0000BB), nullptr);
  EXPECT_EQ(rig.Send(MSG_GPSetFColor, 0xFF0000BB), nullptr);
  EXPECT_EQ(rig.Send(MSG_GPSetTColor, 0xFF0000BB), nullptr);
  EXPECT_EQ(rig.dev->log.size(), before);
  EXPECT_EQ(rig.dev->pen, 0xFF0000AAu);
  rig.Send(MSG_GPUnlockColors);
  EXPECT_EQ(rig.Send(MSG_GPSetLColor, 0xFF0000BB), nullptr);
  rig.Send(MSG_GPUnlockColors);
  EXPECT_NE(rig.Send(MSG_GPSetLColor, 0xFF0000CC), nullptr);
  EXPECT_EQ(rig.dev->pen, 0xFF0000CCu);
}

// The device gets width times factor, and the getter answers in the caller's units. Width 2 at
// factor 3 is 6 on the device and 2 in the answer. A factor of -4 acts as 1. A product too large
// for 31 bits stops at 0x7FFFFFFF, and the answer then is that limit divided by the factor:
// 0x7FFFFFFF / 2 gives 0x3FFFFFFF, not the width that was sent.
TEST(GDrawWidths, TheDocumentsFactorReachesTheDeviceOnly) {
  struct Case {
    int32_t factor;  // 0: no document
    uint32_t width, device, answer;
  } cases[] = {
      {0, 2, 2, 2}, {3, 2, 6, 2}, {1, 5, 5, 5}, {-4, 2, 2, 2}, {2, 0x7FFFFFFF, 0x7FFFFFFF, 0x3FFFFFFF},
      {3, 0, 0, 0}};
  for (const Case& c : cases) {
    RecRig rig;
    MRef<CDoc> doc(new CDoc);
    doc->factor = c.factor;
    // The document goes in before the width, so its factor is known when the width is passed on.
    // For factor 0 it is never set and the width goes through unscaled.
    if (c.factor != 0) rig.Send(MSG_GPSetDoc, doc.get());
    rig.Send(MSG_GPSetLWidth, c.width);
    // Stops the test here when no width reached the device, since back() on an empty list is
    // undefined.
    ASSERT_FALSE(rig.dev->Only("weight").empty());
    EXPECT_EQ(rig.dev->Only("weight").back(), "weight " + std::to_string(c.device)) << c.factor;
    EXPECT_EQ(AsU32(rig.Send(MSG_GPGetLWidth)), c.answer) << c.factor;
  }
}

// The record's style id and colour are judged separately. Style 11 clears the fill to 0 whatever
// its colour. Colour 0 leaves the fill at 0xFF000077 and draws plainly, even though style 20 has a
// painter. An id the source doesn't know still sets the colour, and a missing record changes
// nothing.
TEST(GDrawFillProps, StyleIdsDecideThePainterAndTheFillColour) {
  enum class Paint { None, Painter };
  struct Case {
    const char* what;
    bool haveRecord;
    GFILLREC rec;
    uint32_t fill;  // fill colour afterwards
    Paint paint;
  } cases[] = {
      {"no fill style", true, {11, 0xFF112233, 0}, 0, Paint::None},
      {"colour 0 leaves the fill", true, {20, 0, 0}, 0xFF000077, Paint::None},
      {"a painting style", true, {20, 0xFF112233, 0}, 0xFF112233, Paint::Painter},
      {"a plain style", true, {21, 0xFF112234, 0}, 0xFF112234, Paint::None},
      {"an unknown id", true, {99, 0xFF112235, 0}, 0xFF112235, Paint::None},
      {"no record", false, {}, 0xFF000077, Paint::None},
  };
  for (const Case& c : cases) {
    RecRig rig;
    MRef<CStyleSource> src(new CStyleSource);
    // The second argument repeats the id each painter is entered under below. The first is
    // non-zero for style 20 alone, and that is the one expected to paint by itself; 0 goes with a
    // plain device polygon.
    MRef<CPainter> noFill(new CPainter(0, 11)), painter(new CPainter(5, 20)), plain(new CPainter(0, 21));
    src->styles = {{11, noFill.get()}, {20, painter.get()}, {21, plain.get()}};
    rig.View2D(0, 0, 400, 300);
    rig.Send(MSG_GPSetFColor, 0xFF000077);
    MSGS_GPSetFillProps fp{src.get(), c.haveRecord ? &c.rec : nullptr};
    rig.Send(MSG_GPSetFillProps, &fp);
    EXPECT_EQ(AsU32(rig.Send(MSG_GPGetFColor)), c.fill) << c.what;
    // Setting the colours has already written to the log, and the counts below are for the polygon
    // alone.
    rig.dev->log.clear();
    const GPOINT2D sq[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    MSGS_GPPoints2 poly{4, 0, sq};
    rig.Send(MSG_GPFillPgon2, &poly);
    // A fill colour of 0 means no interior, so the polygon must not touch the device at all.
    if (c.fill == 0) {
      EXPECT_TRUE(rig.dev->log.empty()) << c.what;
    } else if (c.paint == Paint::Painter) {
      // The device sees three entries, one of them the clip push, and the painting itself is asked
      // of the painter.
      EXPECT_EQ(rig.dev->log.size(), 3u) << c.what;
      EXPECT_EQ(rig.dev->Only("clippush").size(), 1u) << c.what;
      ASSERT_EQ(painter->log.size(), 1u) << c.what;
      // The area is in world units with y growing upwards: left 10, top 50, right 50, bottom 10.
      // In device pixels the same square would run from y 250 to 290.
      EXPECT_EQ(painter->log[0], "area 10 50 50 10") << c.what;
    } else {
      EXPECT_EQ(rig.dev->Only("fillpoly").size(), 1u) << c.what;
    }
  }
}

// With no record the style id counts as 0. Once the source names 0 as its no-fill id, that matches
// and the fill is cleared, whereas the "no record" row above keeps its fill because the id differs
// there.
TEST(GDrawFillProps, NoRecordClearsTheFillWhenNoFillIsTheClearedId) {
  RecRig rig;
  MRef<CStyleSource> src(new CStyleSource);
  src->noFillId = 0;
  rig.Send(MSG_GPSetFColor, 0xFF000077);
  MSGS_GPSetFillProps fp{src.get(), nullptr};
  rig.Send(MSG_GPSetFillProps, &fp);
  EXPECT_EQ(AsU32(rig.Send(MSG_GPGetFColor)), 0u);
}

TEST(GDrawFlags, RawTogglesAndAnswersItsState) {
  RecRig rig;
  // The answer is the state after the toggle, so two calls give 1 and then 0 and leave the
  // renderer as it was.
  EXPECT_EQ(AsU32(rig.Send(MSG_GPToggleRaw)), 1u);
  EXPECT_EQ(AsU32(rig.Send(MSG_GPToggleRaw)), 0u);
  EXPECT_EQ(AsU32(rig.Send(MSG_GPIsDraw)), 1u);
  EXPECT_EQ(rig.Send(MSG_GPIsExtents), nullptr);
  EXPECT_EQ(rig.Send(MSG_GPIsPick), nullptr);
}

// Raw mode skips the transform stack but keeps the view. Normally (100, 100) moves by (10, 20) to
// (110, 120), which is device (110, 300 - 120 = 180). In raw mode the move is left out and the
// result is (100, 200).
TEST(GDrawFlags, RawPointsBypassTheStack) {
  RecRig rig;
  rig.View2D(0, 0, 400, 300);
  auto* tms = static_cast<ITMStack*>(rig.Send(MSG_GPGetTMStack));
  tms->Msg(MSG_TMSPush, 0);
  const GPOINT3D by{10, 20, 0};
  tms->Msg(MSG_TMSPreTranslate, MpPtr(&by));
  const GPOINT2D p{100, 100};
  POINT d{};
  MSGS_GPWorldToDev2 w{&p, &d};
  rig.Send(MSG_GPWorldToDev2, &w);
  EXPECT_EQ(d.x, 110);
  EXPECT_EQ(d.y, 180);
  // The translation is still on the stack here, so the changed result comes from raw mode alone.
  rig.Send(MSG_GPToggleRaw);
  rig.Send(MSG_GPWorldToDev2, &w);
  EXPECT_EQ(d.x, 100);
  EXPECT_EQ(d.y, 200);
}

TEST(GDrawServices, WindowServicesGoToTheDeviceAndTheOwner) {
  RecRig rig;
  EXPECT_EQ(rig.Send(MSG_CtlPushClip), nullptr);  // no owner
  EXPECT_EQ(rig.Send(MSG_CtlPopClip), nullptr);
  EXPECT_EQ(rig.Send(MSG_GPGetCtl), nullptr);
  auto* rc = static_cast<const RECT*>(rig.Send(MSG_CtlGetRect));
  ASSERT_NE(rc, nullptr);
  // The rectangle's right edge is the last column, not the width: 399 for a device 400 pixels
  // wide.
  EXPECT_EQ(rc->right, 399);
  EXPECT_EQ(rig.Send(MSG_CtlGetDraw), rig.dev.get());
  EXPECT_EQ(rig.Send(MSG_GPGetDevice), rig.dev.get());
  // A value other than 0 or 1 is sent on purpose: the device must be told 1, not 7.
  rig.Send(MSG_DrawSetDotted, 7);
  EXPECT_EQ(rig.dev->Only("setdotted").back(), "setdotted 1");
  EXPECT_EQ(AsU32(rig.Send(MSG_DrawIsDotted)), 1u);  // the device's 0x55 made 1
  rig.Send(MSG_DrawSetMode, 3);
  EXPECT_EQ(AsInt(rig.Send(MSG_DrawGetMode)), 3);
  auto* info = static_cast<const DEVICE*>(rig.Send(MSG_GPGetDevInfo));
  EXPECT_EQ(info->kind, DEVICE_MEMORY);
  EXPECT_EQ(AsInt(rig.Send(MSG_GPGetDpi)), 96);  // from the device's description
}

// A clear uses its own colour on the device without replacing the renderer's fill colour, so later
// fills must still get 0xFF000001. On a device of 20 by 10 the rectangle ends at its last pixel,
// (19, 9).
TEST(GDrawServices, ClearFillsTheDeviceRectangleAndKeepsTheRenderersFill) {
  RecRig rig(20, 10);
  rig.Send(MSG_GPSetFColor, 0xFF000001);
  rig.dev->log.clear();
  rig.Send(MSG_GPClear, 0xFF00FF00);
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"setfill ff00ff00", "fillrect 0 0 19 9"}));
  EXPECT_EQ(AsU32(rig.Send(MSG_GPGetFColor)), 0xFF000001u);

  MRef<CStyleSource> src(new CStyleSource);
  MRef<CPainter> pattern(new CPainter(3, 30));
  src->styles = {{30, pattern.get()}};
  MSGS_GPClearFStyle cf{src.get(), 0xFF0000FF, 30};
  rig.dev->log.clear();
  rig.Send(MSG_GPClearFStyle, &cf);
  // With a pattern the first colour sent is the one the clear before left, not the colour in this
  // message. The new colour shows up as the background colour, and the pattern is asked to cover
  // the whole device.
  EXPECT_EQ(rig.dev->log.front(), "setfill ff00ff00");
  EXPECT_EQ(pattern->log, (std::vector<std::string>{"rect 0 0 19 9"}));
  EXPECT_EQ(AsU32(rig.Send(MSG_GPGetBkColor)), 0xFF0000FFu);
  // Style 0 has no painter in the source, so this clear is a plain rectangle in the message's own
  // colour.
  MSGS_GPClearFStyle plain{src.get(), 0xFF0000EE, 0};
  rig.dev->log.clear();
  rig.Send(MSG_GPClearFStyle, &plain);
  EXPECT_EQ(rig.dev->log, (std::vector<std::string>{"setfill ff0000ee", "fillrect 0 0 19 9"}));
}

TEST(GDrawStyles, DashSourcesAndPaintersAreSetAndCleared) {
  RecRig rig;
  MRef<CDashSource> dash(new CDashSource({1, 1}));
  rig.Send(MSG_GPSetLStyleIB, dash.get());
  EXPECT_EQ(rig.Send(MSG_GPGetLStyleIB), dash.get());
  rig.Send(MSG_GPSetLStyle, MPPTR{0});  // no record: solid lines
  EXPECT_EQ(rig.Send(MSG_GPGetLStyleIB), nullptr);
  MRef<CStyleSource> src(new CStyleSource);
  MRef<CPainter> painter(new CPainter(5, 20));
  src->styles = {{20, painter.get()}};
  GFILLREC fr{20, 0xFF000001, 0};
  MSGS_GPSetFillProps fp{src.get(), &fr};
  rig.Send(MSG_GPSetFillProps, &fp);
  // The painter came in through another message, MSG_GPSetFillProps, and this one must remove it
  // all the same. The polygon then goes to the device as a plain fill and the painter's log stays
  // empty.
  rig.Send(MSG_GPSetFStyle, MPPTR{0});  // no record: plain fills again
  rig.View2D(0, 0, 400, 300);
  rig.dev->log.clear();
  const GPOINT2D sq[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  MSGS_GPPoints2 poly{4, 0, sq};
  rig.Send(MSG_GPFillPgon2, &poly);
  EXPECT_EQ(rig.dev->Only("fillpoly").size(), 1u);
  EXPECT_TRUE(painter->log.empty());
}

// A document that gives both the line-weight factor and the fill styles.
class CStyledDoc final : public IMObject {
 public:
  int32_t factor = 1;
  CStyleSource styles;
  // Answers the line-weight factor itself and hands every other message to the style source. One
  // object can then be both the document and the source of styles, which MSG_GPSetAttrs needs
  // because it carries a single object for the two.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DocFileGetLWFactor) return RtnInt(factor);
    return styles.Msg(idMsg, mp);
  }
};

// An object's attributes in one message leave the renderer, its device and
// what it draws next as the seven messages one by one do.
TEST(GDrawAttrs, OneMessageLeavesWhatTheSevenLeave) {
  struct Case {
    const char* what;
    int32_t factor;  // 0: no document
    uint32_t width, line, text, fill;
    bool dash;
    int32_t fillRec;  // -1 none, else the style id (11 no fill, 20 painter, 21 plain)
    uint32_t recColor;
    bool locked;
  } cases[] = {
      {"plain", 1, 0, 0xFF000000, 0xFF000000, 0, false, -1, 0, false},
      {"weighted with a factor", 3, 2, 0xFF102030, 0xFF102030, 0, false, -1, 0, false},
      {"dashed", 1, 1, 0xFF0000FF, 0xFF0000FF, 0, true, -1, 0, false},
      {"colour codes", 2, 0, 253, 254, 0xFF00FF00, false, -1, 0, false},
      {"fill of no style", 1, 0, 0xFF000001, 0xFF000001, 0xFF112233, false, 11, 0xFF112233, false},
      {"a painting style", 1, 0, 0xFF000002, 0xFF000002, 0xFF445566, false, 20, 0xFF445566, false},
      {"a plain style", 1, 0, 0xFF000003, 0xFF000003, 0xFF778899, false, 21, 0xFF778899, false},
      {"a fill of colour 0", 1, 0, 0xFF000004, 0xFF000004, 0, false, 21, 0, false},
      {"no document", 0, 4, 0xFF000005, 0xFF000006, 0xFF000007, false, 21, 0xFF000007, false},
      {"locked colours", 1, 1, 0xFF000008, 0xFF000008, 0xFF000009, true, 21, 0xFF000009, true},
  };
  for (const Case& c : cases) {
    // Each side has its own renderer, document, painters and dash source, so nothing one side does
    // can show up in the other's logs.
    struct Side {
      RecRig rig;
      MRef<CStyledDoc> doc{new CStyledDoc};
      MRef<CPainter> noFill{new CPainter(0, 11)}, painter{new CPainter(5, 20)}, plain{new CPainter(0, 21)};
      MRef<CDashSource> dash{new CDashSource({2, 2})};
    } one, seven;
    // Both sides point at this one record. It is declared out here so that it outlives the
    // messages that hold its address.
    GFILLREC rec{};
    for (Side* s : {&one, &seven}) {
      s->doc->factor = c.factor;
      s->doc->styles.styles = {{11, s->noFill.get()}, {20, s->painter.get()}, {21, s->plain.get()}};
      s->rig.View2D(0, 0, 400, 300);
      // What the object before left.
      s->rig.Send(MSG_GPSetLColor, 0xFF0000AA);
      s->rig.Send(MSG_GPSetFColor, 0xFF0000BB);
      s->rig.Send(MSG_GPSetTColor, 0xFF0000CC);
      // The lock comes after the three colours; set earlier, it would refuse them and the case
      // would start from other leftovers.
      if (c.locked) s->rig.Send(MSG_GPLockColors);
      s->rig.dev->log.clear();
    }
    if (c.fillRec >= 0) rec = {static_cast<uint32_t>(c.fillRec), c.recColor, 0};
    const GFILLREC* fillRec = c.fillRec >= 0 ? &rec : nullptr;
    // The document object always exists, but factor 0 hides it, and then neither a factor nor a
    // style source is given.
    auto docOf = [&c](Side& s) { return c.factor ? static_cast<IMObject*>(s.doc.get()) : nullptr; };

    const MSGS_GPSetAttrs attrs{docOf(one), c.dash ? static_cast<IMObject*>(one.dash.get()) : nullptr,
                                fillRec,    c.width,
                                c.line,     c.text,
                                c.fill};
    EXPECT_EQ(AsU32(one.rig.Send(MSG_GPSetAttrs, &attrs)), 1u) << c.what;
    IMObject* doc = docOf(seven);
    // The order of these seven is what the single message has to match. In the "colour codes" case
    // line code 253 takes the fill left from before, 0xFF0000BB, because the new fill 0xFF00FF00
    // is sent only later.
    seven.rig.Send(MSG_GPSetDoc, doc);
    seven.rig.Send(MSG_GPSetLWidth, c.width);
    seven.rig.Send(MSG_GPSetLStyleIB, c.dash ? static_cast<IMObject*>(seven.dash.get()) : nullptr);
    seven.rig.Send(MSG_GPSetLColor, c.line);
    seven.rig.Send(MSG_GPSetTColor, c.text);
    seven.rig.Send(MSG_GPSetFColor, c.fill);
    const MSGS_GPSetFillProps fp{doc, fillRec};
    // Comes after the plain fill colour because it may overrule it: style 11 has to turn the
    // 0xFF112233 just sent into 0. The other way round the colour would survive.
    seven.rig.Send(MSG_GPSetFillProps, &fp);

    // Whole logs are compared, so the device must get the same calls with the same values in the
    // same order.
    EXPECT_EQ(one.rig.dev->log, seven.rig.dev->log) << c.what;
    for (MSGID get : {MSG_GPGetLColor, MSG_GPGetFColor, MSG_GPGetTColor, MSG_GPGetLWidth})
      EXPECT_EQ(AsU32(one.rig.Send(get)), AsU32(seven.rig.Send(get))) << c.what << " " << get;
    // Only presence is compared, because each side has its own dash source and the pointers
    // differ.
    EXPECT_EQ(one.rig.Send(MSG_GPGetLStyleIB) != nullptr, seven.rig.Send(MSG_GPGetLStyleIB) != nullptr)
        << c.what;
    // What is drawn next: a dashed line and a filled square.
    const GPOINT2D sq[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    const MSGS_GPPoints2 poly{4, 0, sq};
    const GLINE2D line{{60, 60}, {200, 60}};
    for (Side* s : {&one, &seven}) {
      s->rig.dev->log.clear();
      s->rig.Send(MSG_GPFillPgon2, &poly);
      s->rig.Send(MSG_GPLine2, &line);
    }
    EXPECT_EQ(one.rig.dev->log, seven.rig.dev->log) << c.what;
    // The painter is asked directly and not through the device, so its log is compared as well.
    EXPECT_EQ(one.painter->log, seven.painter->log) << c.what;
  }
}

}  // namespace

}  // namespace g_draw_attr_test
