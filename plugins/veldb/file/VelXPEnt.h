// The keeper of an entity record that belongs to another plug-in (record
// type 32, type 4 below version 25): the plug-in's id and its data, written
// back after a common header of the version saved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file/EntHeader.h"

namespace veldb {

class CVelXPEnt {
 public:
  // Reads the record (a cursor over the whole record): the common header
  // into header, then the plug-in id and everything after it. False when
  // the record is too short for its header and id.
  bool ReadRecord(CBDScan& rec, uint32_t version, bool idsKept, IRecordIds& ids, EntHeader* header);
  // A record of the oldest files keeps a 16-bit id, which later files
  // widen to 32 bits.
  int64_t BodySize(uint32_t version) const {
    return static_cast<int64_t>(m_data.size()) + (Widened(version) ? 2 : 0);
  }
  uint32_t FrameSize(uint32_t version) const { return EntityFrameSize(version, false); }
  // The header's values come from the object that keeps them; its type is
  // the one of the version written.
  void WriteRecord(RecWriter& w, uint32_t version, const EntHeader& header, IRecordIds& ids) const;

  uint32_t XPId() const { return m_xpid; }
  const std::vector<uint8_t>& Data() const { return m_data; }
  // The listing line after the common one.
  std::u16string ListLine() const;

 private:
  bool Widened(uint32_t version) const { return m_version < kVersionOlder && version >= kVersionOlder; }

  uint32_t m_version = 0;  // of the file read
  uint32_t m_xpid = 0;
  std::vector<uint8_t> m_data;  // from the id on
  uint32_t m_length = 0;
};

}  // namespace veldb
