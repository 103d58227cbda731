// The drawing tools, dynamic tracking and 3-D view dialogs over a stand-in
// document, tracker, canvas and view.
#include <cmath>
#include <numbers>

#include "dialogs/tests/DlgDocTestImpl.h"
#include "tarnc/Metadata.h"
#include "tarne/Canvas.h"
#include "tarne/DynTrak.h"
#include "tarne/GeoProc.h"
#include "tarnw/DataGrid.h"
#include "tarnw/DocMgr.h"

namespace drawing_tools_test {

namespace {

using namespace dlgdoc;

// A grid entry that describes three of its settings, one read-only.
class GridObj : public IMObject {
 public:
  void Release() override {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_MDMEnumData:
        if (const auto* e = reinterpret_cast<const MSGS_MDMEnumData*>(mp); e && e->svc) {
          static constexpr int32_t kValues[] = {0, 1, -1};
          MDPARM rows[] = {{e->ctx, u"spacing", &spacing, ENTDATA_DBL, nullptr, nullptr, u"Spacing", 0},
                           {e->ctx, u"shown", &shown, ENTDATA_BOOL, nullptr, nullptr, nullptr, 0},
                           {e->ctx, u"style", &style, ENTDATA_ENUM, u"Dots\0Lines\0", kValues, nullptr, 0},
                           {e->ctx, u"origin", &origin, ENTDATA_DBL, nullptr, nullptr, nullptr, MDF_RO},
                           {e->ctx, u"minorcolor", &minor, ENTDATA_COLOR, nullptr, nullptr, nullptr, 0}};
          for (MDPARM& p : rows)
            if (p.type != ENTDATA_COLOR || withColour) e->svc->MDMReportField(&p);
        }
        return nullptr;
      case MSG_MDMHasProps:
        return RtnInt(1);
      case MSG_EntDataChanged:
        ++changed;
        lastChanged = reinterpret_cast<void*>(mp);
        return nullptr;
    }
    return nullptr;
  }
  uint32_t minor = 0x00FF8040;
  bool withColour = false;
  void* lastChanged = nullptr;
  double spacing = 0.5, origin = 2;
  uint8_t shown = 0;
  int32_t style = 0;
  int changed = 0;
};

class ToolsTest : public DocDlgTest {
 protected:
  void SetUp() override {
    DocDlgTest::SetUp();
    if (HasFatalFailure()) return;
    docMgr.answer = [this](MSGID id, MPPTR) -> void* {
      if (id == MSG_DMgrGetCurDoc) return haveDoc ? static_cast<IMObject*>(&doc) : nullptr;
      if (id == MSG_DMgrGetCurCanvas) return haveCanvas ? static_cast<IMObject*>(&canvas) : nullptr;
      return nullptr;
    };
    Put(hDocMgr, &docMgr);
    doc.answer = [this](MSGID id, MPPTR mp) -> void* {
      // The header's seven questions and setters in their order, by the bit
      // each reads or sets: depth and the pages choice are bits 6 and 7.
      static constexpr uint32_t kBits[] = {0, 1, 2, 3, 4, 6, 7};
      if (id >= MSG_DocFileIsGridShown && id <= MSG_DocFileIsGridShown + 6)
        return RtnBool((headerFlags >> kBits[id - MSG_DocFileIsGridShown]) & 1);
      if (id >= MSG_DocFileSetGridShown && id <= MSG_DocFileSetGridShown + 6) {
        const uint32_t bit = 1u << kBits[id - MSG_DocFileSetGridShown];
        headerFlags = mp ? headerFlags | bit : headerFlags & ~bit;
        return nullptr;
      }
      if (id == MSG_DocFileGetToolMode) return RtnInt(toolMode);
      if (id == MSG_DocFileSetToolMode) toolMode = static_cast<int32_t>(mp);
      if (id == MSG_GridGetCur) return &grid;
      return nullptr;
    };
  }
  void Press(IDialog* d, IDlgCtl* h, uint32_t id, uint8_t state = 1) {
    MSGS_BtnNotify b{static_cast<int32_t>(id), Child(h, id), state};
    d->Msg(MSG_BtnNotify, MpPtr(&b));
  }
  // A click as the user makes it: the bound variable changes, then the
  // dialog is told.
  void Click(IControl* c) {
    ASSERT_NE(c, nullptr);
    c->Msg(MSG_CtlDraw, 0);
    const RECT r = *c->CtlGetRect();
    MOUSEPKT p{};
    p.x = r.left + 4;
    p.y = (r.top + r.bottom) / 2;
    p.kind = MOUSE_LDOWN;
    c->Msg(MSG_CtlMouse, MpPtr(&p));
    p.kind = MOUSE_LUP;
    c->Msg(MSG_CtlMouse, MpPtr(&p));
  }
  // Text typed into an edit and Enter pressed.
  void Enter(IDialog* d, IDlgCtl* h, uint32_t id, const char16_t* text) {
    IControl* e = Child(h, id);
    e->Msg(MSG_EditSetText, MpPtr(text));
    MSGS_EditText r{text, e};
    d->Msg(MSG_EditCommit, MpPtr(&r));
  }
  std::u16string Text(IDlgCtl* h, uint32_t id) {
    const auto* t = static_cast<const char16_t*>(Child(h, id)->Msg(MSG_EditGetText, 0));
    return t ? t : u"";
  }
  shelltest::Recorder docMgr, canvas;
  GridObj grid;
  uint32_t headerFlags = 0x82;  // snap on, the sheets are pages
  int32_t toolMode = 2;
  bool haveDoc = true, haveCanvas = true;
};

TEST_F(ToolsTest, DrawingToolsNeedADocument) {
  haveDoc = false;
  EXPECT_EQ(MakeDlgDwgTools(), nullptr);
}

// The dialog and the property page show the same tools: each is opened,
// and its controls found under the host or the page.
class ToolsFormTest : public ToolsTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The dialog, or the page on a property sheet: answers what is told of
  // changes and what holds the controls.
  std::pair<IMObject*, IMObject*> Open() {
    if (!GetParam()) {
      IDialog* d = MakeDlgDwgTools();
      if (!d) return {nullptr, nullptr};
      dlg = d;
      Pump();
      return {d, d->DlgGetCtl()};
    }
    host = MakeDlgCtl(&owner, kSheetDialog, nullptr);
    auto* sheet = reinterpret_cast<IPSheetCtl*>(Child(host, 4001));
    IPSPage* page = sheet ? MakeVelToolsPSPage(reinterpret_cast<IDocFile*>(&doc), sheet) : nullptr;
    if (!page) return {nullptr, nullptr};
    sheet->PSShowPage(page->PSGetPageRec());
    Pump();
    return {page, page};
  }
  void Close() {
    if (dlg) dlg->DlgGetCtl()->DlgEnd(0);
    if (host) host->DlgEnd(0);
    Pump();
  }
  static constexpr char16_t kSheetDialog[] =
      u"DIALOG2,4000,740,420,\"Sheet\",NONMODAL\n{\nPSHEET,4001,ALL,0,0,0,0,0,200,LEFT\n}\nEND\n";
  dlgtest::Owner owner;
  IDialog* dlg = nullptr;
  IDlgCtl* host = nullptr;
};

