// Buttons driven through their messages and injected mouse packets: the
// click rules of the seven kinds of the general button, the styled check
// box, radio button and push button, painting, and the template lines.
#include <memory>
#include <string>
#include <vector>

#include "ControlTestUtil.h"
#include "controls/ButtonImpl.h"

namespace button_test {

namespace {

using ctltest::SlotSwap;

// One log for everything the buttons tell others, in the order they tell it.
std::vector<std::string> g_events;

// The notify target: a line per notification.
class Target : public IMObject {
 public:
  // Notifications and right clicks go into the shared log, so a test can compare their order with
  // the capture calls and the dialog's end. A notification becomes "notify", the button's id and
  // the new state: id 9 switched on gives "notify 9 1".
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_BtnNotify) {
      const auto* r = reinterpret_cast<const MSGS_BtnNotify*>(mp);
      g_events.push_back("notify " + std::to_string(r->id) + " " + std::to_string(r->state));
    } else if (idMsg == MSG_BtnRightClick) {
      g_events.push_back("right " + std::to_string(reinterpret_cast<const MSGS_BtnRightClick*>(mp)->id));
    } else if (idMsg == MSG_BtnOwnerDraw) {
      // Owner-draw requests are only counted. In the log they would mix paint traffic into the
      // event lists that the click tests compare exactly.
      ++ownerDraws;
    }
    return nullptr;
  }
  int ownerDraws = 0;
};

// The dialog the buttons sit in: records its end and the group repaints.
class Host : public CControl {
 public:
  explicit Host(IControl* parent) : CControl(parent, 50) {}
  // The end message stops here and is logged with the button id it carries. Everything else, the
  // counted change message included, still goes on to CControl, because the host has to keep
  // working as a real parent.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DlgEnd) {
      g_events.push_back("end " + std::to_string(static_cast<uint32_t>(mp)));
      return nullptr;
    }
    if (idMsg == MSG_CtlChanged) ++changed;
    MSGFWDBASE(CControl);
  }
  int changed = 0;
};

// The window manager: capture, focus and cursor calls.
class WMgr : public IMObject {
 public:
  // Only capture calls enter the shared log, as "capture" for a non-zero argument and "release"
  // for zero. Focus and cursor calls have lists of their own, so the expected click events need
  // not mention them.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_WMgrCaptureCtl) g_events.push_back(mp ? "capture" : "release");
    if (idMsg == MSG_WMgrSetFocusCtl) focus.push_back(mp != 0);
    if (idMsg == MSG_WMgrSetCursor) cursors.push_back(static_cast<int32_t>(mp));
    return nullptr;
  }
  std::vector<bool> focus;
  std::vector<int32_t> cursors;
};

// A drawing interface that keeps the texts, frames and images drawn.
class TextDraw : public IMObject {
 public:
  // Text extents need a real answer because captions are centred from them. The other messages are
  // recorded and answered with null.
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DrawTextExtent:
        return ctltest::TextExtent6x12(mp);
      case MSG_DrawText: {
        // The text is copied into a string of its own, so the test can compare it after the paint
        // call has returned.
        const auto* r = reinterpret_cast<const MSGS_DrawText*>(mp);
        texts.emplace_back(r->text);
        textX.push_back(r->x);
        textY.push_back(r->y);
        return nullptr;
      }
      case MSG_DrawFrame3D:
        frames.push_back(reinterpret_cast<const MSGS_DrawFrame3D*>(mp)->style);
        return nullptr;
      case MSG_DrawImage: {
        const auto* r = reinterpret_cast<const MSGS_DrawImage*>(mp);
        images.push_back({r->x, r->y});
        return nullptr;
      }
      case MSG_DrawRect:
        // The rectangle is copied by value, since the message carries only a pointer to it.
        rings.push_back(*reinterpret_cast<const RECT*>(mp));
        return nullptr;
      case MSG_DrawSaveRect:
        ++saves;
        return nullptr;
    }
    return nullptr;
  }
  // Empties the lists and the save counter together, so indexes such as texts[0] and images[0]
  // refer to the next paint and not to one caused by setting the button up.
  void Clear() {
    texts.clear();
    textX.clear();
    textY.clear();
    frames.clear();
    images.clear();
    rings.clear();
    saves = 0;
  }
  std::vector<std::u16string> texts;
  std::vector<int32_t> textX, textY, frames;
  std::vector<std::pair<int32_t, int32_t>> images;
  std::vector<RECT> rings;
  int saves = 0;
};

