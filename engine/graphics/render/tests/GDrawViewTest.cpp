// The renderer's view against numpy: matrices, axes, windows, view records
// and conversions over a table of views, standard views, pans and zooms
// (view_oracle.py beside this file), and the view's edge cases.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PythonPeer.h"
#include "RenderKit.h"

namespace g_draw_view_test {

using namespace rkit;

namespace {

// One operation of a case: a name and its numbers, as the oracle reads them.
struct Op {
  std::string name;
  // What the numbers mean depends on the name. A "view" has eleven: centre, width and height,
  // direction, up. A "zoomat" has its factor first and then the pixel, a "std" the view's number
  // and then a box.
  std::vector<double> v;
};

// One line of the oracle's input: a device rectangle, the operations sent to it in order, and the
// placing used for the world points. tx, ty and angle count only when stack is true.
struct ViewCase {
  RECT dev;
  std::vector<Op> ops;
  bool stack;  // push a rotation and translation before converting points
  double tx, ty, angle;
};

// Seventeen significant digits bring back the same double when read, so the oracle judges the
// values the renderer held and not rounded ones. The longest finite result takes 24 characters,
// well within the buffer.
std::string Num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}
// Writes a JSON array without spaces. The comma goes before every number but the first, so a count
// of zero gives "[]".
std::string List(const double* v, size_t n) {
  std::string s = "[";
  for (size_t i = 0; i < n; ++i) s += (i ? "," : "") + Num(v[i]);
  return s + "]";
}

// Points on and off the plane z = 0, with both signs, so that a slanted view has to use all three
// coordinates.
const GPOINT3D kPoints[] = {{0, 0, 0}, {1.25, -3.5, 0}, {10, 20, 5}, {-7.3, 2.2, -4}, {123.4, 56.7, 8.9}};
// The last point has a negative x and lies outside every device rectangle of the table, so
// conversion back to the world is also checked beyond the edges.
const POINT kDevPoints[] = {{0, 0}, {17, 33}, {399, 299}, {-12, 640}};

// Runs a case on a renderer and writes it with the renderer's answers.
std::string RunCase(const ViewCase& c) {
  // The size given here does not matter: the case's own rectangle replaces it before anything is
  // measured.
  RecRig rig(1, 1);
  MSGS_GPSetDevice d{rig.dev.get(), &c.dev, 0, 0};
  rig.Send(MSG_GPSetDevice, &d);
  // A null record selects the default view. Cases without a "view" operation start from it.
  rig.Send(MSG_GPSetView, 0);
  // This must live as long as the rig is used: the renderer works on the caller's record itself
  // and MSG_GPGetView may answer its address, so a record local to the loop would dangle.
  GVIEW own{};
  std::string ops = "[";
  for (const Op& o : c.ops) {
    const auto& v = o.v;
    if (o.name == "view") {
      // Clears everything the operation does not name, such as depth, which an earlier view could
      // have left behind.
      own = {};
      own.centre = {v[0], v[1], v[2]};
      own.width = v[3], own.height = v[4];
      own.direction = {v[5], v[6], v[7]};
      own.up = {v[8], v[9], v[10]};
      rig.Send(MSG_GPSetView, &own);
    } else if (o.name == "center") {
      const GPOINT3D p{v[0], v[1], v[2]};
      rig.Send(MSG_GPSetCenter, &p);
    } else if (o.name == "pan") {
      // Pans are whole pixels. The table holds them as doubles only because all operations share
      // one vector type, and the cast cuts off a fraction the oracle would still see.
      const MSGS_GPPanDev p{int32_t(v[0]), int32_t(v[1])};
      rig.Send(MSG_GPPanDev, &p);
    } else if (o.name == "pan3") {
      const MSGS_GPPan3 p{v[0], v[1], v[2]};
      rig.Send(MSG_GPPan3, &p);
    } else if (o.name == "zoomat") {
      const POINT at{int32_t(v[1]), int32_t(v[2])};
      const MSGS_GPZoomAt z{v[0], &at};
      rig.Send(MSG_GPZoomAt, &z);
    } else if (o.name == "zoomext") {
      // Six numbers: the low corner, then the high one. The 1 marks the box as valid.
      const GEXT3 e{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, 1, {}};
      rig.Send(MSG_GPZoomExt, &e);
    } else if (o.name == "std") {
      const GEXT3 e{{v[1], v[2], v[3]}, {v[4], v[5], v[6]}, 1, {}};
      const MSGS_GPStdView s{int32_t(v[0]), 0, &e, 0, {}};
      rig.Send(MSG_GPStdView, &s);
    }
    // The substr drops the list's own bracket so that the numbers follow the name: "pan" with 10
    // and -7 becomes ["pan",10,-7]. An operation without numbers would leave a comma before the
    // closing bracket, so each needs at least one.
    ops +=
        std::string(ops.size() > 1 ? "," : "") + "[\"" + o.name + "\"," + List(v.data(), v.size()).substr(1);
  }
  ops += "]";

  double win[4];
  MSGS_GPGetWindow gw{&win[0], &win[1], &win[2], &win[3]};
  rig.Send(MSG_GPGetWindow, &gw);
  // Both matrices are kept as pointers and read only in the return statement, so no message sent
  // in between may change the view.
  auto* w2v = static_cast<const TMATD*>(rig.Send(MSG_GPGetViewTM));
  auto* v2w = static_cast<const TMATD*>(rig.Send(MSG_GPGetInvViewTM));
  GPVIEWINFO info{};
  rig.Send(MSG_GPGetViewInfo, &info);
  const double axes[9] = {info.xAxis.x, info.xAxis.y, info.xAxis.z, info.yAxis.x, info.yAxis.y,
                          info.yAxis.z, info.zAxis.x, info.zAxis.y, info.zAxis.z};
  auto* g = static_cast<const GVIEW*>(rig.Send(MSG_GPGetView));
  const double rec[12] = {g->centre.x,    g->centre.y,    g->centre.z,    g->width, g->height, g->depth,
                          g->direction.x, g->direction.y, g->direction.z, g->up.x,  g->up.y,   g->up.z};
  double pix = 0;
  rig.Send(MSG_GPPixelSize, &pix);

  // Each list starts with its bracket and is closed in the return statement. A length above 1
  // therefore means that an element is already there and a comma is due.
  std::string devs = "[", worlds = "[", pts = "[", dpts = "[";
  // Device points are converted before the stack is touched, so these answers depend on the view
  // alone.
  for (const POINT& q : kDevPoints) {
    GPOINT3D w{};
    MSGS_GPDevToWorld3 r{&q, &w};
    rig.Send(MSG_GPDevToWorld3, &r);
    const double wv[3] = {w.x, w.y, w.z}, qv[2] = {double(q.x), double(q.y)};
    worlds += (worlds.size() > 1 ? "," : "") + List(wv, 3);
    dpts += (dpts.size() > 1 ? "," : "") + List(qv, 2);
  }
  auto* tms = static_cast<ITMStack*>(rig.Send(MSG_GPGetTMStack));
  // A translation and a rotation do not commute, so the order of these two messages is part of
  // what the oracle must reproduce. Nothing is popped, since the rig ends with the case.
  if (c.stack) {
    tms->Msg(MSG_TMSPush, 0);
    const GPOINT3D by{c.tx, c.ty, 0};
    tms->Msg(MSG_TMSPreTranslate, MpPtr(&by));
    double a = c.angle;
    tms->Msg(MSG_TMSPreRotXY, MpPtr(&a));
  }
  for (const GPOINT3D& p : kPoints) {
    POINT q{};
    MSGS_GPWorldToDev3 r{&p, &q};
    rig.Send(MSG_GPWorldToDev3, &r);
    const double pv[3] = {p.x, p.y, p.z}, qv[2] = {double(q.x), double(q.y)};
    pts += (pts.size() > 1 ? "," : "") + List(pv, 3);
    devs += (devs.size() > 1 ? "," : "") + List(qv, 2);
  }
  const double dv[4] = {double(c.dev.left), double(c.dev.top), double(c.dev.right), double(c.dev.bottom)};
  // Without a stack the oracle gets null, and the case's three placing numbers are left out.
  std::string stack = c.stack ? "[" + Num(c.tx) + "," + Num(c.ty) + "," + Num(c.angle) + "]" : "null";
  // The result must stay on one line, because the test separates cases by line breaks. Inputs come
  // first and the renderer's answers sit under "got", the matrices as sixteen numbers in memory
  // order.
  return "{\"dev\":" + List(dv, 4) + ",\"ops\":" + ops + ",\"stack\":" + stack + ",\"pts\":" + pts +
         "],\"devpts\":" + dpts + "],\"got\":{\"win\":" + List(win, 4) +
         ",\"w2v\":" + List(&w2v->m[0][0], 16) + ",\"v2w\":" + List(&v2w->m[0][0], 16) +
         ",\"axes\":" + List(axes, 9) + ",\"rec\":" + List(rec, 12) + ",\"pix\":" + Num(pix) +
         ",\"dev\":" + devs + "],\"world\":" + worlds + "]}}";
}

// Sends every case through RunCase, hands all lines to the script at once and expects one "ok" per
// case in the same order.
TEST(GDrawViewOracle, MatricesAndConversionsAgreeWithNumpy) {
  // Counting the right and bottom edges in, these are 400 x 300, 800 x 600 and 100 x 500 pixels.
  // The last two do not start at the origin, so a forgotten offset shows.
  const RECT r400{0, 0, 399, 299}, rOff{30, 20, 829, 619}, rTall{5, 7, 104, 506};
  // The second box has no depth, which a view from the side sees as a line.
  const std::vector<double> box = {-10, -5, -2, 30, 15, 6}, flat = {0, 0, 0, 100, 50, 0};
  // Puts the view's number in front of the box's six, the order in which RunCase takes a "std"
  // operation apart.
  auto std_ = [](int k, const std::vector<double>& b) {
    std::vector<double> v{double(k)};
    v.insert(v.end(), b.begin(), b.end());
    return Op{"std", v};
  };
  // Starts with the default view, then looks down, up, sideways and at a slant. Some directions
  // are not of unit length and some up vectors are not square to them, so the renderer has to make
  // its axes orthonormal itself.
  std::vector<ViewCase> cases = {
      {r400, {}, false, 0, 0, 0},
      {r400, {{"view", {1, 2, 0, 8, 8, 0, 0, -1, 0, 1, 0}}}, true, 3, -2, 0.3},
      {rOff, {{"view", {5, -3, 2, 16, 6, 0, 0, -1, 0, 1, 0}}}, false, 0, 0, 0},
      {rTall, {{"view", {0, 0, 0, 10, 10, 0, 0, 1, 0, -1, 0}}}, true, -1, 1, 2.0},
      {r400, {{"view", {2, 3, 4, 20, 15, 1, 0, 0, 0, 0, 1}}}, false, 0, 0, 0},
      {r400, {{"view", {2, 3, 4, 20, 15, -1, -1, -1, 0, 0, 1}}}, true, 0.5, 0.25, -1.1},
      {r400, {{"view", {0, 0, 0, 20, 15, 0.3, -0.8, -0.5, 0.2, 0.1, 1}}}, false, 0, 0, 0},
      {rOff, {{"view", {1, 1, 1, 12, 9, 0, 0, -1, 0.6, 0.8, 0}}, {"pan", {10, -7}}}, false, 0, 0, 0},
      {r400, {{"pan3", {1.5, -2, 3}}, {"zoomat", {0.5, 100, 50}}}, false, 0, 0, 0},
      {rOff,
       {{"view", {0, 0, 0, 12, 9, 1, 1, -1, 0, 0, 1}}, {"zoomat", {2.5, 31, 600}}, {"center", {4, 5, 6}}},
       true,
       1,
       2,
       0.7},
      {r400, {{"zoomext", {-3, -4, 1, 9, 2, 7}}}, false, 0, 0, 0},
  };
  // Odd numbers use the offset device and every third one the stack, so 0, 3, 6, 9 and 12 are
  // converted with a placing.
  for (int k = 0; k <= 14; ++k) cases.push_back({k % 2 ? rOff : r400, {std_(k, box)}, k % 3 == 0, 2, 1, 0.4});
  for (int k : {1, 3, 5, 9, 12, 13}) cases.push_back({rTall, {std_(k, flat)}, false, 0, 0, 0});
  // A standard view, a pan and another standard view on one renderer: the last must cope with the
  // state the first two left.
  cases.push_back({r400, {std_(13, box), {"pan", {-3, 4}}, std_(0, box)}, false, 0, 0, 0});

  std::string input;
  for (const ViewCase& c : cases) input += RunCase(c) + "\n";
  std::ifstream f(VELMORA_SOURCE_DIR "/engine/graphics/render/tests/view_oracle.py");
  ASSERT_TRUE(f) << "view_oracle.py is missing";
  std::stringstream script;
  script << f.rdbuf();
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(script.str(), input, &out, &err, "the view oracle needs python3 with numpy"))
      << err;
  // The input is read again in step with the answers, so that a failure can print the whole case.
  std::istringstream lines(out), ins(input);
  std::string got, in;
  size_t n = 0;
  while (std::getline(lines, got)) {
    std::getline(ins, in);
    EXPECT_EQ(got, "ok") << "case " << n << ": " << in;
    ++n;
  }
  // Needed because the loop sees only lines that arrived: a script that stops early would
  // otherwise pass.
  EXPECT_EQ(n, cases.size());
}

