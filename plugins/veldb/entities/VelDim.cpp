/*
 * Reads and writes the style part of a dimension record, turns a value into its label text, and
 * sends the label, its box and plain lines to the geometry processor. The reader, the writer and
 * the size function describe one layout and have to be changed together. For a label, a formatter
 * fills the string from the template, DimTextRec builds the text record, and DimMeasure gives the
 * width that DimBox needs. The functions keep no state between calls; fonts and processors are
 * borrowed from the caller.
 */
#include "entities/VelDim.h"

#include <charconv>

#include "entities/ReadFiniteImpl.h"
#include "entities/VelTextStyle.h"
#include "tarnc/Index.h"
#include "tarne/GFont.h"

namespace veldb {

// Fields are read one by one, since the record is not an image of DSTY: the structure takes 56
// bytes, the record 51, the difference being padding. On failure the output may be partly filled,
// so use it only when the result is true.
bool ReadDimStyle(CBDScan& c, uint32_t version, DimStyle* out) {
  if (version < kDimFirstVersion) {
    c.Fail();
    return false;
  }
  DSTY& s = out->rec;
  s.styleid = c.Read16();
  s.dflags = c.Read16();
  s.ldrext = ReadFiniteF(c);
  s.ldrofst = ReadFiniteF(c);
  s.tolplus = ReadFiniteF(c);
  s.tolminus = ReadFiniteF(c);
  s.spacing = ReadFiniteF(c);
  s.valscale = ReadFiniteF(c);
  s.arrow.length = ReadFiniteF(c);
  s.arrow.height = ReadFiniteF(c);
  s.arrow.astyle = c.Read8();
  s.arrow.thick = c.Read8();
  s.dtdecp = c.Read8();
  s.lnthick = c.Read8();
  s.txheight = ReadFiniteF(c);
  s.fontid = c.Read16();
  s.txlnthick = c.Read8();
  s.vpos = c.Read8();
  s.hpos = c.Read8();
  s.unnamed = c.Read8();
  s.tolfmt = c.Read8();
  // One test covers the whole run of fixed fields, before the template is read.
  if (c.Failed()) return false;
  if (version >= kVersionWide) return ReadRecStr(c, version, &out->fmttext);
  // The template field and the zero byte after it: the own fields begin at
  // the same place whatever the template's length.
  const uint8_t* field = c.Take(kDimTemplateField + 1);
  if (!field) return false;
  out->fmttext.clear();
  // Each byte becomes one unit of the same value, so 0xB1 reads as the plus-minus sign. A template
  // that fills all 64 bytes needs no zero within them; the limit ends the loop.
  for (uint32_t i = 0; i < kDimTemplateField && field[i] != 0; ++i) out->fmttext.push_back(field[i]);
  return true;
}

// The order and widths must stay those of ReadDimStyle: 51 bytes up to and including tolfmt.
void WriteDimStyle(RecWriter& w, uint32_t version, const DimStyle& st) {
  const DSTY& s = st.rec;
  w.Put16(s.styleid);
  w.Put16(s.dflags);
  for (float f :
       {s.ldrext, s.ldrofst, s.tolplus, s.tolminus, s.spacing, s.valscale, s.arrow.length, s.arrow.height})
    w.PutFloat(f);
  w.Put8(s.arrow.astyle);
  w.Put8(s.arrow.thick);
  w.Put8(s.dtdecp);
  w.Put8(s.lnthick);
  w.PutFloat(s.txheight);
  w.Put16(s.fontid);
  w.Put8(s.txlnthick);
  w.Put8(s.vpos);
  w.Put8(s.hpos);
  w.Put8(s.unnamed);
  w.Put8(s.tolfmt);
  // DimStyleSize cleans the template the same way, so the announced size matches what is written
  // here.
  const std::u16string fmt = DimCleanText(st.fmttext);
  if (version >= kVersionWide) {
    WriteRecStr(w, version, fmt);
    return;
  }
  // A longer template is cut to the field, as 8-bit text.
  uint32_t n = 0;
  // Units from 256 up have no 8-bit form and become an underscore; a character stored as a
  // surrogate pair becomes two.
  for (; n < fmt.size() && n < kDimTemplateField; ++n) w.Put8(fmt[n] < 256 ? fmt[n] : u'_');
  // Fills up the field and its closing zero byte: the template "<>" is followed by 63 zeros, one
  // of 64 units by a single zero.
  w.PutZeros(kDimTemplateField + 1 - n);
}

uint32_t DimStyleSize(uint32_t version, const DimStyle& s) {
  // Below the wide version the length does not depend on the template: 51 fixed bytes, 64 for the
  // field and 1 zero make 116.
  if (version < kVersionWide) return kDimOldOwnStart;
  return kDimStyleFixed + DimTextSize(version, DimCleanText(s.fmttext));
}

std::u16string DimCleanText(std::u16string_view text) {
  // Text after the first zero unit is dropped; a text that begins with one becomes empty.
  const size_t z = text.find(u'\0');
  return std::u16string(z == std::u16string_view::npos ? text : text.substr(0, z));
}

namespace {

// One number in fixed notation: at least one digit before the point and
// exactly d after it.
void AppendFixed(std::u16string* out, double v, uint32_t d) {
  // 309 integer digits, the sign, the point and up to 255 decimals; the
  // fixed form rounds exactly as printf's "%.*f" does.
  char buf[640];
  // to_chars writes no terminator, so the loop below goes by r.ptr. It also ignores the locale:
  // the decimal separator is a point everywhere.
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, static_cast<int>(d));
  for (const char* p = buf; p < r.ptr; ++p) out->push_back(static_cast<char16_t>(*p));
}

// The value text of the tolerance format, in the units given.
void AppendValueText(std::u16string* out, double v, double plus, double minus, const DSTY& st) {
  const uint32_t d = st.dtdecp;
  // With value 2.5, plus 0.1 and two decimals, the symmetric format gives "2.50±0.10", where minus
  // is not used.
  switch (st.tolfmt) {
    case TOLFMT_SYMMETRIC:
      AppendFixed(out, v, d);
      out->push_back(u'\u00B1');
      AppendFixed(out, plus, d);
      break;
    case TOLFMT_DEVIATION:
      AppendFixed(out, v, d);
      out->push_back(u'+');
      AppendFixed(out, plus, d);
      out->push_back(u'-');
      AppendFixed(out, minus, d);
      break;
    case TOLFMT_LIMITS:
      // The limits arrive already added to the value.
      AppendFixed(out, plus, d);
      out->push_back(u'/');
      AppendFixed(out, minus, d);
      break;
    // No tolerance, the basic format and unknown codes print the value alone.
    default:
      AppendFixed(out, v, d);
      break;
  }
}

// The output is cleared before the template is read, so tmpl must not view the output string
// itself. Inserted value text is not searched again for "<>", and a lone "<" is copied as it
// stands.
template <typename Fn>
void CopyTemplate(std::u16string* out, std::u16string_view tmpl, char16_t prefix, Fn valueText) {
  out->clear();
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] == u'<' && i + 1 < tmpl.size() && tmpl[i + 1] == u'>') {
      // The prefix is repeated at each "<>". With prefix R and value text 2.50, "<> max" becomes
      // "R2.50 max".
      if (prefix != u' ' && prefix != 0) out->push_back(prefix);
      valueText();
      // Steps over the ">" as well; the loop's own increment passes the "<".
      ++i;
      continue;
    }
    out->push_back(tmpl[i]);
  }
}

}  // namespace

