// The byte-data scanner and the bit bucket.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tarnc.h"

namespace byte_scan_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Drives a bounds-checked byte scanner over small blocks and checks the value, the cursor and the
// failure flag after a step. Do turns an Op into one read call, so tables and loops can run the
// same checks over many widths and byte orders. The rule they check is that a read or move that
// does not fit yields zero or null, leaves the cursor where it was and marks the scanner failed.
// The last test covers an object that answers null to the messages it is sent.
enum class Op { R8, R8x, R16, R16x, R32, R32x, R64, R64x, R16BE, R16xBE, R32BE, R32xBE, R64BE, R64xBE };

struct Read {
  uint64_t value;
  size_t width;
};

// The width comes from the table here, not from the scanner, so it is returned even when the read
// fails. A new Op needs a case here and an entry in kAllOps.
Read Do(IBDScan* s, Op op) {
  switch (op) {
    case Op::R8:
      return {s->Read8(), 1};
    case Op::R8x:
      return {s->Read8x(), 1};
    case Op::R16:
      return {s->Read16(), 2};
    case Op::R16x:
      return {s->Read16x(), 2};
    case Op::R32:
      return {s->Read32(), 4};
    case Op::R32x:
      return {s->Read32x(), 4};
    case Op::R64:
      return {s->Read64(), 8};
    case Op::R64x:
      return {s->Read64x(), 8};
    case Op::R16BE:
      return {s->Read16BE(), 2};
    case Op::R16xBE:
      return {s->Read16xBE(), 2};
    case Op::R32BE:
      return {s->Read32BE(), 4};
    case Op::R32xBE:
      return {s->Read32xBE(), 4};
    case Op::R64BE:
      return {s->Read64BE(), 8};
    case Op::R64xBE:
      return {s->Read64xBE(), 8};
  }
  return {0, 0};
}

// Kept in step with Op by hand: an entry left out here drops out of the short-block test without
// an error.
const Op kAllOps[] = {Op::R8,   Op::R8x,   Op::R16,    Op::R16x,  Op::R32,    Op::R32x,  Op::R64,
                      Op::R64x, Op::R16BE, Op::R16xBE, Op::R32BE, Op::R32xBE, Op::R64BE, Op::R64xBE};

TEST(ByteScan, ReadsEachWidthInBothOrders) {
  // Distinct bytes make the order visible: 01 02 reads as 0x0201 low byte first and 0x0102 high
  // byte first. The ninth byte must stay out of an 8-byte read.
  const Bytes data = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88, 0xFF};
  struct Case {
    Op op;
    uint64_t value;
  } cases[] = {
      {Op::R8, 0x01},
      {Op::R8x, 0x01},
      {Op::R16, 0x0201},
      {Op::R16x, 0x0201},
      {Op::R32, 0x04030201},
      {Op::R32x, 0x04030201},
      {Op::R64, 0x8807060504030201},
      {Op::R64x, 0x8807060504030201},
      {Op::R16BE, 0x0102},
      {Op::R16xBE, 0x0102},
      {Op::R32BE, 0x01020304},
      {Op::R32xBE, 0x01020304},
      {Op::R64BE, 0x0102030405060788},
      {Op::R64xBE, 0x0102030405060788},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    CBDScan s(data.data(), data.size());
    Read r = Do(&s, c.op);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(s.GetPos(), data.data() + r.width);
    EXPECT_EQ(s.Offset(), r.width);
    EXPECT_FALSE(s.Failed());
  }
}

TEST(ByteScan, ReadsFloatsAndDoublesInBothOrders) {
  const float f = -1.5f;
  const double d = 3.141592654;
  uint8_t le[12], be[12];
  std::memcpy(le, &f, 4);
  std::memcpy(le + 4, &d, 8);
  // Reversing each number by itself gives the other order: be[0] is le[3] and be[4] is le[11].
  // This takes the host to be little-endian, since le is a plain memory copy.
  for (int i = 0; i < 4; ++i) be[i] = le[3 - i];
  for (int i = 0; i < 8; ++i) be[4 + i] = le[11 - i];
  CBDScan a(le, sizeof le), b(be, sizeof be);
  EXPECT_EQ(a.ReadFloat(), f);
  EXPECT_EQ(a.ReadDouble(), d);
  EXPECT_EQ(b.ReadFloatBE(), f);
  EXPECT_EQ(b.ReadDoubleBE(), d);
  EXPECT_TRUE(a.AtEnd() && b.AtEnd());
  EXPECT_EQ(a.ReadFloat(), 0.0f);
  EXPECT_EQ(b.ReadDoubleBE(), 0.0);
  EXPECT_TRUE(a.Failed() && b.Failed());
}

