// Real servers on loopback for the network tests: lighttpd (static files,
// Digest authentication, a python3 upload handler, https with a CA made by
// openssl for the test) and a scripted python3 peer that records what it
// receives and answers what the test says. Each runs in a folder of its own
// on ports of its own and is stopped when the test suite ends.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace nettest {

inline std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void WriteAll(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary);
  f << data;
}

// A fresh folder, removed with everything in it.
struct TempDir {
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "wlnet.XXXXXX").string();
    path = mkdtemp(t.data()) ? t : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// The full path of a program found on PATH (or the usual sbin folders), or
// empty.
inline std::string FindTool(const std::string& name) {
  std::string dirs = getenv("PATH") ? getenv("PATH") : "";
  dirs += ":/usr/sbin:/sbin:/usr/bin";
  std::stringstream ss(dirs);
  std::string d;
  while (std::getline(ss, d, ':')) {
    std::string p = d + "/" + name;
    if (!d.empty() && access(p.c_str(), X_OK) == 0) return p;
  }
  return std::string();
}

// Runs a program to its end with output to a log; its exit status, or -1.
inline int RunTool(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid;
  int rc = posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A port that was free a moment ago on 127.0.0.1.
inline uint16_t FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  close(fd);
  return ntohs(sa.sin_port);
}

inline bool PortAccepts(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  close(fd);
  return ok;
}

// A program running in the background until Stop.
class BackgroundProcess {
 public:
  ~BackgroundProcess() { Stop(); }
  bool Start(const std::vector<std::string>& args, const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    int rc = posix_spawn(&m_pid, args[0].c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) m_pid = 0;
    return rc == 0;
  }
  bool Running() {
    if (m_pid <= 0) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = 0;
      return false;
    }
    return true;
  }
  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = 0;
  }

 private:
  pid_t m_pid = 0;
};

