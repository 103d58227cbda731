/*
 * Turns the glyph keys of one FreeType face into metrics, bitmaps and drawn pixels. A caller asks
 * GlyphMetrics for an entry, then hands it to DrawGlyph or RenderGlyph; entries and short bitmaps
 * live in the manager's glyph cache. The face carries a single size at a time, so the last height
 * and rotation matrix are remembered here and brought up to date by SetHeight and Prepare before a
 * glyph is loaded. A bitmap from RenderGlyph goes back through ReleaseBitmap.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "draw/fonts/DrawCallsImpl.h"
#include "draw/fonts/Font2Impl.h"
#include "draw/fonts/LayoutFontsImpl.h"

namespace {

constexpr double kFTFontFace2Pi = 3.141592654;
// Glyphs this tall or taller are rendered for each use and not cached.
constexpr int32_t kCachedHeightLimit = 80;
// The rasteriser hands span columns over in 16 bits: a wide visible part is
// rendered in strips no wider than this.
constexpr int64_t kStripWidth = 16384;

// Where the rasteriser's spans land: rows of coverage, scanline 0 at the
// bottom row, columns from 0.
struct SpanSink {
  uint8_t* bits;
  int64_t pitch, width, rows;
};

void PutSpans(int y, int count, const FT_Span* spans, void* user) {
  const auto* sink = static_cast<const SpanSink*>(user);
  // FreeType counts scanlines upward while the buffer's rows run downward: with 10 rows, scanline
  // 0 lands in row 9 and scanline 9 in row 0.
  const int64_t row = sink->rows - 1 - y;
  if (row < 0 || row >= sink->rows) return;
  uint8_t* line = sink->bits + row * sink->pitch;
  for (int i = 0; i < count; ++i) {
    const int64_t a = std::max<int64_t>(spans[i].x, 0),
                  b = std::min<int64_t>(int64_t{spans[i].x} + spans[i].len, sink->width);
    if (a < b) std::memset(line + a, spans[i].coverage, static_cast<size_t>(b - a));
  }
}

}  // namespace

// Takes over the file, the name and the FreeType face from the caller and adds a reference only to
// the type manager, whose FreeType library must outlive the face.
CFTFontFace2::CFTFontFace2(CFontMgr2* mgr, CFTFontTypeMgr2* type, FONTFILE file, IStr* name, FT_Face face)
    : m_mgr(mgr), m_type(type), m_file(file), m_name(name), m_face(face) {
  if (m_type) m_type->AddRef();
}

// The order matters: FreeType reads the file bytes in place, so the face goes before the file, and
// the type manager goes last because its release may close the library.
CFTFontFace2::~CFTFontFace2() {
  if (m_face) FT_Done_Face(m_face);
  fontfiles::FreeFile(&m_file);
  if (m_subst) m_subst->Release();
  if (m_name) m_name->Release();
  if (m_type) m_type->Release();
}

void* CFTFontFace2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case FontFace2Msg::MSG_FontFaceName:
      return const_cast<char16_t*>(Name());
    case FontFace2Msg::MSG_FontFaceId:
      return RtnInt(m_id);
    case FontFace2Msg::MSG_FontFaceMakeFont:
      return new (std::nothrow) CFont2(this, m_mgr);
    case FontFace2Msg::MSG_FontFaceGlyphMetrics:
      return mp ? GlyphMetrics(*MPARMPTR(const uint64_t*)) : nullptr;
    case FontFace2Msg::MSG_FontFaceRenderGlyph:
      return RenderGlyph(MPARMPTR(const FONTMETRICS*));
    case FontFace2Msg::MSG_FontFaceReleaseBitmap:
      ReleaseBitmap(MPARMPTR(FONTBITMAP*));
      return nullptr;
    case FontFace2Msg::MSG_FontFaceDrawBitmap: {
      auto* r = MPARMPTR(const MSGS_FontDrawBitmap*);
      if (r && r->bitmap)
        fontdraw::AlphaMask(r->draw, r->x + r->bitmap->left, r->y + r->bitmap->top, r->bitmap->rows,
                            r->bitmap->width, r->bitmap->pitch, r->bitmap->bits);
      return nullptr;
    }
    case FontFace2Msg::MSG_FontFaceAscent: {
      auto* r = MPARMPTR(const MSGS_FontFaceAscent*);
      return RtnInt(r ? Ascent(r->height, r->out) : 0);
    }
    case FontFace2Msg::MSG_FontFaceSubstName:
      return const_cast<char16_t*>(SubstName());
    case FontFace2Msg::MSG_FontFaceSetSubstName:
      SetSubstName(MPARMPTR(const char16_t*));
      return nullptr;
    default:
      return nullptr;
  }
}

const char16_t* CFTFontFace2::Name() {
  const char16_t* s = m_name ? m_name->StrPtr() : nullptr;
  return s ? s : u"";
}

const char16_t* CFTFontFace2::SubstName() { return m_subst ? m_subst->StrPtr() : nullptr; }

void CFTFontFace2::SetSubstName(const char16_t* name) {
  if (m_subst) m_subst->Release();
  m_subst = name ? MakeStr(name) : nullptr;
}

bool CFTFontFace2::SetHeight(int32_t h) {
  if (!m_face) return false;
  // A refused height is remembered with m_sizeOk false, so asking for the same height again fails
  // without another call to FreeType.
  if (h != m_height) {
    m_height = h;
    m_sizeOk = h > 0 && FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(h)) == 0;
    // The descender is negative 26.6 and the shift rounds down, so the depth rounds up to whole
    // pixels: -210 >> 6 is -4, kept as 4.
    m_descent = m_sizeOk ? static_cast<int32_t>(-(m_face->size->metrics.descender >> 6)) : 0;
  }
  return m_sizeOk;
}

bool CFTFontFace2::Prepare(uint64_t key) {
  if (!SetHeight(FontKeyHeight(key))) return false;
  const int32_t angle = FontKeyAngle(key);
  if (angle != m_angle) {
    m_angle = angle;
    if (angle == 0) {
      m_matrix = {0x10000, 0, 0, 0x10000};
    } else {
      // Angles come in tenths of a degree. 900 is a quarter turn, so c is 0 and s is 65536 (1.0 in
      // 16.16), which turns counterclockwise with y upward.
      const double a = angle / 10.0 * kFTFontFace2Pi / 180.0;
      const auto c = static_cast<FT_Fixed>(std::cos(a) * 65536),
                 s = static_cast<FT_Fixed>(std::sin(a) * 65536);
      m_matrix = {c, -s, s, c};
    }
  }
  return true;
}

FONTMETRICS* CFTFontFace2::GlyphMetrics(uint64_t key) {
  if (!m_face) return nullptr;
  CGlyphCache* cache = m_mgr->Cache();
  if (FONTMETRICS* hit = cache->Find(key)) return hit;
  if (!Prepare(key)) return nullptr;
  const FT_UInt index = FT_Get_Char_Index(m_face, FontKeyChar(key));
  FT_Glyph g = nullptr;
  // FT_Get_Glyph copies the glyph out of the face's slot, so the copy needs FT_Done_Glyph. A
  // failure is not cached, and the next call tries again.
  if (FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT) != 0 || FT_Get_Glyph(m_face->glyph, &g) != 0)
    return nullptr;
  FT_Glyph_Transform(g, &m_matrix, nullptr);
  // The transformed advance is 16.16 and the entry holds 26.6: ten pixels, 655360, become 640.
  FONTMETRICS e{sizeof(FONTMETRICS),
                0,
                key,
                static_cast<int32_t>(g->advance.x >> 10),
                static_cast<int32_t>(g->advance.y >> 10),
                0,
                -1,
                index,
                0};
  FT_Done_Glyph(g);
  return cache->Add(key, e);
}

FONTBITMAP* CFTFontFace2::RenderGlyph(const FONTMETRICS* entry) {
  if (!m_face || !entry) return nullptr;
  CGlyphCache* cache = m_mgr->Cache();
  const uint64_t key = entry->key;
  // The caller may hold a copy, as CFont2::DrawLine does, so the cache's own entry is looked up by
  // key, and put back from the copy if it is gone.
  const FONTMETRICS* stored = cache->Find(key);
  if (!stored) stored = cache->Add(key, *entry);
  if (!stored) return nullptr;
  if (FONTBITMAP* b = cache->Bitmap(stored)) return b;
  const FT_UInt index = stored->glyphIndex;
  if (!Prepare(key)) return nullptr;
  FT_Glyph g = nullptr;
  if (FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT) != 0 || FT_Get_Glyph(m_face->glyph, &g) != 0)
    return nullptr;
  FT_Glyph_Transform(g, &m_matrix, nullptr);
  // On success the original glyph is destroyed and g becomes the bitmap glyph; on failure g is
  // still the original, so either way one FT_Done_Glyph is due.
  if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
    FT_Done_Glyph(g);
    return nullptr;
  }
  auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
  const FT_Bitmap& bm = bg->bitmap;
  // The pixels are counted with 32 bytes of header: 12 rows of pitch 9 make 140. A blank glyph is
  // a header alone, and the 64-bit product lets the limit test below see oversized bitmaps.
  const int64_t bytes = int64_t{bm.rows} * (bm.pitch < 0 ? 0 : bm.pitch) + 32;
  FONTBITMAP* out = nullptr;
  if (bm.pitch >= 0 && bytes <= INT32_MAX) {
    // FreeType's top counts up from the baseline, which lies m_height below the line's top: height
    // 20 and top 15 put the first row at 5.
    const FONTBITMAP header{
        static_cast<int32_t>(bytes),    0,        bg->left, m_height - bg->top, static_cast<int32_t>(bm.rows),
        static_cast<int32_t>(bm.width), bm.pitch, {}};
    if (m_height >= kCachedHeightLimit) {
      out = static_cast<FONTBITMAP*>(std::malloc(static_cast<size_t>(bytes)));
      if (out) {
        *out = header;
        out->loose = -1;
      }
    } else {
      out = cache->AddBitmap(key, header);
    }
    if (out && bytes > 32 && bm.buffer) std::memcpy(out->bits, bm.buffer, static_cast<size_t>(bytes - 32));
  }
  FT_Done_Glyph(g);
  return out;
}

void CFTFontFace2::DrawGlyph(const FONTMETRICS* entry, IMObject* target, int32_t x, int32_t top) {
  if (!m_face || !entry || !target) return;
  if (FontKeyHeight(entry->key) < kCachedHeightLimit) {
    // A short glyph's bitmap is small and kept in the cache.
    if (FONTBITMAP* b = RenderGlyph(entry)) {
      fontdraw::AlphaMask(target, x + b->left, top + b->top, b->rows, b->width, b->pitch, b->bits);
      ReleaseBitmap(b);
    }
    return;
  }
  if (!Prepare(entry->key)) return;
  FT_Glyph g = nullptr;
  if (FT_Load_Glyph(m_face, entry->glyphIndex, FT_LOAD_DEFAULT) != 0 || FT_Get_Glyph(m_face->glyph, &g) != 0)
    return;
  if (g->format == FT_GLYPH_FORMAT_OUTLINE && m_type) {
    FT_Glyph_Transform(g, &m_matrix, nullptr);
    DrawOutline(reinterpret_cast<FT_OutlineGlyph>(g)->outline, target, x, top + m_height);
    FT_Done_Glyph(g);
    return;
  }
  FT_Done_Glyph(g);
  // A bitmap strike comes at its own size, whatever the height asked.
  if (FONTBITMAP* b = RenderGlyph(entry)) {
    fontdraw::AlphaMask(target, x + b->left, top + b->top, b->rows, b->width, b->pitch, b->bits);
    ReleaseBitmap(b);
  }
}

// Renders just the part of the outline inside the clip bounds, so memory follows the visible area
// and not the glyph's size. The outline is moved in place, so the caller must not use it
// afterwards.
void CFTFontFace2::DrawOutline(FT_Outline& outline, IMObject* target, int32_t x, int32_t baseline) {
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  // The glyph's pixels on the device, ends excluded: the outline's y runs up
  // from the baseline, the device's rows down.
  int64_t left = int64_t{x} + (box.xMin >> 6), right = int64_t{x} + ((box.xMax + 63) >> 6);
  // Outer edges round outward: with baseline 100, yMax 1000 and yMin -130 the rows run from 84 up
  // to, not including, 103.
  int64_t top = int64_t{baseline} - ((box.yMax + 63) >> 6), bottom = int64_t{baseline} - (box.yMin >> 6);
  if (const auto* r = static_cast<const RECT*>(target->Msg(MSG_DrawClipBounds, 0))) {
    // The clip rectangle includes its right and bottom edges, hence the added 1: right 639 gives
    // the excluded end 640.
    left = std::max<int64_t>(left, r->left), right = std::min<int64_t>(right, int64_t{r->right} + 1);
    top = std::max<int64_t>(top, r->top), bottom = std::min<int64_t>(bottom, int64_t{r->bottom} + 1);
  }
  if (left >= right || top >= bottom) return;
  const int64_t width = right - left, rows = bottom - top;
  // A target that does not say its size gets the whole glyph, as far as one
  // bitmap can hold it.
  if (left < INT32_MIN || right > INT32_MAX || top < INT32_MIN || bottom > INT32_MAX ||
      width * rows > INT32_MAX)
    return;
  try {
    m_coverage.assign(static_cast<size_t>(width * rows), 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  // The visible part's bottom left corner becomes the outline's origin.
  FT_Outline_Translate(&outline, -(left - x) * 64, -(baseline - bottom) * 64);
  for (int64_t strip = 0; strip < width; strip += kStripWidth) {
    const int64_t stripWidth = std::min(kStripWidth, width - strip);
    SpanSink sink{m_coverage.data() + strip, width, stripWidth, rows};
    FT_Raster_Params p{};
    p.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    p.gray_spans = PutSpans;
    p.user = &sink;
    p.clip_box = {0, 0, static_cast<FT_Pos>(stripWidth), static_cast<FT_Pos>(rows)};
    if (FT_Outline_Render(m_type->Library(), &outline, &p) != 0) return;
    // Moves the next strip's left edge to column 0, where the clip box and the sink expect it.
    FT_Outline_Translate(&outline, -stripWidth * 64, 0);
  }
  fontdraw::AlphaMask(target, static_cast<int32_t>(left), static_cast<int32_t>(top),
                      static_cast<int32_t>(rows), static_cast<int32_t>(width), static_cast<int32_t>(width),
                      m_coverage.data());
}

void CFTFontFace2::ReleaseBitmap(FONTBITMAP* b) {
  if (b && b->loose == -1) std::free(b);
}

// Answers the depth below the baseline, which CFont2 keeps as its descent; out, when given, must
// hold six values and is zeroed if the height is refused.
int32_t CFTFontFace2::Ascent(int32_t height, int32_t* out) {
  if (!SetHeight(height)) {
    if (out) std::memset(out, 0, 6 * sizeof(int32_t));
    return 0;
  }
  if (out) {
    const FT_Size_Metrics& m = m_face->size->metrics;
    out[0] = m.x_ppem, out[1] = m.y_ppem;
    out[2] = static_cast<int32_t>(m.ascender >> 6), out[3] = static_cast<int32_t>(m.descender >> 6);
    out[4] = static_cast<int32_t>(m.height >> 6), out[5] = static_cast<int32_t>(m.max_advance >> 6);
  }
  return m_descent;
}