TEST(GDrawView, TheDefaultViewAndTheAspectRule) {
  RecRig rig;
  double wr[4];
  rig.Send(MSG_GPGetWinRect, wr);
  // The order is left, top, right, bottom, with y growing upwards: the default window is 8 x 6
  // about the origin.
  EXPECT_EQ(std::vector<double>(wr, wr + 4), (std::vector<double>{-4, 3, 4, -3}));
  double pix = 0;
  rig.Send(MSG_GPPixelSize, &pix);
  // 8 units over 400 pixels, the same as 6 over 300.
  EXPECT_DOUBLE_EQ(pix, 0.02);
  // w and h are asked for, ww and wh are the window that results. The device is 4:3 and the window
  // only ever grows to match: 8 x 8 keeps its height and widens to 8 x 4 / 3, while 16 x 6 keeps
  // its width and becomes 12 high.
  struct Case {
    double w, h, ww, wh;
  } cases[] = {{8, 8, 32.0 / 3, 8}, {16, 6, 16, 12}, {4, 3, 4, 3}};
  for (const Case& c : cases) {
    GVIEW v{};
    v.width = c.w, v.height = c.h, v.direction = {0, 0, -1}, v.up = {0, 1, 0};
    rig.Send(MSG_GPSetView, &v);
    double w = 0, h = 0;
    MSGS_GPGetWinSize s{&w, &h};
    rig.Send(MSG_GPGetWinSize, &s);
    EXPECT_DOUBLE_EQ(w, c.ww);
    EXPECT_DOUBLE_EQ(h, c.wh);
    EXPECT_EQ(v.valid, 0);  // the internal copy is marked, not the caller's record
    GVIEW size{};
    rig.Send(MSG_GPGetViewSize, &size);
    // The size asked for is kept apart from the widened window: the first case still answers 8,
    // not 10.67.
    EXPECT_EQ(size.width, c.w);
  }
}

