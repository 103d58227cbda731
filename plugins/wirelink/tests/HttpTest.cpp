// The HTTP job against lighttpd (files, Digest authentication, chunked CGI
// answers, https with a CA of the test's own) and against a scripted python3
// peer for the exact bytes of requests and for broken or unending answers.
#include <sys/resource.h>
#include <unistd.h>

#include <random>

#include "Md5HexImpl.h"
#include "NetTestUtil.h"
#include "tarnc/RefList.h"

namespace http_test {

using namespace nettest;

namespace {

constexpr const char* kPngScript = R"PY(
import struct, sys, zlib
def chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
raw = b"".join(b"\x00" + b"\xff\x00\x00" * 2 for _ in range(2))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0)) + \
      chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
)PY";

// Answers its body in pieces without a length: lighttpd sends it chunked.
constexpr const char* kStreamCgi = R"PY(#!/usr/bin/python3
import sys
sys.stdout.write("Content-Type: text/plain\r\n\r\n")
sys.stdout.flush()
for i in range(50):
    sys.stdout.write("line %d of the stream\n" % i)
    sys.stdout.flush()
)PY";

// Tells which request target and user the server saw.
constexpr const char* kEchoCgi = R"PY(#!/usr/bin/python3
import os, sys
sys.stdout.write("Content-Type: text/plain\r\n\r\n")
sys.stdout.write("uri=%s user=%s" % (os.environ.get("REQUEST_URI"), os.environ.get("REMOTE_USER")))
)PY";

std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

std::string StreamText() {
  std::string s;
  for (int i = 0; i < 50; ++i) s += "line " + std::to_string(i) + " of the stream\n";
  return s;
}

constexpr size_t kHugeBody = 32u * 1024 * 1024;

class HttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new TempDir();
    s_server = new Lighttpd();
    s_certs = new TestCerts();
    const TempDir& d = *s_dir;
    for (const char* sub : {"www/dir", "www/private", "www/cgi-bin/secure"})
      std::filesystem::create_directories(d / sub);
    WriteAll(d / "www/dir/page.txt", "page text\n");
    WriteAll(d / "www/index.html", "<html>home</html>");
    WriteAll(d / "www/bad.png", "not a png");
    WriteAll(d / "www/data.bin", RandomBytes(100000, 7));
    // Past the answer buffer's first 8 MB and many receives.
    WriteAll(d / "www/large.bin", RandomBytes(9 * 1024 * 1024 + 7, 8));
    WriteAll(d / "www/huge.bin", std::string(kHugeBody, 'h'));
    WriteAll(d / "www/lt.bin", "<!DOCTYPE html><p>x</p>");
    WriteAll(d / "www/private/secret.txt", "secret text");
    WriteAll(d / "www/cgi-bin/stream.py", kStreamCgi);
    WriteAll(d / "www/cgi-bin/secure/echo.py", kEchoCgi);
    WriteAll(d / "png.py", kPngScript);
    // The Digest user "ann" with the password "pw 1" in realm "vel".
    WriteAll(d / "htdigest", "ann:vel:" + Md5Hex(std::string("ann:vel:pw 1")) + "\n");
    if (RunTool({"/usr/bin/python3", d / "png.py", d / "www/a.png"}, d / "png.log") != 0) {
      s_error = "/usr/bin/python3 could not write the test image: " + ReadAll(d / "png.log");
      return;
    }
    if (!s_certs->Make(d, &s_error)) return;
    std::string extra =
        "url.redirect = (\"^/old/(.*)$\" => \"/dir/$1\")\n"
        "auth.backend = \"htdigest\"\n"
        "auth.backend.htdigest.userfile = \"" +
        (d / "htdigest") +
        "\"\n"
        "auth.require = (\"/private/\" => (\"method\" => \"digest\", \"realm\" => \"vel\", \"require\" => "
        "\"valid-user\"), \"/cgi-bin/secure/\" => (\"method\" => \"digest\", \"realm\" => \"vel\", "
        "\"require\" => \"valid-user\"))\n"
        "cgi.assign = (\".py\" => \"/usr/bin/python3\")\n";
    s_server->Start(d, *s_certs, extra, &s_error);
  }
  static void TearDownTestSuite() {
    delete s_server;
    delete s_certs;
    delete s_dir;
    s_server = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(s_error.empty()) << s_error; }

  static std::string Url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(s_server->port) + path;
  }

  // Runs one GET to its reply.
  void Get(const std::string& url, Rec& rec) {
    ReplySink sink;
    std::u16string u = U16(url);
    MSGS_NetHttpGet r{u.c_str(), &sink, rec.get(), 0};
    ASSERT_EQ(AsU32(env.Send(MSG_NetHttpGet, &r)), 1u);
    ASSERT_TRUE(env.PumpReplies(sink, 1)) << url;
    ASSERT_EQ(sink.records[0], rec.get());
  }

  NetEnv env;
  static TempDir* s_dir;
  static Lighttpd* s_server;
  static TestCerts* s_certs;
  static std::string s_error;
};
TempDir* HttpTest::s_dir = nullptr;
Lighttpd* HttpTest::s_server = nullptr;
TestCerts* HttpTest::s_certs = nullptr;
std::string HttpTest::s_error;

