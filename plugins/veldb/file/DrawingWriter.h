// The byte stream of a drawing file being written: the file header of the
// version, records appended by their objects' serialisers, and the sublist
// markers around each non-empty list of children; finished by the last
// check of the chain and the save through the temporary file.
//
// Invariant: every sublist opened is closed before Finish; nesting deeper
// than the reader accepts (kMaxSublistDepth) is refused, so a file written
// is always a file that can be read back.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "file/DrawingFile.h"
#include "file/FileFormat.h"
#include "file/RecordWalk.h"

namespace veldb {

class DrawingWriter {
 public:
  // version must be writable (CheckSaveTarget); kept holds the 16 header
  // bytes the document read, for versions 40 and up.
  DrawingWriter(uint32_t version, const std::array<uint8_t, kHeaderSizeCurrent>& kept = {});
  ~DrawingWriter();
  DrawingWriter(const DrawingWriter&) = delete;
  DrawingWriter& operator=(const DrawingWriter&) = delete;

  uint32_t Version() const { return m_version; }
  size_t HeaderSize() const { return m_version >= kVersionWide ? kHeaderSizeCurrent : kHeaderSizeOld; }
  RecWriter& Out() { return m_out; }

  // The start of a record: its length field is patched by EndRecord, so a
  // serialiser need not know its size first; EndRecord answers false when
  // the record is longer than a length field holds.
  size_t BeginRecord() const { return m_bytes.size(); }
  bool EndRecord(size_t start);

  // Markers around the children of the object written last. False when the
  // sublists would nest deeper than a reader accepts.
  bool BeginSublist();
  bool EndSublist();
  size_t Depth() const { return m_depth; }

  // A record that could not be stored (an object, table or index that gave
  // no bytes): the file would lack it, so Finish refuses with the reason.
  void Fail(std::string reason) {
    if (m_failure.empty()) m_failure = std::move(reason);
  }

  // From here on, records go to the temporary file of the save to path
  // whenever spillAt bytes of them are waiting, so that a large drawing is
  // never held whole in memory (Finish must then name the same path). The
  // bytes written are those of a writer that keeps everything: each part
  // is purged of empty sublists as Finish would, except for the begin
  // markers at its end, which stay until what follows them is known.
  // A part goes to the file on a thread of the writer's own while the
  // records after it are made; parts reach the file in their order, one
  // at a time, and the disk is asked to start storing each as it lands. A
  // process that may run on one processor only writes each part itself as
  // soon as it is made: the two threads could only take turns there, and
  // handing each part over cost more than writing it.
  // Parts of a megabyte: the part being copied to the file and the one
  // being made stay in the processor's caches, where parts of several
  // megabytes made both threads wait for memory.
  static constexpr size_t kSpillAt = size_t{1} << 20;
  void StreamTo(const std::string& path, size_t spillAt = kSpillAt);
  // Between records: writes what is waiting when it is enough. False when
  // that failed (Finish then says why; the target is untouched).
  bool Spill();

  // Removes empty sublists, checks the chain and saves the file through the
  // temporary file (with the ".prior" backup when backup is set). False,
  // with message, when a record could not be stored, a sublist is still
  // open, the chain is broken or the save failed; the file on disk is then
  // as it was.
  bool Finish(const std::string& path, bool backup, std::string* message);

  // The bytes not yet written to the file: all of them unless StreamTo.
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  uint32_t m_version;
  std::vector<uint8_t> m_bytes;
  RecWriter m_out{&m_bytes};
  size_t m_depth = 0;
  bool m_tooDeep = false;
  std::string m_failure;
  // Streaming: the file, where, and what went wrong writing to it.
  bool Flush(std::string* message);
  // Waits until the part handed over is written; false, with the cause,
  // when writing it failed.
  bool WaitForPart(std::string* message);
  // Hands the first size bytes of m_bytes to the file, keeping the rest.
  bool HandOver(size_t size, std::string* message);
  // Ends the writing thread once its part is written.
  void StopWriting();
  void WriteParts();
  DrawingSaveFile m_file;
  bool m_opened = false;     // m_file was opened (the writing thread may close it on a failure)
  bool m_writeHere = false;  // parts are written by the making thread, on a process with one processor
  std::string m_streamPath;
  size_t m_spillAt = 0;
  std::string m_streamError;
  // The part on its way to the file: m_part is the writing thread's while
  // m_partDue is set, the making thread's otherwise; the two swap buffers.
  std::vector<uint8_t> m_part;
  std::mutex m_partLock;
  std::condition_variable m_partMoved;
  bool m_partDue = false;
  bool m_stopWriting = false;
  std::string m_partError;
  std::thread m_writing;
};

}  // namespace veldb
