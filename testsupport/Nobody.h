// What a test that runs a step as the unprivileged user (nobody) checks
// first: that nobody can reach the build it runs at all.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace vtest {

// "" when nobody can run the program at path; otherwise why not. A build
// under a folder only its owner may enter (a clone made in a mktemp folder)
// cannot be run by nobody, and a refusal shown by a program run as nobody
// would then never be shown at all.
inline std::string WhyNobodyCannotRun(const std::string& path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::access(path.c_str(), X_OK) == 0;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return "cannot start a process as nobody";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return "nobody (uid 65534) cannot run " + path +
         ": a folder on its way is closed to other users; build in a folder others may enter";
}

}  // namespace vtest
