// Where plug-ins may be loaded from, and the checks a module passes first.
#pragma once

#include <string>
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

// The file a plug-in path names, as a real path: a name without '/' is looked
// up in the plug-in folders, in their order; any other path must lie directly
// in one of them and end in ".xp". The text of a refusal says why.
vplat::Status ResolvePlugin(const std::string& path, std::string* resolved);

}  // namespace xpmgr
