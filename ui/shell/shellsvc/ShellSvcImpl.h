// The desktop services behind the window manager's shell messages. Every
// name or text that reaches a file name, a launcher's command line or an
// INI line comes from a caller and is checked first: a name never leaves
// its folder, a command line is quoted argument by argument, and no value
// may carry a line break into a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tarnc.h"
#include "tarnc/PlatStatus.h"
#include "tarnw/ShellSvc.h"

class IImage;

namespace shellsvc {

// Answers the shell-service messages of the window manager.
void* ShellSvcMsg(MSGID idMsg, MPPTR mp);

// Text at the operating-system boundary. Null is empty.
std::string Utf8(const char16_t* s);
std::string Utf8(std::u16string_view s);
std::u16string Utf16(std::string_view s);

// A named folder ("%Desktop", ...) from the system object; empty without it.
std::string NamedFolder(const char16_t* name);
// The parents of "%StartMenu" and "%UserAppData": the user's data and
// configuration folders.
std::string DataHome();
std::string ConfigHome();
// The path with its macros expanded by the services object; the text as it
// is without the services.
std::u16string ExpandPath(const char16_t* path);
// Writes the refusal or failure to the log.
void LogStatus(const vplat::Status& st);

// A name that becomes one file name: not empty, no '/', not "." or "..",
// no control character.
bool IsPlainName(std::string_view name);
bool HasControlChar(std::string_view s);

// Launchers.
// A desktop-entry string value with its escapes.
std::string EntryEscape(std::string_view value);
// One argument of a launcher's Exec line, quoted where it must be.
std::string ExecArg(std::string_view arg);
// The launcher file for a link path: ".lnk" becomes ".desktop", another
// name gets ".desktop" added.
std::string LauncherPath(std::string_view link);
vplat::Status MakeShortcut(const std::string& link, const std::string& description, const std::string& target,
                           const std::string* arguments);
vplat::Status FolderShortcut(const char16_t* folder, const MSGS_WMgrShortcut* r, bool make);

// File associations: a MIME package, a launcher and the default handler.
struct FileTypeNames {
  std::string pattern;   // "*.ext"
  std::string mimeType;  // "application/x-<slug>"
  std::string entryId;   // "velmora-<slug>.desktop"
};
vplat::Status FileTypeNamesOf(const std::string& extension, const std::string& typeName, FileTypeNames* out);
vplat::Status RegisterFileType(const MSGS_WMgrFileType* r);
vplat::Status UnregisterFileType(const MSGS_WMgrFileType* r);

// The uninstall manifest, "uninstall.ini" in the folder ("%AppData").
vplat::Status RegisterUninstall(const std::string& folder, const MSGS_WMgrUninstall* r, bool add);

// Shell open, Internet shortcut files, deleting.
vplat::Status ShellOpen(const char16_t* text);
bool ResolveUrlFile(const char16_t* path, char16_t* out);

// Screen shot and icons.
vplat::Status SaveScreenShot(IMObject* window);
IImage* FileIcon(const char16_t* path);
IImage* GenericIcon(bool folder);

}  // namespace shellsvc
