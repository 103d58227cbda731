// Runs Debian's python3 as a peer that judges our output in tests.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace vtest {

constexpr const char* kPython = "/usr/bin/python3";

// Runs python3 on a script with input on its standard input; false with a
// message in err when python3 is missing or the script fails. `why` says what
// the check needs python3 for.
inline bool RunPython(const std::string& script, const std::string& input, std::string* out, std::string* err,
                      const char* why = "this check compares against python3") {
  if (::access(kPython, X_OK) != 0) {
    *err = std::string(kPython) + " is missing: " + why;
    return false;
  }
  char dir[] = "/tmp/velpyXXXXXX";
  if (!::mkdtemp(dir)) {
    *err = "no temporary folder";
    return false;
  }
  std::string d = dir, sp = d + "/s.py", ip = d + "/in.txt", op = d + "/out.txt", ep = d + "/err.txt";
  std::ofstream(sp) << script;
  std::ofstream(ip) << input;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, ip.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, op.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, ep.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char* argv[] = {const_cast<char*>(kPython), const_cast<char*>(sp.c_str()), nullptr};
  pid_t pid;
  int rc = posix_spawn(&pid, kPython, &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  if (rc == 0) waitpid(pid, &status, 0);
  std::stringstream so, se;
  so << std::ifstream(op).rdbuf();
  se << std::ifstream(ep).rdbuf();
  *out = so.str();
  for (const std::string& f : {sp, ip, op, ep}) std::remove(f.c_str());
  ::rmdir(dir);
  if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *err = "python3 failed: " + se.str();
    return false;
  }
  return true;
}

}  // namespace vtest
