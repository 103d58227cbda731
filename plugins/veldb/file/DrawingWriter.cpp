#include "file/DrawingWriter.h"

#include <sched.h>

#include "file/DrawingFile.h"

namespace veldb {
namespace {

// Whether this process may run on one processor only: a thread of its own
// for the writing would then only take turns with the making.
bool OneProcessor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) == 1;
}

}  // namespace

DrawingWriter::DrawingWriter(uint32_t version, const std::array<uint8_t, kHeaderSizeCurrent>& kept)
    : m_version(version) {
  m_bytes.reserve(65536);
  if (version >= kVersionWide)
    WriteCurrentHeader(m_out, kept, version);
  else
    WriteOldHeader(m_out, version);
}

DrawingWriter::~DrawingWriter() { StopWriting(); }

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
  m_writeHere = OneProcessor();
  m_bytes.reserve(spillAt + 65536);
}

bool DrawingWriter::Spill() {
  if (m_streamPath.empty() || m_bytes.size() < m_spillAt) return true;
  if (!m_streamError.empty()) return false;
  return Flush(&m_streamError);
}

bool DrawingWriter::Flush(std::string* message) {
  const size_t from = m_opened ? 0 : HeaderSize();
  // Begin markers at the end stay: an end marker right after them would
  // take them out.
  size_t keep = from;
  if (!PurgeEmptySublists(&m_bytes, from, m_streamPath, message, &keep)) return false;
  if (!m_opened) {
    if (!m_file.Open(m_streamPath, message)) return false;
    m_opened = true;
  }
  return HandOver(keep, message);
}

bool DrawingWriter::WaitForPart(std::string* message) {
  std::unique_lock lock(m_partLock);
  m_partMoved.wait(lock, [this] { return !m_partDue; });
  if (m_partError.empty()) return true;
  *message = m_partError;
  return false;
}

bool DrawingWriter::HandOver(size_t size, std::string* message) {
  if (m_writeHere) {
    // Straight from the buffer it was made in, while it is in the caches.
    if (!m_file.WriteAndStore(m_bytes.data(), size, message)) {
      m_partError = *message;
      return false;
    }
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(size));
    return true;
  }
  if (!WaitForPart(message)) return false;
  // The buffers swap: the part leaves in the one it was made in, and the
  // bytes kept go on in the other.
  m_part.swap(m_bytes);
  m_bytes.assign(m_part.begin() + static_cast<std::ptrdiff_t>(size), m_part.end());
  m_part.resize(size);
  if (m_bytes.capacity() < m_spillAt + 65536) m_bytes.reserve(m_spillAt + 65536);
  if (!m_writing.joinable()) {
    try {
      m_writing = std::thread(&DrawingWriter::WriteParts, this);
    } catch (const std::system_error&) {
      // No thread to be had: the part is written here.
      if (m_file.Write(m_part.data(), m_part.size(), message)) return true;
      m_partError = *message;
      return false;
    }
  }
  {
    std::lock_guard lock(m_partLock);
    m_partDue = true;
  }
  m_partMoved.notify_all();
  return true;
}

void DrawingWriter::WriteParts() {
  for (;;) {
    {
      std::unique_lock lock(m_partLock);
      m_partMoved.wait(lock, [this] { return m_partDue || m_stopWriting; });
      if (!m_partDue) return;
    }
    std::string error;
    // After a failure the file is gone: later parts are dropped.
    const bool ok = m_partError.empty() && m_file.WriteAndStore(m_part.data(), m_part.size(), &error);
    {
      std::lock_guard lock(m_partLock);
      if (!ok && m_partError.empty()) m_partError = std::move(error);
      m_partDue = false;
    }
    m_partMoved.notify_all();
  }
}

void DrawingWriter::StopWriting() {
  if (!m_writing.joinable()) return;
  {
    std::lock_guard lock(m_partLock);
    m_stopWriting = true;
  }
  m_partMoved.notify_all();
  m_writing.join();
}

bool DrawingWriter::Finish(const std::string& path, bool backup, std::string* message) {
  // The part on its way is written, or failed, before anything else.
  StopWriting();
  if (!m_partError.empty() && m_streamError.empty()) m_streamError = m_partError;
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
  if (m_opened && path != m_streamPath) {
    *message = "Cannot save " + path + ": the records went to " + m_streamPath + ".";
    return false;
  }
  if (!PurgeEmptySublists(&m_bytes, m_opened ? 0 : HeaderSize(), path, message)) return false;
  if (!m_opened && !m_file.Open(path, message)) return false;
  return m_file.Write(m_bytes.data(), m_bytes.size(), message) && m_file.Commit(backup, message);
}

}  // namespace veldb
