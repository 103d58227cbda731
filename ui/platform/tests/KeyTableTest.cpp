/*
 * Pins the mappings of the platform layer. A keysym goes through VkFromKeysym to a virtual key,
 * and FrameworkKeyCode turns that key into the code a press sends. KeyRows is walked directly to
 * check the table's own rules, and KindFlags is compared for window kinds with and without an
 * owner.
 */
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/KeyTableImpl.h"
#include "tarnw/Platform.h"

namespace key_table_test {

using namespace wplat;

namespace {

TEST(KeyTable, KeysymsToVirtualKeysAndFrameworkCodes) {
  struct Case {
    uint32_t keysym;
    uint32_t vk;
    uint32_t code;  // what a press sends; 0: its character comes instead
  };
  // Virtual keys and codes are separate number ranges: 0x7F is the virtual key of XK_F16 but the
  // code sent for kVkDelete. Function key codes stop at F16 (0xF101 + 15 = 0xF110), so F17 expects
  // 0.
  const Case cases[] = {
      {XK_Up, kVkUp, 0xF001},
      {XK_Down, kVkDown, 0xF002},
      {XK_Left, kVkLeft, 0xF003},
      {XK_Right, kVkRight, 0xF004},
      {XK_Home, kVkHome, 0xF005},
      {XK_End, kVkEnd, 0xF006},
      {XK_Prior, kVkPrior, 0xF007},
      {XK_Next, kVkNext, 0xF008},
      {XK_Insert, kVkInsert, 0xF009},
      {XK_Help, kVkHelp, 0xF00C},
      {XK_Delete, kVkDelete, 0x7F},
      {XK_KP_Delete, kVkDelete, 0x7F},
      {XK_KP_Up, kVkUp, 0xF001},
      {XK_F1, kVkF1, 0xF101},
      {XK_F5, 0x74, 0xF105},
      {XK_F16, 0x7F, 0xF110},
      {XK_F17, 0x80, 0},
      {XK_F24, kVkF24, 0},
      {XK_a, 'A', 0},
      {XK_Z, 'Z', 0},
      {XK_5, '5', 0},
      {XK_Return, kVkReturn, 0},
      {XK_KP_Enter, kVkReturn, 0},
      {XK_BackSpace, kVkBack, 0},
      {XK_Tab, kVkTab, 0},
      {XK_ISO_Left_Tab, kVkTab, 0},
      {XK_Escape, kVkEscape, 0},
      {XK_space, kVkSpace, 0},
      {XK_Shift_R, kVkShift, 0},
      {XK_Control_L, kVkControl, 0},
      {XK_Alt_L, kVkMenu, 0},
      {XK_KP_7, kVkNumpad0 + 7, 0},
      {XK_KP_Add, kVkAdd, 0},
      {XK_Print, kVkSnapshot, 0},
      {XK_semicolon, kVkOem1, 0},
      {XK_apostrophe, kVkOem7, 0},
      {XK_eacute, 0, 0},
      {XK_dead_acute, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VkFromKeysym(c.keysym), c.vk) << std::hex << c.keysym;
    // VkFromKeysym answers 0 for a keysym without a virtual key, such as XK_eacute, which leaves
    // no code to compare.
    if (c.vk) {
      EXPECT_EQ(FrameworkKeyCode(c.vk), c.code) << std::hex << c.keysym;
    }
  }
  // The print key of the code table has no keysym on a PC keyboard but keeps its code.
  EXPECT_EQ(FrameworkKeyCode(kVkPrint), 0xF00Au);
}

TEST(KeyTable, EachKeysymOnce) {
  std::set<uint32_t> seen;
  for (const KeyRow& r : KeyRows()) {
    EXPECT_TRUE(seen.insert(r.keysym).second) << std::hex << r.keysym;
    // A row holding 0 could not be told from a keysym that has no mapping.
    EXPECT_NE(r.vk, 0u);
  }
}

TEST(WinKinds, FlagsOfEachKind) {
  struct Case {
    int32_t kind;
    bool owned;
    uint32_t flags;
  };
  // An owner takes kWinFlagTopmost away from kWinPopup, while kWinTopmostPopup keeps it even when
  // owned.
  const Case cases[] = {
      {kWinDocument, false, 0},
      {kWinPopup, false, kWinFlagPopup | kWinFlagNoActivate | kWinFlagTopmost},
      {kWinPopup, true, kWinFlagPopup | kWinFlagNoActivate},
      {kWinTooltip, true, kWinFlagPopup | kWinFlagNoActivate},
      {kWinTopmostPopup, true, kWinFlagPopup | kWinFlagNoActivate | kWinFlagTopmost},
      {kWinDropDown, false, kWinFlagPopup | kWinFlagNoActivate | kWinFlagLayered | kWinFlagTopmost},
      {kWinDialog, true, 0},
      {kWinDialogEmbedded, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KindFlags(c.kind, c.owned), c.flags) << c.kind << " " << c.owned;
}

}  // namespace

}  // namespace key_table_test
