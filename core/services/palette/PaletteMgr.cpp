/*
 * Turns colour values into colours to paint. A value is a direct colour, nothing at all, or a
 * reference naming a palette and an entry; Msg hands each request to a helper or to Resolve, which
 * follows references through the manager's tables and the document's colour table. The print flags
 * and the dim switch act on the end of that chain. Each manager has its own tables, but the print
 * flags are one word shared by all managers. Construction enters the manager in the global slot,
 * so a newer one replaces an older one there.
 */
#include <cstring>
#include <new>

#include "services/palette/PaletteMgrImpl.h"
#include "services/palette/PaletteTablesImpl.h"

namespace {

// Library-wide print flags: the print manager sets them around a print run.
enum : uint32_t {
  kAllBlack = 0x1,
  kWhiteAsBlack = 0x2,
};
uint32_t g_printFlags = 0;

constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kDocIndexBase = PAL_FIRST_DOC_PALETTE << 8;

// Zero means no colour, so a plain 0 does not name entry 0 of palette 0. 0x00000103 is palette 1,
// entry 3; 0x01000000 is already a direct colour.
bool IsRef(uint32_t v) { return v != 0 && !(v & PAL_DIRECT_MASK); }
uint32_t PaletteOf(uint32_t v) { return (v >> 8) & 0xFF; }

// The colour a table object holds at the index, or PAL_UNKNOWN when it holds
// no table or nothing there.
uint32_t AskTable(IMObject* table, uint32_t index) {
  if (!table || !table->Msg(MSG_ColorTblExists, 0)) return PAL_UNKNOWN;
  return AsU32(table->Msg(MSG_ColorTblGet, MpU32(index)));
}

}  // namespace

IPaletteMgr* MakePaletteMgr() { return new (std::nothrow) CPaletteMgr; }

CPaletteMgr::CPaletteMgr() {
  m_printFlags = &g_printFlags;
  for (uint32_t& v : m_default) v = PAL_UNKNOWN;
  std::memcpy(m_builtIn[0], palette::kPalette0, sizeof m_builtIn[0]);
  std::memcpy(m_builtIn[1], palette::kPalette1, sizeof m_builtIn[1]);
  std::memcpy(m_builtIn[2], palette::kPalette2, sizeof m_builtIn[2]);
  // Palettes 3 and up share the one default table: a write into any of them
  // is seen by all.
  for (uint32_t i = 0; i < PAL_TABLE_COUNT; ++i) m_tables[i] = i < 3 ? m_builtIn[i] : m_default;
  pgp[hPaletteMgr] = this;
}

CPaletteMgr::~CPaletteMgr() {
  // A newer manager may have taken the slot, and clearing it then would unregister that one.
  if (pgp[hPaletteMgr] == this) pgp[hPaletteMgr] = nullptr;
}

void* CPaletteMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_PalIsPalMgr:
      return RtnBool(true);
    case MSG_PalResolve:
      return RtnU32(Resolve(static_cast<uint32_t>(mp)));
    case MSG_PalSetEntry:
      return OnSetEntry(MPARMPTR(const MSGS_PalSetEntry*));
    case MSG_PalPassColor:
      // Handed back as it came: a reference is not resolved.
      return mp ? RtnU32(MPARMPTR(const MSGS_PalPassColor*)->color) : IM_RTN_NOTHING;
    case MSG_PalGetTable:
      return OnGetTable(MPARMPTR(const MSGS_PalTable*));
    case MSG_PalSetTable:
      return OnSetTable(MPARMPTR(const MSGS_PalTable*));
    case MSG_PalChanged:
      ++m_changes;
      return IM_RTN_NOTHING;
    case MSG_PalGetTablePtr:
      // The caller gets the live table, not a copy, so a write through it takes effect at once.
      return TableOf(static_cast<uint32_t>(mp));
    case MSG_PalIsRef:
      return RtnBool(IsRef(static_cast<uint32_t>(mp)));
    case MSG_PalSetCurrent:
      m_current = static_cast<uint32_t>(mp);
      return IM_RTN_NOTHING;
    case MSG_PalGetCurrent:
      return RtnU32(m_current);
    case MSG_PalGetCurrentTable:
      return TableOf(m_current);
    case MSG_PalSetAllBlack:
      return OnSetPrintFlag(kAllBlack, MPARMBOOL);
    case MSG_PalSetWhiteBlack:
      return OnSetPrintFlag(kWhiteAsBlack, MPARMBOOL);
    case MSG_PalAltColor:
      return RtnU32(palette::AltColor(static_cast<uint32_t>(mp)));
    case MSG_PalDimOn:
      m_dimmed = 1;
      return IM_RTN_NOTHING;
    case MSG_PalDimOff:
      m_dimmed = 0;
      return IM_RTN_NOTHING;
    case MSG_PalIsDim:
      return RtnBool(m_dimmed != 0);
    case MSG_PalBlend:
      return OnBlend(MPARMPTR(const MSGS_PalBlend*));
    case MSG_PalSetColorTable:
      m_colorTable = MPARMPTR(IMObject*);
      return IM_RTN_NOTHING;
  }
  return IM_RTN_IGNORED;
}

// References are followed through the tables; a chain longer than
// PAL_MAX_CHAIN (a cycle, or a document that answers references beyond its
// table for ever) ends as opaque white.
uint32_t CPaletteMgr::Resolve(uint32_t v) const {
  for (uint32_t steps = 0; IsRef(v); ++steps) {
    // Tested only while the value is still a reference, so a chain that reaches its colour in
    // exactly PAL_MAX_CHAIN lookups keeps it.
    if (steps == PAL_MAX_CHAIN) {
      v = PAL_CHAIN_END_COLOR;
      break;
    }
    const uint32_t pal = PaletteOf(v);
    v = pal < PAL_FIRST_DOC_PALETTE ? m_tables[pal][v & 0xFF] : FromColorTable(v);
  }
  // This also turns 0, no colour, into opaque black.
  if (g_printFlags & kAllBlack) v = kOpaqueBlack;
  if ((g_printFlags & kWhiteAsBlack) && v == kOpaqueWhite) v = kOpaqueBlack;
  // Halves the top byte and keeps the rest: 0xFF00FF00 becomes 0x7F00FF00. The mask drops the bit
  // that the shift moves down into bit 23.
  if (m_dimmed) v = ((v >> 1) & PAL_DIRECT_MASK) | (v & 0x00FFFFFF);
  return v;
}

// The document's colour first; where it has none, the default document's.
uint32_t CPaletteMgr::FromColorTable(uint32_t v) const {
  // Without a document table the default document is not asked either. PAL_UNKNOWN is itself a
  // reference, so Resolve carries on with it into palette 0.
  if (!m_colorTable) return PAL_UNKNOWN;
  // The document palettes form one run of indices: 0x1005 gives 5, and 0x1105 in the next palette
  // gives 0x105.
  const uint32_t index = v - kDocIndexBase;
  const uint32_t c = AskTable(m_colorTable, index);
  if (c != PAL_UNKNOWN) return c;
  return AskTable(pgp[hDfltDoc], index);
}

uint32_t* CPaletteMgr::TableOf(uint32_t ref) const {
  const uint32_t pal = PaletteOf(ref);
  return pal < PAL_TABLE_COUNT ? m_tables[pal] : nullptr;
}

