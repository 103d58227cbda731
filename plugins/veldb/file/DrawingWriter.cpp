#include "file/DrawingWriter.h"

#include "file/DrawingFile.h"

namespace veldb {

DrawingWriter::DrawingWriter(uint32_t version, const std::array<uint8_t, kHeaderSizeCurrent>& kept)
    : m_version(version) {
  m_bytes.reserve(65536);
  if (version >= kVersionWide)
    WriteCurrentHeader(m_out, kept, version);
  else
    WriteOldHeader(m_out, version);
}

bool DrawingWriter::EndRecord(size_t start) {
  const size_t length = m_bytes.size() - start;
  if (length > UINT32_MAX) return false;
  m_out.Patch32(start, static_cast<uint32_t>(length));
  return true;
}

bool DrawingWriter::BeginSublist() {
  if (m_depth >= kMaxSublistDepth) {
    m_tooDeep = true;
    return false;
  }
  m_out.Put32(kMarkerLength);
  m_out.Put8(kMarkerBegin);
  ++m_depth;
  return true;
}

bool DrawingWriter::EndSublist() {
  if (m_depth == 0) return false;
  m_out.Put32(kMarkerLength);
  m_out.Put8(kMarkerEnd);
  --m_depth;
  return true;
}

bool DrawingWriter::Finish(const std::string& path, bool backup, std::string* message) {
  if (!m_failure.empty()) {
    *message = "Cannot save " + path + ": " + m_failure + ".";
    return false;
  }
  if (m_tooDeep) {
    *message = "Cannot save " + path + ": objects are nested more than " + std::to_string(kMaxSublistDepth) +
               " levels deep.";
    return false;
  }
  if (m_depth != 0) {
    *message = "Cannot save " + path + ": a list of objects was not closed.";
    return false;
  }
  if (!PurgeEmptySublists(&m_bytes, HeaderSize(), path, message)) return false;
  return WriteDrawingBytes(path, m_bytes, backup, message);
}

WalkResult WalkDrawing(const DrawingData& data, void* root, IWalkSink& sink, uint32_t maxDepth) {
  const uint32_t version = data.header.version;
  const uint8_t* p = data.records.data();
  const size_t n = data.records.size();
  WalkResult first;
  if (version < kVersionWide) first = WalkRecords(p, n, version, root, sink, WalkPass::kBlocks, maxDepth);
  WalkResult second = WalkRecords(p, n, version, root, sink, WalkPass::kRest, maxDepth);
  second.records += first.records;
  if (first.damaged && !second.damaged) {
    second.damaged = true;
    second.reason = first.reason;
    second.offset = first.offset;
  }
  return second;
}

}  // namespace veldb
