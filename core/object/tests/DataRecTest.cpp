// The data record: its factories, its value by kind, and who releases what.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/tests/ProbeObject.h"
#include "tarnc.h"

namespace data_rec_test {

namespace {

using Data = MRef<IData>;

// A null string reads as the text "<null>", so a missing string and an empty one compare as
// different. The length comes from StrLen, not from a terminator.
std::u16string Text(IStr* s) { return s ? std::u16string(s->StrPtr(), s->StrLen()) : u"<null>"; }

// The record holds a probe as a value or an object without sending it
// anything but Release.
using objtest::Probe;

// Changes the pointer's type and not its address, so a probe that went into the record as an IStr
// can be compared with the original when it comes out. A null pointer stays null. On a probe the
// result is fit for comparing and Release; the methods of T itself must not be called on it.
template <class T, class U>
T* As(U* p) {
  return reinterpret_cast<T*>(p);
}

// Sets a value of one kind through its message.
void SetValue(IData* d, DATATYPE kind, IMObject* p) {
  switch (kind) {
    case DATATYPE_STRING:
      d->DataSetStr(As<IStr>(p));
      break;
    case DATATYPE_ARRAY:
      d->DataSetArray(As<IArray>(p));
      break;
    case DATATYPE_IMAGE:
      d->DataSetImage(As<IImage>(p));
      break;
    // Any other kind leaves the record untouched and p still belongs to the caller, so callers
    // pass kinds from kKinds.
    default:
      break;
  }
}

// The record keeps its reference: the answer is for comparing and must not be released by the
// caller. Compare TakeValue, where it must be.
IMObject* GetValue(IData* d, DATATYPE kind) {
  switch (kind) {
    case DATATYPE_STRING:
      return As<IMObject>(d->DataGetStr());
    case DATATYPE_ARRAY:
      return As<IMObject>(d->DataGetArray());
    case DATATYPE_IMAGE:
      return As<IMObject>(d->DataGetImage());
    default:
      return nullptr;
  }
}

// When the kind matches, the reference passes to the caller, who has to release it. On a mismatch
// the answer is null and there is nothing to release.
IMObject* TakeValue(IData* d, DATATYPE kind) {
  switch (kind) {
    case DATATYPE_STRING:
      return As<IMObject>(d->DataTakeStr());
    case DATATYPE_ARRAY:
      return As<IMObject>(d->DataTakeArray());
    case DATATYPE_IMAGE:
      return As<IMObject>(d->DataTakeImage());
    default:
      return nullptr;
  }
}

// The kinds whose value is a counted reference. The tests below run over them singly or in pairs,
// so 3 kinds held by 3 asked for give 9 combinations. A kind added here also needs a case in
// SetValue, GetValue and TakeValue.
constexpr DATATYPE kKinds[] = {DATATYPE_STRING, DATATYPE_IMAGE, DATATYPE_ARRAY};

TEST(DataRec, FactoriesFillTheRecord) {
  MRef<IStr> owned(MakeStr(u"held"));
  // The raw address is kept before detach() empties the smart pointer below. It is later compared
  // with what the record holds, which proves that the same object was taken over and not a copy.
  IStr* heldStr = owned.get();
  MRef<IArray> ownedAry(MakeArray(0u));
  IArray* heldAry = ownedAry.get();
  const uint8_t bytes[] = {1, 2, 3};
  // Counts the probes destroyed through this pointer, so it must outlive the record that owns the
  // image.
  int destroyed = 0;
  auto* image = new Probe(&destroyed);
  struct Case {
    const char* name;
    IData* record;
    DATATYPE kind;
    std::u16string str;        // the string value, or "<null>"
    std::vector<uint8_t> ary;  // the array value's bytes
    std::u16string name16;
    std::u16string info;
    int32_t error;
    // Null where the factory builds the value itself or there is none, as no address is known
    // beforehand.
    IMObject* held;  // the value taken over, held as it is
  } cases[] = {
      {"empty", MakeData(), DATATYPE_OTHER, u"<null>", {}, u"<null>", u"<null>", 0, nullptr},
      {"string taken over",
       MakeStrData(owned.detach()),
       DATATYPE_STRING,
       u"held",
       {},
       u"<null>",
       u"<null>",
       0,
       heldStr},
      {"string of a text",
       MakeStrData(u"text"),
       DATATYPE_STRING,
       u"text",
       {},
       u"<null>",
       u"<null>",
       0,
       nullptr},
      {"array taken over",
       MakeAryData(ownedAry.detach()),
       DATATYPE_ARRAY,
       u"<null>",
       {},
       u"<null>",
       u"<null>",
       0,
       heldAry},
      {"array of bytes",
       MakeAryData(bytes, 3),
       DATATYPE_ARRAY,
       u"<null>",
       {1, 2, 3},
       u"<null>",
       u"<null>",
       0,
       nullptr},
      {"image taken over",
       MakeImgData(As<IImage>(image)),
       DATATYPE_IMAGE,
       u"<null>",
       {},
       u"<null>",
       u"<null>",
       0,
       image},
      {"error without name",
       MakeErrData(nullptr, u"failed", 5),
       DATATYPE_OTHER,
       u"<null>",
       {},
       u"<null>",
       u"failed",
       5,
       nullptr},
      {"error without info",
       MakeErrData(u"job", nullptr, -1),
       DATATYPE_OTHER,
       u"<null>",
       {},
       u"job",
       u"<null>",
       -1,
       nullptr},
  };
  for (auto& c : cases) {
    // Takes over the one reference the factory handed out, so each record ends with its pass. That
    // is why the image's count can be checked after the loop.
    Data d(c.record);
    ASSERT_TRUE(d) << c.name;
    EXPECT_EQ(d->RefCount(), 1) << c.name;
    EXPECT_TRUE(d->DataIsData()) << c.name;
    EXPECT_EQ(d->DataType(), c.kind) << c.name;
    EXPECT_EQ(Text(d->DataGetStr()), c.str) << c.name;
    EXPECT_EQ(Text(d->DataGetName()), c.name16) << c.name;
    EXPECT_EQ(Text(d->DataGetInfo()), c.info) << c.name;
    EXPECT_EQ(d->DataGetError(), c.error) << c.name;
    EXPECT_EQ(d->DataGetStatus(), 0) << c.name;
    EXPECT_EQ(d->DataGetJob(), 0) << c.name;
    EXPECT_EQ(d->DataGetNum(), 0) << c.name;
    EXPECT_EQ(d->DataGetObj(), nullptr) << c.name;
    if (c.held) {
      EXPECT_EQ(GetValue(d.get(), c.kind), c.held) << c.name;
    }
    if (c.kind == DATATYPE_ARRAY) {
      IArray* a = d->DataGetArray();
      ASSERT_NE(a, nullptr) << c.name;
      auto* p = static_cast<uint8_t*>(a->ArData());
      // For the array that was taken over the count is 0, so the range is empty and compares equal
      // to {}. For the bytes case it is p to p + 3, giving 1, 2, 3.
      EXPECT_EQ(std::vector<uint8_t>(p, p + a->ArCount()), c.ary) << c.name;
    }
  }
  EXPECT_EQ(destroyed, 1) << "the image went with its record";
}

// Asking for the wrong kind must answer null and leave the value in place: after all three
// questions the probe is still alive, and it goes when the record does.
TEST(DataRec, GetAnswersTheValueOnlyForItsKind) {
  for (DATATYPE held : kKinds) {
    int destroyed = 0;
    auto* v = new Probe(&destroyed);
    Data d(MakeData());
    SetValue(d.get(), held, v);
    EXPECT_EQ(d->DataType(), held);
    for (DATATYPE asked : kKinds)
      EXPECT_EQ(GetValue(d.get(), asked), asked == held ? v : nullptr) << held << asked;
    EXPECT_EQ(destroyed, 0);
    d.reset();
    EXPECT_EQ(destroyed, 1) << "the record releases its value";
  }
}

// Taking empties the record even when the kind asked for is not the one held. With an image held
// and a string asked for, the answer is null and the image is released on the spot.
TEST(DataRec, TakeLetsGoOfTheValueWhateverTheKind) {
  for (DATATYPE held : kKinds) {
    for (DATATYPE asked : kKinds) {
      int destroyed = 0;
      auto* v = new Probe(&destroyed);
      Data d(MakeData());
      SetValue(d.get(), held, v);
      IMObject* got = TakeValue(d.get(), asked);
      for (DATATYPE k : kKinds) EXPECT_EQ(GetValue(d.get(), k), nullptr) << "the record has no value now";
      if (asked == held) {
        EXPECT_EQ(got, v);
        EXPECT_EQ(destroyed, 0) << "the caller owns it";
        // Balances the reference that came with the value. Without it the count would still be 0
        // at the last check of this pass.
        got->Release();
      } else {
        EXPECT_EQ(got, nullptr);
        // Nobody could own a value of another kind: it must not leak.
        EXPECT_EQ(destroyed, 1) << held << " taken as " << asked;
      }
      d.reset();
      // Still 1 after the record is gone: a value that was taken or dropped is not released a
      // second time.
      EXPECT_EQ(destroyed, 1);
    }
  }
}

// Every setter here takes over the caller's reference, so the test never releases a or b itself.
// The table covers the three value kinds, the name and both object slots with the same steps.
TEST(DataRec, SettingOverAReferenceReleasesTheOldOne) {
  using Set = void (*)(IData*, IMObject*);
  using Get = IMObject* (*)(IData*);
  struct Case {
    const char* name;
    Set set;
    Get get;
  } cases[] = {
      {"string", [](IData* d, IMObject* p) { d->DataSetStr(As<IStr>(p)); },
       [](IData* d) { return As<IMObject>(d->DataGetStr()); }},
      {"array", [](IData* d, IMObject* p) { d->DataSetArray(As<IArray>(p)); },
       [](IData* d) { return As<IMObject>(d->DataGetArray()); }},
      {"image", [](IData* d, IMObject* p) { d->DataSetImage(As<IImage>(p)); },
       [](IData* d) { return As<IMObject>(d->DataGetImage()); }},
      {"name", [](IData* d, IMObject* p) { d->DataSetNameStr(As<IStr>(p)); },
       [](IData* d) { return As<IMObject>(d->DataGetName()); }},
      {"first object", [](IData* d, IMObject* p) { d->DataSetObj(p); },
       [](IData* d) { return d->DataGetObj(); }},
      {"second object", [](IData* d, IMObject* p) { d->DataSetObj2(p); },
       [](IData* d) { return d->DataGetObj2(); }},
  };
  for (auto& c : cases) {
    int first = 0, second = 0;
    auto* a = new Probe(&first);
    auto* b = new Probe(&second);
    Data d(MakeData());
    c.set(d.get(), a);
    c.set(d.get(), b);
    EXPECT_EQ(first, 1) << c.name << ": the old reference is released";
    EXPECT_EQ(c.get(d.get()), b) << c.name;
    // Here the old and the new object are one, with a single reference. A setter that released the
    // old one without comparing would destroy b and leave the record with a dangling pointer.
    c.set(d.get(), b);
    EXPECT_EQ(second, 0) << c.name << ": setting the same object again keeps it";
    d.reset();
    EXPECT_EQ(second, 1) << c.name << ": the record releases what it holds";
  }
}

TEST(DataRec, SetObjAnswersTheNewObject) {
  int destroyed = 0;
  auto* p = new Probe(&destroyed);
  Data d(MakeData());
  EXPECT_EQ(d->DataSetObj(p), p);
  // Clearing the second slot must not disturb the first, which the next line still finds filled.
  EXPECT_EQ(d->DataSetObj2(nullptr), nullptr);
  EXPECT_EQ(d->DataGetObj(), p);
}

TEST(DataRec, TextsAreCopiedOrTakenOver) {
  Data d(MakeData());
  d->DataSetName(u"first");
  EXPECT_EQ(Text(d->DataGetName()), u"first");
  d->DataSetName(u"second");
  EXPECT_EQ(Text(d->DataGetName()), u"second");
  // A null text clears the name, so the getter answers a null pointer and not an empty string.
  d->DataSetName(nullptr);
  EXPECT_EQ(d->DataGetName(), nullptr);

  MRef<IStr> info(MakeStr(u"transcript"));
  d->DataSetInfo(info.get());
  ASSERT_NE(d->DataGetInfo(), nullptr);
  EXPECT_NE(d->DataGetInfo(), info.get()) << "the info is a copy";
  // The caller's string gained no reference, so info still has to release it, and changing it
  // afterwards does not reach the record.
  EXPECT_EQ(info->RefCount(), 1);
  info->StrSet(u"changed");
  EXPECT_EQ(Text(d->DataGetInfo()), u"transcript");
  d->DataSetInfo(nullptr);
  EXPECT_EQ(d->DataGetInfo(), nullptr);

  // Kept as a raw pointer because DataSetNameStr takes the reference over. Holding it in an MRef
  // as well would release it twice.
  IStr* name = MakeStr(u"owned");
  d->DataSetNameStr(name);
  EXPECT_EQ(d->DataGetName(), name) << "the name is taken over";
}

// Each setter answers the value just set, not the previous one. The lambdas widen everything to
// int64_t so that one table serves 32-bit and 64-bit fields. The number cases lie outside the
// 32-bit range, for example -5000000000 against a minimum of -2147483648, so a cut to 32 bits
// would show.
TEST(DataRec, NumbersAnswerTheNewValue) {
  using Set = int64_t (*)(IData*, int64_t);
  using Get = int64_t (*)(IData*);
  struct Case {
    const char* name;
    Set set;
    Get get;
    int64_t value;
  } cases[] = {
      {"error", [](IData* d, int64_t v) -> int64_t { return d->DataSetError(static_cast<int32_t>(v)); },
       [](IData* d) -> int64_t { return d->DataGetError(); }, -2},
      {"status", [](IData* d, int64_t v) -> int64_t { return d->DataSetStatus(static_cast<int32_t>(v)); },
       [](IData* d) -> int64_t { return d->DataGetStatus(); }, 404},
      {"job", [](IData* d, int64_t v) -> int64_t { return d->DataSetJob(static_cast<int32_t>(v)); },
       [](IData* d) -> int64_t { return d->DataGetJob(); }, 2},
      {"number", [](IData* d, int64_t v) { return d->DataSetNum(v); },
       [](IData* d) { return d->DataGetNum(); }, 0x123456789ABLL},
      {"negative number", [](IData* d, int64_t v) { return d->DataSetNum(v); },
       [](IData* d) { return d->DataGetNum(); }, -5000000000LL},
      {"second number", [](IData* d, int64_t v) { return d->DataSetNum2(v); },
       [](IData* d) { return d->DataGetNum2(); }, INT64_MIN},
  };
  for (auto& c : cases) {
    Data d(MakeData());
    EXPECT_EQ(c.set(d.get(), c.value), c.value) << c.name;
    EXPECT_EQ(c.get(d.get()), c.value) << c.name;
  }
}

TEST(DataRec, ResetKeepsNumbersObjectsStatusAndJob) {
  int valueGone = 0, objGone = 0;
  Data d(MakeErrData(u"name", u"info", 7));
  // Gives the error record a value too, so that a single reset has a value, a name, an info and an
  // error to clear.
  d->DataSetArray(As<IArray>(new Probe(&valueGone)));
  auto* obj = new Probe(&objGone);
  d->DataSetObj(obj);
  d->DataSetStatus(3);
  d->DataSetJob(2);
  d->DataSetNum(11);
  d->DataSetNum2(12);
  // Clears the value, name, info and error. The object is not released: its count stays 0 and the
  // getter still answers it.
  d->DataReset();
  EXPECT_EQ(valueGone, 1);
  EXPECT_EQ(d->DataType(), DATATYPE_OTHER);
  EXPECT_EQ(d->DataGetArray(), nullptr);
  EXPECT_EQ(d->DataGetName(), nullptr);
  EXPECT_EQ(d->DataGetInfo(), nullptr);
  EXPECT_EQ(d->DataGetError(), 0);
  EXPECT_EQ(d->DataGetStatus(), 3);
  EXPECT_EQ(d->DataGetJob(), 2);
  EXPECT_EQ(d->DataGetNum(), 11);
  EXPECT_EQ(d->DataGetNum2(), 12);
  EXPECT_EQ(d->DataGetObj(), obj);
  EXPECT_EQ(objGone, 0);
}

TEST(DataRec, CopiesAreNewEmptyRecords) {
  Data d(MakeStrData(u"text"));
  // A text and an error other than 0 are set first, so that anything carried over into a copy
  // would be noticed.
  d->DataSetError(4);
  // The cast gives both entries the same type, which the braced list needs for its element type to
  // be deduced. Each copy is then owned by c for its pass.
  for (auto* copy : {d->DataDup(), static_cast<IData*>(d->ObjCopy())}) {
    Data c(copy);
    ASSERT_TRUE(c);
    EXPECT_NE(c.get(), d.get());
    EXPECT_EQ(c->RefCount(), 1);
    EXPECT_EQ(c->DataType(), DATATYPE_OTHER);
    EXPECT_EQ(c->DataGetError(), 0);
  }
  EXPECT_EQ(d->ObjDType(), DATATYPE_OTHER) << "other ids answer 0";
}

}  // namespace

}  // namespace data_rec_test
