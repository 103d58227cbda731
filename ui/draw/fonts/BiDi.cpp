/*
 * Works out embedding levels for a range of glyph records and turns the order array from logical
 * into visual order; the records stay where they are and just their numbers move. Reorder comes
 * first: it classifies the characters, takes out the explicit codes and lets ResolveRun settle one
 * level run after another. Runs then resets the level of trailing blanks and reverses the
 * stretches. The two share the levels in the records and m_paraLevel, so Runs relies on the
 * paragraph that Reorder handled last.
 */
#include <algorithm>
#include <cstring>

#include "draw/fonts/BiDiImpl.h"
#include "tarnc/Array.h"
#include "tarnc/RscMgr.h"

using namespace bidi;

namespace {

constexpr uint32_t kClassTableId = 90;

bool IsNeutral(uint8_t c) { return c == kB || c == kS || c == kWS || c == kON; }

// Characters that take no place on screen: zero-width space and joiners, the
// marks and the embedding codes.
bool IsInvisible(char16_t c) { return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202F); }

// A range of the order array and every glyph number in it must be in bounds.
bool RangeOk(const uint32_t* order, uint32_t orderCount, uint32_t first, uint32_t count, uint32_t nGlyphs) {
  // The first test keeps the subtraction from wrapping, and the subtraction avoids first + count,
  // which could wrap itself.
  if (first > orderCount || count > orderCount - first) return false;
  for (uint32_t i = first; i < first + count; ++i)
    if (order[i] >= nGlyphs) return false;
  return true;
}

}  // namespace

CBiDi::CBiDi(const uint8_t* table, uint32_t size) {
  // Lookups use any 16-bit character as index without a check, so a table of another size is not
  // taken.
  if (table && size == kTableSize) {
    std::memcpy(m_table.data(), table, kTableSize);
    m_hasTable = true;
  }
}

CBiDi* MakeBiDiFromResources() {
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  auto* table = rsc ? static_cast<IArray*>(rsc->RscGetObject(kClassTableId)) : nullptr;
  if (table && table->ArIsArray())
    return new (std::nothrow) CBiDi(static_cast<const uint8_t*>(table->ArData()), table->ArByteCount());
  // A missing resource still gives a working object, whose zero classes leave the order unchanged.
  return new (std::nothrow) CBiDi(nullptr, 0);
}

void* CBiDi::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case BiDiMsg::MSG_FontBiDiReorder:
      return OnReorder(MPARMPTR(const MSGS_FontBiDiReorder*));
    case BiDiMsg::MSG_FontBiDiRuns:
      return OnRuns(MPARMPTR(const MSGS_FontBiDiRuns*));
    default:
      return nullptr;
  }
}

void* CBiDi::OnReorder(const MSGS_FontBiDiReorder* r) {
  if (!r || !r->glyphs || !r->order) return RtnBool(false);
  uint32_t orderCount = r->order->ArCount();
  int32_t removed = 0;
  uint8_t rtl = 0;
  const bool odd = Reorder(static_cast<FONTGLYPH*>(r->glyphs->ArData()), r->glyphs->ArCount(),
                           static_cast<uint32_t*>(r->order->ArData()), &orderCount, r->first, r->count,
                           r->direction, &removed, &rtl);
  // Reorder has already moved the tail of the array down, so cutting the count drops nothing but
  // stale entries.
  if (removed) r->order->ArSetCount(orderCount);
  if (r->removed) *r->removed = removed;
  if (r->rtl) *r->rtl = rtl;
  return RtnBool(odd);
}

void* CBiDi::OnRuns(const MSGS_FontBiDiRuns* r) {
  if (!r || !r->glyphs || !r->order) return nullptr;
  // Runs does not get the length of the order array, so the range must be checked against it here.
  if (r->first > r->order->ArCount() || r->count > r->order->ArCount() - r->first) return nullptr;
  Runs(static_cast<FONTGLYPH*>(r->glyphs->ArData()), r->glyphs->ArCount(),
       static_cast<uint32_t*>(r->order->ArData()), r->first, r->count);
  return nullptr;
}

