// Deleting a folder tree: a walk that reports every entry to the services
// object (MSG_SvcDeleteTreeItem), files when met and folders after their
// contents. Symbolic links are entries like files: removed, never followed,
// so nothing outside the tree is touched.
#include <string>
#include <vector>

#include "services/svc/Services.h"
#include "services/svc/SvcFiles.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/PlatFolders.h"
#include "tarnc/Utf.h"

namespace {

// The UTF-16 form of a name from the file system; false when it is not UTF-8.
bool WidePath(const std::string& os, std::u16string* out) {
  out->assign(os.size() + 1, u'\0');
  const auto* src = reinterpret_cast<const uint8_t*>(os.data());
  char16_t* dst = out->data();
  if (Utf8ToUtf16(&src, src + os.size(), &dst, out->data() + out->size()) != UTF_OK) return false;
  out->resize(static_cast<size_t>(dst - out->data()));
  return true;
}

// Deletes one entry by its file-system name.
void DeleteEntry(const std::string& os, int32_t flags) {
  if (flags & SVC_TREE_FOLDER_DONE)
    vplat::RemoveFolder(os);
  else if (flags & SVC_TREE_FILE)
    vplat::DeleteFile(os);
}

void Report(IServices* svc, const std::string& os, int32_t flags, int32_t depth) {
  std::u16string wide;
  if (WidePath(os, &wide))
    svc->SvcDeleteTreeItem(wide.c_str(), flags, depth);
  else
    DeleteEntry(os, flags);  // a name the messages cannot carry
}

void Walk(IServices* svc, const std::string& folder, int32_t depth) {
  std::vector<vplat::FolderEntry> entries;
  if (!vplat::ListFolder(folder, "", &entries)) return;
  for (const vplat::FolderEntry& e : entries) {
    std::string path = folder == "/" ? "/" + e.name : folder + "/" + e.name;
    bool folderEntry = (e.attributes & vplat::kAttrFolder) && !(e.attributes & vplat::kAttrLink);
    if (folderEntry) {
      Walk(svc, path, depth + 1);
      Report(svc, path, SVC_TREE_FOLDER_DONE, depth);
    } else {
      Report(svc, path, SVC_TREE_FILE, depth);
    }
  }
}

}  // namespace

void* CServices::OnDeleteTree(const char16_t* folder) {
  std::string os;
  vplat::FileInfo info;
  if (!svc::OsFilePath(folder, &os, this) || !vplat::GetFileInfo(os, &info)) return RtnU32(1);
  if ((info.attributes & vplat::kAttrFolder) && !(info.attributes & vplat::kAttrLink)) {
    Walk(this, os, 0);
    vplat::RemoveFolder(os);
  }
  return RtnU32(1);
}

void* CServices::OnDeleteTreeItem(MSGS_SvcDeleteTreeItem* r) {
  // The walk reports full paths; they are used as they stand.
  std::string os;
  if (r && svc::OsPath(r->path, &os)) DeleteEntry(os, r->flags);
  return RtnU32(1);
}
