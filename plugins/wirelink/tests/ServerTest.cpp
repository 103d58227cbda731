// Socket primitives, the TCP server with its connection jobs, and the sender.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <condition_variable>
#include <mutex>

#include "NetTestUtil.h"

namespace server_test {

using namespace nettest;

namespace {

// A plain client socket of the test's own.
int ClientConnect(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string ReadToClose(int fd) {
  std::string s;
  char buf[4096];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    s.append(buf, static_cast<size_t>(n));
  }
  return s;
}

IArray* ArrayOf(const std::string& s) {
  return MakeArrayCopy(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
}

std::string TextOf(IArray* a) { return std::string(static_cast<const char*>(a->ArData()), a->ArByteCount()); }

// An owner of servers and senders: called on the jobs' threads, so every
// field is guarded.
class Owner : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    std::unique_lock lk(m);
    switch (idMsg) {
      case MSG_NetSrvNeedMore:
        return RtnBool(TextOf(MPARMPTR(IArray*)).find("\n\n") == std::string::npos);
      case MSG_NetSrvRequest: {
        auto* r = MPARMPTR(MSGS_NetSrvRequest*);
        std::string text = TextOf(r->bytes);
        requests.push_back(text);
        peers.push_back(r->peer);
        ++inFlight;
        maxInFlight = std::max(maxInFlight, inFlight);
        lk.unlock();
        if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        lk.lock();
        --inFlight;
        changed.notify_all();
        if (text.rfind("null", 0) == 0) return nullptr;
        return ArrayOf("echo:" + text);
      }
      case MSG_NetSrvError:
      case MSG_NetSendError: {
        auto* e = MPARMPTR(MSGS_NetStageError*);
        errors.push_back({idMsg, e->stage, e->error});
        changed.notify_all();
        return nullptr;
      }
      case MSG_NetSendNeedMore:
        return RtnBool(true);  // up to the close
      case MSG_NetSendReply:
        replies.push_back(TextOf(MPARMPTR(MSGS_NetSendReply*)->bytes));
        changed.notify_all();
        return nullptr;
      default:
        return nullptr;
    }
  }
  void Release() override {}
  template <class C>
  bool Wait(C cond) {
    std::unique_lock lk(m);
    return changed.wait_for(lk, std::chrono::seconds(30), cond);
  }

  struct Error {
    MSGID msg;
    uint32_t stage, error;
    bool operator==(const Error&) const = default;
  };
  std::mutex m;
  std::condition_variable changed;
  std::vector<std::string> requests, replies;
  std::vector<uint32_t> peers;
  std::vector<Error> errors;
  int inFlight = 0, maxInFlight = 0;
  bool slow = false;
};

class ServerTest : public ::testing::Test {
 protected:
  IMObject* Serve(uint32_t port) {
    MSGS_NetServe r{port, &owner};
    auto* s = static_cast<IMObject*>(env.Send(MSG_NetServe, &r));
    EXPECT_NE(s, nullptr);
    return s;
  }
  static void Stop(IMObject* server) {
    server->Msg(MSG_NetSrvStop, 0);
    server->Release();
  }
  static uint16_t PortOf(IMObject* server) {
    return static_cast<uint16_t>(AsU32(server->Msg(MSG_NetSrvPort, 0)));
  }

