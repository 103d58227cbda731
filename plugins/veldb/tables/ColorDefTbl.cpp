/*
 * Stores the colour definition table as a framed record and reads it back. Write puts WriteRecord
 * between the writer's begin and end calls. ReadRecord gathers everything in locals and sets the
 * members only after the last read has succeeded, so a failed read leaves the table's values and
 * id as they were.
 */
#include "tables/ColorDefTbl.h"

#include <string>

#include "file/EntHeader.h"
#include "tables/TableMsgs.h"

namespace veldb {

CVelColorDefTbl::CVelColorDefTbl(ITableDoc* doc) : m_doc(doc), m_values(256, kUndefined) {}

bool CVelColorDefTbl::Set(uint32_t index, uint32_t value) {
  if (index >= m_values.size()) return false;
  m_values[index] = value;
  return true;
}

void CVelColorDefTbl::WriteRecord(RecWriter& w, uint32_t version) const {
  WriteBlockFrame(w, version, kTypeBlock, kKindColorTbl, m_id, BodySize());
  w.Put32(m_reserved);
  w.Put32(Pages());
  for (uint32_t v : m_values) w.Put32(v);
}

bool CVelColorDefTbl::Write(DrawingWriter& out) const {
  const size_t start = out.BeginRecord();
  WriteRecord(out.Out(), out.Version());
  return out.EndRecord(start);
}

bool CVelColorDefTbl::ReadRecord(CBDScan& rec, uint32_t version) {
  BlockFrame f;
  if (!ReadBlockFrame(rec, version, false, 0, &f)) return false;
  const uint32_t reserved = rec.Read32();
  uint32_t pages = rec.Read32();
  if (rec.Failed()) return false;
  // The count is checked against the bytes that follow before anything is
  // allocated: pages * 1024 would overflow 32 bits for a large count.
  const uint64_t fit = rec.Remaining() / (256 * 4);
  // With 2500 bytes left fit is 2, so a stored count of 5 becomes 2.
  if (pages > fit) {
    m_doc->Warn(
        u"The drawing's colour table holds fewer colours than it says; the missing pages were left out.");
    pages = static_cast<uint32_t>(fit);
  }
  // Zero pages is accepted and gives an empty table, where Get answers kOutside and Set returns
  // false for every index.
  std::vector<uint32_t> values(static_cast<size_t>(pages) * 256);
  for (uint32_t& v : values) v = rec.Read32();
  if (rec.Failed()) return false;
  m_reserved = reserved;
  m_values = std::move(values);
  m_id = f.objectId ? f.objectId : m_doc->AssignId();
  if (f.objectId) m_doc->KeepId(f.objectId);
  return true;
}

}  // namespace veldb
