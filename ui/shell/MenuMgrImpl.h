// The menu manager. Invariants:
// - Slot 0 is never used; a bar's table ends with a record of menu 0 and its
//   texts point into the bar's own text, so both are replaced together.
// - Every item line of a bar has a menu number of 1 or more: a 0 in the
//   middle would end the table early.
// - Images are owned by their item unless MENUF_RSCIMAGE is set.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tarnc/SystemM.h"
#include "tarnw/MenuMgr.h"

class CMenuMgr final : public IMObject {
 public:
  CMenuMgr() = default;
  ~CMenuMgr() override;

  void* Msg(MSGDISPATCH) override;

 private:
  struct Bar {
    std::vector<char16_t> text;
    std::vector<MENUITEM> items;
  };

  void* OnLoad(const MSGS_SysOnFile* file);
  void* OnParse(const char16_t* text);
  void* OnParseText(const uint8_t* text);
  void* OnGetItems(int32_t bar);
  void* OnFindCmd(const MSGS_MenuFindCmd* r);
  void* OnPack(const uint8_t* pack);
  void* OnPackFile(const MSGS_PackOnFile* r);

  // Fills the item of one item line; false when the line ended before the command field.
  static bool ParseItem(char16_t* line, MENUITEM* item);
  static void ParseAccel(const char16_t* text, MENUITEM* item);
  static void FindImage(char16_t* name, MENUITEM* item);
  static void Empty(Bar* bar);

  std::array<Bar, MENU_BAR_LAST + 1> m_bars;
};