TEST(ByteScan, AReadPastTheEndReadsNothingAndFails) {
  // Every width, from every block shorter than it.
  const Bytes data = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11};
  for (Op op : kAllOps) {
    const uint8_t eight[8] = {};
    CBDScan probe(eight, sizeof eight);
    size_t width = Do(&probe, op).width;
    // Runs from an empty block to one byte too few; the widest read needs at most 7 bytes here,
    // which is what data holds.
    for (size_t have = 0; have < width; ++have) {
      SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " with " << have << " bytes");
      // A heap block of exactly `have` bytes: the sanitizer sees any read past it.
      Bytes buf(data.begin(), data.begin() + static_cast<long>(have));
      CBDScan s(buf.data(), buf.size());
      EXPECT_EQ(Do(&s, op).value, 0u);
      EXPECT_TRUE(s.Failed());
      EXPECT_EQ(s.Offset(), 0u);
    }
  }
}

TEST(ByteScan, FailureStaysAndStopsLaterReads) {
  const Bytes data = {1, 2, 3, 4, 5};
  CBDScan s(data.data(), data.size());
  EXPECT_EQ(s.Read32(), 0x04030201u);
  EXPECT_EQ(s.Read16(), 0u);  // one byte left
  EXPECT_TRUE(s.Failed());
  EXPECT_EQ(s.Read8(), 0u);  // would fit, but the scanner has failed
  EXPECT_EQ(s.Offset(), 4u);
  // Even a move back to a valid offset is refused once the scanner has failed.
  EXPECT_FALSE(s.SetOffset(0));
  EXPECT_EQ(s.Offset(), 4u);
  // A reader's own verdict stops it the same way.
  CBDScan t(data.data(), data.size());
  t.Fail();
  EXPECT_EQ(t.Read8(), 0u);
  EXPECT_TRUE(t.Failed());
}

TEST(ByteScan, MovingTheCursor) {
  const Bytes data = {10, 11, 12, 13};
  const uint8_t* b = data.data();
  struct Case {
    const char* name;
    void (*act)(CBDScan&, const uint8_t*);
    size_t offset;
    bool failed;
  } cases[] = {
      {"skip 0", [](CBDScan& s, const uint8_t*) { EXPECT_EQ(s.Skip(0), 0u); }, 0, false},
      {"skip 3", [](CBDScan& s, const uint8_t*) { EXPECT_EQ(s.Skip(3), 3u); }, 3, false},
      {"skip to the end", [](CBDScan& s, const uint8_t*) { EXPECT_EQ(s.Skip(4), 4u); }, 4, false},
      {"skip past the end", [](CBDScan& s, const uint8_t*) { EXPECT_EQ(s.Skip(5), 0u); }, 0, true},
      {"skip far past", [](CBDScan& s, const uint8_t*) { EXPECT_EQ(s.Skip(0xFFFFFFFF), 0u); }, 0, true},
      {"set inside", [](CBDScan& s, const uint8_t* b) { s.SetPos(b + 2); }, 2, false},
      {"set at the end", [](CBDScan& s, const uint8_t* b) { s.SetPos(b + 4); }, 4, false},
      {"set past the end", [](CBDScan& s, const uint8_t* b) { s.SetPos(b + 5); }, 0, true},
      {"set before the start", [](CBDScan& s, const uint8_t* b) { s.SetPos(b - 1); }, 0, true},
      {"offset inside", [](CBDScan& s, const uint8_t*) { EXPECT_TRUE(s.SetOffset(1)); }, 1, false},
      {"offset past", [](CBDScan& s, const uint8_t*) { EXPECT_FALSE(s.SetOffset(5)); }, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBDScan s(b, data.size());
    c.act(s, b);
    // A refused move expects offset 0, the place where the cursor began, so Remaining is still 4.
    EXPECT_EQ(s.Offset(), c.offset);
    EXPECT_EQ(s.GetPos(), b + c.offset);
    EXPECT_EQ(s.Remaining(), data.size() - c.offset);
    EXPECT_EQ(s.Failed(), c.failed);
  }
}

TEST(ByteScan, LengthPrefixedRecordsThroughSub) {
  // Two records of {u16 length; bytes}, the second one claiming more than is there.
  const Bytes data = {3, 0, 'a', 'b', 'c', 9, 0, 'x', 'y'};
  CBDScan s(data.data(), data.size());
  // Read16 runs before Sub does: it takes 3 and moves to offset 2, then Sub cuts out 3 bytes and
  // leaves s at 5.
  CBDScan first = s.Sub(s.Read16());
  EXPECT_EQ(first.Size(), 3u);
  EXPECT_EQ(first.Read16(), 0x6261u);
  EXPECT_EQ(first.Read16(), 0u);  // the record ends before its neighbour
  EXPECT_TRUE(first.Failed());
  EXPECT_FALSE(s.Failed());
  EXPECT_EQ(s.Offset(), 5u);
  // The length 9 is read and moves s to 7, but 2 bytes remain. The failure marks both the parent
  // and the empty sub-scanner, and the cursor stays behind the length.
  CBDScan second = s.Sub(s.Read16());
  EXPECT_TRUE(s.Failed());
  EXPECT_TRUE(second.Failed());
  EXPECT_EQ(second.Size(), 0u);
  EXPECT_EQ(s.Offset(), 7u);
}

TEST(ByteScan, CountsBytesAndBlocks) {
  const Bytes data = {1, 2, 3, 4, 5, 6};
  CBDScan s(data.data(), data.size());
  EXPECT_TRUE(s.Need(6));
  uint32_t count = 0x40000001;  // a count that would wrap 32 bits when multiplied
  // Widened before the multiplication: the product is 0x100000004, while in 32 bits it would be 4
  // and seem to fit the 6 bytes.
  EXPECT_FALSE(s.Need(uint64_t(count) * 4));
  EXPECT_TRUE(s.Failed());

  CBDScan t(data.data(), data.size());
  uint8_t out[4] = {9, 9, 9, 9};
  EXPECT_TRUE(t.ReadBytes(out, 2));
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(t.Take(3), data.data() + 2);
  // One byte is left after offset 5. The failed copy clears the whole output, including the two
  // bytes filled earlier, so no stale data remains.
  EXPECT_FALSE(t.ReadBytes(out, 4));
  EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0);
  EXPECT_EQ(t.Take(1), nullptr);
  EXPECT_EQ(t.Offset(), 5u);
}