TEST_F(HttpTest, AnswersByFileKindAndStatus) {
  const std::string data = ReadAll(*s_dir / "www/data.bin"), large = ReadAll(*s_dir / "www/large.bin");
  const struct {
    std::string path;
    int32_t error;
    DATATYPE kind;
    std::string value;  // exact text or bytes; "*" any
  } cases[] = {
      {"/dir/page.txt", 0, DATATYPE_STRING, "page text\n"},
      {"", 0, DATATYPE_STRING, "<html>home</html>"},
      {"/a.png?x=1", 0, DATATYPE_IMAGE, "*"},
      {"/bad.png", kNetErrImage, DATATYPE_STRING, "not a png"},
      {"/data.bin", 0, DATATYPE_ARRAY, data},
      {"/large.bin", 0, DATATYPE_ARRAY, large},
      {"/lt.bin", 0, DATATYPE_STRING, "<!DOCTYPE html><p>x</p>"},
      {"/missing.txt", 404, DATATYPE_STRING, "*"},
      {"/private/secret.txt", 401, DATATYPE_STRING, "*"},
      // No file kind of its own: bytes, decoded from the chunks lighttpd sends.
      {"/cgi-bin/stream.py", 0, DATATYPE_ARRAY, StreamText()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Rec rec;
    Get(Url(c.path), rec);
    EXPECT_EQ(rec->DataGetError(), c.error);
    ASSERT_EQ(rec->DataType(), c.kind);
    if (c.kind == DATATYPE_STRING && c.value != "*") {
      EXPECT_EQ(rec.Text(), c.value);
    }
    if (c.kind == DATATYPE_ARRAY) {
      EXPECT_TRUE(rec.Bytes() == c.value);
    }
    if (c.kind == DATATYPE_IMAGE) {
      auto* image = static_cast<IImage*>(rec->DataGetImage());
      ASSERT_NE(image, nullptr);
    }
    EXPECT_EQ(rec.Header().rfind("HTTP/1.1 ", 0), 0u) << rec.Header();
  }
}

TEST_F(HttpTest, MovedAnswersTheLocationWithoutFollowingIt) {
  Rec rec;
  Get(Url("/old/page.txt"), rec);
  EXPECT_EQ(rec->DataGetError(), 301);
  EXPECT_EQ(rec->DataType(), DATATYPE_OTHER);
  ASSERT_NE(rec->DataGetName(), nullptr);
  std::string loc = U8(rec->DataGetName()->StrPtr());
  EXPECT_NE(loc.find("/dir/page.txt"), std::string::npos) << loc;
}

TEST_F(HttpTest, DigestAnswerIsAcceptedForTheSameRequestUri) {
  const std::string base = "ann:pw 1@127.0.0.1:" + std::to_string(s_server->port);
  {
    Rec rec;
    Get("http://" + base + "/private/secret.txt", rec);
    EXPECT_EQ(rec->DataGetError(), 0) << rec.Text();
    EXPECT_EQ(rec.Text(), "secret text");
  }
  {
    // The server checks the answer against the request target, query and all.
    Rec rec;
    Get("http://" + base + "/cgi-bin/secure/echo.py?v=2&w=3", rec);
    EXPECT_EQ(rec->DataGetError(), 0) << rec.Bytes();
    EXPECT_EQ(rec.Bytes(), "uri=/cgi-bin/secure/echo.py?v=2&w=3 user=ann");
  }
  {
    Rec rec;
    Get("http://ann:wrong@127.0.0.1:" + std::to_string(s_server->port) + "/private/secret.txt", rec);
    EXPECT_EQ(rec->DataGetError(), 401);
  }
}

// A large body of declared length is received into pages made ready at
// once (large pages where the system has them), not faulted in one by one
// as the receives reach them, which made large downloads several times
// slower than they need be.
TEST_F(HttpTest, ALargeBodyDoesNotFaultInPageByPage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP()
      << "under the address sanitizer the body's pages still fault one by one (its allocator or shadow, "
         "not yet known which): the count says nothing there";
#endif
  const std::string thp = ReadAll("/sys/kernel/mm/transparent_hugepage/enabled");
  if (thp.find("[never]") != std::string::npos || thp.empty())
    GTEST_SKIP() << "this system has no large pages to ask for (transparent_hugepage: " << thp << ")";
  const auto pages = static_cast<long>(kHugeBody / static_cast<size_t>(sysconf(_SC_PAGESIZE)));
  auto faults = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
  };
  Rec rec;
  const long before = faults();
  Get(Url("/huge.bin"), rec);
  const long taken = faults() - before;
  EXPECT_EQ(rec->DataGetError(), 0);
  ASSERT_EQ(rec->DataType(), DATATYPE_ARRAY);
  EXPECT_EQ(rec.Bytes().size(), kHugeBody);
  EXPECT_LT(taken, pages / 2) << "page faults while receiving " << pages << " pages";
}

