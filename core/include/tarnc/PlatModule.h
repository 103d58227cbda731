// Loadable modules (the plug-ins).
#pragma once

#include <string>
#include <vector>

#include "tarnc/Export.h"
#include "tarnc/PlatStatus.h"

namespace vplat {

// A module loaded with dlopen. Open refuses what CheckModuleFile refuses.
class TARNC_API Module {
 public:
  Module() = default;
  ~Module() { Close(); }
  Module(Module&& other) noexcept;
  Module& operator=(Module&& other) noexcept;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  Status Open(const std::string& path);
  bool IsOpen() const { return m_handle != nullptr; }
  void* Handle() const { return m_handle; }
  void* Detach();                        // the caller closes the handle with CloseModule
  void* Symbol(const char* name) const;  // null when missing
  void Close();

 private:
  void* m_handle = nullptr;
};

TARNC_API void CloseModule(void* handle);

// A module is refused when it is not a regular file, when the file that
// holds its code (through any link) belongs to neither root nor the user
// running the program, or when that file or any folder above it up to the
// root (or above the name given) is writable by group or others: anyone
// else could swap the code in. The text gives the reason.
TARNC_API Status CheckModuleFile(const std::string& path);

// The full paths of the regular files "*.xp" in the folder (extension
// without regard to case), sorted by name.
TARNC_API Status ListModules(const std::string& folder, std::vector<std::string>* paths);

}  // namespace vplat
