// A drawing file on disk: reading it into its header and record stream
// (decoding imploded data), the last check of a written record stream, and
// replacing the file through the ".$$$" temporary file with the ".prior"
// backup of the previous file.
//
// Invariants of a save: the target is replaced by one rename of a file that
// was completely written and flushed; until that rename the old file stays
// as it was under its name; a failed save leaves no ".$$$" file; a save
// holds the lock of its ".$$$" file from making it until the rename, so two
// saves of one stem (in this process or another) never share it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/Explode.h"
#include "file/FileFormat.h"
#include "tarnc/PlatFiles.h"

class IMObject;

namespace veldb {

// The decoded size past which an imploded drawing is not decoded further:
// the setting "MaxDecodedMiB" of section "Drawings" of a settings manager
// (the default one when settings is null), 1,024 MiB when it is missing or
// not a positive number.
size_t DecodedSizeCap(IMObject* settings = nullptr);

// A drawing's record stream: the bytes of the file after its header, left
// where the read put them (a drawing of a hundred megabytes is neither
// cleared before the read nor moved down over its header), or the stream
// decoded from imploded data.
class RecordBytes {
 public:
  using value_type = uint8_t;
  using iterator = const uint8_t*;
  using const_iterator = const uint8_t*;

  RecordBytes() = default;
  RecordBytes(RecordBytes&& other) noexcept { *this = std::move(other); }
  RecordBytes& operator=(RecordBytes&& other) noexcept;
  RecordBytes(const RecordBytes&) = delete;
  RecordBytes& operator=(const RecordBytes&) = delete;
  ~RecordBytes() { Clear(); }

  const uint8_t* data() const {
    return m_read ? m_read.get() + m_at : m_run ? m_run + m_at : m_decoded.data();
  }
  size_t size() const { return m_read || m_run ? m_size : m_decoded.size(); }
  bool empty() const { return size() == 0; }
  const uint8_t* begin() const { return data(); }
  const uint8_t* end() const { return data() + size(); }
  uint8_t operator[](size_t i) const { return data()[i]; }

  // The bytes of a file read whole; the stream is the size bytes from at.
  void TakeRead(std::unique_ptr<uint8_t[]> bytes, size_t at, size_t size);
  // The same on a run of the entity heap (EntityHeap::MapRun) of runSize
  // bytes, which the stream then owns.
  void TakeRun(uint8_t* run, size_t runSize, size_t at, size_t size);
  // Empties the stream and answers the vector a decoder fills.
  std::vector<uint8_t>* ForDecoding();
  // Gives the memory back.
  void Clear();
  // Gives the whole large pages of the stream before p back (their bytes
  // are gone afterwards): a reader that made its objects from those
  // records needs them no more, and the objects it makes next take the
  // pages given back rather than fresh ones (a run's pages go to the
  // entity heap whole; others go to the system and read as zeros). p
  // outside the stream changes nothing.
  void ReleaseBefore(const uint8_t* p);

  bool operator==(const std::vector<uint8_t>& other) const {
    return size() == other.size() && std::equal(begin(), end(), other.begin());
  }

