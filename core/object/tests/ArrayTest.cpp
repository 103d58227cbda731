// Arrays: shapes, growth, element messages and owned objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/ArrayImpl.h"
#include "object/StrAllocImpl.h"
#include "tarnc.h"
#include "tarnc/ArraySized.h"

namespace array_test {

namespace {

using Ar = MRef<IArray>;

// Unchecked cast to the implementation, so that tests can compare its shape fields directly.
CArray* Impl(IArray* a) { return static_cast<CArray*>(a); }

// Makes allocations fail while it is in scope; the destructor switches that off again. It does not
// restore an earlier setting, so two of these must not be nested.
struct NoMemory {
  explicit NoMemory(int32_t after = 0) { StrMemFailAfter(after); }
  ~NoMemory() { StrMemFailAfter(-1); }
};

// The 32-bit elements of an array.
std::vector<uint32_t> Elems(IArray* a) {
  std::vector<uint32_t> v(a->ArCount());
  // Copies four bytes per slot, so the array must have elements of that size. Copying avoids
  // relying on the slots being aligned for uint32_t, as the arrays made by Of have alignment 1.
  for (uint32_t i = 0; i < v.size(); ++i) std::memcpy(&v[i], a->ArAt(i), 4);
  return v;
}

Ar Of(std::vector<uint32_t> v) {
  // Zero for grow step and alignment selects the defaults, 256 and 1.
  Ar a(MakeArray(4, 0, 0));
  for (uint32_t x : v) a->ArAppend(&x, 1);
  return a;
}

TEST(Array, FactoriesGiveTheirShapes) {
  struct Case {
    const char* name;
    // A raw pointer from the factory; the loop below hands each one to an Ar, which releases it.
    IArray* a;
    uint32_t elemSize, grow, align, stride, cap, count;
  } cases[] = {
      {"defaults", MakeArray(8, 0, 0), 8, 256, 1, 8, 256, 0},
      {"aligned", MakeArray(6, 10, 4), 6, 10, 4, 8, 10, 0},
      {"objects", MakeObjArray(0, true), 8, 256, 8, 8, 256, 0},
      {"bytes", MakeArray(0u), 1, 256, 1, 1, 256, 0},
      {"bytes grow", MakeArray(64u), 1, 64, 1, 1, 64, 0},
      {"units of a text", MakeArray(u"abc"), 2, 3, 2, 2, 3, 3},
      {"units of an empty text", MakeArray(u""), 2, 256, 2, 2, 256, 0},
      {"copy", MakeArrayCopy(reinterpret_cast<const uint8_t*>("xyz"), 3), 1, 128, 4, 4, 128, 3},
      {"sized", MakeArraySized(24, 128, 8, 8), 24, 128, 8, 24, 8, 0},
      {"sized to nothing", MakeArraySized(16, 0, 8, 0), 16, 256, 8, 16, 1, 0},
  };
  for (auto& c : cases) {
    Ar a(c.a);
    ASSERT_TRUE(a) << c.name;
    CArray* p = Impl(a.get());
    EXPECT_EQ(p->m_nElemSize, c.elemSize) << c.name;
    EXPECT_EQ(p->m_nGrow, c.grow) << c.name;
    EXPECT_EQ(p->m_nAlign, c.align) << c.name;
    // The stride is the element size rounded up to the alignment: 6 with alignment 4 becomes 8. A
    // copy of bytes gets alignment 4, so its one-byte elements lie 4 bytes apart in the area's
    // terms.
    EXPECT_EQ(p->m_nStride, c.stride) << c.name;
    // Capacity usually starts at one grow step. A text of three units gets exactly 3, sized arrays
    // get the requested number, and a request for 0 still yields one slot.
    EXPECT_EQ(a->ArCapacity(), c.cap) << c.name;
    EXPECT_EQ(a->ArCount(), c.count) << c.name;
    EXPECT_EQ(a->ArElemSize(), c.elemSize) << c.name;
    EXPECT_EQ(a->ObjDType(), DATATYPE_ARRAY) << c.name;
    EXPECT_TRUE(a->ArIsArray()) << c.name;
  }
  Ar text(MakeArray(u"ab"));
  EXPECT_EQ(std::memcmp(text->ArData(), u"ab", 4), 0);
  MRef<IStr> s(MakeStr(u"xy"));
  Ar units(MakeArray(s.get()));
  EXPECT_EQ(units->ArCount(), 2u);
  EXPECT_EQ(std::memcmp(units->ArData(), u"xy", 4), 0);
  Ar copy(MakeArrayCopy(reinterpret_cast<const uint8_t*>("xyz"), 3));
  EXPECT_EQ(std::memcmp(copy->ArData(), "xyz", 3), 0);
}

TEST(Array, TakesOverAMallocdBuffer) {
  // Not freed in this test, because MakeArray takes the buffer over. It comes from StrMemAlloc so
  // that the array can grow and free it itself.
  auto* buf = static_cast<uint8_t*>(StrMemAlloc(5));
  std::memcpy(buf, "hello", 5);
  Ar a(MakeArray(buf, 5));
  // The same address shows that the buffer was adopted and not copied.
  EXPECT_EQ(a->ArData(), buf);
  EXPECT_EQ(a->ArCount(), 5u);
  EXPECT_EQ(a->ArCapacity(), 5u);
  EXPECT_EQ(Impl(a.get())->m_nStride, 1u);
  // The alignment of 16 does not widen the stride here; rounding the stride up to it would place
  // the five adjacent bytes 16 apart.
  EXPECT_EQ(Impl(a.get())->m_nAlign, 16u);
  // All five slots are taken, so this append has to enlarge the adopted buffer.
  EXPECT_NE(a->ArAppend("!", 1), nullptr);
  EXPECT_EQ(std::memcmp(a->ArData(), "hello!", 6), 0);
}

TEST(Array, GrowsByTheGrowStep) {
  Ar a(MakeArray(4, 256, 0));
  // One element more than a grow step, so the capacity must go to two steps, 512.
  std::vector<uint32_t> v(257);
  for (uint32_t i = 0; i < v.size(); ++i) v[i] = i;
  ASSERT_NE(a->ArAppend(v.data(), 257), nullptr);
  EXPECT_EQ(a->ArCapacity(), 512u);
  EXPECT_EQ(Elems(a.get()), v);
  EXPECT_TRUE(a->ArCompact());
  EXPECT_EQ(a->ArCapacity(), 257u);
  EXPECT_EQ(a->ArDataEnd(), static_cast<uint8_t*>(a->ArData()) + 257 * 4);
  a->ArClear();
  EXPECT_TRUE(a->ArCompact());
  // Compacting an empty array still leaves one slot.
  EXPECT_EQ(a->ArCapacity(), 1u);
}

TEST(Array, ExactReservesAndSizedArraysGrowByTheStep) {
  std::vector<uint32_t> v(201);
  for (uint32_t i = 0; i < v.size(); ++i) v[i] = i;
  // Room for exactly three elements, with a grow step of 128 that counts only once they are full:
  // the fourth append takes the capacity from 3 to 128.
  Ar sized(MakeArraySized(4, 128, 0, 3));
  ASSERT_NE(sized->ArAppend(v.data(), 3), nullptr);
  EXPECT_EQ(sized->ArCapacity(), 3u);
  ASSERT_NE(sized->ArAppend(v.data() + 3, 1), nullptr);
  EXPECT_EQ(sized->ArCapacity(), 128u);
  EXPECT_EQ(Elems(sized.get()), std::vector<uint32_t>(v.begin(), v.begin() + 4));

  Ar a(MakeArray(4, 128, 0));
  EXPECT_FALSE(ArReserveExact(a.get(), -1));
  EXPECT_TRUE(ArReserveExact(a.get(), 100));  // room enough already
  EXPECT_EQ(a->ArCapacity(), 128u);
  ASSERT_NE(a->ArAppend(v.data(), 2), nullptr);
  EXPECT_TRUE(ArReserveExact(a.get(), 198));  // counted from the elements in use
  // 2 in use plus 198 gives exactly 200, not rounded up to a multiple of 128.
  EXPECT_EQ(a->ArCapacity(), 200u);
  EXPECT_EQ(Elems(a.get()), std::vector<uint32_t>(v.begin(), v.begin() + 2));
  // 2 + 199 = 201 elements no longer fit into 200, and ordinary growth goes to the next multiple
  // of the step, 256.
  ASSERT_NE(a->ArAppend(v.data() + 2, 199), nullptr);
  EXPECT_EQ(a->ArCapacity(), 256u);
  EXPECT_EQ(Elems(a.get()), v);
}

TEST(Array, CountMessages) {
  Ar a = Of({1, 2, 3, 4, 5});
  // A negative amount drops elements from the end: 5 - 3 leaves 2.
  EXPECT_TRUE(a->ArGrow(-3));
  EXPECT_EQ(a->ArCount(), 2u);
  EXPECT_FALSE(a->ArGrow(-3));  // fewer than that are there
  EXPECT_EQ(a->ArCount(), 2u);
  EXPECT_TRUE(a->ArGrow(3));
  EXPECT_EQ(a->ArCount(), 5u);
  EXPECT_FALSE(a->ArReserve(-1));
  EXPECT_TRUE(a->ArReserve(1000));
  // Reserving counts from the elements in use, 5 + 1000, and leaves the count alone.
  EXPECT_GE(a->ArCapacity(), 1005u);
  EXPECT_TRUE(a->ArSetCount(2));
  EXPECT_EQ(a->ArCount(), 2u);
  EXPECT_EQ(a->ArByteCount(), 8u);
  // The 18-byte header plus two elements of 4 bytes.
  EXPECT_EQ(a->ArPackedSize(), 26u);
}

TEST(Array, AppendAndInsert) {
  Ar bytes(MakeArray(0u));
  // Count 0 means the source is zero-terminated and is measured by the array; for 2-byte elements
  // further down, the terminator is a whole zero unit.
  uint8_t* at = static_cast<uint8_t*>(bytes->ArAppend("text", 0));
  EXPECT_EQ(at, bytes->ArData());
  EXPECT_EQ(bytes->ArCount(), 4u);  // no terminator
  // With no source, append only makes room and returns the address where the next element would
  // go.
  EXPECT_EQ(bytes->ArAppend(nullptr, 10), static_cast<uint8_t*>(bytes->ArData()) + 4);
  EXPECT_EQ(bytes->ArCount(), 4u);  // room only
  Ar units(MakeArray(2, 0, 2));
  units->ArAppend(u"wide", 0);
  EXPECT_EQ(units->ArCount(), 4u);
  // Appending part of itself survives the move of the data.
  Ar a = Of({1, 2});
  // The count doubles each turn, from 2 to 512. The last turn appends 256 elements to a full area
  // of 256, so the source lies in the very area that has to grow.
  for (int i = 0; i < 8; ++i) ASSERT_NE(a->ArAppend(a->ArData(), a->ArCount()), nullptr);
  EXPECT_EQ(a->ArCount(), 512u);
  EXPECT_EQ(Elems(a.get())[511], 2u);

  struct Case {
    const char* name;
    // Each edit runs on a fresh array of 1, 2, 3, so the rows do not depend on their order.
    void (*edit)(IArray*);
    std::vector<uint32_t> want;
  } cases[] = {
      {"insert front",
       [](IArray* a) {
         uint32_t v = 9;
         a->ArInsert(&v, 1, 0);
       },
       {9, 1, 2, 3}},
      {"insert clamped",
       [](IArray* a) {
         uint32_t v[] = {8, 9};
         // Position 99 is beyond the end and is taken as the end, index 3.
         a->ArInsert(v, 2, 99);
       },
       {1, 2, 3, 8, 9}},
      {"insert own element", [](IArray* a) { a->ArInsert(a->ArAt(2), 1, 0); }, {3, 1, 2, 3}},
      {"insert space",
       [](IArray* a) {
         // The returned address is that of the first of the two new slots, which the caller fills.
         auto* p = static_cast<uint32_t*>(a->ArInsertSpace(2, 1));
         p[0] = 7, p[1] = 7;
       },
       {1, 7, 7, 2, 3}},
      {"delete", [](IArray* a) { EXPECT_TRUE(a->ArDelete(2, 0)); }, {3}},
      {"delete past end", [](IArray* a) { EXPECT_FALSE(a->ArDelete(2, 2)); }, {1, 2, 3}},
      {"append array",
       [](IArray* a) {
         EXPECT_NE(a->ArAppendArray(Of({4, 5}).get()), nullptr);
       },
       {1, 2, 3, 4, 5}},
      {"append itself", [](IArray* a) { EXPECT_NE(a->ArAppendArray(a), nullptr); }, {1, 2, 3, 1, 2, 3}},
      {"append empty array",
       [](IArray* a) { EXPECT_NE(a->ArAppendArray(Of({}).get()), nullptr); },
       {1, 2, 3}},
      {"append other shape",
       [](IArray* a) {
         // Element size 1 against 4: arrays of different shape are refused, and the target stays
         // unchanged.
         EXPECT_EQ(a->ArAppendArray(Ar(MakeArray(0u)).get()), nullptr);
         EXPECT_EQ(a->ArAppendArray(nullptr), nullptr);
       },
       {1, 2, 3}},
      {"swap", [](IArray* a) { EXPECT_TRUE(a->ArSwap(0, 2)); }, {3, 2, 1}},
      {"swap out of range", [](IArray* a) { EXPECT_FALSE(a->ArSwap(0, 3)); }, {1, 2, 3}},
      {"u32 at",
       [](IArray* a) {
         int32_t v = 0;
         EXPECT_TRUE(a->ArGetU32At(1, &v));
         EXPECT_EQ(v, 2);
         EXPECT_TRUE(a->ArSetU32At(1, 6));
         EXPECT_FALSE(a->ArSetU32At(3, 6));
         EXPECT_FALSE(a->ArSetU32At(-1, 6));
         // Reading a pointer needs 8-byte slots, and these are 4 bytes wide.
         EXPECT_FALSE(a->ArGetPtrAt(0, nullptr));  // wrong stride
       },
       {1, 6, 3}},
  };
  for (auto& c : cases) {
    Ar b = Of({1, 2, 3});
    c.edit(b.get());
    EXPECT_EQ(Elems(b.get()), c.want) << c.name;
  }
}

TEST(Array, AtAndDeleteCheckTheirIndex) {
  Ar a = Of({1, 2, 3});
  // The count itself is the first invalid index.
  EXPECT_EQ(a->ArAt(a->ArCount()), nullptr);
  EXPECT_NE(a->ArAt(2), nullptr);
  // Two elements from index 2 would need a fourth one; nothing is deleted in part.
  EXPECT_FALSE(a->ArDelete(2, a->ArCount() - 1));
  // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a check that simply adds number and index would let
  // this pass.
  EXPECT_FALSE(a->ArDelete(0xFFFFFFFF, 2));
}

TEST(Array, MoveElem) {
  struct Case {
    // The target names the element to insert before, counted before the move. Moving 0 to 2 puts
    // 'a' in front of 'c', so it ends at index 1. A target past the end means the end, while a
    // source past the end is refused.
    uint32_t from, to;
    std::vector<uint32_t> want;
    bool ok;
  } cases[] = {
      {0, 2, {'b', 'a', 'c', 'd'}, true}, {3, 1, {'a', 'd', 'b', 'c'}, true},
      {0, 9, {'b', 'c', 'd', 'a'}, true}, {2, 2, {'a', 'b', 'c', 'd'}, true},
      {1, 0, {'b', 'a', 'c', 'd'}, true}, {4, 0, {'a', 'b', 'c', 'd'}, false},
  };
  for (auto& c : cases) {
    Ar a = Of({'a', 'b', 'c', 'd'});
    EXPECT_EQ(a->ArMoveElem(c.from, c.to), c.ok) << c.from << "->" << c.to;
    EXPECT_EQ(Elems(a.get()), c.want) << c.from << "->" << c.to;
  }
}

// Counts its releases.
class Counted : public IMObject {
 public:
  explicit Counted(int* pReleases) : m_pReleases(pReleases) {}
  void* Msg(MSGDISPATCH) override { return IM_RTN_IGNORED; }
  void Release() override {
    // Counted before the base call, since that call may destroy the object. The counter lives in
    // the test and outlives it.
    ++*m_pReleases;
    IMObject::Release();
  }

