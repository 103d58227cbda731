// The control factory: registration and the template interpreter, with two
// template factories of the test's own ("TCTL" a control line with a caption
// and flags, "TDLG" a dialog made without parent) beside the framework's.
#include <string>

#include "ControlTestUtil.h"
#include "controls/MakeMgrImpl.h"

namespace template_test {

namespace {

using ctltest::FakeWindow;
using ctltest::SystemFixture;

int g_live = 0;  // test controls alive

class TestCtl : public CControl {
 public:
  TestCtl(IControl* parent, uint32_t id, const char16_t* caption) : CControl(parent, id), caption(caption) {
    ++g_live;
  }
  ~TestCtl() override { --g_live; }
  bool EndsDialog() const { return m_fEndDlg; }
  bool IsDefault() const { return m_fDefault; }
  std::u16string caption;
};

class TestDlg : public ctltest::TypedControl {
 public:
  explicit TestDlg(uint32_t id) : TypedControl(nullptr, id, CTLTYPE_DIALOG) { ++g_live; }
  ~TestDlg() override { --g_live; }
};

IControl* MakeTestCtl(const char16_t** cursor, IControl** parent) {
  int32_t id = 0;
  CTRLLOC loc{};
  const char16_t* p = *cursor;
  char16_t caption[SVC_MAX_TOKEN];
  if (!MakeScanHead(&p, &id, &loc)) return nullptr;
  if (!GPObj<IServices>(hServices)->SvcScanQuoted(&p, caption, nullptr)) return nullptr;
  static const char16_t* const kWords[] = {u"ENDDLG", u"DEFAULT"};
  const uint32_t flags = MakeScanFlags(&p, kWords, 2);
  auto* c = new TestCtl(*parent, static_cast<uint32_t>(id), caption);
  c->Ctl()->CtlSetLoc(&loc);
  MakeApplyFlags(c->Ctl(), flags);
  *cursor = p;
  return c->Ctl();
}

IControl* MakeTestDlg(const char16_t** cursor, IControl** /*parent*/) {
  int32_t id = 0;
  if (!GPObj<IServices>(hServices)->SvcScanInt(cursor, &id, nullptr)) return nullptr;
  return (new TestDlg(static_cast<uint32_t>(id)))->Ctl();
}

class TemplateTest : public SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    mgr = MakeMakeMgr();
    ASSERT_NE(mgr, nullptr);
    Register(0x1100, u"TCTL", MakeTestCtl);
    Register(0x1101, u"TDLG", MakeTestDlg);
    g_live = 0;
  }
  void TearDown() override {
    if (mgr) mgr->Release();
    EXPECT_EQ(pgp[hMakeMgr], nullptr);
    SystemFixture::TearDown();
  }
  uint32_t Register(uint32_t kind, const char16_t* keyword, TPLFACTORY f) {
    MSGS_MakeRegister r{kind, keyword, f};
    return AsU32(mgr->Msg(MSG_MakeRegister, MpPtr(&r)));
  }
  IControl* Build(IControl* parent, const std::u16string& text) {
    MSGS_MakeFromTemplate r{parent, text.c_str()};
    return static_cast<IControl*>(mgr->Msg(MSG_MakeFromTemplate, MpPtr(&r)));
  }
  IMObject* mgr = nullptr;
};

std::u16string Line(const char* flags = "NONE", int id = 1) {
  std::string s = "TCTL," + std::to_string(id) + ",PARENT,1,2,3,4,0,\"Ok\"," + flags + "\n";
  return std::u16string(s.begin(), s.end());
}

uint32_t Children(IControl* c) {
  uint32_t n = 0;
  for (IDbObject* p = c->DbFirstSL(); p && p != c->DbSLEnd(); p = p->DbNextMain()) ++n;
  return n;
}

