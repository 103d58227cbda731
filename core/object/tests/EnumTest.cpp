// Named enumerations and the enumeration manager.
#include <gtest/gtest.h>

#include <string>

#include "object/StrAllocImpl.h"
#include "tarnc.h"

namespace enum_test {

namespace {

using Enum = MRef<IEnum>;

// The names lie one after another, each with its own zero. The zero that the literal adds after
// the last one ends the list.
const char16_t kStates[] = u"Normal\0Hover\0Pressed\0Disabled\0";
const char16_t kAltStates[] = u"norm\0hov\0press\0dis\0";
// Each value belongs to the name at the same position, and -1 ends the table. The value 20 stands
// twice so that the first match can be told from a later one.
const int32_t kValues[] = {10, 20, 30, 20, -1};

// Null becomes a visible text, since a string cannot be built from it and an absent name must
// differ from an empty one.
std::u16string Text(const char16_t* p) { return p ? p : u"<null>"; }

// Without a table the value is itself the position, counted from 0. With one it is looked up
// first: 30 stands at position 2 and gives Pressed, 20 is met first at position 1 and gives Hover.
TEST(Enum, NamesOfValuesWithAndWithoutATable) {
  struct Case {
    const char* name;
    const int32_t* values;
    int32_t value;
    std::u16string want;
  } cases[] = {
      {"position 2 is the third name", nullptr, 2, u"Pressed"},
      {"position 0", nullptr, 0, u"Normal"},
      {"past the names", nullptr, 4, u"<null>"},
      {"negative", nullptr, -1, u"<null>"},
      {"by table", kValues, 30, u"Pressed"},
      {"first of two equal values", kValues, 20, u"Hover"},
      {"not in the table", kValues, 40, u"<null>"},
      {"the end entry is no value", kValues, -1, u"<null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enum e(MakeEnum(u"CTRLSTATE", kStates, c.values));
    ASSERT_TRUE(e);
    EXPECT_EQ(Text(e->EnumValueName(c.value)), c.want);
  }
}

// The index counts from 1 so that 0 can mean no such name, unlike the positions that are used as
// values, which count from 0.
TEST(Enum, NameIndexIgnoresCase) {
  Enum e(MakeEnum(u"CTRLSTATE", kStates, nullptr));
  struct Case {
    const char16_t* text;
    uint32_t want;
  } cases[] = {{u"normal", 1}, {u"PRESSED", 3}, {u"Disabled", 4}, {u"Gone", 0}, {u"", 0}, {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(e->EnumNameIndex(c.text), c.want) << c.want;
  EXPECT_EQ(Text(e->EnumName()), u"CTRLSTATE");
  EXPECT_EQ(Text(e->EnumAltName()), u"CTRLSTATE");
}

TEST(Enum, SecondListsStartAsTheFirstAndChangeAlone) {
  Enum e(MakeEnum(u"S", kStates, kValues));
  const char16_t *names = nullptr, *alt = nullptr;
  const int32_t* values = nullptr;
  e->EnumGetLists(&names, &alt, &values);
  // The same addresses come back, so the lists are not copied and must live as long as the
  // enumeration.
  EXPECT_EQ(names, kStates);
  EXPECT_EQ(alt, kStates);
  EXPECT_EQ(values, kValues);
  e->EnumSetLists(kStates, kAltStates, kValues);
  // The second names are read through the same value table: 30 is at position 2, which is press in
  // that list.
  EXPECT_EQ(Text(e->EnumAltValueName(30)), u"press");
  EXPECT_EQ(Text(e->EnumValueName(30)), u"Pressed");
  EXPECT_EQ(e->EnumAltNameIndex(u"DIS"), 4u);
  EXPECT_EQ(e->EnumNameIndex(u"dis"), 0u);
  // A list the caller does not want may be passed as null.
  e->EnumGetLists(nullptr, &alt, nullptr);
  EXPECT_EQ(alt, kAltStates);
}

TEST(Enum, WithoutListsEverythingIsAbsent) {
  Enum e(MakeEnum(nullptr, nullptr, nullptr));
  ASSERT_TRUE(e);
  EXPECT_EQ(Text(e->EnumName()), u"");
  EXPECT_EQ(e->EnumValueName(0), nullptr);
  EXPECT_EQ(e->EnumNameIndex(u"x"), 0u);
}

TEST(EnumMgr, RegistersInItsSlotAndFindsByName) {
  IMObject* saved = pgp[hEnumMgr];
  {
    MRef<IEnumMgr> m(MakeEnumMgr());
    ASSERT_TRUE(m);
    // The manager enters itself in the global slot when it is made, so the previous entry is saved
    // above and put back at the end.
    EXPECT_EQ(pgp[hEnumMgr], m.get());
    IEnum* first = m->EnumRegister(u"GFTYPE", kStates, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m->EnumFind(u"gftype"), first);
    EXPECT_EQ(m->EnumFind(u"CTRLSTATE"), nullptr);
    EXPECT_EQ(m->EnumFind(nullptr), nullptr);
    // A second registration under the name takes the first one's place.
    IEnum* second = m->EnumRegister(u"GfType", kAltStates, kValues);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m->EnumFind(u"GFTYPE"), second);
    EXPECT_EQ(Text(second->EnumValueName(10)), u"norm");
    EXPECT_EQ(m->EnumRegister(nullptr, kStates, nullptr), nullptr);
  }
  // The inner block has released the manager by now, and its end clears the slot.
  EXPECT_EQ(pgp[hEnumMgr], nullptr);
  pgp[hEnumMgr] = saved;
}

TEST(EnumMgr, NoMemory) {
  IMObject* saved = pgp[hEnumMgr];
  pgp[hEnumMgr] = nullptr;
  // The manager is made while memory is still available, so that only the registration and the
  // enumeration fail.
  MRef<IEnumMgr> m(MakeEnumMgr());
  StrMemFailAfter(0);
  EXPECT_EQ(m->EnumRegister(u"A", kStates, nullptr), nullptr);
  EXPECT_EQ(MakeEnum(u"A", kStates, nullptr), nullptr);
  StrMemFailAfter(-1);
  EXPECT_EQ(m->EnumFind(u"A"), nullptr);
  // It goes before the slot is restored, because its end clears the slot and would wipe out the
  // saved pointer.
  m.reset();
  pgp[hEnumMgr] = saved;
}

}  // namespace

}  // namespace enum_test
