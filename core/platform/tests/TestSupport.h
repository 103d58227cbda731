// Small helpers shared by the platform tests: a temporary folder that goes
// away, file contents as text, and running a step as an unprivileged user.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tarnc/Platform.h"

namespace vtest {

// Where a test keeps files that no other user may be able to change (the
// modules it loads): inside the build tree, as the system's temporary folder
// is writable by everyone.
inline std::string PrivateTempParent() {
  const std::string parent = std::string(VELMORA_BINARY_DIR) + "/test-tmp";
  vplat::MakeFolder(parent, true, 0755);
  ::chmod(parent.c_str(), 0755);
  return parent;
}

class TempDir {
 public:
  // A new folder in the system's temporary folder, or in the given one.
  explicit TempDir(const std::string& parent = vplat::TempFolder()) {
    std::string pattern = parent + "/velmora-plat-XXXXXX";
    char* made = ::mkdtemp(pattern.data());
    if (made) m_path = made;
  }
  ~TempDir() {
    if (m_path.empty()) return;
    // Tests may leave folders without write permission behind.
    RestoreWrite(m_path);
    vplat::DeleteTree(m_path);
  }
  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  static void RestoreWrite(const std::string& folder) {
    ::chmod(folder.c_str(), 0700);
    std::vector<vplat::FolderEntry> entries;
    if (!vplat::ListFolder(folder, &entries)) return;
    for (const auto& e : entries) {
      if (e.IsFolder() && !(e.attributes & vplat::kAttrLink)) RestoreWrite(folder + "/" + e.name);
    }
  }
  std::string m_path;
};

inline void WriteText(const std::string& path, const std::string& text) {
  ASSERT_TRUE(vplat::WriteWholeFile(path, text.data(), text.size()).Ok()) << path;
}

inline std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!vplat::ReadWholeFile(path, &bytes)) return "<unreadable>";
  return std::string(bytes.begin(), bytes.end());
}

inline uint32_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFFFFF;
}

// Runs the step in a child process that has given up root (tests run as
// root, for whom permissions do not stop anything), and answers the step's
// answer. Without root the step runs as it is.
inline int RunUnprivileged(const std::function<int()>& step) {
  if (::geteuid() != 0) return step();
  pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 100;
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) rc = step();
    ::_exit(rc);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    const char* old = std::getenv(name);
    if (old) {
      m_had = true;
      m_old = old;
    }
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_had) {
      ::setenv(m_name.c_str(), m_old.c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }

 private:
  std::string m_name;
  std::string m_old;
  bool m_had = false;
};

}  // namespace vtest
