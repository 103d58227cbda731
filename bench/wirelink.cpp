// HTTP GET through the network service beside libcurl, both from the same
// lighttpd on loopback and both keeping the body in memory: one 100 MB file,
// and 1,000 small files one after the other, each on a connection of its own
// on both sides (the service always asks the server to close). The 100 MB
// file is also fetched beside the curl program, over HTTP and HTTPS.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <random>

#include "WireLinkImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/SettingsMgr.h"
#include "wirelink_testkit/ServerFixtures.h"

namespace {

constexpr size_t kLarge = 100u * 1024 * 1024;
constexpr int kSmallCount = 1000;

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class Sink : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_NetReply) done = MPARMPTR(IData*);
    return nullptr;
  }
  void Release() override {}
  IData* done = nullptr;
};

struct Env {
  Env() {
    GetGPAdr();
    InitGPPtrs();
    svc = MakeCServices();
    main = MakeMsgQueue2(MQTYPE_MAIN);
    pgp[hMsgQueue] = main;
    std::filesystem::create_directories(dir / "www");
    std::string big(kLarge, '\0');
    std::mt19937 gen(5);
    for (char& c : big) c = static_cast<char>(gen());
    nettest::WriteAll(dir / "www/big.bin", big);
    nettest::WriteAll(dir / "www/small.txt", std::string(1024, 's'));
    if (!certs.Make(dir, &error) || !server.Start(dir, certs, "", &error)) return;
    // The service trusts the server's certificate through its settings.
    const std::u16string ini = U16(dir / "settings.ini");
    settings = MakeSettingsMgr(ini.c_str());
    pgp[hSettingsMgr] = settings;
    const std::u16string ca = U16(certs.ca);
    MSGS_SetSet set{u"WireLink", u"CAFile", ca.c_str()};
    settings->Msg(MSG_SetSet, MpPtr(&set));
    net = MakeWireLink();
    base = "http://127.0.0.1:" + std::to_string(server.port);
    tlsBase = "https://localhost:" + std::to_string(server.tlsPort);
  }
  ~Env() {
    if (net) net->Release();
    pgp[hSettingsMgr] = nullptr;
    if (settings) settings->Release();
    server.Stop();
    main->Release();
    svc->Release();
  }
  nettest::TempDir dir;
  nettest::TestCerts certs;
  nettest::Lighttpd server;
  IServices* svc = nullptr;
  IMsgQueue* main = nullptr;
  ISettingsMgr* settings = nullptr;
  CWireLink* net = nullptr;
  std::string base, tlsBase;
  std::string error;
};

Env& TheEnv() {
  static Env env;
  return env;
}

// One GET through the service, to its reply; the body's size, or 0.
size_t ServiceGet(Env& env, const std::u16string& url) {
  Sink sink;
  IData* rec = MakeData();
  MSGS_NetHttpGet r{url.c_str(), &sink, rec, 0};
  env.net->Msg(MSG_NetHttpGet, MpPtr(&r));
  while (!sink.done) {
    env.main->Msg(MSG_MQWait, 0);
    env.main->Msg(MSG_MQDispatch, 0);
  }
  size_t n = 0;
  if (rec->DataGetError() == 0) {
    if (IArray* a = rec->DataGetArray()) n = a->ArByteCount();
    if (IStr* s = rec->DataGetStr()) n = s->StrLen();
  }
  rec->Release();
  return n;
}

size_t Append(char* p, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(p, size * n);
  return size * n;
}

// One GET through libcurl into memory, reserving the body by its length as
// the service does.
size_t CurlGet(CURL* h, const std::string& url, size_t expect) {
  std::string body;
  body.reserve(expect);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  if (curl_easy_perform(h) != CURLE_OK) return 0;
  return body.size();
}

bool Ready(benchmark::State& st) {
  Env& env = TheEnv();
  if (!env.error.empty() || !env.net) {
    st.SkipWithError(env.error.empty() ? "the network service did not start" : env.error.c_str());
    return false;
  }
  return true;
}