// The resource manager: any framework image id answers an image object.
class Rsc : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_RscGetObject) {
      // The requested ids are kept in order, which is how the paint tests tell a checked indicator
      // from an unchecked one: the image object handed back is the same for each id.
      asked.push_back(static_cast<uint32_t>(mp));
      return &image;
    }
    return nullptr;
  }
  struct : IMObject {
    void* Msg(MSGDISPATCH) override { return nullptr; }
  } image;
  std::vector<uint32_t> asked;
};

// The UI-style manager: the paint calls with the state each carried.
class Styles : public IMObject {
 public:
  // Turns each style call into a short line, so one comparison checks both the order of the layers
  // and the state passed to them.
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_UIStyleBeginBar:
        calls.push_back("begin " +
                        std::to_string(reinterpret_cast<const MSGS_UIStyleBeginBar*>(mp)->element));
        break;
      case MSG_UIStyleLayerBack:
        calls.push_back("back " + std::to_string(mp));
        break;
      case MSG_UIStyleImage:
      case MSG_UIStyleText: {
        const auto* r = reinterpret_cast<const MSGS_UIStyleItem*>(mp);
        // Images and texts share one record type, so the prefix tells them apart. State 1 with
        // alignment 4 reads "image 1 4" or "text 1 4".
        calls.push_back(std::string(idMsg == MSG_UIStyleText ? "text " : "image ") +
                        std::to_string(r->state) + " " + std::to_string(r->align));
        break;
      }
      case MSG_UIStyleLayerBorder:
        calls.push_back("outline " + std::to_string(mp));
        break;
      case MSG_UIStyleLayerOverlay:
        calls.push_back("border " + std::to_string(mp));
        break;
    }
    return nullptr;
  }
  std::vector<std::string> calls;
};

class ButtonTest : public ctltest::WindowFixture<WMgr, Styles, TextDraw> {
 protected:
  // The base fixture has to run first: it starts the system, and that start would wipe a resource
  // manager slot filled earlier. The log is emptied afterwards so that start-up traffic does not
  // reach the tests.
  void SetUp() override {
    WindowFixture::SetUp();
    rscSlot = std::make_unique<SlotSwap>(hRscMgr, &rsc);
    g_events.clear();
    host = new Host(win.Ctl());
    // The host is large enough to hold the rectangle {10, 20, 109, 43} that Place gives to the
    // buttons.
    RECT r{0, 0, 399, 299};
    host->Ctl()->CtlResize(&r);
  }
  void TearDown() override {
    // The shutdown releases what the slots hold; these objects are ours.
    rscSlot.reset();
    WindowFixture::TearDown();
  }
  // Lays the button out at {10, 20, 109, 43} and sets the notify target.
  IButtonCtl* Place(IButtonCtl* b) {
    EXPECT_NE(b, nullptr);
    RECT r{10, 20, 109, 43};
    b->CtlResize(&r);
    b->CtlSetNotify(&target);
    return b;
  }
  // Hands the packet straight to the control without going through the window. A release at x 300
  // therefore still reaches a button that ends at 109, and buttons lying on top of each other can
  // be addressed one by one. The default point (50, 30) is inside the placed rectangle and right
  // of the indicator square.
  void Mouse(IControl* c, int32_t kind, int32_t x = 50, int32_t y = 30) {
    MOUSEPKT p{kind, x, y, 0, c, win.Ctl(), 0, x, y};
    c->CtlMouse(&p);
  }
  void Click(IControl* c, int32_t x = 50, int32_t y = 30) {
    Mouse(c, MOUSE_LDOWN, x, y);
    Mouse(c, MOUSE_LUP, x, y);
  }
  // Swapping with an empty vector returns the log and clears it in one step, so each call yields
  // just the events since the previous one. Tests also call it and drop the result to forget
  // set-up events.
  static std::vector<std::string> Take() {
    std::vector<std::string> e;
    e.swap(g_events);
    return e;
  }
  using Ev = std::vector<std::string>;

  Rsc rsc;
  // Set after the system starts, which clears the slots.
  std::unique_ptr<SlotSwap> rscSlot;
  Host* host = nullptr;
  Target target;
};

