// Shared pieces of the string family tests: text of a string, a services
// object in slot 2 for one test, and a runner for python3.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tarnc.h"
#include "tarnc/Svc.h"

extern char** environ;

namespace strtest {

using Str = MRef<IStr>;

inline std::u16string Text(IStr* s) { return std::u16string(s->StrPtr(), s->StrLen()); }

inline std::string A(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

inline std::u16string U(std::string_view s) {
  std::u16string out;
  for (char c : s) out.push_back(static_cast<unsigned char>(c));
  return out;
}

// A services object in slot 2 for one test; what was there before comes back.
class WithServices {
 public:
  WithServices() : m_saved(pgp[hServices]) {
    pgp[hServices] = nullptr;
    svc = MakeCServices();
  }
  ~WithServices() {
    if (svc) svc->Release();
    pgp[hServices] = m_saved;
  }
  WithServices(const WithServices&) = delete;
  WithServices& operator=(const WithServices&) = delete;

  // What the services make of a path.
  std::u16string Expand(const char16_t* path) {
    char16_t out[SVC_MAX_PATH];
    svc->SvcExpandPath(out, path);
    return out;
  }

  IServices* svc = nullptr;

 private:
  IMObject* m_saved;
};

constexpr const char* kPython = "/usr/bin/python3";

// Runs python3 on a script with input on its standard input; false with a
// message in err when python3 is missing or the script fails.
inline bool RunPython(const std::string& script, const std::string& input, std::string* out,
                      std::string* err) {
  if (::access(kPython, X_OK) != 0) {
    *err = std::string(kPython) + " is missing: the number texts are checked against python3's formatting";
    return false;
  }
  char dir[] = "/tmp/strtestXXXXXX";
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

}  // namespace strtest