void BM_Large_WireLink(benchmark::State& st) {
  if (!Ready(st)) return;
  Env& env = TheEnv();
  std::u16string url = U16(env.base + "/big.bin");
  ServiceGet(env, url);  // warm the page cache and the server
  for (auto _ : st) {
    size_t n = ServiceGet(env, url);
    if (n != kLarge) st.SkipWithError("short body");
    benchmark::DoNotOptimize(n);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * kLarge));
}

void BM_Large_Curl(benchmark::State& st) {
  if (!Ready(st)) return;
  Env& env = TheEnv();
  CURL* h = curl_easy_init();
  const std::string url = env.base + "/big.bin";
  CurlGet(h, url, kLarge);
  for (auto _ : st) {
    size_t n = CurlGet(h, url, kLarge);
    if (n != kLarge) st.SkipWithError("short body");
    benchmark::DoNotOptimize(n);
  }
  curl_easy_cleanup(h);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * kLarge));
}

void BM_Small_WireLink(benchmark::State& st) {
  if (!Ready(st)) return;
  Env& env = TheEnv();
  std::u16string url = U16(env.base + "/small.txt");
  for (auto _ : st) {
    for (int i = 0; i < kSmallCount; ++i) {
      size_t n = ServiceGet(env, url);
      if (n != 1024) st.SkipWithError("short body");
      benchmark::DoNotOptimize(n);
    }
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations() * kSmallCount));
}

void BM_Small_Curl(benchmark::State& st) {
  if (!Ready(st)) return;
  Env& env = TheEnv();
  CURL* h = curl_easy_init();
  const std::string url = env.base + "/small.txt";
  for (auto _ : st) {
    for (int i = 0; i < kSmallCount; ++i) {
      size_t n = CurlGet(h, url, 1024);
      if (n != 1024) st.SkipWithError("short body");
      benchmark::DoNotOptimize(n);
    }
  }
  curl_easy_cleanup(h);
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations() * kSmallCount));
}

// The 100 MB file through the service and through the curl program in
// turn, download by download in the same run, so that both figures come from
// the same moments: over HTTP (0) and HTTPS (1). Ours keeps the body in
// memory; curl writes it to /dev/null, and tells the size it received.
void BM_LargeBesideCurlProgram(benchmark::State& st) {
  if (!Ready(st)) return;
  Env& env = TheEnv();
  const std::string curl = nettest::FindTool("curl");
  if (curl.empty()) {
    st.SkipWithError("the curl program is missing (scripts/deps.sh installs it)");
    return;
  }
  const bool tls = st.range(0) != 0;
  const std::string url = (tls ? env.tlsBase : env.base) + "/big.bin";
  const std::u16string url16 = U16(url);
  std::vector<std::string> args = {curl, "-s", "-f", "-o", "/dev/null", "-w", "%{size_download}"};
  if (tls) args.insert(args.end(), {"--cacert", env.certs.ca});
  args.push_back(url);
  const std::string log = env.dir / "curl.out";
  auto curlGet = [&] {
    std::filesystem::remove(log);
    if (nettest::RunTool(args, log) != 0) return size_t{0};
    return static_cast<size_t>(std::stoull("0" + nettest::ReadAll(log)));
  };
  // Warm the page cache, the server and both sides' first connection.
  if (ServiceGet(env, url16) != kLarge || curlGet() != kLarge) {
    st.SkipWithError("a first download came back short");
    return;
  }
  int64_t ns[2] = {0, 0};
  auto timed = [&](int k, auto&& get) {
    const auto t0 = std::chrono::steady_clock::now();
    const size_t n = get();
    ns[k] +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
    return n;
  };
  for (auto _ : st) {
    if (timed(0, [&] { return ServiceGet(env, url16); }) != kLarge ||
        timed(1, [&] { return curlGet(); }) != kLarge) {
      st.SkipWithError("short body");
      return;
    }
  }
  const double n = double(st.iterations());
  st.counters["ours_ms"] = double(ns[0]) / n / 1e6;
  st.counters["curl_ms"] = double(ns[1]) / n / 1e6;
  st.counters["ours_vs_curl"] = ns[1] ? double(ns[0]) / double(ns[1]) : 0;
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * 2 * kLarge));
}

BENCHMARK(BM_Large_WireLink)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_Large_Curl)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_Small_WireLink)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Small_Curl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LargeBesideCurlProgram)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
