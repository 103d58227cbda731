// The pixel rule, the integer scan conversions, the pen masks and the
// anti-aliased coverage against a python3 oracle written from their rules
// (oracle.py beside this file), on tables of cases with their edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PythonPeer.h"
#include "draw/ABfrImpl.h"
#include "draw/DrawIImpl.h"
#include "tarnc/GDevice.h"
#include "tarnw.h"

namespace draw_oracle_test {

namespace {

constexpr int32_t W = 48, H = 40;
constexpr uint32_t kPen = 0xFF3456A0;   // pixel order
constexpr uint32_t kFill = 0xFF0F8070;  // pixel order

std::vector<int32_t> Ints(const std::string& s) {
  std::istringstream in(s);
  std::vector<int32_t> v;
  std::string w;
  while (in >> w) v.push_back(static_cast<int32_t>(std::stoll(w, nullptr, 0)));
  return v;
}

struct Canvas {
  MRef<IBkImage> img;
  MRef<IDraw> d;
  explicit Canvas(int32_t w = W, int32_t h = H)
      : img(MakeMemDrawImage(w, h, nullptr)), d(MakeDraw(img.get())) {
    img->ImgSetDraw(d.get());
    d->SetPenColor(SwapRB(kPen));
    d->SetFillColor(SwapRB(kFill));
  }
  ~Canvas() { img->ImgSetDraw(nullptr); }
  uint32_t& At(int32_t x, int32_t y) {
    IMGRASTER* r = img->ImgGetRaster();
    return r->pixels[x + size_t(r->height - 1 - y) * r->width];
  }
  std::string Dump() {
    IMGRASTER* r = img->ImgGetRaster();
    std::string out;
    char buf[40];
    for (int32_t y = 0; y < r->height; ++y)
      for (int32_t x = 0; x < r->width; ++x)
        if (uint32_t v = At(x, y)) {
          std::snprintf(buf, sizeof buf, "%s%d,%d,%08x", out.empty() ? "" : " ", x, y, v);
          out += buf;
        }
    return out;
  }
};

// Runs one case on the context and answers what the oracle answers for it.
std::string RunCase(const std::string& line) {
  std::string kind = line.substr(0, line.find(' '));
  std::vector<int32_t> a = Ints(line.substr(kind.size()));
  Canvas c(kind == "pixel" ? 1 : W, kind == "pixel" ? 1 : H);
  IDraw* d = c.d.get();
  auto send = [&](MSGID id, const void* rec) { d->Msg(id, MpPtr(rec)); };
  if (kind == "pixel") {
    auto u = [&](int i) { return static_cast<uint32_t>(a[i]); };
    uint32_t save = u(8);
    if (save != 0xDEAD) {
      // The buffer gets `save` and the image `dst`; with the exchange flag the exchange does the placing.
      c.At(0, 0) = u(7) ? u(5) : save;
      d->Msg(MSG_DrawSaveAll, 0);
      c.At(0, 0) = u(7) ? save : u(5);
      if (u(7)) d->Msg(MSG_DrawUseSaveUnder, 1);
    } else {
      c.At(0, 0) = u(5);
      if (u(7)) d->Msg(MSG_DrawUseSaveUnder, 1);
    }
    d->SetMode(a[0]);
    d->Msg(MSG_DrawSetBlend, u(1) ? 0 : 1);
    MSGS_DrawMaskColors mc{SwapRB(u(3)), SwapRB(u(4))};
    send(MSG_DrawSetMaskColors, &mc);
    d->Msg(MSG_DrawUseMaskColors, u(2));
    d->SetPenColor(SwapRB(u(6)));
    d->SetPixel(0, 0);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", c.At(0, 0));
    return buf;
  }
  if (kind == "line") {
    if (a[4]) d->Msg(MSG_DrawAntialiasOn, 0);
    if (a[5]) d->Msg(MSG_DrawSetDotted, 1);
    d->Line(a[0], a[1], a[2], a[3]);
  } else if (kind == "lines2") {
    d->Msg(MSG_DrawSetDotted, 1);
    d->Line(a[0], a[1], a[2], a[3]);
    d->Line(a[4], a[5], a[6], a[7]);
  } else if (kind == "rect") {
    RECT r{a[0], a[1], a[2], a[3]};
    send(MSG_DrawRect, &r);
  } else if (kind == "circlein") {
    RECT clip{a[0], a[1], a[2], a[3]};
    send(MSG_DrawClipRect, &clip);
    MSGS_DrawCircle r{a[4], a[5], a[6]};
    send(MSG_DrawCircle, &r);
  } else if (kind == "circlea") {
    d->SetPenColor(SwapRB((kPen & 0xFFFFFFu) | static_cast<uint32_t>(a[3]) << 24));
    MSGS_DrawCircle r{a[0], a[1], a[2]};
    send(MSG_DrawCircle, &r);
  } else if (kind == "circle" || kind == "fillcircle") {
    MSGS_DrawCircle r{a[0], a[1], a[2]};
    send(kind == "circle" ? MSG_DrawCircle : MSG_DrawFillCircle, &r);
  } else if (kind == "ellipse") {
    MSGS_DrawEllipse r{a[0], a[1], a[2], a[3]};
    send(MSG_DrawEllipse, &r);
  } else if (kind == "arc") {
    MSGS_DrawArc r{a[0], a[1], a[2], a[3], a[4]};
    send(MSG_DrawArc, &r);
  } else if (kind == "poly" || kind == "polyt" || kind == "stencil" || kind == "stencilx") {
    int32_t n = a[0];
    std::vector<int32_t> counts(a.begin() + 1, a.begin() + 1 + n);
    std::vector<POINT> pts;
    for (size_t i = 1 + n; i + 1 < a.size(); i += 2) pts.push_back({a[i], a[i + 1]});
    if (kind == "poly" || kind == "polyt") {
      if (kind == "polyt") d->SetFillColor(SwapRB(0x80C08040));
      MSGS_DrawPolyPoly r{pts.data(), counts.data(), n};
      send(MSG_DrawFillPolyPolygon, &r);
    } else {
      std::vector<uint32_t> uc(counts.begin(), counts.end());
      MSGS_DrawClipPolyPoly r{pts.data(), uc.data(), n};
      send(kind == "stencil" ? MSG_DrawClipPolyPolygon : MSG_DrawClipExcludePolyPolygon, &r);
      // Every pixel through the pixel rule in the fill colour.
      d->SetPenColor(SwapRB(kFill));
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) d->SetPixel(x, y);
    }
  } else if (kind == "tri") {
    POINT p[3] = {{a[0], a[1]}, {a[2], a[3]}, {a[4], a[5]}};
    MSGS_DrawTriangles r{1, p};
    send(MSG_DrawFillTriangles, &r);
  } else if (kind == "roundrect") {
    MSGS_DrawRoundRect r{a[0], a[1], a[2], a[3], a[4]};
    send(a[5] ? MSG_DrawFillRoundRect : MSG_DrawRoundRect, &r);
  } else if (kind == "pen") {
    MRef<CPenAA> pen(CPenAA::Get(a[0]));
    std::string out;
    for (int32_t i = 0; i < pen->Size() * pen->Size(); ++i)
      out += (i ? " " : "") + std::to_string(pen->Mask()[i]);
    return out;
  } else if (kind == "ring") {
    d->SetPenColor(SwapRB(static_cast<uint32_t>(a[4])));
    MSGS_DrawCircleAA r{a[0], a[1], a[2], a[3]};
    send(MSG_DrawCircleAA, &r);
  } else if (kind == "disc") {
    d->SetFillColor(SwapRB(static_cast<uint32_t>(a[3])));
    MSGS_DrawCircle r{a[0], a[1], a[2]};
    send(MSG_DrawFillCircleAA, &r);
  } else if (kind == "alphamask") {
    std::vector<uint8_t> cov(a.begin() + 4, a.end());
    d->SetTextColor(SwapRB(kPen));
    MSGS_DrawAlphaMask r{a[0], a[1], a[2], a[3], a[3], cov.data()};
    send(MSG_DrawAlphaMask, &r);
  }
  return c.Dump();
}

std::string ArcCase(int32_t cx, int32_t cy, int32_t r, int32_t start, int32_t sweep) {
  POINT A, B;
  IntSPConv(cx, cy, r, start, &A);
  IntSPConv(cx, cy, r, (start + sweep) % 3600, &B);
  std::ostringstream s;
  s << "arc " << cx << ' ' << cy << ' ' << r << ' ' << start << ' ' << sweep << ' ' << A.x << ' ' << A.y
    << ' ' << B.x << ' ' << B.y;
  return s.str();
}

TEST(DrawOracle, EveryCaseMatchesPixelForPixel) {
  std::vector<std::string> cases = {
      // Pixel rule: mode noblend usemask A B dst src xchg save(0xDEAD none).
      "pixel 0 0 0 0 0 0xFF102030 0x80FFFFFF 0 0xDEAD",  // mode 0: half source, opaque result
      "pixel 1 0 0 0 0 0x40102030 0x80FFFFFF 0 0xDEAD",
      "pixel 2 0 0 0 0 0xFF102030 0x80FFFFFF 0 0xDEAD",  // mode 2: the source's alpha
      "pixel 3 0 0 0 0 0x33102030 0x80FFFFFF 0 0xDEAD",  // mode 3: alpha kept
      "pixel 7 0 0 0 0 0x33102030 0x80FFFFFF 0 0xDEAD",  // other modes keep alpha
      "pixel 0 1 0 0 0 0xFF102030 0x20ABCDEF 0 0xDEAD",  // blending off copies
      "pixel 0 0 0 0 0 0xFF102030 0x00ABCDEF 0 0xDEAD",  // alpha 0 leaves colour, mode 0 makes it opaque
      "pixel 4 0 0 0 0 0x80406080 0x80000000 0 0xDEAD",  // mode 4 scales
      "pixel 4 0 0 0 0 0x00406080 0x80000000 0 0xDEAD",  // mode 4 on transparent: 0
      "pixel 4 0 0 0 0 0x80406080 0xFF112233 0 0xDEAD",  // mode 4, opaque source: written as it is
      "pixel 5 0 0 0 0 0x80406080 0x40000000 0 0xDEAD",  // mode 5 without a buffer: nothing
      "pixel 5 0 0 0 0 0x80406080 0x40000000 0 0xC0A0B0C0",
      "pixel 5 0 0 0 0 0x80406080 0xFF000000 0 0x10203040",
      "pixel 1 0 0 0 0 0x80406080 0x80FFFFFF 1 0xC0A0B0C0",  // exchange: the buffer's pixel is the source
      "pixel 1 0 0 0 0 0x80406080 0xFFFFFFFF 1 0x40A0B0C0",
      "pixel 1 0 1 0xFF102030 0 0x80406080 0x00FFFFFF 0 0xDEAD",  // mask colours: alpha 0 nothing
      "pixel 1 0 1 0xFF102030 0 0x80406000 0x80FFFFFF 0 0xDEAD",  // blue 0: only blue set
      "pixel 1 0 1 0xFF102030 0 0x80406080 0x80FFFFFF 0 0xDEAD",
      "pixel 1 0 1 0xFF102030 0xFF405060 0x80406080 0xFF80C040 0 0xDEAD",  // a = 255, B set: mix A, B
      "pixel 1 0 1 0xFF1020C0 0 0x80406080 0xFF80C040 0 0xDEAD",  // B 0, non-white: white weighted by A.blue
      "pixel 1 0 1 0xFF1020C0 0 0x80406080 0xFFFFFFFF 0 0xDEAD",  // white source, B 0: unchanged
      // Lines: horizontal, vertical, diagonal (end excluded), Bresenham both ways, zero length.
      "line 10 5 20 5 0 0",
      "line 20 5 10 5 0 0",
      "line 3 30 3 10 0 0",
      "line 2 2 12 12 0 0",
      "line 10 5 20 6 0 0",
      "line 40 2 3 17 0 0",
      "line 5 35 9 3 0 0",
      "line 7 7 7 7 0 0",
      "line -30 -10 80 60 0 0",
      "line -100000 20 100000 21 0 0",  // far-off ends cut, same pixels
      "line 1 1 30 12 1 0",
      "line 30 12 1 1 1 0",
      "line 3 2 9 35 1 0",
      "line 44 38 2 30 1 0",  // anti-aliased
      "line -500 -3 500 33 1 0",
      "line 1 20 13 20 0 1",
      "lines2 1 20 13 20 1 25 9 25",  // dots: 6th and 12th; the count runs on
      "line 1 1 30 12 1 1",           // dots turn anti-aliasing off
      // Outlines.
      "rect 5 5 20 15",
      "rect 20 15 5 5",
      "rect 8 3 8 12",
      "rect 3 8 12 8",
      "rect 4 4 4 4",
      "circle 20 20 0",
      "circle 20 20 1",
      "circle 20 20 7",
      "circle 2 3 9",
      "circle 24 20 17",
      // Cut by each edge of the raster, from a centre inside and outside
      // it; around the whole raster; and so large that only a part of an
      // octant, or nothing, lands on it.
      "circle -5 20 17",
      "circle 3 20 12",
      "circle 50 20 9",
      "circle 44 20 9",
      "circle 24 -4 10",
      "circle 24 2 10",
      "circle 24 44 10",
      "circle 24 37 10",
      "circle 55 48 20",
      "circle 24 20 29",
      "circle 24 20 3000",
      "circle -2980 20 3000",
      "circle 24 3030 3012",
      // Across each corner from a centre off two edges; a ring just past the
      // raster's corners and one that holds it all; a ring whose diagonal
      // pixels land on the raster.
      "circle -6 -5 20",
      "circle 53 -4 21",
      "circle -3 44 15",
      "circle 52 44 25",
      "circle 24 20 31",
      "circle 24 20 32",
      "circle 24 20 40",
      "circle 0 0 41",
      "circle -20 -20 50",
      "circle 47 39 1",
      "circle -1 20 1",
      // A see-through pen blends each pixel once, where the octants meet too.
      "circlea 24 20 17 128",
      "circlea 24 20 1 128",
      "circlea 3 -2 14 100",
      "circlea 40 30 35 77",
      // The same under clip rectangles: only their common part is written.
      "circlein 10 8 30 25 24 20 17",
      "circlein -5 -5 60 60 24 20 17",
      "circlein 30 0 47 39 -2980 20 3000",
      "circlein 5 5 20 30 12 16 14",
      "circlein 0 0 12 10 24 20 24",
      "circlein 20 15 28 25 24 20 6",
      "circlein 20 15 28 25 24 20 30",
      // Ellipses: round, flat, tall, degenerate, and cut by every edge of the raster (the walk starts
      // where the raster begins).
      "ellipse 24 20 10 10",
      "ellipse 24 20 20 6",
      "ellipse 24 20 5 18",
      "ellipse 24 20 0 7",
      "ellipse 24 20 9 0",
      "ellipse 24 20 0 0",
      "ellipse 24 20 1 1",
      "ellipse 24 20 2 1",
      "ellipse -30 20 45 12",
      "ellipse 80 10 50 33",
      "ellipse 24 -25 14 40",
      "ellipse 10 70 60 55",
      "ellipse 24 20 40 30",
      "ellipse 24 20 300 25",
      "ellipse -240 20 263 190",
      "fillcircle 20 20 0",
      "fillcircle 20 20 1",
      "fillcircle 20 20 6",
      "fillcircle 45 2 10",
      ArcCase(24, 20, 12, 0, 900),
      ArcCase(24, 20, 12, 300, 100),
      ArcCase(24, 20, 12, 300, 3000),
      ArcCase(24, 20, 15, 1200, 1500),
      ArcCase(24, 20, 10, 3300, 600),
      ArcCase(24, 20, 0, 0, 900),
      "roundrect 4 4 30 20 5 0",
      "roundrect 4 4 30 20 50 0",
      "roundrect 4 4 14 20 5 0",
      "roundrect 4 4 5 20 5 0",
      "roundrect 4 4 30 20 5 1",
      "roundrect 30 20 4 4 6 1",
      "roundrect 4 4 14 14 5 1",
      "roundrect 4 4 5 5 3 1",
      // Polygons: even-odd, a horizontal top edge, spikes, a span to the right edge, outside parts.
      "poly 1 4 5 5 30 5 30 25 5 25",
      "poly 1 3 24 2 44 30 3 38",
      "poly 1 5 10 10 20 3 30 10 25 30 15 30",
      "poly 2 4 4 2 2 40 2 40 36 2 36 10 10 10 30 10 30 28 10 28",
      "poly 1 4 30 5 60 5 60 20 30 20",
      "poly 1 3 -10 -10 60 20 -5 45",
      "poly 1 6 5 5 20 5 20 15 30 15 30 30 5 30",
      "poly 1 2 5 5 20 20",
      "poly 1 4 10 10 20 10 20 10 10 10",
      "polyt 1 4 5 5 30 5 30 25 5 25",
      "stencil 1 4 5 5 30 5 30 25 5 25",
      "stencil 2 4 4 2 2 40 2 40 36 2 36 10 10 10 30 10 30 28 10 28",
      "stencilx 1 3 24 2 44 30 3 38",
      "stencil 1 5 10 10 20 3 30 10 25 30 15 30",
      // Triangles: general, flat top, flat bottom, left and right long edges.
      "tri 10 2 40 20 5 35",
      "tri 5 5 30 5 18 25",
      "tri 18 3 5 25 30 25",
      "tri 40 30 2 2 20 38",
      "tri -20 -5 60 10 10 45",
      // Pens of every shared radius and beyond.
      "pen 0",
      "pen 1",
      "pen 2",
      "pen 3",
      "pen 5",
      "pen 8",
      "pen 11",
      "pen 12",
      // Anti-aliased coverage family.
      "ring 24 20 10 0 0xFF3456A0",
      "ring 24 20 10 3 0x803456A0",
      "ring 24 20 2 4 0xFF3456A0",
      "ring 24 20 15 1 0xFFFFFFFF",
      "disc 24 20 8 0xFF0F8070",
      "disc 24 20 3 0x800F8070",
      "disc 0 0 5 0xFF0F8070",
      // Alpha masks: inside, cut on every side, x at the width and at -cols.
      "alphamask 3 4 2 3 0 128 255 64 32 16",
      "alphamask -2 -1 2 3 0 128 255 64 32 16",
      "alphamask 46 38 2 3 0 128 255 64 32 16",
      "alphamask 48 5 2 3 0 128 255 64 32 16",
      "alphamask -3 5 2 3 0 128 255 64 32 16",
  };
  std::ifstream f(VELMORA_SOURCE_DIR "/ui/draw/tests/oracle.py");
  ASSERT_TRUE(f) << "oracle.py is missing";
  std::stringstream script;
  script << f.rdbuf();
  std::string input;
  for (const std::string& c : cases) input += c + "\n";
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(script.str(), input, &out, &err, "the drawing oracle is python3")) << err;
  std::istringstream lines(out);
  for (const std::string& c : cases) {
    std::string want;
    std::getline(lines, want);
    EXPECT_EQ(RunCase(c), want) << c;
  }
}