// What a template answers and where its controls go: each case names the
// text, whether the answer is the first control made, and how many controls
// end up under the given parent.
TEST_F(TemplateTest, Interpretation) {
  const std::u16string pad(4093, u'x');
  struct Case {
    const char* name;
    std::u16string text;
    bool answered;
    uint32_t underParent;
  };
  const Case cases[] = {
      {"only END", u"END", false, 0},
      {"one control", Line() + u"END", true, 1},
      {"END in lower case", Line() + u"end\nTCTL,2,ALL,0,0,0,0,0,\"x\",NONE\n", true, 1},
      {"CR LF and CR line ends",
       u"TCTL,1,ALL,0,0,0,0,0,\"a\",NONE\r\n\r\nTCTL,2,ALL,0,0,0,0,0,\"b\",NONE\rEND", true, 2},
      {"comments and empty lines", u"// a dialog\n\n" + Line() + u"\n//END\nEND\n", true, 1},
      {"brace first pushes the given parent", u"{\n" + Line() + u"}\nEND", true, 1},
      {"nested under the control", Line() + u"{\n" + Line("NONE", 2) + u"}\n" + Line("NONE", 3) + u"END",
       true, 2},
      {"an indented brace is a keyword", Line() + u"  {\nEND", false, 1},
      {"unknown keyword stops", Line() + u"NOSUCH,1\n" + Line() + u"END", false, 1},
      {"a factory refusing its line stops", Line() + u"TCTL,1,PARENT,1,2\nEND", false, 1},
      {"empty first token stops", Line() + u",TCTL\nEND", false, 1},
      {"no END line", Line(), false, 1},
      {"more closed than opened", u"}\n" + Line() + u"END", false, 0},
      {"a line of 4095 units", u"//" + pad + u"\n" + Line() + u"END", true, 1},
      {"a line of 4096 units", u"//" + pad + u"y\n" + Line() + u"END", false, 0},
  };
  for (const Case& c : cases) {
    FakeWindow win;
    IControl* first = Build(win.Ctl(), c.text);
    EXPECT_EQ(first != nullptr, c.answered) << c.name;
    if (first) {
      EXPECT_EQ(first, win.Ctl()->DbFirstSL()) << c.name;
    }
    EXPECT_EQ(Children(win.Ctl()), c.underParent) << c.name;
  }
}

// The parent stack holds the given parent and 63 levels of "{".
TEST_F(TemplateTest, NestingIsBounded) {
  for (int levels : {63, 64}) {
    std::u16string text;
    for (int i = 0; i < levels; ++i) text += Line("NONE", i) + u"{\n";
    for (int i = 0; i < levels; ++i) text += u"}\n";
    text += u"END\n";
    FakeWindow win;
    IControl* first = Build(win.Ctl(), text);
    EXPECT_EQ(first != nullptr, levels == 63) << levels;
    // Every control made before the refusal stays in its parent.
    uint32_t depth = 0;
    for (IDbObject* p = win.Ctl()->DbFirstSL(); p; p = p->DbFirstSL()) ++depth;
    EXPECT_EQ(depth, static_cast<uint32_t>(levels)) << levels;
  }
}

// Each flag counts when the token begins with its word, whatever the case.
TEST_F(TemplateTest, FlagWords) {
  struct Case {
    const char* flags;
    bool endDlg, dflt;
  };
  const Case cases[] = {
      {"NONE", false, false},    {"ENDDLG", true, false},  {"enddlgX", true, false},
      {"XENDDLG", false, false}, {"DEFAULT", false, true}, {"", false, false},
  };
  for (const Case& c : cases) {
    FakeWindow win;
    auto* ctl = static_cast<IControl*>(Build(win.Ctl(), Line(c.flags) + u"END"));
    ASSERT_NE(ctl, nullptr) << c.flags;
    auto* t = dynamic_cast<TestCtl*>(static_cast<IMObject*>(ctl));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->EndsDialog(), c.endDlg) << c.flags;
    EXPECT_EQ(t->IsDefault(), c.dflt) << c.flags;
    EXPECT_EQ(t->caption, u"Ok");
    EXPECT_EQ(t->CtlParent(), win.Ctl());
  }
}

// A dialog is made without parent and becomes the parent of the lines in its
// braces. When the template is refused, the dialog and its controls go with
// it instead of being left to nobody.
TEST_F(TemplateTest, DialogWithoutParent) {
  IControl* dlg = Build(nullptr, u"TDLG,800\n{\n" + Line() + Line("ENDDLG", 2) + u"}\nEND");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->DbOType(), CTLTYPE_DIALOG);
  EXPECT_EQ(dlg->DbParent(), nullptr);
  EXPECT_EQ(Children(dlg), 2u);
  EXPECT_EQ(g_live, 3);
  dlg->Release();
  EXPECT_EQ(g_live, 0);

  EXPECT_EQ(Build(nullptr, u"TDLG,800\n{\n" + Line() + u"NOSUCH\n}\nEND"), nullptr);
  EXPECT_EQ(g_live, 0);
}

