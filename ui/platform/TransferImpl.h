// Reading another program's data (a paste, a drop) takes as long as that
// program makes it take. The loop's owner hands down what runs its pending
// events and posted work, so that windows repaint and take input meanwhile,
// and the limits of one transfer: past its deadline or its size it fails.
// Back ends that read no other program's data ignore both.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wplat {

class IPlatform;

struct TransferLimits {
  int32_t deadlineMs = 10000;
  size_t maxBytes = size_t{64} << 20;
};

void SetTransferPump(IPlatform* host, void (*pump)());
void SetTransferLimits(IPlatform* host, const TransferLimits& limits);

}  // namespace wplat
