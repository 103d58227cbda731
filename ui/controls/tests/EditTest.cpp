// The edit control through its messages and injected keys and mouse
// packets: editing keys, the caret after typing, the length limit, the
// clipboard, typed values, the owner's notifications, the mouse selection
// rules, painting, the embedded button and the template line.
#include <memory>
#include <string>
#include <vector>

#include "ControlTestUtil.h"
#include "controls/EditImpl.h"

namespace edit_test {

namespace {

using ctltest::FakeWindow;
using ctltest::SlotSwap;
using ctltest::SystemFixture;

// The window manager: Shift, focus and the clipboard's text.
class WMgr : public IMObject {
 public:
  // Ids the fake does not list answer null, so a control that sends something else sees a plain
  // zero result.
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_WMgrIsShiftDown:
        return RtnBool(shift);
      case MSG_WMgrSetFocusCtl:
        focus = reinterpret_cast<IMObject*>(mp);
        return nullptr;
      case MSG_WMgrCopyText:
        // The text is copied into the fake's own string, so a test can compare it later whatever
        // becomes of the IStr that was passed.
        clip = reinterpret_cast<IStr*>(mp)->StrPtr();
        return nullptr;
      case MSG_WMgrPasteText: {
        // Null stands for a clipboard without text; the Clipboard test gets here by clearing
        // hasClip.
        if (!hasClip) return nullptr;
        // The fake keeps no pointer to the new string, so releasing it is left to the sender of
        // the message.
        IStr* s = MakeStr();
        s->StrSet(clip.c_str());
        return s;
      }
    }
    return nullptr;
  }
  bool shift = false;
  bool hasClip = true;
  IMObject* focus = nullptr;
  std::u16string clip;
};

// A drawing interface whose characters are 6 pixels wide; logs fills and texts.
class Draw : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DrawTextBox: {
        const auto* r = reinterpret_cast<const MSGS_DrawTextBox*>(mp);
        // The loop includes n because n characters have n + 1 edges, so out needs room for n + 1
        // values. For "abcd" from x0 = 16 it gives 16, 22, 28, 34 and 40; the pixel numbers in the
        // mouse and painting tests rest on this.
        for (int32_t i = 0; i <= r->n; ++i) r->out[i] = r->x0 + 6 * i;
        return nullptr;
      }
      case MSG_DrawSetFillColor:
        // Setting a colour is not logged by itself. It is remembered and written in front of the
        // next fill, so a log line shows the colour in force when the fill happened.
        fill = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_DrawSetTextColor:
        colour = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_DrawFillRect: {
        const auto* r = reinterpret_cast<const RECT*>(mp);
        // Only the colour and the left and right edges are logged; a change in height would not
        // show up in the expected strings.
        log.push_back("fill " + std::to_string(fill) + " " + std::to_string(r->left) + "-" +
                      std::to_string(r->right));
        return nullptr;
      }
      case MSG_DrawText: {
        const auto* t = reinterpret_cast<const MSGS_DrawText*>(mp);
        std::u16string s = t->text;
        log.push_back("text " + std::to_string(colour) + " " + std::to_string(t->x) + " " +
                      std::string(s.begin(), s.end()));
        return nullptr;
      }
    }
    return nullptr;
  }
  uint32_t fill = 0, colour = 0;
  std::vector<std::string> log;
};

// The owner: commits, tabs and lost focus; answers MSG_EditTab as set.
class Owner : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_EditCommit:
        log.push_back(u"commit " + std::u16string(reinterpret_cast<const MSGS_EditText*>(mp)->text));
        return nullptr;
      case MSG_EditTab:
        log.push_back(u"tab " + std::u16string(reinterpret_cast<const MSGS_EditText*>(mp)->text));
        // Zero lets the edit go on to commit after the tab; a nonzero answer means the owner has
        // dealt with it.
        return RtnInt(tabAnswer);
      case MSG_EditLostFocus:
        log.push_back(u"lost");
        return nullptr;
      case MSG_BtnNotify:
        log.push_back(u"button " +
                      std::u16string(1, char16_t(u'0' + reinterpret_cast<const MSGS_BtnNotify*>(mp)->id)));
        return nullptr;
    }
    return nullptr;
  }
  int32_t tabAnswer = 0;
  std::vector<std::u16string> log;
};