bool CBiDi::Reorder(FONTGLYPH* glyphs, uint32_t nGlyphs, uint32_t* order, uint32_t* orderCount,
                    uint32_t first, uint32_t count, int32_t direction, int32_t* removed, uint8_t* rtl) {
  *removed = 0;
  *rtl = 0;
  if (!RangeOk(order, *orderCount, first, count, nGlyphs)) return false;
  const uint32_t end = first + count;

  // Classes, the paragraph level and whether anything runs right to left.
  uint8_t firstStrong = 0;
  for (uint32_t i = first; i < end; ++i) {
    FONTGLYPH& g = glyphs[order[i]];
    g.cls = m_table[FontKeyChar(g.key)];
    if (g.cls == kR || g.cls == kAL) *rtl = 1;
    // The first strong character sets the paragraph level; with none it is 0. A direction of 1 or
    // 2 overrides this below.
    if (!firstStrong && (g.cls == kL || g.cls == kR || g.cls == kAL)) firstStrong = g.cls;
  }
  m_paraLevel = (firstStrong == kR || firstStrong == kAL) ? 1 : 0;
  if (direction == 1) m_paraLevel = 0;
  if (direction == 2) m_paraLevel = 1;
  // Flags for every paragraph: left-to-right text too has blanks, line ends
  // and invisible characters that the layout must know.
  for (uint32_t i = first; i < end; ++i) {
    FONTGLYPH& g = glyphs[order[i]];
    const char16_t c = FontKeyChar(g.key);
    const uint8_t t = m_table[c];
    g.level = m_paraLevel;
    g.flags = (IsInvisible(c) ? 1u : 0u) + (t == kWS ? 2u : 0u) + (t == kB ? 4u : 0u);
  }
  // With no right-to-left letter the work ends here: all levels equal the paragraph level, and
  // explicit codes, if there are any, stay in the order.
  if (!*rtl) return m_paraLevel & 1;

  // Explicit embeddings and overrides; the codes themselves leave the order.
  struct Entry {
    uint8_t level, override;
  };
  Entry stack[kMaxDepth];
  int depth = 0;
  uint8_t level = m_paraLevel, override = kNone;
  uint32_t overflow = 0, out = first;
  for (uint32_t i = first; i < end; ++i) {
    FONTGLYPH& g = glyphs[order[i]];
    uint8_t next = 0, push = kNone;
    // The new level is the next even one for left-to-right codes and the next odd one for
    // right-to-left codes: from 0 they lead to 2 and 1, from 1 to 2 and 3. Past the limit a code
    // is counted but not applied.
    uint8_t limit = 61;
    switch (g.cls) {
      case kLRO:
        next = static_cast<uint8_t>((level + 2) & ~1), push = kL, limit = 60;
        break;
      case kRLO:
        next = static_cast<uint8_t>((level + 1) | 1), push = kR;
        break;
      case kLRE:
        next = static_cast<uint8_t>((level + 2) & ~1);
        break;
      case kRLE:
        next = static_cast<uint8_t>((level + 1) | 1);
        break;
      case kPDF:
        // Codes that were not applied are the innermost ones, so a closing code uses up the
        // overflow count before it pops the stack. One with nothing to close has no effect.
        if (overflow > 0) {
          --overflow;
        } else if (depth > 0) {
          --depth;
          level = stack[depth].level, override = stack[depth].override;
        }
        continue;
      default:
        g.level = level;
        if (override != kNone) g.cls = override;
        // Compacting in place works because out never gets ahead of i.
        order[out++] = order[i];
        continue;
    }
    if (next <= limit && depth < kMaxDepth) {
      stack[depth++] = {level, override};
      level = next, override = push;
    } else {
      ++overflow;
    }
  }
  const uint32_t gone = end - out;
  if (gone) {
    // Entries behind the range close the gap. With a range of 10 at the start of 15 entries and 2
    // codes gone, 5 entries move from index 10 to 8. The old orderCount is needed for this, so it
    // is reduced afterwards.
    std::memmove(order + out, order + end, (*orderCount - end) * sizeof(uint32_t));
    *orderCount -= gone;
    *removed = -static_cast<int32_t>(gone);
  }

  // Level runs.
  uint8_t prevLevel = m_paraLevel;
  for (uint32_t s = first; s < out;) {
    // The level is read and the end of the run found before ResolveRun raises levels inside it.
    // The following run compares itself with this explicit level, not with the raised ones.
    const uint8_t lv = glyphs[order[s]].level;
    uint32_t e = s + 1;
    while (e < out && glyphs[order[e]].level == lv) ++e;
    ResolveRun(glyphs, order, s, e, lv, (std::max(prevLevel, lv) & 1) ? kR : kL);
    prevLevel = lv;
    s = e;
  }

  return m_paraLevel & 1;
}

