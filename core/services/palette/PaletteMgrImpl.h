// The palette manager behind IPaletteMgr.
#pragma once

#include "tarnc.h"
#include "tarnc/PaletteMgr.h"

class CPaletteMgr final : public IPaletteMgr {
 public:
  CPaletteMgr();
  ~CPaletteMgr() override;

  void* Msg(MSGDISPATCH) override;

  // The colour to paint for a colour value.
  uint32_t Resolve(uint32_t color) const;

 private:
  // One step of a chain into the document's colour table.
  uint32_t FromColorTable(uint32_t color) const;
  // The table of the palette in bits 8 to 15, null beyond the 32 tables.
  uint32_t* TableOf(uint32_t ref) const;

  void* OnSetEntry(const MSGS_PalSetEntry* r);
  void* OnGetTable(const MSGS_PalTable* r);
  void* OnSetTable(const MSGS_PalTable* r);
  void* OnSetPrintFlag(uint32_t flag, bool on);
  void* OnBlend(const MSGS_PalBlend* r);

  IMObject* m_colorTable = nullptr;  // not held: the document clears it before it goes
  int32_t m_changes = 3;
  uint32_t* m_tables[PAL_TABLE_COUNT];
  uint32_t m_current = 0x100;
  uint32_t m_default[PAL_ENTRIES];
  // The manager's own copies of the built-in tables, so that edits stay
  // with it.
  uint32_t m_builtIn[3][PAL_ENTRIES];
};

namespace palette {

// The per-channel formulas of MSG_PalBlend and MSG_PalAltColor.
uint32_t Blend(uint32_t color, uint32_t operand, int32_t mode);
uint32_t AltColor(uint32_t color);

}  // namespace palette
