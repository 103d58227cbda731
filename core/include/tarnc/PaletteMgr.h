// The palette manager (slot hPaletteMgr): turns a colour value into the
// colour to paint.
//
// A colour value is a direct colour 0xAARRGGBB when its top byte is not 0,
// no colour when it is 0, and otherwise a palette reference: the palette in
// bits 8 to 15, the entry in bits 0 to 7. Palettes 0 to 15 are the manager's
// own tables; 16 and up are the current document's colour table, at index
// (value - 0x1000). References may refer again; the manager follows the chain
// and then applies the print flags and the dim mode.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_PalIsPalMgr = MSGC_PAL | 0x00,
  MSG_PalResolve = MSGC_PAL | 0x01,          // colour by value; the colour to paint
  MSG_PalSetEntry = MSGC_PAL | 0x02,         // MSGS_PalSetEntry*
  MSG_PalPassColor = MSGC_PAL | 0x03,        // MSGS_PalPassColor*; the colour unchanged
  MSG_PalGetTable = MSGC_PAL | 0x04,         // MSGS_PalTable*; copies 256 entries out
  MSG_PalSetTable = MSGC_PAL | 0x05,         // MSGS_PalTable*; copies 256 entries in
  MSG_PalChanged = MSGC_PAL | 0x06,          // raises the change counter
  MSG_PalGetTablePtr = MSGC_PAL | 0x07,      // reference by value; the palette's table or null
  MSG_PalIsRef = MSGC_PAL | 0x08,            // value; 1 for a palette reference
  MSG_PalSetCurrent = MSGC_PAL | 0x09,       // colour value
  MSG_PalGetCurrent = MSGC_PAL | 0x0A,       //
  MSG_PalGetCurrentTable = MSGC_PAL | 0x0B,  // the table of the current colour's palette
  MSG_PalSetAllBlack = MSGC_PAL | 0x0C,      // bool; the previous state
  MSG_PalSetWhiteBlack = MSGC_PAL | 0x0D,    // bool; the previous state
  MSG_PalAltColor = MSGC_PAL | 0x0E,         // colour value; its highlight companion
  MSG_PalDimOn = MSGC_PAL | 0x0F,
  MSG_PalDimOff = MSGC_PAL | 0x10,
  MSG_PalIsDim = MSGC_PAL | 0x11,
  MSG_PalBlend = MSGC_PAL | 0x12,          // MSGS_PalBlend*; the blended colour
  MSG_PalSetColorTable = MSGC_PAL | 0x13,  // the colour-table object by value, or null
};
static_assert(MSG_PalIsPalMgr == 0x6000 && MSG_PalSetColorTable == 0x6013);

// What the colour table (the current document) answers.
enum : MSGID {
  MSG_ColorTblExists = MSGC_COLORTBL | 0x00,  // 1 when it holds a colour table
  MSG_ColorTblGet = MSGC_COLORTBL | 0x01,     // index by value; the colour, 0x80 for none
  MSG_ColorTblSet = MSGC_COLORTBL | 0x02,     // MSGS_ColorTblSet*; non-zero when stored
};
static_assert(MSG_ColorTblExists == 0x3900 && MSG_ColorTblSet == 0x3902);

// Bits of a colour value.
constexpr uint32_t PAL_DIRECT_MASK = 0xFF000000;  // non-zero: a direct colour
// Palettes below this are the manager's own; from it on the document's.
constexpr uint32_t PAL_FIRST_DOC_PALETTE = 16;
constexpr uint32_t PAL_TABLE_COUNT = 32;
constexpr uint32_t PAL_ENTRIES = 256;
// The answer for a colour that is nowhere defined: a reference to palette 0
// entry 0x80, grey.
constexpr uint32_t PAL_UNKNOWN = 0x80;
// The most references one resolution follows; a longer chain (a cycle, or a
// table that answers references for ever) resolves to opaque white.
constexpr uint32_t PAL_MAX_CHAIN = 64;
constexpr uint32_t PAL_CHAIN_END_COLOR = 0xFFFFFFFF;

// Blend modes of MSG_PalBlend.
enum : int32_t {
  PAL_BLEND_HARDLIGHT = 1,
  PAL_BLEND_SCREEN = 2,
  PAL_BLEND_MULTIPLY = 3,
};

struct MSGS_PalSetEntry {
  uint32_t ref;
  uint32_t color;
};
struct MSGS_PalPassColor {
  int32_t value;
  uint32_t color;
};
// MSG_PalGetTable and MSG_PalSetTable: bits 8 to 15 of ref give the palette;
// the buffer holds 256 colour values.
struct MSGS_PalTable {
  uint32_t ref;
  uint32_t* buffer;
};
struct MSGS_PalBlend {
  uint32_t color;
  uint32_t operand;
  int32_t mode;  // PAL_BLEND_
};
struct MSGS_ColorTblSet {
  int32_t index;
  int32_t color;
};
static_assert(sizeof(MSGS_PalSetEntry) == 8 && offsetof(MSGS_PalSetEntry, color) == 4);
static_assert(sizeof(MSGS_PalPassColor) == 8 && offsetof(MSGS_PalPassColor, color) == 4);
static_assert(sizeof(MSGS_PalTable) == 16 && offsetof(MSGS_PalTable, buffer) == 8);
static_assert(sizeof(MSGS_PalBlend) == 12 && offsetof(MSGS_PalBlend, operand) == 4 &&
              offsetof(MSGS_PalBlend, mode) == 8);
static_assert(sizeof(MSGS_ColorTblSet) == 8 && offsetof(MSGS_ColorTblSet, color) == 4);

class TARNC_API IPaletteMgr : public IMObject {
 public:
  // Drawing resolves every colour it paints; a direct colour that neither the
  // print flags nor dimming alter comes back as it went, without a message.
  uint32_t PalResolve(uint32_t color) {
    if ((color & PAL_DIRECT_MASK) && m_printFlags && (*m_printFlags | m_dimmed) == 0) return color;
    return AsU32(Msg(MSG_PalResolve, MpU32(color)));
  }

 protected:
  // A manager whose direct colours change only through the print flags and
  // its dimming points this at its flags; null sends every colour.
  const uint32_t* m_printFlags = nullptr;
  uint32_t m_dimmed = 0;
};

// Makes the palette manager and registers it in slot hPaletteMgr; null when
// memory ran out.
TARNC_API IPaletteMgr* MakePaletteMgr();
