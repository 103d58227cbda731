/*
 * Finds the extension of a path's last part, dot included, and compares extensions without regard
 * to ASCII case.
 */
#include "tarnc/Ascii.h"
#include "tarnc/PlatFolders.h"

namespace vplat {

std::string_view FileExtension(std::string_view path) {
  size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  // A leading dot does not begin an extension: .profile has none, while a.tar.gz gives .gz.
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot);
}

bool ExtensionIs(std::string_view path, std::string_view ext) {
  std::string_view have = FileExtension(path);
  if (have.size() != ext.size()) return false;
  for (size_t i = 0; i < have.size(); ++i) {
    if (AsciiUpper(have[i]) != AsciiUpper(ext[i])) return false;
  }
  return true;
}

}  // namespace vplat
