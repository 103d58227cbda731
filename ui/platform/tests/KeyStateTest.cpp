/*
 * These checks show that vplat::KeyDown follows the platform given to ShareKeyState, including
 * later key changes, and answers false before sharing.
 */
#include <gtest/gtest.h>

#include "tarnc/PlatSystem.h"
#include "tarnw/PlatformHeadless.h"

namespace key_state_test {

using namespace wplat;

namespace {

// The system object asks vplat::KeyDown; the platform answers it once shared.
TEST(KeyState, SharedWithTheCoreLibrary) {
  auto p = MakeHeadlessPlatform();
  p->InjectKey(kVkLShift, true);
  EXPECT_FALSE(vplat::KeyDown(kVkShift)) << "nothing shared yet";
  ShareKeyState(p.get());
  EXPECT_TRUE(vplat::KeyDown(kVkShift));
  EXPECT_FALSE(vplat::KeyDown(kVkControl));
  p->InjectKey(kVkLShift, false);
  p->InjectKey(kVkControl, true);
  EXPECT_FALSE(vplat::KeyDown(kVkShift));
  EXPECT_TRUE(vplat::KeyDown(kVkControl));
  // Control is still held on the platform, so the false below comes from unsharing alone.
  ShareKeyState(nullptr);
  EXPECT_FALSE(vplat::KeyDown(kVkControl));
}

}  // namespace

}  // namespace key_state_test
