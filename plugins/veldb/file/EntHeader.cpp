#include "file/EntHeader.h"

namespace veldb {
namespace {

uint32_t PenFromCode(uint32_t code) {
  if (code == 0) return 0;
  const uint32_t w = (code + 13) / 26;
  return w < 1 ? 1 : w;
}

// The line-style number of the oldest files: n stands for style n + 1,
// with 0 kept and 22 meaning none.
uint32_t OldestLineStyle(uint32_t n) {
  if (n == 0) return 0;
  return n + 1 == 22 ? 0 : n + 1;
}

void SetFill(EntHeader* h, uint32_t style, uint32_t colour) {
  h->fill = {style, colour, 0};
  h->fillStyleSet = true;
  h->fillSet = true;
}

// Chunks of versions 40 to 43 after a flag word with bit 0: each a uint32
// length counting itself, then data; a uint32 0 ends the chain. A chunk
// whose data begins with uint32 256 carries a fill-style number and colour.
bool ReadFillChunks(CBDScan& rec, IRecordIds& ids, bool hasFill, EntHeader* h, bool* found) {
  *found = false;
  for (;;) {
    const uint8_t* start = rec.GetPos();
    const uint32_t len = rec.Read32();
    if (rec.Failed()) return false;
    if (len == 0) return true;
    if (len < 4 || !rec.Need(len - 4)) {
      rec.Fail();
      return false;
    }
    CBDScan chunk(start + 4, len - 4);
    if (chunk.Read32() == 256) {
      const uint16_t number = chunk.Read16();
      const uint32_t colour = chunk.Read32();
      if (!chunk.Failed()) {
        if (hasFill) SetFill(h, ids.FillStyleNumToId(number), colour);
        *found = true;
      }
    }
    rec.Skip(len - 4);
  }
}

// Attribute chunks of versions 45 to 48: uint32 length counting itself,
// uint32 type, data; a uint32 0 ends the chain.
bool ReadAttrChunks(CBDScan& rec, EntHeader* h) {
  for (;;) {
    const uint8_t* start = rec.GetPos();
    const uint32_t len = rec.Read32();
    if (rec.Failed()) return false;
    if (len == 0) return true;
    if (len < 8 || !rec.Need(len - 4)) {
      rec.Fail();
      return false;
    }
    AttrChunk a;
    a.type = rec.Read32();
    a.data = start + 8;
    a.size = len - 8;
    h->attributes.push_back(a);
    rec.Skip(len - 8);
  }
}

bool ReadCurrent(CBDScan& rec, uint32_t version, bool hasFill, IRecordIds& ids, EntHeader* h) {
  h->type = rec.Read16();
  // Colours of this generation are read as they stand: the legacy
  // conversion is for older files.
  h->colour = rec.Read32();
  uint32_t oldFill = 0;
  if (version == 40) oldFill = rec.Read32();
  // Before version 47 the record names no line style: the entity takes
  // the style numbered 0, as entities of older files that name none do.
  h->lineStyle = version >= 47 ? rec.Read32() : ids.LineStyleNumToId(0);
  if (version >= 48) h->penWidth = rec.Read32();
  h->layer = rec.Read32();
  h->flags = rec.Read32();
  h->objectId = rec.Read32();
  if (rec.Failed()) return false;

  if (version >= 44) {
    if (hasFill) {
      if (rec.Remaining() >= 12) {
        const uint32_t style = rec.Read32();
        const uint32_t colour = rec.Read32();
        h->fill = {style, colour, rec.Read32()};
        h->fillStyleSet = h->fillSet = true;
      } else {
        SetFill(h, ids.FillStyleNumToId(0), 0);
      }
    }
  } else {
    bool chunks = false;
    if (h->flags & 1) {
      h->flags &= ~1u;
      if (!ReadFillChunks(rec, ids, hasFill, h, &chunks)) return false;
    }
    if (!chunks && hasFill) {
      if (version == 40)
        SetFill(h, ids.FillStyleNumToId(1), oldFill);
      else
        SetFill(h, ids.FillStyleNumToId(0), 0);
    }
  }
  if (version >= 45 && version <= 48 && !ReadAttrChunks(rec, h)) return false;
  return !rec.Failed();
}

// The fill fields shared by the layouts below version 40.
void ApplyOldFill(IRecordIds& ids, bool hasFill, uint32_t number, uint32_t fillColour, float f,
                  EntHeader* h) {
  if (!hasFill) return;
  if (number == 0) {
    h->fill.colour = 0;
    h->fillSet = true;
  } else {
    SetFill(h, ids.FillStyleNumToId(number), ids.ConvertColor(fillColour));
  }
  if (f != 0.0f) SetFill(h, ids.FillStyleNumToId(0), 0);
}

bool ReadOlder(CBDScan& rec, bool hasFill, bool idsKept, IRecordIds& ids, EntHeader* h) {
  h->type = rec.Read8();
  h->penWidth = PenFromCode(rec.Read8());
  h->colour = ids.ConvertColor(rec.Read32());
  const uint32_t fillColour = rec.Read32();
  const uint32_t fillNumber = rec.Read16();
  const uint32_t lineNumber = rec.Read16();
  rec.Skip(2);  // the third word of the fill record
  const uint32_t layer = rec.Read16();
  const float f = rec.ReadFloat();
  rec.Skip(2);
  const uint32_t id = rec.Read32();
  if (rec.Failed()) return false;
  h->lineStyle = ids.LineStyleNumToId(lineNumber);
  h->layer = ids.LayerCheckId(layer);
  h->objectId = idsKept ? id : 0;
  ApplyOldFill(ids, hasFill, fillNumber, fillColour, f, h);
  return true;
}

bool ReadOldest(CBDScan& rec, uint32_t version, bool hasFill, bool idsKept, IRecordIds& ids, EntHeader* h) {
  h->type = rec.Read8();
  rec.Skip(1);  // kind
  uint32_t colourIndex, fillIndex, layer, lineNumber, fillNumber;
  if (version == 24) {
    rec.Skip(1);
    colourIndex = rec.Read8();
    fillIndex = rec.Read8();
    h->penWidth = PenFromCode(rec.Read8());
    rec.Skip(2);
    layer = rec.Read16();
    lineNumber = rec.Read16();
    rec.Skip(2);
    fillNumber = rec.Read16();
  } else {
    colourIndex = rec.Read8();
    fillIndex = colourIndex;
    rec.Skip(1);
    layer = rec.Read16();
    lineNumber = rec.Read16();
    rec.Skip(2);
    fillNumber = rec.Read16();
  }
  const float f = rec.ReadFloat();
  const uint32_t id = rec.Read32();
  if (rec.Failed()) return false;
  h->colour = ids.ConvertColor(0x01000000u | colourIndex);
  // The layer is a number here too: taken as an id it would name whatever
  // object happens to carry that id.
  h->layer = ids.LayerCheckId(layer);
  h->lineStyle = ids.LineStyleNumToId(OldestLineStyle(lineNumber));
  h->objectId = idsKept ? id : 0;
  ApplyOldFill(ids, hasFill, fillNumber, 0x01000000u | fillIndex, f, h);
  return true;
}

}  // namespace

bool ReadEntHeader(CBDScan& rec, uint32_t version, bool hasFill, bool idsKept, IRecordIds& ids,
                   EntHeader* h) {
  *h = EntHeader{};
  h->length = rec.Read32();
  if (rec.Failed()) return false;
  if (version >= kVersionWide) return ReadCurrent(rec, version, hasFill, ids, h);
  if (version >= kVersionOlder) return ReadOlder(rec, hasFill, idsKept, ids, h);
  return ReadOldest(rec, version, hasFill, idsKept, ids, h);
}

void WriteEntHeader(RecWriter& w, uint32_t version, bool hasFill, const EntHeader& h, IRecordIds& ids,
                    uint32_t length) {
  if (version >= kVersionWide) {
    // Written at once: a save writes a header for every entity.
    uint8_t frame[42];  // the largest: 30 bytes, and 12 of the fill record
    uint8_t* p = RecWriter::StoreLE<4>(frame, length);
    p = RecWriter::StoreLE<2>(p, h.type);
    for (uint32_t v : {h.colour, h.lineStyle, h.penWidth, h.layer, h.flags, h.objectId})
      p = RecWriter::StoreLE<4>(p, v);
    if (hasFill)
      for (uint32_t v : {h.fill.style, h.fill.colour, h.fill.third}) p = RecWriter::StoreLE<4>(p, v);
    w.PutBytes(frame, static_cast<size_t>(p - frame));
    return;
  }
  w.Put32(length);
  const uint32_t code = h.penWidth * 26;
  w.Put8(h.type);
  w.Put8(code > 255 ? 255 : code);
  w.Put32(ids.WriteColor(h.colour, version));
  w.Put32(hasFill ? ids.WriteColor(h.fill.colour, version) : 0);
  w.Put16(hasFill ? ids.FillStyleNumber(h.fill.style) : 0);
  w.Put16(ids.LineStyleNumber(h.lineStyle));
  w.Put16(hasFill ? h.fill.third : 0);
  w.Put16(ids.LayerNumber(h.layer));
  w.PutFloat(0.0f);
  w.Put16(0);
  w.Put32(h.objectId);
}

bool ReadBlockFrame(CBDScan& rec, uint32_t version, bool nestedEntry, uint32_t entryKind, BlockFrame* f) {
  *f = BlockFrame{};
  f->length = rec.Read32();
  if (version >= kVersionWide) {
    f->type = rec.Read16();
    f->kind = rec.Read16();
    f->objectId = rec.Read32();
    f->size = 12;
    // The fill-style table of versions 40 to 42 has 18 bytes more.
    if (f->kind == 5 && version <= 42) {
      rec.Skip(18);
      f->size = 30;
    }
  } else if (nestedEntry) {
    f->type = 0;
    f->kind = entryKind;
    f->size = 4;
  } else {
    f->type = rec.Read8();
    f->kind = rec.Read8();
    f->size = 6;
    if (version < kVersionOlder) {
      rec.Skip(6);
      f->size = 12;
    }
  }
  return !rec.Failed();
}

void WriteBlockFrame(RecWriter& w, uint32_t version, uint32_t type, uint32_t kind, uint32_t objectId,
                     uint32_t bodySize) {
  if (version < kVersionWide && kind >= kFirstEntryKind) {
    w.Put32(bodySize + BlockFrameSize(version, kind));
    return;
  }
  WriteOwnBlockFrame(w, version, type, kind, objectId, bodySize);
}

void WriteOwnBlockFrame(RecWriter& w, uint32_t version, uint32_t type, uint32_t kind, uint32_t objectId,
                        uint32_t bodySize) {
  w.Put32(bodySize + OwnBlockFrameSize(version));
  if (version >= kVersionWide) {
    w.Put16(type);
    w.Put16(kind);
    w.Put32(objectId);
    return;
  }
  w.Put8(type);
  w.Put8(kind);
  if (version < kVersionOlder) w.PutZeros(6);
}

}  // namespace veldb
