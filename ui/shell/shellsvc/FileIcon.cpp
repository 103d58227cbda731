// File icons: the file's MIME type from the shared-mime-info globs, its
// icon from the freedesktop icon themes at the standard icon size, or a
// built-in generic page or folder.
#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>

#include "shell/shellsvc/ShellSvcImpl.h"
#include "tarnc/Ascii.h"
#include "tarnc/Image.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/PlatFolders.h"

namespace shellsvc {
namespace {

// Bounds each read of the MIME tables to 4 * 1048576 = 4194304 bytes. A table that cannot be read
// is passed over and the next data folder is tried.
constexpr uint64_t kMaxGlobsFile = 4u << 20;
// Tried in this order inside each data folder, so an earlier folder outranks an earlier theme.
constexpr const char* kThemes[] = {"hicolor", "Adwaita"};

// The data folders in the order of preference: the user's, then the system's.
std::vector<std::string> DataFolders() {
  std::vector<std::string> out;
  if (std::string home = DataHome(); !home.empty()) out.push_back(home);
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  // An empty variable counts the same as an unset one.
  std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  while (!list.empty()) {
    size_t colon = list.find(':');
    std::string_view d = list.substr(0, colon);
    // Empty and relative entries are dropped: "/a::b:/c" yields "/a" and "/c".
    if (!d.empty() && d[0] == '/') out.emplace_back(d);
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// The MIME type whose glob in "globs2" (weight:type:glob[:flags]) matches
// the name with the highest weight, then the longest glob.
std::string MimeTypeOf(const std::vector<std::string>& folders, const std::string& name) {
  std::string best;
  // Starts below zero so that a glob of weight 0 can still win.
  int bestWeight = -1;
  size_t bestLen = 0;
  const std::string lower = Lower(name);
  for (const std::string& dir : folders) {
    std::vector<uint8_t> data;
    if (!vplat::ReadWholeFile(dir + "/mime/globs2", &data, kMaxGlobsFile)) continue;
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    while (!text.empty()) {
      size_t nl = text.find('\n');
      std::string_view line = text.substr(0, nl);
      // The text moves on before the line is examined, so each continue below goes to the next
      // line instead of repeating this one.
      text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
      if (line.empty() || line[0] == '#') continue;
      size_t c1 = line.find(':');
      // Without a first colon c2 takes over npos, and the next test rejects the line.
      size_t c2 = c1 == std::string_view::npos ? c1 : line.find(':', c1 + 1);
      if (c2 == std::string_view::npos) continue;
      std::string_view rest = line.substr(c2 + 1);
      size_t c3 = rest.find(':');
      // Looks through everything after the glob for the "cs" flag. With it, "*.C" matches "main.C"
      // but not "main.c"; without it, both glob and name are lowered before the match.
      const bool caseSensitive =
          c3 != std::string_view::npos && rest.substr(c3).find("cs") != std::string_view::npos;
      std::string glob(rest.substr(0, c3));
      int weight = std::atoi(std::string(line.substr(0, c1)).c_str());
      // Globs that could not win are skipped before the costlier match. At equal weight "*.tar.gz"
      // with 8 characters beats "*.gz" with 4, and on a full tie the earlier line stays.
      if (glob.empty() || weight < bestWeight || (weight == bestWeight && glob.size() <= bestLen)) continue;
      const std::string& subject = caseSensitive ? name : lower;
      if (!caseSensitive) glob = Lower(glob);
      if (::fnmatch(glob.c_str(), subject.c_str(), 0) != 0) continue;
      best = std::string(line.substr(c1 + 1, c2 - c1 - 1));
      bestWeight = weight;
      bestLen = glob.size();
    }
    // The user's own types come first; a match there ends the search.
    if (!best.empty()) break;
  }
  return best;
}

std::string GenericIconName(const std::vector<std::string>& folders, const std::string& mime) {
  for (const std::string& dir : folders) {
    std::vector<uint8_t> data;
    if (!vplat::ReadWholeFile(dir + "/mime/generic-icons", &data, kMaxGlobsFile)) continue;
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // The colon is part of the key, so "text/x-c" does not stop at the line of "text/x-c++".
    const std::string key = mime + ":";
    for (size_t at = 0; (at = text.find(key, at)) != std::string_view::npos; at += key.size()) {
      // A hit counts only at the start of a line; one in the middle would be the tail of some
      // other text.
      if (at != 0 && text[at - 1] != '\n') continue;
      std::string_view icon = text.substr(at + key.size());
      return std::string(icon.substr(0, icon.find('\n')));
    }
  }
  // With no entry in the tables the name comes from the major type: "image/png" gives
  // "image-x-generic".
  return mime.substr(0, mime.find('/')) + "-x-generic";
}

// The icon file of a name: <data>/icons/<theme>/32x32/<context>/<name>.png.
std::string FindIconFile(const std::vector<std::string>& folders, const std::string& name) {
  // The name must stay a single path component, so one with a slash finds nothing.
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const std::string size = std::to_string(WMGR_ICON_SIZE) + "x" + std::to_string(WMGR_ICON_SIZE);
  for (const std::string& dir : folders) {
    for (const char* theme : kThemes) {
      const std::string base = dir + "/icons/" + theme + "/" + size;
      std::vector<vplat::FolderEntry> contexts;
      if (!vplat::ListFolder(base, &contexts)) continue;
      // The context that holds an icon is not known from its name, so each subfolder is tried and
      // the first with a matching file wins.
      for (const vplat::FolderEntry& e : contexts) {
        const std::string file = base + "/" + e.name + "/" + name + ".png";
        if (e.IsFolder() && vplat::PathExists(file)) return file;
      }
    }
  }
  return {};
}

}  // namespace

IImage* GenericIcon(bool folder) {
  constexpr int32_t n = WMGR_ICON_SIZE;
  IImage* image = MakeImage(n, n);
  IMGRASTER* r = image ? image->ImgGetRaster() : nullptr;
  if (!r) {
    if (image) image->Release();
    return nullptr;
  }
  // Rows are given top first here and stored bottom first.
  auto put = [&](int32_t x, int32_t y, uint32_t c) { r->pixels[static_cast<size_t>(n - 1 - y) * n + x] = c; };
  // Clears the whole image to zero alpha first, since the shapes below leave pixels around them
  // unset.
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) put(x, y, 0);
  const uint32_t edge = 0xFF606060u;
  if (folder) {
    const uint32_t fill = 0xFFE8C060u;
    for (int32_t y = 6; y < 28; ++y)
      for (int32_t x = 2; x < 30; ++x) put(x, y, (y == 6 || y == 27 || x == 2 || x == 29) ? edge : fill);
    // The tab covers rows 3 to 5 and columns 2 to 13. It needs no lower border because it rests on
    // the body's top edge at row 6.
    for (int32_t y = 3; y < 6; ++y)
      for (int32_t x = 2; x < 14; ++x) put(x, y, (y == 3 || x == 2 || x == 13) ? edge : fill);
  } else {
    const uint32_t fill = 0xFFFFFFFFu;
    for (int32_t y = 2; y < 30; ++y)
      for (int32_t x = 6; x < 26; ++x) {
        // The cut moves right by one column per row: row 2 keeps columns up to 18, row 8 up to 24,
        // and from row 9 the full width remains. Pixels exactly on the diagonal are drawn as
        // border.
        if (x - 18 > y - 2) continue;  // the folded corner
        bool border = y == 29 || x == 6 || x == 25 || y == 2 || x - 18 == y - 2;
        put(x, y, border ? edge : fill);
      }
  }
  return image;
}

// A missing path or file gives null. For an existing one the icon names are tried from the most
// specific to the most general, and the built-in picture is the last resort.
IImage* FileIcon(const char16_t* path) {
  if (!path || !path[0]) return nullptr;
  const std::string file = Utf8(path);
  if (!vplat::PathExists(file)) return nullptr;
  const bool folder = vplat::IsFolder(file);
  const std::vector<std::string> folders = DataFolders();
  std::vector<std::string> names;
  if (folder) {
    names = {"inode-directory", "folder"};
  } else {
    const size_t slash = file.rfind('/');
    // Globs describe file names, so the folders in front are cut off.
    const std::string mime = MimeTypeOf(folders, slash == std::string::npos ? file : file.substr(slash + 1));
    if (!mime.empty()) {
      std::string icon = mime;
      // Icon names use '-' where MIME types have '/': "image/png" becomes "image-png".
      std::replace(icon.begin(), icon.end(), '/', '-');
      names = {icon, GenericIconName(folders, mime)};
    }
  }
  for (const std::string& name : names) {
    const std::string icon = FindIconFile(folders, name);
    if (icon.empty()) continue;
    const std::u16string wide = Utf16(icon);
    // An icon file that does not load is no failure; the next name gets its turn.
    if (IImage* image = LoadPngFile(wide.c_str())) return image;
  }
  return GenericIcon(folder);
}

}  // namespace shellsvc
