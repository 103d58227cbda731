// The upload job against lighttpd with a python3 handler that reads the form
// with python's email parser.
#include <random>

#include "../Md5HexImpl.h"
#include "NetTestUtil.h"

namespace upload_test {

using namespace nettest;

namespace {

constexpr const char* kUploadCgi = R"PY(#!/usr/bin/python3
import hashlib, os, sys
from email import policy
from email.parser import BytesParser
n = int(os.environ.get("CONTENT_LENGTH", "0"))
body = sys.stdin.buffer.read(n)
head = b"Content-Type: " + os.environ["CONTENT_TYPE"].encode() + b"\r\n\r\n"
msg = BytesParser(policy=policy.HTTP).parsebytes(head + body)
fields = {}
for part in msg.iter_parts():
    fields[part.get_param("name", header="content-disposition")] = (part.get_filename(), part.get_payload(decode=True))
sys.stdout.write("Content-Type: text/plain\r\n\r\n")
if os.environ.get("QUERY_STRING") == "quota":
    sys.stdout.write("Error: quota")
    sys.exit(0)
name, data = fields["image"]
sys.stdout.write("OK len=%d name=%s size=%d md5=%s upload=%s fields=%d" % (
    n, name, len(data), hashlib.md5(data).hexdigest(), fields["upload"][1].decode(), len(fields)))
)PY";

const std::string kBoundary = "---------------------------41184676334";

std::string FormHead(const std::string& name) {
  return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"" + name +
         "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
}
const std::string kFormTail = "\r\n--" + kBoundary +
                              "\r\nContent-Disposition: form-data; name=\"upload\"\r\n\r\nUpload\r\n--" +
                              kBoundary + "--\r\n";

std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

class UploadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new TempDir();
    s_server = new Lighttpd();
    TestCerts certs;
    const TempDir& d = *s_dir;
    std::filesystem::create_directories(d / "www/cgi-bin/secure");
    WriteAll(d / "www/cgi-bin/upload.py", kUploadCgi);
    WriteAll(d / "www/cgi-bin/secure/upload.py", kUploadCgi);
    WriteAll(d / "htdigest", "ann:vel:" + Md5Hex(std::string("ann:vel:pw")) + "\n");
    if (!certs.Make(d, &s_error)) return;
    std::string extra =
        "auth.backend = \"htdigest\"\nauth.backend.htdigest.userfile = \"" + (d / "htdigest") +
        "\"\nauth.require = (\"/cgi-bin/secure/\" => (\"method\" => \"digest\", \"realm\" => "
        "\"vel\", \"require\" => \"valid-user\"))\ncgi.assign = (\".py\" => \"/usr/bin/python3\")\n";
    s_server->Start(d, certs, extra, &s_error);
  }
  static void TearDownTestSuite() {
    delete s_server;
    delete s_dir;
  }
  void SetUp() override { ASSERT_TRUE(s_error.empty()) << s_error; }

  // Uploads bytes (or, when null, the file at path) to url, to the reply.
  void Upload(const std::string& url, const std::string& path, IArray* bytes, Rec& rec) {
    ReplySink sink;
    std::u16string u = U16(url), p = U16(path);
    MSGS_NetHttpUpload r{u.c_str(), &sink, p.c_str(), bytes, rec.get()};
    ASSERT_EQ(AsU32(env.Send(MSG_NetHttpUpload, &r)), 1u);
    ASSERT_TRUE(env.PumpReplies(sink, 1));
  }
  static std::string Url(const std::string& path, const std::string& user = "") {
    return "http://" + user + "127.0.0.1:" + std::to_string(s_server->port) + path;
  }

  NetEnv env;
  static TempDir* s_dir;
  static Lighttpd* s_server;
  static std::string s_error;
};
TempDir* UploadTest::s_dir = nullptr;
Lighttpd* UploadTest::s_server = nullptr;
std::string UploadTest::s_error;

