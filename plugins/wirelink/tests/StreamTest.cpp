// The connection that is upgraded to TLS after a plain exchange, as mail's
// STARTTLS and STLS do, against python's ssl module with the test's own CA.
#include "NetStreamImpl.h"
#include "NetTestUtil.h"

namespace stream_test {

using namespace nettest;

namespace {

// Greets in plain text, waits for "STARTTLS", agrees, switches to TLS with
// the test's certificate and echoes one line back; the port goes to a file.
constexpr const char* kStartTlsPeer = R"PY(
import os, socket, ssl, sys
folder, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
srv = socket.socket()
srv.bind(("127.0.0.1", 0))
srv.listen(4)
open(os.path.join(folder, "port.tmp"), "w").write(str(srv.getsockname()[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
while True:
    conn, _ = srv.accept()
    try:
        conn.sendall(b"220 ready\r\n")
        line = b""
        while not line.endswith(b"\r\n"):
            line += conn.recv(1)
        if line != b"STARTTLS\r\n":
            conn.close()
            continue
        conn.sendall(b"220 go ahead\r\n")
        tls = ctx.wrap_socket(conn, server_side=True)
        data = tls.recv(100)
        tls.sendall(b"echo:" + data)
        tls.unwrap().close()
    except Exception as e:
        conn.close()
)PY";

class StartTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(certs.Make(dir, &err)) << err;
    WriteAll(dir / "peer.py", kStartTlsPeer);
    ASSERT_TRUE(
        proc.Start({"/usr/bin/python3", dir / "peer.py", dir.path, certs.cert, certs.key}, dir / "peer.log"))
        << "/usr/bin/python3 is missing: the STARTTLS peer runs on it";
    ASSERT_TRUE(WaitFor([&] { return access((dir / "port").c_str(), F_OK) == 0 || !proc.Running(); }));
    ASSERT_TRUE(proc.Running()) << ReadAll(dir / "peer.log");
    port = static_cast<uint32_t>(std::stoi(ReadAll(dir / "port")));
  }

  // Reads until a line end.
  static std::string Line(CNetStream& s) {
    std::string line;
    char c = 0;
    size_t got = 0;
    while (line.size() < 200 && s.Recv(&c, 1, &got) == 0 && got == 1) {
      line += c;
      if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) break;
    }
    return line;
  }

  // The plain part of the exchange, then the upgrade for host.
  int32_t Upgrade(CNetStream& s, const std::string& host, const NetConfig& cfg) {
    EXPECT_EQ(s.Connect(0x7F000001, port, cfg), 0);
    EXPECT_EQ(Line(s), "220 ready\r\n");
    EXPECT_EQ(s.SendAll("STARTTLS\r\n", 10), 0);
    EXPECT_EQ(Line(s), "220 go ahead\r\n");
    EXPECT_FALSE(s.IsTls());
    return s.StartTls(host, cfg);
  }

  TempDir dir;
  TestCerts certs;
  BackgroundProcess proc;
  uint32_t port = 0;
};

TEST_F(StartTlsTest, UpgradesAfterThePlainExchange) {
  NetConfig cfg;
  cfg.caFile = certs.ca;
  CNetStream s;
  ASSERT_EQ(Upgrade(s, "localhost", cfg), 0) << s.TlsError();
  EXPECT_TRUE(s.IsTls());
  ASSERT_EQ(s.SendAll("secret", 6), 0);
  char buf[64];
  size_t got = 0;
  std::string answer;
  while (s.Recv(buf, sizeof buf, &got) == 0) answer.append(buf, got);
  EXPECT_EQ(answer, "echo:secret");
}

TEST_F(StartTlsTest, RefusesAnUnknownCaOrAnotherName) {
  const struct {
    const char* host;
    bool trustCa;
  } cases[] = {{"localhost", false}, {"mail.example.org", true}, {"127.0.0.1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    NetConfig cfg;
    if (c.trustCa) cfg.caFile = certs.ca;
    CNetStream s;
    EXPECT_EQ(Upgrade(s, c.host, cfg), kNetErrTls);
    EXPECT_FALSE(s.IsTls());
    EXPECT_FALSE(s.TlsError().empty());
  }
}

}  // namespace

}  // namespace stream_test