INSTANTIATE_TEST_SUITE_P(DialogAndPage, ToolsFormTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Page" : "Dialog"; });

TEST_P(ToolsFormTest, SwitchesAndTrackingModeGoToTheHeader) {
  auto [target, parent] = Open();
  ASSERT_NE(target, nullptr);
  EXPECT_FALSE(AsBool(Child(parent, 702)->Msg(MSG_BtnGetCheck, 0)));
  EXPECT_TRUE(AsBool(Child(parent, 703)->Msg(MSG_BtnGetCheck, 0)));
  // "Depth" shows bit 6, not the pages choice beside it.
  EXPECT_FALSE(AsBool(Child(parent, 706)->Msg(MSG_BtnGetCheck, 0)));
  // A click on each box: the switch's header bit follows it.
  struct Case {
    uint32_t id, bit;
  } cases[] = {{702, 0}, {703, 1}, {705, 3}, {704, 4}, {706, 6}};
  for (const Case& c : cases) {
    const uint32_t before = headerFlags;
    const int changed = doc.Count(MSG_DocFileSetChanged), repaints = doc.Count(MSG_DocFileInvalidate);
    Click(Child(parent, c.id));
    EXPECT_EQ(headerFlags ^ before, 1u << c.bit) << c.id;
    EXPECT_GT(doc.Count(MSG_DocFileSetChanged), changed) << c.id;
    // Only "Grid" repaints the views.
    EXPECT_EQ(doc.Count(MSG_DocFileInvalidate) > repaints, c.bit == 0) << c.id;
  }
  EXPECT_TRUE(AsBool(Child(parent, 713)->Msg(MSG_BtnGetCheck, 0)));
  Click(Child(parent, 714));  // "Polar"
  EXPECT_EQ(toolMode, 3);
  Close();
}

TEST_P(ToolsFormTest, GridRowsEditTheCurrentGrid) {
  auto [target, parent] = Open();
  ASSERT_NE(target, nullptr);
  Grid g(Child(parent, 721));
  EXPECT_EQ(std::u16string(g.Get(0, 0)), u"Tag");
  EXPECT_EQ(std::u16string(g.Get(0, 1)), u"Current Grid Settings");
  EXPECT_EQ(std::u16string(g.Get(1, 0)), u"Spacing");
  auto cell = [&, t = target](int32_t row) {
    MSGS_GrdCellNotify n{g.Ctl(), row, 1};
    t->Msg(MSG_GrdCellNotify, MpPtr(&n));
  };
  g.Text(1, 1, u"0.25");
  cell(1);
  EXPECT_EQ(grid.spacing, 0.25);
  cell(2);  // a boolean is inverted
  EXPECT_EQ(grid.shown, 1);
  cell(3);  // an enumeration opens its popup, titled with the value
  EXPECT_EQ(LastPopup().texts, u"Dots|Lines|");
  Choose(2);
  EXPECT_EQ(grid.style, 1);
  g.Text(4, 1, u"9");
  cell(4);  // read-only
  EXPECT_EQ(grid.origin, 2);
  EXPECT_EQ(grid.changed, 3);
  EXPECT_GE(doc.Count(MSG_DocFileSetChanged), 3);
  if (GetParam()) return Close();
  // The dialog ends with its own document only.
  GridObj other;
  target->Msg(MSG_EvtDocClosing, MpPtr(&other));
  Pump();
  EXPECT_NE(Child(parent, 721), nullptr);
  target->Msg(MSG_EvtDocClosing, MpPtr(&doc));
  dlg = nullptr;
  Pump();
}

// The page's colour picker: a right click on a colour row opens it, on any
// other row nothing; "Transparent" stores 0 and tells the grid which field
// changed; a picker left open is told when the page goes.
TEST_F(ToolsTest, ToolsPageColourPicker) {
  struct Opened {
    IMObject* target = nullptr;
    uint32_t colour = 0;
    void* user = nullptr;
    int count = 0;
  };
  static Opened opened;
  static shelltest::Recorder picker;
  opened = {};
  picker.got.clear();
  ColorSelectMaker() = [](IMObject*, IMObject* target, uint32_t colour, void* user) -> IDialog* {
    opened = {target, colour, user, opened.count + 1};
    return reinterpret_cast<IDialog*>(static_cast<IMObject*>(&picker));
  };
  grid.withColour = true;
  dlgtest::Owner owner;
  IDlgCtl* host = MakeDlgCtl(
      &owner, u"DIALOG2,4000,740,420,\"Sheet\",NONMODAL\n{\nPSHEET,4001,ALL,0,0,0,0,0,200,LEFT\n}\nEND\n",
      nullptr);
  auto* sheet = reinterpret_cast<IPSheetCtl*>(Child(host, 4001));
  ASSERT_NE(sheet, nullptr);
  IPSPage* page = MakeVelToolsPSPage(reinterpret_cast<IDocFile*>(&doc), sheet);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(std::u16string(page->PSGetPageRec()->title), u"Drawing Tools");
  sheet->PSShowPage(page->PSGetPageRec());
  Pump();
  Grid g(Child(page, 721));
  ASSERT_EQ(std::u16string(g.Get(5, 0)), u"minorcolor");
  MSGS_GrdCellButton onSpacing{g.Ctl(), 1, 1, 10, 10};
  page->Msg(MSG_GrdCellButton, MpPtr(&onSpacing));
  EXPECT_EQ(opened.count, 0);
  MSGS_GrdCellButton onColour{g.Ctl(), 5, 1, 10, 10};
  page->Msg(MSG_GrdCellButton, MpPtr(&onColour));
  ASSERT_EQ(opened.count, 1);
  EXPECT_EQ(opened.colour, 0x00FF8040u);
  const int before = grid.changed;
  const uint32_t transparent = 0;
  MSGS_DlgColorPicked picked{&transparent, 0, opened.user};
  page->Msg(MSG_DlgColorPicked, MpPtr(&picked));
  EXPECT_EQ(grid.minor, 0u);
  EXPECT_EQ(grid.changed, before + 1);
  EXPECT_EQ(grid.lastChanged, &grid.minor);
  // An answer with nothing picked, or one that is not the page's, changes nothing.
  grid.minor = 5;
  MSGS_DlgColorPicked none{nullptr, 0, opened.user};
  page->Msg(MSG_DlgColorPicked, MpPtr(&none));
  MSGS_DlgColorPicked stranger{&transparent, 0, &picked};
  page->Msg(MSG_DlgColorPicked, MpPtr(&stranger));
  EXPECT_EQ(grid.minor, 5u);
  // Open when the page is hidden: the picker hears that its client goes.
  page->Msg(MSG_GrdCellButton, MpPtr(&onColour));
  ASSERT_EQ(opened.count, 2);
  page->Msg(MSG_PSDeactivate, 0);
  EXPECT_EQ(picker.Count(MSG_CtlClientGone), 1);
  ColorSelectMaker() = &MakeDlgColorSelect;
  host->DlgEnd(0);
  Pump();
}

TEST_F(ToolsTest, DynamicTrackingShowsThePointAndTellsTheTracker) {
  shelltest::Recorder tracker, cmdMgr;
  GPOINT3D lastPt{1, 2, 0};
  cmdMgr.answer = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_CmdMgrGetLastPt) *reinterpret_cast<GPOINT3D*>(mp) = lastPt;
    return nullptr;
  };
  Put(hCmdMgr, &cmdMgr);
  std::vector<double> told;  // the values the tracker was sent, in order
  tracker.answer = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_DTSetAngle || id == MSG_DTSetScale || id == MSG_DTSetStep)
      told.push_back(*reinterpret_cast<const double*>(mp));
    return nullptr;
  };
  IDialog* d = MakeDlgDynTrak(&tracker);
  ASSERT_NE(d, nullptr);
  IDlgCtl* h = d->DlgGetCtl();
  Pump();
  // z = 0 shows two coordinates, else three; the relative field by its own z.
  struct Case {
    GPOINT3D p;
    const char16_t *abs, *rel;
  } cases[] = {{{4, 6, 0}, u"4,6", u"3,4"}, {{4, 6, 1.5}, u"4,6,1.5", u"3,4,1.5"}};
  for (const Case& c : cases) {
    d->Msg(MSG_DTShowPoint, MpPtr(&c.p));
    EXPECT_EQ(Text(h, 3101), c.abs);
    EXPECT_EQ(Text(h, 3102), c.rel);
  }
  d->Msg(MSG_DTShowPoint, 0);  // no point: the texts stay
  EXPECT_EQ(Text(h, 3101), u"4,6,1.5");
  const double scale[3] = {2, 2, 2}, angle = std::numbers::pi / 2;
  MSGS_DTRotScale rs{scale, &angle};
  d->Msg(MSG_DTShowRotScale, MpPtr(&rs));
  EXPECT_EQ(Text(h, 3104), u"2");
  EXPECT_EQ(Text(h, 3103).substr(0, 2), u"90");
  // Edits: a value that parses goes to the tracker and is shown back.
  auto commit = [&](uint32_t id, const char16_t* text) { Enter(d, h, id, text); };
  commit(3104, u"3.0");
  EXPECT_EQ(Text(h, 3104), u"3");  // shown back in the edit's own form
  commit(3104, u"big");
  commit(3103, u"45");
  MSGS_EditLostFocus lost{3105, Child(h, 3105)};
  Child(h, 3105)->Msg(MSG_EditSetText, MpPtr(u"30"));
  d->Msg(MSG_EditLostFocus, MpPtr(&lost));
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0], 3);
  EXPECT_NEAR(told[1], std::numbers::pi / 4, 1e-9);
  EXPECT_NEAR(told[2], std::numbers::pi / 6, 1e-9);
  // "Reset": scale 1 and no rotation, shown and sent.
  told.clear();
  Press(d, h, 3110);
  EXPECT_EQ(told, (std::vector<double>{1, 0}));
  EXPECT_EQ(Text(h, 3104), u"1");
  d->Msg(MSG_DTSetSnap, MpBool(true));
  EXPECT_TRUE(AsBool(Child(h, 3115)->Msg(MSG_BtnGetCheck, 0)));
  Press(d, h, 3116, 0);
  ASSERT_EQ(tracker.Count(MSG_DTSetOn), 1);
  EXPECT_EQ(tracker.Args(MSG_DTSetOn)[0], 0u);
  // The tracker asks the dialog to end; the end tells it.
  d->Msg(MSG_CtlReqDlgEnd, 0);
  Pump();
  EXPECT_EQ(tracker.Count(MSG_DTDlgClosed), 1);
  // A tracker that let go is not told.
  shelltest::Recorder gone;
  IDialog* d2 = MakeDlgDynTrak(&gone);
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(d2->Msg(MSG_DlgSetOwner, 0), static_cast<void*>(&gone));
  d2->Msg(MSG_CtlReqDlgEnd, 0);
  Pump();
  EXPECT_EQ(gone.Count(MSG_DTDlgClosed), 0);
}

