// The display controls: label painting (group title box, frame, wrap),
// the styled label's and group box's paint requests, the icon's click rules
// in both modes, the image view, and their template lines.
#include <memory>
#include <string>
#include <vector>

#include "ControlTestUtil.h"
#include "controls/LabelImpl.h"
#include "tarnw/UIStyleMgr.h"

namespace label_test {

namespace {

// A drawing interface that measures 6 x 12 per character and logs calls.
class Draw : public IMObject {
 public:
  // Only requests that leave a mark are logged, so the expected lists hold the painting order
  // alone. Measuring text answers with a size and adds no entry, and a message without a case
  // gives null and is dropped unseen.
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DrawTextExtent:
        return ctltest::TextExtent6x12(mp);
      case MSG_DrawFillRect:
        log.push_back("fill " + Rect(reinterpret_cast<const RECT*>(mp)));
        return nullptr;
      case MSG_DrawFrame3D: {
        const auto* f = reinterpret_cast<const MSGS_DrawFrame3D*>(mp);
        log.push_back("frame" + std::to_string(f->style) + " " + Rect(f->rect));
        return nullptr;
      }
      case MSG_DrawText: {
        // The entry holds the position, not the string, so the text shows in the log only through
        // what its measured width does to other requests.
        const auto* t = reinterpret_cast<const MSGS_DrawText*>(mp);
        log.push_back("text " + std::to_string(t->x) + "," + std::to_string(t->y));
        return nullptr;
      }
      case MSG_DrawTextRun:
        log.push_back("run " + Rect(reinterpret_cast<const MSGS_DrawTextRun*>(mp)->rect));
        return nullptr;
      case MSG_DrawImage: {
        const auto* d = reinterpret_cast<const MSGS_DrawImage*>(mp);
        log.push_back("image " + std::to_string(d->x) + "," + std::to_string(d->y));
        return nullptr;
      }
      case MSG_DrawStockGlyph:
      case MSG_DrawStockGlyphBlend:
        log.push_back(idMsg == MSG_DrawStockGlyph ? "glyph" : "blend");
        return nullptr;
    }
    return nullptr;
  }
  // Gives left, top, right, bottom. The edges count as part of the rectangle: a 10 x 6 image at
  // 10,20 is framed as 10,20,19,25 in ImagesAreCopiedAndCentred.
  static std::string Rect(const RECT* r) {
    return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
           std::to_string(r->bottom);
  }
  std::vector<std::string> log;
};

// The UI-style manager: the paint requests in order.
class Styles : public IMObject {
 public:
  // These requests land in a different log from the drawing interface's, so a test can tell which
  // of the two a control painted through.
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_UIStyleBeginBar:
        log.push_back("begin " + std::to_string(reinterpret_cast<const MSGS_UIStyleBeginBar*>(mp)->element));
        break;
      case MSG_UIStyleLayerBack:
        log.push_back("back " + std::to_string(mp));
        break;
      case MSG_UIStyleText: {
        // State and alignment are logged without the string, so "text 1 3" means state 1,
        // alignment 3.
        const auto* r = reinterpret_cast<const MSGS_UIStyleItem*>(mp);
        log.push_back("text " + std::to_string(r->state) + " " + std::to_string(r->align));
        break;
      }
      case MSG_UIStyleSetTextColor:
        log.push_back("colour " + std::to_string(mp));
        break;
      case MSG_UIStyleLayerBorder:
        log.push_back("outline " + std::to_string(mp));
        break;
      case MSG_UIStyleLayerOverlay:
        log.push_back("border " + std::to_string(mp));
        break;
      case MSG_UIStyleTab:
      case MSG_UIStyleGroupTitled: {
        // Both messages are read through the same structure; the prefix chosen below keeps them
        // apart in the log.
        const auto* r = reinterpret_cast<const MSGS_UIStyleTab*>(mp);
        // A null title becomes an empty one, because a string can't be built from a null pointer.
        std::u16string t = r->text ? r->text : u"";
        // Each 16-bit character is cut to a char, which keeps ASCII titles intact but would mangle
        // others.
        log.push_back((idMsg == MSG_UIStyleTab ? "tab " : "group ") + std::string(t.begin(), t.end()));
        break;
      }
    }
    return nullptr;
  }
  std::vector<std::string> log;
};

