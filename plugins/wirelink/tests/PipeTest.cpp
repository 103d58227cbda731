// Message pipes over loopback: frames whole and in order both ways, a
// peer's length not believed, the connection cap, and the failures.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "NetPipeImpl.h"
#include "NetTestUtil.h"
#include "WireLinkImpl.h"
#include "wirelink_testkit/MailPeers.h"

namespace pipe_test {

using namespace wltest;
using nettest::NetEnv;

namespace {

// Opens message pipes over real loopback sockets and checks what they tell their owner. Opened
// with address 0 a pipe listens, and with a real address it connects. News comes through the main
// queue, so Owner records it while a test pumps, and tests wait for a count of events before they
// look at them. A frame is a byte array that starts with a 4-byte length which counts itself.
// Owner holds the accepted pipes, and letting go of one closes its connection.
constexpr uint32_t kLoopback = 0x7F000001;

// What the pipes told their owner, in order.
struct Event {
  // The pipe pointer tells events apart and holds no reference, so it may outlive its pipe:
  // compare it, don't call it. The frame includes its 4 length bytes; stage and error are filled
  // in for failures.
  MSGID msg;
  IMObject* pipe;
  Bytes frame;
  uint32_t stage = 0, error = 0;
};

class Owner : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    Event e{idMsg, nullptr, {}, 0, 0};
    switch (idMsg) {
      case MSG_PipeAccepted:
        e.pipe = MPARMPTR(IMObject*);
        // Takes over the new pipe's reference. Without it here the server's end would have no
        // holder.
        accepted.emplace_back(e.pipe);
        break;
      case MSG_PipeConnected:
        e.pipe = MPARMPTR(IMObject*);
        break;
      case MSG_PipeSent:
      case MSG_PipeReceived: {
        auto* f = MPARMPTR(MSGS_PipeFrame*);
        e.pipe = f->pipe;
        auto* p = static_cast<uint8_t*>(f->frame->ArData());
        e.frame.assign(p, p + f->frame->ArByteCount());
        // Sent and received frames both arrive with a reference for the owner to give up. The
        // bytes are copied first, because the array may be gone afterwards.
        f->frame->Release();
        break;
      }
      case MSG_PipeFailed: {
        auto* f = MPARMPTR(MSGS_PipeFailed*);
        e.pipe = f->pipe;
        e.stage = f->stage;
        e.error = f->error;
        break;
      }
      default:
        // Leaves without recording, so events holds nothing but the pipes' own news.
        return nullptr;
    }
    events.push_back(e);
    return nullptr;
  }
  // The owner is a member of the fixture and must not be deleted through a release.
  void Release() override {}
  size_t Count(MSGID msg) const {
    size_t n = 0;
    for (const Event& e : events) n += e.msg == msg;
    return n;
  }
  // A null pipe selects the events of all pipes.
  std::vector<Event> Of(MSGID msg, IMObject* pipe = nullptr) const {
    std::vector<Event> out;
    for (const Event& e : events)
      if (e.msg == msg && (!pipe || e.pipe == pipe)) out.push_back(e);
    return out;
  }
  std::vector<Event> events;
  std::vector<MRef<IMObject>> accepted;
};

class Pipes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(env_.Net(), nullptr); }
  // A pipe with the settings, owned by the test.
  MRef<IMObject> Open(uint32_t addr, uint32_t port, const NetConfig& cfg = NetConfig()) {
    return MRef<IMObject>(
        CNetPipe::Open(addr, port, &owner_, static_cast<IMsgQueue*>(GPObj(hMsgQueue)), cfg));
  }
  bool Wait(const std::function<bool()>& done) { return env_.Pump(done, std::chrono::seconds(30)); }
  // A listening pipe that takes connections; the probe that found it ready
  // is forgotten.
  MRef<IMObject> Listen(uint32_t port, const NetConfig& cfg = NetConfig()) {
    auto p = Open(0, port, cfg);
    EXPECT_TRUE(WaitPort(port));
    // The probe's connection is accepted like any other. Clearing before it has arrived would let
    // it turn up later as the test's first client.
    EXPECT_TRUE(Wait([&] { return owner_.accepted.size() == 1; }));
    // Releasing the probe's pipe also frees its place under the connection cap, which matters when
    // the cap is 2.
    owner_.accepted.clear();
    owner_.events.clear();
    return p;
  }
  // Makes a frame to send: 2 payload bytes give an array of 6. The first 4 are not filled in here;
  // the pipe writes the length, as the receiving side's check shows.
  static IArray* Frame(const Bytes& payload) {
    IArray* a = MakeArray(256);
    a->ArGrow(static_cast<int32_t>(payload.size() + 4));
    // An empty vector may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!payload.empty()) std::memcpy(static_cast<uint8_t*>(a->ArData()) + 4, payload.data(), payload.size());
    return a;
  }
  // A raw client socket connected to the port.
  static int Raw(uint32_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
  }

  // Declared before owner_ and so destroyed after it: the accepted pipes are released while the
  // queue and the service still exist.
  NetEnv env_;
  Owner owner_;
};

