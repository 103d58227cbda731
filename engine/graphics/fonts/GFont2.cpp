// Shape fonts (".shx"), in the unifont and the plain shape form: each
// character is a byte program of vectors, moves, arcs and pen commands, run
// once at load time for its advance and at draw time for its strokes.
//
// Every program is bounded by its record inside the file, so a record longer
// than the data ends at the data's end. A run keeps a stack of 32 points:
// pushes beyond it and pops of an empty stack are ignored. Subshapes nest at
// most kMaxDepth deep, so a shape that runs itself ends.
#include <climits>
#include <cmath>
#include <cstring>

#include "graphics/fonts/GFontImpl.h"
#include "tarnc/ByteScan.h"
#include "tarnc/GCircle.h"

namespace {

constexpr int kMaxDepth = 16;
constexpr int kStack = 32;
constexpr int kArcPts = 64;
constexpr double kOctant = 1.570796327 * 0.5;

// The 16 directions of a vector byte, doubled to whole numbers.
constexpr int8_t kDir[16][2] = {{2, 0},  {2, 1},   {2, 2},   {1, 2},   {0, 2},  {-1, 2}, {-2, 2}, {-2, 1},
                                {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {2, -1}};

uint32_t MapNumber(uint32_t n) {
  switch (n) {
    case 256:
      return 176;
    case 257:
      return 177;
    case 258:
      return 248;
    default:
      return n;
  }
}

struct Program {
  uint32_t off = 0;  // into the file; len 0 = no shape
  uint32_t len = 0;
};

class CGFont2 final : public CGFont {
 public:
  CGFont2(ILList* list, const char16_t* name) : CGFont(list, name) { Load(); }
  void* Msg(MSGDISPATCH) override;

 private:
  void Load();
  bool ReadUnifont(CBDScan& sc);
  bool ReadShapes(CBDScan& sc);
  void Keep(uint32_t number, CBDScan body);
  // Each shape's stroke bounds and pen move in font units, once every
  // shape a shape may call is known.
  void BoundShapes();
  bool PenInk(const GTEXT2D& rec, const char16_t* text, double* width, gfont::InkBounds* ink) const override;
  double Scale(const GTEXT2D& rec) const { return m_above ? rec.height / m_above : 0.0; }
  double Width(const GTEXT2D& rec, const char16_t* text) const;
  void* OnMeasure(const MSGS_GFontMeasure* r);
  void* OnDraw(const MSGS_GFontDraw* r, bool space);

  // Runs the program of character code c; answers the advance in world
  // units (the distance the pen moved).
  double Run(uint32_t c, int depth);
  void MoveTo(double x, double y);
  void Arc(double cx, double cy, double r, double start, double sweep);
  void OctantArc(double radius, uint8_t oct, double startOff, double endOff);
  void BulgeArc(double dx, double dy, int8_t bulge);

  gfont::FontBytes m_bytes;
  bool m_unifont = false;
  Program m_prog[256];
  int32_t m_adv[256] = {};
  int32_t m_above = 0, m_below = 0, m_modes = 0, m_encoding = 0, m_type = 0;

  double m_penX = 0, m_penY = 0, m_curX = 0, m_curY = 0;
  double m_sx = 1, m_sy = 1;      // world units per font unit
  double m_hx = 0.5, m_hy = 0.5;  // the halves that vectors use
  uint8_t m_penDown = 1, m_exec = 1, m_draw = 0;
  GPOINT2D m_arc[kArcPts];
  IGeoProc* m_gp = nullptr;
  gfont::InkBounds m_ink[256];
  double m_move[256] = {};              // the pen's move in font units
  gfont::InkBounds* m_track = nullptr;  // while bounding: takes the stroked points
};

void CGFont2::Load() {
  if (!m_bytes.Load(m_name.c_str()) || m_bytes.size() < 12) return;
  const uint8_t form = m_bytes.data()[11];
  CBDScan sc(m_bytes.data(), m_bytes.size());
  // The signature line ends with CR LF and the byte 0x1A.
  while (!sc.Failed() && sc.Read8() != 0x1A) {
  }
  if (sc.Failed()) return;
  m_unifont = form == 'U' || form == 'u';
  if (m_unifont ? !ReadUnifont(sc) : (form == 'S' || form == 's') ? !ReadShapes(sc) : true) return;
  BoundShapes();
  m_loaded = 1;
}

void CGFont2::BoundShapes() {
  for (uint32_t c = 1; c < 256; ++c) {
    if (!m_prog[c].len) continue;
    m_sx = m_sy = 1;
    m_penX = m_penY = 0;
    m_draw = 0;
    m_track = &m_ink[c];
    Run(c, 0);
    m_track = nullptr;
    m_move[c] = m_penX;
  }
}

// Shapes are linear in the scale: the bounds and moves in font units, scaled.
bool CGFont2::PenInk(const GTEXT2D& rec, const char16_t* text, double* width, gfont::InkBounds* ink) const {
  if (!m_loaded) return false;
  *width = Width(rec, text);
  gfont::InkBounds units;
  double pen = 0;
  for (const char16_t* p = text; *p; ++p) {
    uint32_t c = *p > 255 ? 42 : *p;
    if (c == 216) c = 248;
    units.Take(m_ink[c], pen, 0);
    pen += m_move[c];
  }
  *ink = units.Scaled(Scale(rec));
  return true;
}

bool CGFont2::ReadUnifont(CBDScan& sc) {
  sc.Skip(4);  // shape count
  const uint16_t descLen = sc.Read16();
  CBDScan desc = sc.Sub(descLen);
  while (!desc.Failed() && desc.Read8() != 0) {
  }
  m_above = desc.Read8();
  m_below = desc.Read8();
  m_modes = desc.Read8();
  m_encoding = desc.Read8();
  m_type = desc.Read8();
  if (desc.Failed() || sc.Failed()) return false;
  while (sc.Remaining() >= 4) {
    const uint32_t number = MapNumber(sc.Read16());
    const uint16_t len = sc.Read16();
    // A record longer than the data ends at the data's end.
    Keep(number, sc.Sub(len < sc.Remaining() ? len : sc.Remaining()));
  }
  return true;
}

bool CGFont2::ReadShapes(CBDScan& sc) {
  sc.Skip(4);  // first and last shape number
  const uint16_t n = sc.Read16();
  if (!sc.Need(uint64_t{n} * 4)) return false;
  CBDScan index = sc.Sub(size_t{n} * 4);
  for (uint16_t i = 0; i < n && sc.Remaining(); ++i) {
    const uint32_t number = MapNumber(index.Read16());
    const uint16_t len = index.Read16();
    CBDScan body = sc.Sub(len < sc.Remaining() ? len : sc.Remaining());
    if (number == 0) {
      CBDScan d = body;
      while (!d.Failed() && d.Read8() != 0) {
      }
      m_above = d.Read8();
      m_below = d.Read8();
      m_modes = d.Read8();
    }
    Keep(number, body);
  }
  m_encoding = 2;
  m_type = 0;
  return true;
}

void CGFont2::Keep(uint32_t number, CBDScan body) {
  if (number > 255) return;
  while (!body.Failed() && body.Read8() != 0) {
  }
  if (body.Failed()) return;
  m_prog[number] = {static_cast<uint32_t>(body.GetPos() - m_bytes.data()),
                    static_cast<uint32_t>(body.Remaining())};
  if (number == 0) return;
  m_sx = m_sy = 1;
  m_penX = m_penY = 0;
  m_draw = 0;
  const double adv = Run(number, 0);
  // Advances are kept in 32-bit font units; a shape whose pen ends further
  // off than that (scaled up past any real glyph) is damaged and left out.
  if (!(std::fabs(adv) <= INT32_MAX)) {
    m_prog[number] = {};
    return;
  }
  m_adv[number] = static_cast<int32_t>(adv);
}

void* CGFont2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_GFontMeasure2:
    case MSG_GFontMeasure3:
      return OnMeasure(MPARMPTR(const MSGS_GFontMeasure*));
    case MSG_GFontDraw2:
      return OnDraw(MPARMPTR(const MSGS_GFontDraw*), false);
    case MSG_GFontDraw3:
      return OnDraw(MPARMPTR(const MSGS_GFontDraw*), true);
    case MSG_GFontDrawCB: {
      auto* r = MPARMPTR(const MSGS_GFontDrawCB*);
      if (!r) return nullptr;
      MSGS_GFontDraw d{r->gp, r->rec, r->text};
      return OnDraw(&d, false);
    }
    default:
      MSGFWDBASE(CGFont);
  }
}

