// The serialised and packed forms of arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "object/ArrayImpl.h"
#include "tarnc.h"

namespace array_packed_test {

namespace {

using Ar = MRef<IArray>;

// The cast is unchecked, so the array must really be a CArray. It is used here to read m_nStride.
CArray* Impl(IArray* a) { return static_cast<CArray*>(a); }

// Takes the element count as a byte count, so it is right only for arrays of one-byte elements in
// one-byte strides.
std::vector<uint8_t> Bytes(IArray* a) {
  auto* p = static_cast<uint8_t*>(a->ArData());
  return {p, p + a->ArCount()};
}

// Reads the packed form at *cur, in a block that ends at end, and moves *cur
// past it.
bool LoadPacked(IArray* a, uint8_t** cur, const uint8_t* end) {
  // The scanner works on its own position. *cur is written only after a successful load, so
  // callers can check that a refused form leaves it where it was.
  CBDScan scan(*cur, static_cast<size_t>(end - *cur));
  if (!a->ArLoadPackedScan(&scan)) return false;
  *cur = const_cast<uint8_t*>(scan.GetPos());
  return true;
}

// Elements of six bytes in eight-byte strides: the shape whose stride and
// element size differ.
Ar Padded() {
  // Size 6 rounded up to alignment 4 gives a stride of 8. The three elements thus span 24 bytes in
  // memory but hold 18 bytes of content.
  Ar a(MakeArray(6, 4, 4));
  a->ArAppend("abcdef", 1);
  a->ArAppend("ghijkl", 1);
  a->ArAppend("mnopqr", 1);
  return a;
}

TEST(ArrayPacked, SerialisedFormRecordsTheStrideAndCarriesWholeStrides) {
  Ar a = Padded();
  Ar out(MakeArray(0u));
  a->Serialize(out.get());
  std::vector<uint8_t> b = Bytes(out.get());
  // Four 32-bit header fields take 16 bytes, then come three strides of 8, padding included.
  ASSERT_EQ(b.size(), 16u + 3 * 8);
  uint32_t head[4];
  std::memcpy(head, b.data(), 16);
  EXPECT_EQ(head[0], 8u);  // stride
  EXPECT_EQ(head[1], 4u);  // grow step
  EXPECT_EQ(head[2], 4u);  // alignment
  EXPECT_EQ(head[3], 3u);  // count
  // Writing leaves the cursor behind the last byte, so whatever is put next follows the serialised
  // form directly.
  EXPECT_EQ(out->ArGetPos(), out->ArCount());
}

TEST(ArrayPacked, SerialisedFormRoundTripsWhateverTheStride) {
  struct Case {
    const char* name;
    Ar a;
  } cases[] = {{"padded", Padded()},
               {"bytes", Ar(MakeArrayCopy(reinterpret_cast<const uint8_t*>("xyz"), 3))}};
  for (auto& c : cases) {
    Ar out(MakeArray(0u));
    // Moves the form to offset 1, so a reader that assumed offset 0 or an aligned header would
    // fail.
    out->ArPutU8(0x99);  // something before it
    c.a->Serialize(out.get());
    out->ArPutU8(0x77);  // and after it
    out->ArSetPos(1);
    // Only the element size is passed on. For the padded case the stride would be 6 with default
    // alignment, so the 8 expected below has to come from the data.
    Ar back(MakeArray(c.a->ArElemSize(), 0, 0));
    ASSERT_TRUE(back->Deserialize(out.get())) << c.name;
    EXPECT_EQ(back->ArCount(), c.a->ArCount()) << c.name;
    EXPECT_EQ(Impl(back.get())->m_nStride, Impl(c.a.get())->m_nStride) << c.name;
    for (uint32_t i = 0; i < c.a->ArCount(); ++i)
      EXPECT_EQ(std::memcmp(back->ArAt(i), c.a->ArAt(i), c.a->ArElemSize()), 0) << c.name << i;
    // Reading the 0x77 next shows that Deserialize consumed exactly its own bytes, padding of the
    // last stride included.
    uint8_t next = 0;
    EXPECT_TRUE(out->ArGetU8(&next)) << c.name;
    EXPECT_EQ(next, 0x77) << c.name;
    // The capacity must be backed by real memory at the restored stride, not at the one the array
    // had before loading.
    EXPECT_GE(static_cast<uint8_t*>(back->ArDataEnd()) - static_cast<uint8_t*>(back->ArData()),
              back->ArCapacity() * Impl(back.get())->m_nStride);
  }
}

TEST(ArrayPacked, DeserialisingBadDataChangesNothing) {
  // Builds a serialised form field by field, with body bytes that need not match the count. The
  // position goes back to 0 because the puts leave the cursor at the end.
  auto header = [](uint32_t stride, uint32_t grow, uint32_t align, uint32_t count, uint32_t body) {
    Ar src(MakeArray(0u));
    src->ArPutU32(stride);
    src->ArPutU32(grow);
    src->ArPutU32(align);
    src->ArPutU32(count);
    for (uint32_t i = 0; i < body; ++i) src->ArPutU8(0x5A);
    src->ArSetPos(0);
    return src;
  };
  struct Case {
    const char* name;
    Ar src;
    // Whether the source ends up marked as failed: true where the data runs out (10 elements of 4
    // bytes need 40 and 39 are there), false where the header can be read but its values are
    // refused.
    bool marks;
  } cases[] = {
      {"short header", Ar(MakeArrayCopy(reinterpret_cast<const uint8_t*>("abc"), 3)), true},
      {"count past the data", header(4, 16, 4, 10, 39), true},
      {"huge count", header(4, 16, 4, 0xFFFFFFFF, 8), true},
      {"stride below the element", header(2, 16, 2, 2, 4), false},
      {"no grow step", header(4, 0, 4, 1, 4), false},
      {"no alignment", header(4, 16, 0, 1, 4), false},
  };
  for (auto& c : cases) {
    Ar a(MakeArray(4, 0, 0));
    uint32_t keep = 0x12345678;
    a->ArAppend(&keep, 1);
    EXPECT_FALSE(a->Deserialize(c.src.get())) << c.name;
    EXPECT_EQ(a->ArCount(), 1u) << c.name;
    EXPECT_EQ(std::memcmp(a->ArAt(0), &keep, 4), 0) << c.name;
    // After either kind of refusal the source cursor is back where it started, so the caller can
    // still try to read the bytes as something else.
    EXPECT_EQ(c.src->ArGetPos(), 0u) << c.name;
    EXPECT_EQ(c.src->ArGetFailed(), c.marks) << c.name;
  }
}

TEST(ArrayPacked, PointersAreNeverTakenFromData) {
  Ar src(MakeArray(0u));
  Ar objs(MakeObjArray(0, false));
  // Even a null pointer is refused below, so the refusal depends on the receiving array owning its
  // objects and not on the pointer values.
  IMObject* p = nullptr;
  objs->ArAppend(&p, 1);
  objs->Serialize(src.get());
  src->ArSetPos(0);
  Ar owning(MakeObjArray(0, true));
  EXPECT_FALSE(owning->Deserialize(src.get()));
  std::vector<uint8_t> packed(objs->ArPackedSize());
  uint8_t* cur = packed.data();
  objs->ArSavePacked(&cur);
  cur = packed.data();
  EXPECT_FALSE(LoadPacked(owning.get(), &cur, packed.data() + packed.size()));
  // The refused packed form has not moved the cursor either.
  EXPECT_EQ(cur, packed.data());
  EXPECT_EQ(owning->ArCount(), 0u);
}

TEST(ArrayPacked, PackedFormHasNoStridePadding) {
  Ar a(MakeArray(2, 0, 0));
  a->ArAppend("\x01\x02\x03\x04\x05\x06", 3);
  // An 18-byte header plus three elements of 2 bytes.
  EXPECT_EQ(a->ArPackedSize(), 24u);
  std::vector<uint8_t> buf(32, 0xEE);
  uint8_t* cur = buf.data();
  EXPECT_TRUE(a->ArSavePacked(&cur));
  EXPECT_EQ(cur, buf.data() + 24);
  // Two zero bytes, then little-endian count 3, element size 2, grow step 256 (bytes 0, 1, 0, 0)
  // and alignment 1, followed by the six element bytes. The fields sit at offsets 2, 6, 10 and 14,
  // so they are not 4-byte aligned.
  const uint8_t want[] = {0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(buf.data(), want, sizeof want), 0);
  // The filler behind the form must survive, which shows the save wrote no more than ArPackedSize
  // announced.
  EXPECT_EQ(buf[24], 0xEE);

  // Starts as a byte array on purpose: the packed header replaces the element size, here 1 by 2,
  // while Deserialize refuses a stride below the receiver's element size.
  Ar back(MakeArray(0u));
  cur = buf.data();
  // The block is 32 bytes long and the form only 24, so the load must stop by the header's count
  // and not at the end of the block.
  EXPECT_TRUE(LoadPacked(back.get(), &cur, buf.data() + buf.size()));
  EXPECT_EQ(cur, buf.data() + 24);
  EXPECT_EQ(back->ArCount(), 3u);
  EXPECT_EQ(back->ArElemSize(), 2u);
  EXPECT_EQ(std::memcmp(back->ArData(), "\x01\x02\x03\x04\x05\x06", 6), 0);
}

TEST(ArrayPacked, PackedElementsLandInTheirStrides) {
  Ar a = Padded();
  std::vector<uint8_t> buf(a->ArPackedSize());
  uint8_t* cur = buf.data();
  a->ArSavePacked(&cur);
  // Header 18 plus three times 6 bytes; with the padding it would have been 18 + 24.
  EXPECT_EQ(buf.size(), 18u + 18);
  Ar back(MakeArray(0u));
  cur = buf.data();
  ASSERT_TRUE(LoadPacked(back.get(), &cur, buf.data() + buf.size()));
  // The packed form holds no stride, so loading works it out again from size 6 and alignment 4.
  // Element 2 then starts at byte 16, although its packed bytes began 12 bytes into the body.
  EXPECT_EQ(Impl(back.get())->m_nStride, 8u);
  EXPECT_EQ(std::memcmp(back->ArAt(2), "mnopqr", 6), 0);
  EXPECT_EQ(back->ArCapacity(), 4u);  // one grow step
}

TEST(ArrayPacked, BadPackedHeadersAreRefused) {
  struct Case {
    const char* name;
    uint32_t count, elemSize, grow, align;
  } cases[] = {
      {"no grow step", 1, 2, 0, 1},
      {"no alignment", 1, 2, 4, 0},
      {"no element size", 1, 0, 4, 1},
      {"beyond the data area", 0x10000, 0x10000, 4, 1},
  };
  for (auto& c : cases) {
    // The eight body bytes are more than the 2 that a valid header of this kind needs, so the
    // first three cases are refused for their zero field and not for lack of data. In the last,
    // 0x10000 times 0x10000 is 2^32, which would wrap to 0 in 32 bits and seem to fit.
    uint8_t buf[18 + 8] = {};
    std::memcpy(buf + 2, &c.count, 4);
    std::memcpy(buf + 6, &c.elemSize, 4);
    std::memcpy(buf + 10, &c.grow, 4);
    std::memcpy(buf + 14, &c.align, 4);
    Ar a(MakeArray(0u));
    a->ArAppend("keep", 4);
    uint8_t* cur = buf;
    EXPECT_FALSE(LoadPacked(a.get(), &cur, buf + sizeof buf)) << c.name;
    EXPECT_EQ(cur, buf) << c.name;
    EXPECT_EQ(a->ArCount(), 4u) << c.name;
  }
}

// A packed form: the header, then body bytes.
std::vector<uint8_t> Packed(uint32_t count, uint32_t elemSize, uint32_t grow, uint32_t align, size_t body) {
  // Nothing checks that body matches count times elemSize, so tests can build headers that promise
  // more than follows.
  std::vector<uint8_t> b(AR_PACKED_HEADER + body, 0x5A);
  b[0] = b[1] = 0;
  std::memcpy(b.data() + 2, &count, 4);
  std::memcpy(b.data() + 6, &elemSize, 4);
  std::memcpy(b.data() + 10, &grow, 4);
  std::memcpy(b.data() + 14, &align, 4);
  return b;
}

// A bare cursor does not tell where its block ends: that form reads nothing,
// whatever the header promises (an 18-byte block once gave 418 bytes).
TEST(ArrayPacked, TheBareCursorFormReadsNothing) {
  // Count 0 is included because even a form that needs no element bytes is refused here.
  for (uint32_t count : {0u, 2u, 400u}) {
    std::vector<uint8_t> b = Packed(count, 1, 16, 1, 0);
    b.resize(AR_PACKED_HEADER);
    Ar a(MakeArray(0u));
    a->ArAppend("keep", 4);
    uint8_t* cur = b.data();
    EXPECT_FALSE(AsBool(a->Msg(MSG_ArLoadPacked, MpPtr(&cur)))) << count;
    EXPECT_EQ(cur, b.data()) << count;
    EXPECT_EQ(Bytes(a.get()), std::vector<uint8_t>({'k', 'e', 'e', 'p'})) << count;
  }
}

// Outside data comes through the scanner, which knows where the block ends.
TEST(ArrayPacked, ScannerFormReadsOnlyWhatTheBlockHolds) {
  Ar a = Padded();
  std::vector<uint8_t> two(2 * a->ArPackedSize());
  uint8_t* cur = two.data();
  a->ArSavePacked(&cur);
  // The second save goes on where the first left cur, giving two 36-byte forms back to back. The
  // scanner must likewise stop at byte 36 after the first load for the second one to work.
  a->ArSavePacked(&cur);
  CBDScan scan(two.data(), two.size());
  for (int i = 0; i < 2; ++i) {
    Ar back(MakeArray(0u));
    ASSERT_TRUE(back->ArLoadPackedScan(&scan)) << i;
    EXPECT_EQ(back->ArCount(), 3u);
    EXPECT_EQ(std::memcmp(back->ArAt(2), "mnopqr", 6), 0);
  }
  EXPECT_TRUE(scan.AtEnd());
  EXPECT_FALSE(scan.Failed());

  std::vector<uint8_t> whole(a->ArPackedSize());
  cur = whole.data();
  a->ArSavePacked(&cur);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a header promising 100 elements", Packed(100, 1, 16, 1, 0)},
      {"the last element cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 1)},
      {"the header cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + 10)},
      {"an empty block", {}},
      {"no grow step", Packed(1, 2, 0, 1, 2)},
  };
  for (auto& c : cases) {
    Ar back(MakeArray(0u));
    back->ArAppend("keep", 4);
    // A refused load marks the scanner as failed, puts its offset back to the start of the form
    // and leaves the array's old content alone. The lack of a grow step counts as a failure just
    // like missing bytes.
    CBDScan bad(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(back->ArLoadPackedScan(&bad)) << c.name;
    EXPECT_TRUE(bad.Failed()) << c.name;
    EXPECT_EQ(bad.Offset(), 0u) << c.name;
    EXPECT_EQ(Bytes(back.get()), std::vector<uint8_t>({'k', 'e', 'e', 'p'})) << c.name;
  }
  // A scanner that failed before reads nothing more.
  CBDScan failed(whole.data(), whole.size());
  failed.Fail();
  Ar back(MakeArray(0u));
  EXPECT_FALSE(back->ArLoadPackedScan(&failed));
  EXPECT_EQ(back->ArCount(), 0u);
}

// Grow step, stride and alignment come with the data; what a reader
// allocates must still follow from the bytes the data holds, not from those
// numbers alone.
TEST(ArrayPacked, ReadersAllocateByWhatTheDataHolds) {
  constexpr uint64_t kRoom = 64 * 1024;  // spare room a grow step may add
  // Widened before multiplying, because capacity times stride could exceed 32 bits in exactly the
  // cases this test is about.
  auto area = [](IArray* a) { return uint64_t{a->ArCapacity()} * Impl(a)->m_nStride; };
  struct PackedCase {
    const char* name;
    uint32_t count, elemSize, grow, align;
    bool loads;
  } const packed[] = {
      {"a 19-byte array with a 4 GB grow step", 1, 1, 0xFFFFFFFF, 1, true},
      {"no elements of 2 GB each", 0, 0x7FFFFFFF, 1, 1, true},
      {"one byte aligned to 2 GB", 1, 1, 1, 0x80000000, false},
      {"bytes aligned to 16, as a taken-over buffer", 4, 1, 1024, 16, true},
      {"an ordinary array keeps its grow step", 3, 2, 256, 1, true},
  };
  for (const auto& c : packed) {
    std::vector<uint8_t> b = Packed(c.count, c.elemSize, c.grow, c.align, uint64_t{c.count} * c.elemSize);
    CBDScan scan(b.data(), b.size());
    Ar a(MakeArray(0u));
    ASSERT_EQ(a->ArLoadPackedScan(&scan), c.loads) << c.name;
    if (!c.loads) continue;
    EXPECT_EQ(a->ArCount(), c.count) << c.name;
    // For the 19-byte form the limit is 16 * 19 + 65536 = 65840 bytes, so a 4 GB grow step cannot
    // be honoured as it stands. The factor 16 leaves room for small elements with wide alignment.
    EXPECT_LE(area(a.get()), 16 * b.size() + kRoom) << c.name;
    // The literal below supplies one element of at most 2 bytes; appending a 2 GB element from it
    // would read far past its end.
    if (c.elemSize > 2) continue;
    ASSERT_TRUE(a->ArAppend("zz", 1)) << c.name;  // and it still grows
    EXPECT_EQ(a->ArCount(), c.count + 1) << c.name;
  }
  Ar ordinary(MakeArray(0u));
  std::vector<uint8_t> b = Packed(3, 2, 256, 1, 6);
  CBDScan scan(b.data(), b.size());
  ASSERT_TRUE(ordinary->ArLoadPackedScan(&scan));
  // A modest grow step is kept as it is: three elements get the full 256 slots.
  EXPECT_EQ(ordinary->ArCapacity(), 256u);

  struct SerialCase {
    const char* name;
    uint32_t stride, grow, align, count;
  } const serial[] = {
      {"316 bytes with a 4 GB grow step", 1, 0xFFFFFFFF, 1, 300},
      {"no elements in 1 MB strides", 0x100000, 1, 1, 0},
  };
  for (const auto& c : serial) {
    Ar src(MakeArray(0u));
    for (uint32_t v : {c.stride, c.grow, c.align, c.count}) src->ArPutU32(v);
    // With count 0 this writes no body, so the second case is a bare 16-byte header.
    for (uint64_t i = 0; i < uint64_t{c.count} * c.stride; ++i) src->ArPutU8(0x5A);
    src->ArSetPos(0);
    // Element size 1 lets both strides through the check that a stride is not below the element
    // size.
    Ar a(MakeArray(1, 0, 0));
    ASSERT_TRUE(a->Deserialize(src.get())) << c.name;
    EXPECT_EQ(a->ArCount(), c.count) << c.name;
    // For the second case the limit is 16 + 65536 bytes, less than a single 1 MB stride, so not
    // even one spare slot of that size may be allocated.
    EXPECT_LE(area(a.get()), src->ArCount() + kRoom) << c.name;
  }
}

}  // namespace

}  // namespace array_packed_test