TEST_F(Pipes, FramesArriveWholeAndInOrder) {
  const uint32_t port = FreePort();
  auto listen = Listen(port);
  // Through the service, as other parts open one.
  MSGS_NetOpenPipe r{kLoopback, port, &owner_, static_cast<IMsgQueue*>(GPObj(hMsgQueue))};
  MRef<IMObject> client(static_cast<IMObject*>(env_.Send(MSG_NetOpenPipe, &r)));
  ASSERT_TRUE(client);
  // The two ends report separately and in no fixed order, so the wait is for both.
  ASSERT_TRUE(Wait([&] { return owner_.Count(MSG_PipeConnected) == 1 && owner_.accepted.size() == 1; }));
  IMObject* server = owner_.accepted[0].get();
  // A pipe is named after what it talks to: the connecting end says ServerPipe and the accepted
  // end ClientPipe.
  EXPECT_EQ(A(static_cast<IStr*>(client->Msg(MSG_PipeName, 0))), "ServerPipe");
  EXPECT_EQ(A(static_cast<IStr*>(listen->Msg(MSG_PipeName, 0))), "ListenPipe");
  EXPECT_EQ(A(static_cast<IStr*>(server->Msg(MSG_PipeName, 0))), "ClientPipe");
  EXPECT_EQ(AsU32(server->Msg(MSG_PipeAddress, 0)), kLoopback);

  // Sizes at the edges: no payload at all, one byte, and 70000 bytes, which is more than a 16-bit
  // length could count.
  const std::vector<Bytes> payloads = {{}, RandomBytes(100, 1), RandomBytes(70000, 2), {7}};
  for (const Bytes& p : payloads) client->Msg(MSG_PipeSend, MpPtr(Frame(p)));
  server->Msg(MSG_PipeSend, MpPtr(Frame(RandomBytes(64, 3))));
  ASSERT_TRUE(Wait([&] { return owner_.Of(MSG_PipeReceived, server).size() == payloads.size(); }));
  auto got = owner_.Of(MSG_PipeReceived, server);
  for (size_t i = 0; i < payloads.size(); ++i) {
    ASSERT_EQ(got[i].frame.size(), payloads[i].size() + 4) << i;
    // Copied out because bytes in a vector need not be aligned for a 32-bit read. The 100-byte
    // payload must show 104.
    uint32_t len;
    std::memcpy(&len, got[i].frame.data(), 4);
    EXPECT_EQ(len, payloads[i].size() + 4);
    EXPECT_EQ(Bytes(got[i].frame.begin() + 4, got[i].frame.end()), payloads[i]) << i;
  }
  ASSERT_TRUE(Wait([&] { return owner_.Of(MSG_PipeReceived, client.get()).size() == 1; }));
  EXPECT_EQ(owner_.Of(MSG_PipeSent, client.get()).size(), payloads.size());

  // The peer goes: the other end hears that it closed.
  client.reset();
  ASSERT_TRUE(Wait([&] { return owner_.Of(MSG_PipeFailed, server).size() == 1; }));
  EXPECT_EQ(owner_.Of(MSG_PipeFailed, server)[0].stage, kPipeStageReceive);
  EXPECT_EQ(owner_.Of(MSG_PipeFailed, server)[0].error, static_cast<uint32_t>(kNetErrClosed));
  // A failed pipe sends nothing until it is reset.
  IArray* f = Frame({1, 2});
  server->Msg(MSG_PipeSend, MpPtr(f));
  // The one event is the 64-byte frame from before; the failed pipe added none.
  EXPECT_EQ(owner_.Of(MSG_PipeSent, server).size(), 1u);
  // The failed pipe did not take the frame, so its reference is still the test's to release.
  f->Release();
  server->Msg(MSG_PipeReset, 0);
  server->Msg(MSG_PipeSend, MpPtr(Frame({1, 2})));
  ASSERT_TRUE(Wait([&] {
    // One sent frame and one failure are already recorded, so a third event is the outcome of the
    // new send. Either kind will do, since the peer is gone and the system may still accept the
    // bytes.
    return owner_.Of(MSG_PipeSent, server).size() + owner_.Of(MSG_PipeFailed, server).size() >= 3;
  }));
}