std::string Expected(const std::string& name, const std::string& data) {
  const size_t len = FormHead(name).size() + data.size() + kFormTail.size();
  return "OK len=" + std::to_string(len) + " name=" + name + " size=" + std::to_string(data.size()) +
         " md5=" + Md5Hex(data) + " upload=Upload fields=2";
}

TEST_F(UploadTest, FormCarriesTheFileAndTheUploadField) {
  const struct {
    std::string path;  // as the asker gives it
    std::string name;  // as the form must carry it
    size_t size;
    bool fromFile;
    std::string user;
    std::string cgi;
  } cases[] = {
      {"/some/dir/part.bin", "part.bin", 5000, false, "", "/cgi-bin/upload.py"},
      {"c:\\win\\dir\\x.dat", "x.dat", 3, false, "", "/cgi-bin/upload.py"},
      {"", "empty.bin", 0, true, "", "/cgi-bin/upload.py"},
      {"", "file.bin", 70000, true, "", "/cgi-bin/upload.py"},
      {"/a/quote\"d.bin", "quote_d.bin", 10, false, "", "/cgi-bin/upload.py"},
      {"/a/auth.bin", "auth.bin", 100, false, "ann:pw@", "/cgi-bin/secure/upload.py"},
  };
  uint32_t seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = RandomBytes(c.size, seed++);
    Rec rec;
    if (c.fromFile) {
      const std::string path = *s_dir / c.name;
      WriteAll(path, data);
      Upload(Url(c.cgi, c.user), path, nullptr, rec);
    } else {
      IArray* bytes =
          MakeArrayCopy(reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size()));
      Upload(Url(c.cgi, c.user), c.path, bytes, rec);  // the job takes the bytes over
    }
    EXPECT_EQ(rec->DataGetError(), 0) << rec.Text();
    EXPECT_EQ(rec.Text(), Expected(c.name, data));
  }
}

TEST_F(UploadTest, ErrorTextAndFailures) {
  {
    Rec rec;
    Upload(Url("/cgi-bin/upload.py?quota"), "/a/q.bin",
           MakeArrayCopy(reinterpret_cast<const uint8_t*>("x"), 1), rec);
    EXPECT_EQ(rec->DataGetError(), kNetErrUploadText);
    EXPECT_EQ(rec.Text(), "Error: quota");
  }
  {
    Rec rec;
    Upload(Url("/cgi-bin/secure/upload.py"), "/a/q.bin",
           MakeArrayCopy(reinterpret_cast<const uint8_t*>("x"), 1), rec);
    EXPECT_EQ(rec->DataGetError(), 401);
  }
  {
    Rec rec;
    Upload(Url("/nothing-here.py"), "/a/q.bin", nullptr, rec);
    EXPECT_EQ(rec->DataGetError(), 404);
  }
}

TEST(UploadPeer, AnswerWithoutLengthEndsAtTheClose) {
  TempDir dir;
  PythonPeer peer;
  std::string err;
  ASSERT_TRUE(peer.Start(dir, {"HTTP/1.1 200 OK\r\n\r\nOK"}, &err)) << err;
  NetEnv env;
  ReplySink sink;
  Rec rec;
  std::u16string u = U16("http://127.0.0.1:" + std::to_string(peer.port) + "/up"), p = u"part.bin";
  MSGS_NetHttpUpload r{u.c_str(), &sink, p.c_str(), MakeArrayCopy(reinterpret_cast<const uint8_t*>("abc"), 3),
                       rec.get()};
  ASSERT_EQ(AsU32(env.Send(MSG_NetHttpUpload, &r)), 1u);
  ASSERT_TRUE(env.PumpReplies(sink, 1));
  EXPECT_EQ(rec->DataGetError(), 0);
  EXPECT_EQ(rec.Text(), "OK");
  const std::string body = FormHead("part.bin") + "abc" + kFormTail;
  EXPECT_EQ(peer.Request(0), "POST /up HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(peer.port) +
                                 "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
                                 "\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body);
}

}  // namespace

}  // namespace upload_test
