// The folders behind the system's named paths, from the XDG conventions and
// the location of the running program.
#pragma once

#include <string>

#include "tarnc/Export.h"

namespace vplat {

// What the folders are derived from; tests give their own.
struct FolderEnv {
  std::string home;         // $HOME, else the home folder of the user's account
  std::string configHome;   // $XDG_CONFIG_HOME (used only when absolute)
  std::string dataHome;     // $XDG_DATA_HOME (used only when absolute)
  std::string programFile;  // the running program (/proc/self/exe)
};

TARNC_API FolderEnv ProcessFolderEnv();

struct NamedFolders {
  std::string appData;         // <prefix>/share/velmora, or <build>/resources
  std::string rscPath;         // appData/rsc
  std::string userAppData;     // $XDG_CONFIG_HOME/velmora
  std::string documents;       // the XDG documents folder/Velmora
  std::string desktop;         // the XDG desktop folder
  std::string startMenu;       // $XDG_DATA_HOME/applications
  std::string fonts;           // $XDG_DATA_HOME/fonts
  std::string home;            // $HOME
  std::string appPath;         // the folder of the program file
  std::string logicalPgmPath;  // the same
  std::string programFile;     // the program file itself
  std::string installedAt;     // the installation prefix (or the build tree)
  std::string installTo;       // the same
  bool buildTree = false;      // running from a build tree
};

// Folders have no trailing '/'. The documents and desktop folders come from
// "user-dirs.dirs" in the configuration folder when it names them.
TARNC_API NamedFolders ResolveNamedFolders(const FolderEnv& env);

}  // namespace vplat
