// Real mail servers on loopback for the mail jobs' tests: dovecot's POP3
// server with STLS over a test mailbox, aiosmtpd with STARTTLS and AUTH,
// and a small python3 script for servers that misbehave on purpose. Each
// runs in a folder of its own with a port of its own and is stopped with its
// holder. The certificates come from a test CA that openssl makes here.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "wirelink_testkit/WireTestUtil.h"

namespace wltest {

// Each Start here follows one path: it picks a port with FreePort, writes a configuration or
// script into the given folder, spawns the program through Background and polls with WaitPort. The
// folder must already exist, and for Pop3Server and SmtpServer MakeCerts has to run on it first,
// since both read srv.pem and srv.key from there. After that, a test and its server share just the
// port and the files in the folder, from which mail, logs and heard lines are read back.
constexpr const char* kSysPython = "/usr/bin/python3";
constexpr const char* kDovecot = "/usr/sbin/dovecot";

// A port nobody listens on now.
inline uint32_t FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the address is still 0, so the kernel picks a free one and getsockname reads it
  // back.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  // The port is stored in network byte order: 8080 is 0x1F90, which a little-endian machine would
  // read as 0x901F, or 36895, without ntohs.
  return ntohs(a.sin_port);
}

// Makes a real connection and drops it without a word, so the server sees one short-lived client
// for each successful probe.
inline bool PortOpen(uint32_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// A program running in the background until its holder goes.
class Background {
 public:
  Background() = default;
  // A copy would signal and wait for the same process a second time.
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  ~Background() { Stop(); }
  // True means just that the process was spawned; whether it serves is for WaitPort to find out.
  // argv[0] must be a path, because posix_spawn does not search PATH. Call it again only after
  // Stop, as m_pid holds one process.
  bool Start(const std::vector<std::string>& argv, const std::string& log) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in order, so standard output must already be the log when standard error is
    // made a copy of it.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int rc = posix_spawn(&m_pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The pid is unspecified after a failed spawn; 0 keeps Stop from signalling some other
    // process.
    if (rc != 0) m_pid = 0;
    return rc == 0;
  }
  void Stop() {
    // kill treats 0 and negative pids as groups of processes, the caller's own group for 0, so
    // they must not get past here.
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status;
    // Reaps the child, with no time limit, so the program is gone when Stop returns. One that
    // exited earlier is still waiting to be collected, so its pid is not yet reused.
    waitpid(m_pid, &status, 0);
    m_pid = 0;
  }

 private:
  pid_t m_pid = 0;
};

// Waits until the port takes connections, for at most 30 s.
inline bool WaitPort(uint32_t port) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    if (PortOpen(port)) return true;
    // At 20 ms a round this makes at most about 1500 tries. It looks at the port alone, so a
    // program that exits at startup also takes the full 30 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A CA and a certificate for 127.0.0.1 signed by it: ca.pem, srv.pem, srv.key.
inline bool MakeCerts(const std::string& dir, const std::string& caName = "ca") {
  std::string out;
  auto run = [&](std::vector<std::string> argv) { return RunTool(argv, "", &out, &out) == 0; };
  // openssl x509 -req does not take extensions over from the request by default, so the address is
  // handed to the signing step in this file. Clients that connect by IP address look for it in
  // subjectAltName.
  WriteText(dir + "/ext.cnf", "subjectAltName=IP:127.0.0.1\n");
  // Each step needs the files of the one before: the CA, the server's request, then the signature.
  // A second call in the same folder with another caName replaces srv.pem and srv.key, and the
  // first CA no longer matches them.
  return run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
              "-nodes", "-keyout", dir + "/" + caName + ".key", "-out", dir + "/" + caName + ".pem", "-days",
              "2", "-subj", "/CN=Velmora test CA " + caName}) &&
         run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-keyout", dir + "/srv.key", "-out", dir + "/srv.csr", "-subj", "/CN=127.0.0.1"}) &&
         run({"openssl", "x509", "-req", "-in", dir + "/srv.csr", "-CA", dir + "/" + caName + ".pem",
              "-CAkey", dir + "/" + caName + ".key", "-CAcreateserial", "-out", dir + "/srv.pem", "-days",
              "2", "-extfile", dir + "/ext.cnf"});
}

