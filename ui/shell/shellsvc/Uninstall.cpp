// The uninstall manifest: one section per installed product in
// "%AppData/uninstall.ini", with its display name and the command that
// removes it.
#include "shell/shellsvc/IniLinesImpl.h"
#include "shell/shellsvc/ShellSvcImpl.h"
#include "tarnc/PlatFiles.h"

namespace shellsvc {

vplat::Status RegisterUninstall(const std::string& folder, const MSGS_WMgrUninstall* r, bool add) {
  if (!r || !r->name || (add && !r->command))
    return vplat::Status(vplat::Err::kInvalidArgument, "uninstall entry: missing name or command");
  const std::string name = Utf8(r->name);
  const std::string command = Utf8(r->command);
  // A bracket would end the section header early; a line break would add lines.
  if (name.empty() || HasControlChar(name) || name.find_first_of("[]") != std::string::npos ||
      HasControlChar(command))
    return vplat::Status(vplat::Err::kInvalidArgument,
                         "uninstall entry \"" + name + "\": bad name or command");
  if (folder.empty())
    return vplat::Status(vplat::Err::kNotFound, "uninstall entry: the data folder is unknown");
  const std::string path = folder + "/uninstall.ini";

  IniLines ini;
  if (vplat::Status st = ini.Load(path); !st) return st;
  if (add) {
    ini.Set(name, "DisplayName", name);
    ini.Set(name, "UninstallString", command);
  } else {
    bool a = ini.Remove(name, "DisplayName");
    bool b = ini.Remove(name, "UninstallString");
    if (!a && !b) return {};
    if (ini.Empty()) {
      vplat::Status st = vplat::DeleteFile(path);
      return st.Code() == vplat::Err::kNotFound ? vplat::Status() : st;
    }
  }
  std::string text = ini.Text();
  return vplat::SaveFile(path, text.data(), text.size());
}

}  // namespace shellsvc
