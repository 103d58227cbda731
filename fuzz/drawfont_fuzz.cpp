// A stroke (".fnt") or shape (".shx") font made by the fuzzer, served as a
// resource pack serves it: the reader loads it, measures and draws every
// character code through a processor that keeps a transformation stack, and
// nothing outside the file's bytes is read; every program ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/fonts/GFontImpl.h"
#include "tarnc.h"

namespace {

class CPack final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_PackFindAny) return nullptr;
    auto* r = MPARMPTR(const MSGS_PackFindAny*);
    if (r->size) *r->size = static_cast<int32_t>(bytes.size());
    return bytes.empty() ? nullptr : bytes.data();
  }
  std::vector<uint8_t> bytes;
};

class CSink final : public IGeoProc {
 public:
  CSink() : m_tms(MakeTMStack()) {}
  ~CSink() override { m_tms->Release(); }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPGetTMStack) return m_tms;
    if (idMsg == MSG_GPLine2 || idMsg == MSG_GPArc2) ++count;
    if (idMsg == MSG_GPPoly2 && MPARMPTR(const MSGS_GPPoints2*)->n != 64) __builtin_trap();
    return nullptr;
  }
  uint64_t count = 0;

 private:
  ITMStack* m_tms;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CPack* pack = [] {
    GetGPAdr();
    InitGPPtrs();
    auto* p = new CPack;
    pgp[hPackMgr] = p;
    return p;
  }();
  if (size > 1 << 16) return 0;
  // An exact copy, so that a read past the end is caught.
  pack->bytes.assign(data, data + size);
  pack->bytes.shrink_to_fit();
#ifdef FUZZ_TARGET_fnt
  CGFont* font = MakeGFont0(nullptr, u"fuzz.fnt");
#else
  CGFont* font = MakeGFont2(nullptr, u"fuzz.shx");
#endif
  std::u16string text;
  for (char16_t c = 1; c < 256; ++c) text += c;
  text += u"\u0100\u4E00";
  GTEXT2D rec{};
  rec.height = 10;
  rec.spacing = 1;
  rec.just = static_cast<int32_t>(size % 40) - 10;
  rec.orient = {1, 0, 0, 0};
  CSink sink;
  double w = 0;
  MSGS_GFontMeasure m{&sink, &rec, text.c_str(), &w};
  font->Msg(MSG_GFontMeasure2, MpPtr(&m));
  MSGS_GFontDraw d{&sink, &rec, text.c_str()};
  font->Msg(MSG_GFontDraw2, MpPtr(&d));
  font->Msg(MSG_GFontDraw3, MpPtr(&d));
  font->Release();
  return 0;
}