  NetEnv env;
  Owner owner;
};

TEST_F(ServerTest, SocketPrimitives) {
  // A refused connection is answered -1 with its error.
  uint32_t err = 0;
  MSGS_NetConnect refused{0x7F000001, FreePort(), &err};
  EXPECT_EQ(reinterpret_cast<intptr_t>(env.Send(MSG_NetConnect, &refused)), -1);
  EXPECT_EQ(static_cast<int32_t>(err), kNetErrConnRefused);

  // Address 0 listens on loopback only.
  MSGS_NetListen listen{0, 0, &err};
  auto ls = static_cast<NETSOCKET>(reinterpret_cast<intptr_t>(env.Send(MSG_NetListen, &listen)));
  ASSERT_GT(ls, 0);
  EXPECT_EQ(err, 0u);
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  ASSERT_EQ(getsockname(static_cast<int>(ls), reinterpret_cast<sockaddr*>(&sa), &len), 0);
  EXPECT_EQ(ntohl(sa.sin_addr.s_addr), 0x7F000001u);
  const uint32_t port = AsU32(env.Net()->Msg(MSG_NetLocalPort, static_cast<MPPTR>(ls)));
  EXPECT_EQ(port, ntohs(sa.sin_port));

  // The same port again: in use.
  MSGS_NetListen again{0, port, &err};
  EXPECT_EQ(env.Send(MSG_NetListen, &again), nullptr);
  EXPECT_EQ(static_cast<int32_t>(err), kNetErrAddrInUse);

  MSGS_NetConnect c{0x7F000001, port, &err};
  auto cs = static_cast<NETSOCKET>(reinterpret_cast<intptr_t>(env.Send(MSG_NetConnect, &c)));
  ASSERT_GE(cs, 0);
  MSGS_NetAccept a{ls, &err};
  auto as = static_cast<NETSOCKET>(reinterpret_cast<intptr_t>(env.Send(MSG_NetAccept, &a)));
  ASSERT_GE(as, 0);
  EXPECT_EQ(AsU32(env.Net()->Msg(MSG_NetPeerIp, static_cast<MPPTR>(as))), 0x7F000001u);
  uint32_t peerAddr = 0, peerPort = 0;
  MSGS_NetPeerAddr pa{as, &peerAddr, &peerPort};
  EXPECT_EQ(AsU32(env.Send(MSG_NetPeerAddr, &pa)), 0x7F000001u);
  EXPECT_EQ(peerPort, AsU32(env.Net()->Msg(MSG_NetLocalPort, static_cast<MPPTR>(cs))));

  // A count of 0 sends nothing, even on no socket.
  MSGS_NetSendAll none{-1, "x", 0};
  EXPECT_EQ(env.Send(MSG_NetSendAll, &none), nullptr);
  MSGS_NetSendAll hello{cs, "hello", 5};
  EXPECT_EQ(env.Send(MSG_NetSendAll, &hello), nullptr);
  MRef<IArray> buf(MakeArray(1, 16, 0));
  uint32_t count = 0;
  MSGS_NetRecvAppend ra{as, buf.get(), &count};
  EXPECT_EQ(env.Send(MSG_NetRecvAppend, &ra), nullptr);
  EXPECT_EQ(TextOf(buf.get()), "hello");
  EXPECT_EQ(count, 5u);

  // The peer closes: 12001, the buffer as it was.
  env.Net()->Msg(MSG_NetClose, static_cast<MPPTR>(cs));
  EXPECT_EQ(AsInt(env.Send(MSG_NetRecvAppend, &ra)), kNetErrClosed);
  EXPECT_EQ(TextOf(buf.get()), "hello");
  char small[8];
  int32_t got = -5;
  MSGS_NetRecv rv{as, small, sizeof small, &got};
  EXPECT_EQ(AsInt(env.Send(MSG_NetRecv, &rv)), kNetErrClosed);
  EXPECT_EQ(got, 0);
  env.Net()->Msg(MSG_NetClose, static_cast<MPPTR>(as));
  env.Net()->Msg(MSG_NetClose, static_cast<MPPTR>(ls));
}

TEST_F(ServerTest, ServesRequestsInPiecesAndAnswers) {
  IMObject* server = Serve(0);
  const uint16_t port = PortOf(server);
  ASSERT_NE(port, 0);
  EXPECT_EQ(AsU32(server->Msg(MSG_NetSrvLastError, 0)), 0u);

  int fd = ClientConnect(port);
  ASSERT_GE(fd, 0);
  for (const char* piece : {"ab", "c\n", "\n"}) ASSERT_GT(send(fd, piece, strlen(piece), 0), 0);
  EXPECT_EQ(ReadToClose(fd), "echo:abc\n\n");
  close(fd);

  // A null answer closes without a byte.
  fd = ClientConnect(port);
  send(fd, "null\n\n", 6, 0);
  EXPECT_EQ(ReadToClose(fd), "");
  close(fd);

  // Connecting and closing at once is a receive error with 12001.
  fd = ClientConnect(port);
  close(fd);
  ASSERT_TRUE(owner.Wait([&] { return !owner.errors.empty(); }));
  EXPECT_EQ(owner.errors[0], (Owner::Error{MSG_NetSrvError, 2, static_cast<uint32_t>(kNetErrClosed)}));
  {
    std::lock_guard lk(owner.m);
    EXPECT_EQ(owner.requests, (std::vector<std::string>{"abc\n\n", "null\n\n"}));
    EXPECT_EQ(owner.peers, (std::vector<uint32_t>{0x7F000001, 0x7F000001}));
  }
  Stop(server);
}

TEST_F(ServerTest, SenderDeliversAndReportsTheAnswer) {
  IMObject* server = Serve(0);
  const uint16_t port = PortOf(server);
  Owner sendOwner;
  MSGS_NetSendAsync withOwner{0x7F000001, port, ArrayOf("one\n\n"), &sendOwner};
  ASSERT_NE(env.Send(MSG_NetSendAsync, &withOwner), nullptr);
  ASSERT_TRUE(sendOwner.Wait([&] { return !sendOwner.replies.empty(); }));
  EXPECT_EQ(sendOwner.replies[0], "echo:one\n\n");

  // Without an owner the bytes still arrive; nothing is received.
  MSGS_NetSendAsync noOwner{0x7F000001, port, ArrayOf("two\n\n"), nullptr};
  ASSERT_NE(env.Send(MSG_NetSendAsync, &noOwner), nullptr);
  ASSERT_TRUE(owner.Wait([&] { return owner.requests.size() == 2; }));
  EXPECT_EQ(owner.requests[1], "two\n\n");

  // A sender that cannot connect says so with stage 1.
  MSGS_NetSendAsync refused{0x7F000001, FreePort(), ArrayOf("x"), &sendOwner};
  ASSERT_NE(env.Send(MSG_NetSendAsync, &refused), nullptr);
  ASSERT_TRUE(sendOwner.Wait([&] { return !sendOwner.errors.empty(); }));
  EXPECT_EQ(sendOwner.errors[0],
            (Owner::Error{MSG_NetSendError, 1, static_cast<uint32_t>(kNetErrConnRefused)}));
  Stop(server);
}

TEST_F(ServerTest, FailedListenLeavesAStoppableServer) {
  IMObject* first = Serve(0);
  const uint16_t port = PortOf(first);
  IMObject* second = Serve(port);
  EXPECT_EQ(AsU32(second->Msg(MSG_NetSrvLastError, 0)), static_cast<uint32_t>(kNetErrAddrInUse));
  EXPECT_EQ(AsU32(second->Msg(MSG_NetSrvPort, 0)), 0u);
  Stop(second);
  Stop(first);
}

TEST_F(ServerTest, ConnectionsAreCapped) {
  env.Set("MaxConnections", "1");
  owner.slow = true;
  IMObject* server = Serve(0);
  const uint16_t port = PortOf(server);
  std::vector<std::thread> clients;
  for (int i = 0; i < 4; ++i) {
    clients.emplace_back([port, i] {
      int fd = ClientConnect(port);
      std::string req = "r" + std::to_string(i) + "\n\n";
      send(fd, req.data(), req.size(), 0);
      ReadToClose(fd);
      close(fd);
    });
  }
  for (auto& t : clients) t.join();
  ASSERT_TRUE(owner.Wait([&] { return owner.requests.size() == 4 && owner.inFlight == 0; }));
  EXPECT_EQ(owner.maxInFlight, 1);
  Stop(server);
}

// A suite of its own, so a process of its own: the servers of the cases
// before close their sockets on their own threads after they stop, and a
// descriptor freed below the limit would let the accept succeed.
class ServerBackOffTest : public ServerTest {};

TEST_F(ServerBackOffTest, AcceptThatKeepsFailingBacksOff) {
  IMObject* server = Serve(0);
  const uint16_t port = PortOf(server);
  // The client's socket first: afterwards no descriptor can be made, so the
  // server's accept fails again and again until the limit is raised.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  int lowest = open("/dev/null", O_RDONLY);  // the lowest free descriptor
  ASSERT_GE(lowest, 0);
  close(lowest);
  rlimit tight = old;
  tight.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  send(fd, "late\n\n", 6, 0);
  // The server's thread fails when it gets to the connection, however
  // loaded the machine is.
  uint32_t failed = 0;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       connected && failed == 0 && std::chrono::steady_clock::now() < until;) {
    failed = AsU32(server->Msg(MSG_NetSrvLastError, 0));
    if (failed == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // From then on it waits between attempts: spinning would burn the whole
  // window on the loop's thread.
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  getrusage(RUSAGE_SELF, &after);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
  ASSERT_TRUE(connected);
  auto ms = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 +
           (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
  };
  EXPECT_LT(ms(after) - ms(before), 50.0);
  EXPECT_EQ(failed, static_cast<uint32_t>(kNetErrMFile));
  // Once descriptors are there again, the waiting connection is served.
  EXPECT_EQ(ReadToClose(fd), "echo:late\n\n");
  close(fd);
  Stop(server);
}

}  // namespace

}  // namespace server_test