TEST_F(HttpTest, HttpsVerifiesTheChainAndTheName) {
  const std::string path = ":" + std::to_string(s_server->tlsPort) + "/dir/page.txt";
  {
    // The system's trust store alone does not know the test's CA.
    Rec rec;
    Get("https://localhost" + path, rec);
    EXPECT_EQ(rec->DataGetError(), kNetErrTls);
    EXPECT_EQ(rec->DataType(), DATATYPE_OTHER);
    ASSERT_NE(rec->DataGetInfo(), nullptr);
    EXPECT_NE(U8(rec->DataGetInfo()->StrPtr()).find("certificate"), std::string::npos);
  }
  env.Set("CAFile", s_certs->ca);
  {
    Rec rec;
    Get("https://localhost" + path, rec);
    EXPECT_EQ(rec->DataGetError(), 0);
    EXPECT_EQ(rec.Text(), "page text\n");
  }
  {
    // The certificate names localhost only.
    Rec rec;
    Get("https://127.0.0.1" + path, rec);
    EXPECT_EQ(rec->DataGetError(), kNetErrTls);
  }
  {
    // Plain HTTP to the TLS port is not an answer.
    Rec rec;
    Get("http://localhost" + path, rec);
    EXPECT_NE(rec->DataGetError(), 0);
  }
}

// The scripted peer: exact request bytes, framing, limits and broken answers.
class HttpPeerTest : public ::testing::Test {
 protected:
  void StartPeer(const std::vector<std::string>& answers, const std::vector<bool>& holds = {},
                 const std::vector<bool>& drips = {}) {
    std::string err;
    ASSERT_TRUE(peer.Start(dir, answers, &err, holds, drips)) << err;
  }
  std::string Info(Rec& rec) { return rec->DataGetInfo() ? U8(rec->DataGetInfo()->StrPtr()) : std::string(); }
  std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(peer.port) + path; }
  void Get(const std::string& url, Rec& rec) {
    ReplySink sink;
    std::u16string u = U16(url);
    MSGS_NetHttpGet r{u.c_str(), &sink, rec.get(), 0};
    ASSERT_EQ(AsU32(env.Send(MSG_NetHttpGet, &r)), 1u);
    ASSERT_TRUE(env.PumpReplies(sink, 1)) << url;
  }

  TempDir dir;
  PythonPeer peer;
  NetEnv env;
};

