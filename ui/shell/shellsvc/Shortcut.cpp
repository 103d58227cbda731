// Launchers: freedesktop desktop-entry files on the desktop and in the
// applications menu.
#include <sys/stat.h>

#include "shell/shellsvc/ShellSvcImpl.h"
#include "tarnc/Ascii.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/PlatFolders.h"
#include "tarnc/PlatProcess.h"

namespace shellsvc {
namespace {

// Characters that force quotes around an Exec argument. '%' is not among them because ExecArg
// doubles it instead.
constexpr std::string_view kExecReserved = " \t\n\"'\\><~|&;$*?#()`";

bool IsWebLink(std::string_view target) {
  for (std::string_view scheme : {"http://", "https://", "mailto:"}) {
    if (target.size() < scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size() && same; ++i) same = AsciiLower(target[i]) == scheme[i];
    if (same) return true;
  }
  return false;
}

std::string FileUrl(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (char c : path) {
    auto u = static_cast<unsigned char>(c);
    bool plain = IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                 c == '~';
    if (plain) {
      url += c;
    } else {
      url += '%';
      url += kHex[u >> 4];
      url += kHex[u & 15];
    }
  }
  return url;
}

// The test for a regular file is needed because folders normally carry execute bits too. One
// execute bit is enough, whether for owner, group or others.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}

// Only the last extension goes: "a.tar.gz" gives "a.tar". A leading dot is part of the name, so
// ".profile" stays whole.
std::string StemOf(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

}  // namespace

std::string EntryEscape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// An empty argument still needs its quotes, or it would vanish from the line. "50%" becomes 50%%
// without quotes, while a$b becomes "a\$b" with them.
std::string ExecArg(std::string_view arg) {
  bool quote = arg.empty() || arg.find_first_of(kExecReserved) != std::string_view::npos;
  std::string out;
  if (quote) out += '"';
  for (char c : arg) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    if (c == '%') out += '%';  // a field code otherwise
    out += c;
  }
  if (quote) out += '"';
  return out;
}

// "x.lnk" becomes "x.desktop" and "v1.2" becomes "v1.2.desktop", as only the two known extensions
// are recognised.
std::string LauncherPath(std::string_view link) {
  if (vplat::ExtensionIs(link, ".desktop")) return std::string(link);
  if (vplat::ExtensionIs(link, ".lnk")) link.remove_suffix(4);
  return std::string(link) + ".desktop";
}

vplat::Status MakeShortcut(const std::string& link, const std::string& description, const std::string& target,
                           const std::string* arguments) {
  if (link.empty() || target.empty())
    return vplat::Status(vplat::Err::kInvalidArgument, "shortcut: no link path or no target");
  // Checked before any text is built, for both kinds of launcher. The arguments are checked even
  // if the entry turns out to be a link and leaves them out.
  if (HasControlChar(link) || HasControlChar(target) || HasControlChar(description) ||
      (arguments && HasControlChar(*arguments)))
    return vplat::Status(vplat::Err::kInvalidArgument, "shortcut " + link + ": line breaks are not allowed");
  const std::string path = LauncherPath(link);
  const std::string name = description.empty() ? StemOf(path) : description;

  std::string text = "[Desktop Entry]\n";
  // A target that does not exist fails the executable test and so becomes a link as well.
  if (IsWebLink(target) || !IsExecutableFile(target)) {
    // Documents, folders and web links open with their handler, as the
    // desktop does for a link; arguments have no place there.
    text += "Type=Link\nName=" + EntryEscape(name) +
            "\nURL=" + EntryEscape(IsWebLink(target) ? target : FileUrl(target)) + "\n";
  } else {
    std::string exec = ExecArg(target);
    if (arguments)
      for (const std::string& a : vplat::SplitCommandLine(*arguments)) exec += " " + ExecArg(a);
    // Exec is escaped twice, in this order: ExecArg quotes for the command line, then EntryEscape
    // for the file. The argument a$b is first "a\$b" and is stored as "a\\$b"; a reader undoes the
    // two in reverse.
    text += "Type=Application\nName=" + EntryEscape(name) + "\nExec=" + EntryEscape(exec) + "\n";
  }
  return vplat::SaveFile(path, text.data(), text.size());
}

vplat::Status FolderShortcut(const char16_t* folder, const MSGS_WMgrShortcut* r, bool make) {
  if (!r || !r->name) return vplat::Status(vplat::Err::kInvalidArgument, "shortcut: no name");
  const std::string name = Utf8(r->name);
  // Comes before the name is joined to the folder, and guards removal as well as creation.
  if (!IsPlainName(name))
    return vplat::Status(vplat::Err::kRefused, "shortcut \"" + name + "\": not a plain file name");
  const std::string dir = NamedFolder(folder);
  if (dir.empty())
    return vplat::Status(vplat::Err::kNotFound, "shortcut: the folder " + Utf8(folder) + " is unknown");
  // Built once for both directions, so a removal names the same file that was created.
  // LauncherPath leaves it unchanged.
  const std::string link = dir + "/" + name + ".desktop";
  if (!make) {
    std::u16string wide = Utf16(link);
    MSGS_WMgrDeleteFile del{wide.c_str()};
    // The deletion gives no result back, so the status here is success in any case.
    ShellSvcMsg(MSG_WMgrDeleteFile, MpPtr(&del));
    return {};
  }
  if (vplat::Status st = vplat::MakeFolder(dir, true, 0755); !st) return st;
  // The name doubles as the description and becomes the Name shown. A null target expands to an
  // empty string, which MakeShortcut refuses.
  return MakeShortcut(link, name, Utf8(ExpandPath(r->target)), nullptr);
}

}  // namespace shellsvc
