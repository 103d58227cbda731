// A resource pack made by the fuzzer, registered and searched as the
// framework does: whatever the bytes, the manager refuses the pack or walks
// it without reading outside the block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tarnc.h"

namespace {

class Reader : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_PackOnFile) return nullptr;
    auto* r = MPARMPTR(const MSGS_PackOnFile*);
    // Touch every byte the entry claims.
    volatile uint8_t sum = 0;
    for (int32_t i = 0; i < r->stored; ++i) sum = sum + static_cast<const uint8_t*>(r->data)[i];
    return nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IPackMgr* mgr = [] {
    GetGPAdr();
    InitGPPtrs();
    return MakePackMgr();
  }();
  if (size > 1 << 20) return 0;
  // The pack gets its own block of exactly its size.
  std::vector<uint8_t> block(data, data + size);
  block.shrink_to_fit();
  IArray* list = mgr->PackGetList();
  const uint32_t before = list->ArCount();
  if (!mgr->PackAddMem(block.data(), static_cast<uint32_t>(block.size()))) return 0;
  const uint8_t* first = static_cast<PACKREC*>(list->ArAt(before))->first;
  Reader rd;
  mgr->PackEnumFiles(first, nullptr, &rd);
  int32_t n = 0;
  for (const char16_t* name : {u"a", u"tarnw.rsc", u"x.png", u"A.BMP"}) {
    if (const uint8_t* d = mgr->PackFindFile(first, name, &n)) {
      volatile uint8_t sum = 0;
      for (int32_t i = 0; i < n; ++i) sum = sum + d[i];
    }
  }
  if (IImage* img = mgr->PackLoadImage(nullptr, u"x.png")) img->Release();
  // Forget the pack before its block goes: start again with a new manager.
  mgr->Release();
  mgr = MakePackMgr();
  return 0;
}