TEST_F(HttpPeerTest, RequestCarriesHostPortQueryAndConnectionClose) {
  StartPeer({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
  Rec rec;
  Get(Url("/dir/page.txt?x=1&y=%41"), rec);
  EXPECT_EQ(rec->DataGetError(), 0);
  EXPECT_EQ(rec.Text(), "ok");
  EXPECT_EQ(peer.Request(0),
            "GET /dir/page.txt?x=1&y=%41 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(peer.port) +
                "\r\nUser-Agent: zolv/0354 halcomp\r\nConnection: close\r\n\r\n");
}

TEST_F(HttpPeerTest, AnswerFraming) {
  const struct {
    const char* name;
    std::string answer;
    int32_t error;
    std::string text;
  } cases[] = {
      {"lower-case field names", "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhelloEXTRA", 0, "hello"},
      {"no length: up to the close", "HTTP/1.1 200 OK\r\n\r\nbody up to the close", 0,
       "body up to the close"},
      {"chunked with extension and trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n7\r\n, world\r\n0\r\nT: "
       "1\r\n\r\n",
       0, "hello, world"},
      {"chunked beats a length",
       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\ntransfer-encoding: "
       "CHUNKED\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n",
       0, "0123456789"},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n",
       kNetErrBadReply, ""},
      {"chunks cut by the close", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nshort",
       kNetErrBadReply, ""},
      {"length cut by the close", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort", kNetErrClosed, ""},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", kNetErrBadReply,
       ""},
      {"not HTTP", "garbage\r\n\r\n", kNetErrBadReply, ""},
      {"closed before the header end", "HTTP/1.1 200 OK\r\n", kNetErrClosed, ""},
      {"nothing at all", "", kNetErrClosed, ""},
      {"moved without location", "HTTP/1.1 301 Moved\r\nContent-Length: 4\r\n\r\ngone", 301, "gone"},
      {"location without case", "HTTP/1.1 301 Moved\r\nlocation:   http://x/y\r\n\r\n", 301, ""},
  };
  std::vector<std::string> answers;
  for (const auto& c : cases) answers.push_back(c.answer);
  StartPeer(answers);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rec rec;
    Get(Url("/t.txt"), rec);
    EXPECT_EQ(rec->DataGetError(), c.error);
    EXPECT_EQ(rec.Text(), c.text);
  }
}

TEST_F(HttpPeerTest, MovedLocationIsTheFirstText) {
  StartPeer({"HTTP/1.1 301 Moved\r\nlocation:   http://x/y\r\n\r\n"});
  Rec rec;
  Get(Url("/t.txt"), rec);
  EXPECT_EQ(rec->DataGetError(), 301);
  ASSERT_NE(rec->DataGetName(), nullptr);
  EXPECT_EQ(U8(rec->DataGetName()->StrPtr()), "http://x/y");
}

TEST_F(HttpPeerTest, LimitsEndTheJob) {
  StartPeer({"HTTP/1.1 200 OK\r\nX-Long: " + std::string(3000, 'a') + "\r\n\r\n",
             "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'b'),
             "HTTP/1.1 200 OK\r\n\r\n" + std::string(100, 'c'),
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n64\r\n" + std::string(100, 'd') +
                 "\r\n0\r\n\r\n"});
  env.Set("MaxHeaderBytes", "1024");
  env.Set("MaxBodyBytes", "10");
  // The code stays; the second text names the limit, its size and the server.
  const char* says[] = {"header from 127.0.0.1 (127.0.0.1:%) is longer than the limit of 1024 bytes",
                        "declares 100 bytes, more than the limit of 10 bytes",
                        "is longer than the limit of 10 bytes", "is longer than the limit of 10 bytes"};
  for (int i = 0; i < 4; ++i) {
    Rec rec;
    Get(Url("/t.txt"), rec);
    EXPECT_EQ(rec->DataGetError(), kNetErrMsgSize) << i;
    EXPECT_EQ(rec->DataType(), DATATYPE_OTHER) << i;
    std::string want = says[i];
    if (const size_t at = want.find('%'); at != std::string::npos)
      want.replace(at, 1, std::to_string(peer.port));
    EXPECT_NE(Info(rec).find(want), std::string::npos) << i << ": " << Info(rec);
  }
}