// Puts one edit control into a fake window and drives it with keys and packets, reading the
// results from the fakes' logs. The edit starts without focus, with an empty text and with Owner
// as its notify target.
class EditTest : public SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    s1 = std::make_unique<SlotSwap>(hWinMgr, &wmgr);
    // The style manager slot is emptied, so the colour numbers that Painting expects cannot come
    // from a style manager.
    s2 = std::make_unique<SlotSwap>(hUIStyleMgr, nullptr);
    win.Ctl()->CtlSetDraw(&draw);
    win.SetOuter({0, 0, 399, 299});
    edit = MakeEditCtl(win.Ctl(), 21, nullptr, u"");
    // The edges are inclusive, so the field is 200 pixels wide. Its text starts at x = 16, 6
    // pixels in from the left, and the x values in the tests are counted from there.
    RECT r{10, 20, 209, 43};
    edit->CtlResize(&r);
    edit->CtlSetNotify(&owner);
  }
  void TearDown() override {
    // The slots are given up in reverse order and before the base class tears the system down, the
    // mirror image of SetUp.
    s2.reset();
    s1.reset();
    SystemFixture::TearDown();
  }
  // Gives access to SelStart, SelEnd, Anchor and HitIndex. The cast goes up to IMObject and down
  // again unchecked, which holds only because MakeEditCtl made the object.
  CEditCtl* Impl() { return static_cast<CEditCtl*>(static_cast<IMObject*>(edit)); }
  // Text and selection (s, e), the anchor at s.
  void Set(const char16_t* text, int32_t s, int32_t e) {
    edit->EditSetText(text);
    // The selection is built with keys alone: Home goes to 0, s plain Rights move the caret to s,
    // and e - s shifted Rights extend the end. Set(u"abcd", 1, 3) goes 0, 1, then 1-2 and 1-3 with
    // the anchor left at 1. It needs s <= e, both within the text, and shift false on entry.
    edit->CtlKey(KEY_HOME);
    for (int32_t i = 0; i < s; ++i) edit->CtlKey(KEY_RIGHT);
    wmgr.shift = true;
    for (int32_t i = s; i < e; ++i) edit->CtlKey(KEY_RIGHT);
    wmgr.shift = false;
  }
  void Mouse(int32_t kind, int32_t x) {
    // y is fixed at 30, inside the field's 20 to 43, and the screen position equals the window
    // position, so only x matters to a test.
    MOUSEPKT p{kind, x, 30, 0, edit, win.Ctl(), 0, x, 30};
    edit->CtlMouse(&p);
  }
  std::u16string Text() { return edit->EditGetText(); }

  WMgr wmgr;
  Draw draw;
  Owner owner;
  FakeWindow win;
  IEditCtl* edit = nullptr;
  // Held by pointer because the swap has to wait until the base SetUp has run.
  std::unique_ptr<SlotSwap> s1, s2;
};

