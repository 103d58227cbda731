// Stands in for the session while a benchmark draws without the program:
// it answers only its settings, which the benchmark sets.
#pragma once

#include "tarne.h"

namespace benchstand {

class CSession final : public IMObject {
 public:
  SESSSETTINGS s{};
  void* Msg(MSGDISPATCH) override {
    (void)mp;
    return idMsg == MSG_SessGetSettings ? &s : nullptr;
  }
  void Release() override {}  // a member of the benchmark's world
};

}  // namespace benchstand
