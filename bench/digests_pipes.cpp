// The network service: MD5 and SHA-1 of 1 GiB in memory beside OpenSSL's
// (EVP, its best form on this processor), and frames per second through a
// message pipe on loopback for small and large frames.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Md5Impl.h"
#include "NetPipeImpl.h"
#include "Sha1Impl.h"
#include "tarnc/GlobalPtrs.h"

namespace {

constexpr size_t kGiB = size_t(1) << 30;

const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> d = [] {
    std::vector<uint8_t> v(kGiB);
    std::mt19937_64 g(42);
    for (size_t i = 0; i < v.size(); i += 8) {
      uint64_t x = g();
      std::memcpy(v.data() + i, &x, 8);
    }
    return v;
  }();
  return d;
}

void Ours(benchmark::State& state, bool sha1) {
  const auto& d = Data();
  for (auto _ : state) {
    uint8_t out[20];
    if (sha1)
      Sha1(d.data(), d.size(), out);
    else
      Md5(d.data(), d.size(), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size()));
}

void Peer(benchmark::State& state, bool sha1) {
  const auto& d = Data();
  for (auto _ : state) {
    uint8_t out[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_Digest(d.data(), d.size(), out, &len, sha1 ? EVP_sha1() : EVP_md5(), nullptr);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size()));
}

void BM_Md5_Ours(benchmark::State& s) { Ours(s, false); }
void BM_Md5_OpenSSL(benchmark::State& s) { Peer(s, false); }
void BM_Sha1_Ours(benchmark::State& s) { Ours(s, true); }
void BM_Sha1_OpenSSL(benchmark::State& s) { Peer(s, true); }
BENCHMARK(BM_Md5_Ours)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Md5_OpenSSL)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Sha1_Ours)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Sha1_OpenSSL)->Unit(benchmark::kMillisecond)->MinTime(3);

// The owner of both ends: counts what arrives, on the owner queue's thread,
// and sends the next frame when one has gone, so that a fixed number of
// frames is in flight.
class Owner : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_PipeAccepted:
        server.store(MPARMPTR(IMObject*));
        break;
      case MSG_PipeConnected:
        connected = true;
        break;
      case MSG_PipeFailed:
        if (MPARMPTR(MSGS_PipeFailed*)->stage == kPipeStageConnect) refused = true;
        break;
      case MSG_PipeSent:
        MPARMPTR(MSGS_PipeFrame*)->frame->Release();
        break;
      case MSG_PipeReceived:
        MPARMPTR(MSGS_PipeFrame*)->frame->Release();
        ++received;
        break;
    }
    return nullptr;
  }
  void Release() override {}
  std::atomic<IMObject*> server{nullptr};
  std::atomic<bool> connected{false};
  std::atomic<bool> refused{false};
  std::atomic<uint64_t> received{0};
};

void BM_PipeFrames(benchmark::State& state) {
  GetGPAdr();
  const size_t payload = static_cast<size_t>(state.range(0));
  // The owner's queue is a worker of its own, as a server thread would be.
  MRef<IMsgQueue> q(MakeMsgQueue2(MQTYPE_WORKER));
  Owner owner;
  NetConfig cfg;
  // A port of the kernel's choosing, found by binding and letting go.
  uint32_t port = 0;
  {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    close(fd);
  }
  MRef<IMObject> listen(CNetPipe::Open(0, port, &owner, q.get(), cfg));
  MRef<IMObject> client(CNetPipe::Open(0x7F000001, port, &owner, q.get(), cfg));
  // The client may come before the listener is ready: it tries again.
  while (!owner.connected || !owner.server) {
    if (owner.refused.exchange(false)) {
      client->Msg(MSG_PipeReset, 0);
      client->Msg(MSG_PipeConnect, 0);
    }
    std::this_thread::yield();
  }
  const int batch = 64;
  uint64_t sent = 0;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      IArray* f = MakeArray(static_cast<uint32_t>(payload + 4));
      f->ArGrow(static_cast<int32_t>(payload + 4));
      client->Msg(MSG_PipeSend, MpPtr(f));
    }
    sent += batch;
    while (owner.received.load() < sent) std::this_thread::yield();
  }
  state.SetItemsProcessed(int64_t(sent));
  state.SetBytesProcessed(int64_t(sent) * int64_t(payload + 4));
  client.reset();
  if (IMObject* s = owner.server.load()) s->Release();
  listen.reset();
  q->Msg(MSG_MQClose, 0);
}
// Frames of 64 bytes and of 1 MiB, the length field included.
BENCHMARK(BM_PipeFrames)->Arg(64 - 4)->Arg((1 << 20) - 4)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
