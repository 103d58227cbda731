// The keeper of a table-block record of a kind the system does not know:
// its type, kind and body, written back with a frame of the version saved.
#pragma once

#include <cstdint>
#include <vector>

#include "file/EntHeader.h"

namespace veldb {

class CVelUnknownIB {
 public:
  // Reads a block record (a cursor over the whole record); an entry nested
  // in its table's body below version 40 has the table's entry kind. False
  // when the record is shorter than its frame.
  bool ReadRecord(CBDScan& rec, uint32_t version, bool nestedEntry, uint32_t entryKind);
  // -1 (not written) for a record of a file below version 40 written in
  // version 40 or later, for a record of a file below version 25 written
  // in 25 to 39 under a kind that names a block there, and for a kind
  // above 255 written below version 40, whose frame holds a byte for it.
  int64_t BodySize(uint32_t version) const;
  uint32_t FrameSize(uint32_t version) const { return OwnBlockFrameSize(version); }
  void WriteRecord(RecWriter& w, uint32_t version, uint32_t objectId) const;

  uint32_t Kind() const { return m_kind; }
  uint32_t ObjectId() const { return m_objectId; }
  const std::vector<uint8_t>& Body() const { return m_body; }

 private:
  uint32_t m_length = 0;
  uint32_t m_type = 0;
  uint32_t m_kind = 0;
  uint32_t m_objectId = 0;
  std::vector<uint8_t> m_body;
  uint32_t m_version = 0;
};

}  // namespace veldb