// The value is printed as given: valscale is not applied here.
void FormatDimValue(std::u16string* out, std::u16string_view tmpl, double value, const DSTY& st,
                    char16_t prefix) {
  const double plus = st.tolplus, minus = st.tolminus;
  const bool limits = st.tolfmt == TOLFMT_LIMITS;
  CopyTemplate(out, tmpl, prefix, [&] {
    // AppendValueText expects finished limits, so the sums are made here: value 2 with tolplus 0.5
    // passes 2.5 as plus.
    AppendValueText(out, value, limits ? value + plus : plus, limits ? value + minus : minus, st);
  });
}

void FormatDimAngle(std::u16string* out, std::u16string_view tmpl, double value, const DSTY& st,
                    bool degreeSign) {
  // The degree factor of the stored files.
  const auto deg = [](double r) { return r * 180.0 / 3.141592654; };
  const double plus = st.tolplus, minus = st.tolminus;
  const bool limits = st.tolfmt == TOLFMT_LIMITS;
  CopyTemplate(out, tmpl, u' ', [&] {
    // Limits are added in radians and converted afterwards, as the value and the tolerances share
    // that unit.
    AppendValueText(out, deg(value), deg(limits ? value + plus : plus), deg(limits ? value + minus : minus),
                    st);
    // The sign comes once after the whole value text, as in "45.0±0.5°", not after each number.
    if (degreeSign) out->push_back(u'\u00B0');
  });
}

