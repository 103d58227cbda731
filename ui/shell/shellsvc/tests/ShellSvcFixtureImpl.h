// The shell on the headless back end with a home, data and configuration
// folder of its own, so that no test touches the desktop, menus or file
// associations of the person who runs it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TextFiles.h"
#include "shell/shellsvc/ShellSvcImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace svctest {

namespace fs = std::filesystem;

inline const fs::path& Root() {
  static const fs::path root = [] {
    char tmpl[] = "/tmp/velmora-shellsvc-XXXXXX";
    fs::path r = ::mkdtemp(tmpl);
    ::setenv("HOME", (r / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (r / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (r / "data").c_str(), 1);
    fs::create_directories(r / "home");
    fs::create_directories(r / "config");
    return r;
  }();
  return root;
}
// Set before main, so that the system object resolves our folders.
inline const bool kRootReady = !Root().empty();

using vtest::ReadText;
using vtest::WriteText;

// A program the test needs; its absence fails the test.
inline bool HaveTool(const char* name) {
  std::string path = std::string("/usr/bin/") + name;
  if (::access(path.c_str(), X_OK) == 0) return true;
  ADD_FAILURE() << name << " is missing: install it (scripts/deps.sh)";
  return false;
}

// Runs a command line of the test's own making and answers its output.
inline std::string Output(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* f = ::popen(command.c_str(), "r");
  if (!f) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) out.append(buf.data(), n);
  int st = ::pclose(f);
  if (status) *status = st;
  return out;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class ShellSvcTest : public shelltest::ShellTest {
 protected:
  fs::path Desktop() { return shellsvc::NamedFolder(u"%Desktop"); }
  fs::path StartMenu() { return shellsvc::NamedFolder(u"%StartMenu"); }
  fs::path Documents() { return shellsvc::NamedFolder(u"%Documents"); }
};

}  // namespace svctest
