// The acceptance run without a display: a new drawing, the drawing
// commands typed key by key into the command manager (';' Enter, '|' Esc),
// "SAVE" through the document manager, the saved file read back by the
// outside python3 reader with each object's geometry, and the drawing read
// again holding the same objects.
#include <cmath>
#include <sstream>

#include "DocTestUtil.h"
#include "VelCmds.h"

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

}  // namespace