// Rewrites the classes in place, pass by pass, so the passes must keep their order: each one reads
// what the earlier ones left. sor is the direction taken to stand before the first glyph.
void CBiDi::ResolveRun(FONTGLYPH* glyphs, const uint32_t* order, uint32_t start, uint32_t end, uint8_t level,
                       uint8_t sor) {
  auto cls = [&](uint32_t i) -> uint8_t& { return glyphs[order[i]].cls; };
  // W1: marks take the class before them.
  for (uint32_t i = start; i < end; ++i)
    if (cls(i) == kNSM) cls(i) = i == start ? sor : cls(i - 1);
  // W2, W3.
  uint8_t strong = sor;
  for (uint32_t i = start; i < end; ++i) {
    uint8_t& c = cls(i);
    // strong still remembers the Arabic letter after its class has become kR, so European digits
    // behind it turn into Arabic numbers.
    if (c == kEN && strong == kAL) c = kAN;
    if (c == kAL) {
      strong = kAL;
      c = kR;
    } else if (c == kL || c == kR) {
      strong = c;
    }
  }
  // W4: single separators between numbers.
  for (uint32_t i = start + 1; i + 1 < end; ++i) {
    const uint8_t before = cls(i - 1), after = cls(i + 1);
    uint8_t& c = cls(i);
    if ((c == kES || c == kCS) && before == kEN && after == kEN)
      c = kEN;
    else if (c == kCS && before == kAN && after == kAN)
      c = kAN;
  }
  // W5 to W7.
  uint8_t prev = sor;
  // The pass above left strong at its last value, so it starts again from sor.
  strong = sor;
  for (uint32_t i = start; i < end; ++i) {
    uint8_t& c = cls(i);
    if (c == kET && prev == kEN) {
      c = kEN;
    } else {
      if (c == kL || c == kR) strong = c;
      if (c == kEN && strong == kL) c = kL;
      if (c == kES || c == kET || c == kCS) c = kON;
    }
    // prev holds the class after the change, so a row of terminators after a number joins it one
    // by one: kEN kET kET becomes three kEN.
    prev = c;
  }
  // N1: neutrals between strong types of one direction take it.
  uint8_t dir = sor;
  int64_t pending = -1;
  for (uint32_t i = start; i < end; ++i) {
    const uint8_t c = cls(i);
    if (IsNeutral(c)) {
      // Marks the first neutral of a row; the signed 64-bit type holds any index as well as -1 for
      // none. A row still pending at the end is left to N2.
      if (pending < 0) pending = i;
      continue;
    }
    uint8_t now;
    if (c == kL)
      now = kL;
    else if (c == kR || c == kEN || c == kAN)
      now = kR;
    else
      continue;
    if (pending >= 0 && dir == now)
      for (uint32_t j = static_cast<uint32_t>(pending); j < i; ++j) cls(j) = now;
    pending = -1;
    dir = now;
  }
  // N2, then I1 and I2.
  const bool odd = level & 1;
  for (uint32_t i = start; i < end; ++i) {
    FONTGLYPH& g = glyphs[order[i]];
    if (IsNeutral(g.cls)) g.cls = odd ? kR : kL;
    if (!odd) {
      if (g.cls == kR)
        g.level = static_cast<uint8_t>(level + 1);
      else if (g.cls == kEN || g.cls == kAN)
        g.level = static_cast<uint8_t>(level + 2);
    } else if (g.cls == kL || g.cls == kEN || g.cls == kAN) {
      g.level = static_cast<uint8_t>(level + 1);
    }
  }
}

void CBiDi::Runs(FONTGLYPH* glyphs, uint32_t nGlyphs, uint32_t* order, uint32_t first, uint32_t count) {
  if (!RangeOk(order, first + count, first, count, nGlyphs) || count == 0) return;
  const uint32_t end = first + count;
  // L1: separators and the whitespace before them, and trailing whitespace.
  int64_t pending = -1;
  for (uint32_t i = first; i < end; ++i) {
    FONTGLYPH& g = glyphs[order[i]];
    // The class is looked up afresh because ResolveRun has overwritten the one in the record.
    const uint8_t t = m_table[FontKeyChar(g.key)];
    if (t == kS || t == kB) {
      g.level = m_paraLevel;
      if (pending >= 0)
        for (uint32_t j = static_cast<uint32_t>(pending); j < i; ++j) glyphs[order[j]].level = m_paraLevel;
      pending = -1;
    } else if (t == kWS) {
      if (pending < 0) pending = i;
    } else {
      pending = -1;
    }
  }
  if (pending >= 0)
    for (uint32_t j = static_cast<uint32_t>(pending); j < end; ++j) glyphs[order[j]].level = m_paraLevel;

  // L2: reverse every stretch at or above each level, highest first.
  uint8_t hi = 0, lo = 255;
  for (uint32_t i = first; i < end; ++i) {
    hi = std::max(hi, glyphs[order[i]].level);
    lo = std::min(lo, glyphs[order[i]].level);
  }
  // Even levels below the lowest odd one need no reversal: lo 0 or 1 gives 1, and lo 2 gives 3, so
  // a range all at level 2 stays as it is.
  const int lowestOdd = lo | 1;
  // Levels 0 1 1 2 2 1 over a B C 1 2 D: level 2 gives a B C 2 1 D, then level 1 gives a D 1 2 C
  // B. Levels are read through the order array, so they travel with their glyphs.
  for (int lv = hi; lv >= lowestOdd; --lv) {
    for (uint32_t i = first; i < end;) {
      if (glyphs[order[i]].level < lv) {
        ++i;
        continue;
      }
      uint32_t j = i;
      while (j < end && glyphs[order[j]].level >= lv) ++j;
      std::reverse(order + i, order + j);
      i = j;
    }
  }
}