// Star polygons of many thin spikes, some reaching past the raster's sides:
// every pixel whose centre lies inside (even-odd) is inked and no other, at
// every size, against python3's count of the inside centres worked out from
// that rule alone.
TEST(DrawOracle, ManyVertexStarsInkExactlyTheInsideCentres) {
  constexpr int32_t kW = 400, kH = 300;
  // Reads "w h n" and n points; prints "row first last" for each run of
  // inside centres.
  const std::string peer = R"PY(
import sys
v = [int(t) for t in sys.stdin.read().split()]
w, h, n = v[0], v[1], v[2]
pts = [(v[3 + 2 * i], v[4 + 2 * i]) for i in range(n)]
rows = [[] for _ in range(h)]
for i in range(n):
    (x1, y1), (x2, y2) = pts[i - 1], pts[i]
    # An edge meets the rows with one end at or above them and the other below.
    for y in range(max(min(y1, y2), 0), min(max(y1, y2), h)):
        # First column x whose centre (x, y) is not left of the crossing
        # x1 + (y - y1)(x2 - x1) / (y2 - y1): its ceiling, exactly.
        rows[y].append(x1 - ((-(y - y1) * (x2 - x1)) // (y2 - y1)))
out = []
for y in range(h):
    xs = sorted(rows[y])
    # Inside: an odd number of crossings right of the centre.
    for k in range(0, len(xs) - 1, 2):
        a, b = max(xs[k], 0), min(xs[k + 1], w)
        if a < b:
            out.append('%d %d %d' % (y, a, b - 1))
print('\n'.join(out))
)PY";
  for (int32_t n : {1000, 10000}) {
    SCOPED_TRACE(n);
    std::mt19937 gen(7);
    std::vector<POINT> p(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n, rad = 10 + double(gen() % 171);
      p[size_t(i)] = {kW / 2 + int32_t(rad * std::cos(a) * 1.3), kH / 2 + int32_t(rad * std::sin(a))};
    }
    std::string input = std::to_string(kW) + " " + std::to_string(kH) + " " + std::to_string(n);
    for (const POINT& q : p) input += " " + std::to_string(q.x) + " " + std::to_string(q.y);
    std::string out, err;
    ASSERT_TRUE(vtest::RunPython(peer, input, &out, &err, "the count of inside centres is python3")) << err;
    std::vector<uint8_t> want(size_t(kW) * kH, 0);
    std::istringstream spans(out);
    for (int32_t y, x1, x2; spans >> y >> x1 >> x2;)
      for (int32_t x = x1; x <= x2; ++x) want[size_t(y) * kW + size_t(x)] = 1;

    Canvas c(kW, kH);
    MSGS_DrawPoints f{p.data(), n};
    c.d->Msg(MSG_DrawFillPolygon, MpPtr(&f));
    size_t inside = 0, extra = 0, missing = 0;
    std::string first;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const bool w = want[size_t(y) * kW + size_t(x)] != 0, ours = c.At(x, y) == kFill;
        inside += w;
        extra += ours && !w;
        missing += w && !ours;
        if (ours != w && first.empty()) first = std::to_string(x) + "," + std::to_string(y);
      }
    EXPECT_GT(inside, 10000u);
    EXPECT_EQ(extra, 0u) << "of " << inside << " inside centres; first difference at " << first;
    EXPECT_EQ(missing, 0u) << "of " << inside << " inside centres; first difference at " << first;
  }
}

}  // namespace

}  // namespace draw_oracle_test
