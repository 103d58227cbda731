// Cursor files: an icon directory of type 2 whose first entry carries the hot
// spot. The fixture is an icon written by the core's icon writer with its
// header turned into a cursor's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/CursorFileImpl.h"
#include "tarnc.h"

namespace cursor_file_test {

namespace {

// An icon file starts with a 6 byte header and a 16 byte entry, hence the 22 bytes. The entry's
// words at bytes 10 and 12 are planes and bit count in an icon but the hot spot in a cursor, low
// byte first.
std::vector<uint8_t> CursorBytes(uint16_t hotX, uint16_t hotY) {
  IImage* img = MakeImage(16, 16);
  EXPECT_NE(img, nullptr);
  void* data = nullptr;
  const uint32_t size = SaveIcoMem(img, &data);
  img->Release();
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  std::free(data);
  EXPECT_GE(bytes.size(), 22u);
  bytes[2] = 2;  // type: cursor
  bytes[10] = static_cast<uint8_t>(hotX), bytes[11] = static_cast<uint8_t>(hotX >> 8);
  bytes[12] = static_cast<uint8_t>(hotY), bytes[13] = static_cast<uint8_t>(hotY >> 8);
  return bytes;
}

TEST(CursorFile, ReadsTheImageAndTheHotSpot) {
  const std::vector<uint8_t> cur = CursorBytes(3, 7);
  int32_t hx = -1, hy = -1;
  IImage* img = shell::ReadCursorMem(cur.data(), static_cast<uint32_t>(cur.size()), &hx, &hy);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(hx, 3);
  EXPECT_EQ(hy, 7);
  EXPECT_EQ(img->ImgGetRaster()->width, 16);
  EXPECT_EQ(img->ImgGetRaster()->height, 16);
  img->Release();
}

// Each damaged file comes from a good one or is too short to hold an entry. A refusal gives no
// image and leaves the caller's hot spot as it was, here -1.
TEST(CursorFile, RefusesWhatIsNoCursor) {
  const std::vector<uint8_t> good = CursorBytes(1, 1);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"header only", {0, 0, 2, 0}});
  auto icon = good;
  icon[2] = 1;
  cases.push_back({"an icon", icon});
  auto none = good;
  none[4] = 0, none[5] = 0;
  cases.push_back({"no entries", none});
  auto reserved = good;
  reserved[0] = 1;
  cases.push_back({"reserved word set", reserved});
  // Ten bytes hold the header and only 4 of the entry's 16.
  cases.push_back({"entry cut", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
  // The directory stays whole, but the image data is now 40 bytes shorter than the entry says.
  cases.push_back({"image cut", std::vector<uint8_t>(good.begin(), good.end() - 40)});
  auto offset = good;
  // The entry's last four bytes are the image offset, low byte first: 0x7FFFFFFF, so large that
  // adding a size to it overflows a signed 32 bit number.
  offset[18] = 0xFF, offset[19] = 0xFF, offset[20] = 0xFF, offset[21] = 0x7F;
  cases.push_back({"image offset past the end", offset});
  for (const Case& c : cases) {
    int32_t hx = -1, hy = -1;
    IImage* img = shell::ReadCursorMem(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &hx, &hy);
    EXPECT_EQ(img, nullptr) << c.what;
    if (img) img->Release();
    EXPECT_EQ(hx, -1) << c.what;
  }
}

}  // namespace

}  // namespace cursor_file_test
