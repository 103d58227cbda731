// Where plug-ins may be loaded from, and the checks a module passes first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tarnc/PlatStatus.h"

// The two functions below keep default visibility in the objects, but the
// shipped library's version script makes them local (cmake/tarnc.map): only
// the plug-in manager's test build of the library (libtarnc.so in
// lib/testhooks, made from the same objects) exports them, for its tests,
// which share the library with the plug-ins they load.
#define XPMGR_TEST_HOOK __attribute__((visibility("default")))

namespace xpmgr {

// The plug-in folders, real paths without a trailing '/': the folder
// "velmora" beside the core library's own file (which is <prefix>/lib/velmora
// when installed and the build tree's lib/velmora when run from there), or,
// when the library's file can't be found, the build tree's folder the
// library was built for. Folders that don't exist are left out.
XPMGR_TEST_HOOK std::vector<std::string> PluginFolders();

// Tests point the manager at folders of their own; an empty list goes back
// to the real ones.
XPMGR_TEST_HOOK void SetPluginFoldersForTest(std::vector<std::string> folders);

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
