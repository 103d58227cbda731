// The drawing font base: justification points, baselines and boxes of text
// records, and the placement of glyphs through a processor's stack.
#include <cmath>

#include "graphics/fonts/GFontImpl.h"
#include "tarnc/GPoint.h"
#include "tarnc/GQuat.h"
#include "tarnc/TMStack.h"

namespace gfont {

namespace {

// P(code) = (wx W + hx H, hy H) for a box of width W and height H.
struct JustRow {
  // Share of the text width added to x: 0 is the left edge, 0.5 the centre, 1 the right edge.
  double wx;
  // Share of the height added to x, so the FAR rows stand off the ends by a gap that grows with
  // the letter size, not with the text length.
  double hx;
  double hy;
  const char16_t* name;
};

// Indexed directly by justification code, so the row order must match the GJUST values. With W =
// 10 and H = 2, MIDDLE_FAR_RIGHT gives x = 10 + 0.4 = 10.4 and y = 1.
constexpr JustRow kJust[GJUST_COUNT] = {
    {0.0, 0.0, 0.0, u"BOTTOM_LEFT"},      {0.5, 0.0, 0.0, u"BOTTOM_CENTER"},
    {1.0, 0.0, 0.0, u"BOTTOM_RIGHT"},     {0.0, 0.0, 0.5, u"MIDDLE_LEFT"},
    {0.5, 0.0, 0.5, u"MIDDLE_CENTER"},    {1.0, 0.0, 0.5, u"MIDDLE_RIGHT"},
    {0.0, 0.0, 1.0, u"TOP_LEFT"},         {0.5, 0.0, 1.0, u"TOP_CENTER"},
    {1.0, 0.0, 1.0, u"TOP_RIGHT"},        {0.0, -0.2, 0.5, u"MIDDLE_FAR_CENTER"},
    {1.0, 0.2, 0.5, u"MIDDLE_FAR_RIGHT"}, {0.0, -0.2, -0.2, u"BELOW_FAR_LEFT"},
    {0.0, 0.0, -0.2, u"BELOW_LEFT"},      {0.5, 0.0, -0.2, u"BELOW_CENTER"},
    {1.0, 0.0, -0.2, u"BELOW_RIGHT"},     {1.0, 0.2, -0.2, u"BELOW_FAR_RIGHT"},
    {0.0, -0.2, 1.2, u"ABOVE_FAR_LEFT"},  {0.0, 0.0, 1.2, u"ABOVE_LEFT"},
    {0.5, 0.0, 1.2, u"ABOVE_CENTER"},     {1.0, 0.0, 1.2, u"ABOVE_RIGHT"},
    {1.0, 0.2, 1.2, u"ABOVE_FAR_RIGHT"},
};

}  // namespace

GPOINT2D JustPoint(int32_t code, double w, double h) {
  const JustRow& r = kJust[JustIndex(code)];
  return {r.wx * w + r.hx * h, r.hy * h};
}

const char16_t* JustName(int32_t code) {
  return code >= 0 && code < GJUST_COUNT ? kJust[code].name : u"INVALID";
}

// The record's own justification point sits on its origin, so the way to another point is the
// difference of the two table points. For a TOP_RIGHT record with w = 10 and height 2, BOTTOM_LEFT
// gives (-10, -2).
GPOINT2D JustOffset(const GTEXT2D& rec, double w, int32_t code) {
  const GPOINT2D a = JustPoint(code, w, rec.height), b = JustPoint(rec.just, w, rec.height);
  return {a.x - b.x, a.y - b.y};
}

// The offset is turned before the origin is added, so the text swings about its justification
// point and not about a box corner.
GPOINT2D JustPt2(const GTEXT2D& rec, double w, int32_t code) {
  GPOINT2D a = JustOffset(rec, w, code);
  Rotate2(rec.angle, &a.x, &a.y);
  return {rec.origin.x + a.x, rec.origin.y + a.y};
}

// The offset starts flat in the text's own plane; the orientation may then give it a z part.
GPOINT3D JustPt3(const GTEXT2D& rec, double w, int32_t code) {
  const GPOINT2D a = JustOffset(rec, w, code);
  GPOINT3D p{a.x, a.y, 0.0};
  QRot(&rec.orient, &p);
  return {rec.origin.x + p.x, rec.origin.y + p.y, rec.origin.z + p.z};
}

// Each step is applied in front of the earlier ones, so a glyph point is shifted by the offset
// first, then turned, then moved to the origin, the same order as in JustPt2 and JustPt3. The
// object must live for as long as glyphs are being drawn.
GlyphPlacement::GlyphPlacement(IGeoProc* gp, const GTEXT2D& rec, GPOINT2D offset, bool space)
    : m_gp(gp), m_tms(gp->GPGetTMStack()) {
  if (m_tms) {
    m_tms->Msg(MSG_TMSPush, 0);
    GPOINT3D origin{rec.origin.x, rec.origin.y, space ? rec.origin.z : 0.0};
    m_tms->Msg(MSG_TMSPreTranslate, MpPtr(&origin));
    if (space) {
      TMATD m;
      QRot2TM(&rec.orient, &m);
      m_tms->Msg(MSG_TMSPreMult, MpPtr(&m));
    } else {
      double angle = rec.angle;
      m_tms->Msg(MSG_TMSPreRotXY, MpPtr(&angle));
    }
    GPOINT3D off{offset.x, offset.y, 0.0};
    m_tms->Msg(MSG_TMSPreTranslate, MpPtr(&off));
  }
  // Sent after the stack is complete, so that the processor picks up the finished transform.
  m_gp->Msg(MSG_GPTMChanged, 0);
}

// One pop drops the whole placement, as the constructor pushed once before changing anything; the
// processor must still exist here.
GlyphPlacement::~GlyphPlacement() {
  if (m_tms) m_tms->Msg(MSG_TMSPop, 0);
  m_gp->Msg(MSG_GPTMChanged, 0);
}

}  // namespace gfont

