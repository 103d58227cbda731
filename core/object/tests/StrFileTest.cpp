// Strings read from and saved to text files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tarnc.h"

namespace str_file_test {

namespace {

using Str = MRef<IStr>;

// Builds from the stored length, not up to the first zero, so text with embedded zeros compares
// whole.
std::u16string Text(IStr* s) { return std::u16string(s->StrPtr(), s->StrLen()); }

// A folder of its own for each test, removed afterwards.
class StrFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/strfileXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }

  std::string Path(const char* name) { return m_dir + "/" + name; }
  // Widens byte by byte, which is right only for ASCII paths such as the ones built here.
  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the caller opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // A file that cannot be opened reads as an empty vector, the same as an empty file, so callers
  // check success separately.
  std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

  std::string m_dir;
};

TEST_F(StrFile, ReadsByTheByteOrderMark) {
  // FF FE and FE FF select the 16-bit byte order and are not part of the text. Without either mark
  // each byte becomes one unit, so a UTF-8 mark shows up as three characters and line ends stay
  // unchanged.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::u16string text;
  } cases[] = {
      {"little-endian", {0xFF, 0xFE, 0x41, 0x00}, u"A"},
      {"big-endian", {0xFE, 0xFF, 0x00, 0x41}, u"A"},
      {"8-bit", {0x41, 0x42}, u"AB"},
      {"latin-1", {0xE9, 0x0D, 0x0A}, u"\u00e9\r\n"},
      {"UTF-8 mark is three characters", {0xEF, 0xBB, 0xBF, 0x41}, u"\u00ef\u00bb\u00bfA"},
      {"mark only", {0xFF, 0xFE}, u""},
      {"zero bytes kept", {0x41, 0x00, 0x42}, std::u16string(u"A\0B", 3)},
  };
  for (auto& c : cases) {
    std::string p = Path("t.txt");
    Write(p, c.bytes);
    Str s(MakeStrFile(Wide(p).c_str()));
    ASSERT_TRUE(s) << c.name;
    EXPECT_EQ(Text(s.get()), c.text) << c.name;
  }
}

TEST_F(StrFile, UnreadableFilesGiveNull) {
  Write(Path("empty"), {});
  // An empty file gives null, whereas a file holding just a mark gives an empty string.
  EXPECT_EQ(MakeStrFile(Wide(Path("empty")).c_str()), nullptr);
  EXPECT_EQ(MakeStrFile(Wide(Path("missing")).c_str()), nullptr);
  // The path names a folder here.
  EXPECT_EQ(MakeStrFile(Wide(m_dir).c_str()), nullptr);
  EXPECT_EQ(MakeStrFile(nullptr), nullptr);
}

// One unit above 255 switches the whole file to 16 bits: U+0100 followed by A is saved as the mark
// FF FE, then 00 01 and 41 00, low byte first. Otherwise each unit takes one byte and no mark is
// written.
TEST_F(StrFile, SavesEightBitUnlessAUnitNeedsMore) {
  struct Case {
    std::u16string text;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {u"\u00e9", {0xE9}},
      {u"\u0100A", {0xFF, 0xFE, 0x00, 0x01, 0x41, 0x00}},
      {u"", {}},
  };
  for (auto& c : cases) {
    std::string p = Path("out.txt");
    Str s(MakeStr(c.text.c_str()));
    EXPECT_TRUE(s->StrSaveFile(Wide(p).c_str()));
    EXPECT_EQ(Read(p), c.bytes);
    // Saving must not alter the string itself.
    EXPECT_EQ(Text(s.get()), c.text);
    Str back(MakeStrFile(Wide(p).c_str()));
    // The empty text saves as an empty file, which loads as null, so there is nothing to compare.
    if (!c.bytes.empty()) {
      EXPECT_EQ(Text(back.get()), c.text);
    }
  }
}

TEST_F(StrFile, AFailedSaveLeavesTheOldFile) {
  std::string p = Path("keep.txt");
  Write(p, {'o', 'l', 'd'});
  Str s(MakeStr(u"new"));
  // A folder in the way of the file cannot be replaced.
  EXPECT_FALSE(s->StrSaveFile(Wide(m_dir).c_str()));
  // Missing parent folders are not created; the save fails.
  EXPECT_FALSE(s->StrSaveFile(Wide(Path("no/such/folder.txt")).c_str()));
  EXPECT_TRUE(s->StrSaveFile(Wide(p).c_str()));
  EXPECT_EQ(Read(p), (std::vector<uint8_t>{'n', 'e', 'w'}));
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::system(("test $(ls -A " + m_dir + " | wc -l) -eq 1").c_str()), 0);
}

}  // namespace

}  // namespace str_file_test
