// The keeper of an entity record whose type the system does not know: the
// whole record, frame and common header included, written back byte for
// byte. It also keeps the attribute records that no attribute could read
// (an unknown attribute type, a damaged body, no entity to carry it): those
// have no common header, so their record is their own frame and body.
#pragma once

#include <cstdint>
#include <vector>

#include "file/EntHeader.h"

namespace veldb {

class CVelUnknown {
 public:
  explicit CVelUnknown(uint32_t type) : m_type(type) {}

  // Keeps the record (a cursor over the whole record) and reads its common
  // header for the object id and attributes; header answers them. A record
  // too short for the header, or one without a header (an attribute), is
  // kept all the same, with no header values.
  void ReadRecord(CBDScan& rec, uint32_t version, bool idsKept, IRecordIds& ids, EntHeader* header);
  // The body size for the version to write: -1 (not written) for a record
  // of a file below version 40 written in version 40 or later, for a
  // record of a file below version 25 whose type names a class from
  // version 25 on, and for a type above 255 written below version 40.
  int64_t BodySize(uint32_t version) const;
  // An attribute record writes its own frame: its body is the whole record.
  uint32_t FrameSize(uint32_t version) const { return Headerless() ? 0 : EntityFrameSize(version, false); }
  // A record of a type that carries no common entity header.
  bool Headerless() const { return m_type == kTypeAttribute && m_version >= kVersionOlder; }
  void WriteRecord(RecWriter& w) const { w.PutBytes(m_record.data(), m_record.size()); }

  uint32_t RecType() const { return m_type; }
  uint32_t Length() const { return m_length; }
  const std::vector<uint8_t>& Record() const { return m_record; }

 private:
  uint32_t m_length = 0;
  uint32_t m_type;
  std::vector<uint8_t> m_record;
  uint32_t m_version = 0;
};

}  // namespace veldb
