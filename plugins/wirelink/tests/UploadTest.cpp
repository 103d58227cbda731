// The upload job against lighttpd with a python3 handler that reads the form
// with python's email parser, and against a python3 server that reads a
// large body as it arrives.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "Md5HexImpl.h"
#include "NetTestUtil.h"
#include "PeakMemory.h"

namespace upload_test {

using namespace nettest;

namespace {

// The body has no header of its own, so the script puts the request's Content-Type, which names
// the boundary, in front of it before parsing. It then answers with one line of what it found, in
// the form that Expected builds. With the query "quota" it still reads the body, but answers with
// an error text under a normal status.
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

// Has to equal the boundary the upload job writes: the expected lengths, the streaming peer's
// comparison and the exact request text are all built from it.
const std::string kBoundary = "---------------------------41184676334";

// The form's bytes before the file's data. The name goes in as it stands, so callers pass the name
// already cut and cleaned.
std::string FormHead(const std::string& name) {
  return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"" + name +
         "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
}
// Follows the file's data directly, so its first line break belongs to the boundary and not to the
// file. It is built from kBoundary at start-up and therefore has to stay below it.
const std::string kFormTail = "\r\n--" + kBoundary +
                              "\r\nContent-Disposition: form-data; name=\"upload\"\r\n\r\nUpload\r\n--" +
                              kBoundary + "--\r\n";

// The same seed gives the same bytes in every run, so a failure can be repeated. The values cover
// the whole byte range, zeros and line breaks included.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// One folder and one server serve all cases of the suite, while each case gets a NetEnv of its
// own.
class UploadTest : public ::testing::Test {
 protected:
  // The scripts and the password file are written before the server starts. A failure is kept in
  // s_error, since SetUp is where each case checks it and stops with the reason.
  static void SetUpTestSuite() {
    s_dir = new TempDir();
    s_server = new Lighttpd();
    TestCerts certs;
    const TempDir& d = *s_dir;
    std::filesystem::create_directories(d / "www/cgi-bin/secure");
    WriteAll(d / "www/cgi-bin/upload.py", kUploadCgi);
    WriteAll(d / "www/cgi-bin/secure/upload.py", kUploadCgi);
    // A line of user, realm and the MD5 of user, realm and password. The realm is part of the
    // hash, so it must be the same as in auth.require below.
    WriteAll(d / "htdigest", "ann:vel:" + Md5Hex(std::string("ann:vel:pw")) + "\n");
    if (!certs.Make(d, &s_error)) return;
    // Only the secure folder asks for a login; both folders hold the same script, so the digest
    // case can expect the same answer as the others.
    std::string extra =
        "auth.backend = \"htdigest\"\nauth.backend.htdigest.userfile = \"" + (d / "htdigest") +
        "\"\nauth.require = (\"/cgi-bin/secure/\" => (\"method\" => \"digest\", \"realm\" => "
        "\"vel\", \"require\" => \"valid-user\"))\ncgi.assign = (\".py\" => \"/usr/bin/python3\")\n";
    s_server->Start(d, certs, extra, &s_error);
  }
  // The server goes first, as it runs out of the folder.
  static void TearDownTestSuite() {
    delete s_server;
    delete s_dir;
  }
  void SetUp() override { ASSERT_TRUE(s_error.empty()) << s_error; }

