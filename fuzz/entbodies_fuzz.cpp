// The record bodies of the dimensions and texts, read as a drawing's loader
// hands them over: the first byte picks the class, the second the file
// version, the rest is the body. Each reader must stay inside the body (the
// address checker watches), and a body it accepts must write back to exactly
// the size it declares and read again to the same bytes.
//
// Seeds: fuzz/seeds/entbodies, one file per class and written version (49
// and 25), made by the outside python3 writer of record bodies
// (plugins/veldb/tests/peer/velbodies.py) behind the two selector bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "entities/VelADim2.h"
#include "entities/VelCDim2.h"
#include "entities/VelLDim2.h"
#include "entities/VelMText.h"
#include "entities/VelODim2.h"
#include "entities/VelPText.h"
#include "entities/VelText2.h"
#include "entities/VelTxItem.h"

namespace {

using namespace veldb;

constexpr uint32_t kVersions[] = {49, 45, 40, 39, 25, 24};

template <class T>
bool Accepted(const T& r) {
  if constexpr (std::is_same_v<T, bool>)
    return r;
  else
    return r == BodyRead::kRead;
}

template <class D>
void Check(const uint8_t* data, size_t size, uint32_t version) {
  // The body in a block of its own, so that a read past it is caught.
  std::vector<uint8_t> body(data, data + size);
  D d;
  CBDScan c(body.data(), body.size());
  if (!Accepted(d.ReadBody(c, version))) return;
  if (c.Offset() > body.size()) Fail("read past the body");
  for (uint32_t v : {49u, 25u}) {
    std::vector<uint8_t> out;
    RecWriter w(&out);
    d.WriteBody(w, v);
    if (static_cast<int64_t>(out.size()) != static_cast<int64_t>(d.BodySize(v))) Fail("body size differs");
    D again;
    CBDScan c2(out.data(), out.size());
    if (!Accepted(again.ReadBody(c2, v)) || !c2.AtEnd()) Fail("a written body does not read back");
    std::vector<uint8_t> out2;
    RecWriter w2(&out2);
    again.WriteBody(w2, v);
    if (out2 != out) Fail("a body read back writes other bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t version = kVersions[data[1] % (sizeof kVersions / sizeof kVersions[0])];
  const uint8_t* body = data + 2;
  const size_t n = size - 2;
  switch (data[0] % 8) {
    case 0:
      Check<LDim2>(body, n, version);
      break;
    case 1:
      Check<ADim2>(body, n, version);
      break;
    case 2:
      Check<CDim2>(body, n, version);
      break;
    case 3:
      Check<ODim2>(body, n, version);
      break;
    case 4:
      Check<Text2>(body, n, version);
      break;
    case 5:
      Check<MText>(body, n, version);
      break;
    case 6:
      Check<PText>(body, n, version);
      break;
    default:
      Check<TxItem>(body, n, version);
      break;
  }
  return 0;
}