// Kind 0 takes the next free kind id; kinds outside the kinds table and
// empty registrations are refused.
TEST_F(TemplateTest, Registration) {
  struct Case {
    uint32_t kind;
    const char16_t* keyword;
    TPLFACTORY f;
    uint32_t answer;
  };
  const Case cases[] = {
      {0, u"A1", MakeTestCtl, 0x1100},      {0, u"A2", MakeTestCtl, 0x1101},
      {0x1005, u"A3", MakeTestCtl, 0x1005}, {0xFFF, u"A4", MakeTestCtl, 0},
      {0x10000, u"A5", MakeTestCtl, 0},     {0x1200, u"", MakeTestCtl, 0},
      {0x1200, nullptr, MakeTestCtl, 0},    {0x1200, u"A6", nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Register(c.kind, c.keyword, c.f), c.answer);
  // A registered keyword is found without regard to case.
  FakeWindow win;
  EXPECT_NE(Build(win.Ctl(), u"a1,1,ALL,0,0,0,0,0,\"x\",NONE\nEND"), nullptr);
  EXPECT_EQ(Build(win.Ctl(), u"A4,1,ALL,0,0,0,0,0,\"x\",NONE\nEND"), nullptr);
}

// The framework's own rows: 34 keywords; those with a factory are registered
// when the factory is made, the others are unknown to templates until their
// controls register. Windows and dialog hosts need a platform and are built
// in the headless tests.
// The fields after the location of kinds whose lines need more, since they
// refuse a line without them.
std::u16string LineTail(const char16_t* keyword) {
  static const struct {
    const char16_t* keyword;
    const char16_t* tail;
  } kTails[] = {
      {u"BUTTON", u",BTN3D,\"a\",\"\",NONE"},
      {u"CHECKBOX", u",\"a\",NONE"},
      {u"PUSHBUTTON", u",\"a\",NONE"},
      {u"RADIOBTN", u",0,\"a\",\"\",NONE"},
      {u"PROGBAR", u",100,50"},
      {u"LABEL", u",\"a\",NONE"},
      {u"LABEL2", u",\"a\",NONE"},
      {u"GROUPBOX", u",\"a\""},
      {u"ICON", u",\"\",NONE"},
      {u"IMAGE", u",\"\",NONE"},
      {u"EDIT", u",\"\""},
      {u"COLORPICK", u",NONE"},
      {u"PSHEET", u",200,LEFT"},
      {u"COMBOBOX", u",100"},
  };
  for (const auto& t : kTails)
    if (std::u16string(t.keyword) == keyword) return t.tail;
  return u"";
}

TEST_F(TemplateTest, BuiltInKinds) {
  uint32_t n = 0;
  const MAKEKIND* rows = CMakeMgr::BuiltIns(&n);
  ASSERT_EQ(n, 34u);
  EXPECT_EQ(std::u16string(rows[0].keyword), u"DIALOG2");
  EXPECT_EQ(std::u16string(rows[n - 1].keyword), u"PSHEET");
  for (uint32_t i = 0; i < n; ++i) {
    EXPECT_GE(rows[i].kind, 0x1000u);
    EXPECT_LT(rows[i].kind, 0x1030u);
    if (rows[i].kind == 0x1000 || rows[i].kind == 0x100F) continue;
    FakeWindow win;
    // The menu bar's line has no location: the id and the menu number.
    const bool noLocation = std::u16string(rows[i].keyword) == u"MENUBAR";
    std::u16string text = std::u16string(rows[i].keyword) +
                          (noLocation ? u",5,1" : u",5,PARENT,1,1,10,10,0" + LineTail(rows[i].keyword)) +
                          u"\nEND";
    IControl* made = Build(win.Ctl(), text);
    EXPECT_EQ(made != nullptr, rows[i].factory != nullptr) << i;
  }
}

// The framework's containers from a template, laid out in a window.
TEST_F(TemplateTest, ContainersFromATemplate) {
  FakeWindow win;
  win.SetOuter({0, 0, 399, 299});
  IControl* first = Build(win.Ctl(),
                          u"CONTAINER,7\n{\nCONTAINEREX,1230,PARENT,10,35,-10,24,0\n}\n"
                          u"CONTAINEREX,9,LEFT,0,0,0,0,50\nEND");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->DbId(), 7u);
  EXPECT_EQ(first->DbOType(), CTLTYPE_CONTAINER);
  auto* ex = static_cast<IControl*>(first->DbFirstSL());
  ASSERT_NE(ex, nullptr);
  EXPECT_EQ(ex->DbId(), 1230u);
  const CTRLLOC* loc = ex->CtlGetLoc();
  EXPECT_EQ(loc->mode, CTRLLOC_PARENT);
  EXPECT_EQ(loc->right, -10.0f);
  EXPECT_EQ(loc->bottom, 59.0f);
  RECT all{0, 0, 399, 299};
  win.Ctl()->CtlResize(&all);
  EXPECT_EQ(*first->CtlGetRect(), all) << "a container fills what it is offered";
  EXPECT_EQ(*ex->CtlGetRect(), (RECT{10, 35, 389, 59}));
  auto* docked = static_cast<IControl*>(first->DbNextMain());
  ASSERT_NE(docked, nullptr);
  EXPECT_EQ(*docked->CtlGetRect(), (RECT{0, 0, 50, 299})) << "the container left the offered rectangle whole";
  // Malformed container lines.
  EXPECT_EQ(Build(win.Ctl(), u"CONTAINER\nEND"), nullptr);
  EXPECT_EQ(Build(win.Ctl(), u"CONTAINEREX,3,PARENT,1,2\nEND"), nullptr);
}

}  // namespace

}  // namespace template_test