TEST(GDrawView, EdgeCasesOfTheWindowAndTheStandardViews) {
  RecRig rig;
  double left, bottom, w, h;
  MSGS_GPGetWindow gw{&left, &bottom, &w, &h};
  rig.Send(MSG_GPGetWindow, &gw);
  const GPOINT2D lb{left, bottom};
  POINT d{};
  MSGS_GPWorldToDev2 wd{&lb, &d};
  rig.Send(MSG_GPWorldToDev2, &wd);
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 300);  // one pixel below the last row

  RecRig wide(500, 300);
  GEXT3 box{{0, 0, 0}, {100, 40, 0}, 1, {}};
  MSGS_GPStdView sv{13, 0, &box, 0, {}};
  wide.Send(MSG_GPStdView, &sv);
  auto* g = static_cast<const GVIEW*>(wide.Send(MSG_GPGetView));
  // The box's width plus five per cent is 105, which on 500 pixels is 0.21 a pixel; the added 0.42
  // equals two such pixels. The height gets the same 0.42, as the width sets the scale here.
  EXPECT_DOUBLE_EQ(g->width, 105 + 0.42);
  EXPECT_DOUBLE_EQ(g->height, 40 * 1.05 + 0.42);
  // Copied because g points at the live record, which the next message overwrites.
  const double w0 = g->width;
  MSGS_GPStdView zoomOut{14, 0, &box, 0, {}};
  wide.Send(MSG_GPStdView, &zoomOut);
  // View 14 enlarges the current view by five per cent and does not fit the box again. g is read
  // without asking anew, so the record must stay at the same address.
  EXPECT_DOUBLE_EQ(g->width, w0 * 1.05);

  // A pan of ten pixels moves the centre by ten pixel widths along the screen's x axis.
  RecRig pan;
  const MSGS_GPPanDev p{10, 0};
  pan.Send(MSG_GPPanDev, &p);
  auto* c = static_cast<const GVIEW*>(pan.Send(MSG_GPGetView));
  EXPECT_DOUBLE_EQ(c->centre.x, 10 * 8.0 / 400);
}

