// Files by path and by handle.
#include "services/system/SysTextImpl.h"
#include "services/system/SystemMImpl.h"
#include "services/text/SvcTextImpl.h"

namespace {

// A handle is the descriptor number itself in a pointer's clothes. Widening through intptr_t keeps
// -1, the answer of a failed open, equal to -1.
void* FileHandle(int32_t fd) { return reinterpret_cast<void*>(static_cast<intptr_t>(fd)); }

// Works on a handle's file without taking it over.
class Borrowed {
 public:
  // The range is checked before narrowing, because a cut value could name a different open file:
  // 0x100000003 would become 3.
  explicit Borrowed(intptr_t file)
      : m_file(file >= 0 && file <= INT32_MAX ? static_cast<int32_t>(file) : -1) {}
  // Without Detach the member's destructor would close the caller's file after each read, write or
  // seek.
  ~Borrowed() { m_file.Detach(); }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  vplat::File* operator->() { return &m_file; }
  bool Ok() const { return m_file.IsOpen(); }

 private:
  vplat::File m_file;
};

// The file a path names: the path itself, or, with wildcards in its last
// part, the first entry in name order that they match. Names keep their case
// as on disk; "*.*" names every entry, dotted or not. Empty when none.
std::string FirstMatch(const char16_t* path) {
  const std::string os = sys::OsPath(path);
  const size_t slash = os.find_last_of('/');
  // A slash at position 0 is kept, so "/a*" searches "/" and not the empty folder that stands for
  // a bare name.
  const std::string folder = slash == std::string::npos ? "" : os.substr(0, slash == 0 ? 1 : slash);
  std::u16string last = sys::Wide(slash == std::string::npos ? os : os.substr(slash + 1));
  if (svc::HasWildcard(sys::Wide(folder).c_str())) return {};  // wildcards only in the last part
  if (!svc::HasWildcard(last.c_str())) return vplat::PathExists(os) ? os : std::string();
  if (last == u"*.*") last.assign(1, u'*');
  std::vector<vplat::FolderEntry> entries;
  if (!vplat::ListFolder(folder, &entries)) return {};
  for (const vplat::FolderEntry& e : entries) {
    if (!svc::MatchWildKeepCase(last.c_str(), sys::Wide(e.name).c_str())) continue;
    if (folder.empty()) return e.name;
    return folder.back() == '/' ? folder + e.name : folder + "/" + e.name;
  }
  return {};
}

}  // namespace

void* CSystemM::OnFileExists(const char16_t* path) { return RtnBool(path && !FirstMatch(path).empty()); }

// The path is used as it stands and doesn't go through FirstMatch, so a pattern never deletes the
// first file it would match.
void* CSystemM::OnDeleteFile(const char16_t* path) {
  return RtnBool(path && vplat::DeleteFile(sys::OsPath(path)).Ok());
}

// Zero answers an empty file as well as a missing one; OnFileExists tells them apart.
void* CSystemM::OnGetFileSize(const char16_t* path) {
  vplat::FileInfo info;
  const std::string found = path ? FirstMatch(path) : std::string();
  if (found.empty() || !vplat::GetFileInfo(found, &info)) {
    return RtnU32(0);
  }
  return RtnU32(static_cast<uint32_t>(info.size));
}

void* CSystemM::OnIsReadOnly(const char16_t* path) {
  // A null path counts as read-only.
  return RtnBool(!path || vplat::IsReadOnly(sys::OsPath(path)));
}

void* CSystemM::OnOpenFile(const char16_t* path, uint32_t flags) {
  vplat::File file;
  if (!path || !file.Open(sys::OsPath(path), flags | vplat::kOpenNotShared)) return FileHandle(-1);
  // Detach hands the open file to the caller, who must give it back through OnCloseFile. Otherwise
  // it would be closed on return.
  return FileHandle(file.Detach());
}

void* CSystemM::OnReadFile(const MSGS_SysFileIO* r) {
  // Zero stands alike for a bad request, a failed read and nothing read.
  if (!r || !r->buffer || r->count <= 0) return RtnU32(0);
  Borrowed file(r->file);
  size_t done = 0;
  if (!file.Ok() || !file->Read(r->buffer, static_cast<size_t>(r->count), &done)) return RtnU32(0);
  return RtnU32(static_cast<uint32_t>(done));
}

void* CSystemM::OnWriteFile(const MSGS_SysFileIO* r) {
  // A null buffer is accepted only together with a count of zero.
  if (!r || r->count < 0 || (!r->buffer && r->count > 0)) return RtnBool(false);
  Borrowed file(r->file);
  return RtnBool(file.Ok() && file->Write(r->buffer, static_cast<size_t>(r->count)).Ok());
}

void* CSystemM::OnSeekFile(const MSGS_SysSeekFile* r) {
  if (!r) return RtnBool(false);
  // Any origin other than 1 or 2 means the beginning of the file.
  const vplat::SeekOrigin origin = r->origin == 1   ? vplat::SeekOrigin::kCurrent
                                   : r->origin == 2 ? vplat::SeekOrigin::kEnd
                                                    : vplat::SeekOrigin::kBegin;
  Borrowed file(r->file);
  return RtnBool(file.Ok() && file->Seek(r->offset, origin).Ok());
}

void* CSystemM::OnCloseFile(intptr_t file) {
  // The object takes over the descriptor and closes it as it goes out of scope at the end of this
  // statement. The -1 of a failed open is passed over.
  if (file >= 0 && file <= INT32_MAX) vplat::File closing(static_cast<int32_t>(file));
  return IM_RTN_NOTHING;
}

void* CSystemM::OnGetFileTime(const MSGS_SysFileTime* r) {
  int64_t ticks = 0;
  // The caller's time is written only on success.
  if (!r || !r->path || !r->time || !vplat::GetFileTime(sys::OsPath(r->path), &ticks)) return RtnBool(false);
  *r->time = ticks;
  return RtnBool(true);
}

void* CSystemM::OnSetFileTime(const MSGS_SysFileTime* r) {
  // Here time is the input, whereas OnGetFileTime fills it through the same struct.
  if (!r || !r->path || !r->time) return RtnBool(false);
  return RtnBool(vplat::SetFileTime(sys::OsPath(r->path), *r->time).Ok());
}

void* CSystemM::OnMoveFile(const MSGS_SysMoveFile* r) {
  if (!r || !r->from || !r->to) return RtnBool(false);
  return RtnBool(vplat::MoveFile(sys::OsPath(r->from), sys::OsPath(r->to), false).Ok());
}
