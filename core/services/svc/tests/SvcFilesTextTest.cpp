// Text files and text in memory: the byte-order-mark rules both ways.
#include <gtest/gtest.h>

#include <string>

#include "services/svc/SvcFilesImpl.h"
#include "services/svc/tests/SvcFilesTestUtil.h"

namespace svc_files_text_test {

namespace {

using svctest::Bytes;
using svctest::ReadBytes;
using svctest::Text;
using svctest::WriteBytes;

class SvcTextFiles : public svctest::FileFixture {};

// `bytes` is what goes into the file or the memory block, and `text` is what must come out.
struct ReadCase {
  const char* what;
  Bytes bytes;
  std::u16string text;
};

// Both the file test and the memory test run these rows, so no row may hold a zero character: the
// memory test would stop there. A mark of FF FE means low byte first, so 41 00 is U+0041; after FE
// FF the same character is stored as 00 41.
const ReadCase kReadCases[] = {
    {"UTF-16 with its mark", {0xFF, 0xFE, 0x41, 0x00}, u"A"},
    {"byte-swapped UTF-16", {0xFE, 0xFF, 0x00, 0x41}, u"A"},
    {"8-bit", {0x41, 0x42}, u"AB"},
    {"8-bit above ASCII", {0xE9, 0xFF, 0x0D, 0x0A}, u"\u00e9\u00ff\r\n"},
    {"a UTF-8 mark is three characters", {0xEF, 0xBB, 0xBF, 0x41}, u"\u00ef\u00bb\u00bfA"},
    {"UTF-8 is not decoded", {0xC3, 0xA9}, u"\u00c3\u00a9"},
    {"mark only", {0xFF, 0xFE}, u""},
    {"swapped mark only", {0xFE, 0xFF}, u""},
    {"one byte that is half a mark", {0xFF}, u"\u00ff"},
    {"odd length drops the last byte", {0xFF, 0xFE, 0x41, 0x00, 0x42}, u"A"},
    {"odd length, swapped", {0xFE, 0xFF, 0x00, 0x41, 0x00}, u"A"},
    {"units above 255 and a pair", {0xFF, 0xFE, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}, u"\u20ac\U0001F600"},
    {"swapped units above 255", {0xFE, 0xFF, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00}, u"\u20ac\U0001F600"},
    {"cut inside a pair keeps the half", {0xFF, 0xFE, 0x41, 0x00, 0x3D, 0xD8}, u"A\xD83D"},
    {"the mark counts only at the start", {0x41, 0xFF, 0xFE}, u"A\u00ff\u00fe"},
};

TEST_F(SvcTextFiles, ReadsByTheByteOrderMark) {
  for (const ReadCase& c : kReadCases) {
    WriteBytes(Os("t.txt"), c.bytes);
    MRef<IStr> s(f.svc->SvcReadTextFile(Path("t.txt").c_str()));
    ASSERT_TRUE(s) << c.what;
    EXPECT_EQ(Text(s.get()), c.text) << c.what;
  }
}

TEST_F(SvcTextFiles, FilesKeepZeroCharacters) {
  // The explicit length 3 is needed because a u16string built from the bare literal would end at
  // the embedded zero and expect only "A".
  const ReadCase cases[] = {
      {"8-bit", {0x41, 0x00, 0x42}, std::u16string(u"A\0B", 3)},
      {"UTF-16", {0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, std::u16string(u"A\0B", 3)},
  };
  for (const ReadCase& c : cases) {
    WriteBytes(Os("z.txt"), c.bytes);
    MRef<IStr> s(f.svc->SvcReadTextFile(Path("z.txt").c_str()));
    EXPECT_EQ(Text(s.get()), c.text) << c.what;
  }
}

// Text in memory ends at its terminator: two zero bytes, a zero unit after a mark.
TEST_F(SvcTextFiles, TextToStrStopsAtTheTerminator) {
  for (const ReadCase& c : kReadCases) {
    // Without a size, half a unit at the end is taken with the terminator's zero.
    bool marked =
        c.bytes.size() >= 2 && (c.bytes[0] == 0xFF || c.bytes[0] == 0xFE) && c.bytes[0] + c.bytes[1] == 0x1FD;
    // FF FE 41 00 42 shows why these rows are left out: the file reader drops the 42 and gives
    // "A", but in memory the 42 pairs with the first added zero and gives "AB". The sum 0x1FD
    // accepts the mark in either order.
    if (marked && c.bytes.size() % 2) continue;
    Bytes terminated = c.bytes;
    // Three zeros leave a whole aligned zero unit even when the row has an odd number of bytes.
    terminated.insert(terminated.end(), {0, 0, 0});
    MRef<IStr> s(f.svc->SvcTextToStr(terminated.data()));
    ASSERT_TRUE(s) << c.what;
    EXPECT_EQ(Text(s.get()), c.text) << c.what;
  }
  // The 0x42 in the first two rows lies behind the terminator and must not show up. In the third,
  // 00 01 is the single unit U+0100, so its zero low byte ends nothing.
  const ReadCase cut[] = {
      {"8-bit", {0x41, 0x00, 0x42, 0x00, 0x00}, u"A"},
      {"UTF-16", {0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00}, u"A"},
      {"a unit with a zero byte is no terminator", {0xFF, 0xFE, 0x00, 0x01, 0x00, 0x00}, u"\u0100"},
      {"empty", {0x00, 0x00}, u""},
  };
  for (const ReadCase& c : cut) {
    MRef<IStr> s(f.svc->SvcTextToStr(c.bytes.data()));
    EXPECT_EQ(Text(s.get()), c.text) << c.what;
  }
  // Null input gives an empty string, not a null one; Text() would turn a null result into
  // "<null>" and fail the comparison.
  MRef<IStr> none(f.svc->SvcTextToStr(nullptr));
  EXPECT_EQ(Text(none.get()), u"");
}

// A file block of odd length stays terminated as UTF-16 too.
TEST_F(SvcTextFiles, FileBlocksOfOddLengthAreTerminated) {
  // The block's zero padding completes the stray 42 to the unit 42 00 and then supplies the zero
  // unit that ends the text. This needs at least three padding bytes, and it is why the result is
  // "AB" here while SvcReadTextFile gives "A" for the same bytes.
  WriteBytes(Os("odd.txt"), {0xFF, 0xFE, 0x41, 0x00, 0x42});
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(f.svc->SvcReadFile(Path("odd.txt").c_str(), &data, &size));
  MRef<IStr> s(f.svc->SvcTextToStr(data));
  EXPECT_EQ(Text(s.get()), u"AB");
  svc::FreeFileBlock(data);
}

// U+00FF is the last character that fits one byte. A single unit above it switches the whole file
// to marked UTF-16, so in the U+0100 row the plain "A" takes two bytes as well.
TEST_F(SvcTextFiles, WritesEightBitUnlessAUnitNeedsMore) {
  struct Case {
    std::u16string text;
    Bytes bytes;
  } cases[] = {
      {u"\u00e9", {0xE9}},
      {u"AB\r\n", {0x41, 0x42, 0x0D, 0x0A}},
      {u"\u00ff", {0xFF}},
      {u"\u0100A", {0xFF, 0xFE, 0x00, 0x01, 0x41, 0x00}},
      {u"\U0001F600", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}},
      {u"", {}},
  };
  // Every case saves over the same out.txt, so the final empty string also checks that the six
  // bytes left by the pair are gone.
  for (const auto& c : cases) {
    MRef<IStr> s(MakeStr(c.text.c_str()));
    EXPECT_TRUE(f.svc->SvcWriteTextFile(Path("out.txt").c_str(), s.get()));
    EXPECT_EQ(ReadBytes(Os("out.txt")), c.bytes);
    EXPECT_EQ(Text(s.get()), c.text) << "the string is unchanged";
    if (c.bytes.empty()) continue;  // an empty file reads as nothing
    MRef<IStr> back(f.svc->SvcReadTextFile(Path("out.txt").c_str()));
    EXPECT_EQ(Text(back.get()), c.text);
  }
  EXPECT_FALSE(f.svc->SvcWriteTextFile(Path("out.txt").c_str(), nullptr));
  MRef<IStr> s(MakeStr(u"x"));
  EXPECT_FALSE(f.svc->SvcWriteTextFile(Path("no/folder/out.txt").c_str(), s.get()));
  EXPECT_EQ(f.svc->Msg(MSG_SvcWriteTextFile, 0), nullptr);
}

}  // namespace

}  // namespace svc_files_text_test
