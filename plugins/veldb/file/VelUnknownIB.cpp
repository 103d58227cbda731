#include "file/VelUnknownIB.h"

namespace veldb {

bool CVelUnknownIB::ReadRecord(CBDScan& rec, uint32_t version, bool nestedEntry, uint32_t entryKind) {
  m_version = version;
  BlockFrame frame;
  if (!ReadBlockFrame(rec, version, nestedEntry, entryKind, &frame) || frame.length < frame.size)
    return false;
  m_length = frame.length;
  m_type = frame.type;
  m_kind = frame.kind;
  m_objectId = frame.objectId;
  const size_t n = rec.Remaining() < frame.length - frame.size ? rec.Remaining() : frame.length - frame.size;
  const uint8_t* body = rec.Take(n);
  m_body.assign(body, body + n);
  return true;
}

int64_t CVelUnknownIB::BodySize(uint32_t version) const {
  // The oldest files number their kinds their own way: their block goes
  // into an older-generation file only under a kind that names no block
  // there either (and not among the entry kinds, which have no frame of
  // their own there).
  if (m_version < kVersionOlder && version >= kVersionOlder &&
      (m_kind >= kFirstEntryKind || FindBlockKind(m_kind)))
    return -1;
  if (m_version < kVersionWide && version >= kVersionWide) return -1;
  // A kind of 16 bits does not fit the byte the older frame has for it: cut
  // short it would name another block, a table whose reader would take this
  // body for its own.
  if (version < kVersionWide && m_kind > 0xFF) return -1;
  return static_cast<int64_t>(m_body.size());
}

void CVelUnknownIB::WriteRecord(RecWriter& w, uint32_t version, uint32_t objectId) const {
  // A kept block is a record of its own in every version, even of a kind
  // that below version 40 would be an entry nested in its table.
  WriteOwnBlockFrame(w, version, m_type, m_kind, objectId, static_cast<uint32_t>(m_body.size()));
  w.PutBytes(m_body.data(), m_body.size());
}

}  // namespace veldb