using namespace gfont;

CGFont::CGFont(ILList* list, const char16_t* name) : m_name(name ? name : u"") {
  if (list) list->Append(this);
}

void* CGFont::Msg(MSGDISPATCH) {
  // Corners run counterclockwise from the bottom left, so joining them in order traces the
  // outline.
  static constexpr int32_t kBox[4] = {GJUST_BOTTOM_LEFT, GJUST_BOTTOM_RIGHT, GJUST_TOP_RIGHT, GJUST_TOP_LEFT};
  // The same round, 0.2 of the height further out: for width 10 and height 2 it spans (-0.4, -0.4)
  // to (10.4, 2.4).
  static constexpr int32_t kFarBox[4] = {GJUST_BELOW_FAR_LEFT, GJUST_BELOW_FAR_RIGHT, GJUST_ABOVE_FAR_RIGHT,
                                         GJUST_ABOVE_FAR_LEFT};
  switch (idMsg) {
    case MSG_GFontJustPt2:
      return OnJustPt2(MPARMPTR(const MSGS_GFontJustPt2*));
    case MSG_GFontJustPt3:
      return OnJustPt3(MPARMPTR(const MSGS_GFontJustPt3*));
    case MSG_GFontBaseLine2:
      return OnBaseLine2(MPARMPTR(MSGS_GFontBaseLine2*));
    case MSG_GFontBaseLine3:
      return OnBaseLine3(MPARMPTR(MSGS_GFontBaseLine3*));
    case MSG_GFontBox2:
      return OnBox2(MPARMPTR(MSGS_GFontBox2*), kBox);
    case MSG_GFontBox3:
      return OnBox3(MPARMPTR(MSGS_GFontBox3*), kBox);
    case MSG_GFontFarBox2:
      return OnBox2(MPARMPTR(MSGS_GFontBox2*), kFarBox);
    case MSG_GFontFarBox3:
      return OnBox3(MPARMPTR(MSGS_GFontBox3*), kFarBox);
    case MSG_GFontInkBox2:
      return OnInkBox2(MPARMPTR(const MSGS_GFontInkBox2*));
    case MSG_GFontJustName:
      // The code travels in the parameter itself, not behind a pointer.
      return const_cast<char16_t*>(JustName(static_cast<int32_t>(static_cast<int64_t>(mp))));
    case MSG_GFontGetName:
      // Points into the font's own string, so it must not outlive the font.
      return const_cast<char16_t*>(m_name.c_str());
    default:
      MSGFWDBASE(CLList);
  }
}

