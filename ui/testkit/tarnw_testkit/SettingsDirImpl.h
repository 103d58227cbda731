// The tests' own settings folder: "%UserAppData" points into a fresh
// temporary folder before anything reads the named folders, so no test
// reads or writes the settings of the person who runs it.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace shelltest {

inline const std::string& SettingsDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/velmora-settings-XXXXXX";
    const char* base = ::mkdtemp(tmpl);
    std::string config = base ? base : "/tmp";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::string user = config + "/velmora";
    ::mkdir(user.c_str(), 0700);
    return user;
  }();
  return dir;
}

// Set before main, so that every test of the program sees the same folder.
inline const bool kSettingsDirReady = !SettingsDir().empty();

}  // namespace shelltest
