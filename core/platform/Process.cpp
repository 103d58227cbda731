/*
 * Starts other programs and reads facts about the running one. RunProgram builds the argument
 * array, spawns the child with the signal state prepared by SpawnAttr, and then waits for it or
 * leaves that to a detached thread. ProcessArguments and ProgramFile take their answers from
 * /proc/self.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "tarnc/PlatFiles.h"
#include "tarnc/PlatProcess.h"

extern char** environ;

namespace vplat {
namespace {

// Follows the shell's convention: exit(3) gives 3, and death by signal 9 gives 128 + 9 = 137.
int32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The child starts with the default signal handling and nothing blocked,
// whatever this process's threads have set up.
class SpawnAttr {
 public:
  SpawnAttr() {
    m_ok = ::posix_spawnattr_init(&m_attr) == 0;
    if (!m_ok) return;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // The mask and the default set take effect only through the flags set last.
    m_ok = ::posix_spawnattr_setsigmask(&m_attr, &none) == 0 &&
           ::posix_spawnattr_setsigdefault(&m_attr, &all) == 0 &&
           ::posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  }
  ~SpawnAttr() { ::posix_spawnattr_destroy(&m_attr); }
  bool Ok() const { return m_ok; }
  const posix_spawnattr_t* Get() const { return &m_attr; }

 private:
  posix_spawnattr_t m_attr;
  bool m_ok = false;
};

}  // namespace

Status RunProgram(const std::string& program, const std::vector<std::string>& args, bool wait,
                  int32_t* exitCode) {
  // Stays -1 when the start fails or nobody waits.
  if (exitCode) *exitCode = -1;
  if (program.empty()) return Status(Err::kInvalidArgument, "start: no program", EINVAL);
  std::vector<std::string> strings;
  strings.reserve(args.size() + 1);
  strings.push_back(program);
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(strings.size() + 1);
  // The pointers lead into strings, which must not change until the spawn is done.
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  SpawnAttr attr;
  if (!attr.Ok()) return Status(Err::kFailed, "start " + program + ": cannot prepare the process", 0);
  pid_t pid = 0;
  // A name with a slash is taken as a path; a bare name is searched for in PATH.
  int rc = program.find('/') != std::string::npos
               ? ::posix_spawn(&pid, program.c_str(), nullptr, attr.Get(), argv.data(), environ)
               : ::posix_spawnp(&pid, program.c_str(), nullptr, attr.Get(), argv.data(), environ);
  // The spawn calls return the error number, so rc is used and not errno.
  if (rc != 0) return Status::FromErrno(rc, "start " + program);

  if (!wait) {
    // Reaped in the background so that it leaves no zombie behind.
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return {};
  }
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done < 0) return Status::FromErrno(errno, "wait for " + program);
  if (exitCode) *exitCode = ExitCodeOf(status);
  return {};
}

std::vector<std::string> ProcessArguments() {
  std::vector<std::string> args;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile("/proc/self/cmdline", &bytes, 1 << 24)) return args;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A zero byte ends each argument, so empty ones are kept: "a\0\0b\0" gives "a", "" and "b".
    if (bytes[i] == 0) {
      args.emplace_back(reinterpret_cast<const char*>(bytes.data()) + start, i - start);
      start = i + 1;
    }
  }
  if (start < bytes.size())
    args.emplace_back(reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start);
  return args;
}

std::string ProgramFile() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink cuts a long path without saying so. A completely filled buffer may thus hold a cut
    // path and is doubled: a path of 300 bytes fails at 256 and fits at 512.
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace vplat
