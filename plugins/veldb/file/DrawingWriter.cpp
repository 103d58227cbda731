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

void DrawingWriter::StreamTo(const std::string& path, size_t spillAt) {
  m_streamPath = path;
  m_spillAt = spillAt;
  m_bytes.reserve(spillAt + 65536);
}

bool DrawingWriter::Spill() {
  if (m_streamPath.empty() || m_bytes.size() < m_spillAt) return true;
  if (!m_streamError.empty()) return false;
  return Flush(&m_streamError);
}

bool DrawingWriter::Flush(std::string* message) {
  const size_t from = m_file.IsOpen() ? 0 : HeaderSize();
  if (!PurgeEmptySublists(&m_bytes, from, m_streamPath, message)) return false;
  // Begin markers at the end stay: an end marker right after them would
  // take them out. The purge checked the chain, so the walk is bounded.
  size_t keep = from;
  for (size_t at = from; at < m_bytes.size();) {
    const uint32_t len = uint32_t{m_bytes[at]} | uint32_t{m_bytes[at + 1]} << 8 |
                         uint32_t{m_bytes[at + 2]} << 16 | uint32_t{m_bytes[at + 3]} << 24;
    const bool begin = len == kMarkerLength && m_bytes[at + 4] == kMarkerBegin;
    at += len;
    if (!begin) keep = at;
  }
  if (!m_file.IsOpen() && !m_file.Open(m_streamPath, message)) return false;
  if (!m_file.Write(m_bytes.data(), keep, message)) return false;
  m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(keep));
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
  // A part that could not be written stopped the writing, lists open or
  // not: its cause is the one to tell.
  if (!m_streamError.empty()) {
    *message = m_streamError;
    return false;
  }
  if (m_depth != 0) {
    *message = "Cannot save " + path + ": a list of objects was not closed.";
    return false;
  }
  if (m_file.IsOpen() && path != m_streamPath) {
    *message = "Cannot save " + path + ": the records went to " + m_streamPath + ".";
    return false;
  }
  if (!PurgeEmptySublists(&m_bytes, m_file.IsOpen() ? 0 : HeaderSize(), path, message)) return false;
  if (!m_file.IsOpen() && !m_file.Open(path, message)) return false;
  return m_file.Write(m_bytes.data(), m_bytes.size(), message) && m_file.Commit(backup, message);
}

}  // namespace veldb
