// Shared pieces of the services tests: a system object and a document
// manager that answer what the services ask, and a runner for python3.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "PythonPeer.h"
#include "services/svc/ServicesImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc.h"

extern char** environ;

namespace svctest {

inline std::u16string U(const char* s) {
  std::u16string out;
  for (; *s; ++s) out.push_back(static_cast<unsigned char>(*s));
  return out;
}

inline std::string A(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back(*s < 128 ? static_cast<char>(*s) : '?');
  return out;
}

// Answers the system messages the services send, from fixed values.
class FakeSystem : public IMObject {
 public:
  std::map<std::u16string, std::u16string> paths;  // by upper-case name
  std::u16string curDir = u"/work/cur";
  int64_t now = 0;
  int64_t tzBias = 0;
  int calls = 0;

  void SetPath(const char16_t* name, const char16_t* folder) { paths[Upper(name)] = folder; }

  void* Msg(MSGDISPATCH) override {
    ++calls;
    switch (idMsg) {
      case MSG_SysGetTime:
        *reinterpret_cast<int64_t*>(mp) = now;
        return nullptr;
      case MSG_SysGetTzBias:
        *reinterpret_cast<int64_t*>(mp) = tzBias;
        return nullptr;
      case MSG_SysGetCurDir:
        return curDir.data();
      case MSG_SysGetNamedPath: {
        struct Rec {
          const char16_t* name;
          char16_t* out;
        }* r = reinterpret_cast<Rec*>(mp);
        auto it = paths.find(Upper(r->name));
        const char16_t* text = it == paths.end() ? r->name : it->second.c_str();
        return svc::StrCopy(r->out, text);
      }
      default:
        return nullptr;
    }
  }

 private:
  static std::u16string Upper(const char16_t* s) {
    std::u16string u;
    for (; *s; ++s) u.push_back(AsciiUpper(*s));
    return u;
  }
};

// Answers the current document's folder.
class FakeDocMgr : public IMObject {
 public:
  std::u16string folder;
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_StrCurDocFolder || folder.empty()) return nullptr;
    return MakeStr(folder.c_str());
  }
};

// A services object with the fake system object in slot 1 for one test.
class ServicesFixture {
 public:
  ServicesFixture() {
    sys.SetPath(u"%AppData", u"/opt/vm/share/velmora");
    sys.SetPath(u"%UserAppData", u"/home/u/.config/velmora");
    sys.SetPath(u"%InstalledAt", u"/opt/vm");
    sys.SetPath(u"%Documents", u"/home/u/Documents/Velmora");
    sys.SetPath(u"%Desktop", u"/home/u/Desktop");
    sys.SetPath(u"%RscPath", u"/opt/vm/share/velmora/rsc");
    sys.SetPath(u"%LogicalPgmPath", u"/opt/vm/bin");
    sys.SetPath(u"%AppPath", u"/opt/vm/bin");
    sys.SetPath(u"%Home", u"/home/u");
    sys.SetPath(u"%StartMenu", u"/home/u/.local/share/applications");
    sys.SetPath(u"%Fonts", u"/home/u/.local/share/fonts");
    sys.SetPath(u"%InstallTo", u"/opt/vm");
    m_savedSys = pgp[hSystemM];
    m_savedDocs = pgp[hDocMgr];
    pgp[hSystemM] = &sys;
    svc = CServices::Make();
  }
  ~ServicesFixture() {
    svc->Release();
    pgp[hSystemM] = m_savedSys;
    pgp[hDocMgr] = m_savedDocs;
  }
  void WithDocMgr() { pgp[hDocMgr] = &docs; }

  FakeSystem sys;
  FakeDocMgr docs;
  CServices* svc = nullptr;

 private:
  IMObject* m_savedSys;
  IMObject* m_savedDocs;
};

// The time of a calendar date and time of day, as the services count it.
inline int64_t Ticks(CServices* s, int y, int mo, int d, int h = 0, int mi = 0, int sec = 0, int ms = 0) {
  DATEREC r{};
  r.year = static_cast<int16_t>(y);
  r.month = static_cast<int8_t>(mo);
  r.day = static_cast<int8_t>(d);
  r.hour = static_cast<int8_t>(h);
  r.minute = static_cast<int8_t>(mi);
  r.second = static_cast<int8_t>(sec);
  r.milliseconds = static_cast<int16_t>(ms);
  int64_t t = 0;
  s->SvcDateToTime(&r, &t);
  return t;
}

// python3 as the peer of these tests.
inline bool RunPython(const std::string& script, const std::string& input, std::string* out,
                      std::string* err) {
  return vtest::RunPython(script, input, out, err,
                          "these checks compare against python3's datetime and formatting");
}

}  // namespace svctest
