// Base64 encoding and decoding, checked against python3's base64 module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tarnc.h"

namespace base64_test {

namespace {

using Ar = MRef<IArray>;

// Returns the array's whole content, so the closing zero byte is part of the result. "<null>"
// keeps a refusal apart from an empty result.
std::string Encode(const std::string& data) {
  Ar a(MakeArrayToBase64(reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size())));
  if (!a) return "<null>";
  return std::string(static_cast<const char*>(a->ArData()), a->ArCount());
}

// The decoded bytes, or "<null>" when the text was refused.
std::string Decode(const std::string& text) {
  Ar a(
      MakeArrayFromBase64(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
  if (!a) return "<null>";
  return std::string(static_cast<const char*>(a->ArData()), a->ArCount());
}

std::string Line(const std::string& chars) { return chars + "\r\n"; }

TEST(Base64, EncodingFromTheTable) {
  // The length must be given, since a string built from "\0" alone would be empty.
  std::string z("\0", 1);
  struct Case {
    std::string data, text;
  } cases[] = {
      {"Man", "TWFu\r\n" + z},
      {"M", "TQ==\r\n" + z},
      {"Ma", "TWE=\r\n" + z},
      {"", z},
  };
  for (auto& c : cases) EXPECT_EQ(Encode(c.data), c.text) << c.data;
  // 54 bytes fill one line exactly; 55 start a second one.
  std::string one = Encode(std::string(54, '\xff'));
  // 54 bytes make 54 / 3 * 4 = 72 characters. All bits are set, so each 6-bit group is 63, which
  // is '/'.
  EXPECT_EQ(one, Line(std::string(72, '/')) + z);
  std::string two = Encode(std::string(55, '\xff'));
  // The 55th byte, 0xff, splits into 111111 and 110000, that is '/' and 'w', and two '=' fill the
  // group.
  EXPECT_EQ(two, Line(std::string(72, '/')) + Line("/w==") + z);
  Ar a(MakeArrayToBase64(reinterpret_cast<const uint8_t*>("Man"), 3));
  // Four characters, CR, LF and the closing zero.
  EXPECT_EQ(a->ArCount(), 7u);
  EXPECT_EQ(a->ArElemSize(), 1u);
}

TEST(Base64, DecodingFromTheTable) {
  // White space is skipped wherever it stands, even inside a group, while other characters outside
  // the alphabet refuse the whole text. The first '=' ends the data, so what follows "TQ==" is
  // dropped and a single '=' is enough.
  struct Case {
    std::string text, data;
  } cases[] = {
      {"TWFu\r\nTQ==", "ManM"},
      {"TW Fu", "Man"},
      {"TW*u", "<null>"},
      {"TWFu\xc3\xa9", "<null>"},
      {"TQ==TWFu", "M"},
      {"TQ=", "M"},
      {"", ""},
      {"\t\r\n ", ""},
      {"TWFuTWFuTWFuTWFu TWFu", "ManManManManMan"},
      {"TWFuTWFu\nTWFuTWFu", "ManManManMan"},
      {"TWFuTWFuTWFuTW\nFu", "ManManManMan"},
  };
  for (auto& c : cases) EXPECT_EQ(Decode(c.text), c.data) << c.text;
  Ar a(MakeArrayFromBase64(reinterpret_cast<const uint8_t*>("TWFu"), 4));
  EXPECT_EQ(a->ArCapacity(), 3u);  // compacted
}

TEST(Base64, StringsHoldTheEncodedText) {
  MRef<IStr> s(MakeStrBase64(reinterpret_cast<const uint8_t*>("Man"), 3));
  ASSERT_TRUE(s);
  // The string keeps the line end, but the zero byte serves only as its terminator.
  EXPECT_EQ(std::u16string(s->StrPtr()), u"TWFu\r\n");
  MRef<IStr> e(MakeStrBase64(nullptr, 0));
  EXPECT_EQ(e->StrLen(), 0u);
}

TEST(Base64, RoundTripsEveryLengthAroundTheLines) {
  // A fixed seed, so a failing length fails again with the same bytes.
  std::mt19937 rng(7);
  // Up to 299 bytes covers five full lines of 54 and each remainder modulo 3 at the line ends.
  for (uint32_t n = 0; n < 300; ++n) {
    std::string data(n, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    std::string text = Encode(data);
    ASSERT_EQ(text.back(), '\0');
    // The closing zero is not Base64 text and is taken off before decoding.
    text.pop_back();
    EXPECT_EQ(Decode(text), data) << n;
  }
}

// python3's base64 module judges our output and writes the texts we decode.
TEST(Base64, AgreesWithPython) {
  const char* python = "/usr/bin/python3";
  ASSERT_EQ(access(python, X_OK), 0) << python << " is missing: install Debian's python3 to run this test";
  char tmpl[] = "/tmp/base64XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::mt19937 rng(11);
  // Sizes on both sides of one and two full lines (54 and 108 bytes), and one just above 64 KB.
  const uint32_t sizes[] = {0, 1, 2, 3, 53, 54, 55, 107, 108, 109, 1000, 65537};
  for (uint32_t n : sizes) {
    std::string data(n, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    std::ofstream(dir + "/in", std::ios::binary) << data;
    std::string ours = Encode(data);
    std::ofstream(dir + "/ours", std::ios::binary) << ours;
    // Rebuilds the expected text with 72-character lines, CR LF and the closing zero. On a
    // difference sys.exit with a message gives a non-zero status, and the MIME file is written
    // only after a match.
    std::string script =
        "import base64,sys\n"
        "d=sys.argv[1]\n"
        "data=open(d+'/in','rb').read()\n"
        "b=base64.b64encode(data)\n"
        "want=b''.join(b[i:i+72]+b'\\r\\n' for i in range(0,len(b),72))+b'\\0'\n"
        "ours=open(d+'/ours','rb').read()\n"
        "if ours!=want: sys.exit('encoding differs')\n"
        "open(d+'/mime','wb').write(base64.encodebytes(data))\n";
    std::ofstream(dir + "/check.py") << script;
    int rc = std::system((std::string(python) + " " + dir + "/check.py " + dir).c_str());
    EXPECT_EQ(rc, 0) << "python3 disagrees on " << n << " bytes";
    // MIME text: 76-character lines ended by LF.
    std::ifstream f(dir + "/mime", std::ios::binary);
    // Braces are needed: with parentheses this line would declare a function.
    std::string mime{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    // These lines hold 57 bytes each instead of 54, so decoding cannot depend on the encoder's own
    // line length.
    EXPECT_EQ(Decode(mime), data) << n;
  }
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace

}  // namespace base64_test
