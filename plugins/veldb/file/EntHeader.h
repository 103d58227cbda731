// The fronts of records: the common header of entity records and the frame
// of table-block records, in the layout of every version, read through a
// bounded cursor over the record and written by explicit serialisers.
#pragma once

#include <cstdint>
#include <vector>

#include "file/FileFormat.h"

namespace veldb {

// The document's answers that reading and writing record fronts need: old
// files store table numbers where later ones store ids (and versions 40 to
// 48 name fill styles by number where their records hold no fill record),
// and colours of older files pass through the drawing header's legacy
// conversion. The defaults stand for a reader without a document: numbers
// are taken as ids.
class IRecordIds {
 public:
  virtual ~IRecordIds() = default;
  virtual uint32_t FillStyleNumToId(uint32_t number) { return number; }
  virtual uint32_t LineStyleNumToId(uint32_t number) { return number; }
  virtual uint32_t LayerCheckId(uint32_t layer) { return layer; }
  // The header's legacy conversion (a no-op while its flag is clear).
  virtual uint32_t ConvertColor(uint32_t colour) { return colour; }
  virtual uint32_t FillStyleNumber(uint32_t id) { return id; }
  virtual uint32_t LineStyleNumber(uint32_t id) { return id; }
  virtual uint32_t LayerNumber(uint32_t id) { return id; }
  // Texts and dimensions name their font by its entry's number.
  virtual uint32_t FontNumToId(uint32_t number) { return number; }
  virtual uint32_t FontNumber(uint32_t id) { return id; }
  // A colour as the header writes it for a version.
  virtual uint32_t WriteColor(uint32_t colour, uint32_t version) {
    return version < kVersionWide ? LegacyWriteColor(colour) : colour;
  }
};

struct FillRec {  // the fill record shared with the renderer
  uint32_t style = 0;
  uint32_t colour = 0;
  uint32_t third = 0;
};
static_assert(sizeof(FillRec) == 12);

// An attribute chunk of versions 45 to 48: its type and the data after it,
// pointing into the record.
struct AttrChunk {
  uint32_t type = 0;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

struct EntHeader {
  uint32_t length = 0;  // the record's length field
  uint32_t type = 0;
  uint32_t penWidth = 0;
  uint32_t colour = 0;
  uint32_t lineStyle = 0;  // id
  uint32_t layer = 0;      // id
  uint32_t flags = 0;
  uint32_t objectId = 0;  // 0: the reader gives a fresh id
  FillRec fill;
  // Versions 25 to 39 may leave the fill style as it was (fill-style number
  // 0): then only the colour is set.
  bool fillStyleSet = false;
  bool fillSet = false;
  std::vector<AttrChunk> attributes;
};

// Reads the common entity header of a version from a cursor over the whole
// record, leaving the cursor at the class's own data. hasFill says whether
// the class carries a fill record. False, with the cursor failed, when the
// header or one of its chunk chains does not fit the record.
bool ReadEntHeader(CBDScan& rec, uint32_t version, bool hasFill, bool idsKept, IRecordIds& ids,
                   EntHeader* header);
// Writes the header of a writable version with the record length given.
void WriteEntHeader(RecWriter& w, uint32_t version, bool hasFill, const EntHeader& header, IRecordIds& ids,
                    uint32_t length);

struct BlockFrame {
  uint32_t length = 0;
  uint32_t type = 0;
  uint32_t kind = 0;
  uint32_t objectId = 0;  // versions 40 and up
  uint32_t size = 0;      // bytes read: the frame size, or where the data starts
};

// Reads the frame of a table-block record. An entry nested in its table's
// body (below version 40) has only its length; its kind is the table's.
bool ReadBlockFrame(CBDScan& rec, uint32_t version, bool nestedEntry, uint32_t entryKind, BlockFrame* frame);
// Writes a frame with length = body size + frame size.
void WriteBlockFrame(RecWriter& w, uint32_t version, uint32_t type, uint32_t kind, uint32_t objectId,
                     uint32_t bodySize);
// The same for a block that is a record of its own, of any kind; below
// version 40 the kind must fit its byte.
void WriteOwnBlockFrame(RecWriter& w, uint32_t version, uint32_t type, uint32_t kind, uint32_t objectId,
                        uint32_t bodySize);

}  // namespace veldb
