/*
 * Exercises the hand-over of a document from a second program start to the running one, across a
 * real Unix socket. The test thread plays the running instance: it lets an InstanceServer listen,
 * watches its descriptor in the headless loop under id 42, and reads connections when that watch
 * fires. The other side waits for an answer, so it runs in a thread or a child process and is
 * joined after the serving loop ends. Sockets live below a temporary runtime folder that the
 * fixture creates and removes, which keeps tests apart from each other and from the user's own
 * session.
 */
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "HeadlessFixtureImpl.h"
#include "platform/TimerListImpl.h"
#include "tarnw/PlatformInstance.h"

namespace instance_test {

using namespace wplat;

namespace {

// A runtime folder of our own for each test.
class Instance : public HeadlessTest {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable array rather than a
    // literal. The folder it makes has mode 0700.
    char tmpl[] = "/tmp/velrunXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    m_runtime = tmpl;
    // The value is copied before setenv runs, since that may invalidate the pointer. The flag
    // tells a variable that was unset from one that was empty, so TearDown can restore either.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    m_old = old ? old : "";
    m_hadOld = old != nullptr;
    ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
  }
  void TearDown() override {
    if (m_hadOld) {
      ::setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::filesystem::remove_all(m_runtime);
  }

  // Runs the loop while the server's watch fires, until a document came or
  // the connections it read are done with.
  std::vector<std::u16string> Serve(InstanceServer& server, int32_t waitMs = 3000) {
    std::vector<std::u16string> all;
    Event e;
    // The limit applies to each wait, not to the whole loop; a wait that times out returns what
    // has come so far.
    while (p->WaitEvent(&e, waitMs)) {
      if (e.type != kEvReadable || e.id != 42) continue;
      for (auto& d : server.TakeDocuments()) all.push_back(d);
      // Busy is asked after TakeDocuments has read the connections. A bad message gives no
      // document, so without this check the loop would sit out the full wait.
      if (!all.empty() || !server.Busy()) break;
    }
    return all;
  }

  // Sends raw bytes as a peer would and answers what came back (-1: nothing).
  int SendRaw(const std::string& path, const std::vector<uint8_t>& bytes, bool closeWrite = true) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      // Keeps a failed connection apart from a connection that was closed without an answer.
      return -2;
    }
    if (!bytes.empty()) {
      // The server may already have closed its end; MSG_NOSIGNAL turns the SIGPIPE that would end
      // the test process into an error result.
      EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Ending only the write side tells the server that no more bytes will come, while the answer
    // can still be read. Without it the peer looks stalled.
    if (closeWrite) ::shutdown(fd, SHUT_WR);
    uint8_t answer = 0;
    timeval tv{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const ssize_t n = ::recv(fd, &answer, 1, 0);
    ::close(fd);
    return n == 1 ? answer : -1;
  }

  std::string m_runtime, m_old;
  bool m_hadOld = false;
};

// Builds the wire form: a four-byte length, lowest byte first, then UTF-16 units, low byte first.
// The length is passed apart from the text so that tests can make the two disagree; a correct one
// for /a.drw is 6 units * 2 = 12.
std::vector<uint8_t> Message(uint32_t bytes, const std::u16string& text) {
  std::vector<uint8_t> m = {uint8_t(bytes), uint8_t(bytes >> 8), uint8_t(bytes >> 16), uint8_t(bytes >> 24)};
  for (char16_t c : text) {
    m.push_back(uint8_t(c & 0xFF));
    m.push_back(uint8_t(c >> 8));
  }
  return m;
}

TEST_F(Instance, ASecondStartHandsItsDocumentOver) {
  InstanceServer server;
  std::string error;
  ASSERT_TRUE(server.Listen("velmora", ":0", &error)) << error;
  ASSERT_TRUE(p->AddWatch(server.Fd(), 42));
  struct stat st {};
  ASSERT_EQ(::lstat((m_runtime + "/velmora").c_str(), &st), 0);
  // The mask leaves just the permission bits: full access for the owner, none for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::string here(cwd);
  struct Case {
    std::u16string sent;
    std::u16string taken;
  };
  // A plain relative name is joined to the second start's working directory, because the running
  // instance may have a different one. A name that begins with %Documents is passed on unchanged.
  const Case cases[] = {
      {u"/home/a/plan.drw", u"/home/a/plan.drw"},
      {u"plan.drw", std::u16string(here.begin(), here.end()) + u"/plan.drw"},
      {u"%Documents/plan.drw", u"%Documents/plan.drw"},
      {u"/tmp/Pl\u00e4ne \U0001F4D0.drw", u"/tmp/Pl\u00e4ne \U0001F4D0.drw"},
      {u"/tmp/x; rm -rf ~ #.drw", u"/tmp/x; rm -rf ~ #.drw"},  // a name, never run
  };
  for (const Case& c : cases) {
    bool handed = false;
    std::thread second(
        [&] { handed = HandToRunningInstance("velmora", ":0", c.sent).result == HandOffAnswer::kTaken; });
    const auto docs = Serve(server);
    // The thread writes handed without a lock, so it may be read only after the join.
    second.join();
    EXPECT_TRUE(handed);
    EXPECT_EQ(docs, std::vector<std::u16string>{c.taken});
  }
  p->RemoveWatch(42);
}

TEST_F(Instance, OneListenerAndStaleSocketsReplaced) {
  EXPECT_EQ(HandToRunningInstance("velmora", ":0", u"/a.drw").result, HandOffAnswer::kNoInstance)
      << "no instance runs";
  {
    // The inner block ends the first server's life before the stale socket is set up at the same
    // path.
    InstanceServer first;
    std::string error;
    ASSERT_TRUE(first.Listen("velmora", ":0", &error)) << error;
    InstanceServer second;
    EXPECT_FALSE(second.Listen("velmora", ":0", &error));
    EXPECT_EQ(error, "another instance is running");
  }
  // A socket left behind by a crash: bound, never listened on, never removed.
  const std::string path = m_runtime + "/velmora/instance.0";
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  // bind fails if the path exists, so this also shows that the destroyed server removed its socket
  // file. Closing a bound socket does not remove the file, which leaves the leftover that the last
  // Listen has to replace.
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(stale);
  InstanceServer server;
  std::string error;
  EXPECT_TRUE(server.Listen("velmora", ":0", &error)) << error;
}

TEST_F(Instance, FoldersAndNamesThatAreNotSafelyOurs) {
  std::string error;
  // An empty path is how a refusal is reported; a name that would climb out of the runtime folder
  // is refused, as is an empty name.
  EXPECT_EQ(InstanceSocketPath("../velmora", ":0", &error), "");
  EXPECT_EQ(InstanceSocketPath("", ":0", &error), "");
  // The umask can take bits away from mkdir's mode, so the chmod after it sets 0755 exactly.
  ASSERT_EQ(::mkdir((m_runtime + "/open").c_str(), 0755), 0);
  ::chmod((m_runtime + "/open").c_str(), 0755);
  EXPECT_EQ(InstanceSocketPath("open", ":0", &error), "");
  EXPECT_NE(error.find("0700"), std::string::npos) << error;
}

// Without a runtime folder the instance still listens, in a folder of the
// user's own in the temporary folder; one made first by someone else, or
// open to others, is refused.
TEST_F(Instance, WithoutARuntimeFolderAPrivateFolderStandsIn) {
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", m_runtime.c_str(), 1);
  // The temporary folder is normally shared between users, so here the folder name carries the
  // effective user id.
  const std::string dir = m_runtime + "/velmora-" + std::to_string(::geteuid());
  std::string error;
  EXPECT_EQ(InstanceSocketPath("velmora", ":0", &error), dir + "/instance.0") << error;
  struct stat st {};
  // Nothing listens yet, so asking for the path is what created the folder.
  ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  {
    InstanceServer server;
    ASSERT_TRUE(server.Listen("velmora", ":0", &error)) << error;
    ASSERT_TRUE(p->AddWatch(server.Fd(), 42));
    bool handed = false;
    std::thread second(
        [&] { handed = HandToRunningInstance("velmora", ":0", u"/a.drw").result == HandOffAnswer::kTaken; });
    const auto docs = Serve(server);
    second.join();
    EXPECT_TRUE(handed);
    EXPECT_EQ(docs, std::vector<std::u16string>{u"/a.drw"});
    p->RemoveWatch(42);
  }
  const std::string open = m_runtime + "/open-" + std::to_string(::geteuid());
  ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
  // The folder belongs to the right user and only its mode is wrong. It is refused, not quietly
  // tightened.
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  EXPECT_EQ(InstanceSocketPath("open", ":0", &error), "");
  EXPECT_NE(error.find("0700"), std::string::npos) << error;
  // Giving a folder to another user takes root, so this part is skipped for others. The mode is
  // the accepted 0700, which leaves the owner as the reason for the refusal.
  if (::geteuid() == 0) {
    const std::string theirs = m_runtime + "/theirs-0";
    ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_EQ(InstanceSocketPath("theirs", ":0", &error), "");
  }
  if (oldTmp) {
    ::setenv("TMPDIR", savedTmp.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

TEST_F(Instance, BadMessagesAreDroppedAndTheServerGoesOn) {
  InstanceServer server;
  std::string error;
  ASSERT_TRUE(server.Listen("velmora", ":0", &error)) << error;
  ASSERT_TRUE(p->AddWatch(server.Fd(), 42));
  const std::string path = m_runtime + "/velmora/instance.0";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // A length may not be zero, odd, or above twice kInstanceMaxUnits, and that many bytes must
  // really follow. The last text needs its explicit count of 4, because building the string from
  // the bare literal would stop at the zero.
  const Case cases[] = {
      {"nothing at all", {}},
      {"short header", {4, 0}},
      {"empty name", Message(0, u"")},
      {"odd length", Message(3, u"ab")},
      {"over-long", Message(2 * (kInstanceMaxUnits + 1), std::u16string(kInstanceMaxUnits + 1, u'a'))},
      {"huge length, little sent", Message(0xFFFFFFF0u, u"/a.drw")},
      {"promises more than it sends", Message(20, u"/a")},
      {"a zero inside", Message(8, std::u16string(u"/a\0b", 4))},
  };
  // All cases go to the same server, so each one also shows that the bad message before it did no
  // lasting harm.
  for (const Case& c : cases) {
    int answer = 0;
    std::thread peer([&] { answer = SendRaw(path, c.bytes); });
    const auto docs = Serve(server);
    peer.join();
    EXPECT_TRUE(docs.empty()) << c.name;
    EXPECT_EQ(answer, -1) << c.name << ": no answer to a bad message";
  }
  // A peer that stalls is dropped within the server's bounded wait.
  {
    const uint32_t start = MonotonicClockMs();
    int answer = 0;
    // Sends 4 of the 20 promised bytes and leaves the write side open, so the server sees no end
    // of stream and only its own time limit can finish this connection.
    std::thread peer([&] { answer = SendRaw(path, Message(20, u"/a"), false); });
    const auto docs = Serve(server);
    peer.join();
    EXPECT_TRUE(docs.empty());
    // Unsigned subtraction gives the right span even if the millisecond counter wraps in between.
    EXPECT_LT(MonotonicClockMs() - start, 2500u);
  }
  int answer = 0;
  std::thread good([&] { answer = SendRaw(path, Message(12, u"/a.drw")); });
  const auto docs = Serve(server);
  good.join();
  EXPECT_EQ(docs, std::vector<std::u16string>{u"/a.drw"});
  // The byte 1 is the answer for a document that was taken.
  EXPECT_EQ(answer, 1);
}

// Connections that connect and then say nothing (or half a message) never
// hold the loop: a call reads what has come and returns, and a hand-off
// behind eight of them is taken at once.
TEST_F(Instance, SilentConnectionsDoNotHoldTheLoop) {
  InstanceServer server;
  std::string error;
  ASSERT_TRUE(server.Listen("velmora", ":0", &error)) << error;
  ASSERT_TRUE(p->AddWatch(server.Fd(), 42));
  const std::string path = m_runtime + "/velmora/instance.0";
  std::vector<int> silent;
  for (int i = 0; i < 8; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // This succeeds before the server has looked at its socket, since the kernel queues
    // connections for a listening socket.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The odd ones send 4 of 20 promised bytes and the even ones send nothing, so both kinds of
    // silence are covered.
    if (i % 2) {
      const std::vector<uint8_t> half = Message(20, u"/a");
      ASSERT_EQ(::send(fd, half.data(), half.size(), MSG_NOSIGNAL), static_cast<ssize_t>(half.size()));
    }
    silent.push_back(fd);
  }
  const uint32_t start = MonotonicClockMs();
  EXPECT_TRUE(server.TakeDocuments().empty());
  EXPECT_LT(MonotonicClockMs() - start, 200u) << "one call waits for none of them";
  // The silent connections are still held after the call; none was dropped to make it return
  // quickly.
  EXPECT_TRUE(server.Busy());
  bool handed = false;
  std::thread second(
      [&] { handed = HandToRunningInstance("velmora", ":0", u"/b.drw").result == HandOffAnswer::kTaken; });
  // Returns as soon as the document arrives, although the eight others are still open.
  const auto docs = Serve(server);
  second.join();
  EXPECT_TRUE(handed);
  EXPECT_EQ(docs, std::vector<std::u16string>{u"/b.drw"});
  // The silent ones are dropped at their deadline, by the server's own timer.
  const auto rest = Serve(server);
  EXPECT_TRUE(rest.empty());
  EXPECT_FALSE(server.Busy());
  for (int fd : silent) {
    uint8_t b = 0;
    // A result of 0 is end of stream; an answer byte would give 1.
    EXPECT_EQ(::recv(fd, &b, 1, 0), 0) << "closed without an answer";
    ::close(fd);
  }
  p->RemoveWatch(42);
}

// One instance per display: names of one display reach it, another display
// has a socket of its own and reaches none.
TEST_F(Instance, EachDisplayHasItsOwnInstance) {
  // The screen number after the dot is dropped, so :0 and :0.1 share a socket, and unix:0 counts
  // as the same local display. Another host stays in the name, with a dash for the colon, and a
  // slash becomes an underscore, so the result is always a single file name within the folder.
  struct Case {
    const char* display;
    const char* socket;  // in the program's folder
  } const names[] = {
      {":0", "instance.0"},
      {":0.1", "instance.0"},
      {"unix:0", "instance.0"},
      {":1", "instance.1"},
      {"localhost:10.0", "instance.localhost-10"},
      {"headless", "instance.headless"},
      {"h/../x:2", "instance.h_.._x-2"},
      {"", "instance"},
  };
  std::string error;
  for (const Case& c : names)
    EXPECT_EQ(InstanceSocketPath("velmora", c.display, &error), m_runtime + "/velmora/" + c.socket)
        << c.display;

  InstanceServer zero;
  ASSERT_TRUE(zero.Listen("velmora", ":0", &error)) << error;
  InstanceServer one;
  EXPECT_TRUE(one.Listen("velmora", ":1", &error)) << "a second display listens beside the first: " << error;
  // Closing this server is why display :1 is expected to have no instance in the table below.
  one.Close();
  ASSERT_TRUE(p->AddWatch(zero.Fd(), 42));
  const struct {
    const char* display;
    HandOffAnswer::Result result;
  } starts[] = {{":1", HandOffAnswer::kNoInstance},
                {"headless", HandOffAnswer::kNoInstance},
                {":0.0", HandOffAnswer::kTaken},
                {"unix:0", HandOffAnswer::kTaken}};
  for (const auto& start : starts) {
    HandOffAnswer answer;
    std::thread second([&] { answer = HandToRunningInstance("velmora", start.display, u"/a.drw"); });
    // Without an instance on that display no connection reaches this server, and serving would
    // only wait out its 3 seconds.
    const auto docs = start.result == HandOffAnswer::kTaken ? Serve(zero) : std::vector<std::u16string>{};
    second.join();
    EXPECT_EQ(answer.result, start.result) << start.display;
    EXPECT_EQ(docs.size(), start.result == HandOffAnswer::kTaken ? 1u : 0u) << start.display;
  }
  p->RemoveWatch(42);
}

// The running instance opens the document before it answers: a document it
// cannot open is refused with its reason, which the second start gets whole
// (or cut to the bound).
TEST_F(Instance, ADocumentTheInstanceCannotOpenIsRefusedWithItsReason) {
  InstanceServer server;
  std::string error;
  ASSERT_TRUE(server.Listen("velmora", ":0", &error)) << error;
  ASSERT_TRUE(p->AddWatch(server.Fd(), 42));
  const std::u16string longReason(kInstanceMaxUnits + 100, u'x');
  // An empty result means that the document was opened; any other text is the reason sent back
  // with the refusal.
  const InstanceServer::Opener open = [&](const std::u16string& doc) -> std::u16string {
    if (doc == u"/pic.drw") return u"Cannot open /pic.drw: it is not a drawing.";
    if (doc == u"/long.drw") return longReason;
    return {};
  };
  struct Case {
    std::u16string sent;
    HandOffAnswer::Result result;
    std::u16string reason;
  } const cases[] = {
      {u"/plan.drw", HandOffAnswer::kTaken, u""},
      {u"/pic.drw", HandOffAnswer::kRefused, u"Cannot open /pic.drw: it is not a drawing."},
      {u"/long.drw", HandOffAnswer::kRefused, longReason.substr(0, kInstanceMaxUnits)},
  };
  for (const Case& c : cases) {
    HandOffAnswer answer;
    std::thread second([&] { answer = HandToRunningInstance("velmora", ":0", c.sent); });
    std::vector<std::u16string> docs;
    Event e;
    // Serve calls TakeDocuments without an opener, so this test needs its own loop. A refused
    // document is not returned, and the loop then ends because the server is no longer busy.
    while (p->WaitEvent(&e, 3000)) {
      if (e.type != kEvReadable || e.id != 42) continue;
      const size_t before = docs.size();
      for (auto& d : server.TakeDocuments(open)) docs.push_back(d);
      if (docs.size() > before || !server.Busy()) break;
    }
    second.join();
    EXPECT_EQ(answer.result, c.result);
    EXPECT_EQ(answer.reason, c.reason);
    EXPECT_EQ(docs.size(), c.result == HandOffAnswer::kTaken ? 1u : 0u);
  }
  p->RemoveWatch(42);
}

// Only the same user may hand a document over, even where the folder lets
// others reach the socket.
TEST_F(Instance, AnotherUserIsRefused) {
  ASSERT_EQ(::geteuid(), 0u)
      << "this refusal is shown by a child that drops from root to nobody; run as root";
  InstanceServer server;
  std::string error;
  ASSERT_TRUE(server.Listen("velmora", ":0", &error)) << error;
  ASSERT_TRUE(p->AddWatch(server.Fd(), 42));
  // The modes set next let every user reach the socket, so file permissions cannot be what turns
  // the child away.
  const std::string dir = m_runtime + "/velmora", path = dir + "/instance.0";
  ::chmod(m_runtime.c_str(), 0755);
  ::chmod(dir.c_str(), 0755);
  ::chmod(path.c_str(), 0777);
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const pid_t child = ::fork();
  // The child leaves through _exit on every path. A normal exit could run cleanup that belongs to
  // the parent, such as gtest's own reporting.
  if (child == 0) {
    // The group has to change first: once the user id is no longer root, setgid would be refused.
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(4);
    const auto msg = Message(12, u"/a.drw");
    // The server may have hung up already, having seen who we are.
    (void)::send(fd, msg.data(), msg.size(), MSG_NOSIGNAL);
    uint8_t answer = 0;
    timeval tv{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::_exit(::recv(fd, &answer, 1, 0) == 1 ? 6 : 0);
  }
  const auto docs = Serve(server);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The exit code has a meaning only if the child exited by itself and was not ended by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not drop, 4: could not connect, 6: was answered";
  EXPECT_TRUE(docs.empty());
}

}  // namespace

}  // namespace instance_test
