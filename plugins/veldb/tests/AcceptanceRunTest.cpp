// The acceptance run without a display: a new drawing, the drawing
// commands typed key by key into the command manager (';' Enter, '|' Esc),
// "SAVE" through the document manager, the saved file read back by the
// outside python3 reader with each object's geometry, and the drawing read
// again holding the same objects.
#include <cmath>
#include <sstream>

#include "DocTestUtil.h"
#include "VelCmds.h"
#include "views/VelView.h"

namespace acceptance_run_test {

namespace {

using namespace vdoc;

// Every line, circle and arc of a saved drawing, with the table ids its
// header names.
const char kReadBack[] = R"(
import velbodies, velfile
d = velfile.read_file(PATH)
def walk(recs):
    for r in recs:
        t = r['type']
        if t in (2, 6, 7):
            f = velbodies.decode(t, d['header']['version'], bytes.fromhex(r['body']))
            h = r['header']
            if t == 2:
                g = [*f['p1'], *f['p2']]
            elif t == 6:
                g = [*f['center'], f['radius']]
            else:
                g = [*f['center'], f['radius'], f['starting_angle'], f['arc_width']]
            print({2: 'line', 6: 'circle', 7: 'arc'}[t], h['layer'], h['line_style'], *('%.12g' % v for v in g))
        walk(r['children'])
walk(d['records'])
)";

struct Shape {
  std::string kind;
  std::vector<double> g;
};

std::vector<Shape> ReadBack(const std::string& path, std::string* why) {
  std::string out;
  std::vector<Shape> shapes;
  if (!ReadWithPeer(path, kReadBack, &out, why)) return shapes;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    Shape s;
    uint32_t layer = 0, style = 0;
    l >> s.kind >> layer >> style;
    // Every object is on a layer and in a line style of the drawing's tables.
    if (layer == 0 || style == 0) *why += s.kind + " without a layer or line style; ";
    for (double v; l >> v;) s.g.push_back(v);
    shapes.push_back(s);
  }
  return shapes;
}

class AcceptanceRun : public CmdDocTest {
 protected:
  void SetUp() override {
    CmdDocTest::SetUp();
    plugin = new velcmds::CVelCmds();
  }
  void TearDown() override {
    while (pgp[hCurCmd] && pgp[hCurCmd] != pgp[hRootCmd]) pgp[hCurCmd]->Release();
    static_cast<IDbObject*>(plugin)->DbRemove();
    plugin->Release();
    CmdDocTest::TearDown();
  }

  IMObject* plugin = nullptr;
};

TEST_F(AcceptanceRun, DrawingCommandsSavedAndReadBack) {
  Type(u"LINE;0,0;10,0;10,10;|");
  Type(u"CIR2;0,0;4,0;|");
  Type(u"ARC3;0,0;1,1;2,0;|");
  Type(u"DBLN;2;0,30;10,30;10,40;;");
  Type(u"SAVE;");
  EXPECT_FALSE(doc->Modified()) << "the save did not replace the file: " << ToUtf8(doc->LastAlert());

  const double kPi = 3.141592653589793;
  // Lines as their two ends in either order.
  const std::vector<Shape> expected = {
      {"line", {0, 0, 10, 0}},    {"line", {10, 0, 10, 10}},  {"circle", {2, 0, 2}},
      {"arc", {1, 0, 1, 0, kPi}}, {"line", {0, 31, 9, 31}},   {"line", {9, 31, 9, 40}},
      {"line", {0, 29, 11, 29}},  {"line", {11, 29, 11, 40}},
  };
  auto same = [](const Shape& a, const Shape& b) {
    if (a.kind != b.kind || a.g.size() != b.g.size()) return false;
    auto near = [](const std::vector<double>& x, const std::vector<double>& y) {
      for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i] - y[i]) > 1e-9) return false;
      return true;
    };
    if (near(a.g, b.g)) return true;
    return a.kind == "line" && near(a.g, {b.g[2], b.g[3], b.g[0], b.g[1]});
  };
  auto check = [&](const std::string& path) {
    std::string why;
    const std::vector<Shape> got = ReadBack(path, &why);
    EXPECT_TRUE(why.empty()) << why;
    EXPECT_EQ(got.size(), expected.size());
    for (const Shape& e : expected) {
      bool found = false;
      for (const Shape& g : got) found = found || same(e, g);
      std::string text = e.kind;
      for (double v : e.g) text += " " + std::to_string(v);
      EXPECT_TRUE(found) << "not in " << path << ": " << text;
    }
  };
  SCOPED_TRACE("saved");
  check(Path("plan.vmdwg"));
  // Read again and saved under another name, the drawing holds the same.
  CVelFile* again = LoadDoc(Path("plan.vmdwg"));
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->SaveAs(FromUtf8(Path("again.vmdwg")).c_str())) << ToUtf8(again->LastAlert());
  SCOPED_TRACE("read and saved again");
  check(Path("again.vmdwg"));
}