// The line spacing is the fixed 1.5; st.spacing is not used for it.
GTEXT2D DimTextRec(const DSTY& st, double bearing, int32_t just, const GPOINT2D& at, bool thickText) {
  TSTY ts;
  ts.height = st.txheight;
  ts.stretch = 1.0;
  ts.spacing = 1.5;
  ts.bearing = bearing;
  ts.flags = thickText ? TXF_THICK : 0;
  ts.just = just;
  return MakeTextRec(ts, at.x, at.y);
}

double DimMeasure(IMObject* font, IGeoProc* gp, const GTEXT2D& rec, const std::u16string& text) {
  double w = 0.0;
  if (!font) return w;
  // The message carries the address of w for the answer; w starts at 0, the result if nothing is
  // written to it.
  MSGS_GFontMeasure m{gp, &rec, text.c_str(), &w};
  font->Msg(MSG_GFontMeasure2, MpPtr(&m));
  return w;
}

void DimLine(IGeoProc* gp, const GPOINT2D& a, const GPOINT2D& b) {
  GLINE2D l{a, b};
  gp->Msg(MSG_GPLine2, MpPtr(&l));
}

void DimLabel(IGeoProc* gp, IDimHost& host, IMObject* font, GTEXT2D& rec, const std::u16string& text,
              bool background) {
  // The fill colour is set before the font test, so it changes on the processor even when no label
  // is drawn.
  gp->Msg(MSG_GPSetFColor, MpU32(host.BkColor()));
  if (!font) return;
  MSGS_GPText2 t{font, &rec, text.c_str(), static_cast<uint8_t>(background ? 1 : 0), {}};
  gp->Msg(MSG_GPText2, MpPtr(&t));
}

void DimBox(IGeoProc* gp, IMObject* font, const GTEXT2D& rec, double width) {
  if (!font) return;
  MSGS_GFontBox2 b{&rec, width, {}};
  // The font has to fill b.out before the points are handed to the processor.
  font->Msg(MSG_GFontFarBox2, MpPtr(&b));
  MSGS_GPPoints2 p{5, 0, b.out};
  gp->Msg(MSG_GPPoly2, MpPtr(&p));
}

// May add a font entry to the document as a side effect.
uint32_t RehomeFontId(IMObject* source, IMObject* doc, uint32_t id) {
  auto* entry = source ? static_cast<IMObject*>(source->Msg(MSG_IdxGet, MpU32(id))) : nullptr;
  if (!entry || !doc) return id;
  const uint32_t mapped = AsU32(doc->Msg(MSG_FontTblFindOrAdd, MpPtr(entry)));
  // An answer of 0 counts as no mapping, and the entity keeps its old id.
  return mapped != 0 ? mapped : id;
}

}  // namespace veldb