// A view with its state record, answering the 3-D view dialog's messages.
class ViewObj : public shelltest::Recorder {
 public:
  ViewObj() {
    state.centre = {1, 2, 3};
    state.width = 40;
    state.height = 30;
    state.direction = {0, 0, -1};
    state.up = {0, 1, 0};
    state.angle = std::numbers::pi / 4;
    answer = [this](MSGID id, MPPTR mp) -> void* {
      switch (id) {
        case MSG_ViewGetState:
          return &state;
        case MSG_ViewSetState:
          state = *reinterpret_cast<const GVIEW*>(mp);
          return nullptr;
        case MSG_ViewSetKind:
          presets.push_back(*reinterpret_cast<const MSGS_ViewSetKind*>(mp));
          return nullptr;
        case MSG_ViewSetDispOpt1:
          state.flag = mp != 0;
          return nullptr;
      }
      return nullptr;
    };
  }
  GVIEW state{};
  std::vector<MSGS_ViewSetKind> presets;
};

TEST_F(ToolsTest, ThreeDViewEditsTheViewStateAndIsOpenedOnce) {
  ViewObj view;
  canvas.answer = [&](MSGID id, MPPTR) -> void* { return id == MSG_CnvGetView ? &view : nullptr; };
  IDialog* d = MakeDlgZ3D();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(MakeDlgZ3D(), d);
  IDlgCtl* h = d->DlgGetCtl();
  Pump();
  EXPECT_EQ(Text(h, 820), u"1,2,3");
  EXPECT_EQ(Text(h, 821), u"40");
  EXPECT_EQ(Text(h, 823), u"0,0,-1");
  EXPECT_EQ(Text(h, 825).substr(0, 2), u"45");
  auto enter = [&](uint32_t id, const char16_t* text) { Enter(d, h, id, text); };
  enter(820, u"5,6,7");
  enter(822, u"12.5");
  enter(825, u"60");
  enter(826, u"wide");  // does not parse: nothing changes
  EXPECT_EQ(view.state.centre.z, 7);
  EXPECT_EQ(view.state.height, 12.5);
  EXPECT_NEAR(view.state.angle, std::numbers::pi / 3, 1e-9);
  EXPECT_EQ(view.Count(MSG_ViewSetState), 3);
  // A preset carries the perspective switch as it stands.
  Press(d, h, 809);
  Press(d, h, 810, 1);
  Press(d, h, 801);
  ASSERT_EQ(view.presets.size(), 2u);
  EXPECT_EQ(view.presets[0].kind, 10);
  EXPECT_EQ(view.presets[0].outside, 0);
  EXPECT_EQ(view.presets[1].kind, 2);
  EXPECT_EQ(view.presets[1].outside, 1);
  EXPECT_EQ(view.presets[1].flag, 0);
  EXPECT_TRUE(AsBool(Child(h, 810)->Msg(MSG_BtnGetCheck, 0)));
  h->DlgEnd(0);
  Pump();
  // Without a canvas the dialog acts on nothing.
  haveCanvas = false;
  IDialog* d2 = MakeDlgZ3D();
  ASSERT_NE(d2, nullptr);
  EXPECT_NE(d2, nullptr);
  IDlgCtl* h2 = d2->DlgGetCtl();
  Pump();
  Press(d2, h2, 800);
  EXPECT_EQ(view.presets.size(), 2u);
  h2->DlgEnd(0);
  Pump();
}

}  // namespace

}  // namespace drawing_tools_test
