// The TrueType drawing font: no geometry, but text laid out by a layout font
// of the window framework and drawn on the renderer's target, its world
// height scaled to device pixels.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "graphics/fonts/GFontImpl.h"
#include "graphics/fonts/TTOutlinesImpl.h"
#include "tarnc/GPoint.h"
#include "tarnc/MsgSend.h"
#include "tarnw/Control.h"
#include "tarnw/Font.h"

namespace {

// The layout font's height per text height, in pixels.
constexpr double kLayoutScale = 1.4;
// A turned text is placed by a box this much of its block's height, moved
// back along its baseline by kTurnedShift of that height.
constexpr double kTurnedHeight = 0.6;
constexpr double kTurnedShift = 0.3;
// How far a drawn text's pixels may stray from its unhinted outlines, found
// over the shipped faces at every size from 2 to 300 pixels, with margin:
// per side of a glyph, hinting and the raster's rounding (pixels) and
// hinting that grows with the size (ems); per glyph, a hinted advance; per
// line, the step's truncated parts and rounded descenders.
constexpr double kGlyphPx = 3.5;
constexpr double kGlyphEm = 0.06;
constexpr double kAdvancePx = 0.6;
constexpr double kLineStepPx = 4.5;
// The renderer draws a text in full only at this many pixels high or more,
// so that a pixel then spans at most this part of the text's height; below
// it, the layout font is at most kSmallLayoutPx high.
constexpr double kFullPixels = 3;
constexpr double kSmallLayoutPx = 4;
// How the layout font names a face that stands in for another.
constexpr char16_t kSubstNote[] = u" - substituted for ";

constexpr double kLayoutPi = 3.141592654;

// The layout font's angle in tenths of a degree: 0 outside one turn.
int32_t LayoutAngle(double angle) {
  const double tenths = angle * 10 * 180 / kLayoutPi;
  if (!(tenths > -1 && tenths < 3600)) return 0;
  const auto a = static_cast<int32_t>(tenths);
  return a > 3599 || a < 0 ? 0 : a;
}

// The characters that end a line of the layout (bidirectional class B).
bool EndsLine(char16_t c) {
  return c == 0x0A || c == 0x0D || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2029;
}

class CGFont3 final : public CGFont {
 public:
  CGFont3(ILList* list, const char16_t* name);
  ~CGFont3() override;
  void* Msg(MSGDISPATCH) override;

 private:
  // Sizes the layout font for the processor and record; answers p, the
  // world units per pixel.
  double Size(IGeoProc* gp, const GTEXT2D& rec);
  bool Fit(IGeoProc* gp, const char16_t* text, SIZE* block);
  void* OnMeasure(const MSGS_GFontMeasure* r);
  void* OnDraw(const MSGS_GFontDraw* r);
  void* OnInkBox(const MSGS_GFontInkBox2* r);
  // The outlines of the face the layout font draws, opened at first use;
  // null when they cannot be read.
  gfont::TTOutlines* Outlines();

  IMObject* m_ui = nullptr;      // the session's interface font
  IMObject* m_layout = nullptr;  // CFont2 of the file name
  IMObject* m_target = nullptr;  // the processor's IDraw in the current call
  double m_pixel = 0;
  std::unique_ptr<gfont::TTOutlines> m_outlines;
  bool m_outlinesTried = false;
};

CGFont3::CGFont3(ILList* list, const char16_t* name) : CGFont(list, name) {
  if (IMObject* reg = GPObj<IMObject>(hIntFontMgr))
    m_ui = static_cast<IMObject*>(reg->Msg(IntFontMgrMsg::MSG_FontOpen, 0));
  m_loaded = m_ui != nullptr;
  if (IMObject* mgr = GPObj<IMObject>(hFontMgr2)) {
    MSGS_FontSelect sel{m_name.c_str(), nullptr};
    m_layout = static_cast<IMObject*>(mgr->Msg(FontMgr2Msg::MSG_FontMakeByName, MpPtr(&sel)));
  }
}

CGFont3::~CGFont3() {
  if (m_ui) m_ui->Release();
  if (m_layout) m_layout->Release();
}

void* CGFont3::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_GFontGetTTF:
      return m_layout;
    case MSG_GFontMeasure2:
      return OnMeasure(MPARMPTR(const MSGS_GFontMeasure*));
    case MSG_GFontDraw2:
      return OnDraw(MPARMPTR(const MSGS_GFontDraw*));
    case MSG_GFontInkBox2:
      return OnInkBox(MPARMPTR(const MSGS_GFontInkBox2*));
    case MSG_GFontDrawCB: {
      auto* r = MPARMPTR(const MSGS_GFontDrawCB*);
      if (!r) return nullptr;
      MSGS_GFontDraw d{r->gp, r->rec, r->text};
      return OnDraw(&d);
    }
    case Font2Msg::MSG_FontGetDescent:
      return MsgTo(m_layout, idMsg, mp);
    case MSG_GPTextBox:
    case MSG_GPTextLine:
    case Font2Msg::MSG_FontSetSize:
    case Font2Msg::MSG_FontFit:
    case Font2Msg::MSG_FontDrawSel:
      return MsgTo(m_ui, idMsg, mp);
    default:
      MSGFWDBASE(CGFont);
  }
}