// Frames in pieces arrive whole; lengths under 4 or over the cap end the
// connection before anything is allocated for them.
TEST_F(Pipes, PeerLengthsAreChecked) {
  const uint32_t port = FreePort();
  auto listen = Listen(port);
  struct Case {
    Bytes wire;
    size_t frames;
    uint32_t error;  // 0: no failure
  };
  // Spells a length as it goes over the wire, lowest byte first: 6 becomes 06 00 00 00.
  auto le = [](uint32_t v) { return Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
  // The smallest useful frame: 4 length bytes and 2 of payload make 6.
  Bytes two = le(6);
  two.insert(two.end(), {'a', 'b'});
  Bytes twice = two;
  twice.insert(twice.end(), two.begin(), two.end());
  // 3 and 0 are less than the length field itself takes, one over the cap is the first size
  // refused at the top, and the largest value would turn negative in a signed 32-bit number.
  const Case cases[] = {
      {twice, 2, 0},
      {le(3), 0, kNetErrMsgSize},
      {le(0), 0, kNetErrMsgSize},
      {le(kPipeMaxFrame + 1), 0, kNetErrMsgSize},
      {le(0xFFFFFFFFu), 0, kNetErrMsgSize},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    int fd = Raw(port);
    ASSERT_TRUE(Wait([&] { return owner_.accepted.size() == seen + 1; }));
    // Accepted pipes stay held from case to case, so the running index picks the one that belongs
    // to this socket.
    IMObject* server = owner_.accepted[seen++].get();
    // Byte by byte: every frame still arrives whole.
    for (uint8_t b : c.wire) ASSERT_EQ(send(fd, &b, 1, 0), 1);
    if (c.error) {
      ASSERT_TRUE(Wait([&] { return owner_.Of(MSG_PipeFailed, server).size() == 1; }));
      EXPECT_EQ(owner_.Of(MSG_PipeFailed, server)[0].error, c.error);
      char x;
      // A recv of 0 means that the other side ended the connection in an orderly way.
      EXPECT_EQ(recv(fd, &x, 1, 0), 0) << "the pipe ends a connection that is out of step";
    } else {
      ASSERT_TRUE(Wait([&] { return owner_.Of(MSG_PipeReceived, server).size() == c.frames; }));
      EXPECT_EQ(owner_.Of(MSG_PipeReceived, server)[0].frame, two);
    }
    close(fd);
  }
}

TEST_F(Pipes, ConnectionCapAndFailures) {
  const uint32_t port = FreePort();
  NetConfig cfg;
  cfg.maxConnections = 2;
  auto listen = Listen(port, cfg);
  // Two are kept, the third is closed at once.
  // Bound to loopback (the settings' default), not to every address.
  std::string tcp = ReadText("/proc/net/tcp"), hexPort;
  char buf[8];
  std::snprintf(buf, sizeof buf, ":%04X", port);
  EXPECT_NE(tcp.find(std::string("0100007F") + buf + " 00000000:0000 0A"), std::string::npos) << tcp;
  EXPECT_EQ(tcp.find(std::string("00000000") + buf + " 00000000:0000 0A"), std::string::npos);
  int a = Raw(port), b = Raw(port);
  ASSERT_TRUE(Wait([&] { return owner_.accepted.size() == 2; }));
  int c = Raw(port);
  char x;
  // The connect itself succeeds, because the system completes it before the pipe decides; the
  // refusal shows as an immediate end of the stream.
  EXPECT_EQ(recv(c, &x, 1, 0), 0);
  EXPECT_EQ(owner_.accepted.size(), 2u);
  // One goes: there is room again.
  owner_.accepted.pop_back();
  int d = Raw(port);
  ASSERT_TRUE(Wait([&] { return owner_.accepted.size() == 2; }));
  for (int fd : {a, b, c, d}) close(fd);

  // A port that is taken, and a connection nobody answers.
  auto second = Open(0, port);
  // Open still returns a pipe when the port is taken; the failure follows as an event.
  ASSERT_TRUE(Wait([&] { return owner_.Of(MSG_PipeFailed, second.get()).size() == 1; }));
  EXPECT_EQ(owner_.Of(MSG_PipeFailed, second.get())[0].stage, kPipeStageListen);
  EXPECT_EQ(owner_.Of(MSG_PipeFailed, second.get())[0].error, static_cast<uint32_t>(kNetErrNotConn));
  auto lost = Open(kLoopback, FreePort());
  ASSERT_TRUE(Wait([&] { return owner_.Of(MSG_PipeFailed, lost.get()).size() == 1; }));
  EXPECT_EQ(owner_.Of(MSG_PipeFailed, lost.get())[0].stage, kPipeStageConnect);
  EXPECT_EQ(owner_.Of(MSG_PipeFailed, lost.get())[0].error, static_cast<uint32_t>(kNetErrConnRefused));
}

}  // namespace

}  // namespace pipe_test
