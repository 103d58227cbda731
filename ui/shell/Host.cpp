#include "shell/HostImpl.h"

namespace shell {

namespace {
// One back end per process, used on the user-interface thread; only Wake is
// called from other threads, through the pointer read here.
std::unique_ptr<wplat::IPlatform>& Slot() {
  static std::unique_ptr<wplat::IPlatform> host;
  return host;
}
}  // namespace

wplat::IPlatform* Host() { return Slot().get(); }

void SetHost(std::unique_ptr<wplat::IPlatform> host) { Slot() = std::move(host); }

void DropHost() { Slot().reset(); }

}  // namespace shell
