// The program as a person runs it: installed with `cmake --install` into a
// temporary prefix, started as a process of its own with the environment
// the test gives it, and waited for with a deadline.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TextFiles.h"
#include "Xvfb.h"

namespace apptest {

namespace fs = std::filesystem;

using vtest::ReadText;
using vtest::WriteText;

inline std::string MakeTempDir(const char* stem) {
  std::string tmpl = std::string("/tmp/") + stem + "-XXXXXX";
  const char* made = ::mkdtemp(tmpl.data());
  return made ? made : "";
}

// A process started with an argument vector (never a shell) and exactly the
// environment given, its output to a file.
class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() { Kill(); }

  bool Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             const std::string& logFile, const std::string& cwd = "") {
    std::vector<char*> argv;
    std::vector<std::string> a = args;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> e;
    for (const auto& [k, v] : env) e.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (std::string& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    const int rc = posix_spawn(&m_pid, a[0].c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) m_pid = 0;
    return rc == 0;
  }

  // The exit code, or -1 when it was killed, -2 when the deadline passed
  // (the process is then killed).
  int Wait(std::chrono::milliseconds deadline) {
    if (m_pid <= 0) return -1;
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      int status = 0;
      const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
      if (got == m_pid) {
        m_pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() > until) {
        Kill();
        return -2;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  bool Running() {
    if (m_pid <= 0) return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = 0;
      return false;
    }
    return true;
  }

  void Kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = 0;
  }

  pid_t Pid() const { return m_pid; }

 private:
  pid_t m_pid = 0;
};

// An installation per name and test program, made on first use; tests that
// change what is installed use a name of their own.
inline const std::string& InstalledPrefix(std::string* error, const std::string& name = "plain") {
  struct Install {
    std::string prefix, failure;
    bool tried = false;
    ~Install() {
      std::error_code ec;
      if (!prefix.empty()) fs::remove_all(prefix, ec);
      if (!prefix.empty()) fs::remove(prefix + ".log", ec);
    }
  };
  static std::map<std::string, Install> installs;
  Install& in = installs[name];
  std::string& prefix = in.prefix;
  std::string& failure = in.failure;
  if (!in.tried) {
    in.tried = true;
    prefix = MakeTempDir("velmora-prefix");
    Process install;
    const std::string log = prefix + ".log";
    if (prefix.empty() || !install.Start({VELMORA_CMAKE, "--install", VELMORA_BINARY_DIR, "--prefix", prefix},
                                         {{"PATH", "/usr/bin:/bin"}}, log)) {
      failure = "cmake --install could not start";
      prefix.clear();
    } else if (install.Wait(std::chrono::minutes(5)) != 0) {
      failure = "cmake --install failed: " + ReadText(log);
      prefix.clear();
    }
  }
  if (error) *error = failure;
  return prefix;
}

// The environment of a person's session, with folders of the test's own.
inline std::map<std::string, std::string> SessionEnv(const std::string& home, const std::string& display) {
  std::map<std::string, std::string> env{{"HOME", home},
                                         {"XDG_CONFIG_HOME", home + "/.config"},
                                         {"XDG_DATA_HOME", home + "/.local/share"},
                                         {"XDG_RUNTIME_DIR", home + "/run"},
                                         {"PATH", "/usr/bin:/bin"},
                                         {"LANG", "C.UTF-8"}};
  if (!display.empty()) env["DISPLAY"] = display;
  // The sanitizers' settings of the test's own run hold for the program too.
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(keep)) env[keep] = v;
  fs::create_directories(home + "/.config/velmora");
  fs::create_directories(home + "/run");
  fs::permissions(home + "/run", fs::perms::owner_all, fs::perm_options::replace);
  return env;
}

}  // namespace apptest
