// Folders, wildcard matching and temporary files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tarnc/Export.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/PlatStatus.h"

namespace vplat {

// Makes the folder; with parents, also every missing folder above it, and
// an existing folder is success.
TARNC_API Status MakeFolder(const std::string& path, bool parents, uint32_t mode = 0777);
// Removes an empty folder.
TARNC_API Status RemoveFolder(const std::string& path);
// Removes the folder and everything below it. Symbolic links are removed,
// never followed. Goes on past entries that cannot be removed and then
// answers the first failure.
TARNC_API Status DeleteTree(const std::string& path);

struct TARNC_API FolderEntry {
  std::string name;
  uint32_t attributes = 0;  // FileAttr bits
  uint64_t size = 0;
  int64_t writeTime = 0;  // 100-ns ticks since 1601 UTC
  bool IsFolder() const;
};

// The entries of a folder, "." and ".." left out, sorted by name. Wildcard
// matching is the services' (one matcher, over UTF-16), not the platform's.
TARNC_API Status ListFolder(const std::string& folder, std::vector<FolderEntry>* entries);

// The extension of the file-name part, with its '.'; empty when none.
TARNC_API std::string_view FileExtension(std::string_view path);
// File types are looked up by extension without regard to ASCII case.
TARNC_API bool ExtensionIs(std::string_view path, std::string_view ext);

// $TMPDIR when it names a folder, else /tmp.
TARNC_API std::string TempFolder();
// Makes a new empty file "<folder>/<prefix>XXXXXX.tmp" (mode 0600) and
// answers its path. An empty folder means TempFolder().
TARNC_API Status MakeTempFile(const std::string& folder, std::string_view prefix, std::string* path);

}  // namespace vplat
