// A drawing font that answers every message with 0.
#include "graphics/render/NullGFontImpl.h"

namespace {

class CNullGFont final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    (void)idMsg;
    (void)mp;
    return nullptr;
  }
  // Shared by every caller for the life of the library.
  void Release() override {}
  void AddRef() override {}
};

}  // namespace

IMObject* NullGFont() {
  static CNullGFont font;
  return &font;
}
