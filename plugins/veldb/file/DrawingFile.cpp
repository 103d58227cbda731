#include "file/DrawingFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "entities/EntityHeap.h"
#include "file/RecordWalk.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/SettingsMgr.h"

namespace veldb {
namespace {

constexpr char kPrior[] = ".prior";

// Where the extension of the last path component starts; npos when none.
size_t ExtensionAt(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
  return dot;
}

bool EndsWithIgnoringCase(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[s.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Errno(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

void SyncFolder(const std::string& path) {
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

size_t DecodedSizeCap(IMObject* settings) {
  constexpr int64_t kDefaultMiB = kExplodeDefaultCap >> 20;
  constexpr int64_t kLargestMiB = int64_t{1} << 24;  // 16 TiB: far past any real drawing
  if (!settings && pgp) settings = pgp[hSettingsMgr];
  int64_t mib = 0;
  if (settings) {
    MSGS_SetGet get{u"Drawings", u"MaxDecodedMiB", u"1024"};
    // Whole decimal numbers only; anything else keeps the default.
    if (const auto* text = static_cast<const char16_t*>(settings->Msg(MSG_SetGet, MpPtr(&get)))) {
      for (; *text >= u'0' && *text <= u'9'; ++text)
        mib = mib > kLargestMiB ? mib : mib * 10 + (*text - u'0');
      if (*text != 0) mib = 0;
    }
  }
  if (mib <= 0) mib = kDefaultMiB;
  if (mib > kLargestMiB) mib = kLargestMiB;
  return static_cast<size_t>(mib) << 20;
}

RecordBytes& RecordBytes::operator=(RecordBytes&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  m_read = std::move(other.m_read);
  m_decoded = std::move(other.m_decoded);
  m_run = std::exchange(other.m_run, nullptr);
  m_runSize = std::exchange(other.m_runSize, 0);
  m_at = std::exchange(other.m_at, 0);
  m_size = std::exchange(other.m_size, 0);
  m_released = std::exchange(other.m_released, 0);
  m_given = std::exchange(other.m_given, 0);
  return *this;
}

void RecordBytes::TakeRead(std::unique_ptr<uint8_t[]> bytes, size_t at, size_t size) {
  Clear();
  m_read = std::move(bytes);
  m_at = at;
  m_size = size;
}

void RecordBytes::TakeRun(uint8_t* run, size_t runSize, size_t at, size_t size) {
  Clear();
  m_run = run;
  m_runSize = runSize;
  m_at = at;
  m_size = size;
}

std::vector<uint8_t>* RecordBytes::ForDecoding() {
  Clear();
  return &m_decoded;
}

void RecordBytes::Clear() {
  m_read.reset();
  if (m_run) {
    // What went to the heap is the heap's; the run's slabs before and after it go.
    const auto start = reinterpret_cast<uintptr_t>(m_run);
    const uintptr_t end = start + m_runSize;
    const uintptr_t givenFrom = m_given ? m_given : end;
    const uintptr_t givenTo = m_given ? m_released : end;
    EntityHeap::UnmapRun(m_run, givenFrom - start);
    if (givenTo < end) EntityHeap::UnmapRun(reinterpret_cast<void*>(givenTo), end - givenTo);
  }
  m_run = nullptr;
  m_runSize = 0;
  m_at = m_size = 0;
  m_released = m_given = 0;
  std::vector<uint8_t>().swap(m_decoded);
}

void RecordBytes::ReleaseBefore(const uint8_t* p) {
  constexpr uintptr_t kLarge = EntityHeap::kSlab;
  // The first page of a block of the ordinary heap stays: the heap keeps
  // its own words there.
  const uintptr_t kHeapWords = m_run ? 0 : 4096;
  const auto start = reinterpret_cast<uintptr_t>(data());
  const auto at = reinterpret_cast<uintptr_t>(p);
  if (empty() || at < start || at > start + size()) return;
  const uintptr_t from = std::max(m_released, (start + kHeapWords + kLarge - 1) & ~(kLarge - 1));
  const uintptr_t to = at & ~(kLarge - 1);
  if (to <= from) return;
  if (m_run) {
    if (!m_given) m_given = from;
    EntityHeap::Adopt(reinterpret_cast<void*>(from), to - from);
  } else {
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  }
  m_released = to;
}

namespace {

// Files from this size are read onto a run of the entity heap.
constexpr uint64_t kRunFile = uint64_t{16} << 20;

// A run read from a file, unmapped unless taken.
struct ReadRun {
  uint8_t* bytes = nullptr;
  size_t length = 0, size = 0;
  ReadRun() = default;
  ReadRun(const ReadRun&) = delete;
  ReadRun& operator=(const ReadRun&) = delete;
  ~ReadRun() { EntityHeap::UnmapRun(bytes, length); }
};

// Reads the file of expected bytes onto a run. False when it could not
// (the caller then reads it the ordinary way, which says why): no memory
// for the run, an error, or a file that grew while it was read.
bool ReadOntoRun(const std::string& path, uint64_t expected, ReadRun* out) {
  vplat::File file;
  if (!file.Open(path, vplat::kOpenRead)) return false;
  // One byte more than expected tells a file that grew.
  const size_t length = static_cast<size_t>(expected) + 1;
  out->bytes = static_cast<uint8_t*>(EntityHeap::MapRun(length));
  if (!out->bytes) return false;
  out->length = length;
  size_t got = 0;
  if (!file.Read(out->bytes, length, &got) || got == length) {
    EntityHeap::UnmapRun(std::exchange(out->bytes, nullptr), std::exchange(out->length, 0));
    return false;
  }
  out->size = got;
  return true;
}

}  // namespace

bool ReadDrawingData(const std::string& path, DrawingData* out, size_t explodeCap) {
  *out = DrawingData{};
  // Only a regular file is read: a pipe or a device has no size and may
  // never end, and a folder has no bytes.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    out->message = "Cannot open " + path + ": " + std::strerror(errno) + ".";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    out->message =
        "Cannot open " + path + ": it is " + vplat::FileKindText(st.st_mode) + ", not a drawing file.";
    return false;
  }
  // A file larger than the decoded size allowed is no drawing to open.
  if (static_cast<uint64_t>(st.st_size) > explodeCap) {
    out->message = "Cannot open " + path + ": at " + std::to_string(st.st_size >> 20) +
                   " MiB it is larger than the largest drawing this program opens (" +
                   std::to_string(explodeCap >> 20) + " MiB).";
    return false;
  }
  std::unique_ptr<uint8_t[]> read;
  ReadRun run;
  size_t size = 0;
  if (static_cast<uint64_t>(st.st_size) >= kRunFile && ReadOntoRun(path, st.st_size, &run)) {
    size = run.size;
  } else if (vplat::Status s = vplat::ReadWholeFile(path, &read, &size, explodeCap); !s) {
    out->message = "Cannot open " + path + ": " +
                   (s.Code() == vplat::Err::kAccessDenied ? std::string("there is no permission to read it")
                                                          : s.Text()) +
                   ".";
    return false;
  }
  if (size == 0) {
    out->message = "Cannot open " + path + ": the file is empty.";
    return false;
  }
  const uint8_t* file = run.bytes ? run.bytes : read.get();
  out->startsAsDrawing = StartsAsDrawing(file, size);
  if (!ReadFileHeader(file, size, &out->header)) {
    out->message =
        "Cannot open " + path +
        (out->startsAsDrawing ? ": the drawing is damaged: it is cut short at " + std::to_string(size) +
                                    " bytes, inside its file header."
                              : ": at " + std::to_string(size) + " bytes it is too short to be a drawing.");
    return false;
  }
  if (!IsReadableVersion(out->header)) {
    out->message = "Cannot open " + path + ": it is not a drawing (its version number, " +
                   std::to_string(out->header.version) + ", is not one of a drawing file).";
    return false;
  }
  const size_t headerSize = out->header.size;
  if (!out->header.compressed) {
    // The records stay in the buffer read, after the header.
    if (run.bytes)
      out->records.TakeRun(std::exchange(run.bytes, nullptr), run.length, headerSize, size - headerSize);
    else
      out->records.TakeRead(std::move(read), headerSize, size - headerSize);
    return true;
  }
  const ExplodeResult r =
      ExplodeBuffer(file + headerSize, size - headerSize, out->records.ForDecoding(), explodeCap);
  out->header.compressed = false;
  if (r.status != kExplodeDone) {
    out->damaged = true;
    out->cutShort = r.status == kExplodeShort && !r.capped && !r.outOfMemory;
    if (r.capped)
      out->message = "The drawing " + path + " decompresses to more than " + std::to_string(explodeCap) +
                     " bytes and was read only that far; it opens read-only.";
    else if (r.outOfMemory)
      out->message = "There is not enough memory to decompress the drawing " + path + "; it opens read-only.";
    else if (out->cutShort)
      out->message = "The drawing " + path +
                     " is damaged: it is cut short (its compressed data ends before its end code); what "
                     "could be read opens read-only.";
    else
      out->message = "The compressed data of the drawing " + path + " is damaged (" +
                     ExplodeStatusText(r.status) + "); what could be read opens read-only.";
  }
  return true;
}

std::string CheckSaveTarget(const std::string& path, uint32_t version) {
  if (!IsDrawingExtension(path))
    return "Cannot save " + path +
           ": drawings are saved with the extension .vmdwg, .vmtpl, .vmlib or .vmcat (or .vm7, .vt7, .vg7, "
           ".vs7, "
           ".vsc for the previous format).";
  if (!IsWritableVersion(version) || (version > 39 && version != kVersionCurrent))
    return "Cannot save " + path + ": files of version " + std::to_string(version) +
           " are read but not written; save it with the extension .vmdwg.";
  return {};
}

bool PurgeEmptySublists(std::vector<uint8_t>* bytes, size_t headerSize, const std::string& path,
                        std::string* message, size_t* openTail) {
  std::vector<uint8_t>& b = *bytes;
  // One pass that copies every item down over the removed ones, and only
  // once something was removed. An end marker removes the begin marker
  // kept last when that is the last item kept, so enclosing pairs that
  // become empty go too; only begin markers kept after the last other item
  // kept can be that, and they lie together at the end of what is kept
  // (from run to out).
  size_t in = headerSize, out = headerSize, run = headerSize;
  bool ok = headerSize <= b.size();
  while (ok && in < b.size()) {
    if (b.size() - in < 4) {
      ok = false;
      break;
    }
    const uint32_t len =
        uint32_t{b[in]} | uint32_t{b[in + 1]} << 8 | uint32_t{b[in + 2]} << 16 | uint32_t{b[in + 3]} << 24;
    if (len < 4 || len > b.size() - in) {
      ok = false;
      break;
    }
    const bool marker = len == kMarkerLength;
    if (marker && b[in + 4] == kMarkerEnd && out != run) {
      out -= kMarkerLength;
      in += len;
      continue;
    }
    if (out != in) std::memmove(&b[out], &b[in], len);
    out += len;
    in += len;
    if (!marker || b[out - 1] != kMarkerBegin) run = out;
  }
  if (!ok) {
    *message = "Invalid reclen during purge scan of:\n" + path;
    return false;
  }
  b.resize(out);
  if (openTail) *openTail = run;
  return true;
}

std::string TempPathFor(const std::string& path) {
  const size_t ext = ExtensionAt(path);
  return (ext == std::string::npos ? path : path.substr(0, ext)) + ".$$$";
}

std::string PriorPathFor(const std::string& path) {
  const size_t ext = ExtensionAt(path);
  const std::string stem = ext == std::string::npos ? path : path.substr(0, ext);
  if (EndsWithIgnoringCase(stem, kPrior)) return {};
  return stem + kPrior + (ext == std::string::npos ? "" : path.substr(ext));
}

bool MakePriorBackup(const std::string& path) {
  const std::string prior = PriorPathFor(path);
  if (prior.empty()) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // A second name for the file rather than a rename, so that the drawing
  // never goes missing under its own name.
  ::unlink(prior.c_str());
  if (::link(path.c_str(), prior.c_str()) == 0) return true;
  return static_cast<bool>(vplat::CopyFile(path, prior, true));
}

namespace {

// The temporary file of a save, opened and locked; its name may already be
// taken by what a save killed before it finished left behind (no save holds
// its lock), which is removed, or by the file of a save under way, which
// refuses.
enum class TempTake { kTaken, kBusy, kFailed };

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

TempTake TakeSaveTemp(const std::string& temp, mode_t mode, int* fdOut, int* error) {
  // A few rounds: each retry follows a change another save made to the name
  // between two of our steps.
  for (int round = 0; round < 16; ++round) {
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    const bool made = fd >= 0;
    if (!made && errno == EEXIST) fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT && !made) continue;  // gone since: make it again
      if (errno == ELOOP) {
        // A symbolic link is no save's file: it goes, not what it names.
        if (::unlink(temp.c_str()) == 0) continue;
      }
      *error = errno;
      return TempTake::kFailed;
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      *error = S_ISDIR(held.st_mode) ? EISDIR : EINVAL;
      ::close(fd);
      return TempTake::kFailed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      *error = errno;
      ::close(fd);
      return *error == EWOULDBLOCK ? TempTake::kBusy : TempTake::kFailed;
    }
    // The lock counts only on the file the name still gives.
    struct stat named;
    if (::stat(temp.c_str(), &named) != 0 || !SameFile(named, held)) {
      ::close(fd);
      continue;
    }
    if (made) {
      *fdOut = fd;
      return TempTake::kTaken;
    }
    // Left by a save that did not finish: removed under its lock, so that a
    // save waiting for it starts over on a file of its own.
    ::unlink(temp.c_str());
    ::close(fd);
  }
  *error = EAGAIN;
  return TempTake::kBusy;
}

}  // namespace

namespace {

// A sink that makes nothing: a walk with it only checks the chain of
// records.
class CheckOnlySink final : public IWalkSink {
 public:
  void* OnRecord(const RecordRef&, void* current, uint32_t*, bool*) override { return current; }
};

// Whether the file reads as a drawing whose every record is whole.
bool ReadsWhole(const std::string& path) {
  DrawingData data;
  if (!ReadDrawingData(path, &data) || data.damaged) return false;
  CheckOnlySink sink;
  const WalkResult walk = WalkRecords(data.records.data(), data.records.size(), data.header.version, nullptr,
                                      sink, WalkPass::kRest);
  return !walk.damaged && walk.records > 0;
}

}  // namespace

std::string SettleLeftSaveTemp(const std::string& given) {
  std::string path = given;
  struct stat lst;
  if (::lstat(given.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    std::error_code ec;
    path = std::filesystem::weakly_canonical(given, ec).string();
    if (ec) return {};
  }
  const std::string temp = TempPathFor(path);
  const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat held = {};
  struct stat named = {};
  std::string kept;
  // Judged before the lock is taken (the reader refuses a file in use): a
  // save that takes the name in between removes this file, and the name
  // then gives another.
  const bool whole = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ReadsWhole(temp);
  // Only a file no save holds, and still the one under the name.
  if (S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::stat(temp.c_str(), &named) == 0 &&
      SameFile(named, held)) {
    if (whole) {
      // A save that was killed after its file was written and before the
      // rename: that file is the user's latest work. A second name keeps
      // it; one already taken (an earlier copy kept) is never replaced.
      const size_t ext = ExtensionAt(path);
      const std::string stem = ext == std::string::npos ? path : path.substr(0, ext);
      const std::string tail = ext == std::string::npos ? "" : path.substr(ext);
      for (int n = 1; n < 100 && kept.empty(); ++n) {
        const std::string name = stem + ".recovered" + (n == 1 ? "" : "-" + std::to_string(n)) + tail;
        if (::link(temp.c_str(), name.c_str()) == 0)
          kept = name;
        else if (errno != EEXIST)
          break;
      }
      if (!kept.empty()) {
        ::unlink(temp.c_str());
        SyncFolder(kept);
      }
    } else {
      ::unlink(temp.c_str());
    }
  }
  ::close(fd);
  return kept;
}

DiskStamp StampOf(const std::string& path) {
  DiskStamp s;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = static_cast<uint64_t>(st.st_size);
  s.modifiedNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

DrawingSaveFile::~DrawingSaveFile() { Abandon(); }

void DrawingSaveFile::Abandon() {
  if (!m_open) return;
  // Removed while its lock is held: no other save can have taken the name.
  ::unlink(m_temp.c_str());
  m_out.Close();
  m_open = false;
}

bool DrawingSaveFile::Fail(std::string text, std::string* message) {
  Abandon();
  *message = std::move(text);
  return false;
}

std::string DrawingSaveFile::WriteError(const vplat::Status& s) const {
  // The system's own words for the cause (a full disk, a read-only file
  // system), with the drawing and the file being written.
  if (s.SysError())
    return "Cannot save " + m_path + ": " + std::strerror(s.SysError()) + " (writing " + m_temp + ").";
  return "Cannot save " + m_path + ": " + s.Text() + " (writing " + m_temp + ").";
}

bool DrawingSaveFile::Open(const std::string& given, std::string* message) {
  Abandon();
  m_written = 0;
  // Saving through a symbolic link replaces the file it names, beside which
  // the temporary file and the backup go; replacing the link itself would
  // part the two names.
  m_path = given;
  struct stat lst;
  if (::lstat(given.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    std::error_code ec;
    const std::filesystem::path named = std::filesystem::weakly_canonical(given, ec);
    if (ec) {
      *message = "Cannot save " + given + ": " + ec.message();
      return false;
    }
    m_path = named.string();
  }
  m_temp = TempPathFor(m_path);
  struct stat st;
  m_exists = ::stat(m_path.c_str(), &st) == 0;
  if (m_exists && !S_ISREG(st.st_mode)) {
    *message = "Cannot save " + m_path + ": it is not a file.";
    return false;
  }
  // The temporary file's lock is held for the whole save (writing, the
  // backup, the replacement): two saves of one stem never share it.
  int fd = -1, error = 0;
  switch (TakeSaveTemp(m_temp, m_exists ? (st.st_mode & 0777) : 0666, &fd, &error)) {
    case TempTake::kTaken:
      break;
    case TempTake::kBusy:
      *message = "Cannot save " + m_path + ": another save of this drawing is under way (" + m_temp +
                 " is in use). Save again when it has finished.";
      return false;
    case TempTake::kFailed:
      *message = "Cannot save " + m_path + ": cannot create " + m_temp + ": " + std::strerror(error) + ".";
      return false;
  }
  m_out = vplat::File(fd);
  m_open = true;
  if (m_exists && ::fchmod(fd, st.st_mode & 07777) != 0)
    return Fail(WriteError(vplat::Status::FromErrno(errno, "chmod")), message);
  return true;
}

bool DrawingSaveFile::Write(const uint8_t* data, size_t size, std::string* message) {
  if (!m_open) return Fail("Cannot write " + m_temp + ": the file is not open", message);
  if (const vplat::Status s = m_out.Write(data, size); !s) return Fail(WriteError(s), message);
  m_written += size;
  return true;
}

bool DrawingSaveFile::WriteAndStore(const uint8_t* data, size_t size, std::string* message) {
  const uint64_t at = m_written;
  if (!Write(data, size, message)) return false;
  // Only a start: a failure to store shows at the flush of Commit.
  ::sync_file_range(m_out.Fd(), static_cast<off64_t>(at), static_cast<off64_t>(size), SYNC_FILE_RANGE_WRITE);
  return true;
}

bool DrawingSaveFile::Commit(bool backup, std::string* message) {
  if (!m_open) return Fail("Cannot write " + m_temp + ": the file is not open", message);
  if (const vplat::Status s = m_out.Sync(); !s) return Fail(WriteError(s), message);
  // The file stays open, and locked, until it has replaced the target.
  if (backup && m_exists) MakePriorBackup(m_path);
  if (::rename(m_temp.c_str(), m_path.c_str()) != 0) return Fail(Errno("Cannot replace", m_path), message);
  m_open = false;
  SyncFolder(m_path);
  // The file the rename made the drawing must hold what was written. It is
  // asked through the open file, not the name: a save of the same stem that
  // starts after the rename may already have replaced what the name gives.
  uint64_t size = 0;
  const bool whole = m_out.Size(&size) && size == m_written;
  m_out.Close();
  if (!whole) {
    *message = "The saved drawing " + m_path + " does not have the size written.";
    return false;
  }
  return true;
}

bool WriteDrawingBytes(const std::string& given, const std::vector<uint8_t>& bytes, bool backup,
                       std::string* message) {
  DrawingSaveFile file;
  return file.Open(given, message) && file.Write(bytes.data(), bytes.size(), message) &&
         file.Commit(backup, message);
}

}  // namespace veldb
