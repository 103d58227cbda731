// The syntax colouring of C-family source text.
#include <algorithm>
#include <cstring>

#include "draw/text/TxBfrImpl.h"

namespace {

constexpr char16_t kSourceExts[] = u".cpp\0.c\0.cc\0.h\0.m\0.mm\0";

// Made on first use and kept for the life of the process (user-interface
// thread only).
IFastKeyword* Keywords() {
  static IFastKeyword* s_keywords = [] {
    IFastKeyword* k = MakeFastKeyword(0);
    if (k) k->FKLoadBuiltIn();
    return k;
  }();
  return s_keywords;
}

bool IsAsciiAlnum(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}
bool StartsWord(char16_t c) { return IsAsciiAlnum(c) || c == u'_' || c == u'#' || c == u'@' || c == u'$'; }
bool ContinuesWord(char16_t c) { return IsAsciiAlnum(c) || c == u'_' || c == u'#' || c == u'$'; }

uint32_t KeywordColor(uint16_t cls) {
  if (cls < 1000) return TX_COLOR_KEYWORD;
  if (cls < 4000) return TX_COLOR_MSGMACRO;
  return TX_COLOR_OBJC;
}

enum class State { kNormal, kBlockComment, kLineComment, kCharLiteral, kStringLiteral };

}  // namespace

void CTxBfr::Edited(uint32_t at, uint32_t removed, uint32_t inserted) {
  if (!m_colored) return;
  const int64_t delta = int64_t{inserted} - removed;
  // Marks after the edit move with their cells; those whose line feed went
  // are dropped (the next colouring redoes their lines).
  auto keep = m_colorMarks.begin();
  for (auto& m : m_colorMarks) {
    if (m.first > at && m.first <= at + removed) continue;
    if (m.first > at) m.first = static_cast<uint32_t>(m.first + delta);
    *keep++ = m;
  }
  m_colorMarks.erase(keep, m_colorMarks.end());
  const auto map = [&](uint32_t x) {
    return x <= at ? x : x >= at + removed ? static_cast<uint32_t>(x + delta) : at;
  };
  m_dirtyFrom = m_dirty ? std::min(map(m_dirtyFrom), at) : at;
  m_dirtyTo = m_dirty ? std::max(map(m_dirtyTo), at + inserted) : at + inserted;
  m_dirty = true;
}

void CTxBfr::ColorSyntax(const char16_t* ext) {
  auto* svc = GPObj<IServices>(hServices);
  // The colour lives in bytes 4-7: smaller cells have nowhere to hold it.
  IFastKeyword* kw = nullptr;
  if (ext && svc && m_elemSize >= 8 && svc->SvcMultiStrFind(kSourceExts, ext) != 0) kw = Keywords();
  if (!kw) {
    m_colored = false;
    return;
  }
  uint8_t* base = static_cast<uint8_t*>(m_cells->ArData());
  const size_t n = Count(), size = m_elemSize;
  auto unit = [&](size_t i) {
    uint16_t u;
    std::memcpy(&u, base + i * size, 2);
    return static_cast<char16_t>(u);
  };
  auto paint = [&](size_t i, uint32_t color) { std::memcpy(base + i * size + 4, &color, 4); };

  // The state at a line start is the whole of what colours the rest: a word
  // never runs over a line feed. So after an edit the colouring restarts at
  // the line before the first edited cell (whose last unit looks one ahead)
  // and stops at the first line start past the edit whose state is the one
  // it had before.
  const bool whole = !m_colored;
  if (!whole && !m_dirty) return;
  if (whole) m_colorMarks.clear();
  size_t from = 0;
  State state = State::kNormal;
  auto saved = m_colorMarks.begin();
  if (!whole) {
    from = std::min<size_t>(m_dirtyFrom, n);
    if (from > 0) --from;
    while (from > 0 && unit(from - 1) != u'\n') --from;
    saved = std::lower_bound(m_colorMarks.begin(), m_colorMarks.end(), std::pair<uint32_t, uint8_t>(from, 0));
    if (saved != m_colorMarks.end() && saved->first == from) state = static_cast<State>(saved->second);
  }
  // The mark at `from` stays: it is what the colouring starts from.
  const auto firstReplaced = static_cast<size_t>(
      std::upper_bound(saved, m_colorMarks.end(), std::pair<uint32_t, uint8_t>(from, UINT8_MAX)) -
      m_colorMarks.begin());
  std::vector<std::pair<uint32_t, uint8_t>> marks;
  size_t stop = n;

  uint32_t color = TX_COLOR_TEXT;
  size_t wordStart = SIZE_MAX;
  for (size_t i = from; i < n; ++i) {
    const char16_t c = unit(i), next = i + 1 < n ? unit(i + 1) : 0;
    if (i > from && unit(i - 1) == u'\n') {
      if (!whole && i > m_dirtyTo) {
        while (saved != m_colorMarks.end() && saved->first < i) ++saved;
        const State before = saved != m_colorMarks.end() && saved->first == i
                                 ? static_cast<State>(saved->second)
                                 : State::kNormal;
        if (before == state) {
          stop = i;
          break;
        }
      }
      if (state != State::kNormal) marks.emplace_back(static_cast<uint32_t>(i), static_cast<uint8_t>(state));
    }
    switch (state) {
      case State::kNormal:
        color = TX_COLOR_TEXT;
        if (c == u'\'' || c == u'"') {
          state = c == u'\'' ? State::kCharLiteral : State::kStringLiteral;
          color = TX_COLOR_LITERAL;
          wordStart = SIZE_MAX;
        } else if (c == u'/' && (next == u'/' || next == u'*')) {
          state = next == u'/' ? State::kLineComment : State::kBlockComment;
          color = TX_COLOR_COMMENT;
          wordStart = SIZE_MAX;
        } else if (wordStart == SIZE_MAX) {
          if (StartsWord(c)) {
            kw->FKReset();
            kw->FKFeed(c);
            wordStart = i;
          }
        } else if (ContinuesWord(c)) {
          kw->FKFeed(c);
        } else {
          const uint16_t cls = kw->FKFeed(0);
          if (cls != 0)
            for (size_t w = wordStart; w < i; ++w) paint(w, KeywordColor(cls));
          wordStart = SIZE_MAX;
        }
        break;
      case State::kCharLiteral:
      case State::kStringLiteral: {
        color = TX_COLOR_LITERAL;
        if (c == u'\\' && next != 0) {
          // The escaped unit never ends the literal.
          paint(i, color);
          paint(++i, color);
          continue;
        }
        const char16_t quote = state == State::kCharLiteral ? u'\'' : u'"';
        if (c == quote && next != quote) state = State::kNormal;
        break;
      }
      case State::kLineComment:
      case State::kBlockComment:
        color = TX_COLOR_COMMENT;
        if (state == State::kLineComment ? c == 10 : c == u'*' && next == u'/') state = State::kNormal;
        break;
    }
    paint(i, color);
  }

  // The marks of the lines coloured again give way to the new ones.
  const auto last = std::lower_bound(m_colorMarks.begin() + static_cast<ptrdiff_t>(firstReplaced),
                                     m_colorMarks.end(), std::pair<uint32_t, uint8_t>(stop, 0));
  const auto at = m_colorMarks.erase(m_colorMarks.begin() + static_cast<ptrdiff_t>(firstReplaced), last);
  m_colorMarks.insert(at, marks.begin(), marks.end());
  m_colored = true;
  m_dirty = false;
}