TEST_F(EditTest, EditingKeys) {
  struct Case {
    const char* name;
    const char16_t* text;
    int32_t s, e;
    uint32_t key;
    bool shift;
    const char16_t* after;
    // Selection start, selection end and anchor expected after the key; s and e above are the
    // selection before it.
    int32_t s2, e2, a2;
  };
  // A plain Left on a selection goes one before its start, not to the start: 1-3 ends at 0. With
  // Shift the anchor stays and the other side moves: from 1-3 with anchor 1 the end drops to 2,
  // while from 2-2 the start drops to 1 and the anchor remains 2.
  const Case cases[] = {
      {"type at the caret", u"abc", 1, 1, u'x', false, u"axbc", 2, 2, 2},
      {"type over a selection", u"abcd", 1, 3, u'x', false, u"axd", 2, 2, 2},
      {"backspace", u"abc", 2, 2, KEY_BACK, false, u"ac", 1, 1, 1},
      {"backspace at 0 changes nothing", u"abc", 0, 0, KEY_BACK, false, u"abc", 0, 0, 0},
      {"backspace a selection", u"abcd", 1, 3, KEY_BACK, false, u"ad", 1, 1, 1},
      {"delete", u"abc", 1, 1, KEY_DELETE, false, u"ac", 1, 1, 1},
      {"delete at the end", u"abc", 3, 3, KEY_DELETE, false, u"abc", 3, 3, 3},
      {"left", u"abc", 2, 2, KEY_LEFT, false, u"abc", 1, 1, 1},
      {"left at 0", u"abc", 0, 0, KEY_LEFT, false, u"abc", 0, 0, 0},
      {"left collapses a selection", u"abcd", 1, 3, KEY_LEFT, false, u"abcd", 0, 0, 0},
      {"right", u"abc", 2, 2, KEY_RIGHT, false, u"abc", 3, 3, 3},
      {"right at the end", u"abc", 3, 3, KEY_RIGHT, false, u"abc", 3, 3, 3},
      {"shift left shrinks from the end", u"abcd", 1, 3, KEY_LEFT, true, u"abcd", 1, 2, 1},
      {"shift left grows at the start", u"abcd", 2, 2, KEY_LEFT, true, u"abcd", 1, 2, 2},
      {"shift right at the end changes nothing", u"abcd", 1, 4, KEY_RIGHT, true, u"abcd", 1, 4, 1},
      {"home", u"abc", 2, 2, KEY_HOME, false, u"abc", 0, 0, 0},
      {"end", u"abc", 1, 1, KEY_END, false, u"abc", 3, 3, 3},
      {"ctrl+a", u"abc", 1, 1, 1, false, u"abc", 0, 3, 0},
      {"up only repaints", u"abc", 1, 1, KEY_UP, false, u"abc", 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(c.text, c.s, c.e);
    // Shift is set only after Set has finished, and cleared again below, because Set relies on
    // unshifted Home and Right keys.
    wmgr.shift = c.shift;
    // The keys sent by Set paint too, so the log is emptied here to leave only what the tested key
    // draws.
    draw.log.clear();
    EXPECT_TRUE(edit->CtlKey(c.key));
    wmgr.shift = false;
    EXPECT_EQ(Text(), c.after);
    EXPECT_EQ(Impl()->SelStart(), c.s2);
    EXPECT_EQ(Impl()->SelEnd(), c.e2);
    EXPECT_EQ(Impl()->Anchor(), c.a2);
    EXPECT_FALSE(draw.log.empty()) << "every editing key repaints";
  }
}

// After a typed setter the anchor stays where it was while the selection
// goes to 0: a typed character goes in at the selection and the caret must
// follow it, not jump to anchor + 1.
TEST_F(EditTest, CaretFollowsTheTypedCharacter) {
  edit->EditSetText(u"12345");  // anchor 5
  edit->EditSetInt(678);        // selection 0, anchor kept (3 after the cut)
  EXPECT_EQ(Impl()->SelStart(), 0);
  EXPECT_EQ(Impl()->Anchor(), 3);
  edit->CtlKey(u'x');
  EXPECT_EQ(Text(), u"x678");
  EXPECT_EQ(Impl()->SelStart(), 1);
  EXPECT_EQ(Impl()->SelEnd(), 1);
  EXPECT_EQ(Impl()->Anchor(), 1);
  // A second character lands after the first only if the selection itself moved to 1; an insert
  // still taken from position 0 would give "yx678".
  edit->CtlKey(u'y');
  EXPECT_EQ(Text(), u"xy678");
}

// Typing past the field's width scrolls the text so the caret stays in
// sight; Home brings the start back. Clicks hit what is shown.
TEST_F(EditTest, TextScrollsToTheCaret) {
  edit->CtlHighlight();
  for (int i = 0; i < 60; ++i) edit->CtlKey(u'a' + i % 26);  // 360 pixels in a field of 200
  edit->CtlDraw();
  // The bound is 57 rather than 60 because x = 200 lies a little left of the field's edge at 209,
  // so a character or two may still follow it.
  EXPECT_GE(Impl()->HitIndex(200), 57) << "the end of the text at the right edge";
  // Without scrolling x = 16 would hit index 0. At least 160 of the 360 pixels do not fit, about
  // 26 characters, so 20 leaves some slack.
  EXPECT_GT(Impl()->HitIndex(16), 20) << "its start out of sight";
  edit->CtlKey(KEY_HOME);
  edit->CtlDraw();
  EXPECT_EQ(Impl()->HitIndex(16), 0);
  edit->CtlKey(KEY_END);
  edit->CtlDraw();
  EXPECT_GE(Impl()->HitIndex(200), 57);
}

TEST_F(EditTest, LengthIsBounded) {
  const std::u16string full(EDIT_MAX_CHARS, u'a');
  struct Case {
    const char* name;
    std::u16string start;
    std::u16string clip;  // empty: type 'b'
    size_t length;
  };
  // In the second case there is room for two of the five characters. In the third there is room
  // for one unit while the pair takes two, so nothing is inserted and the length stays at
  // EDIT_MAX_CHARS - 1.
  const Case cases[] = {
      {"typing into a full field is refused", full, u"", EDIT_MAX_CHARS},
      {"a paste is cut to the room left", std::u16string(EDIT_MAX_CHARS - 2, u'a'), u"bbbbb", EDIT_MAX_CHARS},
      {"a paste never splits a surrogate pair", std::u16string(EDIT_MAX_CHARS - 1, u'a'), u"\xD83D\xDE00",
       EDIT_MAX_CHARS - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The field has no focus here, so setting the text leaves the caret at its end. With focus the
    // text would be selected, and the key or paste would replace it instead of meeting the limit.
    edit->EditSetText(c.start.c_str());
    if (c.clip.empty()) {
      edit->CtlKey(u'b');
    } else {
      wmgr.clip = c.clip;
      // 22 is the control character of Ctrl+V; the Clipboard test also uses 3 for Ctrl+C and 24
      // for Ctrl+X.
      edit->CtlKey(22);
    }
    EXPECT_EQ(Text().size(), c.length);
    EXPECT_EQ(Impl()->SelStart(), static_cast<int32_t>(c.length));
    edit->CtlDraw();  // lays out every character
  }
  // A longer text is cut when set, and so is the initial text.
  const std::u16string longer(5000, u'z');
  edit->EditSetText(longer.c_str());
  EXPECT_EQ(Text().size(), EDIT_MAX_CHARS);
  IEditCtl* made = MakeEditCtl(win.Ctl(), 3, nullptr, longer.c_str());
  EXPECT_EQ(std::u16string(made->EditGetText()).size(), EDIT_MAX_CHARS);
  int32_t v = 0;
  // A text made only of letters holds no number, which the getter reports by returning false.
  EXPECT_FALSE(made->EditGetInt(&v));
}

TEST_F(EditTest, Clipboard) {
  // The line feed counts as one character in the field, so seven steps select everything, although
  // the copied text has eight units.
  Set(u"one\ntwo", 0, 7);
  edit->CtlKey(3);
  EXPECT_EQ(wmgr.clip, u"one\r\ntwo") << "copied with CR LF";
  EXPECT_EQ(Text(), u"one\ntwo");
  Set(u"abcd", 1, 3);
  edit->CtlKey(24);
  EXPECT_EQ(wmgr.clip, u"bc");
  EXPECT_EQ(Text(), u"ad");
  wmgr.clip = u"x\r\ny";
  edit->CtlKey(22);
  EXPECT_EQ(Text(), u"ax\nyd") << "pasted with LF";
  // The cut left the caret at 1, and the paste adds three units once CR LF has become LF, hence 4.
  EXPECT_EQ(Impl()->SelStart(), 4);
  // No text on the clipboard: the selection is still deleted.
  Set(u"abcd", 1, 3);
  wmgr.hasClip = false;
  edit->CtlKey(22);
  EXPECT_EQ(Text(), u"ad");
}

TEST_F(EditTest, NotEditableTakesNoKeys) {
  edit->EditSetText(u"abc");
  edit->EditSetEditable(false);
  // A false result says the key was not taken; the editing keys in EditingKeys answer true even
  // when they change nothing.
  EXPECT_FALSE(edit->CtlKey(u'x'));
  EXPECT_FALSE(edit->CtlKey(KEY_BACK));
  EXPECT_EQ(Text(), u"abc");
  EXPECT_FALSE(edit->CtlKey(KEY_F1)) << "function keys are not characters";
}

TEST_F(EditTest, OwnerNotifications) {
  struct Case {
    const char* name;
    uint32_t key;
    int32_t tabAnswer;
    std::vector<std::u16string> log;
  };
  // Esc replaces the text with the escape character and then takes the same path as Tab, so the
  // owner recognises a cancelled edit by the text it is handed.
  const Case cases[] = {
      {"enter commits", KEY_ENTER, 0, {u"commit abc"}},
      {"tab asks, then commits", KEY_TAB, 0, {u"tab abc", u"commit abc"}},
      {"a handled tab does not commit", KEY_TAB, 1, {u"tab abc"}},
      {"esc commits the escape character", KEY_ESC, 0, {u"tab \x1b", u"commit \x1b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each case, since the Esc case replaces the text.
    edit->EditSetText(u"abc");
    owner.log.clear();
    owner.tabAnswer = c.tabAnswer;
    EXPECT_TRUE(edit->CtlKey(c.key));
    EXPECT_EQ(owner.log, c.log);
  }
  owner.log.clear();
  edit->CtlUnhighlight();
  EXPECT_EQ(owner.log, std::vector<std::u16string>{u"lost"});
  EXPECT_EQ(AsInt(edit->Msg(MSG_CtlTakesFocus, 0)), 1);
}

TEST_F(EditTest, TypedValues) {
  edit->EditSetHex(255);
  EXPECT_EQ(Text(), u"0x00000000ff");
  // The two hex setters differ in padding: EditSetHex writes ten digits after 0x, EditSetHex4
  // four.
  edit->EditSetHex4(255);
  EXPECT_EQ(Text(), u"0x00ff");
  edit->EditSetInt(-42);
  int32_t i = 0;
  EXPECT_TRUE(edit->EditGetInt(&i));
  EXPECT_EQ(i, -42);
  edit->EditSetDouble(1.5);
  EXPECT_EQ(Text(), u"1.5");
  double d = 0;
  EXPECT_TRUE(edit->EditGetDouble(&d));
  EXPECT_EQ(d, 1.5);
  // Angles go in and come out in radians but are shown in degrees. Reading back has to accept the
  // degree sign, and the comparison allows a small error because the value passes through text.
  edit->EditSetAngle(3.14159265358979323846 / 2);
  EXPECT_EQ(Text(), u"90\u00B0");
  EXPECT_TRUE(edit->EditGetAngle(&d));
  EXPECT_NEAR(d, 3.14159265358979323846 / 2, 1e-9);
  const double p3[3] = {1, 2.5, -3};
  edit->EditSetPoint3(p3);
  EXPECT_EQ(Text(), u"1,2.5,-3");
  struct Case {
    const char16_t* text;
    bool read;
  };
  // One number is enough for a point to be read; the read fails when the text does not begin with
  // a number at all.
  const Case points[] = {{u"3", true}, {u"abc", false}, {u"1,2", true}};
  for (const Case& c : points) {
    edit->EditSetText(c.text);
    double xy[2] = {0, 0};
    EXPECT_EQ(edit->EditGetPoint2(xy), c.read) << std::string(c.text, c.text + 3);
  }
}

TEST_F(EditTest, MouseSelection) {
  edit->EditSetText(u"abcdefgh");
  edit->CtlDraw();  // characters 6 wide from x = 16
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> packets;  // kind, x
    int32_t s, e;
  };
  // The second character covers 22 to 28 with its middle at 25, so 24 gives index 1 and 26 gives
  // index 2. A drag between 22 and 40 spans the edges of indexes 1 and 4, and the start stays the
  // smaller one in either direction. The cases share one edit, so each press must also clear what
  // the previous case left.
  const Case cases[] = {
      {"click left of a middle lands before it", {{MOUSE_LDOWN, 24}}, 1, 1},
      {"click right of a middle lands after it", {{MOUSE_LDOWN, 26}}, 2, 2},
      {"click far right lands at the end", {{MOUSE_LDOWN, 300}}, 8, 8},
      {"drag right", {{MOUSE_LDOWN, 22}, {MOUSE_LDRAG, 40}, {MOUSE_LUP, 40}}, 1, 4},
      {"drag left", {{MOUSE_LDOWN, 40}, {MOUSE_LDRAG, 22}}, 1, 4},
      {"double click selects all and the release keeps it", {{MOUSE_LDBLCLK, 30}, {MOUSE_LUP, 30}}, 0, 8},
      {"a click after the double click works",
       {{MOUSE_LDBLCLK, 30}, {MOUSE_LUP, 30}, {MOUSE_LDOWN, 22}},
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto [kind, x] : c.packets) Mouse(kind, x);
    EXPECT_EQ(Impl()->SelStart(), c.s);
    EXPECT_EQ(Impl()->SelEnd(), c.e);
  }
  // The fake only records the request for focus; it does not highlight the edit in return.
  EXPECT_EQ(wmgr.focus, static_cast<IMObject*>(edit));
}

// A field that takes the focus, or is given a text while it has it, shows
// its text selected: typing replaces it. A click places the caret where it
// lands.
TEST_F(EditTest, TakingTheFocusSelectsTheText) {
  struct Case {
    const char* name;
    const char16_t* text;
    std::vector<std::pair<int32_t, int32_t>> clicks;  // kind, x, after the focus
    const char16_t* typed;
    const char16_t* after;
  };
  const Case cases[] = {
      {"typed over the shown name", u"plan.vmdwg", {}, u"site", u"site"},
      {"an empty field", u"", {}, u"ab", u"ab"},
      {"a click places the caret", u"abcdefgh", {{MOUSE_LDOWN, 24}, {MOUSE_LUP, 24}}, u"x", u"axbcdefgh"},
  };
  // Both orders have to end with the text selected: the focus arriving at a text already there,
  // and a text arriving at a field that already has the focus.
  for (bool before : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << c.name << (before ? ", text set before the focus" : ", text set after"));
      // Drops the focus left by the previous case; otherwise the text would be set with focus in
      // both rounds.
      edit->CtlUnhighlight();
      if (before) edit->EditSetText(c.text);
      edit->CtlHighlight();
      if (!before) edit->EditSetText(c.text);
      edit->CtlDraw();
      for (auto [kind, x] : c.clicks) Mouse(kind, x);
      // Only the first character replaces the selection. The following ones must go in after it,
      // or "site" would end as "e".
      for (const char16_t* k = c.typed; *k; ++k) edit->CtlKey(*k);
      EXPECT_EQ(Text(), c.after);
    }
  }
}

// Rectangles at the ends of the coordinates (as the template fuzzer gives
// them) place the edit without overflowing its inner rectangle.
TEST_F(EditTest, RectanglesAtTheEndsOfTheCoordinates) {
  // Moving an edge inwards from a value this close to the limits can leave the range of int32_t,
  // for instance when the text's 6 pixel inset is added to INT32_MAX - 1.
  const RECT cases[] = {{INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX},
                        {INT32_MIN, INT32_MIN, INT32_MIN + 1, INT32_MIN + 1}};
  for (RECT r : cases) {
    edit->CtlResize(&r);
    const RECT* got = edit->CtlGetRect();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->left, r.left);
  }
}

