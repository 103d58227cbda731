#include "tables/FStyle.h"

#include "tables/FStyleTbl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/PaletteMgr.h"
#include "tarne/GeoProc.h"
#include "tarnw/Draw.h"

namespace veldb {

namespace {
constexpr uint32_t kRecordKinds[8] = {138, 139, 140, 141, 142, 143, 144, 149};
}

uint32_t FStyleRecordKind(int32_t kind) { return kind >= 0 && kind < 8 ? kRecordKinds[kind] : 0; }

int32_t FStyleKindOfRecord(uint32_t recordKind) {
  for (int32_t k = 0; k < 8; ++k)
    if (kRecordKinds[k] == recordKind) return k;
  return -1;
}

void* CVelFStyle::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_FSGetKind:
      return RtnInt(m_kind);
    case MSG_FSIsEditable:
      return RtnBool(m_kind != kFSHollow);
    case MSG_FSGetNumber:
      return RtnInt(Number());
    case MSG_FSPaintArea: {
      const auto* r = MPARMPTR(const MSGS_FSPaintArea*);
      return RtnInt(r ? PaintArea(r->gp, r->bounds) : 0);
    }
    case MSG_FSPaintRect: {
      const auto* r = MPARMPTR(const MSGS_FSPaintRect*);
      return RtnInt(r ? PaintRect(r->gp, r->rect) : 0);
    }
    case MSG_FSSetUsed:
      SetUsed(mp != 0);
      flags = mp ? (flags | kFSFlagUsed) : (flags & ~kFSFlagUsed);
      return nullptr;
    default: {
      bool known = false;
      return BlockAnswer(Kind(), idMsg, &known);
    }
  }
}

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
  const size_t room = (255 - front) / unit - 1;
  std::u16string_view n = m_name;
  return n.size() > room ? n.substr(0, room) : n;
}

uint32_t CVelFStyle::BodySize(uint32_t version) const {
  return static_cast<uint32_t>(5 + RecStrSize(version, NameForWrite(version)) + DataSize(version));
}

void CVelFStyle::WriteBody(RecWriter& w, uint32_t version) const {
  const std::u16string_view name = NameForWrite(version);
  const size_t front = version >= kVersionWide ? 17 : 9;
  const int32_t number = version < kVersionWide ? m_table->OldNumber(this) : Number();
  w.Put16(static_cast<uint32_t>(number));
  w.Put8(static_cast<uint32_t>(m_kind));
  w.Put8(static_cast<uint32_t>(front + RecStrSize(version, name)));
  w.Put8(flags & 0xFF);
  WriteRecStr(w, version, name);
  WriteData(w, version);
}

bool CVelFStyle::ReadBody(CBDScan& body, uint32_t version) {
  const uint32_t frame = version >= kVersionWide ? 12 : 4;
  uint32_t number = 0, offset = 0, f = 0;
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
  CBDScan data(body.Begin() + (offset - frame), body.Size() - (offset - frame));
  if (!ReadData(data, version)) return false;
  SetNumber(static_cast<int32_t>(number));
  SetFlags(f);
  m_name = std::move(name);
  return true;
}

// --- kinds 0, 1 and 2

CVelFStylePat::CVelFStylePat(int32_t kind, CVelFStyleTbl* table) : CVelFStyle(kind, table) {
  if (kind == kFSSolid) pattern.fill(0xFF);
  if (kind == kFSBrush) pattern = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
}

int32_t CVelFStylePat::PaintRect(IGeoProc* gp, const RECT* rect) {
  if (m_kind == kFSHollow) return 0;
  if (!rect) return 1;
  auto* dev = static_cast<IMObject*>(gp->Msg(MSG_GPGetDevice, 0));
  if (!dev) return 0;
  if (m_kind == kFSSolid) {
    dev->Msg(MSG_DrawFillRect, MpPtr(rect));
    return 1;
  }
  const uint32_t fill = AsU32(dev->Msg(MSG_DrawGetFillColor, 0));
  dev->Msg(MSG_DrawSetFillColor, MpU32(m_table->Doc()->BkColor()));
  dev->Msg(MSG_DrawFillRect, MpPtr(rect));
  dev->Msg(MSG_DrawSetFillColor, MpU32(fill));
  MSGS_DrawPatternRect r{rect, pattern.data()};
  dev->Msg(MSG_DrawPatternRect, MpPtr(&r));
  return 1;
}

void CVelFStylePat::CopyValues(const CVelFStyle& o) {
  if (m_kind == kFSBrush) pattern = static_cast<const CVelFStylePat&>(o).pattern;
}

bool CVelFStylePat::ReadData(CBDScan& data, uint32_t) { return data.ReadBytes(pattern.data(), 8); }

// --- kind 7

int32_t CVelFStyle7::PaintRect(IGeoProc* gp, const RECT* rect) {
  if (!rect) return 1;
  auto* dev = static_cast<IMObject*>(gp->Msg(MSG_GPGetDevice, 0));
  if (!dev) return 0;
  uint32_t f = AsU32(dev->Msg(MSG_DrawGetFillColor, 0));
  IMObject* pal = GPObj(hPaletteMgr);
  if (pal) f = AsU32(pal->Msg(MSG_PalResolve, MpU32(f)));
  auto blend = [&](uint32_t c, int32_t mode) {
    MSGS_PalBlend b{c, f, mode};
    return pal ? AsU32(pal->Msg(MSG_PalBlend, MpPtr(&b))) : c;
  };
  uint32_t c1 = f, c2 = f;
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

void CVelFStyle7::WriteData(RecWriter& w, uint32_t) const {
  w.Put16(0);
  w.Put16(static_cast<uint32_t>(gradientType));
  w.Put16(static_cast<uint32_t>(colourType));
  w.Put16(static_cast<uint32_t>(transfer));
  w.Put32(startColour);
  w.Put32(endColour);
  w.Put32(secondId);
}

bool CVelFStyle7::ReadData(CBDScan& d, uint32_t version) {
  const bool mid = version >= kVersionWide && version <= 45;
  if (!mid) d.Skip(2);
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

void CVelFStyle4::CopyValues(const CVelFStyle& o) {
  const auto& b = static_cast<const CVelFStyle4&>(o);
  int1 = b.int1, int2 = b.int2, value1 = b.value1, value2 = b.value2, fillType = b.fillType,
  fileName = b.fileName;
}

uint32_t CVelFStyle4::DataSize(uint32_t version) const {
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
  DataChanged();
  return true;
}

// --- kind 5

void CVelFStyle5::CopyValues(const CVelFStyle& o) {
  const auto& s = static_cast<const CVelFStyle5&>(o);
  values = s.values, symbolName = s.symbolName, symDefId = 0;
}

uint32_t CVelFStyle5::DataSize(uint32_t version) const {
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
