// A TrueType face's glyph outlines in font units, read by FreeType of their
// own from the file the layout font draws: what bounds a text's pixels at
// every size. Invariants:
// - the face's bytes outlive the face: a pack's are borrowed, a file's are
//   owned and freed after the face;
// - only a scalable face without bitmap strikes is kept (a strike's glyphs
//   come at sizes of their own, which no outline bounds);
// - a glyph's record is read once and kept by its character.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <unordered_map>

#include "tarnw/Font.h"

namespace gfont {

class TTOutlines {
 public:
  // Advance and control box of a glyph, in font units.
  struct Glyph {
    int32_t adv = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };

  TTOutlines() = default;
  ~TTOutlines();
  TTOutlines(const TTOutlines&) = delete;
  TTOutlines& operator=(const TTOutlines&) = delete;

  // The file of that name as the layout fonts' manager finds it; false when
  // there is none or it holds no face that can be bounded.
  bool Open(const char16_t* fileName);
  // The glyph the layout draws for c; false when FreeType cannot read it.
  bool Find(char16_t c, Glyph* out);
  double Units() const { return m_units; }
  // The descender below the baseline, in font units (positive downwards).
  double Descender() const { return m_descender; }

 private:
  FT_Library m_lib = nullptr;
  FT_Face m_face = nullptr;
  FONTFILE m_file{};
  double m_units = 0, m_descender = 0;
  std::unordered_map<char16_t, Glyph> m_glyphs;
};

}  // namespace gfont
