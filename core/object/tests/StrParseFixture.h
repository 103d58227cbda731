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

#include "PythonPeer.h"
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

// python3 as the peer of these tests.
inline bool RunPython(const std::string& script, const std::string& input, std::string* out,
                      std::string* err) {
  return vtest::RunPython(script, input, out, err,
                          "the number texts are checked against python3's formatting");
}

}  // namespace strtest
