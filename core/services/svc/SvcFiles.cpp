// Whole files: path expansion for file operations, reading into a file
// block, and the atomic save.
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "object/StrAllocImpl.h"
#include "services/svc/PathImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/Utf.h"

namespace svc {

bool ExpandFilePath(const char16_t* path, char16_t* out, IMObject* by) {
  out[0] = 0;
  if (!path || !*path) return false;
  IMObject* services = by ? by : GPObj(hServices);
  MSGS_SvcExpandPath r{out, path};
  if (!services || !services->Msg(MSG_SvcExpandPath, MpPtr(&r))) ExpandPath(out, SVC_MAX_PATH, path, nullptr);
  return out[0] != 0;
}

bool OsPath(const char16_t* path, std::string* out) {
  out->clear();
  if (!path || !*path) return false;
  uint32_t n = StrLen(path);
  for (uint32_t i = 0; i < n; ++i) {
    char16_t c = path[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == n || path[i + 1] < 0xDC00 || path[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  out->resize(static_cast<size_t>(n) * 3);
  const char16_t* src = path;
  auto* dst = reinterpret_cast<uint8_t*>(out->data());
  if (Utf16ToUtf8(&src, path + n, &dst, dst + out->size()) != UTF_OK) {
    out->clear();
    return false;
  }
  out->resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(out->data())));
  return true;
}

bool OsFilePath(const char16_t* path, std::string* out, IMObject* by) {
  char16_t full[SVC_MAX_PATH];
  if (!ExpandFilePath(path, full, by)) {
    out->clear();
    return false;
  }
  return OsPath(full, out);
}

uint32_t FileSize(const char16_t* path, IMObject* by) {
  std::string os;
  vplat::FileInfo info;
  if (!OsFilePath(path, &os, by) || !vplat::GetFileInfo(os, &info)) return 0;
  if (info.attributes & (vplat::kAttrFolder | vplat::kAttrSystem)) return 0;
  return static_cast<uint32_t>(info.size);
}

bool IsEmptyFile(const char16_t* path, IMObject* by) {
  std::string os;
  vplat::File f;
  uint64_t size = 0;
  return OsFilePath(path, &os, by) && f.Open(os, vplat::kOpenRead) && f.Size(&size) && size == 0;
}

bool ReadFile(const char16_t* path, uint8_t** data, uint32_t* size, IMObject* by) {
  *data = nullptr;
  std::string os;
  if (!OsFilePath(path, &os, by)) return false;
  vplat::File f;
  uint64_t n = 0;
  if (!f.Open(os, vplat::kOpenRead) || !f.Size(&n)) return false;
  // The size travels as 32 bits; a file that does not fit is refused, not cut.
  if (n == 0 || n > UINT32_MAX - kFileBlockPad) return false;
  auto* block = static_cast<uint8_t*>(StrMemAlloc(n + kFileBlockPad));
  if (!block) return false;
  size_t got = 0;
  if (!f.Read(block, n, &got) || got != n) {
    StrMemFree(block);
    return false;
  }
  std::memset(block + n, 0, kFileBlockPad);
  *data = block;
  *size = static_cast<uint32_t>(n);
  return true;
}

void FreeFileBlock(void* block) { StrMemFree(block); }

namespace {

// Whether the file lies in the user's own data folder, whose files
// (settings, accounts, keys) are nobody else's business. The folders are
// compared as folders (device and inode of the file's resolved folder and of
// each one above it), so that another spelling of the same folder counts.
bool InUserData(const std::string& os, IMObject* by) {
  char16_t folder[SVC_MAX_PATH];
  std::string userOs;
  struct stat user;
  if (!ExpandFilePath(u"%UserAppData", folder, by) || !OsPath(folder, &userOs) ||
      ::stat(userOs.c_str(), &user) != 0)
    return false;
  const size_t slash = os.find_last_of('/');
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : os.substr(0, slash);
  char resolved[PATH_MAX];
  if (!::realpath(parent.c_str(), resolved)) return false;
  std::string dir = resolved;
  for (;;) {
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0 && st.st_dev == user.st_dev && st.st_ino == user.st_ino) return true;
    if (dir == "/") return false;
    const size_t up = dir.find_last_of('/');
    dir = up == 0 ? "/" : dir.substr(0, up);
  }
}

}  // namespace

bool WriteFile(const char16_t* path, const void* data, uint32_t size, IMObject* by,
               const vplat::SaveOptions& options) {
  char16_t full[SVC_MAX_PATH];
  std::string os;
  if (!ExpandFilePath(path, full, by) || !OsPath(full, &os) || (size && !data)) return false;
  vplat::SaveOptions chosen = options;
  // The user's files are written as files of their own: a link planted in
  // one's place is replaced, not written through.
  if (InUserData(os, by)) {
    if (chosen.newMode < 0) chosen.newMode = 0600;
    chosen.replaceLink = true;
  }
  return vplat::SaveFile(os, data, size, chosen).Ok();
}

bool CopyFile(const char16_t* from, const char16_t* to, IMObject* by) {
  uint8_t* block = nullptr;
  uint32_t size = 0;
  if (!ReadFile(from, &block, &size, by)) return false;
  bool ok = WriteFile(to, block, size, by);
  FreeFileBlock(block);
  return ok;
}

}  // namespace svc