double CGFont2::Width(const GTEXT2D& rec, const char16_t* text) const {
  if (!m_loaded || !text) return 0.0;
  int64_t units = 0;
  for (const char16_t* p = text; *p; ++p) units += m_adv[*p < 256 ? *p : 42];
  return static_cast<double>(units) * Scale(rec);
}

void* CGFont2::OnMeasure(const MSGS_GFontMeasure* r) {
  if (r && r->rec && r->width) *r->width = Width(*r->rec, r->text);
  return nullptr;
}

void* CGFont2::OnDraw(const MSGS_GFontDraw* r, bool space) {
  if (!r || !r->gp || !r->rec || !r->text || !m_loaded) return nullptr;
  const GTEXT2D& rec = *r->rec;
  m_gp = r->gp;
  m_sx = m_sy = Scale(rec);
  m_penX = m_penY = 0;
  GPOINT2D offset{0, 0};
  if (space || gfont::JustIndex(rec.just) != 0) offset = gfont::JustOffset(rec, Width(rec, r->text), 0);
  {
    gfont::GlyphPlacement place(m_gp, rec, offset, space);
    m_draw = 1;
    for (const char16_t* p = r->text; *p; ++p) Run(*p, 0);
    m_draw = 0;
  }
  m_gp = nullptr;
  return nullptr;
}

