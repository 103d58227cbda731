// Deleting a folder tree. The walk goes by open folders (the platform
// layer's tree deletion), never by path strings: a sub-folder swapped for a
// link while the walk runs cannot lead it outside the tree. Symbolic links
// are entries like files: removed, never followed.
#include <string>

#include "services/svc/ServicesImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/PlatFolders.h"

namespace {

// Deletes one entry by its file-system name.
void DeleteEntry(const std::string& os, int32_t flags) {
  if (flags & SVC_TREE_FOLDER_DONE)
    vplat::RemoveFolder(os);
  else if (flags & SVC_TREE_FILE)
    vplat::DeleteFile(os);
}

}  // namespace

// 1 when nothing of the tree is left (a tree that is not there counts);
// 0 when something stayed, and for a path that names no folder.
void* CServices::OnDeleteTree(const char16_t* folder) {
  std::string os;
  if (!svc::OsFilePath(folder, &os, this)) return RtnU32(0);
  const vplat::Status st = vplat::DeleteTree(os);
  return RtnU32(st.Ok() || st.Code() == vplat::Err::kNotFound ? 1 : 0);
}

void* CServices::OnDeleteTreeItem(MSGS_SvcDeleteTreeItem* r) {
  // The path is used as it stands.
  std::string os;
  if (r && svc::OsPath(r->path, &os)) DeleteEntry(os, r->flags);
  return RtnU32(1);
}
