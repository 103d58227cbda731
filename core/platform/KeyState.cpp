/*
 * Answers whether a key is down by asking the provider set last; without one, no key is down.
 */
#include <atomic>

#include "tarnc/PlatSystem.h"

namespace vplat {

namespace {
std::atomic<KeyStateProvider*> g_provider{nullptr};
}  // namespace

void SetKeyStateProvider(KeyStateProvider* provider) { g_provider.store(provider); }

bool KeyDown(uint32_t virtualKey) {
  KeyStateProvider* p = g_provider.load();
  return p && p->KeyDown(virtualKey);
}

}  // namespace vplat