void CGFont2::MoveTo(double x, double y) {
  if (m_penDown && m_track) {
    m_track->Take(m_curX, m_curY);
    m_track->Take(x, y);
  }
  if (m_penDown && m_draw && m_gp) {
    GLINE2D l{{m_curX, m_curY}, {x, y}};
    m_gp->Msg(MSG_GPLine2, MpPtr(&l));
  }
  m_curX = x;
  m_curY = y;
}

void CGFont2::Arc(double cx, double cy, double r, double start, double sweep) {
  const double k = m_hx != 0 ? m_hy / m_hx : 1.0;
  m_arc[0] = {m_curX, m_curY};
  for (int i = 1; i < kArcPts; ++i) {
    const double a = start + sweep * i / (kArcPts - 1);
    m_arc[i] = {cx + r * std::cos(a), cy + r * std::sin(a) * k};
  }
  if (m_penDown && m_track)
    for (const GPOINT2D& p : m_arc) m_track->Take(p.x, p.y);
  if (m_penDown && m_draw && m_gp) {
    MSGS_GPPoints2 poly{kArcPts, 0, m_arc};
    m_gp->Msg(MSG_GPPoly2, MpPtr(&poly));
  }
  m_curX = m_arc[kArcPts - 1].x;
  m_curY = m_arc[kArcPts - 1].y;
}

// The arc starts at the current point; offsets are in 1/256 of an octant
// from the start octant's edge and back from the last octant's far edge.
void CGFont2::OctantArc(double radius, uint8_t oct, double startOff, double endOff) {
  const int first = (oct >> 4) & 7;
  const int count = (oct & 7) ? (oct & 7) : 8;
  const double dir = (oct & 0x80) ? -1.0 : 1.0;
  const double start = dir * kOctant * (startOff / 256.0) + first * kOctant;
  double end = first * kOctant + dir * count * kOctant;
  if (endOff != 0) end -= dir * kOctant * (1.0 - endOff / 256.0);
  const double k = m_hx != 0 ? m_hy / m_hx : 1.0;
  const double cx = m_curX - radius * std::cos(start), cy = m_curY - radius * std::sin(start) * k;
  Arc(cx, cy, radius, start, end - start);
}

void CGFont2::BulgeArc(double dx, double dy, int8_t bulge) {
  const GPOINT2D from{m_curX, m_curY}, to{m_curX + dx, m_curY + dy};
  GARC2D a;
  if (!CalcBulgeArc2(&from, &to, bulge / 128.0, &a)) return;
  // Walk from the current point whichever way the arc is stored.
  const double sx = a.circle.centre.x + a.circle.radius * std::cos(a.start);
  const double sy = a.circle.centre.y + a.circle.radius * std::sin(a.start);
  double start = a.start, sweep = a.sweep;
  if (std::hypot(sx - from.x, sy - from.y) > std::hypot(sx - to.x, sy - to.y)) {
    start += sweep;
    sweep = -sweep;
  }
  const double hx = m_hx, hy = m_hy;
  m_hx = m_hy = 1;  // the arc is already in world units
  Arc(a.circle.centre.x, a.circle.centre.y, a.circle.radius, start, sweep);
  m_hx = hx;
  m_hy = hy;
  m_curX = to.x;
  m_curY = to.y;
}

