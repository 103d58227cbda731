// File associations: a shared-mime-info package that names the extension,
// a launcher that opens and prints with the program, and the launcher as
// the type's default handler, all in the user's own data and configuration
// folders.
#include "shell/shellsvc/IniLinesImpl.h"
#include "shell/shellsvc/ShellSvcImpl.h"
#include "tarnc/Ascii.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/PlatFolders.h"
#include "tarnc/PlatProcess.h"

namespace shellsvc {
namespace {

// Counted in bytes, after a leading dot has been removed.
constexpr size_t kMaxExtension = 64;
constexpr size_t kMaxTypeName = 128;
constexpr std::string_view kFileTypesDefaults = "Default Applications";

// Covers element text and attributes in double quotes, the two places where the package uses it.
// Each input character is handled once, so the '&' of an inserted entity is not escaped again.
std::string XmlEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Turns a non-zero exit code into an error, so callers check one status both for a program that
// could not be run and for one that ran and failed.
vplat::Status Run(const std::string& program, const std::vector<std::string>& args) {
  int32_t code = 0;
  vplat::Status st = vplat::RunProgram(program, args, true, &code);
  if (!st) return st;
  if (code != 0)
    return vplat::Status(vplat::Err::kFailed, program + " ended with code " + std::to_string(code));
  return {};
}

struct Places {
  std::string package;   // <data>/mime/packages/<id>.xml
  std::string launcher;  // <data>/applications/<id>.desktop
  std::string mimeDir;   // <data>/mime
  std::string defaults;  // <config>/mimeapps.list
};

vplat::Status PlacesOf(const FileTypeNames& n, Places* p) {
  const std::string data = DataHome();
  const std::string config = ConfigHome();
  if (data.empty() || config.empty())
    return vplat::Status(vplat::Err::kNotFound, "file type: the user's data folder is unknown");
  // Relies on entryId ending in the 8 characters ".desktop", as FileTypeNamesOf builds it. A
  // shorter id would make the subtraction wrap around.
  std::string stem = n.entryId.substr(0, n.entryId.size() - 8);  // less ".desktop"
  p->mimeDir = data + "/mime";
  p->package = p->mimeDir + "/packages/" + stem + ".xml";
  p->launcher = data + "/applications/" + n.entryId;
  p->defaults = config + "/mimeapps.list";
  return {};
}

}  // namespace

// Computes names only and touches no files. Registering and unregistering both call it, so equal
// input leads both to the same files.
vplat::Status FileTypeNamesOf(const std::string& extension, const std::string& typeName, FileTypeNames* out) {
  std::string_view ext = extension;
  // Only one dot is removed, so ".txt" and "txt" mean the same. Inner dots are allowed, as in
  // "tar.gz", but '*' and '?' are refused, which keeps the extension literal inside the glob.
  if (!ext.empty() && ext[0] == '.') ext.remove_prefix(1);
  bool extOk = !ext.empty() && ext.size() <= kMaxExtension;
  for (char c : ext)
    extOk =
        extOk && (IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '+' || c == '.');
  if (!extOk)
    return vplat::Status(vplat::Err::kInvalidArgument, "file type: bad extension \"" + extension + "\"");
  // The type name becomes a MIME subtype and a file name: letters, digits,
  // '.', '+' and '-' stay, runs of anything else become one '-'.
  std::string slug;
  // "My Document (v2)" becomes "my-document-v2": the space and the bracket after it give one '-',
  // and the trailing one is trimmed below. Bytes outside ASCII are replaced in the same way.
  for (char c : typeName) {
    char l = AsciiLower(c);
    bool keep = (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '.' || l == '+' || l == '-';
    if (keep)
      slug += l;
    else if (!slug.empty() && slug.back() != '-')
      slug += '-';
  }
  while (!slug.empty() && (slug.back() == '-' || slug.back() == '.')) slug.pop_back();
  while (!slug.empty() && (slug.front() == '-' || slug.front() == '.')) slug.erase(0, 1);
  // A name made only of replaced characters leaves nothing to build file names from.
  if (slug.empty() || typeName.size() > kMaxTypeName)
    return vplat::Status(vplat::Err::kInvalidArgument, "file type: bad type name \"" + typeName + "\"");
  out->pattern = "*." + std::string(ext);
  // Type names that differ only in case or in replaced characters, such as "A B" and "a-b", share
  // one MIME type and one set of files.
  out->mimeType = "application/x-" + slug;
  out->entryId = "velmora-" + slug + ".desktop";
  return {};
}

vplat::Status RegisterFileType(const MSGS_WMgrFileType* r) {
  if (!r || !r->extension || !r->typeName || !r->program)
    return vplat::Status(vplat::Err::kInvalidArgument, "file type: missing extension, type or program");
  const std::string typeName = Utf8(r->typeName);
  const std::string program = Utf8(ExpandPath(r->program));
  FileTypeNames n;
  if (vplat::Status st = FileTypeNamesOf(Utf8(r->extension), typeName, &n); !st) return st;
  // The launcher is read line by line, so a line break in the program or type name would start an
  // entry of its own.
  if (program.empty() || HasControlChar(program) || HasControlChar(typeName))
    return vplat::Status(vplat::Err::kInvalidArgument, "file type " + typeName + ": bad program path");
  Places p;
  if (vplat::Status st = PlacesOf(n, &p); !st) return st;

  // The MIME type goes in unescaped because its slug holds only letters, digits, '.', '+' and '-'.
  const std::string package =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" +
      n.mimeType + "\">\n    <comment>" + XmlEscape(typeName) + "</comment>\n    <glob pattern=\"" +
      XmlEscape(n.pattern) + "\"/>\n  </mime-type>\n</mime-info>\n";
  // Quotes the program as one argument of the command line; EntryEscape below then escapes the
  // whole value for the launcher file. The %f is added between the two steps so that it stays
  // outside the quoting and still stands for the file to open.
  const std::string exec = ExecArg(program);
  const std::string launcher =
      "[Desktop Entry]\nType=Application\nName=" + EntryEscape(typeName) +
      "\nExec=" + EntryEscape(exec + " %f") + "\nMimeType=" + n.mimeType +
      ";\nNoDisplay=true\nActions=print;\n\n[Desktop Action print]\nName=Print\nExec=" +
      EntryEscape(exec + " /P %f") + "\n";
  // Both parent folders must exist before anything is saved into them.
  for (const std::string* file : {&p.package, &p.launcher}) {
    std::string dir = file->substr(0, file->rfind('/'));
    if (vplat::Status st = vplat::MakeFolder(dir, true, 0755); !st) return st;
  }
  // The order matters: update-mime-database reads the package from disk, and xdg-mime is given the
  // launcher's name, so both files are written before either program runs. The first failure ends
  // the call.
  if (vplat::Status st = vplat::SaveFile(p.package, package.data(), package.size()); !st) return st;
  if (vplat::Status st = vplat::SaveFile(p.launcher, launcher.data(), launcher.size()); !st) return st;
  if (vplat::Status st = Run("update-mime-database", {p.mimeDir}); !st) return st;
  return Run("xdg-mime", {"default", n.entryId, n.mimeType});
}

vplat::Status UnregisterFileType(const MSGS_WMgrFileType* r) {
  if (!r || !r->extension || !r->typeName)
    return vplat::Status(vplat::Err::kInvalidArgument, "file type: missing extension or type");
  FileTypeNames n;
  // The program plays no part in the names, so the record may leave it out here.
  if (vplat::Status st = FileTypeNamesOf(Utf8(r->extension), Utf8(r->typeName), &n); !st) return st;
  Places p;
  if (vplat::Status st = PlacesOf(n, &p); !st) return st;

  // Only our own default goes; the user's other choices stay.
  IniLines defaults;
  // A failed load returns before anything has been deleted.
  if (vplat::Status st = defaults.Load(p.defaults); !st) return st;
  std::string current;
  // The entry must name our launcher alone, with or without the closing ';'. A list that also
  // names other programs does not match and is left as it is.
  if (defaults.Get(kFileTypesDefaults, n.mimeType, &current) &&
      (current == n.entryId || current == n.entryId + ";")) {
    defaults.Remove(kFileTypesDefaults, n.mimeType);
    std::string text = defaults.Text();
    if (vplat::Status st = vplat::SaveFile(p.defaults, text.data(), text.size()); !st) return st;
  }
  // Asked before the loop, because afterwards the package is gone in either case.
  bool hadPackage = vplat::PathExists(p.package);
  for (const std::string* file : {&p.package, &p.launcher}) {
    vplat::Status st = vplat::DeleteFile(*file);
    // A file that is already missing is accepted, so unregistering twice does not fail on it.
    if (!st && st.Code() != vplat::Err::kNotFound) return st;
  }
  // The MIME database is rebuilt only if there was a package to take out of it.
  return hadPackage ? Run("update-mime-database", {p.mimeDir}) : vplat::Status();
}

}  // namespace shellsvc
