/*
 * Gives fill styles their shared behaviour (messages, samples, the common record front) and the
 * data handling of kinds 0, 1, 2, 4, 5 and 7. WriteBody and ReadBody handle the front and hand the
 * rest to the kind's WriteData and ReadData, while BodySize has to predict the same bytes through
 * DataSize. Editors work on a public record: PublishValues fills it from the values, TakeValues
 * compares it with them and copies differences back. Painting starts in world units in PaintArea,
 * which by default converts to device units and calls PaintRect.
 */
#include "tables/FStyle.h"

#include <algorithm>

#include "tables/FStyleTbl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/PaletteMgr.h"
#include "tarnc/Str.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"
#include "tarne/Thumbnails.h"
#include "tarnw/Draw.h"

namespace veldb {

namespace {
// Indexed by style kind. The last entry breaks the run (kind 6 is 144, kind 7 is 149), so adding
// 138 to the kind would not do.
constexpr uint32_t kRecordKinds[8] = {138, 139, 140, 141, 142, 143, 144, 149};
}

uint32_t FStyleRecordKind(int32_t kind) { return kind >= 0 && kind < 8 ? kRecordKinds[kind] : 0; }

// Record kind 149 gives 7. The 0 that FStyleRecordKind returns for a bad kind is not in the table,
// so it comes back as -1.
int32_t FStyleKindOfRecord(uint32_t recordKind) {
  for (int32_t k = 0; k < 8; ++k)
    if (kRecordKinds[k] == recordKind) return k;
  return -1;
}

ITableDoc* CVelFStyle::Doc() const { return m_table->Doc(); }

void* CVelFStyle::Msg(MSGDISPATCH) {
  // What an editor changed reaches the values before they are used.
  TakeEdits();
  switch (idMsg) {
    case MSG_FSGetKind:
      return RtnInt(m_kind);
    case MSG_FSIsEditable:
      return RtnBool(m_kind != kFSHollow);
    case MSG_FSGetNumber:
      return RtnInt(Number());
    case MSG_FSGetName:
      // The pointer leads into m_name itself, so it holds only until the name changes.
      return const_cast<char16_t*>(m_name.c_str());
    case MSG_FSGetData:
      return EditRecord();
    case MSG_FSPaintArea: {
      const auto* r = MPARMPTR(const MSGS_FSPaintArea*);
      return RtnInt(r ? PaintArea(r->gp, r->bounds) : 0);
    }
    case MSG_FSPaintRect: {
      const auto* r = MPARMPTR(const MSGS_FSPaintRect*);
      return RtnInt(r ? PaintRect(r->gp, r->rect) : 0);
    }
    case MSG_FSSetUsed:
      // The used state is kept twice, through SetUsed and as a bit in flags. Both must change
      // together, because WriteBody stores the flags.
      SetUsed(mp != 0);
      flags = mp ? (flags | kFSFlagUsed) : (flags & ~kFSFlagUsed);
      return nullptr;
    case MSG_FSDelete:
      // A deleted style is gone once the table answers.
      return RtnInt(m_table->Delete(this));
    case MSG_EntCopy:
      // The copy is a new entry that no object refers to yet, so it starts without the used bit.
      // The cast to IMObject comes before the pointer turns into void*, as the class has two bases
      // and the receiver can't adjust the address afterwards.
      return static_cast<IMObject*>(m_table->CopyOf(*this, flags & ~kFSFlagUsed));
    case MSG_EntDataChanged:
      DataChanged();
      return nullptr;
    case MSG_ThumbItemDraw:
      if (const auto* r = MPARMPTR(const MSGS_ThumbItemDraw*)) DrawSample(r->proc, r->cell);
      return nullptr;
    case MSG_ThumbItemTip:
      return const_cast<char16_t*>(Tip());
    case MSG_ThumbEdit:
      // Kinds 0 and 1 have no editor.
      return OpenFSEditor(this, MPARMPTR(IMObject*));
    case MSG_ThumbGetWidth:
      return SampleWidth();
    default: {
      bool known = false;
      return EntryAnswer(Doc(), idMsg, mp, &known);
    }
  }
}

void CVelFStyle::OnEdited() {
  DataChanged();
  Doc()->SetChanged();
}

// Kinds 0 and 1 answer with the bare name. For the others the text is rebuilt in m_tip on each
// call, so a pointer from an earlier call must not be kept.
const char16_t* CVelFStyle::Tip() {
  if (m_kind == kFSHollow || m_kind == kFSSolid) return m_name.c_str();
  m_tip = ClassLabel();
  m_tip += u" : ";
  m_tip += m_name;
  return m_tip.c_str();
}

void CVelFStyle::DrawSample(IGeoProc* gp, const RECT* cell) {
  if (!gp || !cell || m_kind == kFSHollow) return;
  gp->Msg(MSG_GPSetLWidth, 0);
  // Samples use the document's role colour. Solid, brush and gradient take it from the device, so
  // it is set there; the other kinds get it through the processor.
  const uint32_t fill = Doc()->RoleColor(1);
  auto* dev = static_cast<IMObject*>(gp->Msg(MSG_GPGetDevice, 0));
  switch (m_kind) {
    case kFSSolid:
      if (!dev) return;
      dev->Msg(MSG_DrawSetFillColor, MpU32(fill));
      dev->Msg(MSG_DrawFillRect, MpPtr(cell));
      return;
    case kFSBrush:
    case kFSGradient:
      if (!dev) return;
      // This must come before PaintRect: both the brush and the gradient read their fill colour
      // back from the device.
      dev->Msg(MSG_DrawSetFillColor, MpU32(fill));
      PaintRect(gp, cell);
      return;
    case kFSBitmap:
      gp->Msg(MSG_GPSetFColor, MpU32(fill));
      PaintRect(gp, cell);
      return;
    default: {
      // Hatches and symbols lay out in world units over the cell.
      const POINT tl{cell->left, cell->top}, br{cell->right, cell->bottom};
      GPOINT2D a{}, b{};
      MSGS_GPDevToWorld2 qa{&tl, &a}, qb{&br, &b};
      gp->Msg(MSG_GPDevToWorld2, MpPtr(&qa));
      gp->Msg(MSG_GPDevToWorld2, MpPtr(&qb));
      gp->Msg(MSG_GPSetFColor, MpU32(fill));
      // The cell's corners are now in world units, in the order left, top, right, bottom that
      // PaintArea expects.
      const double bounds[4] = {a.x, a.y, b.x, b.y};
      PaintArea(gp, bounds);
      return;
    }
  }
}

// The default for kinds that paint a device rectangle; kinds 3, 5 and 6 override it and work in
// world units. Any nonzero answer of PaintRect becomes 1.
int32_t CVelFStyle::PaintArea(IGeoProc* gp, const double* b) {
  if (m_kind == kFSHollow || !gp || !b) return 0;
  const GPOINT2D tl{b[0], b[1]}, br{b[2], b[3]};
  POINT p1{}, p2{};
  MSGS_GPWorldToDev2 a{&tl, &p1}, c{&br, &p2};
  gp->Msg(MSG_GPWorldToDev2, MpPtr(&a));
  gp->Msg(MSG_GPWorldToDev2, MpPtr(&c));
  const RECT rc{p1.x, p1.y, p2.x, p2.y};
  return PaintRect(gp, &rc) != 0 ? 1 : 0;
}

std::u16string_view CVelFStyle::NameForWrite(uint32_t version) const {
  // The data offset is one byte from the record's start: a name that would
  // push it past 255 is cut.
  const size_t front = version >= kVersionWide ? 17 : 9;
  const size_t unit = version >= kVersionWide ? 2 : 1;
  // One unit is held back from the name. A wide record has room for (255 - 17) / 2 - 1 = 118
  // characters, and with the extra unit the offset is 17 + 2 * 119 = 255. Before kVersionWide the
  // room is 255 - 9 - 1 = 245.
  const size_t room = (255 - front) / unit - 1;
  std::u16string_view n = m_name;
  return n.size() > room ? n.substr(0, room) : n;
}

// The 5 counts the number (2 bytes), kind, data offset and flags (1 each). The sum must match what
// WriteBody writes, so a change there or in a WriteData needs the same change here or in DataSize.
uint32_t CVelFStyle::BodySize(uint32_t version) const {
  return static_cast<uint32_t>(5 + RecStrSize(version, NameForWrite(version)) + DataSize(version));
}

void CVelFStyle::WriteBody(RecWriter& w, uint32_t version) const {
  const std::u16string_view name = NameForWrite(version);
  const size_t front = version >= kVersionWide ? 17 : 9;
  // Before kVersionWide "No Fill" and "Solid" are known by the numbers 0 and 1, which OldNumber
  // supplies whatever number the style has now.
  const int32_t number = version < kVersionWide ? m_table->OldNumber(this) : Number();
  w.Put16(static_cast<uint32_t>(number));
  w.Put8(static_cast<uint32_t>(m_kind));
  // The offset counts from the record's start: front is the frame (12 or 4 bytes) plus the five
  // bytes of fixed fields. NameForWrite has cut the name so that the sum fits this byte.
  w.Put8(static_cast<uint32_t>(front + RecStrSize(version, name)));
  // SetFlags keeps 16 bits, but the record has room for the low 8 only.
  w.Put8(flags & 0xFF);
  WriteRecStr(w, version, name);
  WriteData(w, version);
}

bool CVelFStyle::ReadBody(CBDScan& body, uint32_t version) {
  const uint32_t frame = version >= kVersionWide ? 12 : 4;
  uint32_t number = 0, offset = 0, f = 0;
  // From kVersionOlder on the number comes first; before that a class byte and the offset precede
  // it. The five bytes are the same in total, so the offset check below serves both layouts.
  if (version >= kVersionOlder) {
    number = body.Read16();
    body.Skip(1);  // the kind: the style was made for it
    offset = body.Read8();
    f = body.Read8();
  } else {
    body.Skip(1);  // the old class
    offset = body.Read8();
    number = body.Read16();
    f = body.Read8();
  }
  std::u16string name;
  if (body.Failed() || !ReadRecStr(body, version, &name)) return false;
  // The data begin at the stored offset, not where the name ends.
  if (offset < frame + 5 || offset - frame > body.Size()) return false;
  // The body starts after the frame, so the frame is taken off the offset: in a wide record offset
  // 40 is body byte 28. The check above keeps the subtraction from wrapping and the cursor inside
  // the body.
  CBDScan data(body.Begin() + (offset - frame), body.Size() - (offset - frame));
  if (!ReadData(data, version)) return false;
  // Number, flags and name are set only once the kind's data have been read, so a failure above
  // leaves them alone.
  SetNumber(static_cast<int32_t>(number));
  SetFlags(f);
  m_name = std::move(name);
  return true;
}

// --- kinds 0, 1 and 2

CVelFStylePat::CVelFStylePat(int32_t kind, CVelFStyleTbl* table) : CVelFStyle(kind, table) {
  if (kind == kFSSolid) pattern.fill(0xFF);
  // Only a starting value: reading, copying or an editor can replace it.
  if (kind == kFSBrush) pattern = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
}

int32_t CVelFStylePat::PaintRect(IGeoProc* gp, const RECT* rect) {
  if (m_kind == kFSHollow) return 0;
  // No rectangle counts as painted, even before a device is asked for; a missing device answers 0.
  if (!rect) return 1;
  auto* dev = static_cast<IMObject*>(gp->Msg(MSG_GPGetDevice, 0));
  if (!dev) return 0;
  if (m_kind == kFSSolid) {
    dev->Msg(MSG_DrawFillRect, MpPtr(rect));
    return 1;
  }
  // The background fill borrows the device's fill colour. It is put back before the pattern call,
  // which therefore runs with the caller's colour, and the caller finds it unchanged.
  const uint32_t fill = AsU32(dev->Msg(MSG_DrawGetFillColor, 0));
  dev->Msg(MSG_DrawSetFillColor, MpU32(m_table->Doc()->BkColor()));
  dev->Msg(MSG_DrawFillRect, MpPtr(rect));
  dev->Msg(MSG_DrawSetFillColor, MpU32(fill));
  MSGS_DrawPatternRect r{rect, pattern.data()};
  dev->Msg(MSG_DrawPatternRect, MpPtr(&r));
  return 1;
}

void CVelFStylePat::CopyValues(const CVelFStyle& o) {
  // The cast relies on the other style being of the same kind, which CopyOf ensures by making the
  // copy from the source's kind. Kinds 0 and 1 keep the constructor's pattern.
  if (m_kind == kFSBrush) pattern = static_cast<const CVelFStylePat&>(o).pattern;
}

bool CVelFStylePat::ReadData(CBDScan& data, uint32_t) { return data.ReadBytes(pattern.data(), 8); }

void CVelFStylePat::PublishValues() { std::copy(pattern.begin(), pattern.end(), m_rec.pattern); }

bool CVelFStylePat::TakeValues() {
  // False means the editor left the pattern as it was published.
  if (std::equal(pattern.begin(), pattern.end(), m_rec.pattern)) return false;
  std::copy(m_rec.pattern, m_rec.pattern + 8, pattern.begin());
  return true;
}

// --- kind 7

int32_t CVelFStyle7::PaintRect(IGeoProc* gp, const RECT* rect) {
  if (!rect) return 1;
  auto* dev = static_cast<IMObject*>(gp->Msg(MSG_GPGetDevice, 0));
  if (!dev) return 0;
  uint32_t f = AsU32(dev->Msg(MSG_DrawGetFillColor, 0));
  IMObject* pal = GPObj(hPaletteMgr);
  // The fill colour goes through the palette manager before it is blended. Without a manager it is
  // used as it stands and blend returns the style's own colours unchanged.
  if (pal) f = AsU32(pal->Msg(MSG_PalResolve, MpU32(f)));
  auto blend = [&](uint32_t c, int32_t mode) {
    MSGS_PalBlend b{c, f, mode};
    return pal ? AsU32(pal->Msg(MSG_PalBlend, MpPtr(&b))) : c;
  };
  uint32_t c1 = f, c2 = f;
  // Type 0 uses the two stored colours alone, 1 and 2 blend each with the fill colour. Any other
  // type keeps the fill colour at both ends, so the ramp is flat.
  switch (colourType) {
    case 0:
      c1 = startColour, c2 = endColour;
      break;
    case 1:
      c1 = blend(startColour, PAL_BLEND_MULTIPLY), c2 = blend(endColour, PAL_BLEND_MULTIPLY);
      break;
    case 2:
      c1 = blend(startColour, PAL_BLEND_SCREEN), c2 = blend(endColour, PAL_BLEND_SCREEN);
      break;
    default:
      break;
  }
  MSGS_DrawGradientRect g{gradientType, c1, c2, rect};
  dev->Msg(MSG_DrawGradientRect, MpPtr(&g));
  return 1;
}

void CVelFStyle7::CopyValues(const CVelFStyle& o) {
  const auto& g = static_cast<const CVelFStyle7&>(o);
  gradientType = g.gradientType, colourType = g.colourType, startColour = g.startColour,
  endColour = g.endColour;
}

void CVelFStyle7::PublishValues() {
  m_rec.gradientType = gradientType, m_rec.colourType = colourType, m_rec.transfer = transfer;
  // The id only goes out: TakeValues neither compares it nor takes it back.
  m_rec.startColour = startColour, m_rec.endColour = endColour, m_rec.secondId = secondId, m_rec.id = Id();
}

bool CVelFStyle7::TakeValues() {
  if (m_rec.gradientType == gradientType && m_rec.colourType == colourType && m_rec.transfer == transfer &&
      m_rec.startColour == startColour && m_rec.endColour == endColour && m_rec.secondId == secondId)
    return false;
  gradientType = m_rec.gradientType, colourType = m_rec.colourType, transfer = m_rec.transfer;
  startColour = m_rec.startColour, endColour = m_rec.endColour, secondId = m_rec.secondId;
  return true;
}

void CVelFStyle7::WriteData(RecWriter& w, uint32_t) const {
  // Four 16-bit and three 32-bit values make the 20 bytes DataSize promises. ReadData skips this
  // first word.
  w.Put16(0);
  w.Put16(static_cast<uint32_t>(gradientType));
  w.Put16(static_cast<uint32_t>(colourType));
  w.Put16(static_cast<uint32_t>(transfer));
  w.Put32(startColour);
  w.Put32(endColour);
  w.Put32(secondId);
}

bool CVelFStyle7::ReadData(CBDScan& d, uint32_t version) {
  // From kVersionWide to 45 the leading word is absent and four more bytes stand before the second
  // id: 6 + 8 + 4 + 4 = 22 bytes instead of 20.
  const bool mid = version >= kVersionWide && version <= 45;
  if (!mid) d.Skip(2);
  // The casts through int16_t keep the sign, so 0xFFFF reads as -1. Declarators are evaluated left
  // to right, which keeps the reads in record order.
  const int32_t gt = static_cast<int16_t>(d.Read16()), ct = static_cast<int16_t>(d.Read16()),
                tf = static_cast<int16_t>(d.Read16());
  const uint32_t s = d.Read32(), e = d.Read32();
  if (mid) d.Skip(4);
  const uint32_t second = d.Read32();
  if (d.Failed()) return false;
  gradientType = gt, colourType = ct, transfer = tf, startColour = s, endColour = e, secondId = second;
  return true;
}

// --- kind 4

// The record holds the file name as a text object of its own and the cached
// image with a reference of its own, which the editor lets go when it
// changes the file name.
void CVelFStyle4::PublishValues() {
  m_rec.fileName = MakeStr(fileName.c_str());
  m_rec.fillType = fillType;
  m_rec.image = m_image;
  if (m_image) m_image->AddRef();
}

bool CVelFStyle4::TakeValues() {
  const char16_t* f = m_rec.fileName ? m_rec.fileName->StrPtr() : nullptr;
  // A missing text object or null text counts as an empty name.
  const std::u16string_view file = f ? f : u"";
  if (file == fileName && m_rec.fillType == fillType) return false;
  fileName = file;
  fillType = static_cast<uint8_t>(m_rec.fillType);
  return true;
}

void CVelFStyle4::CopyValues(const CVelFStyle& o) {
  const auto& b = static_cast<const CVelFStyle4&>(o);
  // The cached image is not copied, so the two styles never share one reference.
  int1 = b.int1, int2 = b.int2, value1 = b.value1, value2 = b.value2, fillType = b.fillType,
  fileName = b.fileName;
}

uint32_t CVelFStyle4::DataSize(uint32_t version) const {
  // 25 is two 32-bit integers, two doubles and the fill type byte: 8 + 16 + 1.
  return static_cast<uint32_t>(25 + RecStrSize(version, fileName));
}

void CVelFStyle4::WriteData(RecWriter& w, uint32_t version) const {
  w.Put32(static_cast<uint32_t>(int1));
  w.Put32(static_cast<uint32_t>(int2));
  w.PutDouble(value1);
  w.PutDouble(value2);
  w.Put8(fillType);
  WriteRecStr(w, version, fileName);
}

bool CVelFStyle4::ReadData(CBDScan& d, uint32_t version) {
  std::u16string name;
  // The older layout has only the fill type, a skipped byte and the name; the four numbers it
  // lacks become 0.
  if (version < kVersionOlder) {
    const uint8_t type = d.Read8();
    d.Skip(1);
    if (d.Failed() || !ReadRecStr(d, version, &name)) return false;
    int1 = int2 = 0, value1 = value2 = 0, fillType = type, fileName = std::move(name);
    DataChanged();
    return true;
  }
  const int32_t a = static_cast<int32_t>(d.Read32()), b = static_cast<int32_t>(d.Read32());
  const double v1 = d.ReadDouble(), v2 = d.ReadDouble();
  const uint8_t type = d.Read8();
  if (d.Failed() || !ReadRecStr(d, version, &name)) return false;
  int1 = a, int2 = b, value1 = v1, value2 = v2, fillType = type, fileName = std::move(name);
  // A cached image would belong to the former file name, so it is dropped once the new values are
  // in.
  DataChanged();
  return true;
}

// --- kind 5

CVelFStyle5::~CVelFStyle5() {
  if (m_rec.symbolName) m_rec.symbolName->Release();
}

namespace {
// The record's seven numbers in the order of the values.
constexpr double FSSYMDATA::*kSymFields[7] = {
    &FSSYMDATA::sampleSize, &FSSYMDATA::xStep,      &FSSYMDATA::yStep,          &FSSYMDATA::xScale,
    &FSSYMDATA::yScale,     &FSSYMDATA::xyRotation, &FSSYMDATA::patternRotation};
}  // namespace

void CVelFStyle5::PublishValues() {
  m_rec.symbolName = MakeStr(symbolName.c_str());
  for (size_t i = 0; i < values.size(); ++i) m_rec.*kSymFields[i] = values[i];
  // The symbol is null until a painting has found the definition and set symDefId.
  m_rec.symbol = symDefId ? Doc()->ObjectOfId(symDefId) : nullptr;
}

bool CVelFStyle5::TakeValues() {
  const char16_t* n = m_rec.symbolName ? m_rec.symbolName->StrPtr() : nullptr;
  const std::u16string_view name = n ? n : u"";
  bool changed = false;
  if (name != symbolName) {
    // Another symbol: found again by its name when it first paints.
    symbolName = name;
    symDefId = 0;
    changed = true;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    // Exact comparison works because the record got these very doubles from PublishValues. A NaN
    // never equals itself and so counts as a change each time.
    if (values[i] == m_rec.*kSymFields[i]) continue;
    values[i] = m_rec.*kSymFields[i];
    changed = true;
  }
  return changed;
}

const char16_t* CVelFStyle5::Tip() {
  // This kind is neither hollow nor solid, so the base call rebuilds m_tip from scratch and the
  // text below is never appended twice. The result reads label : name = symbol name.
  CVelFStyle::Tip();
  m_tip += u" = ";
  m_tip += symbolName;
  return m_tip.c_str();
}

void CVelFStyle5::CopyValues(const CVelFStyle& o) {
  const auto& s = static_cast<const CVelFStyle5&>(o);
  // The source may be a style of another drawing, where the id means a different object, so the
  // copy looks its symbol up by name again.
  values = s.values, symbolName = s.symbolName, symDefId = 0;
}

uint32_t CVelFStyle5::DataSize(uint32_t version) const {
  // Seven doubles and the four zero bytes make 60.
  return static_cast<uint32_t>(60 + RecStrSize(version, symbolName));
}

void CVelFStyle5::WriteData(RecWriter& w, uint32_t version) const {
  for (double v : values) w.PutDouble(v);
  w.Put32(0);
  WriteRecStr(w, version, symbolName);
}

bool CVelFStyle5::ReadData(CBDScan& d, uint32_t version) {
  std::array<double, 7> v{};
  std::u16string name;
  // The older layout stores five floats, for the steps, scales and xy rotation. Sample size and
  // pattern rotation get the fixed values 2.0 and 0.
  if (version < kVersionOlder) {
    v[0] = 2.0;
    for (size_t i = 1; i <= 5; ++i) v[i] = d.ReadFloat();
    v[6] = 0;
  } else {
    for (double& x : v) x = d.ReadDouble();
    d.Skip(4);
  }
  if (d.Failed() || !ReadRecStr(d, version, &name)) return false;
  values = v, symbolName = std::move(name);
  return true;
}

}  // namespace veldb
