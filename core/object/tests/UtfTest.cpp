// UTF-16 to UTF-8 and back, with the results that let a caller go on.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tarnc.h"

namespace utf_test {

namespace {

using Bytes = std::vector<uint8_t>;

// What one conversion leaves behind. All three parts are checked together, because a call that
// stops early must still report exactly what it finished.
struct To8 {
  UTFRESULT result;
  Bytes out;
  size_t used;  // source units consumed
};

// Makes a single call with a target of exactly room bytes. The converter moves both pointers, so
// their distance from the start gives the bytes written and the source units consumed.
To8 ToUtf8(const std::u16string& src, size_t room) {
  Bytes out(room);
  const char16_t* s = src.data();
  uint8_t* d = out.data();
  UTFRESULT r = Utf16ToUtf8(&s, src.data() + src.size(), &d, out.data() + room);
  // Cuts off the zeros that were never written; they would spoil the comparison with the expected
  // bytes.
  out.resize(static_cast<size_t>(d - out.data()));
  return {r, out, static_cast<size_t>(s - src.data())};
}

struct To16 {
  UTFRESULT result;
  std::u16string out;
  size_t used;
};

// The mirror of ToUtf8. Here room counts UTF-16 units, so a character above U+FFFF needs two of
// them.
To16 ToUtf16(const Bytes& src, size_t room) {
  std::u16string out(room, u'\0');
  const uint8_t* s = src.data();
  char16_t* d = out.data();
  UTFRESULT r = Utf8ToUtf16(&s, src.data() + src.size(), &d, out.data() + room);
  out.resize(static_cast<size_t>(d - out.data()));
  return {r, out, static_cast<size_t>(s - src.data())};
}

// A stop falls between characters, never inside one. With room for 3 bytes, a takes one and the
// euro sign needs three, so the call ends with one byte written and one unit used. A lone
// surrogate is written as three bytes (D800 becomes ED A0 80), but a high one at the very end is
// left unread as partial, since its partner may still come.
TEST(Utf, Utf16ToUtf8FromTheTable) {
  struct Case {
    const char* name;
    std::u16string src;
    size_t room;
    UTFRESULT result;
    Bytes out;
    size_t used;
  } cases[] = {
      {"one two three", u"A\u00e9\u20ac", 16, UTF_OK, {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, 3},
      {"pair", u"\U0001F600", 16, UTF_OK, {0xF0, 0x9F, 0x98, 0x80}, 2},
      {"no room", u"\u20ac", 2, UTF_TARGET_FULL, {}, 0},
      {"room for the first", u"a\u20ac", 3, UTF_TARGET_FULL, {0x61}, 1},
      {"pair without room", u"\U0001F600", 3, UTF_TARGET_FULL, {}, 0},
      {"lone high then A",
       std::u16string(u"\xd800"
                      u"A"),
       16,
       UTF_OK,
       {0xED, 0xA0, 0x80, 0x41},
       2},
      {"lone low", std::u16string(1, u'\xdc00'), 16, UTF_OK, {0xED, 0xB0, 0x80}, 1},
      {"high at the end", std::u16string(u"a\xdbff"), 16, UTF_SOURCE_PARTIAL, {0x61}, 1},
      {"empty", u"", 0, UTF_OK, {}, 0},
      {"ascii run, full", std::u16string(20, u'x'), 17, UTF_TARGET_FULL, Bytes(17, 'x'), 17},
  };
  for (auto& c : cases) {
    To8 r = ToUtf8(c.src, c.room);
    EXPECT_EQ(r.result, c.result) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.used, c.used) << c.name;
  }
  // The same with a long tail, where the quick paths work.
  for (auto& c : cases) {
    // Rows that stop early would end differently here: the tail follows the cut surrogate, and 256
    // bytes give the full ones room.
    if (c.result != UTF_OK) continue;
    To8 r = ToUtf8(c.src + std::u16string(100, u'z'), 256);
    Bytes out = c.out;
    out.insert(out.end(), 100, 'z');
    EXPECT_EQ(r.result, UTF_OK) << c.name;
    EXPECT_EQ(r.out, out) << c.name;
  }
}

// On a failure, used points at the first byte of the sequence that failed and out holds what came
// before it. Encoded surrogates are refused, so the bytes Utf16ToUtf8 writes for a lone surrogate
// do not convert back. A sequence shorter than its lead byte announces is partial even if it could
// never be valid: F8 88 is partial, F8 with four continuation bytes is illegal.
TEST(Utf, Utf8ToUtf16FromTheTable) {
  struct Case {
    const char* name;
    Bytes src;
    size_t room;
    UTFRESULT result;
    std::u16string out;
    size_t used;
  } cases[] = {
      {"one two three", {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, 16, UTF_OK, u"A\u00e9\u20ac", 6},
      {"pair", {0xF0, 0x9F, 0x98, 0x80}, 16, UTF_OK, u"\U0001F600", 4},
      {"overlong zero", {0xC0, 0x80}, 16, UTF_SOURCE_ILLEGAL, u"", 0},
      {"encoded surrogate", {0x41, 0xED, 0xA0, 0x80}, 16, UTF_SOURCE_ILLEGAL, u"A", 1},
      {"cut at the end", {0x41, 0xE2, 0x82}, 16, UTF_SOURCE_PARTIAL, u"A", 1},
      {"lone continuation", {0x80}, 16, UTF_SOURCE_ILLEGAL, u"", 0},
      {"C1 lead", {0xC1, 0xBF}, 16, UTF_SOURCE_ILLEGAL, u"", 0},
      {"overlong three", {0xE0, 0x9F, 0xBF}, 16, UTF_SOURCE_ILLEGAL, u"", 0},
      {"overlong four", {0xF0, 0x8F, 0xBF, 0xBF}, 16, UTF_SOURCE_ILLEGAL, u"", 0},
      {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, 16, UTF_SOURCE_ILLEGAL, u"", 0},
      {"F5 lead", {0xF5, 0x80, 0x80, 0x80}, 16, UTF_SOURCE_ILLEGAL, u"", 0},
      {"bad continuation", {0xE2, 0x41, 0xAC}, 16, UTF_SOURCE_ILLEGAL, u"", 0},
      {"five-byte lead near the end", {0xF8, 0x88}, 16, UTF_SOURCE_PARTIAL, u"", 0},
      {"five-byte lead", {0xF8, 0x88, 0x80, 0x80, 0x80}, 16, UTF_SOURCE_ILLEGAL, u"", 0},
      {"U+10FFFF", {0xF4, 0x8F, 0xBF, 0xBF}, 16, UTF_OK, u"\U0010FFFF", 4},
      {"no room", {0xE2, 0x82, 0xAC}, 0, UTF_TARGET_FULL, u"", 0},
      {"pair needs two", {0x41, 0xF0, 0x9F, 0x98, 0x80}, 2, UTF_TARGET_FULL, u"A", 1},
      {"ascii run, full", Bytes(20, 'x'), 17, UTF_TARGET_FULL, std::u16string(17, u'x'), 17},
      {"ascii run then illegal",
       Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 0x80, 'r'},
       32, UTF_SOURCE_ILLEGAL, u"abcdefghijklmnopq", 17},
  };
  for (auto& c : cases) {
    To16 r = ToUtf16(c.src, c.room);
    EXPECT_EQ(r.result, c.result) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.used, c.used) << c.name;
  }
  // The same away from the end of the source, where the quick paths work:
  // what stopped the conversion stops it there too.
  for (auto& c : cases) {
    // The tail would turn a cut sequence into a bad one, and the larger target would lift the
    // limit of the full rows.
    if (c.result == UTF_SOURCE_PARTIAL || c.result == UTF_TARGET_FULL) continue;
    Bytes src = c.src;
    src.insert(src.end(), 100, 'z');
    To16 r = ToUtf16(src, 128);
    std::u16string out = c.out;
    // An illegal row stops before it reaches the tail, so its output and its used count stay those
    // of the table.
    if (c.result == UTF_OK) out += std::u16string(100, u'z');
    EXPECT_EQ(r.result, c.result) << c.name;
    EXPECT_EQ(r.out, out) << c.name;
    EXPECT_EQ(r.used, c.result == UTF_OK ? src.size() : c.used) << c.name;
  }
}

// Outside text: each byte that begins no well-formed sequence is shown as
// U+FFFD and the text goes on after it.
TEST(Utf, LenientDecodingReplacesBadBytes) {
  // The replacement is per byte, not per sequence: the cut E2 82 gives two U+FFFD and ED A0 80
  // gives three. The literal after \xFF is split because b is a hex digit and would be read as
  // part of the escape.
  const struct {
    const char* name;
    std::string in;
    std::u16string out;
  } cases[] = {
      {"empty", "", u""},
      {"ascii", "abc", u"abc"},
      {"two bytes", "caf\xC3\xA9", u"caf\u00e9"},
      {"four bytes make a pair", "\xF0\x9F\x98\x80!", u"\U0001F600!"},
      {"a bad lead byte",
       "a\xFF"
       "b",
       u"a\uFFFD"
       u"b"},
      {"a lone continuation byte", "\x80z", u"\uFFFDz"},
      {"cut at the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
      {"an encoded surrogate", "\xED\xA0\x80.", u"\uFFFD\uFFFD\uFFFD."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8ToUtf16Lenient(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size()), c.out)
        << c.name;
}

// Mixed text of every width round-trips, also when converted in small pieces.
TEST(Utf, RoundTripsInPieces) {
  // Between them the words need one, two, three and four bytes per character in UTF-8.
  const char16_t* words[] = {u"plain ascii words and more ascii text ",
                             u"caf\u00e9 ",
                             u"\u0436\u0438\u0437\u043d\u044c ",
                             u"\u6f22\u5b57 ",
                             u"\U0001F600\U0001F680 ",
                             u"\n"};
  // The fixed seed builds the same text on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  std::u16string text;
  while (text.size() < 20000) text += words[rng() % 6];
  // Three bytes per unit is the worst case: a single unit needs at most three, and a surrogate
  // pair needs four for its two units.
  Bytes utf8 = ToUtf8(text, text.size() * 3).out;
  ASSERT_EQ(ToUtf16(utf8, text.size()).out, text);

  for (size_t piece : {1u, 3u, 7u, 64u}) {
    // Feed the source in pieces; a cut character waits for the next piece.
    std::u16string back;
    const uint8_t* s = utf8.data();
    const uint8_t* end = utf8.data() + utf8.size();
    // With a piece of 1 this is two units, just enough for the pair of a four-byte character.
    std::u16string buf(piece + 1, u'\0');
    while (s < end) {
      const uint8_t* stop = std::min(end, s + piece);
      char16_t* d = buf.data();
      UTFRESULT r = Utf8ToUtf16(&s, stop, &d, buf.data() + buf.size());
      back.append(buf.data(), d);
      ASSERT_NE(r, UTF_SOURCE_ILLEGAL);
      // The text holds whole characters only, so nothing may be left over at its real end.
      if (r == UTF_SOURCE_PARTIAL && stop == end) FAIL() << "cut at the very end";
      if (r == UTF_SOURCE_PARTIAL) {
        // Take more of the source next time.
        const uint8_t* wider = std::min(end, s + 4);
        d = buf.data();
        // Four bytes hold any one character, so this call gets past the cut one; with a piece of 1
        // the loop would otherwise stand at a two-byte character forever. The wider window may
        // itself cut the next character or fill the buffer, so only an illegal result is a
        // failure.
        ASSERT_EQ(Utf8ToUtf16(&s, wider, &d, buf.data() + buf.size()) == UTF_SOURCE_ILLEGAL, false);
        back.append(buf.data(), d);
      }
    }
    EXPECT_EQ(back, text) << piece;

    // The other way, with a target of a few bytes.
    Bytes out;
    const char16_t* t = text.data();
    // At least four bytes, so that any character fits and each call can move on.
    Bytes small(piece + 3);
    while (t < text.data() + text.size()) {
      uint8_t* d = small.data();
      UTFRESULT r = Utf16ToUtf8(&t, text.data() + text.size(), &d, small.data() + small.size());
      ASSERT_TRUE(r == UTF_OK || r == UTF_TARGET_FULL);
      // A full target with nothing written would repeat this loop without end.
      ASSERT_GT(d, small.data());
      out.insert(out.end(), small.data(), d);
    }
    EXPECT_EQ(out, utf8) << piece;
  }
}

}  // namespace

}  // namespace utf_test
