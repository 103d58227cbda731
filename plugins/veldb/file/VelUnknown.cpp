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
  // The oldest files number their types their own way: their record goes
  // into an older-generation file as it stands when its type names nothing
  // there either, so that it is kept again when that file is read. Under a
  // type that names a class there it would be read as that class.
  if (m_version < kVersionOlder && version >= kVersionOlder && FindRecordType(m_type)) return -1;
  // A type of 16 bits does not fit the byte an older file keeps for it: cut
  // short it would name another class, whose reader would take this record
  // for its own.
  if (version < kVersionWide && m_type > 0xFF) return -1;
  return int64_t{m_length} - FrameSize(version);
}

}  // namespace veldb