// dovecot's POP3 server with STLS, one user with a Maildir.
class Pop3Server {
 public:
  bool Start(const std::string& dir, const std::string& user, const std::string& password) {
    // Set before anything else, because Maildir builds its paths from it.
    m_dir = dir;
    m_port = FreePort();
    // These ids own the mail folders, appear in the userdb block and are repeated in Deliver;
    // change them together.
    const uint32_t uid = 65534, gid = 65534;
    // Parents come before children, as mkdir makes one level at a time.
    for (const std::string& d :
         {dir + "/run", dir + "/state", dir + "/home", dir + "/home/" + user, Maildir(user),
          Maildir(user) + "/cur", Maildir(user) + "/new", Maildir(user) + "/tmp"})
      mkdir(d.c_str(), 0755);
    for (const std::string& d : {dir + "/home", dir + "/home/" + user, Maildir(user), Maildir(user) + "/cur",
                                 Maildir(user) + "/new", Maildir(user) + "/tmp"})
      chown(d.c_str(), uid, gid);
    // A folder made by mkdtemp has mode 0700, which would keep the mail user from reaching home
    // below it.
    chmod(dir.c_str(), 0755);
    // Colons separate the fields of this file, so neither the user nor the password may contain
    // one.
    WriteText(dir + "/passwd", user + ":{PLAIN}" + password + "\n");
    // The home of %u plus ~/Maildir must give the same path as Maildir(). Port 0 turns the pop3s
    // listener off, which would otherwise claim its standard port.
    WriteText(dir + "/dovecot.conf",
              "base_dir = " + dir + "/run\nstate_dir = " + dir + "/state\nlog_path = " + dir +
                  "/dovecot.log\nprotocols = pop3\nlisten = 127.0.0.1\nssl = yes\nssl_cert = <" + dir +
                  "/srv.pem\nssl_key = <" + dir +
                  "/srv.key\ndisable_plaintext_auth = yes\nauth_mechanisms = plain\nfirst_valid_uid = 1\n"
                  "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " +
                  dir + "/passwd\n}\nuserdb {\n  driver = static\n  args = uid=" + std::to_string(uid) +
                  " gid=" + std::to_string(gid) + " home=" + dir +
                  "/home/%u\n}\nmail_location = maildir:~/Maildir\n"
                  "service pop3-login {\n  inet_listener pop3 {\n    port = " +
                  std::to_string(m_port) + "\n  }\n  inet_listener pop3s {\n    port = 0\n  }\n}\n");
    // With -F dovecot stays in the foreground; if it detached, m_pid would not be the server's
    // process and Stop could not end it.
    if (!m_proc.Start({kDovecot, "-F", "-c", dir + "/dovecot.conf"}, dir + "/dovecot.out")) return false;
    return WaitPort(m_port);
  }
  std::string Maildir(const std::string& user) const { return m_dir + "/home/" + user + "/Maildir"; }
  // Puts a message into the user's new mail.
  void Deliver(const std::string& user, const std::string& name, const std::string& text) {
    // The name must be new in this folder, or the earlier message is overwritten.
    std::string path = Maildir(user) + "/new/" + name;
    WriteText(path, text);
    chown(path.c_str(), 65534, 65534);
  }
  size_t Count(const std::string& user) const {
    size_t n = 0;
    // A message moves from new to cur once a session has seen it, so the sum changes on delivery
    // and deletion but not on that move.
    for (const char* sub : {"/new", "/cur"})
      for (auto& e : std::filesystem::directory_iterator(Maildir(user) + sub)) n += e.is_regular_file();
    return n;
  }
  uint32_t Port() const { return m_port; }
  // The second file catches what dovecot prints before it has its log_path, such as configuration
  // errors. A file that does not exist reads as empty.
  std::string Log() const { return ReadText(m_dir + "/dovecot.log") + ReadText(m_dir + "/dovecot.out"); }

 private:
  std::string m_dir;
  uint32_t m_port = 0;
  Background m_proc;
};

