// The dictionary: sections of keys, looked up without case, walked sorted.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "object/StrAllocImpl.h"
#include "tarnc.h"

namespace dictionary_test {

namespace {

using Dict = MRef<IDictionary>;

// A value that counts its living instances, so a test can see when a dictionary lets go of one.
class Val : public IMObject {
 public:
  Val() { ++s_live; }
  ~Val() override { --s_live; }
  void* Msg(MSGDISPATCH) override { return IM_RTN_IGNORED; }
  static int s_live;
};
int Val::s_live = 0;

int A, B, C;

// A refusal has an answer of its own because null already means success with no old value to give
// back.
bool Refused(void* r) { return reinterpret_cast<uintptr_t>(r) == NAME_REFUSED; }

// Every section, and in it every key with its value, in walking order.
std::vector<std::pair<std::u16string, std::vector<std::pair<std::u16string, void*>>>> Walk(IDictionary* d) {
  std::vector<std::pair<std::u16string, std::vector<std::pair<std::u16string, void*>>>> out;
  uint32_t sc = 0;
  char16_t* section = nullptr;
  while (d->DictNextSection(&sc, &section)) {
    out.push_back({section, {}});
    // The cursor and the tree belong to one section and carry the walk from call to call, so both
    // start afresh for each section.
    uint32_t kc = 0;
    INameTree* tree = nullptr;
    char16_t* key = nullptr;
    void* value = nullptr;
    while (d->DictNextKey(&kc, &tree, section, &key, &value)) out.back().second.push_back({key, value});
    // The call that ends the walk also clears what it hands out, so no stale key or value is left
    // with the caller.
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(value, nullptr);
  }
  EXPECT_EQ(section, nullptr);
  return out;
}

TEST(Dictionary, GetIgnoresCaseAtBothLevels) {
  Dict d(MakeDictionary(false));
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->DictIsDict());
  EXPECT_EQ(d->DictSet(u"Display", u"Width", &A), nullptr);
  EXPECT_EQ(d->DictSet(u"Display", u"Height", &B), nullptr);
  // The same key in a second section is an entry of its own and does not disturb the first.
  EXPECT_EQ(d->DictSet(u"Paths", u"Width", &C), nullptr);
  struct Case {
    const char16_t* section;
    const char16_t* key;
    void* want;
  } cases[] = {
      {u"DISPLAY", u"width", &A},      {u"display", u"HEIGHT", &B},    {u"paths", u"width", &C},
      {u"Display", u"Depth", nullptr}, {u"Absent", u"Width", nullptr}, {nullptr, u"Width", nullptr},
      {u"Display", nullptr, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(d->DictGet(c.section, c.key), c.want);
  EXPECT_EQ(d->DictSet(u"display", u"WIDTH", &B), &A);  // the old value of a plain dictionary
  EXPECT_EQ(d->DictGet(u"Display", u"Width"), &B);
}

TEST(Dictionary, WalksSectionsAndKeysSorted) {
  Dict d(MakeDictionary(false));
  d->DictSet(u"zeta", u"b", &B);
  d->DictSet(u"Alpha", u"y", &C);
  d->DictSet(u"zeta", u"A", &A);
  d->DictSet(u"alpha", u"X", &A);
  auto w = Walk(d.get());
  ASSERT_EQ(w.size(), 2u);
  // The section keeps the spelling it was first set with. The later u"alpha" adds its key X to it
  // and makes no second section.
  EXPECT_EQ(w[0].first, u"Alpha");
  EXPECT_EQ(w[0].second, (std::vector<std::pair<std::u16string, void*>>{{u"X", &A}, {u"y", &C}}));
  EXPECT_EQ(w[1].first, u"zeta");
  EXPECT_EQ(w[1].second, (std::vector<std::pair<std::u16string, void*>>{{u"A", &A}, {u"b", &B}}));
}

TEST(Dictionary, NextKeyOfAnAbsentSectionAnswersZeroAtOnce) {
  Dict d(MakeDictionary(false));
  d->DictSet(u"s", u"k", &A);
  uint32_t cursor = 0;
  // The outputs start with a non-null filler so that the nulls checked below must have been
  // written by the call.
  INameTree* tree = reinterpret_cast<INameTree*>(&B);
  char16_t* key = reinterpret_cast<char16_t*>(&B);
  void* value = &B;
  EXPECT_FALSE(d->DictNextKey(&cursor, &tree, u"other", &key, &value));
  EXPECT_EQ(cursor, 0u);
  EXPECT_EQ(tree, nullptr);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(value, nullptr);
}

TEST(Dictionary, RemovingKeysAndSections) {
  Dict d(MakeDictionary(false));
  d->DictSet(u"one", u"k", &A);
  d->DictSet(u"two", u"k", &B);
  EXPECT_EQ(d->DictRemove(u"absent", u"k"), nullptr);
  EXPECT_EQ(d->DictRemove(u"ONE", u"absent"), nullptr);
  // A plain dictionary hands the removed value back, since it does not own it. An absent section
  // or key answers null.
  EXPECT_EQ(d->DictRemove(u"ONE", u"K"), &A);
  // An emptied section stays listed.
  auto w = Walk(d.get());
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].first, u"one");
  EXPECT_TRUE(w[0].second.empty());
  d->DictRemoveSection(u"Two");
  d->DictRemoveSection(u"absent");
  w = Walk(d.get());
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].first, u"one");
  EXPECT_EQ(d->DictGet(u"two", u"k"), nullptr);
}

