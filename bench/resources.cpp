// Look-ups in the built-in resource pack and in the framework's resource
// table, each beside a hash map holding the same names or ids, same run.
// Every iteration looks up every entry once; the rate is look-ups.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tarnc.h"

namespace {

struct Setup {
  IPackMgr* packs = nullptr;
  IRscMgr* rsc = nullptr;
  std::vector<std::u16string> names;  // every file of the built-in pack
  std::vector<uint32_t> textIds;      // every text item of table 0
};

// The names of the built-in pack's files, read from its entries (the pack
// was checked when it was registered).
std::vector<std::u16string> PackNames(const uint8_t* pack) {
  std::vector<std::u16string> names;
  auto le32 = [](const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  };
  for (const uint8_t* e = pack + 4; le32(e) != 0xFFFFFFFFu; e += le32(e)) {
    std::u16string name;
    for (const uint8_t* c = e + 28; *c; ++c) name.push_back(*c);
    names.push_back(name);
  }
  return names;
}

Setup& Get() {
  static Setup s = [] {
    Setup s;
    GetGPAdr();
    InitGPPtrs();
    s.packs = MakePackMgr();
    uint32_t size = 0;
    const uint8_t* pack = PackBuiltin(&size);
    s.packs->PackAddMem(pack, size);
    s.names = PackNames(pack);
    s.rsc = MakeRscMgr();
    for (uint32_t id = 2; id < 1024; ++id)
      if (std::u16string(s.rsc->RscGetText(id)) != u"*bad rsc*" && !s.rsc->RscGetObject(id))
        s.textIds.push_back(id);
    return s;
  }();
  return s;
}

constexpr char16_t Fold(char16_t c) noexcept {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

void BM_PackFindAny(benchmark::State& state) {
  Setup& s = Get();
  for (auto _ : state)
    for (const auto& name : s.names)
      benchmark::DoNotOptimize(s.packs->PackFindAny(nullptr, name.c_str(), nullptr));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.names.size()));
  state.counters["files"] = static_cast<double>(s.names.size());
}
BENCHMARK(BM_PackFindAny);

void BM_PackFindFile(benchmark::State& state) {
  Setup& s = Get();
  const uint8_t* pack = s.packs->PackFind(u"packrsc", nullptr);
  for (auto _ : state)
    for (const auto& name : s.names)
      benchmark::DoNotOptimize(s.packs->PackFindFile(pack, name.c_str(), nullptr));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.names.size()));
}
BENCHMARK(BM_PackFindFile);

// The peer: a hash map over the names that folds ASCII letters in its hash
// and its compare, as the pack's look-up does, so that no look-up allocates.
struct FoldedHash {
  size_t operator()(std::u16string_view s) const noexcept {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char16_t c : s) h = (h ^ Fold(c)) * 0x100000001b3ull;
    return h;
  }
};
struct FoldedEqual {
  bool operator()(std::u16string_view a, std::u16string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
  }
};

void BM_PackPeerHashMap(benchmark::State& state) {
  Setup& s = Get();
  std::unordered_map<std::u16string_view, const void*, FoldedHash, FoldedEqual> map;
  for (const auto& name : s.names) map.emplace(name, s.packs->PackFindAny(nullptr, name.c_str(), nullptr));
  for (auto _ : state)
    for (const auto& name : s.names) benchmark::DoNotOptimize(map.find(std::u16string_view(name.c_str())));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.names.size()));
}
BENCHMARK(BM_PackPeerHashMap);

void BM_RscGetText(benchmark::State& state) {
  Setup& s = Get();
  for (auto _ : state)
    for (uint32_t id : s.textIds) benchmark::DoNotOptimize(s.rsc->RscGetText(id));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.textIds.size()));
  state.counters["texts"] = static_cast<double>(s.textIds.size());
}
BENCHMARK(BM_RscGetText);

void BM_RscGetObject(benchmark::State& state) {
  Setup& s = Get();
  std::vector<uint32_t> ids;
  for (uint32_t id = 2; id < 1024; ++id)
    if (s.rsc->RscGetObject(id)) ids.push_back(id);
  for (auto _ : state)
    for (uint32_t id : ids) benchmark::DoNotOptimize(s.rsc->RscGetObject(id));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));
}
BENCHMARK(BM_RscGetObject);

// The peer: a hash map from id to text.
void BM_RscPeerHashMap(benchmark::State& state) {
  Setup& s = Get();
  std::unordered_map<uint32_t, const char16_t*> map;
  for (uint32_t id : s.textIds) map[id] = s.rsc->RscGetText(id);
  for (auto _ : state)
    for (uint32_t id : s.textIds) benchmark::DoNotOptimize(map.find(id));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.textIds.size()));
}
BENCHMARK(BM_RscPeerHashMap);

}  // namespace

BENCHMARK_MAIN();
