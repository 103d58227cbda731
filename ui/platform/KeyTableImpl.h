// The one table between X11 keysyms and the system's virtual keys.
#pragma once

#include <cstdint>
#include <span>

namespace wplat {

struct KeyRow {
  uint32_t keysym;
  uint32_t vk;      // what a key press reports (left and right share it)
  uint32_t sideVk;  // the left- or right-hand code for key state, or 0
};

std::span<const KeyRow> KeyRows();
// 0 for a keysym that is no key of the system.
uint32_t VkFromKeysym(uint32_t keysym);

}  // namespace wplat
