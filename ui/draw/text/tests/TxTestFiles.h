// Files for the text tests: a temporary folder, bytes in and out, and
// iconv's reading of a saved file.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

// posix_spawn takes the environment as an argument; passing environ gives the child the test's
// own.
extern char** environ;

namespace txtest {

constexpr const char* kIconv = "/usr/bin/iconv";

struct TempDir {
  std::string path;
  TempDir() {
    // A writable array, because mkdtemp replaces the X's in place. If it fails, path stays empty
    // and the destructor runs no rm.
    char d[] = "/tmp/veltxXXXXXX";
    path = ::mkdtemp(d) ? d : "";
  }
  ~TempDir() {
    std::string cmd = path;
    if (!cmd.empty()) {
      pid_t pid;
      char* argv[] = {const_cast<char*>("/bin/rm"), const_cast<char*>("-rf"), cmd.data(), nullptr};
      if (posix_spawn(&pid, "/bin/rm", nullptr, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
    }
  }
};

inline std::string ReadBytes(const std::string& path) {
  // A missing file reads as an empty string, just like an empty one.
  std::stringstream ss;
  ss << std::ifstream(path, std::ios::binary).rdbuf();
  return ss.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes can be read back as
  // soon as the function returns.
  std::ofstream(path, std::ios::binary) << bytes;
}

// iconv's UTF-8 of the file read in the encoding given.
inline bool Iconv(const std::string& from, const std::string& file, std::string* utf8, std::string* err) {
  if (::access(kIconv, X_OK) != 0) {
    *err = std::string(kIconv) + " is missing: the saved text is checked with iconv";
    return false;
  }
  const std::string out = file + ".iconv";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // iconv writes to standard output, so descriptor 1 is pointed at the result file. Truncating it
  // keeps the tail of a longer earlier result from being read.
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string f = "-f", fromArg = from, t = "-t", to = "UTF-8", in = file;
  char* argv[] = {
      const_cast<char*>(kIconv), f.data(), fromArg.data(), t.data(), to.data(), in.data(), nullptr};
  pid_t pid;
  int rc = posix_spawn(&pid, kIconv, &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  // pid holds a child's number only after a successful spawn, so nothing is waited for otherwise.
  if (rc == 0) waitpid(pid, &status, 0);
  *utf8 = ReadBytes(out);
  if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *err = "iconv failed on " + file;
    return false;
  }
  return true;
}

}  // namespace txtest
