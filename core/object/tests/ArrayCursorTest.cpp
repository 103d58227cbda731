// The byte cursor of arrays: typed puts, bounded gets and size fields.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tarnc.h"

namespace array_cursor_test {

namespace {

using Ar = MRef<IArray>;

// The copy takes ArCount as a length in bytes, which holds because the arrays in these tests have
// one-byte elements. The braces pick vector's range constructor, since pointers can't become
// uint8_t list items.
std::vector<uint8_t> Bytes(IArray* a) {
  auto* p = static_cast<uint8_t*>(a->ArData());
  return {p, p + a->ArCount()};
}

// Cast to GPOINT2D at the calls, so it must stay two adjacent doubles, 16 bytes in all.
struct Point2 {
  double x, y;
};
struct Point3 {
  double x, y, z;
};

TEST(ArrayCursor, PutsWriteLittleEndianFromTheFront) {
  Ar a(MakeArray(0u));
  EXPECT_TRUE(a->ArPutU32(7));
  EXPECT_TRUE(a->ArPutU16(1));
  EXPECT_EQ(Bytes(a.get()), (std::vector<uint8_t>{7, 0, 0, 0, 1, 0}));
  EXPECT_EQ(a->ArCount(), 6u);
  EXPECT_EQ(a->ArGetPos(), 6u);
  // Puts and gets share one cursor, so it must go back to the front before what was put can be
  // read.
  a->ArSetPos(0);
  uint32_t v = 0;
  EXPECT_TRUE(a->ArGetU32(&v));
  EXPECT_EQ(v, 7u);
  EXPECT_EQ(a->ArPosPtr(), static_cast<uint8_t*>(a->ArData()) + 4);
}

TEST(ArrayCursor, EveryTypeReadsBackWhatWasPut) {
  Ar a(MakeArray(0u));
  Point2 p2{1.5, -2.25};
  Point3 p3{3, 4, 5e300};
  a->ArPutU8(0xAB);
  a->ArPutU16(0xBEEF);
  a->ArPutU32(0xDEADBEEF);
  a->ArPutU64(0x0123456789ABCDEFull);
  a->ArPutFloat(0.5f);
  a->ArPutDouble(-1e-9);
  a->ArPutPoint2(reinterpret_cast<const GPOINT2D*>(&p2));
  a->ArPutPoint3(reinterpret_cast<const GPOINT3D*>(&p3));
  // The sum is 67 bytes: values are packed without alignment padding, so the u16 starts at offset
  // 1 and the u32 at offset 3.
  EXPECT_EQ(a->ArCount(), 1u + 2 + 4 + 8 + 4 + 8 + 16 + 24);
  a->ArSetPos(0);
  uint8_t u8;
  uint16_t u16;
  uint32_t u32;
  uint64_t u64;
  float f;
  double d;
  Point2 q2{};
  Point3 q3{};
  EXPECT_TRUE(a->ArGetU8(&u8));
  EXPECT_TRUE(a->ArGetU16(&u16));
  EXPECT_TRUE(a->ArGetU32(&u32));
  EXPECT_TRUE(a->ArGetU64(&u64));
  EXPECT_TRUE(a->ArGetFloat(&f));
  EXPECT_TRUE(a->ArGetDouble(&d));
  EXPECT_TRUE(a->ArGetPoint2(reinterpret_cast<GPOINT2D*>(&q2)));
  EXPECT_TRUE(a->ArGetPoint3(reinterpret_cast<GPOINT3D*>(&q3)));
  EXPECT_EQ(u8, 0xAB);
  EXPECT_EQ(u16, 0xBEEF);
  EXPECT_EQ(u32, 0xDEADBEEF);
  EXPECT_EQ(u64, 0x0123456789ABCDEFull);
  EXPECT_EQ(f, 0.5f);
  EXPECT_EQ(d, -1e-9);
  EXPECT_EQ(q2.x, 1.5);
  EXPECT_EQ(q2.y, -2.25);
  EXPECT_EQ(q3.z, 5e300);
  EXPECT_FALSE(a->ArGetFailed());
}

// Data from a file may be short: a get never reads past the elements.
TEST(ArrayCursor, GetsStopAtTheEndAndMarkTheArray) {
  // Here get answers true when something went wrong: the array's get succeeded, or it left a
  // nonzero value behind. Each output starts at 1, so the test sees whether a refused get really
  // cleared it.
  struct Case {
    const char* name;
    uint32_t have;
    bool (*get)(IArray*);
  } cases[] = {
      {"u8 of none", 0,
       [](IArray* a) {
         uint8_t v = 1;
         return a->ArGetU8(&v) || v != 0;
       }},
      {"u16 of one", 1,
       [](IArray* a) {
         uint16_t v = 1;
         return a->ArGetU16(&v) || v != 0;
       }},
      {"u32 of three", 3,
       [](IArray* a) {
         uint32_t v = 1;
         return a->ArGetU32(&v) || v != 0;
       }},
      {"u64 of seven", 7,
       [](IArray* a) {
         uint64_t v = 1;
         return a->ArGetU64(&v) || v != 0;
       }},
      {"float of two", 2,
       [](IArray* a) {
         float v = 1;
         return a->ArGetFloat(&v) || v != 0;
       }},
      {"double of four", 4,
       [](IArray* a) {
         double v = 1;
         return a->ArGetDouble(&v) || v != 0;
       }},
      {"point2 of fifteen", 15,
       [](IArray* a) {
         Point2 p{1, 1};
         return a->ArGetPoint2(reinterpret_cast<GPOINT2D*>(&p)) || p.x != 0 || p.y != 0;
       }},
      {"point3 of twenty", 20,
       [](IArray* a) {
         // Twenty bytes hold x and y whole but only half of z, and still the get is refused as a
         // whole.
         Point3 p{1, 1, 1};
         return a->ArGetPoint3(reinterpret_cast<GPOINT3D*>(&p)) || p.z != 0;
       }},
  };
  for (auto& c : cases) {
    // Capacity is no licence to read: only the counted bytes are data.
    Ar a(MakeArray(0u));
    // A nonzero fill makes bytes copied by a partial read show up in the output.
    std::vector<uint8_t> fill(c.have, 0x55);
    a->ArAppend(fill.data(), c.have);
    a->ArSetPos(0);
    EXPECT_FALSE(c.get(a.get())) << c.name;
    EXPECT_EQ(a->ArGetPos(), 0u) << c.name;
    EXPECT_TRUE(a->ArGetFailed()) << c.name;
  }
}

TEST(ArrayCursor, TheFailureStaysUntilTheCursorIsSet) {
  Ar a(MakeArray(0u));
  a->ArPutU32(1);
  a->ArPutU32(2);
  a->ArSetPos(0);
  uint32_t v;
  uint64_t w;
  EXPECT_TRUE(a->ArGetU32(&v));
  // Four of the eight bytes are left, so this get fails and leaves the cursor at 4, where the next
  // one finds the 2.
  EXPECT_FALSE(a->ArGetU64(&w));
  EXPECT_TRUE(a->ArGetU32(&v));  // what is there still reads
  EXPECT_EQ(v, 2u);
  EXPECT_TRUE(a->ArGetFailed());
  a->ArSetPos(0);
  EXPECT_FALSE(a->ArGetFailed());
  EXPECT_FALSE(a->ArGetU32(nullptr));
  // Setting the cursor past the end is accepted; it is the get after it that fails.
  a->ArSetPos(100);  // past the end
  EXPECT_FALSE(a->ArGetU8(reinterpret_cast<uint8_t*>(&v)));
  // Moving to the end clears the failure too, just as ArSetPos does.
  a->ArPosToEnd();
  EXPECT_EQ(a->ArGetPos(), 8u);
  EXPECT_FALSE(a->ArGetFailed());
  a->ArSetPosPtr(static_cast<uint8_t*>(a->ArData()) + 4);
  EXPECT_EQ(a->ArGetPos(), 4u);
}

// A put beyond the count neither fills the gap nor changes the count.
TEST(ArrayCursor, APutPastTheElementsIsRefused) {
  Ar a(MakeArray(0u));
  a->ArSetPos(1000);
  EXPECT_FALSE(a->ArPutU32(1));
  EXPECT_EQ(a->ArCount(), 0u);
  // Rewriting from the front still grows the count, as writers expect.
  a->ArSetPos(0);
  EXPECT_TRUE(a->ArPutU32(1));
  a->ArSetPos(0);
  EXPECT_TRUE(a->ArPutU32(2));
  // Each put adds its size to the count wherever the cursor stands: 4 + 4 = 8, though both wrote
  // the same four bytes.
  EXPECT_EQ(a->ArCount(), 8u);
}

TEST(ArrayCursor, SizeFields) {
  Ar a(MakeArray(0u));
  a->ArPutU32(0);  // placeholder
  a->ArPutU32(0xAAAAAAAA);
  a->ArPutU16(0xBBBB);
  EXPECT_TRUE(a->ArWriteSizePrefix());
  EXPECT_EQ(a->ArGetPos(), 4u);
  uint32_t n;
  std::memcpy(&n, a->ArData(), 4);
  // The prefix leaves out its own four bytes: 10 - 4 = 6.
  EXPECT_EQ(n, 6u);

  Ar b(MakeArray(0u));
  b->ArPutU16(0xFFFF);
  uint32_t field = b->ArGetPos();
  b->ArPutU32(0);
  b->ArPutU32(0x11111111);
  EXPECT_TRUE(b->ArPatchSize(field));
  std::memcpy(&n, static_cast<uint8_t*>(b->ArData()) + field, 4);
  // Unlike the prefix, a patched size counts its own field: 10 bytes in all, less the field's
  // offset 2, gives 8.
  EXPECT_EQ(n, 8u);
  EXPECT_FALSE(b->ArPatchSize(8));  // no four bytes there

  Ar tiny(MakeArray(0u));
  tiny->ArPutU16(1);
  EXPECT_FALSE(tiny->ArWriteSizePrefix());
}

TEST(ArrayCursor, PutStrings) {
  MRef<IStr> s(MakeStr(u"A\u20ac"));
  Ar a(MakeArray(0u));
  EXPECT_TRUE(a->ArPutStrA(s.get()));
  EXPECT_TRUE(a->ArPutStr(s.get()));
  // ArPutStrA writes one byte per character, keeping the low byte 0xAC of 0x20AC, then a zero.
  // ArPutStr writes little-endian UTF-16 with a two-byte zero, so 3 + 6 = 9 bytes.
  EXPECT_EQ(Bytes(a.get()), (std::vector<uint8_t>{0x41, 0xAC, 0, 0x41, 0, 0xAC, 0x20, 0, 0}));
  EXPECT_EQ(a->ArGetPos(), 9u);
}

}  // namespace

}  // namespace array_cursor_test
