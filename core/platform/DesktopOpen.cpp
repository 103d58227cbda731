/*
 * Decides whether a link or path may be opened, then hands it to xdg-open. Web and mail links pass
 * through as they are; file links become local paths, and paths must lead to a folder or to a
 * regular file that is neither executable nor a desktop launcher. OpenWithDesktop passes on the
 * argument that CheckDesktopTarget produced, not the caller's text, so relative names arrive as
 * absolute paths.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tarnc/Ascii.h"
#include "tarnc/PlatFolders.h"
#include "tarnc/PlatProcess.h"

namespace vplat {
namespace {

constexpr std::string_view kAllowedSchemes[] = {"http", "https", "mailto"};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// The scheme of a URL ("http" of "http://..."), empty for a plain path.
std::string_view SchemeOf(std::string_view target) {
  if (target.empty() || !IsAsciiLetter(target[0])) {
    return {};
  }
  // A character that no scheme may hold ends the search, so notes/a:b is a plain path: the slash
  // comes before the colon.
  for (size_t i = 1; i < target.size(); ++i) {
    char c = target[i];
    if (c == ':') return target.substr(0, i);
    bool ok = IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) return {};
  }
  return {};
}

int UriHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local path of a file: URL: "file:///p", "file://localhost/p" or
// "file:/p", percent escapes decoded.
Status PathOfFileUrl(std::string_view url, std::string* path) {
  std::string_view rest = url.substr(5);  // past "file:"
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && Lower(host) != "localhost") {
      return Status(Err::kRefused, "open " + std::string(url) + ": files on other hosts are not opened", 0);
    }
    if (slash == std::string_view::npos)
      return Status(Err::kInvalidArgument, "open " + std::string(url) + ": no path", 0);
    rest.remove_prefix(slash);
  }
  std::string decoded;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%') {
      // Both digits must lie inside the text, so a trailing %4 is refused. %41 gives 4 * 16 + 1 =
      // 65, the letter A.
      int hi = i + 2 < rest.size() ? UriHexValue(rest[i + 1]) : -1;
      int lo = i + 2 < rest.size() ? UriHexValue(rest[i + 2]) : -1;
      if (hi < 0 || lo < 0)
        return Status(Err::kInvalidArgument, "open " + std::string(url) + ": bad escape", 0);
      char c = static_cast<char>(hi * 16 + lo);
      // A zero byte would end the path early for stat, which would then look at a shorter name
      // than the string holds.
      if (c == '\0') return Status(Err::kInvalidArgument, "open " + std::string(url) + ": bad escape", 0);
      decoded += c;
      i += 2;
    } else {
      decoded += rest[i];
    }
  }
  if (decoded.empty() || decoded[0] != '/') {
    return Status(Err::kInvalidArgument, "open " + std::string(url) + ": not an absolute path", 0);
  }
  *path = std::move(decoded);
  return {};
}

}  // namespace

Status CheckDesktopTarget(const std::string& target, std::string* argument) {
  argument->clear();
  if (target.empty()) return Status(Err::kInvalidArgument, "open: nothing to open", EINVAL);
  std::string scheme = Lower(SchemeOf(target));
  std::string path;
  if (!scheme.empty()) {
    for (std::string_view allowed : kAllowedSchemes) {
      if (scheme == allowed) {
        *argument = target;
        return {};
      }
    }
    if (scheme != "file") {
      return Status(Err::kRefused,
                    "open " + target + ": links of the kind \"" + scheme +
                        ":\" are not opened; only http, https, mailto and file links are",
                    0);
    }
    Status st = PathOfFileUrl(target, &path);
    if (!st) return st;
  } else {
    path = target;
  }

  // An absolute path also keeps a name beginning with '-' from being read
  // as an option of the opener.
  if (path[0] != '/') {
    // Given a null buffer, glibc allocates the result, which must be freed here.
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return Status::FromErrno(errno, "open " + target);
    std::string folder = cwd;
    std::free(cwd);
    // In the root folder the prefix is left empty, so a becomes /a and not //a.
    path = (folder == "/" ? "" : folder) + "/" + path;
  }
  struct stat st;
  // Follows links, so the type and mode are those of what a link leads to.
  if (::stat(path.c_str(), &st) != 0) return Status::FromErrno(errno, "open " + target);
  if (S_ISREG(st.st_mode)) {
    // One execute bit is enough, whoever it is for. Folders are not tested, as they carry these
    // bits for being entered.
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) {
      return Status(Err::kRefused, "open " + target + ": executable files are not opened", 0);
    }
    // A launcher names a command that the desktop would run.
    if (ExtensionIs(path, ".desktop")) {
      return Status(Err::kRefused, "open " + target + ": desktop launchers are not opened", 0);
    }
  } else if (!S_ISDIR(st.st_mode)) {
    return Status(Err::kRefused, "open " + target + ": not a file or folder", 0);
  }
  *argument = std::move(path);
  return {};
}

Status OpenWithDesktop(const std::string& target) {
  std::string argument;
  Status st = CheckDesktopTarget(target, &argument);
  if (!st) return st;
  return RunProgram("xdg-open", {argument}, false);
}

}  // namespace vplat