void* CPaletteMgr::OnSetEntry(const MSGS_PalSetEntry* r) {
  if (!r || !IsRef(r->ref)) return RtnBool(false);
  // The colour found now is stored, not the link, so later changes to the entry it came from are
  // not followed.
  const uint32_t color = Resolve(r->color);
  const uint32_t pal = PaletteOf(r->ref);
  if (pal < PAL_FIRST_DOC_PALETTE) {
    m_tables[pal][r->ref & 0xFF] = color;
    // The entry has been stored although the answer is false; true is kept for a document table
    // that accepts the colour.
    return RtnBool(false);
  }
  if (!m_colorTable) return RtnBool(false);
  MSGS_ColorTblSet s{static_cast<int32_t>(r->ref - kDocIndexBase), static_cast<int32_t>(color)};
  return RtnBool(m_colorTable->Msg(MSG_ColorTblSet, MpPtr(&s)) != nullptr);
}

void* CPaletteMgr::OnGetTable(const MSGS_PalTable* r) {
  uint32_t* table = r && r->buffer ? TableOf(r->ref) : nullptr;
  if (!table) return RtnBool(false);
  std::memcpy(r->buffer, table, PAL_ENTRIES * sizeof(uint32_t));
  return RtnBool(true);
}

void* CPaletteMgr::OnSetTable(const MSGS_PalTable* r) {
  uint32_t* table = r && r->buffer ? TableOf(r->ref) : nullptr;
  if (!table) return RtnBool(false);
  // Values go in unresolved, unlike in OnSetEntry, so a table can hold references and even cycles,
  // which Resolve cuts off at its cap.
  std::memcpy(table, r->buffer, PAL_ENTRIES * sizeof(uint32_t));
  return RtnBool(true);
}

void* CPaletteMgr::OnSetPrintFlag(uint32_t flag, bool on) {
  const bool was = (g_printFlags & flag) != 0;
  g_printFlags = on ? (g_printFlags | flag) : (g_printFlags & ~flag);
  return RtnBool(was);
}

void* CPaletteMgr::OnBlend(const MSGS_PalBlend* r) {
  return r ? RtnU32(palette::Blend(r->color, r->operand, r->mode)) : IM_RTN_NOTHING;
}

namespace palette {

uint32_t Blend(uint32_t color, uint32_t operand, int32_t mode) {
  if (mode < PAL_BLEND_HARDLIGHT || mode > PAL_BLEND_MULTIPLY) return color;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t x = (color >> shift) & 0xFF;
    const uint32_t y = (operand >> shift) & 0xFF;
    uint32_t r;
    if (mode == PAL_BLEND_HARDLIGHT) {
      // From 128 up the operand lightens: x 0x40 and y 0xC0 give t = 12224, and 64 + 96 is 0xA0.
      // At 128 itself t is 0 and x stays.
      if (y >= 128) {
        const uint32_t t = (255 - x) * (y - 128);
        r = x + ((t + (t >> 7) + 64) >> 7);
      } else {
        const uint32_t p = x * y;
        r = (2 * p + p / 128 + 128) >> 8;
      }
    } else if (mode == PAL_BLEND_SCREEN) {
      const uint32_t t = (255 - x) * y;
      r = x + ((t + (t >> 8) + 128) >> 8);
    } else {
      const uint32_t p = x * y;
      // Divides by 255 with rounding, without a division by 255: 0xFF times 0x80 is 32640, plus
      // 127 and 128 makes 32895, and the shift leaves 0x80.
      r = (p + p / 256 + 128) >> 8;
    }
    out |= (r & 0xFF) << shift;
  }
  return out;
}

// Sums wrap within their byte.
uint32_t AltColor(uint32_t v) {
  // 0x70 is the last value raised, 0x71 the first lowered.
  auto step = [](uint32_t b, uint32_t up, uint32_t down) { return (b <= 0x70 ? b + up : b - down) & 0xFF; };
  const uint32_t b0 = step(v & 0xFF, 0x20, 0x20);
  const uint32_t b1 = step((v >> 8) & 0xFF, 0x20, 0x10);
  const uint32_t b2 = step((v >> 16) & 0xFF, 0x30, 0x10);
  return (v & 0xFF000000) | (b2 << 16) | (b1 << 8) | b0;
}

}  // namespace palette
