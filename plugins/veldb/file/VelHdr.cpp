/*
 * Loads the drawing header's settings from a block record, brings older colours to today's form
 * and writes the settings back. ReadRecord parses through ReadCurrentBody or ReadOldestBody, then
 * raises the result to revision 6. The revision read sets m_legacyColors, which decides whether
 * ConvertColor does anything, so it must be set before the conversions. WriteRecord follows the
 * field order of ReadCurrentBody; a change to one needs the same change in the other.
 */
#include "file/VelHdr.h"

#include "tarnc/GlobalPtrs.h"
#include "tarnc/PaletteMgr.h"

namespace veldb {

bool CVelHdr::ReadRecord(CBDScan& rec, uint32_t version, bool idsKept) {
  // Read into a copy, so that a damaged record leaves the header as it was.
  CVelHdr h = *this;
  // Holds the counter from before the read. ReadCurrentBody adds it to the file's counter when ids
  // are kept, so 100 here and 50 in the file give 150.
  h.m_idOffset = m_counter;
  BlockFrame frame;
  if (!ReadBlockFrame(rec, version, false, 0, &frame) || frame.length < frame.size) return false;
  h.m_length = frame.length;
  h.m_type = static_cast<uint16_t>(frame.type);
  h.m_kind = static_cast<uint16_t>(frame.kind);
  h.m_bodySize = frame.length - frame.size;
  // Limited to what is left of rec; a body too short for its fields is then refused by the body
  // readers.
  CBDScan body = rec.Sub(rec.Remaining() < h.m_bodySize ? rec.Remaining() : h.m_bodySize);
  if (rec.Failed()) return false;
  if (!(version >= kVersionOlder ? h.ReadCurrentBody(body, version, idsKept) : h.ReadOldestBody(body)))
    return false;

  h.m_legacyColors = h.m_revision <= 4 ? 1 : 0;
  h.ConvertColor(&h.m_lineColor);
  h.ConvertColor(&h.m_bkColor);
  h.ConvertColor(&h.m_fillColor);
  if (h.m_revision >= 6) {
    h.ConvertColor(&h.m_textColor);
    h.ConvertColor(&h.m_color2);
    h.ConvertColor(&h.m_color6);
  } else {
    // Copied after the conversion above, so the text colour gets the converted line colour.
    h.m_textColor = h.m_lineColor;
    h.m_color2 = 0xFFF0E0E0;
    h.m_color6 = 0xAFFF00FF;
  }
  // The values now have the form of revision 6. WriteRecord normally writes this number, so a
  // later read does not convert them again.
  h.m_revision = 6;
  h.m_fileVersion = 0;
  *this = h;
  return true;
}

bool CVelHdr::ReadCurrentBody(CBDScan& b, uint32_t version, bool idsKept) {
  if (b.Remaining() < kFieldsSize) return false;
  m_revision = b.Read8();
  m_fileVersion = b.Read8();
  m_lineColor = b.Read32();
  m_bkColor = b.Read32();
  m_textColor = b.Read32();
  m_color2 = b.Read32();
  m_color6 = b.Read32();
  for (float& f : m_floats1) f = b.ReadFloat();
  m_switches = b.Read32();
  const uint32_t counter = b.Read32();
  m_counter = idsKept ? counter + m_idOffset : kReassignedCounter;
  m_double = b.ReadDouble();
  b.ReadBytes(m_bytes5.data(), m_bytes5.size());
  const uint32_t fill = b.Read32();
  m_kept1 = b.Read32();
  b.ReadBytes(m_bytes2.data(), m_bytes2.size());
  m_trackingMode = b.Read8();
  b.ReadBytes(m_bytes21.data(), m_bytes21.size());
  for (float& f : m_floats2) f = b.ReadFloat();
  m_arrow.length = b.ReadFloat();
  m_arrow.width = b.ReadFloat();
  m_arrow.type = static_cast<int8_t>(b.Read8());
  m_arrowByte = b.Read8();
  m_kept2 = b.Read32();
  m_bkFillStyle = b.Read32();
  m_defaultPen = b.Read32();
  m_curSheet = b.Read32();
  b.ReadBytes(m_kept8.data(), m_kept8.size());
  b.ReadBytes(m_kept269.data(), m_kept269.size());
  // Older files keep no fill colour of their own.
  m_fillColor = version >= kVersionWide ? fill : m_lineColor;
  return !b.Failed();
}

// Takes its fields from fixed offsets and leaves the others, such as the counter, as they were in
// the copy.
bool CVelHdr::ReadOldestBody(CBDScan& b) {
  if (b.Remaining() < kOldFieldsSize) return false;
  const uint8_t* p = b.GetPos();
  CBDScan at(p, kOldFieldsSize);
  m_revision = p[0];
  m_fileVersion = p[1];
  at.SetOffset(2);
  SetSwitch(kHdrSheetSolo, (at.Read16() & 4) != 0);
  at.SetOffset(6);
  // The file holds a bare 16-bit palette index; top byte 1 gives it the form ConvertLegacyColor
  // expects. Index 5 becomes 0x01000005, and then 0x105 if the revision is 4 or less.
  m_lineColor = m_fillColor = 0x01000000u + at.Read16();
  at.SetOffset(16);
  m_bkColor = 0x01000000u + at.Read16();
  m_bytes5[4] = p[46];
  m_bytes5[0] = p[47];
  at.SetOffset(48);
  m_double = at.ReadFloat();
  m_bytes5[1] = p[52];
  m_bytes5[2] = p[53];
  m_bytes5[3] = p[54];
  m_trackingMode = p[56];
  return !at.Failed();
}

void CVelHdr::WriteRecord(RecWriter& w, uint32_t version, bool legacyOption) const {
  const uint32_t bodySize = BodySize();
  WriteBlockFrame(w, version, 0, 0, 0, bodySize);
  const size_t bodyStart = w.Size();
  // Revision 4 goes with colours in the legacy form and makes ReadRecord convert them back, so
  // this condition must stay the same as the one in WriteColor.
  w.Put8(legacyOption && version < kVersionWide ? 4 : m_revision);
  w.Put8(version);
  for (uint32_t c : {m_lineColor, m_bkColor, m_textColor, m_color2, m_color6})
    w.Put32(WriteColor(c, version, legacyOption));
  for (float f : m_floats1) w.PutFloat(f);
  w.Put32(m_switches);
  w.Put32(m_counter);
  w.PutDouble(m_double);
  w.PutBytes(m_bytes5.data(), m_bytes5.size());
  w.Put32(WriteColor(m_fillColor, version, legacyOption));
  w.Put32(m_kept1);
  w.PutBytes(m_bytes2.data(), m_bytes2.size());
  w.Put8(m_trackingMode);
  w.PutBytes(m_bytes21.data(), m_bytes21.size());
  for (float f : m_floats2) w.PutFloat(f);
  w.PutFloat(m_arrow.length);
  w.PutFloat(m_arrow.width);
  w.Put8(static_cast<uint8_t>(m_arrow.type));
  w.Put8(m_arrowByte);
  w.Put32(m_kept2);
  w.Put32(m_bkFillStyle);
  w.Put32(m_defaultPen);
  w.Put32(m_curSheet);
  w.PutBytes(m_kept8.data(), m_kept8.size());
  w.PutBytes(m_kept269.data(), m_kept269.size());
  // Fills the body up to the size its frame announced. BodySize() must not be less than the bytes
  // written, or the unsigned subtraction wraps.
  w.PutZeros(bodySize - (w.Size() - bodyStart));
}

uint32_t CVelHdr::GetColor(int32_t role) const {
  switch (role) {
    case kRoleLine:
      return m_lineColor;
    case kRoleFill:
      return m_fillColor;
    case kRole2:
      return m_color2;
    case kRoleText:
      return m_textColor;
    case kRoleBackground: {
      // A palette reference (the new header's 194) is the colour the
      // palette paints for it.
      uint32_t c = m_bkColor;
      // Zero skips the lookup. Without a palette manager the reference itself gets alpha 0xFF.
      if (c != 0 && (c & PAL_DIRECT_MASK) == 0)
        if (auto* pal = static_cast<IPaletteMgr*>(pgp[hPaletteMgr])) c = pal->PalResolve(c);
      return c | 0xFF000000u;
    }
    case kRole6:
      return m_color6;
    default:
      return 0;
  }
}

void CVelHdr::SetColor(int32_t role, uint32_t colour) {
  switch (role) {
    case kRoleLine:
      m_lineColor = colour;
      break;
    case kRoleFill:
      m_fillColor = colour;
      break;
    case kRoleText:
      m_textColor = colour;
      break;
    case kRoleBackground:
      m_bkColor = colour;
      break;
    case kRoleLineAndFill:
      m_lineColor = m_fillColor = colour;
      break;
    case kRole6:
      m_color6 = colour;
      break;
    default:
      break;
  }
}

// Answers whether the header has legacy colours, not whether this colour changed.
bool CVelHdr::ConvertColor(uint32_t* colour, const LegacySysColors& sys) const {
  if (m_legacyColors) *colour = ConvertLegacyColor(*colour, sys);
  return m_legacyColors != 0;
}

uint32_t CVelHdr::WriteColor(uint32_t colour, uint32_t version, bool legacyOption) {
  return legacyOption && version < kVersionWide ? LegacyWriteColor(colour) : colour;
}

void CVelHdr::SetToolMode(int32_t mode) {
  if (mode < 0 || mode > 4) return;
  // Turns the modes back by one: 0 is stored as 4, 1 as 0 and 4 as 3.
  m_trackingMode = static_cast<uint8_t>((mode + 4) % 5);
}

const ArrowDefs* CVelHdr::GetArrowDefs() {
  // A length of 0 counts as unset and resets all of m_arrow, its type included, so this getter can
  // change the header.
  if (m_arrow.length == 0.0f) m_arrow = ArrowDefs{};
  return &m_arrow;
}

}  // namespace veldb