 private:
  std::unique_ptr<uint8_t[]> m_read;
  uint8_t* m_run = nullptr;
  size_t m_runSize = 0;
  size_t m_at = 0, m_size = 0;
  uintptr_t m_released = 0;  // the end of what ReleaseBefore gave back
  uintptr_t m_given = 0;     // the start of the part of the run given to the heap
  std::vector<uint8_t> m_decoded;
};

struct DrawingData {
  FileHeader header;
  RecordBytes records;  // the record stream, decoded when it was imploded
  // The file is damaged: what could be read is there, and the document
  // opens read-only with message.
  bool damaged = false;
  std::string message;
  // The file starts as a drawing does (StartsAsDrawing): what fails to read
  // in it is a damaged drawing rather than a file of another kind.
  bool startsAsDrawing = false;
  // The compressed data ends before its end code: the file is cut short.
  bool cutShort = false;
};

// Reads the file. False, with message, when it cannot be read, is larger
// than explodeCap or is too short for its header: nothing to open. A compressed body that does not
// decode completely (a damaged stream, or more than cap decoded bytes)
// answers true with damaged set and the bytes decoded before the damage.
bool ReadDrawingData(const std::string& path, DrawingData* out, size_t explodeCap = kExplodeDefaultCap);

// The refusal of a save before anything else happens (the undo history is
// purged only after this): empty when the path and version can be written,
// else the message for the user.
std::string CheckSaveTarget(const std::string& path, uint32_t version);

// Removes every begin marker directly followed by its end marker (nested
// empty pairs included) and checks that the record lengths lead exactly to
// the end. False, with message, when they do not. openTail, when given, is
// set to where the begin markers at the end of what is left start (its
// size when none ends it): bytes that follow may still empty their lists.
bool PurgeEmptySublists(std::vector<uint8_t>* bytes, size_t headerSize, const std::string& path,
                        std::string* message, size_t* openTail = nullptr);

// The temporary file of a save: the path with its extension replaced by
// ".$$$".
std::string TempPathFor(const std::string& path);
// The backup of a file: its stem, ".prior" and its extension; empty when the
// stem already ends in ".prior".
std::string PriorPathFor(const std::string& path);
// Keeps the file at the path as its ".prior" backup (the file stays where it
// is too); false when there is no backup to make or it failed.
bool MakePriorBackup(const std::string& path);

// What a save killed before it finished left beside the drawing at path
// (its ".$$$" file, when no save holds it): a drawing that reads whole may
// be newer than the drawing and is kept under the name answered (the
// drawing's stem, ".recovered" and its extension, or a numbered variant when
// that is taken); a damaged one is removed. Empty when nothing was kept.
std::string SettleLeftSaveTemp(const std::string& path);

// Who writes a drawing: the user's save; the automatic save to the
// drawing's own file (no read-only refusal, the undo history kept); or its
// recovery copy (as the automatic save, and the file it replaces is kept
// as no backup).
enum class SaveKind { kUser, kPrior, kRecovery };

// Which file is at a path, as far as a save needs to know that nobody else
// replaced it: the file system's identity of the file with its size and
// modification time. A path with no file there has a stamp too (exists
// false): a file that appears later is another's.
struct DiskStamp {
  bool exists = false;
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const DiskStamp&) const = default;
};
// The stamp of the file at path (a symbolic link is followed).
DiskStamp StampOf(const std::string& path);

// A save in steps, for a file written as it is made: Open makes the ".$$$"
// file beside the target (a symbolic link saves the file it names) and holds
// its lock until the save ends, refusing while another save holds it and
// replacing one that no save holds; Write
// appends, Commit flushes it, keeps the previous file as ".prior" when backup
// is set, renames the temporary file over the target and flushes the folder.
// Each answers false, with message, when its step failed; the temporary
// file is then removed and the target is as it was. A file not committed is
// removed when the object goes.
class DrawingSaveFile {
 public:
  DrawingSaveFile() = default;
  ~DrawingSaveFile();
  DrawingSaveFile(const DrawingSaveFile&) = delete;
  DrawingSaveFile& operator=(const DrawingSaveFile&) = delete;

  bool Open(const std::string& path, std::string* message);
  bool Write(const uint8_t* data, size_t size, std::string* message);
  // Write, and the disk asked to start storing those bytes now rather
  // than all of them at Commit (which still waits for every byte).
  bool WriteAndStore(const uint8_t* data, size_t size, std::string* message);
  bool Commit(bool backup, std::string* message);
  bool IsOpen() const { return m_open; }

 private:
  void Abandon();
  bool Fail(std::string text, std::string* message);
  std::string WriteError(const vplat::Status& s) const;

  vplat::File m_out;
  std::string m_path, m_temp;
  bool m_exists = false;
  bool m_open = false;
  uint64_t m_written = 0;
};

// Writes the bytes to the ".$$$" file, flushes it, keeps the previous file
// as ".prior" when backup is set, renames the temporary file over the target
// and flushes the folder. A path that is a symbolic link saves the file it
// names. False, with message, when any step fails; the target is then as it
// was.
bool WriteDrawingBytes(const std::string& path, const std::vector<uint8_t>& bytes, bool backup,
                       std::string* message);

}  // namespace veldb
