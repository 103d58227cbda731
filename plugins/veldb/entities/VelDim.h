// What the four dimension classes share: the dimension style record with
// its template, the value formatter, the label's text record and the body
// conventions of the style part. A dimension never measures: a command
// stores the geometry and the value, and the dimension draws extension
// lines, the dimension line or arc, arrowheads and the formatted value.
//
// Invariants: a style read from a record holds exactly what the record
// held (floats stay floats); the template and the dimension text never hold
// a zero unit, so that what is written reads back the same length.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "entities/ArrowStyle.h"
#include "file/FileFormat.h"
#include "tarne/GeoProc.h"

class IMObject;

namespace veldb {

// Metadata types of the dimension records.
inline constexpr uint32_t ENTDATA_DSTY = 203;
inline constexpr uint32_t ENTDATA_ASTY = 204;

// The dimension style record without its template.
struct DSTY {
  uint16_t styleid = 0;
  uint16_t dflags = 0;  // 0x10 text along the line; 0x100, 0x200 centre mark, centre lines
  float ldrext = 0.18f;
  float ldrofst = 0.0625f;
  float tolplus = 0.0f;
  float tolminus = 0.0f;
  float spacing = 0.4f;
  float valscale = 1.0f;
  ASTY arrow = kDimArrowDefault;
  uint8_t dtdecp = 3;
  uint8_t lnthick = 0;
  uint8_t pad1[2]{};
  float txheight = 0.2f;
  uint16_t fontid = 0;
  uint8_t txlnthick = 0;
  uint8_t vpos = 1;
  uint8_t hpos = 0;
  uint8_t unnamed = 0;
  uint8_t tolfmt = 0;
  uint8_t pad2 = 0;
};
static_assert(sizeof(DSTY) == 56 && offsetof(DSTY, arrow) == 28 && offsetof(DSTY, dtdecp) == 40 &&
              offsetof(DSTY, txheight) == 44 && offsetof(DSTY, tolfmt) == 54);

inline constexpr uint16_t DSTYF_TEXT_ALONG = 0x10;
inline constexpr uint16_t DSTYF_CENTRE_MARK = 0x100;
inline constexpr uint16_t DSTYF_CENTRE_LINES = 0x200;

// Tolerance formats.
enum : uint8_t {
  TOLFMT_NONE = 0,
  TOLFMT_SYMMETRIC = 1,
  TOLFMT_DEVIATION = 2,
  TOLFMT_LIMITS = 3,
  TOLFMT_BASIC = 4
};

// Justification codes of the labels.
enum : int32_t {
  DJUST_MID_LEFT = 3,
  DJUST_MID_CENTER = 4,
  DJUST_MID_RIGHT = 5,
  DJUST_MID_FAR_LEFT = 9,
  DJUST_MID_FAR_RIGHT = 10,
  DJUST_BELOW_FAR_LEFT = 11,
  DJUST_BELOW_CENTER = 13,
  DJUST_BELOW_FAR_RIGHT = 15,
  DJUST_ABOVE_FAR_LEFT = 16,
  DJUST_ABOVE_CENTER = 18,
  DJUST_ABOVE_FAR_RIGHT = 20,
};

// The style part of a record: 51 fixed bytes, then the template (a string
// from version 40, a 64-byte field and a zero byte below).
inline constexpr uint32_t kDimStyleFixed = 51;
inline constexpr uint32_t kDimTemplateField = 64;
inline constexpr uint32_t kDimOldOwnStart = 116;  // own fields below version 40
inline constexpr uint32_t kDimFirstVersion = 25;  // older files hold no dimensions

struct DimStyle {
  DSTY rec;
  std::u16string fmttext = u"<>";
};

// False, failing the cursor, when the part does not fit the record or the
// version holds no dimensions.
bool ReadDimStyle(CBDScan& c, uint32_t version, DimStyle* out);
void WriteDimStyle(RecWriter& w, uint32_t version, const DimStyle& s);
uint32_t DimStyleSize(uint32_t version, const DimStyle& s);

// A text as the record keeps it: cut at a zero unit.
std::u16string DimCleanText(std::u16string_view text);

// The value formatter: out is emptied, then the template copied with each
// "<>" replaced by the prefix (unless blank or 0) and the value text the
// tolerance format chooses, numbers in fixed notation with "dtdecp"
// decimals.
void FormatDimValue(std::u16string* out, std::u16string_view tmpl, double value, const DSTY& st,
                    char16_t prefix = u' ');
// The angular form: value and tolerances in radians, written in degrees,
// the degree sign after the value text when degreeSign is set.
void FormatDimAngle(std::u16string* out, std::u16string_view tmpl, double value, const DSTY& st,
                    bool degreeSign);

// What a dimension asks of its entity and its document while it draws.
class IDimHost {
 public:
  virtual ~IDimHost() = default;
  // The entity's drawing attributes on the processor; false: draw nothing.
  virtual bool SetDrawAttrs(IGeoProc* gp) = 0;
  // One arrowhead of the style at the tip, pointing in the direction dir.
  virtual void DrawArrowHead(IGeoProc* gp, const ASTY& st, const GPOINT2D& tip, double dir) = 0;
  // The drawing's background colour.
  virtual uint32_t BkColor() = 0;
};

// What the four classes keep beside their geometry.
struct DimCommon {
  DimStyle style;
  std::u16string dimtext;
  uint32_t font = 0;          // font id
  uint32_t textColor = 0;     // colour role 3
  IMObject* gfont = nullptr;  // the engine font of the font id; not counted, not stored
  std::u16string formatted;   // the last label, rebuilt on every drawing

  // The dimension text when not empty, else the style's template.
  std::u16string_view Template() const {
    return dimtext.empty() ? std::u16string_view(style.fmttext) : std::u16string_view(dimtext);
  }
};

// The label's text record: height "txheight", stretch 1, line spacing 1.5,
// the cache flag cleared.
GTEXT2D DimTextRec(const DSTY& st, double bearing, int32_t just, const GPOINT2D& at, bool thickText);
// The width of a text in the font, 0 without a font.
double DimMeasure(IMObject* font, IGeoProc* gp, const GTEXT2D& rec, const std::u16string& text);
void DimLine(IGeoProc* gp, const GPOINT2D& a, const GPOINT2D& b);
// The fill colour set to the background, then the label when there is a font.
void DimLabel(IGeoProc* gp, IDimHost& host, IMObject* font, GTEXT2D& rec, const std::u16string& text,
              bool background);
// The far box of a measured label as a closed five-point polyline.
void DimBox(IGeoProc* gp, IMObject* font, const GTEXT2D& rec, double width);

inline GPOINT2D DimDir(double a) { return {std::cos(a), std::sin(a)}; }
inline GPOINT2D DimAt(const GPOINT2D& p, double a, double len) {
  return {p.x + std::cos(a) * len, p.y + std::sin(a) * len};
}

// The font id of an entity coming from another document: the source's
// font entry of the id, found or added by name in the own document. The id
// stays when the source has no entry for it.
uint32_t RehomeFontId(IMObject* source, IMObject* doc, uint32_t id);

// A body string's bytes for a version (the terminator included).
inline uint32_t DimTextSize(uint32_t version, std::u16string_view text) {
  return static_cast<uint32_t>(RecStrSize(version, text));
}

}  // namespace veldb