double CGFont3::Size(IGeoProc* gp, const GTEXT2D& rec) {
  double p = rec.height * 0.0625;
  gp->Msg(MSG_GPPixelSize, MpPtr(&p));
  if (!(p > 0)) p = rec.height > 0 ? rec.height * 0.0625 : 1.0;
  const int32_t angle = LayoutAngle(rec.angle);
  const double hp = std::fmin(rec.height * kLayoutScale / p, 1e6);
  const int32_t h = hp >= 2 ? static_cast<int32_t>(hp) : 2;
  const double gp2 = std::fmin((rec.spacing - 1) * rec.height * kLayoutScale / p, 1e6);
  const int32_t gap = gp2 > 0 ? static_cast<int32_t>(gp2) : 0;
  MSGS_FontHeightAngle ha{h, gap, angle, 0};
  if (m_layout) m_layout->Msg(Font2Msg::MSG_FontSetHeightAngle, MpPtr(&ha));
  m_target = static_cast<IMObject*>(gp->Msg(MSG_CtlGetDraw, 0));
  m_pixel = p;
  return p;
}

bool CGFont3::Fit(IGeoProc* gp, const char16_t* text, SIZE* block) {
  (void)gp;
  *block = {0, 0};
  if (!m_layout || !text) return false;
  MSGS_FontFitLayout fit{m_target, text, block, nullptr};
  m_layout->Msg(Font2Msg::MSG_FontFit, MpPtr(&fit));
  return true;
}

void* CGFont3::OnMeasure(const MSGS_GFontMeasure* r) {
  if (!r || !r->gp || !r->rec || !r->width) return nullptr;
  const double p = Size(r->gp, *r->rec);
  SIZE block;
  Fit(r->gp, r->text, &block);
  *r->width = block.cx * p;
  return nullptr;
}

void* CGFont3::OnDraw(const MSGS_GFontDraw* r) {
  if (!r || !r->gp || !r->rec || !r->text || !m_layout) return nullptr;
  const GTEXT2D& rec = *r->rec;
  const double p = Size(r->gp, rec);
  SIZE block;
  Fit(r->gp, r->text, &block);
  double e = block.cy * p, f = block.cx * p;
  if (rec.angle != 0) {
    e *= kTurnedHeight;
    f -= block.cy * p * kTurnedShift;
  }
  GTEXT2D box = rec;
  box.height = e;
  GPOINT2D corner = gfont::JustOffset(box, f, GJUST_BOTTOM_LEFT);
  Rotate2(rec.angle, &corner.x, &corner.y);
  const GPOINT2D at{rec.origin.x + corner.x, rec.origin.y + corner.y};
  POINT dev{0, 0};
  MSGS_GPWorldToDev2 w2d{&at, &dev};
  r->gp->Msg(MSG_GPWorldToDev2, MpPtr(&w2d));
  m_layout->Msg(Font2Msg::MSG_FontSetOrigin, MpPtr(&dev));
  MSGS_FontText t{m_target, r->text};
  m_layout->Msg(Font2Msg::MSG_FontDrawSel, MpPtr(&t));
  return nullptr;
}

gfont::TTOutlines* CGFont3::Outlines() {
  if (!m_outlinesTried && m_layout) {
    m_outlinesTried = true;
    const auto* face = static_cast<const char16_t*>(m_layout->Msg(Font2Msg::MSG_FontGetDescent, 0));
    std::u16string name = face ? face : u"";
    name = name.substr(0, name.find(kSubstNote));
    auto o = std::make_unique<gfont::TTOutlines>();
    if (o->Open(name.c_str())) m_outlines = std::move(o);
  }
  return m_outlines.get();
}