TEST(Dictionary, AnOwningDictionaryReleasesItsValues) {
  // The counter is shared by the whole program, so the checks are made relative to its value at
  // the start.
  int before = Val::s_live;
  {
    Dict d(MakeDictionary(true));
    d->DictSet(u"s", u"a", new Val);
    d->DictSet(u"s", u"b", new Val);
    d->DictSet(u"t", u"a", new Val);
    EXPECT_EQ(Val::s_live, before + 3);
    // The new value adds one and the released one takes one away, so the count stays at three. The
    // answer is null where a plain dictionary gives the old value, because a released object must
    // not be handed out.
    EXPECT_EQ(d->DictSet(u"S", u"A", new Val), nullptr);  // replaced and released
    EXPECT_EQ(Val::s_live, before + 3);
    EXPECT_EQ(d->DictRemove(u"s", u"b"), nullptr);
    EXPECT_EQ(Val::s_live, before + 2);
    d->DictRemoveSection(u"t");
    EXPECT_EQ(Val::s_live, before + 1);
  }
  EXPECT_EQ(Val::s_live, before);
}

TEST(Dictionary, RefusedSetsStoreNothing) {
  Dict d(MakeDictionary(false));
  EXPECT_TRUE(Refused(d->DictSet(nullptr, u"k", &A)));
  EXPECT_TRUE(Refused(d->DictSet(u"s", nullptr, &A)));
  EXPECT_TRUE(Walk(d.get()).empty());
  {
    // With 0 the very next allocation fails, and -1 turns the failing off again. The setting is
    // global, so it has to be undone before other code needs memory.
    StrMemFailAfter(0);
    EXPECT_TRUE(Refused(d->DictSet(u"s", u"k", &A)));
    EXPECT_EQ(MakeDictionary(false), nullptr);
    StrMemFailAfter(-1);
  }
  EXPECT_TRUE(Walk(d.get()).empty());
  // The key tree is made, but there is no room left for the key: the new
  // section goes again.
  for (int32_t n = 0; n < 12; ++n) {
    // The first n allocations succeed and the next one fails. Raising n moves the failure one step
    // deeper into DictSet each time, until a call gets through and ends the loop.
    StrMemFailAfter(n);
    void* r = d->DictSet(u"s", u"k", &A);
    StrMemFailAfter(-1);
    if (Refused(r)) {
      // Wherever the failure struck, not even an empty section may remain.
      EXPECT_TRUE(Walk(d.get()).empty()) << n;
    } else {
      EXPECT_EQ(d->DictGet(u"s", u"k"), &A);
      break;
    }
  }
}

}  // namespace

}  // namespace dictionary_test
