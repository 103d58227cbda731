// A sheet of many children redrawn into a renderer: the children off the
// device are left out, and the picture is the one of drawing every child in
// list order, after each change a user can make (a child moved into view,
// erased, brought back, added, the view panned).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EntityTestUtil.h"
#include "entities/VelCircles.h"
#include "entities/VelLines.h"
#include "tarnc/GMatrix.h"
#include "tarnw/Draw.h"
#include "views/SheetCull.h"
#include "views/VelSheet.h"

namespace sheet_cull_test {

namespace {

using namespace veldb;
using namespace enttest;

constexpr int32_t kSide = 160;
constexpr int kLattice = 40;  // kLattice * kLattice circles, 10 units apart

// A renderer over an image of its own.
struct Screen {
  IImage* image = MakeImage(kSide, kSide);
  IDraw* draw = image ? MakeDraw(image) : nullptr;
  IGeoProc* gp = MakeGDraw(nullptr);
  Screen() {
    const RECT rc{0, 0, kSide - 1, kSide - 1};
    MSGS_GPSetDevice dev{draw, &rc, 96, 96};
    gp->Msg(MSG_GPSetDevice, MpPtr(&dev));
  }
  ~Screen() {
    gp->Release();
    draw->Release();
    image->Release();
  }
  void Look(double x0, double y0, double x1, double y1) {
    GEXT3 box{{x0, y0, 0}, {x1, y1, 0}, 1, {}};
    MSGS_GPStdView sv{9, 0, &box, 0, {}};
    gp->Msg(MSG_GPStdView, MpPtr(&sv));
  }
  std::vector<uint32_t> Paint(const std::function<void(IGeoProc*)>& drawAll) {
    gp->Msg(MSG_GPClear, MpU32(0xFFFFFF));
    drawAll(gp);
    std::vector<uint32_t> px;
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x) px.push_back(draw->GetPixel(x, y));
    return px;
  }
};

class SheetCull : public EntTest {
 protected:
  void SetUp() override {
    EntTest::SetUp();
    sheet = new CVelSheet(doc.Doc(), root->Ent(), kSheetVisible);
    // Circles in red on a lattice; after every seventh a blue line across
    // it and its neighbour, so that the order of the two kinds shows.
    for (int i = 0; i < kLattice * kLattice; ++i) {
      const double x = (i % kLattice) * 10.0, y = (i / kLattice) * 10.0;
      circles.push_back(AddCircle(x + 4, y + 4, 3, 0x0000FF));
      if (i % 7 == 0) {
        auto* l = static_cast<CVelLine2*>(VelMakeEntity(kCodeLine2, doc.Doc(), sheet->Ent()));
        l->m_line = {{x, y + 4}, {x + 14, y + 4}};
        l->Props().color = 0xFF0000;
      }
    }
  }
  CVelCir2* AddCircle(double x, double y, double r, uint32_t colour) {
    auto* c = static_cast<CVelCir2*>(VelMakeEntity(kCodeCir2, doc.Doc(), sheet->Ent()));
    c->m_cir = {{x, y}, r};
    c->Props().color = colour;
    c->Msg(MSG_EntDataChanged, 0);
    return c;
  }
  // The picture of every child drawn in list order, as the sheet drew them
  // before it left any out.
  void AllChildren(IGeoProc* gp) {
    IDbObject* end = sheet->DbSLEnd();
    for (IDbObject* o = sheet->DbFirstSL(); o && o != end; o = o->DbNextMain())
      if (!o->DbIsErased()) o->Msg(MSG_EntDraw, MpPtr(gp));
  }
  size_t Children() {
    size_t n = 0;
    IDbObject* end = sheet->DbSLEnd();
    for (IDbObject* o = sheet->DbFirstSL(); o && o != end; o = o->DbNextMain()) ++n;
    return n;
  }

  CVelSheet* sheet = nullptr;
  std::vector<CVelCir2*> circles;
};

TEST_F(SheetCull, RedrawLeavesOutWhatIsOffTheDeviceAndKeepsThePicture) {
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  screen.Look(100, 100, 140, 140);
  TMATD right;
  TMIdentity(&right);
  TMTran(&right, 300, 0, 0);
  TMATD toView;
  TMIdentity(&toView);
  TMTran(&toView, 120, 120, 0);
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"the first redraw, every child drawn", [] {}},
      {"the second redraw, from the cells", [] {}},
      {"a circle from far off moved into view", [&] { circles[0]->Msg(MSG_EntTransform, MpPtr(&toView)); }},
      {"a circle in view erased", [&] { circles[13 * kLattice + 12]->DbErase(true); }},
      {"the same brought back", [&] { circles[13 * kLattice + 12]->DbErase(false); }},
      {"a circle added in view", [&] { AddCircle(125, 118, 6, 0x00FF00); }},
      {"a circle moved out of view",
       [&] { circles[12 * kLattice + 11]->Msg(MSG_EntTransform, MpPtr(&right)); }},
      {"the view panned", [&] { screen.Look(20, 300, 60, 340); }},
      {"the view zoomed out to all", [&] { screen.Look(-10, -10, 400, 400); }},
  };
  for (const Step& s : steps) {
    s.change();
    const std::vector<uint32_t> want = screen.Paint([&](IGeoProc* gp) { AllChildren(gp); });
    const std::vector<uint32_t> got = screen.Paint([&](IGeoProc* gp) { sheet->Msg(MSG_EntDraw, MpPtr(gp)); });
    EXPECT_TRUE(want == got) << s.what;
    size_t differ = 0;
    for (size_t i = 0; i < want.size(); ++i) differ += want[i] != got[i];
    EXPECT_EQ(differ, 0u) << s.what;
    // Something shows, so that an empty picture cannot pass.
    size_t inked = 0;
    for (uint32_t p : got) inked += (p & 0xFFFFFF) != (got[0] & 0xFFFFFF);
    EXPECT_GT(inked, 0u) << s.what;
  }
  // Zoomed in, a redraw sends far fewer children than the sheet holds.
  screen.Look(100, 100, 140, 140);
  screen.Paint([&](IGeoProc* gp) { sheet->Msg(MSG_EntDraw, MpPtr(gp)); });
  screen.Paint([&](IGeoProc* gp) { sheet->Msg(MSG_EntDraw, MpPtr(gp)); });
  EXPECT_LT(sheet->Cull().LastSent(), Children() / 2);
}

// A view that shows one object alone draws every child: no cells apply.
TEST_F(SheetCull, ObjectViewDrawsEveryChild) {
  Screen screen;
  ASSERT_TRUE(screen.image && screen.draw && screen.gp);
  screen.Look(100, 100, 140, 140);
  screen.gp->Msg(MSG_ViewSetObjId, MpU32(999999));
  for (int i = 0; i < 2; ++i) screen.Paint([&](IGeoProc* gp) { sheet->Msg(MSG_EntDraw, MpPtr(gp)); });
  EXPECT_EQ(sheet->Cull().LastSent(), Children());
}

}  // namespace

}  // namespace sheet_cull_test