void* CGFont::OnJustPt2(const MSGS_GFontJustPt2* r) {
  if (r && r->rec && r->out) *r->out = JustPt2(*r->rec, r->width, r->code);
  return nullptr;
}

void* CGFont::OnJustPt3(const MSGS_GFontJustPt3* r) {
  if (r && r->rec && r->out) *r->out = JustPt3(*r->rec, r->width, r->code);
  return nullptr;
}

void* CGFont::OnBaseLine2(MSGS_GFontBaseLine2* r) {
  if (!r || !r->rec) return nullptr;
  r->out[0] = JustPt2(*r->rec, r->width, GJUST_BOTTOM_LEFT);
  r->out[1] = JustPt2(*r->rec, r->width, GJUST_BOTTOM_RIGHT);
  return nullptr;
}

void* CGFont::OnBaseLine3(MSGS_GFontBaseLine3* r) {
  if (!r || !r->rec) return nullptr;
  r->out[0] = JustPt3(*r->rec, r->width, GJUST_BOTTOM_LEFT);
  r->out[1] = JustPt3(*r->rec, r->width, GJUST_BOTTOM_RIGHT);
  return nullptr;
}

// Fills five points, the last repeating the first to close the outline.
void* CGFont::OnBox2(MSGS_GFontBox2* r, const int32_t (&codes)[4]) {
  if (!r || !r->rec) return nullptr;
  for (int i = 0; i < 4; ++i) r->out[i] = JustPt2(*r->rec, r->width, codes[i]);
  r->out[4] = r->out[0];
  return nullptr;
}

void* CGFont::OnInkBox2(const MSGS_GFontInkBox2* r) {
  if (!r || !r->rec || !r->text || !r->out) return nullptr;
  if (r->reach) *r->reach = 0;
  const GTEXT2D& rec = *r->rec;
  double w = 0;
  InkBounds ink;
  if (!PenInk(rec, r->text, &w, &ink)) return nullptr;
  // The text's box too: a text too small to read is drawn along it.
  ink.Take(0, 0);
  ink.Take(w, rec.height);
  const GPOINT2D off = JustOffset(rec, w, GJUST_BOTTOM_LEFT);
  InkBounds world;
  // Bit 0 of c picks the x side and bit 1 the y side. All four corners are needed because turning
  // can make any of them the extreme: a 10 by 2 box turned a quarter circle about its bottom left
  // spans x -2 to 0 and y 0 to 10.
  for (int c = 0; c < 4; ++c) {
    GPOINT2D p{off.x + ((c & 1) ? ink.x1 : ink.x0), off.y + ((c & 2) ? ink.y1 : ink.y0)};
    Rotate2(rec.angle, &p.x, &p.y);
    world.Take(rec.origin.x + p.x, rec.origin.y + p.y);
  }
  // Checked before the write, so a failed call leaves the caller's extent untouched.
  if (!std::isfinite(world.x0) || !std::isfinite(world.y0) || !std::isfinite(world.x1) ||
      !std::isfinite(world.y1))
    return nullptr;
  *r->out = GEXT3{{world.x0, world.y0, 0.0}, {world.x1, world.y1, 0.0}, 1, {}};
  // A nonzero answer tells the caller that the extent was filled in.
  return RtnU32(1);
}

void* CGFont::OnBox3(MSGS_GFontBox3* r, const int32_t (&codes)[4]) {
  if (!r || !r->rec) return nullptr;
  for (int i = 0; i < 4; ++i) r->out[i] = JustPt3(*r->rec, r->width, codes[i]);
  r->out[4] = r->out[0];
  return nullptr;
}
