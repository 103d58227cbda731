// Where plug-ins may be loaded from, and the checks a module passes first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tarnc/Export.h"
#include "tarnc/PlatStatus.h"

namespace xpmgr {

// The plug-in folders, real paths without a trailing '/': the folder
// "velmora" beside the core library's own file (which is <prefix>/lib/velmora
// when installed and the build tree's lib/velmora when run from there), or,
// when the library's file can't be found, the build tree's folder the
// library was built for. Folders that don't exist are left out.
TARNC_API std::vector<std::string> PluginFolders();

// Tests point the manager at folders of their own; an empty list goes back
// to the real ones. These two are exported for the manager's tests alone,
// which share the library with the plug-ins they load.
TARNC_API void SetPluginFoldersForTest(std::vector<std::string> folders);

// The file a plug-in path names, as a real path: a bare name (svc::IsBareName,
// never expanded as a path: it means the plug-in folder whatever the current
// folder) is looked up in
// the plug-in folders, in their order; any other path must end in ".xp".
// Either way the file, followed through any link, must lie directly in a
// plug-in folder. The text of a refusal says why.
vplat::Status ResolvePlugin(const std::string& path, std::string* resolved);

// ResolvePlugin, then the module checks (vplat::CheckModuleFile) on the
// file it found: the one gate of every module that is loaded.
vplat::Status CheckPlugin(const std::string& path, std::string* resolved);

}  // namespace xpmgr