  // Uploads bytes (or, when null, the file at path) to url, to the reply.
  void Upload(const std::string& url, const std::string& path, IArray* bytes, Rec& rec) {
    // The job replies to this local sink, so the reply has to be pumped before returning. A failed
    // ASSERT here leaves only this helper; the caller goes on to its own checks.
    ReplySink sink;
    std::u16string u = U16(url), p = U16(path);
    MSGS_NetHttpUpload r{u.c_str(), &sink, p.c_str(), bytes, rec.get()};
    ASSERT_EQ(AsU32(env.Send(MSG_NetHttpUpload, &r)), 1u);
    ASSERT_TRUE(env.PumpReplies(sink, 1));
  }
  // user, when given, ends with its "@", because it is put straight in front of the host.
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

// The length counts the whole body, so a byte too many or too few in the form shows up even when
// the file itself arrived intact.
std::string Expected(const std::string& name, const std::string& data) {
  const size_t len = FormHead(name).size() + data.size() + kFormTail.size();
  return "OK len=" + std::to_string(len) + " name=" + name + " size=" + std::to_string(data.size()) +
         " md5=" + Md5Hex(data) + " upload=Upload fields=2";
}

TEST_F(UploadTest, FormCarriesTheFileAndTheUploadField) {
  // Only the last part of the path may reach the form, whether it is split by "/" or by "\". A
  // quote in the name becomes "_", as it would otherwise end the quoted filename early. For cases
  // from a file the path is left empty and made from the shared folder and the name.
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
    // An array wins over the path, which then only supplies the name; with a null array the path
    // is opened and read.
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
    // The script sets no error status, so the failure can only be told from the text, which must
    // still reach the record.
    Upload(Url("/cgi-bin/upload.py?quota"), "/a/q.bin",
           MakeArrayCopy(reinterpret_cast<const uint8_t*>("x"), 1), rec);
    EXPECT_EQ(rec->DataGetError(), kNetErrUploadText);
    EXPECT_EQ(rec.Text(), "Error: quota");
  }
  {
    Rec rec;
    // Without a login the server refuses before the script answers, and the HTTP status itself
    // becomes the record's error; the 404 below works the same way.
    Upload(Url("/cgi-bin/secure/upload.py"), "/a/q.bin",
           MakeArrayCopy(reinterpret_cast<const uint8_t*>("x"), 1), rec);
    EXPECT_EQ(rec->DataGetError(), 401);
  }
  {
    Rec rec;
    Upload(Url("/nothing-here.py"), "/a/q.bin", MakeArrayCopy(reinterpret_cast<const uint8_t*>("x"), 1), rec);
    EXPECT_EQ(rec->DataGetError(), 404);
  }
}

TEST_F(UploadTest, OnlyRegularFilesAreSent) {
  // The folder is shared by the suite, and mkfifo fails on a name that exists, so an old pipe is
  // removed first. Nobody writes to this pipe: a job that simply opened it for reading would wait
  // forever and the reply would not come.
  const std::string fifo = *s_dir / "pipe";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Each refusal is named by kind. /dev/zero matters most, as reading it never reaches an end. The
  // text in why follows "The file to upload, " in the record's info.
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {"/dev/zero", "/dev/zero, is a character device: only regular files are uploaded"},
      {fifo, fifo + ", is a pipe: only regular files are uploaded"},
      {s_dir->path, s_dir->path + ", is a folder: only regular files are uploaded"},
      {*s_dir / "missing.bin", *s_dir / "missing.bin" + ", cannot be opened: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Rec rec;
    Upload(Url("/cgi-bin/upload.py"), c.path, nullptr, rec);
    EXPECT_EQ(rec->DataGetError(), kNetErrFile);
    IStr* info = rec->DataGetInfo();
    // A missing info is compared as an empty text, so it fails the check instead of crashing the
    // test.
    EXPECT_EQ(info ? U8(info->StrPtr()) : "", "The file to upload, " + c.why);
    EXPECT_EQ(rec.Text(), "") << "nothing was sent, so nothing answered";
  }
}

// Reads one upload as it arrives, without keeping it: the form's head and
// tail must be as written, and the file part must be the file named on the
// command line, byte for byte (CRC-32 and length, the file read afterwards).
constexpr const char* kStreamPeer = R"PY(
import os, socket, sys, zlib
folder, path, head, tail = sys.argv[1], sys.argv[2], sys.argv[3].encode(), sys.argv[4].encode()
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(1)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(s.getsockname()[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
c, _ = s.accept()
got = b""
while b"\r\n\r\n" not in got:
    more = c.recv(65536)
    if not more:
        sys.exit("closed in the header")
    got += more
header, body = got.split(b"\r\n\r\n", 1)
length = int([l for l in header.split(b"\r\n") if l.lower().startswith(b"content-length:")][0].split(b":")[1])
buf = bytearray(1 << 20)
view = memoryview(buf)
front = bytearray()
crc, n, last = 0, 0, b""
def take(data):
    global crc, n, last
    k = min(len(head) - len(front), len(data))
    front.extend(data[:k])
    data = data[k:]
    if len(data):
        crc = zlib.crc32(data, crc)
        n += len(data)
        last = (last + bytes(data[-len(tail):]))[-len(tail):]
take(body)
received = len(body)
while received < length:
    k = c.recv_into(view, min(len(buf), length - received))
    if k == 0:
        break
    received += k
    take(view[:k])
# After the form's head come the file and the tail.
file_crc, file_n = 0, 0
with open(path, "rb") as f:
    while True:
        k = f.readinto(buf)
        if not k:
            break
        file_crc = zlib.crc32(view[:k], file_crc)
        file_n += k
want = zlib.crc32(tail, file_crc)
ok = received == length and front == head and last == tail and n == file_n + len(tail) and crc == want
text = ("OK %d" % file_n) if ok else ("BAD received=%d length=%d n=%d file=%d head=%s tail=%s crc=%s" % (
    received, length, n, file_n, front == head, last == tail, crc == want))
c.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(text), text.encode()))
c.close()
)PY";

TEST(UploadPeer, ALargeFileIsSentWholeInLittleMemory) {
  TempDir dir;
  // More than 4 GiB, so that no count of 32 bits holds it; sparse, with a
  // few marks, so that it takes no room on disk.
  const std::string path = dir / "large.bin";
  // 4294967296 + 3145728 + 7 = 4298113031 bytes. A count cut to 32 bits would give 3145735, which
  // the peer's length check would catch.
  const uint64_t size = (uint64_t{4} << 30) + (3u << 20) + 7;
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // The third mark starts at 4294967295 and so lies across the 4 GiB line. The last one starts
    // nine bytes before the end and is eight long, so ftruncate adds the final zero byte.
    for (uint64_t at : {uint64_t{0}, uint64_t{1} << 20, (uint64_t{1} << 32) - 1, size - 9})
      ASSERT_EQ(::pwrite(fd, "velmora!", 8, static_cast<off_t>(at)), 8);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
  }
  BackgroundProcess peer;
  WriteAll(dir / "peer.py", kStreamPeer);
  // The peer gets the expected head and tail as arguments. It compares the head directly, runs one
  // CRC over everything after it, and checks that against the file's CRC carried on over the tail,
  // so it never has to hold the file.
  ASSERT_TRUE(
      peer.Start({"/usr/bin/python3", dir / "peer.py", dir.path, path, FormHead("large.bin"), kFormTail},
                 dir / "peer.log"))
      << "python3 is missing: the streaming peer runs on it";
  // The peer writes the port under another name and renames it, so the file is complete as soon as
  // it exists. The wait also ends when the peer dies, and the next check then shows its log.
  ASSERT_TRUE(WaitFor([&] { return ::access((dir / "port").c_str(), F_OK) == 0 || !peer.Running(); }));
  ASSERT_TRUE(peer.Running()) << ReadAll(dir / "peer.log");

