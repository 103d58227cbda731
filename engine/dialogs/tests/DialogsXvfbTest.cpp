// The layers dialog, the Grids page, the command wizard and the style
// editors on X11, driven
// with xdotool: buttons and cells clicked for real, the document's tables
// checked after it, and a screenshot that shows each dialog drawn whole.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Xvfb.h"
#include "controls/DataGridImpl.h"
#include "dialogs/tests/DlgDocTestImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnw_testkit/MenuWindowX11Impl.h"

namespace dialogs_xvfb_test {

namespace {

using namespace dlgdoc;

// Position and size in screen pixels. Zero width means that the window was not found, which the
// tests check before they click.
struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;
};

class DialogsOnX11 : public shelltest::MenuWindowOnX11 {
 protected:
  // HOME is set before the shell starts, and the document manager is replaced after it, once there
  // is a real one to keep for TearDown.
  void SetUp() override {
    if (const char* h = getenv("HOME")) oldHome = h;
    home = ::testing::TempDir() + "dlgx11home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    Start(u"9 t\n1,-2,0,File,,\n");
    // A fatal assertion inside Start returns from Start alone, so SetUp has to stop by itself.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(LoadDefaultResources());
    // A missing tool is reported here by name; otherwise it would show up later as a window that
    // is not found.
    ASSERT_FALSE(vtest::FindTool("xdotool").empty()) << "xdotool is missing: install it (scripts/deps.sh)";
    ASSERT_FALSE(vtest::FindTool("xwininfo").empty())
        << "xwininfo is missing: install x11-utils (scripts/deps.sh)";
    for (const MSGS_MakeRegister& r :
         {MSGS_MakeRegister{GSAMPLE_TEMPLATE_KIND, u"GSAMPLE", MakeCtlGSample},
          MSGS_MakeRegister{EDITBITS_TEMPLATE_KIND, u"EDITBITS", MakeCtlEdBits},
          MSGS_MakeRegister{GTHUMBNAILS_TEMPLATE_KIND, u"GTHUMBNAILS", MakeGThumbnails}})
      MsgSlot(hMakeMgr, MSG_MakeRegister, MpPtr(&r));
    docMgr.answer = [this](MSGID id, MPPTR mp) -> void* {
      // The cast to IMObject comes before the conversion to void*, so the receiver gets the
      // address it expects when it casts back.
      if (id == MSG_DMgrGetActiveDoc) return static_cast<IMObject*>(&doc);
      if (id == MSG_DMgrOpenDoc && mp) opened = reinterpret_cast<const MSGS_DMgrOpenDoc*>(mp)->path;
      return nullptr;
    };
    realDocMgr = pgp[hDocMgr];
    pgp[hDocMgr] = &docMgr;
    // Ids run from 100 in this order. MERGE and STANDARD are permanent, STANDARD (101) is current,
    // and A1 and A2 are nested under A by their levels 1 and 2.
    doc.AddLayers({{u"MERGE", 0}, {u"STANDARD", 0}, {u"A", 0}, {u"A1", 1}, {u"A2", 2}, {u"B", 0}});
  }
  // The real document manager returns to its slot before the base shuts the shell down, so the
  // shutdown does not meet the recorder.
  void TearDown() override {
    pgp[hDocMgr] = realDocMgr;
    MenuWindowOnX11::TearDown();
    setenv("HOME", oldHome.c_str(), 1);
  }