 private:
  int* m_pReleases;
};

TEST(Array, AnOwningArrayReleasesWhatItDrops) {
  int releases[4] = {};
  Ar a(MakeObjArray(0, true));
  for (int& r : releases) {
    IMObject* p = new Counted(&r);
    // The array stores the pointer and takes over the reference, so the test does not release p
    // itself.
    a->ArAppend(&p, 1);
  }
  IMObject* none = nullptr;
  a->ArAppend(&none, 1);
  // Moving and swapping keep every object exactly once.
  a->ArMoveElem(0, 3);
  a->ArSwap(0, 1);
  EXPECT_TRUE(a->ArDelete(1, 0));
  // Only the sum is checked, so the test does not depend on which object the move and the swap
  // brought to index 0.
  int total = releases[0] + releases[1] + releases[2] + releases[3];
  EXPECT_EQ(total, 1);
  // New slots are empty, never garbage to release.
  EXPECT_TRUE(a->ArSetCount(40));
  // Empty slots now lie both in front of and behind the three remaining objects, and clearing has
  // to pass over all of them.
  a->ArInsertSpace(3, 0);
  a->ArClear();
  for (int r : releases) EXPECT_EQ(r, 1);
  EXPECT_EQ(a->ArCount(), 0u);
  // A copy holds the pointers without owning them.
  IMObject* p = new Counted(&releases[0]);
  a->ArAppend(&p, 1);
  Ar dup(a->ArDup());
  dup.reset();
  EXPECT_EQ(releases[0], 1);
  void* out = nullptr;
  EXPECT_TRUE(a->ArGetPtrAt(0, &out));
  EXPECT_EQ(out, p);
  EXPECT_TRUE(a->ArGetPtrAt2(0, &out));
  EXPECT_FALSE(a->ArGetPtrAt(1, &out));
  a.reset();
  EXPECT_EQ(releases[0], 2);
}

TEST(Array, DupCopiesTheElements) {
  Ar a = Of({1, 2, 3});
  Ar d(a->ArDup());
  Ar c(static_cast<IArray*>(a->ObjCopy()));
  uint32_t v = 4;
  // Appended after both copies were made; if they shared the original's data or count, they would
  // show the 4.
  a->ArAppend(&v, 1);
  EXPECT_EQ(Elems(d.get()), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(Elems(c.get()), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(Impl(d.get())->m_nGrow, Impl(a.get())->m_nGrow);
}

TEST(Array, FailedAllocationsLeaveTheArrayAsItWas) {
  struct Case {
    const char* name;
    bool (*write)(IArray*);
  } cases[] = {
      {"append", [](IArray* a) { return a->ArAppend("x", 1) != nullptr; }},
      {"insert", [](IArray* a) { return a->ArInsert("x", 1, 0) != nullptr; }},
      {"insert space", [](IArray* a) { return a->ArInsertSpace(1, 0) != nullptr; }},
      {"append itself", [](IArray* a) { return a->ArAppendArray(a) != nullptr; }},
      {"grow", [](IArray* a) { return a->ArGrow(1); }},
      {"reserve", [](IArray* a) { return a->ArReserve(1); }},
      {"reserve exact", [](IArray* a) { return ArReserveExact(a, 1); }},
      {"set count", [](IArray* a) { return a->ArSetCount(17); }},
      {"put", [](IArray* a) { return a->ArPutU32(7); }},
      {"put string", [](IArray* a) { return a->ArPutStr(MRef<IStr>(MakeStr(u"s")).get()); }},
      {"dup",
       [](IArray* a) {
         // Releases the copy made in the run where memory is available again, as ArDup hands the
         // caller a reference.
         IArray* d = a->ArDup();
         if (d) d->Release();
         return d != nullptr;
       }},
  };
  for (auto& c : cases) {
    // Sixteen elements fill the capacity of 16 exactly, so the growing operations in the table
    // cannot succeed without allocating.
    Ar a(MakeArray(16u));
    a->ArAppend("0123456789abcdef", 16);
    // Puts write at the cursor, so it must stand at the end for them to need new room.
    a->ArPosToEnd();
    void* data = a->ArData();
    bool ok;
    {
      // The inner block ends the shortage before the checks. The same operation is then repeated
      // and must succeed, which shows that the failed try left the array usable.
      NoMemory none;
      ok = c.write(a.get());
    }
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(a->ArData(), data) << c.name;
    EXPECT_EQ(a->ArCount(), 16u) << c.name;
    EXPECT_EQ(a->ArCapacity(), 16u) << c.name;
    EXPECT_EQ(a->ArGetPos(), 16u) << c.name;
    EXPECT_EQ(std::memcmp(a->ArData(), "0123456789abcdef", 16), 0) << c.name;
    EXPECT_TRUE(c.write(a.get())) << c.name;
  }
  // Lasts to the end of the test: with no memory the factories answer null instead of an array
  // without an area.
  NoMemory none;
  EXPECT_EQ(MakeArray(0u), nullptr);
  EXPECT_EQ(MakeObjArray(0, false), nullptr);
  EXPECT_EQ(MakeArraySized(16, 128, 8, 8), nullptr);
}

TEST(Array, ShapesBeyondTheDataAreaAreRefused) {
  EXPECT_EQ(MakeArray(0x80000000u, 4, 1), nullptr);
  EXPECT_EQ(MakeArray(8, 0, 0xFFFFFFFF), nullptr);
  // 1024 bytes times 0x00400000 elements is 2^32, which becomes 0 in 32 bits; the size check has
  // to notice that and not allocate a tiny area.
  Ar a(MakeArray(1024, 1, 0));
  EXPECT_FALSE(a->ArSetCount(0x00400000));
  EXPECT_FALSE(ArReserveExact(a.get(), 0x00400000));
  EXPECT_EQ(a->ArCount(), 0u);
  EXPECT_EQ(a->ArCapacity(), 1u);
  EXPECT_EQ(MakeArraySized(1024, 1, 0, 0x00400000), nullptr);
}

TEST(Array, UnknownMessagesAnswerZero) {
  Ar a(MakeArray(0u));
  EXPECT_EQ(a->Msg(0x2015, 0), nullptr);
  EXPECT_EQ(a->Msg(0x20FF, 0), nullptr);
  // A message meant for strings is answered with zero like an unknown one.
  EXPECT_EQ(a->Msg(MSG_StrLen, 0), nullptr);
}

}  // namespace

}  // namespace array_test
