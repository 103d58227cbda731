/*
 * Converts a text's body between its record form and Text2, along with style fields that can also
 * be read and stored on their own. Reading chooses a layout by version, then takes the string, and
 * replaces the object only when all of it succeeded. Writing produces the newer layout, whose
 * length BodySize must match. A text without characters is dropped on reading and writes nothing.
 */
#include "entities/VelText2.h"

#include <bit>

#include "entities/ReadFiniteImpl.h"

namespace veldb {

namespace {
constexpr uint32_t kVelText2OwnSize = 72;
constexpr uint32_t kReserved = 33;  // zero bytes between the position and the style
constexpr uint32_t kFirstDoubleVersion = 25;
// The style fields take 2 + 4 * 4 + 2 + 2 + 1 = 23 bytes, and 16 + 33 + 23 = 72.
static_assert(kVelText2OwnSize == 16 + kReserved + kTextStyleFieldsSize);

// Files before version 25: floats, the flags in other bits, the spacing in
// percent turned into a factor in single precision.
bool ReadOld(CBDScan& c, Text2* t) {
  t->font = c.Read16();
  t->origin.x = ReadFiniteF(c);
  t->origin.y = ReadFiniteF(c);
  t->style.height = ReadFiniteF(c);
  t->style.stretch = ReadFiniteF(c);
  t->style.bearing = ReadFiniteF(c);
  t->style.spacing = ReadFiniteF(c) * 0.01f;
  uint32_t flags = c.Read16();
  const uint32_t extra = c.Read16();
  // Bit 0x100 must be emptied before extra sets it with its new meaning: flags 0x300 with extra 1
  // become 0x10C.
  if (flags & 0x100) flags = (flags & ~0x100u) | 0x4;
  if (flags & 0x200) flags = (flags & ~0x200u) | 0x8;
  if (extra & 0x1) flags |= 0x100;
  t->style.flags = flags;
  t->style.styleid = 0;
  t->style.just = c.Read16();
  return !c.Failed();
}
}  // namespace

void ReadTextStyleFields(CBDScan& c, uint32_t version, TSTY* st, uint32_t* font) {
  st->styleid = c.Read16();
  st->height = ReadFiniteF(c);
  st->stretch = ReadFiniteF(c);
  st->bearing = ReadFiniteF(c);
  const double spacing = ReadFiniteF(c);
  // Below kVersionWide a stored 150 means a factor of 1.5.
  st->spacing = version < kVersionWide ? spacing * 0.01 : spacing;
  *font = c.Read16();
  st->flags = c.Read16();
  st->just = c.Read8();
}

// Needs room for kTextStyleFieldsSize bytes at p and returns the position after the last one
// written.
uint8_t* StoreTextStyleFields(uint8_t* p, uint32_t version, const TSTY& st, uint32_t font) {
  p = RecWriter::StoreLE<2>(p, st.styleid);
  // Older files hold the spacing in percent.
  for (double v :
       {st.height, st.stretch, st.bearing, version < kVersionWide ? st.spacing * 100.0 : st.spacing})
    p = RecWriter::StoreLE<4>(p, std::bit_cast<uint32_t>(RecWriter::FloatOf(v)));
  p = RecWriter::StoreLE<2>(p, font);
  p = RecWriter::StoreLE<2>(p, st.flags);
  return RecWriter::StoreLE<1>(p, static_cast<uint32_t>(st.just));
}

void WriteTextStyleFields(RecWriter& w, uint32_t version, const TSTY& st, uint32_t font) {
  uint8_t fields[kTextStyleFieldsSize];
  w.PutBytes(fields, static_cast<size_t>(StoreTextStyleFields(fields, version, st, font) - fields));
}

BodyRead Text2::ReadBody(CBDScan& c, uint32_t version) {
  Text2 t;
  if (version < kFirstDoubleVersion) {
    if (!ReadOld(c, &t)) return BodyRead::kDamaged;
  } else {
    t.origin.x = ReadFinite(c);
    t.origin.y = ReadFinite(c);
    c.Skip(kReserved);
    ReadTextStyleFields(c, version, &t.style, &t.font);
    if (c.Failed()) return BodyRead::kDamaged;
  }
  if (!ReadRecStr(c, version, &t.text)) return BodyRead::kDamaged;
  // The record was read in full, but this object keeps its former contents.
  if (t.text.empty()) return BodyRead::kDropped;
  *this = std::move(t);
  return BodyRead::kRead;
}

int64_t Text2::BodySize(uint32_t version) const {
  // Negative marks a text that has no body to write.
  if (text.empty()) return -1;
  return kVelText2OwnSize + static_cast<int64_t>(RecStrSize(version, text));
}

void Text2::WriteBody(RecWriter& w, uint32_t version) const {
  if (text.empty()) return;
  // The fields before the text made at once: a save writes every text.
  uint8_t fields[kVelText2OwnSize] = {};
  uint8_t* p = RecWriter::StoreLE<8>(fields, std::bit_cast<uint64_t>(origin.x));
  p = RecWriter::StoreLE<8>(p, std::bit_cast<uint64_t>(origin.y));
  // The skipped gap stays zero because the array was cleared.
  p = StoreTextStyleFields(p + kReserved, version, style, font);
  w.PutBytes(fields, static_cast<size_t>(p - fields));
  WriteRecStr(w, version, text);
}

}  // namespace veldb