// A server that sends its header one byte every 50 ms passes every
// receive's time-out: the request's own time limit ends the job, with a
// text that says so.
TEST_F(HttpPeerTest, ADrippingServerEndsAtTheRequestsTimeLimit) {
  StartPeer({"HTTP/1.1 200 OK\r\nX-Drip: " + std::string(5000, 'a')}, {}, {true});
  env.Set("ReceiveTimeoutMs", "2000");
  env.Set("JobTimeoutMs", "1500");
  Rec rec;
  Get(Url("/t.txt"), rec);
  EXPECT_EQ(rec->DataGetError(), kNetErrTimedOut);
  EXPECT_EQ(rec->DataType(), DATATYPE_OTHER);
  EXPECT_NE(Info(rec).find("No complete answer from 127.0.0.1 (127.0.0.1:" + std::to_string(peer.port) +
                           ") within 1500 ms, the time limit of a request"),
            std::string::npos)
      << Info(rec);
}

TEST_F(HttpPeerTest, AServerThatKeepsTheConnectionOpenTimesOut) {
  // No length and no close: only the receive time-out ends the wait.
  StartPeer({"HTTP/1.1 200 OK\r\nConnection: keep-alive\r\n\r\npartial"}, {true});
  env.Set("ReceiveTimeoutMs", "300");
  Rec rec;
  Get(Url("/t.txt"), rec);
  EXPECT_EQ(rec->DataGetError(), kNetErrTimedOut);
  EXPECT_NE(Info(rec).find("sent nothing for 300 ms"), std::string::npos) << Info(rec);
}

