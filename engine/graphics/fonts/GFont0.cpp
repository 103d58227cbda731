// Stroke fonts (".fnt"): per character an advance byte and a definition of
// two-byte moves and lines and five-byte arcs on a small integer grid. Every
// offset and record is read through the byte-data scanner over the file, so
// a damaged file draws what lies inside it and nothing beyond.
#include <cstring>

#include "graphics/fonts/GFontImpl.h"
#include "tarnc/ByteScan.h"

namespace {

constexpr uint32_t kTableEnd = 768;  // advances, then 256 definition offsets
constexpr double kFontTurn = 6.283185307 * 0.00390625;

enum : int { kHdrHeight = 0, kHdrBaseline = 2, kHdrExtra = 4, kHdrWords = 7 };

// The glyph drawn for a character code; measuring does not map.
uint32_t DrawCode(uint32_t c) {
  switch (c) {
    case 176:
      return 248;
    case 177:
      return 241;
    case 178:
      return 253;
    case 179:
      return 254;
    case 216:
    case 248:
      return 237;
    default:
      return c > 255 ? 42 : c;
  }
}

// The bytes of the whole records of the definition at off, up to its end
// byte, the file's end or the first record cut by the end.
uint16_t DefinitionLength(const uint8_t* data, uint32_t size, uint16_t off) {
  CBDScan sc(data, size);
  if (!sc.SetOffset(off)) return 0;
  size_t whole = off;
  for (;;) {
    const uint8_t xb = sc.Read8();
    if (sc.Failed() || xb == 0xFF) break;
    const uint8_t yb = sc.Read8();
    if (yb & 0x80) sc.Skip(3);
    if (sc.Failed()) break;
    whole = sc.Offset();
  }
  const size_t len = whole - off;
  return static_cast<uint16_t>(len > 0xFFFF ? 0xFFFF : len);
}

class CGFont0 final : public CGFont {
 public:
  CGFont0(ILList* list, const char16_t* name) : CGFont(list, name) { Load(); }
  void* Msg(MSGDISPATCH) override;

 private:
  void Load();
  // The bounds of glyph g's strokes in font units from its pen.
  gfont::InkBounds GlyphInk(uint32_t g) const;
  bool PenInk(const GTEXT2D& rec, const char16_t* text, double* width, gfont::InkBounds* ink) const override;
  double Scale(const GTEXT2D& rec) const { return m_hdr[kHdrHeight] ? rec.height / m_hdr[kHdrHeight] : 0.0; }
  double Width(const GTEXT2D& rec, const char16_t* text) const;
  void* OnMeasure(const MSGS_GFontMeasure* r);
  void* OnDraw(const MSGS_GFontDraw* r, bool space);
  void DrawChar(uint32_t c);

