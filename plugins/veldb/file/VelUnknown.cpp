#include "file/VelUnknown.h"

namespace veldb {

void CVelUnknown::ReadRecord(CBDScan& rec, uint32_t version, bool idsKept, IRecordIds& ids,
                             EntHeader* header) {
  m_version = version;
  const uint8_t* start = rec.GetPos();
  const size_t size = rec.Remaining();
  if (Headerless() || !ReadEntHeader(rec, version, false, idsKept, ids, header)) *header = EntHeader{};
  m_record.assign(start, start + size);
  m_length = static_cast<uint32_t>(size);
}

int64_t CVelUnknown::BodySize(uint32_t version) const {
  if (m_version < kVersionWide && version >= kVersionWide) return -1;
  // The oldest files number their types their own way and lay out a front
  // of their own: the bytes would read as another record in a later file.
  if (m_version < kVersionOlder && version >= kVersionOlder) return -1;
  return int64_t{m_length} - FrameSize(version);
}

}  // namespace veldb