// A renderer that maps device pixels to drawing units, 100 pixels to the
// unit with y up from row 1000, as the canvas's renderer would.
class PixelMap final : public IGeoProc {
 public:
  void Release() override {}
  void AddRef() override {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPDevToWorld3)
      if (const auto* r = MPARMPTR(const MSGS_GPDevToWorld3*); r && r->in && r->out)
        *r->out = GPOINT3D{r->in->x / 100.0, (1000 - r->in->y) / 100.0, 0};
    return nullptr;
  }
};
PixelMap g_pixels;
IGeoProc* MakePixelMap(IControl*) { return &g_pixels; }

// Clicks reach the line command through the command manager, as the
// canvas passes them on with the view's renderer and grid as the cursor
// context: with the drawing's snap on they land on the document's current
// grid (0.25 apart); off, where they were; with ortho on the second end
// keeps the first end's y.
TEST_F(AcceptanceRun, ClicksSnapToTheGridTheViewKeeps) {
  auto* view = new CVelView(doc, nullptr, nullptr, MakePixelMap);
  view->Msg(MSG_ViewSetGrid, MpPtr(doc->Msg(MSG_GridGetCur, 0)));
  auto* grid = static_cast<IMObject*>(view->Msg(MSG_ViewGetGrid, 0));
  ASSERT_NE(grid, nullptr) << "the view keeps no grid";
  pgp[hCsrView] = view;
  pgp[hCsrGDraw] = &g_pixels;
  pgp[hCsrGrid] = grid;
  auto click = [&](int32_t x, int32_t y) {
    MOUSEPKT p{};
    p.kind = 2;  // left button down
    p.x = x;
    p.y = y;
    mgr->Msg(MSG_CtlMouse, MpPtr(&p));
  };
  struct Case {
    bool snap, ortho;
    int32_t a[2], b[2];
    std::vector<double> line;
  } cases[] = {
      {true, false, {113, 763}, {389, 512}, {1.25, 2.25, 4, 5}},
      {false, false, {113, 763}, {389, 512}, {1.13, 2.37, 3.89, 4.88}},
      {true, true, {113, 763}, {389, 712}, {1.25, 2.25, 4, 2.25}},
  };
  for (const Case& c : cases) {
    doc->Msg(MSG_DocFileSetGridShown + 1, MpBool(c.snap));
    doc->Msg(MSG_DocFileSetGridShown + 3, MpBool(c.ortho));
    Type(u"LINE;");
    click(c.a[0], c.a[1]);
    click(c.b[0], c.b[1]);
    Type(u"|");
  }
  Type(u"SAVE;");
  EXPECT_FALSE(doc->Modified()) << "the save did not replace the file: " << ToUtf8(doc->LastAlert());
  std::string why;
  const std::vector<Shape> got = ReadBack(Path("plan.vmdwg"), &why);
  EXPECT_TRUE(why.empty()) << why;
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(got[i].g.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(got[i].g[k], cases[i].line[k], 1e-9);
  }
  pgp[hCsrView] = pgp[hCsrGDraw] = pgp[hCsrGrid] = nullptr;
  // The view was not opened through the document manager: its going does
  // not close the document.
  IMObject* dm = pgp[hDocMgr];
  pgp[hDocMgr] = nullptr;
  view->Release();
  pgp[hDocMgr] = dm;
}

}  // namespace

}  // namespace acceptance_run_test