  // The one viewable top-level window of this size; empty when none.
  std::string FindWindow(int w, int h) {
    std::string out;
    if (vtest::RunTool({"xwininfo", "-root", "-children"}, xvfb.Display(), &out) != 0) return {};
    std::istringstream in(out);
    // The leading space and the trailing "+" bound the size: " 560x300+" matches neither 1560x300
    // nor 560x3000.
    const std::string size = " " + std::to_string(w) + "x" + std::to_string(h) + "+";
    for (std::string line; std::getline(in, line);) {
      if (line.find(size) == std::string::npos) continue;
      // The window id comes first on the line, so the first "0x" is the right one even though a
      // size such as 400x460 contains "0x" too.
      const size_t at = line.find("0x");
      if (at == std::string::npos) continue;
      std::string id = line.substr(at, line.find(' ', at) - at), state;
      // The list of children does not tell whether a window is mapped, so its state is asked for
      // separately and hidden windows of the same size are passed over.
      vtest::RunTool({"xwininfo", "-id", id}, xvfb.Display(), &state);
      if (state.find("IsViewable") != std::string::npos) return id;
    }
    return {};
  }
  // Reads the tool's KEY=VALUE lines: "X=300" sets x to 300, and keys without a field here are
  // ignored. If the tool fails, the geometry stays zero.
  Geometry GeometryOf(const std::string& id) {
    std::string out;
    Geometry g;
    if (vtest::RunTool({"xdotool", "getwindowgeometry", "--shell", id}, xvfb.Display(), &out) != 0) return g;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const int v = std::atoi(line.c_str() + eq + 1);
      const std::string key = line.substr(0, eq);
      if (key == "X") g.x = v;
      if (key == "Y") g.y = v;
      if (key == "WIDTH") g.w = v;
      if (key == "HEIGHT") g.h = v;
    }
    return g;
  }
  // The window appears only after events have been handled, so the search is repeated while
  // pumping. The predicate stores the id it finds; on a timeout id is empty and the result is a
  // zero geometry.
  Geometry Open(int w, int h) {
    std::string id;
    PumpUntil([&] { return !(id = FindWindow(w, h)).empty(); }, 200);
    return id.empty() ? Geometry{} : GeometryOf(id);
  }
  // Takes window coordinates and adds the window's origin: x 55 in a window at 300 clicks at
  // screen x 355. Pumping after the move and after the click lets the dialog handle both before
  // the caller checks anything. A failed assertion here leaves ClickAt but not the test.
  void ClickAt(const Geometry& g, int x, int y) {
    ASSERT_TRUE(xvfb.Xdotool({"mousemove", std::to_string(g.x + x), std::to_string(g.y + y)}));
    PumpUntil([] { return true; }, 50);
    ASSERT_TRUE(xvfb.Xdotool({"click", "1"}));
    PumpUntil([] { return true; }, 100);
  }
  // A cell of the layer grid: the columns' widths are the grid's, every
  // row one base height.
  void ClickCell(const Geometry& g, IControl* grid, int32_t row, int32_t col) {
    // The click lands in the middle of the cell. For row 3, column 2 that is 279 + 56 + 25 = 360
    // pixels from the grid's left edge and three and a half base heights from its top. The widths
    // must follow the grid's own, or clicks hit a neighbouring column.
    constexpr int32_t kWidths[] = {279, 56, 50, 50, 46, 46};
    // The downcast is unchecked, so the control passed in must be a CDataGrid2.
    const int32_t base = static_cast<CDataGrid2*>(static_cast<IMObject*>(grid))->BaseHeight();
    const RECT r = *grid->CtlGetRect();
    int32_t x = r.left;
    for (int32_t c = 0; c < col; ++c) x += kWidths[c];
    ClickAt(g, x + kWidths[col] / 2, r.top + row * base + base / 2);
  }
  // Each quarter of the window holds several colours: the dialog is drawn
  // whole, not a blank or half-painted frame.
  void ExpectDrawnWhole(const Geometry& g) {
    std::vector<uint32_t> px;
    int32_t sw = 0, sh = 0;
    std::string error;
    ASSERT_TRUE(xvfb.Screenshot(&px, &sw, &sh, &error)) << error;
    for (int qy = 0; qy < 2; ++qy)
      for (int qx = 0; qx < 2; ++qx) {
        std::set<uint32_t> colours;
        // The screenshot covers the whole screen, hence the offset by g and the row stride sw. The
        // limits sh and sw keep the loops inside the image when a window hangs over the edge, and
        // the mask drops the top byte so that just the colour counts.
        for (int y = g.y + qy * g.h / 2; y < g.y + (qy + 1) * g.h / 2 && y < sh; ++y)
          for (int x = g.x + qx * g.w / 2; x < g.x + (qx + 1) * g.w / 2 && x < sw; ++x)
            colours.insert(px[static_cast<size_t>(y) * sw + x] & 0xFFFFFF);
        EXPECT_GE(colours.size(), 3u) << "quarter " << qx << "," << qy;
      }
  }

  Doc doc;
  shelltest::Recorder docMgr;
  IMObject* realDocMgr = nullptr;
  std::u16string opened;
  std::string home, oldHome;
};