// The layout font draws glyphs of its face hinted at whole pixel sizes, one
// line under another, from a corner found by measuring the text on the
// device. Every length of that is bounded by the text's height times a
// factor of the face (the layout's height, its glyphs' em, their outlines
// and advances, the line step, the corner's measured width and height) plus
// some pixels; a pixel is at most a third of the height when the text is
// drawn in full, and that bounds the pixels. The box is the corner's
// bounds, plus the bounds of the lines' glyphs from the corner, turned as
// the layout turns them.
void* CGFont3::OnInkBox(const MSGS_GFontInkBox2* r) {
  if (!r || !r->rec || !r->text || !r->out) return nullptr;
  if (r->reach) *r->reach = 0;
  gfont::TTOutlines* o = Outlines();
  if (!o) return nullptr;
  const GTEXT2D& rec = *r->rec;
  const double units = o->Units(), dd = o->Descender() / units;
  // Over the lines, in font units: the widest line's advances, how far a
  // glyph's outline reaches right of its line's pen (glyphs may be put in
  // any order), and the outlines' lowest left, bottom and top.
  double widest = 0, right = 0, left = 0, low = 0, high = 0, far = 0;
  double advances = 0, past = 0;
  size_t glyphs = 0, most = 0;
  uint32_t lines = 1;
  auto endLine = [&] {
    widest = std::max(widest, advances);
    if (glyphs) right = std::max(right, advances + past);
    most = std::max(most, glyphs);
    advances = 0, past = 0, glyphs = 0;
  };
  for (const char16_t* p = r->text; *p; ++p) {
    if (p[0] == u'\r' && p[1] == u'\n') continue;
    gfont::TTOutlines::Glyph g;
    if (!o->Find(*p, &g)) return nullptr;
    past = glyphs ? std::max<double>(past, g.x1 - g.adv) : g.x1 - g.adv;
    advances += g.adv;
    ++glyphs;
    left = std::min<double>(left, g.x0);
    low = std::min<double>(low, g.y0);
    high = std::max<double>(high, g.y1);
    far = std::max({far, std::fabs(double(g.x0)), std::fabs(double(g.x1)), std::fabs(double(g.y0)),
                    std::fabs(double(g.y1))});
    if (EndsLine(*p)) {
      endLine();
      ++lines;
    }
  }
  endLine();
  gfont::InkBounds world;
  // The text's own box, and the ends of the line drawn when it is too small
  // to read, at their shortest.
  const double height = rec.height, fullWidth = height > 0 ? widest * kLayoutScale * height / units : 0;
  for (int32_t code : {GJUST_BOTTOM_LEFT, GJUST_BOTTOM_RIGHT, GJUST_TOP_LEFT, GJUST_TOP_RIGHT})
    for (double w : {0.0, fullWidth}) {
      const GPOINT2D at = gfont::JustPt2(rec, w, code);
      world.Take(at.x, at.y);
    }
  if (height > 0 && dd < 1) {
    const double layout = kLayoutScale * height, em = layout * (1 - dd), scale = em / units;
    const double rows = lines - 1.0, turned = rec.angle != 0;
    // The corner, for every measured width and height the text may have.
    gfont::InkBounds corner;
    GTEXT2D block = rec;
    for (double e : {0.0, lines * layout * (turned ? kTurnedHeight : 1.0)})
      for (double f : {turned ? -kTurnedShift * lines * layout : 0.0, fullWidth}) {
        block.height = e;
        GPOINT2D c = gfont::JustOffset(block, f, GJUST_BOTTOM_LEFT);
        Rotate2(rec.angle, &c.x, &c.y);
        corner.Take(rec.origin.x + c.x, rec.origin.y + c.y);
      }
    // The first line's baseline stands the layout's descender above the
    // corner on the device, whatever the text's direction.
    corner.y0 += std::min(0.0, dd * layout);
    corner.y1 += std::max(0.0, dd * layout);
    // The glyphs from the first line's start along and across the
    // baseline: each line steps down from the last by the layout's height
    // less two descenders, and the gap.
    const double step = layout * (1 - 2 * dd), gap = std::max(0.0, rec.spacing - 1) * layout;
    const double u0 = left * scale - kGlyphEm * em, u1 = std::max(0.0, right) * scale + kGlyphEm * em;
    const double v0 = std::min(0.0, -rows * (gap + std::max(0.0, step))) + low * scale - kGlyphEm * em;
    const double v1 = std::max(0.0, -rows * std::min(0.0, step)) + high * scale + kGlyphEm * em;
    gfont::InkBounds frame;
    const double a = LayoutAngle(rec.angle) / 10.0 * kLayoutPi / 180.0;
    for (int k = 0; k < 4; ++k) {
      double x = (k & 1) ? u1 : u0, y = (k & 2) ? v1 : v0;
      Rotate2(a, &x, &y);
      frame.Take(x, y);
    }
    // The pixels: the glyphs' and advances' hinting, the pens' whole
    // pixels, the em and the baseline by the rounded descender, the lines'
    // steps, the measured width's advances and whole pixels, the corner's
    // pixel.
    const double pixels = kGlyphPx + 2 + double(most) * kAdvancePx + (widest + 2 * far) / units + 1 +
                          rows * kLineStepPx + double(most) * kAdvancePx + 2;
    const double grow = pixels * height / kFullPixels;
    world.Take(corner.x0 + frame.x0 - grow, corner.y0 + frame.y0 - grow);
    world.Take(corner.x1 + frame.x1 + grow, corner.y1 + frame.y1 + grow);
  }
  if (!std::isfinite(world.x0) || !std::isfinite(world.y0) || !std::isfinite(world.x1) ||
      !std::isfinite(world.y1))
    return nullptr;
  // Too small to read, the text is laid out at most kSmallLayoutPx high and
  // drawn as its baseline, as long as it measures there.
  const double reach = std::ceil(widest * kSmallLayoutPx / units + double(most) * kAdvancePx) + 2;
  if (!(reach < 1e9)) return nullptr;
  if (r->reach) *r->reach = static_cast<uint32_t>(reach);
  *r->out = GEXT3{{world.x0, world.y0, 0.0}, {world.x1, world.y1, 0.0}, 1, {}};
  return RtnU32(1);
}

}  // namespace

CGFont* MakeGFont3(ILList* list, const char16_t* name) { return new CGFont3(list, name); }
