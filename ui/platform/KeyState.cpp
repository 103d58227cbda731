#include "tarnc/PlatSystem.h"
#include "tarnw/Platform.h"

namespace wplat {

namespace {

class PlatformKeys final : public vplat::KeyStateProvider {
 public:
  IPlatform* platform = nullptr;
  bool KeyDown(uint32_t vk) override { return platform && platform->KeyDown(vk); }
};

PlatformKeys g_keys;

}  // namespace

void ShareKeyState(IPlatform* platform) {
  // Off first, so that no reader meets the old platform while it changes.
  vplat::SetKeyStateProvider(nullptr);
  g_keys.platform = platform;
  if (platform) vplat::SetKeyStateProvider(&g_keys);
}

}  // namespace wplat