  NetEnv env;
  ReplySink sink;
  Rec rec;
  const std::u16string u = U16("http://127.0.0.1:" + ReadAll(dir / "port") + "/up"), p = U16(path);
  // Reset only now, so that the peak before the upload does not hide what the job itself takes.
  vtest::ResetPeakMemory();
  const uint64_t before = vtest::PeakMemoryMiB();
  MSGS_NetHttpUpload r{u.c_str(), &sink, p.c_str(), nullptr, rec.get()};
  ASSERT_EQ(AsU32(env.Send(MSG_NetHttpUpload, &r)), 1u);
  // Ten minutes, because the peer takes in over 4 GiB and then reads the whole file again before
  // it answers.
  ASSERT_TRUE(env.Pump([&] { return !sink.records.empty(); }, std::chrono::seconds(600)));
  const uint64_t peak = vtest::PeakMemoryMiB();
  EXPECT_EQ(rec->DataGetError(), 0);
  EXPECT_EQ(rec.Text(), "OK " + std::to_string(size)) << ReadAll(dir / "peer.log");
  // A job that held the body in memory would need about 4099 MiB, far over this bound.
  EXPECT_LT(peak - before, 64u) << "MiB more at the peak while " << size << " bytes were sent";
}

TEST(UploadPeer, AnswerWithoutLengthEndsAtTheClose) {
  TempDir dir;
  PythonPeer peer;
  std::string err;
  // The answer has no Content-Length, so only the closing of the connection marks the end of its
  // body.
  ASSERT_TRUE(peer.Start(dir, {"HTTP/1.1 200 OK\r\n\r\nOK"}, &err)) << err;
  NetEnv env;
  ReplySink sink;
  Rec rec;
  // A bare name without a folder is kept whole. The bytes are handed over in the array, so no such
  // file has to exist.
  std::u16string u = U16("http://127.0.0.1:" + std::to_string(peer.port) + "/up"), p = u"part.bin";
  MSGS_NetHttpUpload r{u.c_str(), &sink, p.c_str(), MakeArrayCopy(reinterpret_cast<const uint8_t*>("abc"), 3),
                       rec.get()};
  ASSERT_EQ(AsU32(env.Send(MSG_NetHttpUpload, &r)), 1u);
  ASSERT_TRUE(env.PumpReplies(sink, 1));
  EXPECT_EQ(rec->DataGetError(), 0);
  EXPECT_EQ(rec.Text(), "OK");
  const std::string body = FormHead("part.bin") + "abc" + kFormTail;
  // The request is compared byte for byte, so the order of the headers counts too. Content-Length
  // covers the form's head, the three bytes and the tail.
  EXPECT_EQ(peer.Request(0), "POST /up HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(peer.port) +
                                 "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
                                 "\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body);
}

}  // namespace

}  // namespace upload_test
