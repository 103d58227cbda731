// UTF-8 copies of text, hexadecimal dumps and text copies with replacements.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "services/svc/tests/SvcFilesTestUtil.h"

namespace svc_files_utf8_test {

namespace {

using svctest::Bytes;
using svctest::ServicesFixture;
using svctest::Text;

// The length is the array's byte count, so the closing zero that SvcStrToUtf8 counts is part of
// the comparison.
Bytes BytesOf(IArray* a) {
  auto* p = static_cast<const uint8_t*>(a->ArData());
  return Bytes(p, p + a->ArByteCount());
}

TEST(SvcUtf8, StrToUtf8CountsTheZeroByte) {
  ServicesFixture f;
  // A surrogate pair becomes one four-byte sequence, while a lone half is encoded by itself in
  // three bytes, D800 as ED A0 80. The literal is split before "A" because A is a hex digit and
  // would be read into the escape.
  struct Case {
    const char* what;
    std::u16string text;
    Bytes bytes;
  } cases[] = {
      {"e acute", u"\u00e9", {0xC3, 0xA9, 0x00}},
      {"empty", u"", {0x00}},
      {"ASCII, euro", u"A\u20ac", {0x41, 0xE2, 0x82, 0xAC, 0x00}},
      {"a pair", u"\U0001F600", {0xF0, 0x9F, 0x98, 0x80, 0x00}},
      {"lone high surrogate inside",
       u"\xD800"
       u"A",
       {0xED, 0xA0, 0x80, 0x41, 0x00}},
      {"lone high surrogate at the end", u"A\xD800", {0x41, 0xED, 0xA0, 0x80, 0x00}},
      {"lone low surrogate", u"\xDC00", {0xED, 0xB0, 0x80, 0x00}},
  };
  for (const auto& c : cases) {
    MRef<IStr> s(MakeStr(c.text.c_str()));
    MRef<IArray> a(f.svc->SvcStrToUtf8(s.get()));
    ASSERT_TRUE(a) << c.what;
    EXPECT_EQ(a->ArElemSize(), 1u);
    EXPECT_EQ(BytesOf(a.get()), c.bytes) << c.what;
    // And back: the counted zero byte ends the text.
    MRef<IStr> back(f.svc->SvcUtf8ArrayToStr(a.get()));
    // Lone halves do not survive the way back, since the decoder rejects their three bytes. The
    // search matches just the two units D800 and DC00, so the pair D83D DE00 is still compared; a
    // row with another lone half would have to be added to this set.
    if (c.text.find_first_of(u"\xD800\xDC00") == std::u16string::npos) {
      EXPECT_EQ(Text(back.get()), c.text) << c.what;
    }
  }
  EXPECT_EQ(f.svc->SvcStrToUtf8(nullptr), nullptr);
  EXPECT_EQ(f.svc->SvcUtf8ArrayToStr(nullptr), nullptr);
}

// Text from outside is shown, not cut: each byte that begins no well-formed
// sequence reads as U+FFFD and the text goes on after it.
TEST(SvcUtf8, DecodingReplacesEachBadByteAndGoesOn) {
  ServicesFixture f;
  // Replacement goes byte by byte, not once per broken sequence: E2 82 cut off at the end gives
  // two U+FFFD. In the Latin-1 row E9 announces a longer sequence, but the "t" after it is no
  // continuation byte, so only E9 is replaced and the "t" is kept.
  struct Case {
    const char* what;
    Bytes bytes;
    std::u16string text;
  } cases[] = {
      {"plain", {0x61, 0xC3, 0xA9}, u"a\u00e9"},
      {"Latin-1 bytes", {0x61, 0x62, 0xE9, 0x74, 0xE9, 0x20, 0x63, 0x64}, u"ab\uFFFDt\uFFFD cd"},
      {"overlong zero", {0x41, 0xC0, 0x80, 0x42}, u"A\uFFFD\uFFFDB"},
      {"encoded surrogate", {0x41, 0xED, 0xA0, 0x80}, u"A\uFFFD\uFFFD\uFFFD"},
      {"cut at the end", {0x41, 0xE2, 0x82}, u"A\uFFFD\uFFFD"},
      {"a pair", {0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"},
      {"zero byte ends it", {0x41, 0x00, 0x42}, u"A"},
      {"nothing", {}, u""},
  };
  for (const auto& c : cases) {
    MRef<IStr> s(f.svc->SvcUtf8ToStr(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())));
    EXPECT_EQ(Text(s.get()), c.text) << c.what;
  }
  // A null pointer gives an empty string even with a size of 5, unlike SvcUtf8ArrayToStr, which
  // answers null for null.
  MRef<IStr> none(f.svc->SvcUtf8ToStr(nullptr, 5));
  EXPECT_EQ(Text(none.get()), u"");
}

TEST(SvcUtf8, BuffersAreFilledWithoutCuttingACharacter) {
  ServicesFixture f;
  // `outSize` counts the closing zero, while the returned length does not: size 4 holds "abc" and
  // returns 3.
  struct ToCase {
    const char16_t* text;
    uint32_t outSize;
    std::string bytes;
  } to[] = {
      {u"abcde", 4, "abc"},
      {u"abcde", 6, "abcde"},
      {u"a\u20ac", 4, "a"},  // the euro sign needs three bytes and one for the zero
      {u"a\u20ac", 5, "a\xE2\x82\xAC"},
      {u"", 4, ""},
      {u"abc", 1, ""},
  };
  for (const auto& c : to) {
    // The buffer must be larger than the largest `outSize` in the rows, because out[c.outSize] is
    // read afterwards to see that its 0x7F filler was not touched.
    char out[12];
    std::memset(out, 0x7F, sizeof out);
    EXPECT_EQ(f.svc->SvcToUtf8Buf(c.text, out, c.outSize), c.bytes.size());
    EXPECT_EQ(std::string(out), c.bytes);
    EXPECT_EQ(out[c.outSize], 0x7F) << "nothing past the buffer";
  }
  // With size 0 there is no room even for the closing zero, so nothing at all may be written.
  char untouched = 0x7F;
  EXPECT_EQ(f.svc->SvcToUtf8Buf(u"abc", &untouched, 0), 0u);
  EXPECT_EQ(untouched, 0x7F);

  // Here `outSize` counts UTF-16 units. A replacement takes one unit: with size 3, "a", U+FFFD and
  // the zero fill the buffer and the "b" is dropped.
  struct FromCase {
    const char* utf8;
    uint32_t outSize;
    std::u16string text;
  } from[] = {
      {"abcd", 3, u"ab"},
      {"a\xC3\xA9", 8, u"a\u00e9"},
      {"\xF0\x9F\x98\x80", 2, u""},  // the pair needs two units and one for the zero
      {"\xF0\x9F\x98\x80", 3, u"\U0001F600"},
      {"a\xFF"
       "b",
       8, u"a\uFFFDb"},
      {"a\xFF"
       "b",
       3, u"a\uFFFD"},
      {"a\xFF", 2, u"a"},  // no room for the replacement
  };
  for (const auto& c : from) {
    char16_t out[12];
    for (char16_t& u : out) u = u'#';
    EXPECT_EQ(f.svc->SvcFromUtf8Buf(c.utf8, out, c.outSize), c.text.size());
    EXPECT_EQ(std::u16string(out), c.text);
    EXPECT_EQ(out[c.outSize], u'#') << "nothing past the buffer";
  }
}

// One expected line: address, the hex column padded to 50, the characters to 16.
std::u16string Line(const char* address, const char* hex, const std::u16string& chars) {
  // Sixteen bytes at three characters each fill 48 of the 50 columns, which leaves a gap of two
  // spaces before the characters. `chars` may hold at most 16 units, since 16 - chars.size() is
  // unsigned and would wrap.
  std::string h = std::string(address) + ":  " + hex;
  h.resize(std::strlen(address) + 3 + 50, ' ');
  std::u16string out(h.begin(), h.end());
  return out + chars + std::u16string(16 - chars.size(), u' ') + u"\r\n";
}

TEST(SvcHexDump, LinesOfSixteenBytes) {
  ServicesFixture f;
  uint8_t data[20];
  // Bytes 0 to 15 are control codes and show as dots; the last four are "ABCD" and force a second,
  // partly filled line.
  for (int i = 0; i < 20; ++i) data[i] = static_cast<uint8_t>(i < 16 ? i : 'A' + i - 16);
  MRef<IStr> out(MakeStr());
  f.svc->SvcHexDump(out.get(), data, 20, 0, -1);
  EXPECT_EQ(Text(out.get()),
            Line("0x00000000", "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ", u"................") +
                Line("0x00000010", "41 42 43 44 ", u"ABCD"));

  // Bytes above 127 show as themselves; the address is the argument's.
  const uint8_t high[] = {0xE9, 0x7F, 0x20, 0x1F};
  MRef<IStr> h(MakeStr());
  f.svc->SvcHexDump(h.get(), high, 4, 0x1234, -1);
  EXPECT_EQ(Text(h.get()), Line("0x00001234", "E9 7F 20 1F ", u"\u00e9\u007f ."));

  // A negative address is the data's own.
  MRef<IStr> own(MakeStr());
  // The expected address is built from the pointer itself. %08llx pads to eight digits but lets a
  // longer address through, which is why Line measures the address instead of assuming its width.
  f.svc->SvcHexDump(own.get(), high, 1, -1, -1);
  char addr[32];
  std::snprintf(addr, sizeof addr, "0x%08llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(high)));
  EXPECT_EQ(Text(own.get()), Line(addr, "E9 ", u"\u00e9"));

  // No bytes and null data both leave the string empty, and a null output string is accepted
  // without effect.
  MRef<IStr> none(MakeStr());
  f.svc->SvcHexDump(none.get(), data, 0, 0, -1);
  f.svc->SvcHexDump(none.get(), nullptr, 4, 0, -1);
  f.svc->SvcHexDump(nullptr, data, 4, 0, -1);
  EXPECT_EQ(Text(none.get()), u"");
}

TEST(SvcHexDump, RecordsEndTheirLines) {
  ServicesFixture f;
  // A record starts with a four-byte length, low byte first, that counts itself: 6 covers the
  // length and "ab", so the next record begins at address 6. A blank line follows each record, not
  // each line of sixteen bytes. A `group` above 0 sizes the first record directly, so with 2 the
  // bytes "xy" are not read as a length; the 9 that follows is cut to the five bytes left.
  struct Case {
    const char* what;
    Bytes data;
    int32_t group;
    std::u16string dump;
  } cases[] = {
      {"lengths from the data; 0 counts as 4",
       {6, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 5, 0, 0, 0, 'c'},
       0,
       Line("0x00000000", "06 00 00 00 61 62 ", u"....ab") + u"\r\n" +
           Line("0x00000006", "00 00 00 00 ", u"....") + u"\r\n" +
           Line("0x0000000a", "05 00 00 00 63 ", u"....c") + u"\r\n"},
      {"the first record's size given; a length past the end is cut",
       {'x', 'y', 9, 0, 0, 0, 'z'},
       2,
       Line("0x00000000", "78 79 ", u"xy") + u"\r\n" + Line("0x00000002", "09 00 00 00 7A ", u"....z") +
           u"\r\n"},
      {"less than a length left",
       {3, 0, 0, 0, 1, 2},
       4,
       Line("0x00000000", "03 00 00 00 ", u"....") + u"\r\n" + Line("0x00000004", "01 02 ", u"..") + u"\r\n"},
      {"a long record takes several lines", Bytes{18, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
       0,
       Line("0x00000000", "12 00 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C ", u"................") +
           Line("0x00000010", "0D 0E ", u"..") + u"\r\n"},
  };
  for (const auto& c : cases) {
    MRef<IStr> out(MakeStr());
    f.svc->SvcHexDump(out.get(), c.data.data(), static_cast<int32_t>(c.data.size()), 0, c.group);
    EXPECT_EQ(Text(out.get()), c.dump) << c.what;
  }
}

TEST(SvcReplace, CopiesWithReplacements) {
  ServicesFixture f;
  // `start` is an index into the text, and what lies before it is still copied: from 2, the dash
  // at index 1 stays and the one at 3 goes. Inserted text is not searched again, so "--" for "-"
  // ends even with the largest `times`.
  struct Case {
    const char16_t* text;
    const char16_t* find;
    const char16_t* with;
    uint32_t start;
    uint32_t times;
    std::u16string out;
  } cases[] = {
      {u"a-b-c", u"-", u"+", 0, 1, u"a+b-c"}, {u"a-b-c", u"-", u"--", 0, 0xFFFFFFFF, u"a--b--c"},
      {u"a-b-c", u"-", u"", 2, 5, u"a-bc"},   {u"a-b-c", u"x", u"y", 0, 3, u"a-b-c"},
      {u"a-b-c", u"", u"y", 0, 3, u"a-b-c"},  // nothing to find: copied as it is
      {u"", u"-", u"+", 0, 1, u""},
  };
  for (const auto& c : cases) {
    // SvcReplace is given no buffer size, so each result and its zero must fit these 32 units. The
    // "#" shows whether an empty text still writes its terminator.
    char16_t out[32] = u"#";
    f.svc->SvcReplace(out, c.text, c.find, c.with, c.start, c.times);
    EXPECT_EQ(std::u16string(out), c.out) << svctest::A(c.text) << " " << svctest::A(c.find);
  }
}

}  // namespace

}  // namespace svc_files_utf8_test
