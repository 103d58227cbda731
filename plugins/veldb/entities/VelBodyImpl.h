// Private to the entity classes: the front of an entity record (the common
// header, with the fill record of the closed classes) read into and written
// from an entity's property and fill records, around the class's own body.
#pragma once

#include <cstring>
#include <vector>

#include "file/EntHeader.h"
#include "file/FileFormat.h"
#include "file/RecWriter.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"

namespace veldb {

// The record as the reader hands it over, bounded by the size it gives or
// else by the record's own length field.
inline CBDScan RecordScan(const MSGS_DocFileReadBody* r) {
  if (!r || !r->cursor) return CBDScan(nullptr, 0);
  uint32_t size = r->size;
  if (size == 0) {
    CBDScan len(r->cursor, 4);
    size = len.Read32();
  }
  return CBDScan(r->cursor, size);
}

// Reads the common header into the property record (and fill record),
// leaving the cursor at the class's own body.
inline bool ReadFront(CBDScan& rec, uint32_t version, ENTPROPS* props, GFILLREC* fill) {
  IRecordIds ids;
  EntHeader h;
  if (!ReadEntHeader(rec, version, fill != nullptr, true, ids, &h)) return false;
  props->weight = h.penWidth;
  props->color = h.colour;
  props->lstyle = h.lineStyle;
  props->layer = h.layer;
  props->flags = h.flags;
  if (fill && h.fillSet) {
    if (h.fillStyleSet) fill->styleId = h.fill.style;
    fill->color = h.fill.colour;
    fill->third = h.fill.third;
  }
  return true;
}

// The header's size for a version.
inline uint32_t FrontSize(uint32_t version, bool hasFill) { return EntityFrameSize(version, hasFill); }

// Writes the header and then the body that put() appends, into the space
// the writer reserved; answers the cursor past the body.
template <class F>
uint8_t* WriteRecord(const MSGS_DocFileWriteBody* r, uint32_t type, uint32_t objectId, const ENTPROPS& props,
                     const GFILLREC* fill, uint32_t bodySize, F&& put) {
  if (!r || !r->cursor) return nullptr;
  std::vector<uint8_t> out;
  RecWriter w(&out);
  IRecordIds ids;
  EntHeader h;
  h.type = type;
  h.penWidth = props.weight;
  h.colour = props.color;
  h.lineStyle = props.lstyle;
  h.layer = props.layer;
  h.flags = props.flags;
  h.objectId = objectId;
  if (fill) h.fill = {fill->styleId, fill->color, fill->third};
  const uint32_t front = FrontSize(static_cast<uint32_t>(r->version), fill != nullptr);
  WriteEntHeader(w, static_cast<uint32_t>(r->version), fill != nullptr, h, ids, front + bodySize);
  put(w);
  std::memcpy(r->cursor, out.data(), out.size());
  return r->cursor + out.size();
}

// The extents cache: refreshed by drawing the outline into a fresh extents
// processor; the entity's extents-invalid flag is cleared afterwards.
inline bool NeedsExtents(IDbObject* self, const GEXT3& cache) {
  return self->DbIsExtInvalid() || !cache.valid;
}

template <class F>
void RefreshExtents(IDbObject* self, GEXT3* cache, F&& send) {
  IGeoProc* ext = MakeGExtents();
  if (!ext) return;
  send(ext);
  if (const auto* box = static_cast<const GEXT3*>(ext->Msg(MSG_GPGetExt, 0))) *cache = *box;
  self->DbSetExtInvalid(false);
  ext->Release();
}

}  // namespace veldb