// Stands in for the receiver of a button's notices and keeps the state of each in order, so a test
// can check both how many came and what they said.
class Target : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_BtnNotify) states.push_back(reinterpret_cast<const MSGS_BtnNotify*>(mp)->state);
    return nullptr;
  }
  std::vector<int> states;
};

// A child that logs when it is painted.
class Child : public CControl {
 public:
  // The log is borrowed, not copied: a test passes the log its parent control paints into, so that
  // "child" appears at its true place among the parent's requests.
  Child(IControl* parent, std::vector<std::string>* log) : CControl(parent, 77), m_log(log) {}
  void* Msg(MSGDISPATCH) override {
    // Logged before the base class handles the message, so the entry comes ahead of anything the
    // base might draw.
    if (idMsg == MSG_CtlDraw) m_log->push_back("child");
    MSGFWDBASE(CControl);
  }

 private:
  std::vector<std::string>* m_log;
};

class LabelTest : public ctltest::WindowFixture<ctltest::Recorder, Styles, Draw> {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // An unusual colour number, so that a label reporting 33 can only have taken it from the
    // parent. It must be set before the labels are made and asked.
    win.Ctl()->CtlSetBkColor(33);
  }
  // Gives each control the same area, 100 x 60 with its corner at 10,20, on which the coordinates
  // in the expected logs rest. Returning the pointer lets a test make and place a control in one
  // line.
  template <class T>
  T* Place(T* c) {
    EXPECT_NE(c, nullptr);
    RECT r{10, 20, 109, 79};
    c->CtlResize(&r);
    return c;
  }
  void Mouse(IControl* c, int32_t kind) {
    // The point 50,50 lies inside the rectangle set by Place, so each event counts as being over
    // the control, whatever its kind.
    MOUSEPKT p{kind, 50, 50, 0, c, win.Ctl(), 0, 50, 50};
    c->CtlMouse(&p);
  }
};

