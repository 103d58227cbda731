// The renderer drawing into a real back buffer, pixel for pixel against a
// python3 oracle of its rules (render_oracle.py beside this file), and its
// dash walks as lists of device segments against the same oracle.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PythonPeer.h"
#include "RenderKit.h"

namespace g_draw_oracle_test {

using namespace rkit;

namespace {

constexpr int32_t W = 48, H = 40;
constexpr uint32_t kPen = 0xFF3456A0;   // pixel order, as the drawing oracle's
constexpr uint32_t kFill = 0xFF0F8070;  // pixel order

// A pixel-order colour as a colour value (red lowest), and back.
constexpr uint32_t SwapRB(uint32_t c) {
  return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
}

using Pts = std::vector<GPOINT2D>;

// One command of a case, as the renderer gets it and as the oracle reads it.
struct Cmd {
  std::string kind;
  std::vector<double> nums;  // line: x1 y1 x2 y2; circle: cx cy r; dash: the pattern
  std::vector<Pts> polys;    // poly, fillpoly, tri (one list), group (several), dashpoly
};

struct Case {
  double box[4];  // the world box shown, standard view 12
  std::vector<Cmd> cmds;
};

std::string Num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}
std::string Json(const Pts& p) {
  std::string s = "[";
  for (size_t i = 0; i < p.size(); ++i) s += (i ? ",[" : "[") + Num(p[i].x) + "," + Num(p[i].y) + "]";
  return s + "]";
}
std::string Nums(const std::vector<double>& v) {
  std::string s;
  for (double x : v) s += "," + Num(x);
  return s;
}

std::string CaseJson(const Case& c, bool segments) {
  std::string s = "{\"dev\":[0,0," + std::to_string(W - 1) + "," + std::to_string(H - 1) + "],\"box\":[" +
                  Num(c.box[0]) + "," + Num(c.box[1]) + "," + Num(c.box[2]) + "," + Num(c.box[3]) +
                  "],\"segments\":" + (segments ? "true" : "false") + ",\"cmds\":[";
  for (size_t i = 0; i < c.cmds.size(); ++i) {
    const Cmd& m = c.cmds[i];
    s += (i ? ",[\"" : "[\"") + m.kind + "\"";
    if (m.kind == "dashline") {
      std::string pat = "[";
      for (size_t k = 0; k + 4 < m.nums.size(); ++k) pat += (k ? "," : "") + Num(m.nums[k]);
      s += "," + pat + "]" + Nums({m.nums.end() - 4, m.nums.end()});
    } else if (m.kind == "dashpoly") {
      std::string pat = "[";
      for (size_t k = 0; k < m.nums.size(); ++k) pat += (k ? "," : "") + Num(m.nums[k]);
      s += "," + pat + "]," + Json(m.polys[0]);
    } else if (m.kind == "tri") {
      s += ",[";
      for (size_t k = 0; k < m.polys[0].size(); ++k)
        s += (k ? "," : "") + Num(m.polys[0][k].x) + "," + Num(m.polys[0][k].y);
      s += "]";
    } else if (m.kind == "group") {
      s += ",[";
      for (size_t k = 0; k < m.polys.size(); ++k) s += (k ? "," : "") + Json(m.polys[k]);
      s += "]";
    } else if (!m.polys.empty()) {
      s += "," + Json(m.polys[0]);
    } else {
      s += Nums(m.nums);
    }
    s += "]";
  }
  return s + "]}";
}

// Sends a case's commands to the renderer.
void Draw(RecRig& rig, const Case& c) {
  rig.View2D(c.box[0], c.box[1], c.box[2], c.box[3]);
  rig.Send(MSG_GPSetLColor, SwapRB(kPen));
  rig.Send(MSG_GPSetFColor, SwapRB(kFill));
  for (const Cmd& m : c.cmds) {
    const auto& v = m.nums;
    if (m.kind == "line") {
      const GLINE2D l{{v[0], v[1]}, {v[2], v[3]}};
      rig.Send(MSG_GPGLine2, &l);
    } else if (m.kind == "poly" || m.kind == "fillpoly") {
      MSGS_GPPoints2 r{uint32_t(m.polys[0].size()), 0, m.polys[0].data()};
      rig.Send(m.kind == "poly" ? MSG_GPPoly2 : MSG_GPFillPgon2, &r);
    } else if (m.kind == "group") {
      rig.Send(MSG_GPSetLColor, 0);
      rig.Send(MSG_GPBeginFill);
      for (const Pts& p : m.polys) {
        MSGS_GPPoints2 r{uint32_t(p.size()), 0, p.data()};
        rig.Send(MSG_GPPgon2, &r);
      }
      rig.Send(MSG_GPEndFill);
      rig.Send(MSG_GPSetLColor, SwapRB(kPen));
    } else if (m.kind == "circle") {
      const GCIR2D cir{{v[0], v[1]}, v[2]};
      rig.Send(MSG_GPCir2, &cir);
    } else if (m.kind == "fillcircle") {
      const GCIR2D cir{{v[0], v[1]}, v[2]};
      rig.Send(MSG_GPFillCir2, &cir);
    } else if (m.kind == "circlew") {
      rig.Send(MSG_GPSetLWidth, uint32_t(v[3]));
      const GCIR2D cir{{v[0], v[1]}, v[2]};
      rig.Send(MSG_GPCir2, &cir);
      rig.Send(MSG_GPSetLWidth, MPPTR{0});
    } else if (m.kind == "tri") {
      MSGS_GPTriangles2 r{uint32_t(m.polys[0].size() / 3), 0, m.polys[0].data()};
      rig.Send(MSG_GPTriangles2, &r);
    } else if (m.kind == "dashline" || m.kind == "dashpoly") {
      const bool isLine = m.kind == "dashline";
      MRef<CDashSource> dash(new CDashSource(isLine ? std::vector<double>(v.begin(), v.end() - 4) : v));
      rig.Send(MSG_GPSetLStyleIB, dash.get());
      if (isLine) {
        const GLINE2D l{{v[v.size() - 4], v[v.size() - 3]}, {v[v.size() - 2], v[v.size() - 1]}};
        rig.Send(MSG_GPGLine2, &l);
      } else {
        MSGS_GPPoints2 r{uint32_t(m.polys[0].size()), 0, m.polys[0].data()};
        rig.Send(MSG_GPPoly2, &r);
      }
      rig.Send(MSG_GPSetLStyleIB, MPPTR{0});
    }
  }
}

// The renderer on a back buffer; the answer is the oracle's dump format.
std::string Pixels(const Case& c) {
  MRef<IBkImage> img(MakeMemDrawImage(W, H, nullptr));
  MRef<IDraw> d(MakeDraw(img.get()));
  img->ImgSetDraw(d.get());
  RecRig rig(W, H);
  const RECT rc{0, 0, W - 1, H - 1};
  MSGS_GPSetDevice sd{d.get(), &rc, 0, 0};
  rig.Send(MSG_GPSetDevice, &sd);
  Draw(rig, c);
  IMGRASTER* r = img->ImgGetRaster();
  std::string out;
  char buf[40];
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      if (uint32_t v = r->pixels[x + size_t(r->height - 1 - y) * r->width]) {
        std::snprintf(buf, sizeof buf, "%s%d,%d,%08x", out.empty() ? "" : " ", x, y, v);
        out += buf;
      }
  img->ImgSetDraw(nullptr);
  return out;
}

// The renderer on a recording device: the segments it drew.
std::string Segments(const Case& c) {
  RecRig rig(W, H);
  Draw(rig, c);
  std::string out;
  for (const std::string& s : rig.dev->Only("line")) out += (out.empty() ? "" : " ") + s.substr(5);
  return out;
}

std::vector<std::string> Oracle(const std::vector<std::string>& lines) {
  std::ifstream f(VELMORA_SOURCE_DIR "/engine/graphics/render/tests/render_oracle.py");
  EXPECT_TRUE(f) << "render_oracle.py is missing";
  std::stringstream script;
  script << "import os\nos.environ['VELMORA_SOURCE_DIR'] = '" VELMORA_SOURCE_DIR "'\n" << f.rdbuf();
  std::string input, out, err;
  for (const auto& l : lines) input += l + "\n";
  EXPECT_TRUE(
      vtest::RunPython(script.str(), input, &out, &err, "the renderer's oracle is python3 with numpy"))
      << err;
  std::vector<std::string> v;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST(GDrawOracle, DashWalksEmitTheOraclesSegments) {
  const double box[4] = {0, 0, 48, 40};
  auto line = [](std::vector<double> pat, double x1, double y1, double x2, double y2) {
    pat.insert(pat.end(), {x1, y1, x2, y2});
    return Cmd{"dashline", pat, {}};
  };
  auto poly = [](std::vector<double> pat, Pts p) { return Cmd{"dashpoly", pat, {p}}; };
  const std::vector<Case> cases = {
      {{box[0], box[1], box[2], box[3]}, {line({3, 2}, 2.3, 5.1, 40.7, 5.1)}},
      {{0, 0, 48, 40}, {line({4, 3}, 1, 1, 8.5, 1)}},  // ends in a gap: drawn to its end
      {{0, 0, 48, 40}, {line({5, 1, 1, 1}, 3, 30, 44, 2)}},
      {{0, 0, 48, 40}, {line({100, 1}, 3, 3, 20, 20)}},                        // shorter than one dash
      {{0, 0, 48, 40}, {line({3, 2}, 10, 10, 10, 10)}},                        // no length
      {{0, 0, 48, 40}, {poly({10, 2}, {{2, 2}, {6, 2}, {6, 30}, {40, 30}})}},  // a dash runs across vertices
      {{0, 0, 48, 40}, {poly({2.5, 1.5}, {{1, 1}, {20, 9}, {20, 9}, {35, 3}, {46, 37}})}},
      {{0, 0, 48, 40}, {poly({1, 1, 4, 2}, {{3, 35}, {44, 35}, {44, 4}, {3, 4}, {3, 35}})}},
      {{-10, -5, 30, 25}, {poly({3, 3}, {{-9, -4}, {0, 10}, {29, 24}})}},
      {{0, 0, 48, 40}, {line({3, 2}, 5, 5, 30, 5), line({3, 2}, 5, 9, 30, 9)}},  // each line restarts
  };
  std::vector<std::string> in, got;
  for (const Case& c : cases) {
    in.push_back(CaseJson(c, true));
    got.push_back(Segments(c));
  }
  const auto want = Oracle(in);
  ASSERT_EQ(want.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], want[i]) << in[i];
}

TEST(GDrawOracle, BackBufferPixelsMatchTheOracle) {
  const std::vector<Case> cases = {
      {{0, 0, 48, 40},
       {{"line", {2, 3, 45, 37}, {}}, {"line", {40, 2, 5, 30}, {}}, {"line", {0, 20, 47, 20}, {}}}},
      {{0, 0, 24, 20}, {{"line", {1.3, 2.7, 22.1, 18.4}, {}}}},  // two pixels a unit
      {{0, 0, 48, 40}, {{"poly", {}, {{{3, 3}, {20, 35}, {44, 10}, {30, 2}}}}}},
      {{0, 0, 48, 40}, {{"fillpoly", {}, {{{3, 3}, {40, 6}, {30, 36}, {8, 28}}}}}},
      {{-24, -20, 24, 20}, {{"fillpoly", {}, {{{-20, -15}, {15, -18}, {0, 18}, {-20, -15}}}}}},
      {{0, 0, 48, 40}, {{"circle", {24, 20, 12}, {}}, {"circle", {10, 10, 3.4}, {}}}},
      {{0, 0, 48, 40}, {{"fillcircle", {20, 18, 9.6}, {}}}},
      {{0, 0, 24, 20}, {{"fillcircle", {12, 10, 4}, {}}}},  // two pixels a unit
      {{0, 0, 48, 40}, {{"circlew", {24, 20, 10, 2}, {}}}},
      {{0, 0, 48, 40},
       {{"group",
         {},
         {{{4, 4}, {44, 4}, {44, 36}, {4, 36}, {4, 4}},
          {{14, 12}, {34, 12}, {34, 28}, {14, 28}, {14, 12}}}}}},
      {{0, 0, 48, 40},
       {{"dashpoly", {4, 2}, {{{2, 38}, {46, 38}, {46, 2}, {2, 2}}}},
        {"dashline", {2, 3, 5, 5, 40, 30}, {}}}},
  };
  std::vector<std::string> in, got;
  for (const Case& c : cases) {
    in.push_back(CaseJson(c, false));
    got.push_back(Pixels(c));
  }
  const auto want = Oracle(in);
  ASSERT_EQ(want.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_FALSE(got[i].empty()) << in[i];
    EXPECT_EQ(got[i], want[i]) << in[i];
  }
}

TEST(GDrawOracle, AStuckDashSourceEndsTheWalk) {
  RecRig rig(W, H);
  rig.View2D(0, 0, 48, 40);
  rig.Send(MSG_GPSetLColor, 0xFF000001);
  MRef<CDashSource> dash(new CDashSource({3, 2}));
  dash->stuck = true;  // answers without moving the position on
  rig.Send(MSG_GPSetLStyleIB, dash.get());
  const GLINE2D l{{1, 1}, {30, 1}};
  rig.Send(MSG_GPGLine2, &l);
  const GPOINT2D p[3] = {{1, 1}, {30, 1}, {30, 30}};
  MSGS_GPPoints2 poly{3, 0, p};
  rig.Send(MSG_GPPoly2, &poly);
  EXPECT_LE(dash->calls, 4);
  // The single line is drawn to its end; the polyline's one stretch runs to the end too.
  EXPECT_EQ(rig.dev->Only("line").front(), "line 1 39 30 39");
  EXPECT_EQ(rig.dev->Only("line").size(), 3u);
}

// A style without a line answers one gap to the end of the line at once:
// nothing is drawn. The last piece of a dashed line is drawn whatever its
// pen state.
TEST(GDrawOracle, ALineThatIsOneGapIsNotDrawn) {
  class CGapSource final : public ILStyleIB {
   public:
    void* Msg(MSGDISPATCH) override {
      if (idMsg != MSG_LSNextDash) return nullptr;
      *MPARMPTR(const MSGS_LSNextDash*)->t = 1.0;
      return RtnU32(0);
    }
  };
  RecRig rig(W, H);
  rig.View2D(0, 0, 48, 40);
  rig.Send(MSG_GPSetLColor, 0xFF000001);
  MRef<CGapSource> gap(new CGapSource);
  rig.Send(MSG_GPSetLStyleIB, gap.get());
  const GLINE2D l{{1, 1}, {30, 1}};
  rig.Send(MSG_GPGLine2, &l);
  EXPECT_TRUE(rig.dev->Only("line").empty());
  MRef<CDashSource> dash(new CDashSource({3, 100}));
  rig.Send(MSG_GPSetLStyleIB, dash.get());
  rig.Send(MSG_GPGLine2, &l);
  EXPECT_EQ(rig.dev->Only("line").size(), 2u) << "the dash and the closing gap";
}

// Dashes far below a pixel would keep a walk going for ever: the walk ends
// after a bounded number of stretches, drawing the rest of the line.
TEST(GDrawOracle, DashesFarBelowAPixelEndTheWalk) {
  RecRig rig(W, H);
  rig.View2D(0, 0, 48, 40);
  // Without a device nothing is recorded; only the stretches are counted.
  const RECT rc{0, 0, W - 1, H - 1};
  MSGS_GPSetDevice none{nullptr, &rc, 0, 0};
  rig.Send(MSG_GPSetDevice, &none);
  MRef<CDashSource> dash(new CDashSource({1e-9, 1e-9}));
  rig.Send(MSG_GPSetLStyleIB, dash.get());
  const GLINE2D l{{1, 1}, {40, 1}};
  rig.Send(MSG_GPGLine2, &l);
  EXPECT_EQ(dash->calls, 1 << 20);
  dash->calls = 0;
  const GPOINT2D p[3] = {{1, 1}, {30, 1}, {30, 30}};
  MSGS_GPPoints2 poly{3, 0, p};
  rig.Send(MSG_GPPoly2, &poly);
  EXPECT_EQ(dash->calls, 1 << 20);
}

}  // namespace

}  // namespace g_draw_oracle_test