TEST_F(DialogsOnX11, LayersDialogHidesLocksAndMakesCurrentFromRealClicks) {
  const POINT at{300, 200};
  DlgSetNextPos(&at);
  IDialog* d = MakeDlgLayers();
  ASSERT_NE(d, nullptr);
  const Geometry g = Open(560, 300);
  ASSERT_GT(g.w, 0) << "the layers dialog is shown";
  IControl* grid = Child(d->DlgGetCtl(), 801);
  ASSERT_NE(grid, nullptr);
  ExpectDrawnWhole(g);

  // The button starts at (10, 35) and its centre lies 45 and 12 further on.
  ClickAt(g, 10 + 45, 35 + 12);  // "Hide All"
  // The current layer must stay visible, so "Hide All" skips it.
  for (auto& l : doc.layers) EXPECT_EQ(l->rec.hidden, l->rec.id == doc.curLayer ? 0 : 1);
  ClickAt(g, 110 + 45, 35 + 12);  // "Show All"
  for (auto& l : doc.layers) EXPECT_EQ(l->rec.hidden, 0);

  // Row 0 is the header, so A is row 3, A1 and A2 are rows 4 and 5, and B is row 6. B is back at
  // level 0 and ends the nested run, so it stays visible.
  ClickCell(g, grid, 3, 2);  // hide A and the layers nested under it
  EXPECT_EQ(doc.Layer(u"A")->rec.hidden, 1);
  EXPECT_EQ(doc.Layer(u"A2")->rec.hidden, 1);
  EXPECT_EQ(doc.Layer(u"B")->rec.hidden, 0);
  ClickCell(g, grid, 6, 3);  // lock B
  EXPECT_EQ(doc.Layer(u"B")->rec.locked, 1);
  // B was locked just before so that this click shows the lock being cleared.
  ClickCell(g, grid, 6, 1);  // B becomes current, unlocked
  EXPECT_EQ(doc.curLayer, doc.Layer(u"B")->rec.id);
  EXPECT_EQ(doc.Layer(u"B")->rec.locked, 0);
  EXPECT_EQ(std::u16string(Grid(grid).Get(6, 1)), u"current");
  d->DlgGetCtl()->CtlReqDlgEnd();
  // Waits until the window is really gone before the fixture is taken down.
  PumpUntil([&] { return FindWindow(560, 300).empty(); }, 100);
}