// aiosmtpd with STARTTLS and AUTH (one user); every message it takes is
// written to msgN.eml with its envelope in msgN.env.
class SmtpServer {
 public:
  bool Start(const std::string& dir, const std::string& user, const std::string& password) {
    m_dir = dir;
    m_port = FreePort();
    // Values reach the script as arguments, so a password needs no quoting. Both files of a
    // message are closed before the 250 goes out, so a client that has the reply can read them.
    // handled=False leaves the answer to a failed login to aiosmtpd. The controller serves from a
    // thread of its own, and the final loop keeps the process alive.
    WriteText(dir + "/smtpd.py", R"(
import sys, os, time, ssl
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
d, port, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode(), sys.argv[4].encode()
count = [0]
class Handler:
    async def handle_DATA(self, server, session, envelope):
        count[0] += 1
        base = os.path.join(d, 'msg%d' % count[0])
        with open(base + '.eml', 'wb') as f: f.write(envelope.original_content)
        with open(base + '.env', 'w') as f:
            f.write('from %s\n' % envelope.mail_from)
            for r in envelope.rcpt_tos: f.write('to %s\n' % r)
            f.write('tls %s\n' % (session.ssl is not None))
            f.write('auth %s\n' % (session.authenticated,))
        return '250 Message accepted'
def auth(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login == user and data.password == password
    return AuthResult(success=ok, handled=False)
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(os.path.join(d, 'srv.pem'), os.path.join(d, 'srv.key'))
c = Controller(Handler(), hostname='127.0.0.1', port=port, tls_context=ctx, require_starttls=True,
               authenticator=auth, auth_require_tls=True, auth_required=True)
c.start()
while True: time.sleep(3600)
)");
    if (!m_proc.Start({kSysPython, dir + "/smtpd.py", dir, std::to_string(m_port), user, password},
                      dir + "/smtpd.log"))
      return false;
    return WaitPort(m_port);
  }
  uint32_t Port() const { return m_port; }
  // Messages count from 1; a number not yet reached gives an empty string.
  std::string Message(int n) const { return ReadText(m_dir + "/msg" + std::to_string(n) + ".eml"); }
  std::string Envelope(int n) const { return ReadText(m_dir + "/msg" + std::to_string(n) + ".env"); }
  std::string Log() const { return ReadText(m_dir + "/smtpd.log"); }

 private:
  std::string m_dir;
  uint32_t m_port = 0;
  Background m_proc;
};

// A server that answers by a script: "pop3-no-stls" (a POP3 greeting, and
// -ERR to STLS), "smtp-554" (greets with 554), "smtp-auth-no-tls" (offers
// AUTH and no STARTTLS), "pop3-long-line" (a greeting line that never ends). Every line it receives goes to
// heard.txt.
class FakeServer {
 public:
  // mode must be one of the names above: the script looks its greeting up in a table, and an
  // unknown name ends it at the first connection.
  bool Start(const std::string& dir, const std::string& mode) {
    m_dir = dir;
    m_port = FreePort();
    // Connections are served one at a time, and the probe of WaitPort is the first; it sends no
    // line, so it leaves nothing in heard.txt. Each line is flushed before its answer goes out, so
    // a client holding the answer finds it recorded. In pop3-no-stls every command but QUIT gets
    // -ERR. The long line is 4 + 1048576 bytes, after which recv holds the connection until the
    // client sends or leaves.
    WriteText(dir + "/fake.py", R"(
import socket, sys
d, port, mode = sys.argv[1], int(sys.argv[2]), sys.argv[3]
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', port)); s.listen(5)
heard = open(d + '/heard.txt', 'a')
def serve(c):
    f = c.makefile('rb')
    if mode == 'pop3-long-line':
        # A greeting line that never ends: a megabyte, then nothing more.
        c.sendall(b'+OK ' + b'x' * (1 << 20)); c.recv(1); return
    greet = {'pop3-no-stls': b'+OK ready\r\n', 'smtp-554': b'554 no service here\r\n',
             'smtp-auth-no-tls': b'220 hi\r\n'}[mode]
    c.sendall(greet)
    for line in f:
        heard.write(line.decode('latin-1')); heard.flush()
        cmd = line.strip().upper()
        if mode == 'pop3-no-stls':
            c.sendall(b'+OK bye\r\n' if cmd == b'QUIT' else b'-ERR no\r\n')
            if cmd == b'QUIT': break
        elif mode == 'smtp-554':
            c.sendall(b'221 bye\r\n'); break
        else:
            if cmd.startswith(b'EHLO'): c.sendall(b'250-hi\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n')
            elif cmd == b'QUIT': c.sendall(b'221 bye\r\n'); break
            else: c.sendall(b'250 ok\r\n')
while True:
    c, _ = s.accept()
    # A client may go at any point (the readiness probe closes as soon as
    # it is connected, and resets if the greeting was already there): that
    # ends its connection, never the server.
    try: serve(c)
    except OSError: pass
    finally: c.close()
)");
    if (!m_proc.Start({kSysPython, dir + "/fake.py", dir, std::to_string(m_port), mode}, dir + "/fake.log"))
      return false;
    return WaitPort(m_port);
  }
  uint32_t Port() const { return m_port; }
  // The script opens the file for appending, so a second server in the same folder adds to what
  // the first one heard.
  std::string Heard() const { return ReadText(m_dir + "/heard.txt"); }

 private:
  std::string m_dir;
  uint32_t m_port = 0;
  Background m_proc;
};

}  // namespace wltest