// With a margin the box must lie that many pixels further off; a box the
// renderer does not measure for it is never taken as its extents.
TEST(GDrawView, BoxOffTheDeviceByAMargin) {
  RecRig rig;  // 400 x 300 pixels
  // One world unit is one pixel here, so the coordinates below can be read as pixels. World y
  // grows upwards, so a negative y lies below the device.
  rig.View2D(0, 0, 400, 300);
  struct Case {
    const char* what;
    GEXT3 box;
    int32_t margin;
    bool off;
  } cases[] = {
      // x -2.9 to -2.6 lands on pixel -2, the second one left of the device.
      {"two pixels left, no margin", {{-2.9, 10, 0}, {-2.6, 20, 0}, 1, {}}, 0, true},
      {"two pixels left, a margin of 1", {{-2.9, 10, 0}, {-2.6, 20, 0}, 1, {}}, 1, true},
      {"two pixels left, a margin of 2", {{-2.9, 10, 0}, {-2.6, 20, 0}, 1, {}}, 2, false},
      {"three pixels left, a margin of 2", {{-3.9, 10, 0}, {-3.6, 20, 0}, 1, {}}, 2, true},
      {"two pixels right, a margin of 1", {{401.2, 10, 0}, {401.3, 20, 0}, 1, {}}, 1, true},
      {"two pixels right, a margin of 2", {{401.2, 10, 0}, {401.3, 20, 0}, 1, {}}, 2, false},
      {"three pixels right, a margin of 2", {{402.2, 10, 0}, {402.3, 20, 0}, 1, {}}, 2, true},
      {"two pixels below, a margin of 2", {{10, -1.4, 0}, {20, -1.3, 0}, 1, {}}, 2, false},
      {"three pixels below, a margin of 2", {{10, -2.4, 0}, {20, -2.3, 0}, 1, {}}, 2, true},
      {"two pixels above, a margin of 2", {{10, 302.8, 0}, {20, 302.9, 0}, 1, {}}, 2, false},
      {"three pixels above, a margin of 2", {{10, 303.8, 0}, {20, 303.9, 0}, 1, {}}, 2, true},
      {"across the device, a margin of 2", {{-10, 10, 0}, {20, 20, 0}, 1, {}}, 2, false},
      {"a negative margin is refused", {{-30, 10, 0}, {-20, 20, 0}, 1, {}}, -1, false},
  };
  for (const Case& c : cases) {
    // The negative margin's box lies twenty pixels off the device, so its answer of false comes
    // from the margin and not from the box.
    const MSGS_GPBoxOffDeviceBy by{&c.box, c.margin, 0};
    EXPECT_EQ(AsBool(rig.Send(MSG_GPBoxOffDeviceBy, &by)), c.off) << c.what;
  }
  const GEXT3 kept{{0, 0, 0}, {1, 1, 0}, 1, {}};
  // The box is valid, so the refusal is this renderer's own: a caller must go on and draw the
  // contents.
  EXPECT_FALSE(AsBool(rig.Send(MSG_GPTakeWorldBox, &kept)));
}

