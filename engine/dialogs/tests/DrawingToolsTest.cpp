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
                           {e->ctx, u"origin", &origin, ENTDATA_DBL, nullptr, nullptr, nullptr, MDF_RO}};
          for (MDPARM& p : rows) e->svc->MDMReportField(&p);
        }
        return nullptr;
      case MSG_MDMHasProps:
        return RtnInt(1);
      case MSG_EntDataChanged:
        ++changed;
        return nullptr;
    }
    return nullptr;
  }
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
      if (id >= MSG_DocFileIsGridShown && id <= MSG_DocFileIsGridShown + 6)
        return RtnBool((headerFlags >> (id - MSG_DocFileIsGridShown)) & 1);
      if (id >= MSG_DocFileSetGridShown && id <= MSG_DocFileSetGridShown + 6) {
        const uint32_t bit = 1u << (id - MSG_DocFileSetGridShown);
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
  std::u16string Text(IDlgCtl* h, uint32_t id) {
    const auto* t = static_cast<const char16_t*>(Child(h, id)->Msg(MSG_EditGetText, 0));
    return t ? t : u"";
  }
  shelltest::Recorder docMgr, canvas;
  GridObj grid;
  uint32_t headerFlags = 0x2;  // snap on
  int32_t toolMode = 2;
  bool haveDoc = true, haveCanvas = true;
};

TEST_F(ToolsTest, DrawingToolsNeedADocumentAndWriteItsSwitchesBack) {
  haveDoc = false;
  EXPECT_EQ(MakeDlgDwgTools(), nullptr);
  haveDoc = true;
  IDialog* d = MakeDlgDwgTools();
  ASSERT_NE(d, nullptr);
  IDlgCtl* h = d->DlgGetCtl();
  Pump();
  EXPECT_FALSE(AsBool(Child(h, 702)->Msg(MSG_BtnGetCheck, 0)));
  EXPECT_TRUE(AsBool(Child(h, 703)->Msg(MSG_BtnGetCheck, 0)));
  // A click on each box: the switch's header bit follows it.
  struct Case {
    uint32_t id, bit;
  } cases[] = {{702, 0}, {703, 1}, {705, 3}, {704, 4}, {706, 6}};
  for (const Case& c : cases) {
    const uint32_t before = headerFlags;
    const int changed = doc.Count(MSG_DocFileSetChanged), repaints = doc.Count(MSG_DocFileInvalidate);
    Click(Child(h, c.id));
    EXPECT_EQ(headerFlags ^ before, 1u << c.bit) << c.id;
    EXPECT_GT(doc.Count(MSG_DocFileSetChanged), changed) << c.id;
    // Only "Grid" repaints the views.
    EXPECT_EQ(doc.Count(MSG_DocFileInvalidate) > repaints, c.bit == 0) << c.id;
  }
  EXPECT_TRUE(AsBool(Child(h, 713)->Msg(MSG_BtnGetCheck, 0)));
  Click(Child(h, 714));  // "Polar"
  EXPECT_EQ(toolMode, 3);
  h->DlgEnd(0);
  Pump();
}

TEST_F(ToolsTest, DrawingToolsGridEditsTheCurrentGrid) {
  IDialog* d = MakeDlgDwgTools();
  ASSERT_NE(d, nullptr);
  IDlgCtl* h = d->DlgGetCtl();
  Pump();
  Grid g(Child(h, 721));
  EXPECT_EQ(std::u16string(g.Get(0, 0)), u"Tag");
  EXPECT_EQ(std::u16string(g.Get(0, 1)), u"Current Grid Settings");
  EXPECT_EQ(std::u16string(g.Get(1, 0)), u"Spacing");
  auto cell = [&](int32_t row) {
    MSGS_GrdCellNotify n{g.Ctl(), row, 1};
    d->Msg(MSG_GrdCellNotify, MpPtr(&n));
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
  // The dialog ends with its own document only.
  GridObj other;
  d->Msg(MSG_EvtDocClosing, MpPtr(&other));
  Pump();
  EXPECT_NE(Child(h, 721), nullptr);
  d->Msg(MSG_EvtDocClosing, MpPtr(&doc));
  Pump();
}

}  // namespace
