// A resource script made by the fuzzer, read as a pack's script is (UTF-8
// of a known size) and then as wide text: the parse ends, every item it
// stored reads back terminated, and nothing outside a buffer is touched.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tarnc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    GetGPAdr();
    InitGPPtrs();
    return true;
  }();
  (void)ready;
  if (size > 1 << 16) return 0;
  IRscMgr* rsc = MakeRscMgr();
  if (!rsc) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  rsc->RscLoadText(text.c_str());
  std::u16string wide;
  for (size_t i = 0; i + 1 < size; i += 2) wide.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  rsc->RscParse(wide.c_str());
  // Read back the first items of the tables a script can name cheaply.
  for (uint32_t table : {0u, 1u, 2u, 15u, 16u}) {
    for (uint32_t item = 0; item < 64; ++item) {
      const char16_t* t = rsc->RscGetText(RscId(table, item));
      volatile size_t n = 0;
      while (t[n]) n = n + 1;
      if (IMObject* obj = rsc->RscGetObject(RscId(table, item))) (void)obj->ObjDType();
    }
  }
  rsc->Release();
  return 0;
}
