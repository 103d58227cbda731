// The readers of data blocks that drawing files hold, fed whatever the
// fuzzer makes: packed and serialised arrays, serialised strings and
// selection-set id lists. What reads writes back to itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "tarnc.h"

namespace {

bool SameElements(IArray* a, IArray* b) {
  if (a->ArCount() != b->ArCount() || a->ArElemSize() != b->ArElemSize()) return false;
  for (uint32_t i = 0; i < a->ArCount(); ++i) {
    void *pa = a->ArAt(i), *pb = b->ArAt(i);
    if (!pa || !pb) return false;
    if (std::memcmp(pa, pb, a->ArElemSize()) != 0) return false;
  }
  return true;
}

class Probe : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return nullptr; }
};

// A byte array holding the data, its cursor at the start.
MRef<IArray> Block(const uint8_t* data, size_t size) {
  MRef<IArray> a(MakeArray(0u));
  if (size) a->ArAppend(data, static_cast<uint32_t>(size));
  a->ArSetPos(0);
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536 || size == 0) return 0;
#if defined(FUZZ_TARGET_arrays)
  // The first byte chooses the element size of the arrays read into.
  const uint32_t elem = data[0] % 24 + 1;
  ++data, --size;
  CBDScan scan(data, size);
  for (int n = 0; n < 16 && !scan.Failed() && scan.Offset() < size; ++n) {
    MRef<IArray> a(MakeArray(elem, 0, 0));
    if (!a->ArLoadPackedScan(&scan)) break;
    std::vector<uint8_t> packed(a->ArPackedSize());
    uint8_t* cursor = packed.data();
    if (!a->ArSavePacked(&cursor) || cursor != packed.data() + packed.size()) Fail("packed size");
    MRef<IArray> b(MakeArray(elem, 0, 0));
    CBDScan again(packed.data(), packed.size());
    if (!b->ArLoadPackedScan(&again) || again.Offset() != packed.size() || !SameElements(a.get(), b.get()))
      Fail("packed round trip");
  }
  MRef<IArray> src(Block(data, size));
  for (int n = 0; n < 16; ++n) {
    MRef<IArray> a(MakeArray(elem, 0, 0));
    if (!a->Deserialize(src.get())) break;
    MRef<IArray> out(MakeArray(0u));
    a->Serialize(out.get());
    out->ArSetPos(0);
    MRef<IArray> b(MakeArray(elem, 0, 0));
    if (!b->Deserialize(out.get()) || !SameElements(a.get(), b.get())) Fail("serialised round trip");
  }
#elif defined(FUZZ_TARGET_serialstr)
  MRef<IArray> src(Block(data, size));
  for (int n = 0; n < 64; ++n) {
    MRef<IStr> s(MakeStr(src.get()));
    if (!s) break;
    if (s->StrPtr()[s->StrLen()] != 0) Fail("string not terminated");
    MRef<IArray> out(MakeArray(0u));
    s->Serialize(out.get());
    out->ArSetPos(0);
    MRef<IStr> back(MakeStr(out.get()));
    if (!back || back->StrLen() != s->StrLen() ||
        std::memcmp(back->StrPtr(), s->StrPtr(), s->StrLen() * sizeof(char16_t)) != 0)
      Fail("serialised string round trip");
  }
#elif defined(FUZZ_TARGET_selset)
  // A document of a few objects; the id lists name them or not.
  static MRef<IIndex> doc = [] {
    MRef<IIndex> d(MakeIndex(16, 16));
    static Probe objs[8];
    for (uint32_t id = 1; id < 8; ++id) d->IdxSet(id, &objs[id]);
    return d;
  }();
  MRef<ISelSet> set(MakeSelSet(nullptr));
  CBDScan scan(data, size);
  for (int n = 0; n < 64 && !scan.Failed() && scan.Offset() < size; ++n) {
    const size_t before = scan.Offset();
    const uint32_t had = set->SSCount();
    if (!set->SSLoadIdsScan(&scan, doc.get())) {
      if (scan.Offset() != before || set->SSCount() != had) Fail("a refused list changed something");
      break;
    }
  }
#else
#error "no target chosen"
#endif
  return 0;
}
