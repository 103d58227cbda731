#include "file/VelXPEnt.h"

namespace veldb {

bool CVelXPEnt::ReadRecord(CBDScan& rec, uint32_t version, bool idsKept, IRecordIds& ids, EntHeader* header) {
  if (!ReadEntHeader(rec, version, false, idsKept, ids, header)) return false;
  m_version = version;
  m_length = header->length;
  const uint8_t* at = rec.GetPos();
  m_xpid = version < kVersionOlder ? rec.Read16() : rec.Read32();
  if (rec.Failed()) return false;
  // Everything from the id to the end of the record is the plug-in's, the
  // same number of bytes whatever the header's layout was.
  m_data.assign(at, rec.End());
  return true;
}

void CVelXPEnt::WriteRecord(RecWriter& w, uint32_t version, const EntHeader& header, IRecordIds& ids) const {
  EntHeader h = header;
  h.type = version >= kVersionOlder ? kTypeXPEnt : kTypeOldXPEnt;
  WriteEntHeader(w, version, false, h, ids, FrameSize(version) + static_cast<uint32_t>(BodySize(version)));
  if (Widened(version) && m_data.size() >= 2) {
    w.Put32(m_xpid);
    w.PutBytes(m_data.data() + 2, m_data.size() - 2);
    return;
  }
  w.PutBytes(m_data.data(), m_data.size());
}

std::u16string CVelXPEnt::ListLine() const {
  const std::string line =
      "  xpid=" + std::to_string(m_xpid) + " ndata=" + std::to_string(m_data.size()) + "\n";
  return std::u16string(line.begin(), line.end());
}

}  // namespace veldb
