// TrueType outlines for bounding texts: the layout fonts' manager finds the
// file, FreeType reads the glyphs unscaled and unhinted.
#include "graphics/fonts/TTOutlinesImpl.h"

#include FT_OUTLINE_H

#include <cstdlib>

#include "tarnc/GlobalPtrs.h"
#include "tarnc/Str.h"

namespace gfont {

// The face reads from the library and from the file's bytes, so it is closed first, then the
// library, and the bytes are freed last. A pack's bytes stay with the pack.
TTOutlines::~TTOutlines() {
  if (m_face) FT_Done_Face(m_face);
  if (m_lib) FT_Done_FreeType(m_lib);
  if (m_file.bytes && !m_file.inPack) std::free(m_file.bytes);
}

bool TTOutlines::Open(const char16_t* fileName) {
  IMObject* mgr = pgp ? pgp[hFontMgr2] : nullptr;
  if (m_face || !mgr || !fileName || !*fileName) return false;
  IStr* name = MakeStr(fileName);
  // The folder the layout fonts' manager opens faces from.
  IStr* folder = MakeStr(u"%Fonts/");
  bool found = false;
  if (name && folder) {
    MSGS_FontFindFile find{name, folder, &m_file};
    found = AsBool(mgr->Msg(FontMgr2Msg::MSG_FontFindFile, MpPtr(&find)));
  }
  if (name) name->Release();
  if (folder) folder->Release();
  if (!found || !m_file.bytes || FT_Init_FreeType(&m_lib) != 0) return false;
  // FreeType does not copy the bytes, so m_file must keep them as long as m_face lives. Index 0
  // takes the file's first face.
  if (FT_New_Memory_Face(m_lib, m_file.bytes, static_cast<FT_Long>(m_file.size), 0, &m_face) != 0) {
    m_face = nullptr;
    return false;
  }
  // A face turned down here stays in m_face for the destructor to close, but m_units is still 0,
  // so Find answers false.
  if (!FT_IS_SCALABLE(m_face) || FT_HAS_FIXED_SIZES(m_face) || m_face->units_per_EM == 0) return false;
  m_units = m_face->units_per_EM;
  // FreeType counts the descender negative below the baseline: -434 is kept as 434.
  m_descender = -static_cast<double>(m_face->descender);
  return true;
}

bool TTOutlines::Find(char16_t c, Glyph* out) {
  if (!m_face || m_units <= 0) return false;
  if (auto it = m_glyphs.find(c); it != m_glyphs.end()) {
    *out = it->second;
    return true;
  }
  // The layout draws the face's missing-glyph shape where it has none.
  const FT_UInt index = FT_Get_Char_Index(m_face, c);
  if (FT_Load_Glyph(m_face, index, FT_LOAD_NO_SCALE) != 0) return false;
  const FT_GlyphSlot slot = m_face->glyph;
  Glyph g;
  g.adv = static_cast<int32_t>(slot->metrics.horiAdvance);
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // A glyph without points, such as a space, keeps an all-zero box but still has its advance.
    if (slot->outline.n_points > 0) {
      FT_BBox box;
      // The control box also covers the curves' off-curve points, so it is never smaller than the
      // outline.
      FT_Outline_Get_CBox(&slot->outline, &box);
      g.x0 = static_cast<int32_t>(box.xMin), g.y0 = static_cast<int32_t>(box.yMin);
      g.x1 = static_cast<int32_t>(box.xMax), g.y1 = static_cast<int32_t>(box.yMax);
    }
  } else {
    return false;
  }
  m_glyphs.emplace(c, g);
  *out = g;
  return true;
}

}  // namespace gfont