TEST_F(EditTest, Painting) {
  edit->CtlHighlight();
  Set(u"abcd", 1, 3);
  draw.log.clear();
  edit->CtlDraw();
  // The selection's background is filled first, then the text is drawn in three runs split at 1
  // and 3. With 6 pixels a character from 16, the selected run covers 22 to 34; it has its own
  // text colour, 117 instead of 115.
  EXPECT_EQ(draw.log,
            (std::vector<std::string>{"fill 116 22-34", "text 115 16 a", "text 117 22 bc", "text 115 34 d"}));
  edit->CtlKey(KEY_END);
  draw.log.clear();
  edit->CtlDraw();
  // Without a selection the text is a single run. The caret is one pixel wide, at 39, just before
  // the text's end at 16 + 4 * 6 = 40.
  EXPECT_EQ(draw.log, (std::vector<std::string>{"text 115 16 abcd", "fill 51 39-39"})) << "the caret";
  edit->CtlUnhighlight();
  draw.log.clear();
  edit->CtlDraw();
  EXPECT_EQ(draw.log, (std::vector<std::string>{"text 115 16 abcd"}));
}

TEST_F(EditTest, EmbeddedButton) {
  EXPECT_EQ(AsInt(edit->Msg(MSG_BtnSetCheck, MpBool(true))), 0) << "no button yet";
  edit->EditAddButton(5);
  edit->EditAddButton(6);
  auto* b = static_cast<IControl*>(edit->DbFirstSL());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->DbId(), 5u);
  IDbObject* next = b->DbNextMain();
  EXPECT_TRUE(!next || next->DbId() != 6u) << "added once";
  EXPECT_EQ(b->CtlGetLoc()->mode, CTRLLOC_RIGHT);
  EXPECT_EQ(b->CtlGetLoc()->size, 20);
  // Cleared so that the last check shows the click on the button itself sends the focus to the
  // edit.
  wmgr.focus = nullptr;
  // The packets go straight to the button without a hit test. The notification still reaches the
  // edit's owner, and it takes both the press and the release to produce one.
  MOUSEPKT p{MOUSE_LDOWN, 200, 30, 0, b, win.Ctl(), 0, 200, 30};
  b->CtlMouse(&p);
  p.kind = MOUSE_LUP;
  b->CtlMouse(&p);
  EXPECT_EQ(owner.log, std::vector<std::u16string>{u"button 5"});
  EXPECT_EQ(wmgr.focus, static_cast<IMObject*>(edit));
}

TEST_F(EditTest, TemplateLine) {
  IMObject* mgr = MakeMakeMgr();
  ASSERT_NE(mgr, nullptr);
  MSGS_MakeFromTemplate r{win.Ctl(), u"EDIT,1210,PARENT,90,-66,-110,24,0,\"test.txt\"\nEND"};
  auto* e = static_cast<IEditCtl*>(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->DbOType(), CTLTYPE_EDIT);
  EXPECT_EQ(std::u16string(e->EditGetText()), u"test.txt");
  // The same line without the quoted text at its end; that field is required, so no control is
  // made.
  MSGS_MakeFromTemplate bad{win.Ctl(), u"EDIT,1210,PARENT,90,-66,-110,24,0\nEND"};
  EXPECT_EQ(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&bad)), nullptr);
  mgr->Release();
}

}  // namespace

}  // namespace edit_test