// Waits until cond holds, for at most limit.
template <class C>
bool WaitFor(C cond, std::chrono::seconds limit = std::chrono::seconds(20)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A test CA and a server certificate for "localhost" only, made by openssl.
struct TestCerts {
  bool Make(const TempDir& dir, std::string* err) {
    std::string openssl = FindTool("openssl");
    if (openssl.empty()) {
      *err = "openssl is missing (scripts/deps.sh installs it): the https tests make their CA with it";
      return false;
    }
    ca = dir / "ca.pem";
    cert = dir / "server.pem";
    key = dir / "server.key";
    const std::string log = dir / "openssl.log";
    WriteAll(dir / "ext.cnf", "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n");
    const std::vector<std::vector<std::string>> steps = {
        {openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir / "ca.key", "-out", ca,
         "-days", "2", "-subj", "/CN=WireLink Test CA"},
        {openssl, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", dir / "server.csr", "-subj",
         "/CN=localhost"},
        {openssl, "x509", "-req", "-in", dir / "server.csr", "-CA", ca, "-CAkey", dir / "ca.key",
         "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", dir / "ext.cnf"},
    };
    for (const auto& s : steps) {
      if (RunTool(s, log) != 0) {
        *err = "openssl failed: " + ReadAll(log);
        return false;
      }
    }
    return true;
  }
  std::string ca, cert, key;
};

// lighttpd on two ports of its own: plain HTTP and HTTPS.
class Lighttpd {
 public:
  // Starts it over the folder's www/ with the given extra configuration;
  // false with a message when it cannot run.
  bool Start(const TempDir& dir, const TestCerts& certs, const std::string& extra, std::string* err) {
    std::string bin = FindTool("lighttpd");
    if (bin.empty()) {
      *err = "lighttpd is missing (scripts/deps.sh installs it): the HTTP tests need it as their server";
      return false;
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
      port = FreePort();
      tlsPort = FreePort();
      if (port == tlsPort) continue;
      std::string conf = "server.document-root = \"" + (dir / "www") + "\"\n" +
                         "server.bind = \"127.0.0.1\"\n"
                         "server.port = " +
                         std::to_string(port) + "\n" + "server.errorlog = \"" + (dir / "error.log") + "\"\n" +
                         "server.modules = (\"mod_redirect\", \"mod_auth\", \"mod_authn_file\", \"mod_cgi\", "
                         "\"mod_accesslog\", \"mod_openssl\")\n"
                         "accesslog.filename = \"" +
                         (dir / "access.log") + "\"\n" +
                         "accesslog.format = \"%r\"\n"
                         "index-file.names = (\"index.html\")\n"
                         "mimetype.assign = (\".txt\" => \"text/plain\", \".html\" => \"text/html\", "
                         "\".png\" => \"image/png\", \"\" => \"application/octet-stream\")\n"
                         "$SERVER[\"socket\"] == \"127.0.0.1:" +
                         std::to_string(tlsPort) + "\" {\n  ssl.engine = \"enable\"\n  ssl.pemfile = \"" +
                         certs.cert + "\"\n  ssl.privkey = \"" + certs.key + "\"\n}\n" + extra;
      WriteAll(dir / "lighttpd.conf", conf);
      if (!m_proc.Start({bin, "-D", "-f", dir / "lighttpd.conf"}, dir / "lighttpd.log")) continue;
      if (WaitFor([&] { return !m_proc.Running() || (PortAccepts(port) && PortAccepts(tlsPort)); }) &&
          m_proc.Running())
        return true;
      m_proc.Stop();
    }
    *err = "lighttpd did not start: " + ReadAll(dir / "lighttpd.log") + ReadAll(dir / "error.log");
    return false;
  }
  void Stop() { m_proc.Stop(); }

  uint16_t port = 0;
  uint16_t tlsPort = 0;

 private:
  BackgroundProcess m_proc;
};

// A python3 peer that serves connections one after the other: it records
// each request (header and, by its Content-Length, body) into
// requests/<n>, answers with the bytes of answers/<n> (the last one again
// when there are fewer), and then closes, or with "hold" in answers/<n>.hold
// keeps the connection open until the peer ends.
constexpr const char* kPeerScript = R"PY(
import os, socket, sys, time
folder = sys.argv[1]
srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0))
srv.listen(16)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(srv.getsockname()[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
n = 0
held = []
while True:
    conn, _ = srv.accept()
    data = b""
    conn.settimeout(30)
    try:
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(65536)
            if not chunk:
                break
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        length = 0
        for line in head.split(b"\r\n")[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value.strip())
        while len(body) < length:
            chunk = conn.recv(65536)
            if not chunk:
                break
            body += chunk
    except socket.timeout:
        pass
    with open(os.path.join(folder, "requests", "%d.tmp" % n), "wb") as f:
        f.write(data if not length else head + b"\r\n\r\n" + body)
    os.rename(os.path.join(folder, "requests", "%d.tmp" % n), os.path.join(folder, "requests", str(n)))
    answers = sorted(int(a) for a in os.listdir(os.path.join(folder, "answers")) if a.isdigit())
    pick = n if n in answers else answers[-1]
    with open(os.path.join(folder, "answers", str(pick)), "rb") as f:
        answer = f.read()
    if os.path.exists(os.path.join(folder, "answers", "%d.drip" % pick)):
        # One byte every 50 ms, for a minute at most.
        start = time.monotonic()
        try:
            for i in range(len(answer)):
                if time.monotonic() - start > 60:
                    break
                conn.sendall(answer[i:i + 1])
                time.sleep(0.05)
        except OSError:
            pass
    else:
        conn.sendall(answer)
    if os.path.exists(os.path.join(folder, "answers", "%d.hold" % pick)):
        held.append(conn)
    else:
        conn.close()
    n += 1
)PY";

class PythonPeer {
 public:
  // answers[i] is sent on the i-th connection (the last one on later ones);
  // holds[i] keeps that connection open; drips[i] sends that answer one byte
  // at a time, slowly.
  bool Start(const TempDir& dir, const std::vector<std::string>& answers, std::string* err,
             const std::vector<bool>& holds = {}, const std::vector<bool>& drips = {}) {
    if (access("/usr/bin/python3", X_OK) != 0) {
      *err = "/usr/bin/python3 is missing: the scripted HTTP peer runs on it";
      return false;
    }
    m_dir = dir / "peer";
    std::filesystem::create_directories(m_dir + "/requests");
    std::filesystem::create_directories(m_dir + "/answers");
    for (size_t i = 0; i < answers.size(); ++i) {
      WriteAll(m_dir + "/answers/" + std::to_string(i), answers[i]);
      if (i < holds.size() && holds[i]) WriteAll(m_dir + "/answers/" + std::to_string(i) + ".hold", "");
      if (i < drips.size() && drips[i]) WriteAll(m_dir + "/answers/" + std::to_string(i) + ".drip", "");
    }
    WriteAll(m_dir + "/peer.py", kPeerScript);
    if (!m_proc.Start({"/usr/bin/python3", m_dir + "/peer.py", m_dir}, m_dir + "/peer.log")) {
      *err = "python3 did not start";
      return false;
    }
    if (!WaitFor([&] { return access((m_dir + "/port").c_str(), F_OK) == 0 || !m_proc.Running(); }) ||
        !m_proc.Running()) {
      *err = "the python3 peer did not start: " + ReadAll(m_dir + "/peer.log");
      return false;
    }
    port = static_cast<uint16_t>(std::stoi(ReadAll(m_dir + "/port")));
    return true;
  }
  // The n-th request as the peer received it, once it has been recorded.
  std::string Request(int n) {
    std::string p = m_dir + "/requests/" + std::to_string(n);
    WaitFor([&] { return access(p.c_str(), F_OK) == 0; });
    return ReadAll(p);
  }
  bool HasRequest(int n) { return access((m_dir + "/requests/" + std::to_string(n)).c_str(), F_OK) == 0; }
  void Stop() { m_proc.Stop(); }

  uint16_t port = 0;

 private:
  std::string m_dir;
  BackgroundProcess m_proc;
};

}  // namespace nettest
