// Arrays loaded from and saved to files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tarnc.h"

namespace array_file_test {

namespace {

using Ar = MRef<IArray>;

// Gives the tests a private directory under /tmp, so names such as "empty" and "out" can be reused
// between them without clashing.
class ArrayFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, which is why this is a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/arrayfileXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }

  std::u16string Path(const char* name) {
    std::string p = m_dir + "/" + name;
    // Widens byte by byte, which is right for ASCII only; the template and the names used here
    // keep to that.
    return std::u16string(p.begin(), p.end());
  }
  void Write(const char* name, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a test loads it.
    std::ofstream(m_dir + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read(const char* name) {
    std::ifstream f(m_dir + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }

  std::string m_dir;
};

TEST_F(ArrayFile, LoadCountsWholeElementsAndKeepsEveryByte) {
  Write("five", "abcde");
  Ar a(MakeArray(2, 0, 0));
  ASSERT_TRUE(a->ArLoadFile(Path("five").c_str()));
  // Five bytes hold two whole 2-byte elements; the fifth byte is kept beyond the count, so there
  // must be room for a third element.
  EXPECT_EQ(a->ArCount(), 2u);
  EXPECT_EQ(std::memcmp(a->ArData(), "abcde", 5), 0);
  EXPECT_GE(a->ArCapacity(), 3u);
  EXPECT_EQ(a->ArGetPos(), 0u);
}

TEST_F(ArrayFile, AFailedLoadKeepsTheArray) {
  Write("empty", "");
  Ar a(MakeArray(0u));
  a->ArAppend("keep", 4);
  EXPECT_FALSE(a->ArLoadFile(Path("missing").c_str()));
  EXPECT_FALSE(a->ArLoadFile(Path("empty").c_str()));
  EXPECT_FALSE(a->ArLoadFile(nullptr));
  EXPECT_EQ(a->ArCount(), 4u);
  Ar owning(MakeObjArray(0, true));
  // Sixteen bytes would make two whole 8-byte pointers, so the refusal is not about the size: an
  // owning array would later release whatever addresses the file supplied.
  Write("pointers", std::string(16, '\x41'));
  EXPECT_FALSE(owning->ArLoadFile(Path("pointers").c_str()));
  EXPECT_EQ(owning->ArCount(), 0u);
}

TEST_F(ArrayFile, SaveWritesTheCountedBytes) {
  Ar a(MakeArray(0u));
  a->ArAppend("hello", 5);
  EXPECT_TRUE(a->ArSaveFile(Path("out").c_str()));
  EXPECT_EQ(Read("out"), "hello");
  a->ArClear();
  // Saving the emptied array must cut the file's earlier five bytes, not leave them there.
  EXPECT_TRUE(a->ArSaveFile(Path("out").c_str()));
  EXPECT_EQ(Read("out"), "");
  EXPECT_FALSE(a->ArSaveFile(Path("no/folder/out").c_str()));
}

TEST_F(ArrayFile, MakeArrayFromFile) {
  // The explicit length is needed because the data begins with a zero byte.
  Write("data", std::string("\x00\x01\x02", 3));
  Ar a(MakeArrayFromFile(Path("data").c_str()));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->ArCount(), 3u);
  EXPECT_EQ(a->ArElemSize(), 1u);
  EXPECT_EQ(std::memcmp(a->ArData(), "\x00\x01\x02", 3), 0);
  Write("empty", "");
  EXPECT_EQ(MakeArrayFromFile(Path("empty").c_str()), nullptr);
  EXPECT_EQ(MakeArrayFromFile(Path("missing").c_str()), nullptr);
}

// Outside data read through the cursor never runs past the file's bytes.
TEST_F(ArrayFile, ReadingAShortFileFailsCleanly) {
  Write("short", std::string("\x05\x00\x00\x00\x41\x00", 6));  // a string of 5 units, 1 there
  Ar a(MakeArrayFromFile(Path("short").c_str()));
  ASSERT_TRUE(a);
  EXPECT_EQ(MakeStr(a.get()), nullptr);
  uint32_t n = 0;
  // Two of the six bytes are left from here, too few for a 32-bit value.
  a->ArSetPos(4);
  EXPECT_FALSE(a->ArGetU32(&n));
  EXPECT_TRUE(a->ArGetFailed());
}

}  // namespace

}  // namespace array_file_test
