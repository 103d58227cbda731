// The bit bucket: a receiver for messages whose answers nobody needs.
#include <new>

#include "tarnc/Containers.h"

namespace {

class CBitBucket final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return IM_RTN_IGNORED; }
};

}  // namespace

IMObject* MakeBitBucket() { return new (std::nothrow) CBitBucket; }