// A box wholly off the device by all eight corners: every box inside it is
// outside by the two-corner test too. Turned 45 degrees, a box whose low
// and high corners both lie past one edge still shows a part.
TEST(GDrawView, BoxOffTheDeviceByAllItsCorners) {
  // Half the square root of two: an up vector of (r, r, 0) has length 1 and turns the view by 45
  // degrees.
  const double r = 1 / std::sqrt(2.0);
  struct Case {
    const char* what;
    GPOINT3D up;
    GEXT3 box;
    bool off;
  } cases[] = {
      {"left of the window", {0, 1, 0}, {{-10, -1, 0}, {-4.1, 1, 0}, 1, {}}, true},
      {"below it", {0, 1, 0}, {{-1, -9, -5}, {1, -3.1, 5}, 1, {}}, true},
      {"across it", {0, 1, 0}, {{-5, -1, 0}, {5, 1, 0}, 1, {}}, false},
      {"inside it", {0, 1, 0}, {{-1, -1, 0}, {1, 1, 0}, 1, {}}, false},
      {"not valid", {0, 1, 0}, {{-10, -1, 0}, {-6, 1, 0}, 0, {}}, false},
      {"turned, its corners past one edge", {r, r, 0}, {{0, -6, 0}, {6, 0, 0}, 1, {}}, false},
      {"turned, wholly past one edge", {r, r, 0}, {{6, -12, 0}, {12, -6, 0}, 1, {}}, true},
  };
  for (const Case& c : cases) {
    RecRig rig;
    GVIEW v{};
    // 8 x 6 already has the device's shape, so the window is exactly -4 to 4 by -3 to 3. The
    // bounds -4.1 and -3.1 in the table lie just outside it.
    v.width = 8, v.height = 6, v.direction = {0, 0, -1}, v.up = c.up;
    rig.Send(MSG_GPSetView, &v);
    EXPECT_EQ(AsBool(rig.Send(MSG_GPBoxOffDevice, &c.box)), c.off) << c.what;
    if (!c.box.valid) continue;
    // Boxes inside it: its corners and its middle as points.
    for (int k = 0; k <= 8; ++k) {
      const GPOINT3D& lo = c.box.low;
      const GPOINT3D& hi = c.box.high;
      // The bits of k choose high or low for x, y and z: k = 5 takes high x, low y and high z. The
      // ninth point is the middle.
      const GPOINT3D p = k == 8
                             ? GPOINT3D{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2}
                             : GPOINT3D{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
      const GEXT3 inner{p, p, 1, {}};
      // Only this direction holds. A box that is partly visible may contain points on either side
      // of the edge, so nothing is asked of it.
      if (c.off) {
        EXPECT_TRUE(AsBool(rig.Send(MSG_GPIsOutside, &inner))) << c.what << " " << k;
      }
    }
  }
  // The case that needs all eight: the two-corner test finds the turned box
  // outside, yet a point inside it near its corner at the origin is on the
  // device.
  RecRig rig;
  GVIEW v{};
  v.width = 8, v.height = 6, v.direction = {0, 0, -1}, v.up = {r, r, 0};
  rig.Send(MSG_GPSetView, &v);
  // On screen x is (x - y) r, so both given corners land at 4.24, past the right edge at 4. The
  // corner (0, 0), which the two-corner test does not look at, lands in the middle of the window.
  const GEXT3 turned{{0, -6, 0}, {6, 0, 0}, 1, {}};
  const GEXT3 inside{{0.5, -0.5, 0}, {0.5, -0.5, 0}, 1, {}};
  EXPECT_TRUE(AsBool(rig.Send(MSG_GPIsOutside, &turned)));
  EXPECT_FALSE(AsBool(rig.Send(MSG_GPIsOutside, &inside)));
}

TEST(GDrawView, CallersRecordsFollowPansAndDistancesUseTheStack) {
  RecRig rig;
  GVIEW own{};
  own.width = 40, own.height = 30, own.direction = {0, 0, -1}, own.up = {0, 1, 0};
  rig.Send(MSG_GPSetView, &own);
  // The window is 40 units over 400 pixels, 0.1 a pixel, so thirty pixels move the centre by 3.
  const MSGS_GPPanDev p{0, 30};
  rig.Send(MSG_GPPanDev, &p);
  EXPECT_DOUBLE_EQ(own.centre.y, 3.0);  // the caller's record moved
  // The renderer answers the caller's own address, so the record must outlive its use as the view.
  EXPECT_EQ(rig.Send(MSG_GPGetView), &own);
  double d = 4.0;
  EXPECT_EQ(AsInt(rig.Send(MSG_GPDistToDev, &d)), 40);
  auto* tms = static_cast<ITMStack*>(rig.Send(MSG_GPGetTMStack));
  tms->Msg(MSG_TMSPush, 0);
  // Doubles distances in x and y: 4 units are 40 pixels by the view alone and 80 through the
  // stack.
  const GPOINT3D s{2, 2, 1};
  tms->Msg(MSG_TMSPreScale, MpPtr(&s));
  EXPECT_EQ(AsInt(rig.Send(MSG_GPDistToDev, &d)), 80);
  // In raw mode the stack is passed over, so the pushed scale no longer counts although it has not
  // been popped.
  rig.Send(MSG_GPToggleRaw);
  EXPECT_EQ(AsInt(rig.Send(MSG_GPDistToDev, &d)), 40);
  double wpi = 0;
  rig.Send(MSG_GPWorldPerInch, &wpi);
  // 96 pixels to the inch at 0.1 units each.
  EXPECT_DOUBLE_EQ(wpi, 96 * 0.1);
}

TEST(GDrawView, PointsOnThePlaneAndCorners) {
  RecRig rig;
  GVIEW v{};
  v.width = 8, v.height = 6, v.direction = {0, -1, -1}, v.up = {0, 0, 1};
  rig.Send(MSG_GPSetView, &v);
  GPOINT3D p{1, 2, 3};
  rig.Send(MSG_GPToXYPlane, &p);
  EXPECT_NEAR(p.x, 1, 1e-8);
  EXPECT_NEAR(p.y, -1, 1e-8);  // the stored pi; along the line of sight (0, -1, -1) down to z = 0
  EXPECT_EQ(p.z, 0);

  // Looking along x, the line of sight never meets z = 0: x and y stay.
  GVIEW side{};
  side.width = 8, side.height = 6, side.direction = {1, 0, 0}, side.up = {0, 0, 1};
  rig.Send(MSG_GPSetView, &side);
  GPOINT3D q{1, 2, 3};
  rig.Send(MSG_GPToXYPlane, &q);
  EXPECT_EQ(q.x, 1);
  EXPECT_EQ(q.y, 2);
  EXPECT_EQ(q.z, 0);
  // The plane z = 0, as a normal and a distance. The view still looks along x, parallel to it, so
  // no corner can be moved onto it.
  GPLANE3 xy{0, 0, 1, 0};
  auto* c = static_cast<const GPOINT3D*>(rig.Send(MSG_GPViewOnPlane, &xy));
  EXPECT_EQ(c[0].z, c[4].z);  // parallel: the corners stay where they are
  EXPECT_NEAR(c[0].z, -3, 1e-8);

  RecRig top;
  auto* w = static_cast<const GPOINT3D*>(top.Send(MSG_GPWinCorners));
  EXPECT_DOUBLE_EQ(w[0].x, -4);
  EXPECT_DOUBLE_EQ(w[0].y, -3);
  EXPECT_DOUBLE_EQ(w[2].x, 4);
  // Five points are answered, the last repeating the first so that the outline is closed.
  EXPECT_DOUBLE_EQ(w[4].y, w[0].y);
  const GPOINT3D a{-1, -1, 0}, b{1, 0.5, 0};
  MSGS_GPWinCorners two{&a, &b};
  w = static_cast<const GPOINT3D*>(top.Send(MSG_GPWinCorners, &two));
  // Only differences are compared, so the test fixes the size of the rectangle between the two
  // points and not its exact place.
  EXPECT_NEAR(w[2].x - w[0].x, 2.0, 1e-12);  // 100 pixels wide, 75 high
  EXPECT_NEAR(w[2].y - w[0].y, 1.5, 1e-12);
}

}  // namespace