TEST_F(HttpPeerTest, DigestAnswerRepeatsTheRequestUri) {
  StartPeer(
      {"HTTP/1.1 401 Unauthorized\r\nwww-authenticate: Basic realm=\"b\"\r\nWWW-Authenticate: Digest "
       "realm=\"r 1\", nonce=\"n0\", qop=\"auth\", opaque=\"op\"\r\nContent-Length: 4\r\n\r\nnope",
       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nyes"});
  Rec rec;
  Get("http://u:p@127.0.0.1:" + std::to_string(peer.port) + "/a/b.txt?q=1", rec);
  EXPECT_EQ(rec->DataGetError(), 0);
  EXPECT_EQ(rec.Text(), "yes");
  std::string second = peer.Request(1);
  EXPECT_EQ(second.rfind("GET /a/b.txt?q=1 HTTP/1.1\r\nHost: 127.0.0.1:", 0), 0u) << second;
  auto field = [&](const std::string& name) {
    size_t at = second.find(name + "=");
    if (at == std::string::npos) return std::string();
    at += name.size() + 1;
    bool quoted = second[at] == '"';
    if (quoted) ++at;
    size_t end = second.find_first_of(quoted ? "\"" : ",\r", at);
    return second.substr(at, end - at);
  };
  EXPECT_EQ(field("uri"), "/a/b.txt?q=1");
  EXPECT_EQ(field("nc"), "00000001");
  EXPECT_EQ(field("realm"), "r 1");
  EXPECT_EQ(field("opaque"), "op");
  const std::string cnonce = field("cnonce");
  EXPECT_EQ(cnonce.size(), 16u);
  const std::string ha1 = Md5Hex(std::string("u:r 1:p"));
  const std::string ha2 = Md5Hex(std::string("GET:/a/b.txt?q=1"));
  EXPECT_EQ(field("response"), Md5Hex(ha1 + ":n0:00000001:" + cnonce + ":auth:" + ha2));
  EXPECT_FALSE(peer.HasRequest(2));
}

TEST_F(HttpPeerTest, UnauthorizedWithoutCredentialsIsNotRetried) {
  StartPeer(
      {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n\"\r\nContent-Length: "
       "6\r\n\r\ndenied"});
  Rec rec;
  Get(Url("/t.txt"), rec);
  EXPECT_EQ(rec->DataGetError(), 401);
  EXPECT_EQ(rec.Text(), "denied");
  // A second request would have been recorded before the reply.
  EXPECT_FALSE(peer.HasRequest(1));
}

TEST_F(HttpPeerTest, GivenRequestIsSentAsItStands) {
  StartPeer({"HTTP/1.1 404 Not Found\r\n\r\nnot read", "HTTP/1.1 201 Created\r\n\r\nread to the close",
             "HTTP/1.1 401 Unauthorized\r\nContent-Length: 2\r\n\r\nno"});
  const std::string request = "GET /given HTTP/1.1\r\nHost: anything\r\nX-Mine: 1\r\n\r\n";
  const struct {
    int32_t error;
    std::string text;
  } cases[] = {{404, ""}, {201, "read to the close"}, {401, "no"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ReplySink sink;
    Rec rec;
    std::u16string u = U16("http://u:p@127.0.0.1:" + std::to_string(peer.port) + "/x.txt");
    auto* url = static_cast<IMObject*>(env.Net()->Msg(MSG_NetNewUrl, MpPtr(u.c_str())));
    MRef<IStr> text(MakeStr(request.c_str()));
    MSGS_NetHttpGet2 r{url, text.get(), &sink, rec.get()};
    ASSERT_EQ(AsU32(env.Send(MSG_NetHttpGet2, &r)), 1u);
    ASSERT_TRUE(env.PumpReplies(sink, 1));
    EXPECT_EQ(rec->DataGetError(), cases[i].error);
    EXPECT_EQ(rec.Text(), cases[i].text);
    EXPECT_EQ(peer.Request(i), request);
  }
  EXPECT_FALSE(peer.HasRequest(3));  // the 401 was not retried
}

TEST_F(HttpPeerTest, ReplyByReferenceNumberReachesOnlyARegisteredAsker) {
  StartPeer({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
  MRef<IRefList> refs(MakeRefList(16));
  pgp[hRefList] = refs.get();
  ReplySink sink;
  uint32_t number = refs->RefAdd(&sink);
  ASSERT_NE(number, 0u);
  IData* rec = MakeData();
  std::u16string u = U16(Url("/t.txt"));
  MSGS_NetHttpGet r{u.c_str(), nullptr, rec, number};
  ASSERT_EQ(AsU32(env.Send(MSG_NetHttpGet, &r)), 1u);
  ASSERT_TRUE(env.PumpReplies(sink, 1));
  EXPECT_EQ(sink.records[0], rec);
  EXPECT_EQ(sink.threads[0], std::this_thread::get_id());
  rec->Release();

  // An asker that has gone: the record is released by the service (the
  // sanitizer build sees a leak otherwise).
  refs->RefRemove(number);
  IData* lost = MakeData();
  MSGS_NetHttpGet r2{u.c_str(), nullptr, lost, number};
  ASSERT_EQ(AsU32(env.Send(MSG_NetHttpGet, &r2)), 1u);
  ASSERT_TRUE(env.Pump([&] { return peer.HasRequest(1); }));
  // The delivery entry comes through the main queue after the request.
  env.Pump([] { return false; }, std::chrono::seconds(1));
  EXPECT_EQ(sink.records.size(), 1u);
  pgp[hRefList] = nullptr;
}

TEST(HttpFailures, ConnectResolveAndUnsafeUrls) {
  NetEnv env;
  uint16_t closed = FreePort();
  const struct {
    std::string url;
    int32_t error;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(closed) + "/x.txt", kNetErrNoConnection},
      {"http://127.0.0.1:1/x.txt\r\nX-Evil: 1", kNetErrInval},
      {"http://127.0.0.1:1/a b.txt", kNetErrInval},
      {"nosuchscheme://127.0.0.1/x.txt", kNetErrNoData},
      {"http://" + std::string(300, 'h') + "/x", kNetErrNameTooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    ReplySink sink;
    Rec rec;
    std::u16string u = U16(c.url);
    MSGS_NetHttpGet r{u.c_str(), &sink, rec.get(), 0};
    ASSERT_EQ(AsU32(env.Send(MSG_NetHttpGet, &r)), 1u);
    ASSERT_TRUE(env.PumpReplies(sink, 1));
    EXPECT_EQ(rec->DataGetError(), c.error);
    EXPECT_EQ(rec->DataType(), DATATYPE_OTHER);
    if (c.error == kNetErrNoConnection) {
      ASSERT_NE(rec->DataGetInfo(), nullptr);
      EXPECT_EQ(U8(rec->DataGetInfo()->StrPtr()), "No connection could be made to 127.0.0.1 (127.0.0.1:" +
                                                      std::to_string(closed) + "): Connection refused");
    }
  }
}

}  // namespace

}  // namespace http_test