// The bound variable starts at 77, which differs from 0, from 1 and from the radio value 4. A
// final 77 thus proves that the click did not write to it, as for TRAY, NOFRAME and FLAT.
TEST_F(ButtonTest, ClickOfEachKind) {
  struct Case {
    const char* name;
    BUTTONTYPE kind;
    int32_t x;  // the press point; the indicator square is at x 12..28
    Ev events;
    int32_t bound;  // after the click; 77 untouched
    bool checked;
  };
  const Case cases[] = {
      {"BTN3D notifies on press and release, leaves 0 bound",
       BUTTONTYPE_BTN3D,
       50,
       {"capture", "notify 9 1", "release", "notify 9 0"},
       0,
       false},
      {"SWITCH toggles on release", BUTTONTYPE_SWITCH, 50, {"capture", "release", "notify 9 1"}, 1, true},
      {"TRAY only notifies", BUTTONTYPE_TRAY, 50, {"notify 9 0"}, 77, false},
      {"CHECKBOX in the indicator takes the capture",
       BUTTONTYPE_CHECKBOX,
       15,
       {"capture", "release", "notify 9 1"},
       1,
       true},
      {"CHECKBOX on the caption toggles without capture",
       BUTTONTYPE_CHECKBOX,
       60,
       {"release", "notify 9 1"},
       1,
       true},
      {"RADIOBTN stores its value", BUTTONTYPE_RADIOBTN, 50, {"release", "notify 9 1"}, 4, true},
      {"NOFRAME only notifies", BUTTONTYPE_NOFRAME, 50, {"notify 9 0"}, 77, false},
      {"FLAT only notifies", BUTTONTYPE_FLAT, 50, {"notify 9 0"}, 77, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t var = 77;
    // Each kind is given the value 4, but only the radio row expects it in the variable; the
    // toggling kinds store 1.
    IButtonCtl* b = Place(MakeButtonCtl(host->Ctl(), 9, nullptr, c.kind, 4, u"Go", nullptr, false, false));
    b->BtnBindCheck(&var);
    if (c.kind == BUTTONTYPE_RADIOBTN) var = 77;  // binding read it as checked
    // The toggling kinds must start unchecked, or a single click would end at 0 instead of the
    // expected 1.
    b->BtnSetCheck(false);
    Take();
    Click(b, c.x, 30);
    EXPECT_EQ(Take(), c.events);
    EXPECT_EQ(var, c.bound);
    EXPECT_EQ(b->BtnGetCheck(), c.checked ? 1 : 0);
    // Each case gives up its button before the next one is made with the same id 9.
    b->CtlDetach();
    b->Release();
  }
  // Every packet set the arrow cursor.
  for (int32_t cur : wmgr.cursors) EXPECT_EQ(cur, 13);
}

// A focus-taking kind must set the focus once and drop it once per click, recorded as {true,
// false}; the others must not touch it. The click lands on the caption, so the CHECKBOX row also
// shows that focus does not depend on hitting the indicator.
TEST_F(ButtonTest, FocusFollowsTheKind) {
  const struct {
    BUTTONTYPE kind;
    bool takesFocus;
  } cases[] = {{BUTTONTYPE_BTN3D, true},    {BUTTONTYPE_SWITCH, false},  {BUTTONTYPE_TRAY, false},
               {BUTTONTYPE_CHECKBOX, true}, {BUTTONTYPE_RADIOBTN, true}, {BUTTONTYPE_NOFRAME, false},
               {BUTTONTYPE_FLAT, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The recorder lives for the whole test, so the calls of the previous kind have to go first.
    wmgr.focus.clear();
    IButtonCtl* b = Place(MakeButtonCtl(host->Ctl(), 9, nullptr, c.kind, 0, nullptr, nullptr, false, false));
    Click(b);
    EXPECT_EQ(wmgr.focus, (c.takesFocus ? std::vector<bool>{true, false} : std::vector<bool>{}));
    b->CtlDetach();
    b->Release();
  }
}

// Leaving the button with the mouse held down cancels the press. The switch ends up unchecked even
// though it was checked before the press: the earlier state is not restored, and the target is not
// told.
TEST_F(ButtonTest, DragOffSwitchClearsWithoutNotifying) {
  IButtonCtl* b =
      Place(MakeButtonCtl(host->Ctl(), 9, nullptr, BUTTONTYPE_SWITCH, 0, u"S", nullptr, false, false));
  b->BtnSetCheck(true);
  Mouse(b, MOUSE_LDOWN);
  Mouse(b, MOUSE_LDRAG, 60, 30);  // still inside
  EXPECT_EQ(b->BtnGetCheck(), 1);
  // Drops the "capture" of the press, so the comparison below covers only the drag that leaves.
  Take();
  // x 200 lies beyond the right edge at 109, while the earlier drag to 60 was inside and changed
  // nothing.
  Mouse(b, MOUSE_LDRAG, 200, 30);
  EXPECT_EQ(b->BtnGetCheck(), 0);
  EXPECT_EQ(Take(), Ev{"release"});
}

// The button is made with its end-dialog flag set, so it sends its id to the host as "end 9". The
// target must hear of the click before the host is told to end.
TEST_F(ButtonTest, EndDialogOrder) {
  struct Case {
    const char* name;
    BUTTONTYPE kind;
    int32_t press;
    Ev events;
  };
  const Case cases[] = {
      {"right press", BUTTONTYPE_FLAT, MOUSE_RDOWN, {"right 9", "end 9"}},
      {"right press on BTN3D", BUTTONTYPE_BTN3D, MOUSE_RDOWN, {"right 9", "end 9"}},
      {"left click", BUTTONTYPE_FLAT, MOUSE_LDOWN, {"notify 9 0", "end 9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IButtonCtl* b = Place(MakeButtonCtl(host->Ctl(), 9, nullptr, c.kind, 0, nullptr, nullptr, true, false));
    Take();
    Mouse(b, c.press);
    // A left click ends the dialog on the release, so it needs both halves. The right press acts
    // at once and gets no release here.
    if (c.press == MOUSE_LDOWN) Mouse(b, MOUSE_LUP);
    EXPECT_EQ(Take(), c.events);
    b->CtlDetach();
    b->Release();
  }
}

// Uses a switch with the end-dialog flag, so a release wrongly taken as a click would show up as
// both a notification and an "end 9".
TEST_F(ButtonTest, ReleaseWithoutPressAndLeave) {
  IButtonCtl* b =
      Place(MakeButtonCtl(host->Ctl(), 9, nullptr, BUTTONTYPE_SWITCH, 0, nullptr, nullptr, true, false));
  Mouse(b, MOUSE_LUP);
  EXPECT_EQ(Take(), Ev{}) << "a release without press does nothing";
  Mouse(b, MOUSE_LDOWN);
  Mouse(b, MOUSE_LEAVE);
  // Whatever the press and the leave logged is not under test; only the release that follows is.
  Take();
  Mouse(b, MOUSE_LUP);
  EXPECT_EQ(Take(), Ev{}) << "leaving the window forgets the press";
}

// A double click on BTN3D sends the on and off notifications at once and takes no capture. On
// SWITCH it acts as an ordinary press, which only captures and leaves the toggle to the release. A
// key sends the same on and off pair, but only if the button is key-active and has a target.
TEST_F(ButtonTest, DoubleClickAndKeys) {
  struct Case {
    const char* name;
    BUTTONTYPE kind;
    bool dbl, keyActive, notify;
    Ev events;
  };
  const Case cases[] = {
      {"double click on BTN3D", BUTTONTYPE_BTN3D, true, false, true, {"notify 9 1", "notify 9 0"}},
      // The second press of two quick clicks: the release toggles again.
      {"double click on SWITCH", BUTTONTYPE_SWITCH, true, false, true, {"capture"}},
      {"key when key-active", BUTTONTYPE_SWITCH, false, true, true, {"notify 9 1", "notify 9 0"}},
      {"key when not key-active", BUTTONTYPE_BTN3D, false, false, true, {}},
      {"key without notify target", BUTTONTYPE_BTN3D, false, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IButtonCtl* b = Place(MakeButtonCtl(host->Ctl(), 9, nullptr, c.kind, 0, nullptr, nullptr, false, false));
    // Place has already installed the target, so this row has to take it away again.
    if (!c.notify) b->CtlSetNotify(nullptr);
    b->BtnSetKeyActive(c.keyActive);
    // In the key rows CtlKey must answer false even where the key did trigger the notifications.
    if (c.dbl)
      Mouse(b, MOUSE_LDBLCLK);
    else
      EXPECT_FALSE(b->CtlKey(u' '));
    EXPECT_EQ(Take(), c.events);
    b->CtlDetach();
    b->Release();
  }
  // A key on a key-active button makes it a 3-D push button from then on.
  IButtonCtl* b =
      Place(MakeButtonCtl(host->Ctl(), 9, nullptr, BUTTONTYPE_SWITCH, 0, nullptr, nullptr, false, false));
  b->BtnSetKeyActive(true);
  b->CtlKey(u'a');
  // Removes the pair of notifications sent by the key itself.
  Take();
  Click(b);
  // The order gives the kind away: a SWITCH would log "capture", "release", "notify 9 1", whereas
  // here the first notification comes before the release.
  EXPECT_EQ(Take(), (Ev{"capture", "notify 9 1", "release", "notify 9 0"}));
}

// The shared variable holds the value of the checked button. The three buttons carry the values 1
// to 3 and it starts at 1, so the first is checked; clicking the third stores 3, which unchecks
// the first without any direct call to it.
TEST_F(ButtonTest, RadioGroupSharesOneVariable) {
  int32_t var = 1;
  IButtonCtl* r[3];
  for (int32_t i = 0; i < 3; ++i) {
    r[i] = Place(
        MakeButtonCtl(host->Ctl(), 20 + i, nullptr, BUTTONTYPE_RADIOBTN, i + 1, u"r", nullptr, false, false));
    r[i]->BtnBindCheck(&var);
    r[i]->CtlDraw();
  }
  // A sibling of another class is left alone.
  IButtonCtl* other =
      Place(MakeButtonCtl(host->Ctl(), 30, nullptr, BUTTONTYPE_SWITCH, 2, u"s", nullptr, false, false));
  // This button is not bound to the variable and carries the value 2, so neither the click nor the
  // stored 3 may clear its check.
  other->BtnSetCheck(true);
  EXPECT_EQ(r[0]->BtnGetCheck(), 1);
  Click(r[2]);
  EXPECT_EQ(var, 3);
  EXPECT_EQ(r[0]->BtnGetCheck(), 0);
  EXPECT_EQ(r[1]->BtnGetCheck(), 0);
  EXPECT_EQ(r[2]->BtnGetCheck(), 1);
  EXPECT_EQ(other->BtnGetCheck(), 1);
}

// The caption is centred in both directions. Across, 10 + (109 - 12 - 10) / 2 is 10 + 43 = 53 with
// the half dropped; down, 43 - (43 - 12 - 20) / 2 - 2 is 43 - 5 - 2 = 36. Kinds with an indicator
// start the caption at 30 instead, just right of the square. A checked caption replaces the normal
// one only if it is not empty.
TEST_F(ButtonTest, Paint) {
  struct Case {
    const char* name;
    BUTTONTYPE kind;
    bool checked;
    const char16_t* caption2;
    std::vector<int32_t> frames;
    const char16_t* text;
    int32_t textX;
    std::vector<uint32_t> images;
  };
  // The outer rectangle is {10, 20, 109, 43}; "Go" is 12 x 12 here.
  const Case cases[] = {
      {"BTN3D", BUTTONTYPE_BTN3D, false, nullptr, {4}, u"Go", 10 + (109 - 12 - 10) / 2, {}},
      {"BTN3D checked", BUTTONTYPE_BTN3D, true, nullptr, {5}, u"Go", 53, {}},
      {"SWITCH checked caption", BUTTONTYPE_SWITCH, true, u"On", {5}, u"On", 53, {}},
      {"empty checked caption", BUTTONTYPE_SWITCH, true, u"", {5}, u"Go", 53, {}},
      {"TRAY", BUTTONTYPE_TRAY, false, nullptr, {5}, u"Go", 53, {}},
      {"CHECKBOX", BUTTONTYPE_CHECKBOX, false, nullptr, {}, u"Go", 30, {8}},
      {"CHECKBOX checked", BUTTONTYPE_CHECKBOX, true, nullptr, {}, u"Go", 30, {9}},
      {"RADIOBTN unbound", BUTTONTYPE_RADIOBTN, true, nullptr, {}, u"Go", 30, {11}},
      {"NOFRAME", BUTTONTYPE_NOFRAME, false, nullptr, {}, u"Go", 53, {}},
      {"FLAT", BUTTONTYPE_FLAT, false, nullptr, {1}, u"Go", 53, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IButtonCtl* b = Place(MakeButtonCtl(host->Ctl(), 9, nullptr, c.kind, 0, u"Go", c.caption2, false, false));
    // Checked first, because the expected coordinates below are all worked out from this
    // rectangle.
    EXPECT_EQ(*b->CtlGetRect(), (RECT{10, 20, 109, 43}));
    b->BtnSetCheck(c.checked);
    // Setters can repaint by themselves, so earlier output is dropped and the single text expected
    // below is the one from CtlDraw.
    draw.Clear();
    rsc.asked.clear();
    // The target counts across all cases, so the test compares the difference and not the total.
    const int before = target.ownerDraws;
    b->CtlDraw();
    EXPECT_EQ(draw.frames, c.frames);
    ASSERT_EQ(draw.texts.size(), 1u);
    EXPECT_EQ(draw.texts[0], c.text);
    EXPECT_EQ(draw.textX[0], c.textX);
    EXPECT_EQ(draw.textY[0], 43 - (43 - 12 - 20) / 2 - 2);
    EXPECT_EQ(rsc.asked, c.images);
    if (!c.images.empty()) {
      // The image sits 2 right of the left edge and is centred for a height of 16: 20 + (23 - 16)
      // / 2 = 20 + 3 = 23.
      EXPECT_EQ(draw.images[0], (std::pair<int32_t, int32_t>(12, 20 + (23 - 16) / 2)));
    }
    // Each paint sends the target exactly one owner-draw message, whatever the kind.
    EXPECT_EQ(target.ownerDraws, before + 1);
    b->CtlDetach();
    b->Release();
  }
}

// A button without a rectangle and a hidden one must both paint nothing. In between, a key-active
// button gets two nested rings, inset by 2 and by 3 from {10, 20, 109, 43}: 10 + 2 = 12 and 109 -
// 2 = 107 for the outer one.
TEST_F(ButtonTest, PaintKeyRingAndNothingUnlocated) {
  IButtonCtl* b = MakeButtonCtl(host->Ctl(), 9, nullptr, BUTTONTYPE_BTN3D, 0, u"Go", nullptr, false, false);
  draw.Clear();
  b->CtlDraw();
  EXPECT_TRUE(draw.texts.empty()) << "not located yet";
  Place(b);
  b->BtnSetKeyActive(true);
  draw.Clear();
  b->CtlDraw();
  EXPECT_EQ(draw.rings, (std::vector<RECT>{{12, 22, 107, 41}, {13, 23, 106, 40}}));
  b->CtlShow(false);
  draw.Clear();
  b->CtlDraw();
  EXPECT_TRUE(draw.texts.empty()) << "hidden";
}

// Captions hold at most BTN_CAPTION_MAX - 1 = 259 characters, and longer text is cut, not refused.
// The rows step into the 300-character string: skipping 41 leaves exactly 259, skipping 42 leaves
// 258.
TEST_F(ButtonTest, CaptionsAreBounded) {
  const std::u16string longText(300, u'x');
  struct Case {
    const char* name;
    const char16_t* text;
    size_t drawn;
  };
  const Case cases[] = {
      {"over-long is cut to 259", longText.c_str(), BTN_CAPTION_MAX - 1},
      {"259 fit", longText.c_str() + 41, BTN_CAPTION_MAX - 1},
      {"258 fit", longText.c_str() + 42, 258},
      {"null is empty", nullptr, 0},
  };
  IButtonCtl* b =
      Place(MakeButtonCtl(host->Ctl(), 9, nullptr, BUTTONTYPE_BTN3D, 0, nullptr, nullptr, false, false));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draw.Clear();
    // No CtlDraw follows, so the length is read from the repaint that the setter does itself.
    b->BtnSetText(c.text);
    EXPECT_EQ(draw.texts.empty() ? 0u : draw.texts[0].size(), c.drawn);
    // The second caption is drawn only while the button is checked, so the check has to be set
    // before testing it.
    b->BtnSetCheck(true);
    draw.Clear();
    b->BtnSetText2(c.text);
    EXPECT_EQ(draw.texts.empty() ? 0u : draw.texts[0].size(), c.drawn);
    // Back to unchecked with no second caption, so that the next row's BtnSetText is again the one
    // that shows.
    b->BtnSetText2(nullptr);
    b->BtnSetCheck(false);
  }
}

// Unlike the general CHECKBOX kind, this one toggles on the press. The release repeats the same
// state and then ends the dialog. The two rounds take the variable from 0 to 1 and back to 0.
TEST_F(ButtonTest, StyledCheckBoxNotifiesTheNewStateTwice) {
  int32_t var = 0;
  IButtonCtl* b = Place(MakeCheckBox(host->Ctl(), 9, nullptr, true, false, u"Box"));
  b->BtnBindCheck(&var);
  for (int32_t expect : {1, 0}) {
    SCOPED_TRACE(expect);
    Mouse(b, MOUSE_LDOWN);
    const std::string n = "notify 9 " + std::to_string(expect);
    EXPECT_EQ(Take(), (Ev{"capture", n}));
    EXPECT_EQ(var, expect);
    Mouse(b, MOUSE_LUP);
    EXPECT_EQ(Take(), (Ev{"release", n, "end 9"}));
    EXPECT_EQ(b->BtnGetCheck(), expect);
  }
  // Changed behind the button's back: BtnGetCheck must follow the variable without a new binding
  // or a click.
  var = 1;
  EXPECT_EQ(b->BtnGetCheck(), 1) << "answers the bound variable";
  style.calls.clear();
  draw.Clear();
  b->BtnBindCheck(&var);
  b->CtlDraw();
  // The list holds a single paint sequence although a binding came after the clear, so binding
  // does not paint by itself.
  EXPECT_EQ(style.calls, (Ev{"begin 2", "back 4", "image 1 4", "text 1 4", "outline 4", "border 4"}));
  // Only the last request counts here, because the clicks above may have painted and asked for
  // images too.
  EXPECT_EQ(rsc.asked.back(), 1503u);
  EXPECT_EQ(draw.saves, 1);
}

// Whether the button paints as checked comes from comparing the bound variable with its own value,
// here 5. Without a variable a click still notifies, but the next paint is unchecked and asks for
// image 1504 instead of 1505.
TEST_F(ButtonTest, StyledRadioButton) {
  struct Case {
    const char* name;
    bool bind;
    Ev paints;  // the image call of the paint after the click
  };
  const Case cases[] = {
      {"bound paints checked", true, {"image 1 4"}},
      {"unbound paints unchecked", false, {"image 0 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t var = 0;
    IButtonCtl* b = Place(MakeRadioButton(host->Ctl(), 9, nullptr, 5, false, false));
    if (c.bind) b->BtnBindCheck(&var);
    // Placing the button may already have sent change messages, so only the growth during the
    // click is tested.
    const int changed = host->changed;
    Take();
    Click(b);
    EXPECT_EQ(Take(), (Ev{"capture", "notify 9 1", "release", "notify 9 0"}));
    EXPECT_EQ(var, c.bind ? 5 : 0);
    EXPECT_GT(host->changed, changed) << "the group repaints";
    style.calls.clear();
    rsc.asked.clear();
    b->CtlDraw();
    ASSERT_GE(style.calls.size(), 3u);
    // Index 2 is the image call, after the bar's begin and the background; the size check above
    // guards the access.
    EXPECT_EQ(Ev{style.calls[2]}, c.paints);
    EXPECT_EQ(rsc.asked, (std::vector<uint32_t>{c.bind ? 1505u : 1504u}));
    b->CtlDetach();
    b->Release();
  }
}

// The steps run on one button and build on each other. The background state is 0 at rest, 1 with
// the pointer over the button and 2 while pressed. Only the leave packet drops it from 1 to 0;
// releasing outside the rectangle does not.
TEST_F(ButtonTest, StyledPushButtonStates) {
  IButtonCtl* b = Place(MakePushButton(host->Ctl(), 9, nullptr, u"OK", true, false));
  struct Step {
    int32_t kind;
    Ev events;
    const char* back;  // the state painted after the step
  };
  const Step steps[] = {
      {MOUSE_MOVE, {}, "back 1"},
      {MOUSE_LDOWN, {"capture", "notify 9 1"}, "back 2"},
      {MOUSE_LUP, {"release", "notify 9 0", "end 9"}, "back 1"},
      {MOUSE_LEAVE, {}, "back 0"},
      {MOUSE_LUP, {"release", "notify 9 0", "end 9"}, "back 0"},  // a release always notifies
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.kind);
    // Releases are sent at x 300, outside the button, to show that they notify and end the dialog
    // there as well.
    Mouse(b, s.kind, s.kind == MOUSE_LUP ? 300 : 50, 30);
    EXPECT_EQ(Take(), s.events);
    // Cleared after the mouse packet, so the first two calls belong to the paint on the next line.
    style.calls.clear();
    b->CtlDraw();
    ASSERT_GE(style.calls.size(), 2u);
    EXPECT_EQ(style.calls[0], "begin 4");
    EXPECT_EQ(style.calls[1], s.back);
  }
  b->BtnSetCheck(true);
  EXPECT_EQ(b->BtnGetCheck(), 1);
}

// The four factories must agree on the basics: the same control type, the given parent, and one
// reference that belongs to the caller.
TEST_F(ButtonTest, CommonAnswers) {
  IButtonCtl* made[] = {
      MakeButtonCtl(host->Ctl(), 1, nullptr, BUTTONTYPE_TRAY, 0, nullptr, nullptr, false, false),
      MakeCheckBox(host->Ctl(), 2, nullptr, false, false, nullptr),
      MakePushButton(host->Ctl(), 3, nullptr, nullptr, false, false),
      MakeRadioButton(host->Ctl(), 4, nullptr, 1, false, false),
  };
  for (IButtonCtl* b : made) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->DbOType(), CTLTYPE_BUTTON);
    EXPECT_EQ(b->DbParent(), host->Ctl());
    EXPECT_EQ(b->RefCount(), 1);
    EXPECT_EQ(b->Msg(0x7000, 1), nullptr) << "unknown ids answer 0";
    b->BtnBindCheck(nullptr);  // ignored
  }
  // A kind value outside the known ones makes no button at all; the factory answers null and does
  // not fall back to some default kind.
  EXPECT_EQ(
      MakeButtonCtl(host->Ctl(), 5, nullptr, static_cast<BUTTONTYPE>(8), 0, nullptr, nullptr, false, false),
      nullptr);
}

class ButtonTemplateTest : public ButtonTest {
 protected:
  void SetUp() override {
    ButtonTest::SetUp();
    mgr = MakeMakeMgr();
    ASSERT_NE(mgr, nullptr);
  }
  // GoogleTest runs this even after a fatal failure in SetUp, when the maker may still be null.
  // The maker is released before the base fixture shuts the system down.
  void TearDown() override {
    if (mgr) mgr->Release();
    ButtonTest::TearDown();
  }
  IMObject* mgr = nullptr;
};

// Each line is turned into a button and clicked, so the events show which kind was made and how
// its last token was read: ENDDLG adds the "end" event. In the row with a second string, CHECKBOX
// takes the empty string as its flags, so the ENDDLG after it has no effect and no "end 5"
// appears. Malformed lines must give null, not a half-built button.
TEST_F(ButtonTemplateTest, Lines) {
  struct Case {
    const char* name;
    const char16_t* line;
    bool made;
    uint32_t id;
    Ev click;  // events of a left click at the caption
  };
  const Case cases[] = {
      {"BTN3D",
       u"BUTTON,3170,PARENT,308,430,80,24,0,BTN3D,\"Undefined\",\"\",NONE",
       true,
       3170,
       {"capture", "notify 3170 1", "release", "notify 3170 0"}},
      {"BUTTON of kind RADIOBTN reads a value",
       u"BUTTON,12,PARENT,0,0,80,24,0,RADIOBTN,7,\"R\",\"\",ENDDLG",
       true,
       12,
       {"release", "notify 12 1", "end 12"}},
      {"BUTTON kind in lower case",
       u"BUTTON,13,PARENT,0,0,80,24,0,flat,\"F\",\"\",NONE",
       true,
       13,
       {"notify 13 0"}},
      {"RADIOBTN",
       u"RADIOBTN,812,PARENT,200,230,100,24,0,0,\"Portrait\",\"\",NONE",
       true,
       812,
       {"capture", "notify 812 1", "release", "notify 812 0"}},
      {"PUSHBUTTON with ENDDLG",
       u"PUSHBUTTON,899,PARENT,400,370,50,24,0,\"Cancel\",ENDDLG",
       true,
       899,
       {"capture", "notify 899 1", "release", "notify 899 0", "end 899"}},
      {"CHECKBOX with a second string takes it as the flags",
       u"CHECKBOX,5,PARENT,0,0,80,24,0,\"Box\",\"\",ENDDLG",
       true,
       5,
       {"capture", "notify 5 1", "release", "notify 5 1"}},
      {"CHECKBOX with ENDDLG",
       u"CHECKBOX,6,PARENT,0,0,80,24,0,\"Box\",ENDDLG",
       true,
       6,
       {"capture", "notify 6 1", "release", "notify 6 1", "end 6"}},
      {"unknown kind", u"BUTTON,1,PARENT,0,0,80,24,0,ROUND,\"a\",\"\",NONE", false, 0, {}},
      {"missing checked caption", u"BUTTON,1,PARENT,0,0,80,24,0,BTN3D,\"a\",NONE", false, 0, {}},
      {"unquoted caption", u"PUSHBUTTON,1,PARENT,0,0,80,24,0,Cancel,NONE", false, 0, {}},
      {"no flags token", u"PUSHBUTTON,1,PARENT,0,0,80,24,0,\"Cancel\"", false, 0, {}},
      {"missing radio value", u"RADIOBTN,1,PARENT,0,0,80,24,0,\"a\",\"\",NONE", false, 0, {}},
      {"bad location", u"CHECKBOX,1,NOWHERE,0,0,80,24,0,\"a\",NONE", false, 0, {}},
      {"missing id", u"CHECKBOX", false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The parser gets a complete template, so the line under test is followed by an END line.
    const std::u16string text = std::u16string(c.line) + u"\nEND\n";
    MSGS_MakeFromTemplate r{host->Ctl(), text.c_str()};
    auto* b = static_cast<IButtonCtl*>(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
    EXPECT_EQ(b != nullptr, c.made);
    // The rejected lines are done here, as there is no button to click or release.
    if (!b) continue;
    EXPECT_EQ(b->DbOType(), CTLTYPE_BUTTON);
    EXPECT_EQ(b->DbId(), c.id);
    // Replaces the location from the template, such as 308,430 in the first row, so that the click
    // at (60, 30) falls on the caption. It also installs the target that logs the notifications.
    Place(b);
    Take();
    Click(b, 60, 30);
    EXPECT_EQ(Take(), c.click);
    b->CtlDetach();
    b->Release();
  }
}

}  // namespace

}  // namespace button_test