namespace {

// A rectangle narrower than a pixel would divide every conversion by zero:
// such a device counts as one pixel.
TEST(GDrawView, DevicesNarrowerThanAPixelCountAsOnePixel) {
  RecRig rig;
  // Right is less than left and bottom less than top, so both sizes would come out negative
  // without the rule.
  const RECT empty{10, 10, 5, 2};
  MSGS_GPSetDevice d{rig.dev.get(), &empty, 0, 0};
  rig.Send(MSG_GPSetDevice, &d);
  rig.Send(MSG_GPSetView, MPPTR{0});
  GPVIEWINFO info{};
  rig.Send(MSG_GPGetViewInfo, &info);
  EXPECT_EQ(info.devWidth, 1);
  EXPECT_EQ(info.devHeight, 1);
  EXPECT_TRUE(std::isfinite(info.winWidth) && std::isfinite(info.winHeight));
  const GPOINT2D p{1, 1};
  POINT q{};
  MSGS_GPWorldToDev2 w{&p, &q};
  rig.Send(MSG_GPWorldToDev2, &w);
  EXPECT_EQ(q.x, 11);  // (1 / 8 + 0.5) x 1 + 10 + 0.5, truncated
  double pix = 0;
  rig.Send(MSG_GPPixelSize, &pix);
  EXPECT_TRUE(std::isfinite(pix));
}

}  // namespace

}  // namespace g_draw_view_test
