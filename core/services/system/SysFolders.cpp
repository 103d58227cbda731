// Folders, the folder walk, drives and temporary files.
#include <unistd.h>

#include <cerrno>

#include "services/system/SysTextImpl.h"
#include "services/system/SystemMImpl.h"

namespace {

// The current directory of MSG_SysGetCurDir, valid until its next call.
char16_t g_curDir[SYS_MAX_PATH];

constexpr char kTempPrefix[] = "TAR";

// The walk's own flags of an entry, from the platform's attributes.
uint32_t EntryFlags(uint32_t attributes) {
  uint32_t flags = 0;
  if (attributes & vplat::kAttrSystem) flags |= SYS_ENUM_SYSTEM;
  if (attributes & vplat::kAttrHidden) flags |= SYS_ENUM_HIDDEN;
  if (attributes & vplat::kAttrReadOnly) flags |= SYS_ENUM_READONLY;
  return flags;
}

void WalkFolder(const MSGS_SysEnumFiles& r, const std::u16string& folder, int32_t depth) {
  std::vector<vplat::FolderEntry> entries;
  if (!vplat::ListFolder(sys::OsPath(folder.c_str()), &entries)) return;
  for (const vplat::FolderEntry& e : entries) {
    const std::u16string name = sys::Wide(e.name);
    const std::u16string path = folder + name;
    MSGS_SysOnFile item{path.c_str(), EntryFlags(e.attributes), depth};
    if (!e.IsFolder()) {
      if (!sys::MatchAny(r.masks, name)) continue;
      item.flags |= SYS_ENUM_FILE;
      r.receiver->Msg(r.msg, MpPtr(&item));
      continue;
    }
    item.flags |= SYS_ENUM_FOLDER;
    r.receiver->Msg(r.msg, MpPtr(&item));
    // A linked folder is reported but not entered: a link to a folder above
    // would make the walk endless.
    if (r.recurse && !(e.attributes & vplat::kAttrLink)) WalkFolder(r, path + u"/", depth + 1);
    item.flags = (item.flags & ~SYS_ENUM_FOLDER) | SYS_ENUM_LEAVE;
    r.receiver->Msg(r.msg, MpPtr(&item));
  }
}

}  // namespace

void* CSystemM::OnTempFileName(char16_t* out) {
  std::string path;
  if (!out || !vplat::MakeTempFile("", kTempPrefix, &path)) return RtnBool(false);
  if (!sys::CopyOut(out, SYS_MAX_PATH, sys::Wide(path))) {
    vplat::DeleteFile(path);
    return RtnBool(false);
  }
  return RtnBool(true);
}

void* CSystemM::OnGetCurDir() {
  char buffer[SYS_MAX_PATH * 4];
  // A directory too long for the buffer answers an empty text.
  if (!::getcwd(buffer, sizeof buffer) || !sys::CopyOut(g_curDir, SYS_MAX_PATH, sys::Wide(buffer))) {
    g_curDir[0] = 0;
  }
  return g_curDir;
}

void* CSystemM::OnSetCurDir(const char16_t* folder) {
  return RtnBool(folder && *folder && ::chdir(sys::OsPath(folder).c_str()) == 0);
}

void* CSystemM::OnMakeDir(const char16_t* folder) {
  return RtnBool(folder && *folder && vplat::MakeFolder(sys::OsPath(folder), false).Ok());
}

void* CSystemM::OnRemoveDir(const char16_t* folder) {
  return RtnBool(folder && *folder && vplat::RemoveFolder(sys::OsPath(folder)).Ok());
}

void* CSystemM::OnEnumFiles(const MSGS_SysEnumFiles* r) {
  if (!r) return RtnInt(0);
  if (r->receiver && r->folder) {
    std::u16string folder = sys::ExpandPath(r->folder);
    for (char16_t& c : folder)
      if (c == u'\\') c = u'/';
    if (!folder.empty() && folder.back() != u'/') folder += u'/';
    if (!folder.empty()) WalkFolder(*r, folder, r->depth);
  }
  return RtnInt(r->depth);
}

void* CSystemM::OnIsDir(const char16_t* path) {
  return RtnBool(path && *path && vplat::IsFolder(sys::OsPath(path)));
}

void* CSystemM::OnEnumDrives(IMObject* receiver) {
  if (!receiver) return RtnBool(false);
  // One file system tree: its root is the one fixed drive.
  MSGS_SysOnDrive drive{u"/", SYS_DRIVE_FIXED};
  receiver->Msg(MSG_SysOnDrive, MpPtr(&drive));
  return RtnBool(true);
}