TEST(ByteScan, EmptyAndNullBlocks) {
  // A null block counts as empty whatever length is given. Take(0) still returns non-null, which
  // keeps a null result free to mean failure.
  CBDScan s(nullptr, 16);
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_TRUE(s.AtEnd());
  EXPECT_NE(s.Take(0), nullptr);
  EXPECT_EQ(s.Skip(0), 0u);
  EXPECT_FALSE(s.Failed());
  EXPECT_EQ(s.Read8(), 0u);
  EXPECT_TRUE(s.Failed());
  CBDScan a(static_cast<IArray*>(nullptr));
  EXPECT_EQ(a.Size(), 0u);
}

TEST(ByteScan, AnArrayIsReadUpToItsElementsNotItsCapacity) {
  MRef<IArray> a(MakeArray(64));
  const uint8_t bytes[] = {1, 0, 0, 0, 2, 0};
  a->ArAppend(bytes, sizeof bytes);
  // Without spare capacity the test could not tell a bound at the element count from one at the
  // capacity.
  ASSERT_GT(a->ArCapacity(), sizeof bytes);
  IBDScan* s = MakeBDScan(a.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Size(), sizeof bytes);
  EXPECT_EQ(s->Read32(), 1u);
  EXPECT_EQ(s->Read32(), 0u);
  EXPECT_TRUE(s->Failed());
  s->Free();
  EXPECT_EQ(MakeBDScan(static_cast<IArray*>(nullptr)), nullptr);
}

TEST(ByteScan, DataFromAFileEndsWithTheFile) {
  char path[] = "/tmp/bdscanXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const uint8_t header[] = {'p', 'a', 'c', 'k', 0x10, 0x00, 0x00};  // a count cut short
  ASSERT_EQ(write(fd, header, sizeof header), static_cast<ssize_t>(sizeof header));
  close(fd);
  std::u16string wide(path, path + std::strlen(path));
  MRef<IArray> a(MakeArrayFromFile(wide.c_str()));
  // The array is already made, so the file can go before an assertion ends the test early.
  std::remove(path);
  ASSERT_TRUE(a);
  IBDScan* s = MakeBDScan(a.get());
  // The letters p a c k read high byte first give 0x7061636B; three bytes remain, one too few for
  // the next read.
  EXPECT_EQ(s->Read32BE(), 0x7061636Bu);
  EXPECT_EQ(s->Read32(), 0u);
  EXPECT_TRUE(s->Failed());
  s->Free();
}

TEST(ByteScan, FactoryScannerOverABlock) {
  const uint8_t bytes[] = {0x34, 0x12};
  IBDScan* s = MakeBDScan(bytes, sizeof bytes);
  ASSERT_NE(s, nullptr);
  // The scanner points into the caller's block, so the block must outlive it.
  EXPECT_EQ(s->Begin(), bytes);
  EXPECT_EQ(s->End(), bytes + 2);
  EXPECT_EQ(s->Read16(), 0x1234u);
  EXPECT_TRUE(s->AtEnd());
  s->Free();
}

TEST(BitBucket, AnswersZeroToEveryMessage) {
  IMObject* b = MakeBitBucket();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->RefCount(), 1);
  int x = 5;
  const MSGID ids[] = {MSG_ObjCopy,  MSG_ObjDType, MSG_DbNext,   MSG_IdxIsIndex, MSG_SLIsStrList,
                       MSG_NameFind, MSG_DictGet,  MSG_EnumFind, 0xFFFFFFFF};
  for (MSGID id : ids) EXPECT_EQ(b->Msg(id, MpPtr(&x)), nullptr) << id;
  b->AddRef();
  b->Release();
  EXPECT_EQ(b->RefCount(), 1);
  b->Release();
}

}  // namespace

}  // namespace byte_scan_test
