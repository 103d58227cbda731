// The bidirectional reorderer: embedding levels and visual order for a
// layout font's glyph records. A subset of the Unicode algorithm: paragraph
// level, explicit embeddings and overrides, weak types, neutrals, implicit
// levels, and per line the trailing whitespace and the reversal of runs. It
// does not mirror characters and knows no isolates.
//
// Invariants: the class table is 65,536 bytes or absent (then every class is
// 0 and nothing is ever reversed); the ranges the messages name are checked
// against both arrays before anything is touched.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tarnw/Font.h"

namespace bidi {

// The class bytes of the table.
enum : uint8_t {
  kNone = 0,
  kL = 1,
  kR = 2,
  kEN = 3,
  kES = 4,
  kET = 5,
  kAN = 6,
  kCS = 7,
  kB = 8,
  kS = 9,
  kWS = 10,
  kON = 11,
  kBN = 12,
  kNSM = 13,
  kAL = 14,
  kLRO = 15,
  kRLO = 16,
  kLRE = 17,
  kRLE = 18,
  kPDF = 19,
};

constexpr uint32_t kTableSize = 65536;
constexpr int kMaxDepth = 64;

}  // namespace bidi

class CBiDi : public IMObject {
 public:
  // The table is copied; null or a table of another size leaves all classes 0.
  CBiDi(const uint8_t* table, uint32_t size);
  void* Msg(MSGDISPATCH) override;

  // The same work as the messages, on plain arrays; order holds count entries
  // from first on and is shortened by the explicit codes taken out.
  // orderCount is the whole order array's length, shortened with it.
  bool Reorder(FONTGLYPH* glyphs, uint32_t nGlyphs, uint32_t* order, uint32_t* orderCount, uint32_t first,
               uint32_t count, int32_t direction, int32_t* removed, uint8_t* rtl);
  void Runs(FONTGLYPH* glyphs, uint32_t nGlyphs, uint32_t* order, uint32_t first, uint32_t count);

  uint8_t ClassOf(char16_t c) const { return m_table[c]; }
  bool HasTable() const { return m_hasTable; }

 private:
  void* OnReorder(const MSGS_FontBiDiReorder* r);
  void* OnRuns(const MSGS_FontBiDiRuns* r);
  void ResolveRun(FONTGLYPH* glyphs, const uint32_t* order, uint32_t start, uint32_t end, uint8_t level,
                  uint8_t sor);

  std::array<uint8_t, bidi::kTableSize> m_table{};
  bool m_hasTable = false;
  uint8_t m_paraLevel = 0;
};

// The reorderer with the class table of the resource manager (DATA 90).
CBiDi* MakeBiDiFromResources();
