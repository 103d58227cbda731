// Runs Debian's python3 as a peer that judges our output in tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// One python3 that runs script after script, each as a fresh __main__ with
// its output caught: a test that asks python3 many times pays for its start
// and for its imports (PIL, the file readers) once. A script that fails, or
// a python3 that ends or stays silent past the limit, fails that run only:
// the next run starts a new python3.
class PythonSession {
 public:
  PythonSession() = default;
  PythonSession(const PythonSession&) = delete;
  PythonSession& operator=(const PythonSession&) = delete;
  ~PythonSession() { Stop(); }

  // As RunPython, without standard input.
  bool Run(const std::string& script, std::string* out, std::string* err, const char* why,
           std::chrono::seconds limit = std::chrono::seconds(120)) {
    out->clear();
    if (m_pid == 0 && !Begin(err, why)) return false;
    const std::string request = std::to_string(script.size()) + "\n" + script;
    std::string head, body;
    if (!Send(request) || !Receive(&head, limit) || head.find(' ') == std::string::npos) {
      *err = "python3 ended or did not answer: " + head;
      Stop();
      return false;
    }
    const bool ok = head.compare(0, 3, "ok ") == 0;
    const size_t size = std::strtoul(head.c_str() + head.find(' ') + 1, nullptr, 10);
    if (!ReceiveBytes(size, &body, limit)) {
      *err = "python3 ended in the middle of its answer";
      Stop();
      return false;
    }
    if (!ok) return *err = "python3 failed: " + body, false;
    *out = std::move(body);
    return true;
  }

  void Stop() {
    if (m_to >= 0) ::close(m_to);
    if (m_from >= 0) ::close(m_from);
    m_to = m_from = -1;
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      int status = 0;
      ::waitpid(m_pid, &status, 0);
    }
    m_pid = 0;
    m_buffered.clear();
  }

 private:
  // Reads "<size>\n<script>" from standard input; answers "ok <size>\n" or
  // "fail <size>\n" and what the script printed, or its error.
  static constexpr const char* kLoop = R"(
import io, os, sys, traceback
inp = sys.stdin.buffer
answer = os.fdopen(3, 'wb')
while True:
    line = inp.readline()
    if not line:
        break
    src = inp.read(int(line)).decode('utf-8')
    caught = io.StringIO()
    sys.stdout = caught
    sys.stdin = io.StringIO('')
    try:
        exec(compile(src, '<script>', 'exec'), {'__name__': '__main__'})
        status = 'ok'
    except SystemExit as e:
        status = 'ok' if e.code in (None, 0) else 'fail'
    except BaseException:
        status = 'fail'
        traceback.print_exc(file=caught)
    sys.stdout = sys.__stdout__
    data = caught.getvalue().encode('utf-8')
    answer.write(('%s %d\n' % (status, len(data))).encode() + data)
    answer.flush()
)";

  bool Begin(std::string* err, const char* why) {
    if (::access(kPython, X_OK) != 0) return *err = std::string(kPython) + " is missing: " + why, false;
    int to[2], from[2];
    if (::pipe2(to, O_CLOEXEC) != 0) return *err = "no pipe", false;
    if (::pipe2(from, O_CLOEXEC) != 0) {
      ::close(to[0]);
      ::close(to[1]);
      return *err = "no pipe", false;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, to[0], 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // The answers go on a pipe of their own: what a script prints on the
    // real standard output cannot break them.
    posix_spawn_file_actions_adddup2(&fa, from[1], 3);
    char* argv[] = {const_cast<char*>(kPython), const_cast<char*>("-c"), const_cast<char*>(kLoop), nullptr};
    const int rc = posix_spawn(&m_pid, kPython, &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(to[0]);
    ::close(from[1]);
    m_to = to[1];
    m_from = from[0];
    if (rc != 0) {
      m_pid = 0;
      Stop();
      return *err = "python3 did not start", false;
    }
    return true;
  }

  bool Send(const std::string& data) {
    // A python3 that has ended must not end this process with SIGPIPE.
    struct sigaction ignore {
    }, was{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &was);
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(m_to, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
    ::sigaction(SIGPIPE, &was, nullptr);
    return done == data.size();
  }
  // More of the answer, waiting until the limit.
  bool Fill(std::chrono::steady_clock::time_point until) {
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{m_from, POLLIN, 0};
      const int r = ::poll(&p, 1, int(left.count()));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      char buf[65536];
      const ssize_t n = ::read(m_from, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      m_buffered.append(buf, size_t(n));
      return true;
    }
  }
  bool Receive(std::string* line, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    size_t end;
    while ((end = m_buffered.find('\n')) == std::string::npos)
      if (!Fill(until)) return false;
    *line = m_buffered.substr(0, end);
    m_buffered.erase(0, end + 1);
    return true;
  }
  bool ReceiveBytes(size_t size, std::string* data, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (m_buffered.size() < size)
      if (!Fill(until)) return false;
    *data = m_buffered.substr(0, size);
    m_buffered.erase(0, size);
    return true;
  }

  pid_t m_pid = 0;
  int m_to = -1, m_from = -1;
  std::string m_buffered;
};

}  // namespace vtest
