/*
 * Routes the window manager's shell messages to the functions that carry them out, and holds the
 * text, folder and name helpers these share. Message structures carry UTF-16, the work is done in
 * UTF-8, and paths go back to UTF-16 for the system object. A vplat::Status stops here:
 * ShellSvcMsg passes it to LogStatus, and the sender gets at most true or false. The system and
 * services objects are fetched on each call, and the helpers allow for either being absent.
 */
#include "shell/shellsvc/ShellSvcImpl.h"
#include "tarnc/LogMgr.h"
#include "tarnc/Svc.h"
#include "tarnc/SystemM.h"
#include "tarnc/Utf.h"
#include "tarnw/Window.h"

namespace shellsvc {

std::string Utf8(std::u16string_view s) {
  // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair takes four for its two
  // units, so the buffer is large enough from the start.
  std::string out(s.size() * 3, '\0');
  const char16_t* src = s.data();
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  Utf16ToUtf8(&src, s.data() + s.size(), &dst, dst + out.size());
  // The converter moved dst past the last byte it wrote, so the distance from the start is the
  // real length.
  out.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

std::string Utf8(const char16_t* s) { return s ? Utf8(std::u16string_view(s)) : std::string(); }

std::u16string Utf16(std::string_view s) {
  // A UTF-8 sequence never gives more UTF-16 units than it has bytes: four bytes become two units.
  std::u16string out(s.size(), u'\0');
  auto* src = reinterpret_cast<const uint8_t*>(s.data());
  char16_t* dst = out.data();
  // A name the system gives need not be UTF-8: what is not shows as U+FFFD.
  dst = Utf8ToUtf16LenientTo(src, src + s.size(), dst, out.data() + out.size());
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

std::string NamedFolder(const char16_t* name) {
  IMObject* sys = pgp[hSystemM];
  if (!sys) return {};
  MSGS_SysGetNamedPath r{name, nullptr};
  const auto* path = static_cast<const char16_t*>(sys->Msg(MSG_SysGetNamedPath, MpPtr(&r)));
  // An unknown name comes back as it is; none of ours begins with '%'.
  if (!path || path[0] == u'%') return {};
  return Utf8(path);
}

std::u16string ExpandPath(const char16_t* path) {
  if (!path) return {};
  auto* svc = GPObj<IServices>(hServices);
  if (!svc) return path;
  // Zeroed first, so the result is an empty string if the services object writes nothing.
  char16_t out[SVC_MAX_PATH] = {};
  svc->SvcExpandPath(out, path);
  return out;
}

namespace {
// Cuts at the last slash: "/home/u/share/apps" gives "/home/u/share". A path without a slash, or
// directly under the root, gives an empty string, as does the empty string of an unknown folder.
std::string ShellSvcParent(std::string path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return {};
  path.resize(slash);
  return path;
}
}  // namespace

std::string DataHome() { return ShellSvcParent(NamedFolder(u"%StartMenu")); }
std::string ConfigHome() { return ShellSvcParent(NamedFolder(u"%UserAppData")); }

void LogStatus(const vplat::Status& st) {
  if (st) return;
  IMObject* sys = pgp[hSystemM];
  if (!sys) return;
  // The log line holds only a pointer to these characters, so the string must live until Msg
  // returns.
  std::u16string text = Utf16(st.Text());
  MSGS_LogLine line{u"Shell: ", text.c_str()};
  sys->Msg(MSG_LogLine, MpPtr(&line));
}

// The cast matters where char is signed: the bytes of non-ASCII UTF-8 text would be negative
// there, compare below 0x20 and get the text refused.
bool HasControlChar(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         !HasControlChar(name);
}

// Where a message and its undo share a case, the comparison with idMsg becomes the make or add
// flag. A message not listed gets IM_RTN_IGNORED, which keeps it apart from one that was handled
// without a result.
void* ShellSvcMsg(MSGID idMsg, MPPTR mp) {
  switch (idMsg) {
    case MSG_WMgrMakeShortcut: {
      const auto* r = MPARMPTR(const MSGS_WMgrMakeShortcut*);
      if (!r) return RtnBool(false);
      std::string args = Utf8(r->arguments);
      // A null arguments pointer is passed on as null, since Utf8 alone would make it the same as
      // an empty string.
      vplat::Status st =
          MakeShortcut(Utf8(r->link), Utf8(r->description), Utf8(r->target), r->arguments ? &args : nullptr);
      LogStatus(st);
      return RtnBool(st.Ok());
    }
    case MSG_WMgrDesktopShortcut:
    case MSG_WMgrRemoveDesktopShortcut:
      LogStatus(
          FolderShortcut(u"%Desktop", MPARMPTR(const MSGS_WMgrShortcut*), idMsg == MSG_WMgrDesktopShortcut));
      return IM_RTN_NOTHING;
    case MSG_WMgrStartMenuShortcut:
    case MSG_WMgrRemoveStartMenuShortcut:
      LogStatus(FolderShortcut(u"%StartMenu", MPARMPTR(const MSGS_WMgrShortcut*),
                               idMsg == MSG_WMgrStartMenuShortcut));
      return IM_RTN_NOTHING;
    case MSG_WMgrRegisterFileType:
      LogStatus(RegisterFileType(MPARMPTR(const MSGS_WMgrFileType*)));
      return IM_RTN_NOTHING;
    case MSG_WMgrUnregisterFileType:
      LogStatus(UnregisterFileType(MPARMPTR(const MSGS_WMgrFileType*)));
      return IM_RTN_NOTHING;
    case MSG_WMgrRegisterUninstall:
    case MSG_WMgrUnregisterUninstall:
      LogStatus(RegisterUninstall(NamedFolder(u"%AppData"), MPARMPTR(const MSGS_WMgrUninstall*),
                                  idMsg == MSG_WMgrRegisterUninstall));
      return IM_RTN_NOTHING;
    case MSG_WMgrShellOpen:
      LogStatus(ShellOpen(MPARMPTR(const char16_t*)));
      return IM_RTN_NOTHING;
    case MSG_WMgrResolveUrlFile: {
      const auto* r = MPARMPTR(const MSGS_WMgrResolveUrlFile*);
      return RtnBool(r && ResolveUrlFile(r->path, r->out));
    }
    case MSG_WMgrSaveScreenShot: {
      const auto* r = MPARMPTR(const MSGS_WMgrScreenShot*);
      // Without a window in the request the active one is taken; if there is none either, nothing
      // is saved or logged.
      IMObject* win = r && r->window ? static_cast<IMObject*>(r->window) : pgp[hActiveWin];
      if (win) LogStatus(SaveScreenShot(win));
      return IM_RTN_NOTHING;
    }
    case MSG_WMgrGetFileIcon:
      return FileIcon(MPARMPTR(const char16_t*));
    case MSG_WMgrDeleteFile:
      // FolderShortcut sends this message too when it removes a launcher.
      if (const auto* r = MPARMPTR(const MSGS_WMgrDeleteFile*); r && r->path)
        if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysDeleteFile, MpPtr(r->path));
      return IM_RTN_NOTHING;
    default:
      return IM_RTN_IGNORED;
  }
}

}  // namespace shellsvc