// Checks the exact requests and their order for each combination of flags. A plain label fills
// before its child paints; a group lets the child paint first, then draws the frame and clears a
// gap in it for the title.
TEST_F(LabelTest, PlainLabelPainting) {
  struct Case {
    const char* name;
    const char16_t* text;
    bool group, frame, wrap;
    std::vector<std::string> log;
  };
  // "abc" measures 18 x 12. The group's gap starts at 10 + 6 = 16 and ends at 16 + 18 + 4 = 38;
  // with an empty title it still spans 16 to 20. The frame's top is 20 + 9 = 29, and the text's y
  // is 20 + 5 + 12 = 37. The wrapped run is inset by 2 at the left, right and bottom and by 5 at
  // the top.
  const Case cases[] = {
      {"plain", u"abc", false, false, false, {"fill 10,20,109,79", "child", "text 16,37"}},
      {"group",
       u"abc",
       true,
       false,
       false,
       {"child", "frame3 10,29,109,79", "fill 16,25,38,37", "text 18,37"}},
      {"group with an empty title still covers the frame line",
       u"",
       true,
       false,
       false,
       {"child", "frame3 10,29,109,79", "fill 16,25,20,37"}},
      {"framed and wrapped",
       u"abc",
       false,
       true,
       true,
       {"fill 10,20,109,79", "child", "frame8 10,20,109,79", "run 12,25,107,77"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ILabelCtl* l = Place(MakeLabelCtl(win.Ctl(), 3, nullptr, c.text, c.group, c.frame, c.wrap));
    Child child(l, &draw.log);
    RECT r{10, 20, 109, 79};
    child.Ctl()->CtlResize(&r);
    // Placing the label and the child may already have painted, so the log is emptied to leave
    // just the requests of the one draw below.
    draw.log.clear();
    l->CtlDraw();
    EXPECT_EQ(draw.log, c.log);
    EXPECT_EQ(l->CtlGetBkColor(), 33u) << "the parent's background";
    // The child lives on the stack and outlasts the label, so it is taken off its parent before
    // the label is released.
    child.Ctl()->CtlDetach();
    l->Release();
  }
}

TEST_F(LabelTest, SetTextRepaintsLabelsButNotTheGroupBox) {
  struct Case {
    const char* name;
    // Lambdas that capture nothing convert to this plain function pointer, which lets one loop run
    // over three makers with different parameters.
    ILabelCtl* (*make)(IControl*);
    bool repaints;
  };
  const Case cases[] = {
      {"label", [](IControl* p) { return MakeLabelCtl(p, 1, nullptr, u"x", false, false, false); }, true},
      {"styled label", [](IControl* p) { return MakeLabelCtl2(p, 1, nullptr, u"x", false, false); }, true},
      {"group box", [](IControl* p) { return MakeGroupBox(p, 1, nullptr, u"x"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ILabelCtl* l = Place(c.make(win.Ctl()));
    draw.log.clear();
    style.log.clear();
    l->LblSetText(u"new title");
    EXPECT_EQ(std::u16string(l->LblGetText()), u"new title");
    // A repaint may show in either log, as the plain label draws directly and the styled one
    // through the style manager. Both must be empty for the group box.
    EXPECT_EQ(!draw.log.empty() || !style.log.empty(), c.repaints);
    // The flags never repaint.
    draw.log.clear();
    style.log.clear();
    l->LblSetFrame(true);
    l->LblSetWrap(true);
    EXPECT_TRUE(draw.log.empty() && style.log.empty());
    l->Release();
  }
}

TEST_F(LabelTest, StyledLabelAndGroupBoxPaintThroughTheStyle) {
  ILabelCtl* l = Place(MakeLabelCtl2(win.Ctl(), 3, nullptr, u"Alert", true, true));
  // This child writes to the style log, since the styled label's requests go there. It paints
  // last, after the border, where the plain framed label paints its child before the frame.
  Child child(l, &style.log);
  RECT r{10, 20, 109, 79};
  child.Ctl()->CtlResize(&r);
  l->CtlDraw();
  EXPECT_EQ(style.log, (std::vector<std::string>{"begin 2", "back 4", "colour 0", "text 1 3", "colour 0",
                                                 "outline 4", "border 4", "child"}));
  child.Ctl()->CtlDetach();
  style.log.clear();
  ILabelCtl* g = Place(MakeGroupBox(win.Ctl(), 4, nullptr, u"Right button:"));
  g->CtlDraw();
  // The group box makes one request that carries its title, with no separate background, text or
  // border.
  EXPECT_EQ(style.log, std::vector<std::string>{"group Right button:"});
}

// Replays a series of mouse events on a fresh icon and checks the final state, the on flag and
// every notice sent. A momentary icon sends a single 1 for a press and release; a switch sends 1
// or 0 on each press.
TEST_F(LabelTest, IconClickRules) {
  struct Case {
    const char* name;
    bool switchMode;
    std::vector<int32_t> kinds;
    int32_t state;
    bool on;
    std::vector<int> notified;
  };
  // In "switch off" the first press turns the icon on and sends 1, the leave changes nothing while
  // it is on, and the second press turns it off and sends 0. It ends in state 1, not 0.
  const Case cases[] = {
      {"momentary click", false, {MOUSE_MOVE, MOUSE_LDOWN, MOUSE_LUP}, 0, false, {1}},
      {"momentary leave", false, {MOUSE_MOVE, MOUSE_LEAVE}, 0, false, {}},
      {"switch on", true, {MOUSE_LDOWN}, 2, true, {1}},
      {"switched on ignores hover and leave",
       true,
       {MOUSE_LDOWN, MOUSE_LUP, MOUSE_MOVE, MOUSE_LEAVE},
       2,
       true,
       {1}},
      {"switch off", true, {MOUSE_LDOWN, MOUSE_LEAVE, MOUSE_LDOWN}, 1, false, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target target;
    IButtonCtl* b = Place(MakeIconCtl(win.Ctl(), 8, nullptr, nullptr, c.switchMode));
    b->CtlSetNotify(&target);
    for (int32_t k : c.kinds) Mouse(b, k);
    // The cast goes through the common base and is not checked at run time. It holds because
    // MakeIconCtl made the object.
    auto* icon = static_cast<CIconCtl*>(static_cast<IMObject*>(b));
    EXPECT_EQ(icon->State(), c.state);
    EXPECT_EQ(icon->On(), c.on);
    EXPECT_EQ(target.states, c.notified);
    EXPECT_EQ(b->DbOType(), CTLTYPE_ICON);
    // Released while the target still exists, since the icon was given a plain pointer to it.
    b->Release();
  }
}

TEST_F(LabelTest, ImagesAreCopiedAndCentred) {
  MRef<IImage> img(MakeImage(10, 6));
  IButtonCtl* icon = Place(MakeIconCtl(win.Ctl(), 8, nullptr, u"", false));
  draw.log.clear();
  icon->CtlDraw();
  EXPECT_EQ(draw.log, std::vector<std::string>{}) << "no image: only the style's face";
  icon->BtnSetImage(img.get());
  draw.log.clear();
  icon->CtlDraw();
  // Centred in the 100 x 60 area: x is 10 + (100 - 10) / 2 = 55 and y is 20 + (60 - 6) / 2 = 47.
  EXPECT_EQ(draw.log, std::vector<std::string>{"image 55,47"});
  icon->BtnSetImage(nullptr);  // keeps the image it has
  EXPECT_NE(static_cast<CIconCtl*>(static_cast<IMObject*>(icon))->Image(), nullptr);

  IButtonCtl* view = Place(MakeImageCtl(win.Ctl(), 9, nullptr, u"", true, true));
  draw.log.clear();
  view->CtlDraw();
  EXPECT_TRUE(draw.log.empty()) << "an empty path paints nothing";
  // Setting an image repaints at once: the log checked below fills without another call to
  // CtlDraw. The image view puts the image at its corner, 10,20, where the icon centres it.
  view->BtnSetImage(img.get());
  EXPECT_NE(static_cast<CImageCtl*>(static_cast<IMObject*>(view))->Image(), img.get()) << "a copy";
  EXPECT_EQ(draw.log, (std::vector<std::string>{"image 10,20", "glyph", "blend"}));
  IButtonCtl* framed = Place(MakeImageCtl(win.Ctl(), 10, nullptr, u"/no/such/image.png", true, false));
  draw.log.clear();
  framed->CtlDraw();
  EXPECT_TRUE(draw.log.empty()) << "a path that cannot be loaded leaves no image";
  framed->BtnSetImage(img.get());
  EXPECT_EQ(draw.log, (std::vector<std::string>{"image 10,20", "frame5 10,20,19,25"}));
}

// Each row gives one template line and the type that must come out of it. LABEL2 without its last
// word, GROUPBOX without a title and ICON without a mode make nothing.
TEST_F(LabelTest, TemplateLines) {
  IMObject* mgr = MakeMakeMgr();
  ASSERT_NE(mgr, nullptr);
  struct Case {
    const char16_t* text;
    uint32_t type;  // 0: nothing made
    const char16_t* label;
  };
  const Case cases[] = {
      {u"LABEL2,510,PARENT,20,34,-20,-44,0,\"Alert message\",WRAP\nEND", CTLTYPE_LABEL, u"Alert message"},
      {u"LABEL2,510,PARENT,20,34,-20,-44,0,\"Alert message\"\nEND", 0, nullptr},
      {u"GROUPBOX,710,PARENT,10,25,150,90,0,\"Right button:\"\nEND", CTLTYPE_LABEL, u"Right button:"},
      {u"GROUPBOX,710,PARENT,10,25,150,90,0\nEND", 0, nullptr},
      {u"LABEL,5,PARENT,1,1,10,10,0,\"t\",GROUPFRAME\nEND", CTLTYPE_LABEL, u"t"},
      {u"IMAGE,500,PARENT,20,54,64,64,0,\"\",ROUNDED\nEND", CTLTYPE_LABEL, nullptr},
      {u"ICON,501,PARENT,20,54,24,24,0,\"\",SWITCH\nEND", CTLTYPE_ICON, nullptr},
      {u"ICON,501,PARENT,20,54,24,24,0,\"\"\nEND", 0, nullptr},
  };
  for (const Case& c : cases) {
    // Names the case by the first 12 characters of its line; every text in the table is longer
    // than that.
    SCOPED_TRACE(std::string(c.text, c.text + 12));
    MSGS_MakeFromTemplate r{win.Ctl(), c.text};
    auto* made = static_cast<IControl*>(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
    // A null result counts as type 0, so lines that must fail go through the same comparison.
    EXPECT_EQ(made ? made->DbOType() : 0u, c.type);
    // An IMAGE line also reports CTLTYPE_LABEL, so the type does not tell whether there is text to
    // ask for. A null label in the table skips the cast to ILabelCtl.
    if (made && c.label) {
      EXPECT_EQ(std::u16string(static_cast<ILabelCtl*>(made)->LblGetText()), std::u16string(c.label));
    }
  }
  mgr->Release();
}

}  // namespace

}  // namespace label_test
