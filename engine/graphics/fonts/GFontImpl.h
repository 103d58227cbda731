// The drawing font base and what the three kinds share. Invariants:
// - a font is a node of the manager's list, which holds one reference; the
//   name is the one it was asked for, never null;
// - a justification code from outside (a record, a message) is read through
//   JustIndex, so codes outside 0 to 20 count as 0 and never index past the
//   21-row table;
// - font file bytes are either a pack's (not owned) or a block read from a
//   file (owned, freed with std::free), and every read of them is bounded by
//   their size.
#pragma once

#include <cstdint>
#include <string>

#include "tarnc/GlobalPtrs.h"
#include "tarnc/LList.h"
#include "tarne/GFont.h"

namespace gfont {

// A justification code inside 0 to 20; any other value is read as 0.
constexpr int32_t JustIndex(int32_t code) { return code >= 0 && code < GJUST_COUNT ? code : 0; }

// P(code) of a box of width w and height h, bottom-left corner at (0, 0).
GPOINT2D JustPoint(int32_t code, double w, double h);

// The code's name, or "INVALID".
const char16_t* JustName(int32_t code);

// P(code) - P(record's justification), unrotated.
GPOINT2D JustOffset(const GTEXT2D& rec, double w, int32_t code);

// origin + rotate(angle, P(code) - P(just)), and its form in space.
GPOINT2D JustPt2(const GTEXT2D& rec, double w, int32_t code);
GPOINT3D JustPt3(const GTEXT2D& rec, double w, int32_t code);

// The bounds of the points a font strokes, in its pen's space.
struct InkBounds {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  void Take(double x, double y) {
    x0 = any && x0 < x ? x0 : x;
    y0 = any && y0 < y ? y0 : y;
    x1 = any && x1 > x ? x1 : x;
    y1 = any && y1 > y ? y1 : y;
    any = true;
  }
  // Another's bounds moved by (dx, dy).
  void Take(const InkBounds& b, double dx, double dy) {
    if (!b.any) return;
    Take(b.x0 + dx, b.y0 + dy);
    Take(b.x1 + dx, b.y1 + dy);
  }
  // Scaled by s, which may be negative.
  InkBounds Scaled(double s) const {
    InkBounds b;
    if (!any) return b;
    b.Take(x0 * s, y0 * s);
    b.Take(x1 * s, y1 * s);
    return b;
  }
};

// A font file's bytes: from a resource pack (kept in place) or read from
// "%RscPath/" (owned). A name with a path separator or ".." finds nothing.
class FontBytes {
 public:
  FontBytes() = default;
  ~FontBytes();
  FontBytes(const FontBytes&) = delete;
  FontBytes& operator=(const FontBytes&) = delete;

  // False when the file is neither in a pack nor readable.
  bool Load(const char16_t* name);
  // Takes bytes the caller allocated with malloc, or borrows them.
  void Adopt(uint8_t* data, uint32_t size, bool owned);

  const uint8_t* data() const { return m_data; }
  uint32_t size() const { return m_size; }

 private:
  uint8_t* m_data = nullptr;
  uint32_t m_size = 0;
  bool m_owned = false;
};

// True for a plain file name: not empty, no '/', '\' or "..".
bool IsPlainFontName(const char16_t* name);

// The transformation of Part "placing glyphs": pushes the processor's stack
// and places the font's pen space at the text's box; Pop undoes it.
class GlyphPlacement {
 public:
  // offset: P(0) - P(just) of the text's box; in space the orientation
  // replaces the angle.
  GlyphPlacement(IGeoProc* gp, const GTEXT2D& rec, GPOINT2D offset, bool space);
  ~GlyphPlacement();
  GlyphPlacement(const GlyphPlacement&) = delete;
  GlyphPlacement& operator=(const GlyphPlacement&) = delete;

 private:
  IGeoProc* m_gp;
  ITMStack* m_tms;
};

}  // namespace gfont

// The drawing font base: a node of the manager's font list with the file
// name it was asked for. It answers the justification and box messages; the
// kinds answer measuring and drawing.
class CGFont : public CLList {
 public:
  void* Msg(MSGDISPATCH) override;
  const char16_t* Name() const { return m_name.c_str(); }
  bool Loaded() const { return m_loaded != 0; }

 protected:
  // Links itself at the end of the list (when there is one).
  CGFont(ILList* list, const char16_t* name);

  // The bounds of the strokes drawn for the text in the pen's space (world
  // units, unrotated, the first glyph's pen at the origin) and the measured
  // width; false when the font cannot tell them without a device.
  virtual bool PenInk(const GTEXT2D& /*rec*/, const char16_t* /*text*/, double* /*width*/,
                      gfont::InkBounds* /*ink*/) const {
    return false;
  }

  std::u16string m_name;
  uint8_t m_loaded = 0;

 private:
  void* OnInkBox2(const MSGS_GFontInkBox2* r);
  void* OnJustPt2(const MSGS_GFontJustPt2* r);
  void* OnJustPt3(const MSGS_GFontJustPt3* r);
  void* OnBaseLine2(MSGS_GFontBaseLine2* r);
  void* OnBaseLine3(MSGS_GFontBaseLine3* r);
  void* OnBox2(MSGS_GFontBox2* r, const int32_t (&codes)[4]);
  void* OnBox3(MSGS_GFontBox3* r, const int32_t (&codes)[4]);
};

// Factories of the kinds, each linked at the end of the list with count 1
// (the list's), its file loaded when it can be.
CGFont* MakeGFont0(ILList* list, const char16_t* name);
CGFont* MakeGFont2(ILList* list, const char16_t* name);
CGFont* MakeGFont3(ILList* list, const char16_t* name);
