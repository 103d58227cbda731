#include "shell/HostImpl.h"
#include "tarnw/PlatformPresent.h"

namespace shell {

namespace {
// One back end per process, used on the user-interface thread; only Wake is
// called from other threads, through the pointer read here. Back buffers
// reach its windows through the present interface made for it.
struct HostSlot {
  std::unique_ptr<wplat::IPlatform> host;
  std::unique_ptr<CPlatformPresent> present;
};
HostSlot& Slot() {
  static HostSlot slot;
  return slot;
}
}  // namespace

wplat::IPlatform* Host() { return Slot().host.get(); }

void SetHost(std::unique_ptr<wplat::IPlatform> host) {
  DropHost();
  HostSlot& s = Slot();
  s.host = std::move(host);
  if (!s.host) return;
  s.present = std::make_unique<CPlatformPresent>(s.host.get());
  SetPresent(s.present.get());
  // The system object answers the keys held from the same back end.
  wplat::ShareKeyState(s.host.get());
}

void DropHost() {
  HostSlot& s = Slot();
  wplat::ShareKeyState(nullptr);
  if (s.present && GetPresent() == s.present.get()) SetPresent(nullptr);
  s.present.reset();
  s.host.reset();
}

}  // namespace shell