TEST_F(DialogsOnX11, GridsPageAddsNothingWhenItsKindsPopupIsClosedWithAKey) {
  doc.AddGrid(u"Main", 0);
  const POINT at{200, 150};
  DlgSetNextPos(&at);
  dlgtest::Owner owner;
  IDlgCtl* host = MakeDlgCtl(
      &owner, u"DIALOG2,4000,740,420,\"Sheet\",NONMODAL\n{\nPSHEET,4001,ALL,0,0,0,0,0,200,LEFT\n}\nEND\n",
      nullptr);
  ASSERT_NE(host, nullptr);
  auto* sheet = reinterpret_cast<IPSheetCtl*>(Child(host, 4001));
  IPSPage* page = MakeGridsPSPage(reinterpret_cast<IDocFile*>(&doc), sheet);
  ASSERT_NE(page, nullptr);
  sheet->PSShowPage(page->PSGetPageRec());
  const Geometry g = Open(740, 420);
  ASSERT_GT(g.w, 0);
  ExpectDrawnWhole(g);
  IControl* add = Child(page, 1601);
  ASSERT_NE(add, nullptr);
  const RECT r = *add->CtlGetRect();
  ClickAt(g, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // Popups are real in this fixture. The key closes the open one without a choice, so the grid
  // table must keep its single entry.
  ASSERT_TRUE(xvfb.Xdotool({"key", "Escape"}));
  PumpUntil([] { return true; }, 150);
  EXPECT_EQ(doc.grids.size(), 1u);
  EXPECT_EQ(std::u16string(Grid(Child(page, 1610)).Get(1, 1)), u"Main");
  host->CtlReqDlgEnd();
  PumpUntil([&] { return FindWindow(740, 420).empty(); }, 100);
}

TEST_F(DialogsOnX11, TheWizardWritesItsFileFromARealClick) {
  const POINT at{100, 60};
  DlgSetNextPos(&at);
  IDialog* d = MakeDlgCmdWizard();
  ASSERT_NE(d, nullptr);
  const Geometry g = Open(758, 600);
  ASSERT_GT(g.w, 0);
  ExpectDrawnWhole(g);
  ClickAt(g, 300 + 75, 34 + 12);  // "Generate code"
  // No state was chosen and no name typed, so the file holds the wizard's defaults: class
  // CCmdTest, starting in state 0.
  ASSERT_FALSE(opened.empty());
  std::ifstream in(home + "/Documents/Velmora/cmdwizardtemp.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("//\t=====", 0), 0u);
  EXPECT_NE(text.str().find("//\tCCmdTest - (What is this class doing?)\n"), std::string::npos);
  EXPECT_NE(text.str().find("\tstate = 0;\r\n\tDoRequest();\n"), std::string::npos);
  d->DlgGetCtl()->CtlReqDlgEnd();
  PumpUntil([&] { return FindWindow(758, 600).empty(); }, 100);
}

TEST_F(DialogsOnX11, ADashPatternEditedWithRealClicks) {
  BitStyle style;
  dlgtest::Owner caller;
  const POINT at{250, 120};
  DlgSetNextPos(&at);
  IDialog* d = MakeDlgLSEditBitPattern(reinterpret_cast<ILStyleIB*>(static_cast<IMObject*>(&style)), &caller);
  ASSERT_NE(d, nullptr);
  const Geometry g = Open(400, 460);
  ASSERT_GT(g.w, 0);
  ExpectDrawnWhole(g);
  IControl* bits = Child(d->DlgGetCtl(), 1603);
  ASSERT_NE(bits, nullptr);
  const RECT r = *bits->CtlGetRect();
  // The leftmost dash is the top bit: 0xF0000000 without 0x80000000 leaves 0x70000000.
  ClickAt(g, r.left + 5, (r.top + r.bottom) / 2);  // the leftmost dash goes off
  EXPECT_EQ(style.rec.pattern, 0x70000000u);
  // Dashes are 11 pixels apart, so 5 + 4 * 11 falls in the fifth one, bit 27, and 0x70000000
  // becomes 0x78000000.
  ClickAt(g, r.left + 5 + 4 * 11, (r.top + r.bottom) / 2);  // the fifth comes on
  EXPECT_EQ(style.rec.pattern, 0x78000000u);
  ClickAt(g, r.right - 5, (r.top + r.bottom) / 2);  // beyond the valid bits
  EXPECT_EQ(style.rec.pattern, 0x78000000u);
  d->DlgGetCtl()->CtlReqDlgEnd();
  PumpUntil([&] { return FindWindow(400, 460).empty(); }, 100);
  // Two edits were made, yet the caller is told to refresh once.
  EXPECT_EQ(caller.Count(MSG_ThumbRefresh), 1);
}

TEST_F(DialogsOnX11, AHatchsLineSetsAddedAndDeletedWithRealClicks) {
  HatchStyle style;
  style.AddSet({0.5f, -0.25f}, 0.1f);
  dlgtest::Owner caller;
  const POINT at{250, 120};
  DlgSetNextPos(&at);
  IDialog* d = MakeDlgFSEditHatch(&style, &caller);
  ASSERT_NE(d, nullptr);
  const Geometry g = Open(400, 460);
  ASSERT_GT(g.w, 0);
  ExpectDrawnWhole(g);
  Grid settings(Child(d->DlgGetCtl(), 1603));
  // "Add" (104, 238, 39 x 24), then "Prior" (62) and "Delete" (146).
  ClickAt(g, 104 + 19, 238 + 12);
  EXPECT_EQ(style.rec.sets->ArCount(), 2u);
  // The added set becomes the current one, so "Prior" has a set to go back to.
  EXPECT_EQ(std::u16string(settings.Get(0, 1)), u"Current set 2 of 2 sets");
  ClickAt(g, 62 + 19, 238 + 12);
  EXPECT_EQ(std::u16string(settings.Get(0, 1)), u"Current set 1 of 2 sets");
  ClickAt(g, 146 + 19, 238 + 12);
  EXPECT_EQ(style.rec.sets->ArCount(), 1u);
  ClickAt(g, 146 + 19, 238 + 12);  // the last set stays
  EXPECT_EQ(style.rec.sets->ArCount(), 1u);
  ExpectDrawnWhole(g);
  d->DlgGetCtl()->CtlReqDlgEnd();
  PumpUntil([&] { return FindWindow(400, 460).empty(); }, 100);
  EXPECT_EQ(caller.Count(MSG_ThumbRefresh), 1);
}

}  // namespace

}  // namespace dialogs_xvfb_test
