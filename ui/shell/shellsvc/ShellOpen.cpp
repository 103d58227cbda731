// Opening files and links with the desktop's handler, and reading the
// target of an Internet shortcut file.
#include "shell/shellsvc/IniLinesImpl.h"
#include "shell/shellsvc/ShellSvcImpl.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/PlatFolders.h"
#include "tarnc/PlatProcess.h"
#include "tarnc/Str.h"
#include "tarnc/Svc.h"

namespace shellsvc {
namespace {

// An Internet shortcut is a few lines; anything far larger is not one.
constexpr uint64_t kMaxUrlFile = 64 * 1024;

bool StartsWithPathMacro(const char16_t* text) {
  switch (text[0]) {
    case u'!':
    case u'#':
    case u'$':
    case u'%':
    case u'~':
      return true;
    default:
      return false;
  }
}

}  // namespace

vplat::Status ShellOpen(const char16_t* text) {
  if (!text || !text[0]) return vplat::Status(vplat::Err::kInvalidArgument, "open: nothing to open");
  const std::u16string_view view(text);
  if (view.size() > WMGR_SHELLOPEN_MAX)
    return vplat::Status(
        vplat::Err::kInvalidArgument,
        "open: the text is longer than " + std::to_string(WMGR_SHELLOPEN_MAX) + " characters");
  const std::u16string target = StartsWithPathMacro(text) ? ExpandPath(text) : std::u16string(view);
  // The desktop opener checks the scheme and refuses programs.
  return vplat::OpenWithDesktop(Utf8(target));
}

bool ResolveUrlFile(const char16_t* path, char16_t* out) {
  if (!path || !out) return false;
  const std::string file = Utf8(path);
  // Shell links are not read: their target would be taken on trust.
  if (!vplat::ExtensionIs(file, ".url")) return false;
  vplat::FileInfo info;
  if (!vplat::GetFileInfo(file, &info) || info.size > kMaxUrlFile) return false;
  auto* svc = GPObj<IServices>(hServices);
  if (!svc) return false;
  MRef<IStr> text(svc->SvcReadTextFile(path));
  if (!text || !text->StrPtr()) return false;
  IniLines ini;
  ini.Parse(Utf8(std::u16string_view(text->StrPtr(), text->StrLen())));
  std::string url;
  if (!ini.Get("InternetShortcut", "URL", &url) || url.empty() || HasControlChar(url)) return false;
  const std::u16string wide = Utf16(url);
  // A target cut to fit would name something else.
  if (wide.empty() || wide.size() >= WMGR_URL_MAX) return false;
  std::copy(wide.begin(), wide.end(), out);
  out[wide.size()] = u'\0';
  return true;
}

}  // namespace shellsvc
