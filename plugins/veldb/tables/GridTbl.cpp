/*
 * Creates a drawing's grids by kind and settles which one is current. From kVersionWide on the
 * table record stores the current grid's id and ReadRecord reads no grids from it. Lower versions
 * store an offset, and ReadRecord notes in m_foundCur the id of the grid found there. Loaded picks
 * from the matching source once the grids exist.
 */
#include "tables/GridTbl.h"

#include "tables/Grid0.h"
#include "tables/Grids.h"

namespace veldb {

std::unique_ptr<CVelGrid> MakeVelGrid(ITableDoc* doc, int32_t kind) {
  switch (kind) {
    case kGridRect:
      return std::make_unique<CVelGrid0>(doc);
    case kGridCircular:
      return std::make_unique<CVelGrid1>(doc);
    case kGridAngular:
      return std::make_unique<CVelGrid2>(doc);
    case kGridHex:
      return std::make_unique<CVelGrid3>(doc);
    default:
      return nullptr;
  }
}

CVelGridTbl::CVelGridTbl(ITableDoc* doc, bool fromFile) : CVelTable(doc, kKindGridTbl, false) {
  // Stays in force for records below kVersionOlder, from which ReadRecord takes no format byte.
  m_format = kFormat;
  if (fromFile) return;
  SetId(doc->AssignId());
  SetCurId(Add(kGridRect, u"Rectangular", -1)->Id());
}

std::unique_ptr<CVelEntry> CVelGridTbl::MakeEntry(uint32_t kind) {
  if (kind < kKindGrid0 || kind > kKindGrid3) return nullptr;
  std::unique_ptr<CVelGrid> g = MakeVelGrid(m_doc, static_cast<int32_t>(kind - kKindGrid0));
  // Tells the grid whether to take stored colours, so ReadRecord must have set m_format before any
  // grid is made.
  g->SetReadFormat(m_format);
  return g;
}

uint32_t CVelGridTbl::NestedKind(const uint8_t* body, size_t size, uint32_t version) const {
  // Versions 25 and up lead with the kind; older records keep it as 16 bits
  // at offset 38 of the nested record (its length included).
  CBDScan s(body, size);
  uint32_t kind = 0;
  if (version >= kVersionOlder) {
    kind = s.Read32();
  } else {
    s.Skip(34);
    kind = s.Read16();
  }
  // A body too short to hold the kind counts as rectangular. A kind such as 7 passes through, and
  // MakeEntry answers null for it.
  if (s.Failed()) kind = 0;
  return kKindGrid0 + kind;
}

CVelGrid* CVelGridTbl::Add(int32_t kind, std::u16string_view name, int32_t position) {
  std::unique_ptr<CVelGrid> g = MakeVelGrid(m_doc, kind);
  if (!g) return nullptr;
  g->SetName(name);
  return static_cast<CVelGrid*>(Adopt(std::move(g), position, true));
}

int32_t CVelGridTbl::Delete(CVelGrid* grid) {
  if (grid->IsProtected()) return 1;
  // The document is told before Erase, while the pointer still refers to a grid of the table.
  m_doc->GridGone(grid);
  Erase(grid);
  return 0;
}

void CVelGridTbl::WriteFixed(RecWriter& w, uint32_t version, uint32_t curOffset) const {
  // Writes kFormat, not the format read, since the values are written in the present layout.
  w.Put8(kFormat);
  w.Put32(version >= kVersionWide ? CurId() : curOffset);
}

bool CVelGridTbl::ReadRecord(CBDScan& rec, uint32_t version) {
  BlockFrame f;
  if (!ReadBlockFrame(rec, version, false, 0, &f) || rec.Failed()) return false;
  SetId(f.objectId ? f.objectId : m_doc->AssignId());
  if (f.objectId) m_doc->KeepId(f.objectId);
  // Cleared so that an offset matching no grid leaves no id from an earlier read.
  m_foundCur = 0;
  if (version >= kVersionWide) {
    m_format = rec.Read8();
    m_storedCur = rec.Read32();
    return !rec.Failed();
  }
  uint32_t offset = 0;
  if (version >= kVersionOlder) {
    m_format = rec.Read8();
    offset = rec.Read32();
  } else {
    rec.Skip(10);
    offset = rec.Read32();
  }
  if (rec.Failed()) return false;
  return ReadNested(rec, version, 0, [&](CVelEntry* e, uint32_t at) {
    if (at == offset) m_foundCur = e->Id();
  });
}

void CVelGridTbl::Loaded(uint32_t version) {
  const uint32_t id = version >= kVersionWide ? m_storedCur : m_foundCur;
  // An id that names no grid gives way to the first grid's, or to 0 in an empty table.
  SetCurId(FindId(id) ? id : (Count() ? At(0)->Id() : 0));
}

}  // namespace veldb
