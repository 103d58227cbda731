/*
 * Translates X11 keysyms to virtual keys, and virtual keys to the framework's key codes. kRows is
 * built at compile time from the irregular keys in kFixedRows and the consecutive runs that
 * MakeRows adds; KeyRows and VkFromKeysym both read it. FrameworkKeyCode is a separate step that
 * starts from the virtual key.
 */
#include <X11/keysym.h>

#include <algorithm>
#include <array>

#include "platform/KeyTableImpl.h"
#include "tarnw/Platform.h"

namespace wplat {

namespace {

// Several keysyms may share a virtual key, as Return and the keypad's Enter do, but a keysym
// should appear once, since the search stops at the first match. Only Shift, Control and Alt rows
// carry a side code.
constexpr KeyRow kFixedRows[] = {
    {XK_BackSpace, kVkBack, 0},
    {XK_Tab, kVkTab, 0},
    {XK_ISO_Left_Tab, kVkTab, 0},
    {XK_Return, kVkReturn, 0},
    {XK_KP_Enter, kVkReturn, 0},
    {XK_KP_Begin, 0x0C, 0},  // the keypad's 5 without NumLock
    {XK_Shift_L, kVkShift, kVkLShift},
    {XK_Shift_R, kVkShift, kVkRShift},
    {XK_Control_L, kVkControl, kVkLControl},
    {XK_Control_R, kVkControl, kVkRControl},
    {XK_Alt_L, kVkMenu, kVkLMenu},
    {XK_Alt_R, kVkMenu, kVkRMenu},
    {XK_Meta_L, kVkMenu, kVkLMenu},
    {XK_ISO_Level3_Shift, kVkMenu, kVkRMenu},
    {XK_Pause, kVkPause, 0},
    {XK_Caps_Lock, kVkCapital, 0},
    {XK_Escape, kVkEscape, 0},
    {XK_space, kVkSpace, 0},
    {XK_Prior, kVkPrior, 0},
    {XK_KP_Prior, kVkPrior, 0},
    {XK_Next, kVkNext, 0},
    {XK_KP_Next, kVkNext, 0},
    {XK_End, kVkEnd, 0},
    {XK_KP_End, kVkEnd, 0},
    {XK_Home, kVkHome, 0},
    {XK_KP_Home, kVkHome, 0},
    {XK_Left, kVkLeft, 0},
    {XK_KP_Left, kVkLeft, 0},
    {XK_Up, kVkUp, 0},
    {XK_KP_Up, kVkUp, 0},
    {XK_Right, kVkRight, 0},
    {XK_KP_Right, kVkRight, 0},
    {XK_Down, kVkDown, 0},
    {XK_KP_Down, kVkDown, 0},
    {XK_Select, kVkSelect, 0},
    {XK_Print, kVkSnapshot, 0},
    {XK_Execute, kVkExecute, 0},
    {XK_Insert, kVkInsert, 0},
    {XK_KP_Insert, kVkInsert, 0},
    {XK_Delete, kVkDelete, 0},
    {XK_KP_Delete, kVkDelete, 0},
    {XK_Help, kVkHelp, 0},
    {XK_Super_L, kVkLWin, 0},
    {XK_Super_R, kVkRWin, 0},
    {XK_Menu, kVkApps, 0},
    {XK_KP_Multiply, kVkMultiply, 0},
    {XK_KP_Add, kVkAdd, 0},
    {XK_KP_Separator, kVkSeparator, 0},
    {XK_KP_Subtract, kVkSubtract, 0},
    {XK_KP_Decimal, kVkDecimal, 0},
    {XK_KP_Divide, kVkDivide, 0},
    {XK_Num_Lock, kVkNumLock, 0},
    {XK_Scroll_Lock, kVkScroll, 0},
    {XK_semicolon, kVkOem1, 0},
    {XK_equal, kVkOemPlus, 0},
    {XK_comma, kVkOemComma, 0},
    {XK_minus, kVkOemMinus, 0},
    {XK_period, kVkOemPeriod, 0},
    {XK_slash, kVkOem2, 0},
    {XK_grave, kVkOem3, 0},
    {XK_bracketleft, kVkOem4, 0},
    {XK_backslash, kVkOem5, 0},
    {XK_bracketright, kVkOem6, 0},
    {XK_apostrophe, kVkOem7, 0},
};

// Digits, letters (both cases), keypad digits and F1..F24 follow in runs.
constexpr size_t kRunRows = 10 + 26 * 2 + 10 + 24;

// The loops must add exactly kRunRows rows, 96 in all: one too many fails to compile, and one too
// few leaves a row of zeros.
constexpr auto MakeRows() {
  std::array<KeyRow, std::size(kFixedRows) + kRunRows> rows{};
  size_t n = 0;
  for (const KeyRow& r : kFixedRows) rows[n++] = r;
  for (uint32_t i = 0; i < 10; ++i) rows[n++] = {XK_0 + i, kVk0 + i, 0};
  for (uint32_t i = 0; i < 26; ++i) rows[n++] = {XK_A + i, kVkA + i, 0};
  // Lower case maps to the same keys as upper case: XK_c and XK_C both give kVkA + 2.
  for (uint32_t i = 0; i < 26; ++i) rows[n++] = {XK_a + i, kVkA + i, 0};
  for (uint32_t i = 0; i < 10; ++i) rows[n++] = {XK_KP_0 + i, kVkNumpad0 + i, 0};
  for (uint32_t i = 0; i < 24; ++i) rows[n++] = {XK_F1 + i, kVkF1 + i, 0};
  return rows;
}

constexpr auto kRows = MakeRows();

// The framework's codes of key presses; everything else comes as characters.
struct CodeRow {
  uint32_t vk;
  uint32_t code;
};
constexpr CodeRow kCodeRows[] = {
    {kVkUp, 0xF001},     {kVkDown, 0xF002},  {kVkLeft, 0xF003},  {kVkRight, 0xF004},
    {kVkHome, 0xF005},   {kVkEnd, 0xF006},   {kVkPrior, 0xF007}, {kVkNext, 0xF008},
    {kVkInsert, 0xF009}, {kVkPrint, 0xF00A}, {kVkHelp, 0xF00C},  {kVkDelete, 0x7F},
};

}  // namespace

// The table is static, so the span stays valid for the whole run.
std::span<const KeyRow> KeyRows() { return kRows; }

uint32_t VkFromKeysym(uint32_t keysym) {
  for (const KeyRow& r : kRows) {
    if (r.keysym == keysym) return r.vk;
  }
  return 0;
}

uint32_t FrameworkKeyCode(uint32_t vk) {
  // F1 to F16 become 0xF101 to 0xF110. F17 to F24 have virtual keys but no code here, so they end
  // at 0 like other keys without a row.
  if (vk >= kVkF1 && vk < kVkF1 + 16) return 0xF101 + (vk - kVkF1);
  for (const CodeRow& r : kCodeRows) {
    if (r.vk == vk) return r.code;
  }
  return 0;
}

}  // namespace wplat