  gfont::FontBytes m_bytes;
  uint16_t m_offs[256] = {};
  // Bytes of whole records of each definition, found at load time through
  // the scanner; drawing walks only these.
  uint16_t m_lens[256] = {};
  int16_t m_hdr[kHdrWords] = {};
  gfont::InkBounds m_ink[256];
  double m_penX = 0, m_penY = 0;
  double m_scale = 0;
  IGeoProc* m_gp = nullptr;
};

void CGFont0::Load() {
  if (!m_bytes.Load(m_name.c_str())) return;
  CBDScan sc(m_bytes.data(), m_bytes.size());
  if (!sc.SetOffset(256)) return;
  for (uint16_t& o : m_offs) o = sc.Read16();
  if (sc.Failed() || !sc.SetOffset(m_offs[0])) return;
  int16_t hdr[kHdrWords];
  for (int16_t& w : hdr) w = static_cast<int16_t>(sc.Read16());
  if (sc.Failed()) return;
  std::memcpy(m_hdr, hdr, sizeof hdr);
  for (int c = 0; c < 256; ++c) m_lens[c] = DefinitionLength(m_bytes.data(), m_bytes.size(), m_offs[c]);
  for (uint32_t c = 0; c < 256; ++c) m_ink[c] = GlyphInk(c);
  m_loaded = 1;
}

// The points DrawChar strokes through, and each arc's whole circle.
gfont::InkBounds CGFont0::GlyphInk(uint32_t g) const {
  gfont::InkBounds ink;
  const double base = m_hdr[kHdrBaseline];
  const uint8_t* p = m_lens[g] ? m_bytes.data() + m_offs[g] : nullptr;
  const uint8_t* const end = p ? p + m_lens[g] : nullptr;
  double px = 0, py = 0;
  while (p < end) {
    const uint8_t xb = p[0], yb = p[1];
    const double x = xb & 0x7F, y = (yb & 0x7F) - base;
    if (yb & 0x80) {
      const double r = p[2];
      ink.Take(x - r, y - r);
      ink.Take(x + r, y + r);
      p += 5;
      continue;
    }
    if (xb & 0x80) {
      ink.Take(px, py);
      ink.Take(x, y);
    }
    px = x;
    py = y;
    p += 2;
  }
  return ink;
}

bool CGFont0::PenInk(const GTEXT2D& rec, const char16_t* text, double* width, gfont::InkBounds* ink) const {
  if (!m_loaded) return false;
  *width = Width(rec, text);
  // The pen moves as DrawChar moves it, by the drawn glyph's advance.
  gfont::InkBounds units;
  int64_t pen = 0;
  for (const char16_t* p = text; *p; ++p) {
    const uint32_t g = DrawCode(*p);
    units.Take(m_ink[g], static_cast<double>(pen), 0);
    pen += m_bytes.data()[g] + m_hdr[kHdrExtra];
  }
  *ink = units.Scaled(Scale(rec));
  return true;
}

void* CGFont0::Msg(MSGDISPATCH) {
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

double CGFont0::Width(const GTEXT2D& rec, const char16_t* text) const {
  if (!m_loaded || !text) return 0.0;
  const uint8_t* adv = m_bytes.data();
  int64_t units = 0;
  for (const char16_t* p = text; *p; ++p) units += m_hdr[kHdrExtra] + adv[*p < 256 ? *p : 42];
  return static_cast<double>(units) * Scale(rec);
}

void* CGFont0::OnMeasure(const MSGS_GFontMeasure* r) {
  if (r && r->rec && r->width) *r->width = Width(*r->rec, r->text);
  return nullptr;
}

void* CGFont0::OnDraw(const MSGS_GFontDraw* r, bool space) {
  if (!r || !r->gp || !r->rec || !r->text || !m_loaded) return nullptr;
  const GTEXT2D& rec = *r->rec;
  m_gp = r->gp;
  m_scale = Scale(rec);
  m_penX = m_penY = 0;
  GPOINT2D offset{0, 0};
  if (space || gfont::JustIndex(rec.just) != 0) offset = gfont::JustOffset(rec, Width(rec, r->text), 0);
  {
    gfont::GlyphPlacement place(m_gp, rec, offset, space);
    for (const char16_t* p = r->text; *p; ++p) DrawChar(*p);
  }
  m_gp = nullptr;
  return nullptr;
}

void CGFont0::DrawChar(uint32_t c) {
  const uint32_t g = DrawCode(c);
  const double s = m_scale, base = m_hdr[kHdrBaseline];
  const uint8_t* p = m_lens[g] ? m_bytes.data() + m_offs[g] : nullptr;
  const uint8_t* const end = p ? p + m_lens[g] : nullptr;
  GPOINT2D prev{m_penX, m_penY};
  while (p < end) {
    const uint8_t xb = p[0], yb = p[1];
    const GPOINT2D pt{(xb & 0x7F) * s + m_penX, ((yb & 0x7F) - base) * s + m_penY};
    if (yb & 0x80) {
      GARC2D arc{{pt, p[2] * s}, p[3] * kFontTurn, 0};
      arc.sweep = p[4] * kFontTurn - arc.start;
      if (arc.sweep <= 0) arc.sweep += 6.283185307;
      m_gp->Msg(MSG_GPArc2, MpPtr(&arc));
      p += 5;
      continue;
    }
    if (xb & 0x80) {
      GLINE2D l{prev, pt};
      m_gp->Msg(MSG_GPLine2, MpPtr(&l));
    }
    prev = pt;
    p += 2;
  }
  m_penX += (m_bytes.data()[g] + m_hdr[kHdrExtra]) * s;
}

}  // namespace

CGFont* MakeGFont0(ILList* list, const char16_t* name) { return new CGFont0(list, name); }
