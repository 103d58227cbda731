#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "draw/text/TxBfrImpl.h"
#include "tarnw_testkit/TxCells.h"

namespace tx_color_test {

using txtest::A;
using txtest::Cell;
using txtest::Cells;

namespace {

// Services for the extension lookup, in place for one test.
class WithServices {
 public:
  WithServices() : m_saved(pgp[hServices]) {
    pgp[hServices] = nullptr;
    m_svc = MakeCServices();
  }
  ~WithServices() {
    if (m_svc) m_svc->Release();
    pgp[hServices] = m_saved;
  }
  WithServices(const WithServices&) = delete;
  WithServices& operator=(const WithServices&) = delete;

 private:
  IMObject* m_saved;
  IServices* m_svc = nullptr;
};

// One letter per cell: t text, k keyword (below 1000), m message macro
// (1000 to 3999), l literal, c comment, . not coloured.
char Letter(uint32_t color) {
  switch (color) {
    case TX_COLOR_TEXT:
      return 't';
    case TX_COLOR_KEYWORD:
      return 'k';
    case TX_COLOR_MSGMACRO:
      return 'm';
    case TX_COLOR_OBJC:
      return 'o';
    case TX_COLOR_LITERAL:
      return 'l';
    case TX_COLOR_COMMENT:
      return 'c';
    case 0:
      return '.';
  }
  return '?';
}

std::string Colours(ITxBfr* b) {
  std::string out;
  for (uint32_t i = 0; i < b->TxCount(); ++i) out.push_back(Letter(static_cast<Cell*>(b->TxAt(i))->color));
  return out;
}

// The colouring of the whole text in b, emptied first: a cleared buffer
// colours from the start, as a new one does, and keeps its memory, which a
// new buffer's first growth step (a megabyte) would map again each time.
std::string Colour(CTxBfr* b, const char16_t* ext, std::u16string_view text) {
  b->TxClear();
  auto cells = Cells(text);
  for (auto& c : cells) c.color = 0;
  if (!cells.empty()) b->TxAppend(cells.data(), static_cast<uint32_t>(cells.size()));
  b->ColorSyntax(ext);
  return Colours(b);
}

std::string Colour(const char16_t* ext, std::u16string_view text) {
  MRef<CTxBfr> b(CTxBfr::Make(sizeof(Cell)));
  return Colour(b.get(), ext, text);
}

TEST(TxColor, Snippets) {
  WithServices svc;
  struct Case {
    const char16_t* text;
    const char* colours;
  };
  const Case cases[] = {
      {u"int a; // x\nb", "kkkttttccccct"},
      {u"x = \"a\\\"b\";", "ttttllllllt"},  // an escaped quote does not end the string
      {u"c = '''';", "ttttllllt"},          // '' inside: the second one ends it
      {u"c='\\\\';x", "ttlllltt"},          // an escaped backslash
      {u"/* int */int ", "cccccccctkkkt"},  // the slash after */ is text again
      {u"a/*x*/b", "tcccctt"},
      {u"#include <a>", "kkkkkkkktttt"},
      {u"MSGID id", "mmmmmttt"},
      {u"interior int;", "tttttttttkkkt"},  // a longer word is no keyword
      {u"int", "ttt"},                      // a word at the end is left black
      {u"int\"s\"", "tttlll"},              // a quote drops the word uncoloured
      {u"x@int y", "ttkkktt"},              // @ ends a word without starting one
      {u"@end y", "oooott"},                // unless no word is in progress
      {u"\"abc", "llll"},                   // an open literal runs to the end
      {u"s = \"a\\", "ttttlll"},            // a backslash at the end is literal
      {u"//c\nint x", "cccckkktt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(A(c.text));
    EXPECT_EQ(Colour(u".cpp", c.text), c.colours);
  }
}

TEST(TxColor, OnlySourceExtensionsAreColoured) {
  WithServices svc;
  struct Case {
    const char16_t* ext;
    bool coloured;
  };
  const Case cases[] = {{u".cpp", true}, {u".c", true},   {u".cc", true},  {u".h", true},    {u".m", true},
                        {u".mm", true},  {u".CPP", true}, {u".H", true},   {u".txt", false}, {u".hpp", false},
                        {u"cpp", false}, {u"", false},    {nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ext ? A(c.ext) : "null");
    EXPECT_EQ(Colour(c.ext, u"int a;"), c.coloured ? "kkkttt" : "......");
  }
}

TEST(TxColor, SmallCellsAreLeftAlone) {
  WithServices svc;
  MRef<CTxBfr> b(CTxBfr::Make(4));
  const uint8_t cells[] = {'i', 0, 0xAA, 0xBB, 'n', 0, 0xCC, 0xDD};
  b->TxAppend(cells, 2);
  b->ColorSyntax(u".cpp");
  EXPECT_EQ(std::memcmp(b->TxAt(0), cells, sizeof cells), 0);
}

// After edits of every kind, colouring again only where an edit reaches
// gives what colouring the whole text gives.
TEST(TxColor, RecolouringAfterEditsMatchesAWholeColouring) {
  WithServices svc;
  static const std::u16string_view kPieces[] = {u"int ",     u"x",     u" ",    u"\n",   u"/*", u"*/",
                                                u"//",       u"\"",    u"'",    u"\\",   u"*",  u"/",
                                                u"#include", u"MSGID", u"@end", u"\n\n", u"''", u"\"\""};
  std::mt19937 rng(20261214);
  const auto pick = [&](uint32_t n) { return n ? static_cast<uint32_t>(rng() % n) : 0u; };
  const auto piece = [&] {
    std::u16string s;
    for (uint32_t k = 1 + pick(4); k > 0; --k) s += kPieces[pick(std::size(kPieces))];
    return s;
  };
  MRef<CTxBfr> b(CTxBfr::Make(sizeof(Cell)));
  MRef<CTxBfr> whole(CTxBfr::Make(sizeof(Cell)));
  for (int step = 0; step < 3000; ++step) {
    const uint32_t n = b->TxCount(), at = pick(n + 1);
    switch (pick(step % 500 == 0 ? 12 : 11)) {
      case 0:
      case 1:
      case 2: {
        auto cells = Cells(piece());
        b->TxInsert(at, cells.data(), static_cast<int32_t>(cells.size()));
        break;
      }
      case 3:
      case 4:
        if (at < n) b->TxDelete(at, static_cast<int32_t>(1 + pick(std::min(n - at, 12u))));
        break;
      case 5:
        if (at < n) {
          const auto len = 1 + pick(std::min(n - at, 6u));
          b->TxChange(at, static_cast<int32_t>(len));
          const std::u16string p = piece();
          for (uint32_t k = 0; k < len; ++k) static_cast<Cell*>(b->TxAt(at + k))->unit = p[k % p.size()];
        }
        break;
      case 6: {
        const std::u16string p = piece();
        b->TxOpenGap(at, static_cast<int32_t>(p.size()));
        for (size_t k = 0; k < p.size(); ++k)
          *static_cast<Cell*>(b->TxAt(at + static_cast<uint32_t>(k))) = {p[k], 0, 0, 0, 0};
        b->TxCommitGap();
        break;
      }
      case 7:
        b->TxUndo();
        if (pick(2)) b->TxUndo();
        break;
      case 8:
        b->TxRedo();
        break;
      case 9: {
        auto cells = Cells(piece());
        b->TxAppend(cells.data(), static_cast<uint32_t>(cells.size()));
        break;
      }
      case 10:
        // Another file type leaves the cells, and the colouring starts over.
        b->ColorSyntax(u".txt");
        b->TxRedoAll();
        break;
      case 11:
        b->TxClear();
        break;
    }
    // Now and then two edits come before one colouring.
    if (pick(4) == 0) continue;
    b->ColorSyntax(u".cpp");
    const std::u16string text = txtest::Text(b.get());
    ASSERT_EQ(Colours(b.get()), Colour(whole.get(), u".cpp", text)) << "step " << step << ": " << A(text);
  }
}

// Each step edits the text of the step before and colours again.
TEST(TxColor, OpeningAndClosingACommentRecoloursTheLinesAfter) {
  WithServices svc;
  MRef<CTxBfr> b(CTxBfr::Make(sizeof(Cell)));
  struct Step {
    const char* what;
    uint32_t at;
    const char16_t* insert;  // null: undo the step before
    const char* colours;
  };
  const Step steps[] = {
      {"three lines", 0, u"int a;\nint b;\nint c;\n", "kkktttt/kkktttt/kkktttt/"},
      {"a comment opens", 0, u"/*", "cc/ccccccc/ccccccc/ccccccc/"},
      {"it closes on line 2; its slash is text", 9, u"*/", "cc/ccccccc/ct/kkktttt/kkktttt/"},
      {"undone: open again", 0, nullptr, "cc/ccccccc/ccccccc/ccccccc/"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.insert) {
      const auto cells = Cells(s.insert);
      b->TxInsert(s.at, cells.data(), static_cast<int32_t>(cells.size()));
    } else {
      b->TxUndo();
    }
    b->ColorSyntax(u".cpp");
    std::string want = s.colours;
    std::erase(want, '/');  // the slashes only show where lines end
    EXPECT_EQ(Colours(b.get()), want);
  }
}

}  // namespace

}  // namespace tx_color_test
