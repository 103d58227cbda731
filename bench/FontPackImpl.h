// Serves the generated stroke font ("stdtext.fnt", built into the folder
// VELMORA_DRAWING_FONTS names) as the resource pack would, for the
// benchmarks that draw text without the program.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "tarne.h"

namespace benchstand {

class CFontPack final : public IMObject {
 public:
  CFontPack() {
    std::ifstream in(VELMORA_DRAWING_FONTS "/stdtext.fnt", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_PackFindAny || bytes.empty()) return nullptr;
    auto* r = MPARMPTR(const MSGS_PackFindAny*);
    if (r->size) *r->size = static_cast<int32_t>(bytes.size());
    return bytes.data();
  }
  std::string bytes;
};

}  // namespace benchstand
