// The syntax colouring of C-family source text.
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

void CTxBfr::ColorSyntax(const char16_t* ext) {
  auto* svc = GPObj<IServices>(hServices);
  // The colour lives in bytes 4-7: smaller cells have nowhere to hold it.
  if (!ext || !svc || m_elemSize < 8 || svc->SvcMultiStrFind(kSourceExts, ext) == 0) return;
  IFastKeyword* kw = Keywords();
  if (!kw) return;
  uint8_t* base = static_cast<uint8_t*>(m_cells->ArData());
  const size_t n = Count(), size = m_elemSize;
  auto unit = [&](size_t i) {
    uint16_t u;
    std::memcpy(&u, base + i * size, 2);
    return static_cast<char16_t>(u);
  };
  auto paint = [&](size_t i, uint32_t color) { std::memcpy(base + i * size + 4, &color, 4); };

  State state = State::kNormal;
  uint32_t color = TX_COLOR_TEXT;
  size_t wordStart = SIZE_MAX;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = unit(i), next = i + 1 < n ? unit(i + 1) : 0;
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
        if (c == 10) state = State::kNormal;
        break;
      case State::kBlockComment:
        if (c == u'*' && next == u'/') state = State::kNormal;
        break;
    }
    paint(i, color);
  }
}