double CGFont2::Run(uint32_t c, int depth) {
  if (c > 255) c = 42;
  if (c == 216) c = 248;
  const Program prog = m_prog[c];
  if (!prog.len) return 0.0;
  m_penDown = 1;
  m_exec = 1;
  m_curX = m_penX;
  m_curY = m_penY;
  m_hx = m_sx / 2;
  m_hy = m_sy / 2;
  GPOINT2D stack[kStack];
  int sp = 0;
  CBDScan sc(m_bytes.data() + prog.off, prog.len);
  for (;;) {
    const uint8_t b = sc.Read8();
    if (sc.Failed()) return 0.0;  // no end code inside the record: no advance
    if (b == 0) {
      const double adv = m_curX - m_penX;
      m_penX = m_curX;
      return adv;
    }
    const bool exec = m_exec;
    m_exec = 1;
    if (b >= 16) {
      const int len = b >> 4, d = b & 15;
      if (exec) MoveTo(m_curX + len * kDir[d][0] * m_hx, m_curY + len * kDir[d][1] * m_hy);
      continue;
    }
    switch (b) {
      case 1:
        if (exec) m_penDown = 1;
        break;
      case 2:
        if (exec) m_penDown = 0;
        break;
      case 3:
      case 4: {
        const uint8_t n = sc.Read8();
        if (!exec || n == 0) break;
        const double f = b == 3 ? 1.0 / n : n;
        m_hx *= f;
        m_hy *= f;
        break;
      }
      case 5:
        if (exec && sp < kStack) stack[sp++] = {m_curX, m_curY};
        break;
      case 6:
        if (exec && sp > 0) {
          --sp;
          m_curX = stack[sp].x;
          m_curY = stack[sp].y;
        }
        break;
      case 7: {
        uint32_t n = sc.Read8();
        if (m_unifont) n = (n << 8) | sc.Read8();
        if (!exec || sc.Failed() || depth + 1 >= kMaxDepth) break;
        const double penX = m_penX, penY = m_penY;
        Run(MapNumber(n), depth + 1);
        const double leftX = m_penX;
        m_penX = penX;
        m_penY = penY;
        m_curX = leftX;
        m_curY = penY;
        break;
      }
      case 8: {
        const auto dx = static_cast<int8_t>(sc.Read8()), dy = static_cast<int8_t>(sc.Read8());
        if (exec && !sc.Failed()) MoveTo(m_curX + dx * 2 * m_hx, m_curY + dy * 2 * m_hy);
        break;
      }
      case 9:
        for (;;) {
          const auto dx = static_cast<int8_t>(sc.Read8()), dy = static_cast<int8_t>(sc.Read8());
          if (sc.Failed() || (dx == 0 && dy == 0)) break;
          if (exec) MoveTo(m_curX + dx * 2 * m_hx, m_curY + dy * 2 * m_hy);
        }
        break;
      case 10: {
        const uint8_t r = sc.Read8(), o = sc.Read8();
        if (exec && !sc.Failed()) OctantArc(r * 2 * m_hx, o, 0, 0);
        break;
      }
      case 11: {
        const uint8_t so = sc.Read8(), eo = sc.Read8(), rh = sc.Read8(), rl = sc.Read8(), o = sc.Read8();
        if (exec && !sc.Failed()) OctantArc((rh * 256 + rl) * 2 * m_hx, o, so, eo);
        break;
      }
      case 12: {
        const auto dx = static_cast<int8_t>(sc.Read8()), dy = static_cast<int8_t>(sc.Read8());
        const auto bulge = static_cast<int8_t>(sc.Read8());
        if (exec && !sc.Failed()) BulgeArc(dx * 2 * m_hx, dy * 2 * m_hy, bulge);
        break;
      }
      case 13:
        for (;;) {
          const auto dx = static_cast<int8_t>(sc.Read8()), dy = static_cast<int8_t>(sc.Read8());
          if (sc.Failed() || (dx == 0 && dy == 0)) break;
          const auto bulge = static_cast<int8_t>(sc.Read8());
          if (exec && !sc.Failed()) BulgeArc(dx * 2 * m_hx, dy * 2 * m_hy, bulge);
        }
        break;
      case 14:
        if (exec) m_exec = 0;
        break;
      default:  // 15
        break;
    }
  }
}

}  // namespace

CGFont* MakeGFont2(ILList* list, const char16_t* name) { return new CGFont2(list, name); }
