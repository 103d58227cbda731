#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "object/StrAllocImpl.h"
#include "object/tests/DbListFixture.h"
#include "tarnc.h"

namespace sel_set_test {

namespace {

using Set = MRef<ISelSet>;

struct NoMemory {
  explicit NoMemory(int32_t after = 0) { StrMemFailAfter(after); }
  ~NoMemory() { StrMemFailAfter(-1); }
};

// Answers its id and notes every other message it gets.
class Probe : public IMObject {
 public:
  explicit Probe(uint32_t id = 0) : m_id(id) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbId) return RtnU32(m_id);
    m_calls.push_back({idMsg, mp});
    return IM_RTN_NOTHING;
  }
  uint32_t m_id;
  std::vector<std::pair<MSGID, MPPTR>> m_calls;
};

// The entries, one letter each from the map, '-' for an emptied one.
std::string Entries(ISelSet* s, const std::map<IMObject*, char>& names) {
  std::string out;
  IMObject** items = s->SSItems();
  for (uint32_t i = 0; i < s->SSCount(); ++i) out += items[i] ? names.at(items[i]) : '-';
  return out;
}

// The stored id list of a set, as numbers.
// Loads the id list of the given words through a scanner over exactly them;
// answers the address after the list, or null.
const void* LoadIds(ISelSet* s, const uint32_t* ids, size_t words, IMObject* owner) {
  CBDScan scan(reinterpret_cast<const uint8_t*>(ids), words * 4);
  return s->SSLoadIdsScan(&scan, owner) ? scan.GetPos() : nullptr;
}

std::vector<uint32_t> SavedIds(ISelSet* s) {
  std::vector<uint8_t> buf(s->SSPackedSize() + 1);
  auto* end = static_cast<uint8_t*>(s->SSSaveIds(buf.data() + 1));  // unaligned on purpose
  std::vector<uint32_t> out((end - buf.data() - 1) / 4);
  std::memcpy(out.data(), buf.data() + 1, out.size() * 4);
  return out;
}

TEST(SelSet, NewSetIsEmptyAndBelongsToItsDocument) {
  auto* doc = reinterpret_cast<IDocFile*>(0x1000);
  Set s(MakeSelSet(doc));
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->SSIsSelSet());
  EXPECT_EQ(s->SSCount(), 0u);
  EXPECT_EQ(s->SSDoc(), doc);
  EXPECT_EQ(s->SSNext(), nullptr);
  EXPECT_EQ(s->Msg(MSG_SSFillFrom, 0), nullptr);
  EXPECT_EQ(s->Msg(MSGC_SS | 0x09, 0), nullptr);
}

// Membership: a script of operations, then the entries and the answers.
//   +x add, -x remove, x>y replace, C clear; x is a..d or 0 for null.
struct MembershipCase {
  const char* script;
  const char* entries;
  const char* answers;  // of each operation, C answering 0
  const char* indexes;  // IndexOf of a, b, c and null; '.' for absent
};

const MembershipCase kMembership[] = {
    {"+a +a", "-a", "11", "1..0"},  // the earlier entry is emptied
    {"+a +b -a", "-b", "111", ".1.0"},
    {"-a", "", "0", "...."},
    {"+a a>b", "b", "11", ".0.."},
    {"+a c>b", "a", "10", "0..."},
    {"+a +b a>b", "bb", "111", ".0.."},  // a replacement may duplicate
    {"+a +b a>b -b", "-b", "1111", ".1.0"},
    {"+a +b +c -b c>b", "a-b", "11111", "02.1"},
    {"+a +b -a -b 0>c 0>a", "ca", "111111", "1.0."},  // nulls are taken front first
    {"+a +0", "a-", "11", "0..1"},
    {"+0 +0", "--", "11", "...0"},  // adding null empties the first emptied entry
    {"+a +b C +b", "b", "1101", ".0.."},
    {"+a +b +c a>c b>c -c -c", "--c", "1111111", "..20"},
};

class SelSetMembership : public ::testing::TestWithParam<MembershipCase> {};

TEST_P(SelSetMembership, EntriesAnswersAndIndexes) {
  const MembershipCase& c = GetParam();
  Probe a, b, cc, d;
  std::map<char, IMObject*> objs{{'a', &a}, {'b', &b}, {'c', &cc}, {'d', &d}, {'0', nullptr}};
  std::map<IMObject*, char> names{{&a, 'a'}, {&b, 'b'}, {&cc, 'c'}, {&d, 'd'}};
  Set s(MakeSelSet(nullptr));
  std::string answers;
  std::istringstream in(c.script);
  for (std::string op; in >> op;) {
    bool r = false;
    if (op == "C")
      s->SSClear();
    else if (op[0] == '+')
      r = s->SSAdd(objs.at(op[1]));
    else if (op[0] == '-')
      r = s->SSRemove(objs.at(op[1]));
    else
      r = s->SSReplace(objs.at(op[0]), objs.at(op[2]));
    answers += r ? '1' : '0';
  }
  EXPECT_EQ(Entries(s.get(), names), c.entries);
  EXPECT_EQ(answers, c.answers);
  std::string idx;
  for (IMObject* p : {objs['a'], objs['b'], objs['c'], objs['0']}) {
    const uint32_t i = s->SSIndexOf(p);
    idx += i == SS_NOTFOUND ? '.' : static_cast<char>('0' + i);
  }
  EXPECT_EQ(idx, c.indexes);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelSetMembership, ::testing::ValuesIn(kMembership));

// The index beside the entries must answer exactly what a scan answers,
// through every mix of additions, removals, replacements, stored id lists
// (which append without the duplicate test), clears and, in the second
// form, entries written through the array that MSG_SSItems hands out.
// A few objects make long runs of duplicates and emptied entries; many make
// the index's table grow and its probe runs collide.
class SelSetRandom : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(SelSetRandom, LookupsMatchAScanThroughRandomEdits) {
  const auto [kObjs, writeThrough] = GetParam();
  std::deque<Probe> pool(kObjs);
  for (int i = 0; i < kObjs; ++i) pool[i].m_id = i + 1;
  MRef<IIndex> doc(MakeIndex(16, 16));
  for (int i = 0; i < kObjs; ++i) doc->IdxSet(i + 1, &pool[i]);
  auto pick = [&](std::mt19937& g) -> IMObject* {
    const int k = static_cast<int>(g() % (kObjs + 1));
    return k == kObjs ? nullptr : &pool[k];
  };

  std::mt19937 g(12345);
  Set s(MakeSelSet(nullptr));
  std::vector<IMObject*> model;
  auto scan = [&](IMObject* p) {
    for (uint32_t i = 0; i < model.size(); ++i)
      if (model[i] == p) return i;
    return SS_NOTFOUND;
  };
  for (int step = 0; step < 20000; ++step) {
    const uint32_t op = g() % 100;
    if (op < 40) {
      IMObject* p = pick(g);
      ASSERT_TRUE(s->SSAdd(p));
      if (uint32_t i = scan(p); i != SS_NOTFOUND) model[i] = nullptr;
      model.push_back(p);
    } else if (op < 65) {
      IMObject* p = pick(g);
      const uint32_t i = scan(p);
      ASSERT_EQ(s->SSRemove(p), i != SS_NOTFOUND) << step;
      if (i != SS_NOTFOUND) model[i] = nullptr;
    } else if (op < 85) {
      IMObject *o = pick(g), *n = pick(g);
      const uint32_t i = scan(o);
      ASSERT_EQ(s->SSReplace(o, n), i != SS_NOTFOUND) << step;
      if (i != SS_NOTFOUND) model[i] = n;
    } else if (op < 92) {
      if (writeThrough && !model.empty()) {
        const auto i = static_cast<uint32_t>(g() % model.size());
        model[i] = s->SSItems()[i] = pick(g);
      }
    } else if (op < 99) {
      uint32_t list[4] = {3, 0, 0, 0};
      for (int k = 1; k <= 3; ++k) {
        list[k] = g() % (kObjs + 1);  // 0 is an emptied entry
        model.push_back(list[k] ? &pool[list[k] - 1] : nullptr);
      }
      CBDScan ids(reinterpret_cast<const uint8_t*>(list), sizeof list);
      ASSERT_TRUE(s->SSLoadIdsScan(&ids, doc.get()));
      ASSERT_TRUE(ids.AtEnd());
    } else {
      s->SSClear();
      model.clear();
    }
    ASSERT_EQ(s->SSCount(), model.size());
    // Every member, null, and a spread of the others.
    for (IMObject* p : model) ASSERT_EQ(s->SSIndexOf(p), scan(p)) << "step " << step;
    for (int k = 0; k <= kObjs; k += 1 + kObjs / 8) {
      IMObject* p = k == kObjs ? nullptr : &pool[k];
      ASSERT_EQ(s->SSIndexOf(p), scan(p)) << "step " << step << " object " << k;
    }
  }
  ASSERT_TRUE(std::equal(model.begin(), model.end(), s->SSItems()));
}

INSTANTIATE_TEST_SUITE_P(Pools, SelSetRandom,
                         ::testing::Combine(::testing::Values(6, 300), ::testing::Bool()));

// Once the block the entries were handed out in has moved, the set indexes
// its entries again, those written through the array included.
TEST(SelSet, EntriesWrittenThroughTheArrayCountAfterTheSetGrows) {
  std::deque<Probe> objs(SS_GROWSTEP + 2);
  Set s(MakeSelSet(nullptr));
  for (uint32_t i = 0; i < SS_GROWSTEP; ++i) ASSERT_TRUE(s->SSAdd(&objs[i]));
  IMObject** items = s->SSItems();
  items[5] = &objs[SS_GROWSTEP];
  items[700] = nullptr;
  EXPECT_EQ(s->SSIndexOf(&objs[SS_GROWSTEP]), 5u);
  EXPECT_EQ(s->SSIndexOf(&objs[5]), SS_NOTFOUND);
  ASSERT_TRUE(s->SSAdd(&objs[SS_GROWSTEP + 1]));  // the block grows
  EXPECT_EQ(s->SSIndexOf(&objs[SS_GROWSTEP]), 5u);
  EXPECT_EQ(s->SSIndexOf(&objs[5]), SS_NOTFOUND);
  EXPECT_EQ(s->SSIndexOf(nullptr), 700u);
  EXPECT_EQ(s->SSIndexOf(&objs[SS_GROWSTEP + 1]), SS_GROWSTEP);
  EXPECT_TRUE(s->SSRemove(&objs[SS_GROWSTEP]));
  EXPECT_EQ(s->SSIndexOf(nullptr), 5u);
  EXPECT_TRUE(s->SSAdd(&objs[0]));  // empties entry 0, appends
  EXPECT_EQ(s->SSIndexOf(&objs[0]), SS_GROWSTEP + 1);
  EXPECT_EQ(s->SSIndexOf(nullptr), 0u);
}

// The array is for reading; still, an emptied entry filled in through it
// must not be answered as emptied.
TEST(SelSet, AnEmptiedEntryFilledThroughTheArrayIsNotAnsweredStale) {
  Probe a, b, c;
  Set s(MakeSelSet(nullptr));
  s->SSAdd(&a);
  s->SSAdd(&b);
  s->SSRemove(&a);
  s->SSItems()[0] = &c;
  EXPECT_EQ(s->SSIndexOf(nullptr), SS_NOTFOUND);
  EXPECT_FALSE(s->SSRemove(nullptr));
  EXPECT_EQ(s->SSIndexOf(&c), 0u);
  EXPECT_TRUE(s->SSRemove(&c));
  EXPECT_EQ(s->SSIndexOf(nullptr), 0u);
}

TEST(SelSet, GrowsInStepsOf1024AndAFailedGrowthChangesNothing) {
  std::deque<Probe> objs(2049);
  Set s(MakeSelSet(nullptr));
  {
    NoMemory none;
    for (int i = 0; i < 1024; ++i) ASSERT_TRUE(s->SSAdd(&objs[i]));
    // The 1025th entry needs the block to grow.
    EXPECT_FALSE(s->SSAdd(&objs[1024]));
    EXPECT_FALSE(s->SSAdd(&objs[0]));  // not even emptied
  }
  EXPECT_EQ(s->SSCount(), 1024u);
  EXPECT_EQ(s->SSIndexOf(&objs[0]), 0u);
  ASSERT_TRUE(s->SSAdd(&objs[1024]));
  {
    NoMemory none;
    for (int i = 1025; i < 2048; ++i) ASSERT_TRUE(s->SSAdd(&objs[i]));  // room for 2048
    EXPECT_FALSE(s->SSAdd(&objs[2048]));
    uint32_t ids[3] = {2, 0, 0};
    EXPECT_EQ(LoadIds(s.get(), ids, 3, &objs[0]), nullptr);
  }
  EXPECT_EQ(s->SSCount(), 2048u);
  EXPECT_EQ(s->SSIndexOf(&objs[2047]), 2047u);
}

TEST(SelSet, MakingFailsCleanlyWithoutMemory) {
  NoMemory none;
  EXPECT_EQ(MakeSelSet(nullptr), nullptr);
}

// Stored id lists.
struct IdsCase {
  const char* name;
  std::vector<uint32_t> members;  // ids added in order; 0 adds then removes a probe
  std::vector<uint32_t> saved;
};

const IdsCase kIds[] = {
    {"Empty", {}, {0}},
    {"Members", {7, 3, 9}, {3, 7, 3, 9}},
    {"EmptiedEntry", {7, 0, 9}, {3, 7, 0, 9}},
    {"ReaddedMember", {7, 9, 7}, {3, 0, 9, 7}},
};

class SelSetIds : public ::testing::TestWithParam<IdsCase> {};

TEST_P(SelSetIds, SaveWritesIdsAndLoadRestoresTheEntries) {
  const IdsCase& c = GetParam();
  std::deque<Probe> objs;
  MRef<IIndex> doc(MakeIndex(16, 16));
  Set s(MakeSelSet(nullptr));
  for (uint32_t id : c.members) {
    auto* p = id ? static_cast<Probe*>(doc->IdxGet(id)) : nullptr;
    if (!p) {
      p = &objs.emplace_back(id);
      if (id) doc->IdxSet(id, p);
    }
    s->SSAdd(p);
    if (!id) s->SSRemove(p);
  }
  EXPECT_EQ(s->SSPackedSize(), (c.members.size() + 1) * 4);
  const std::vector<uint32_t> saved = SavedIds(s.get());
  EXPECT_EQ(saved, c.saved);

  // Read back into a fresh set against the same document.
  Set t(MakeSelSet(nullptr));
  EXPECT_EQ(LoadIds(t.get(), saved.data(), saved.size(), doc.get()), saved.data() + saved.size());
  ASSERT_EQ(t->SSCount(), s->SSCount());
  for (uint32_t i = 0; i < s->SSCount(); ++i) EXPECT_EQ(t->SSItems()[i], s->SSItems()[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, SelSetIds, ::testing::ValuesIn(kIds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SelSet, LoadIdsResolvesThroughTheOwnerAndRefusesBadArguments) {
  Probe a(5);
  MRef<IIndex> doc(MakeIndex(16, 16));
  doc->IdxSet(5, &a);
  Set s(MakeSelSet(nullptr));
  uint32_t ids[4] = {3, 5, 6, 0};  // 6 is no object of the document
  EXPECT_EQ(LoadIds(s.get(), ids, 4, doc.get()), ids + 4);
  ASSERT_EQ(s->SSCount(), 3u);
  EXPECT_EQ(s->SSItems()[0], &a);
  EXPECT_EQ(s->SSItems()[1], nullptr);
  EXPECT_EQ(s->SSItems()[2], nullptr);
  EXPECT_EQ(LoadIds(s.get(), ids, 4, nullptr), nullptr);
  EXPECT_EQ(LoadIds(s.get(), nullptr, 0, doc.get()), nullptr);
  EXPECT_EQ(s->Msg(MSG_SSLoadIds, 0), nullptr);
  // The bare form does not tell where its list ends, so it reads nothing,
  // whatever the count promises.
  for (uint32_t count : {1u, 100u}) {
    const uint32_t list[2] = {count, 5};
    MSGS_SSLoadIds bare{list, doc.get()};
    EXPECT_EQ(s->Msg(MSG_SSLoadIds, MpPtr(&bare)), nullptr) << count;
  }
  EXPECT_EQ(s->SSCount(), 3u);
  uint32_t huge[1] = {0xFFFFFFFF};  // more than a set can ever hold
  EXPECT_EQ(LoadIds(s.get(), huge, 1, doc.get()), nullptr);
  EXPECT_EQ(s->SSCount(), 3u);
  EXPECT_EQ(s->SSSaveIds(nullptr), nullptr);
}

// Outside id lists come through the scanner, which knows where the block
// ends: a count that promises more ids than the block holds reads nothing.
TEST(SelSet, LoadIdsThroughAScannerReadsOnlyWhatTheBlockHolds) {
  Probe a(5), b(6);
  MRef<IIndex> doc(MakeIndex(16, 16));
  doc->IdxSet(5, &a);
  doc->IdxSet(6, &b);
  const std::vector<uint32_t> two = {2, 5, 6, 1, 6};  // two lists back to back
  Set s(MakeSelSet(nullptr));
  CBDScan scan(reinterpret_cast<const uint8_t*>(two.data()), two.size() * 4);
  ASSERT_TRUE(s->SSLoadIdsScan(&scan, doc.get()));
  ASSERT_TRUE(s->SSLoadIdsScan(&scan, doc.get()));
  EXPECT_TRUE(scan.AtEnd());
  EXPECT_FALSE(scan.Failed());
  ASSERT_EQ(s->SSCount(), 3u);
  EXPECT_EQ(s->SSItems()[0], &a);
  EXPECT_EQ(s->SSItems()[2], &b);

  struct Case {
    const char* name;
    std::vector<uint32_t> words;
    size_t bytes;  // of the words, the block the scanner sees
  } const cases[] = {
      {"count says 1000, block holds 2", {1000, 5, 6}, 12},
      {"last id cut short", {2, 5, 6}, 11},
      {"count cut short", {1}, 3},
      {"empty block", {}, 0},
      {"more than a set can hold", {0xFFFFFFFF, 5}, 8},
  };
  for (const auto& c : cases) {
    CBDScan bad(reinterpret_cast<const uint8_t*>(c.words.data()), c.bytes);
    EXPECT_FALSE(s->SSLoadIdsScan(&bad, doc.get())) << c.name;
    EXPECT_TRUE(bad.Failed()) << c.name;
    EXPECT_EQ(bad.Offset(), 0u) << c.name;
    EXPECT_EQ(s->SSCount(), 3u) << c.name;
  }
  CBDScan noOwner(reinterpret_cast<const uint8_t*>(two.data()), 12);
  EXPECT_FALSE(s->SSLoadIdsScan(&noOwner, nullptr));
  EXPECT_FALSE(s->SSLoadIdsScan(nullptr, doc.get()));
  EXPECT_EQ(s->SSCount(), 3u);
}

TEST(SelSet, NextWalksEntriesUntilRestart) {
  Probe a, b;
  Set s(MakeSelSet(nullptr));
  s->SSAdd(&a);
  s->SSAdd(&b);
  s->SSRemove(&a);
  EXPECT_EQ(s->SSNext(), nullptr);  // the emptied entry
  EXPECT_EQ(s->SSNext(), &b);
  EXPECT_EQ(s->SSNext(), nullptr);
  EXPECT_EQ(s->SSNext(), nullptr);
  s->SSRestart();
  EXPECT_EQ(s->SSNext(), nullptr);
  EXPECT_EQ(s->SSNext(), &b);
  // A cleared set has nothing left at any cursor.
  s->SSClear();
  EXPECT_EQ(s->SSNext(), nullptr);
}

// Messages to the members: emptied entries are passed over.
struct MemberMsgCase {
  const char* name;
  MSGID msg;
  MPPTR arg;
  MSGID sent;
  MPPTR sentArg;
};

const MemberMsgCase kMemberMsgs[] = {
    {"SendAll", MSG_SSSendAll, 0x7777, 0x7777, 0x7777}, {"Hide", MSG_SSHide, 0, MSG_DbSetVisible, 0},
    {"Show", MSG_SSShow, 0, MSG_DbSetVisible, 1},       {"Erase", MSG_SSErase, 0, MSG_DbSetErased, 1},
    {"Unerase", MSG_SSUnerase, 0, MSG_DbSetErased, 0},
};

class SelSetMemberMsgs : public ::testing::TestWithParam<MemberMsgCase> {};

TEST_P(SelSetMemberMsgs, ReachEveryMemberOnce) {
  const MemberMsgCase& c = GetParam();
  Probe a, b, gone;
  Set s(MakeSelSet(nullptr));
  s->SSAdd(&a);
  s->SSAdd(&gone);
  s->SSAdd(&b);
  s->SSRemove(&gone);
  EXPECT_EQ(s->Msg(c.msg, c.arg), nullptr);
  const std::vector<std::pair<MSGID, MPPTR>> want{{c.sent, c.sentArg}};
  EXPECT_EQ(a.m_calls, want);
  EXPECT_EQ(b.m_calls, want);
  EXPECT_TRUE(gone.m_calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SelSetMemberMsgs, ::testing::ValuesIn(kMemberMsgs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SelSet, ApplySendsTheTargetEachMember) {
  Probe a, b, gone, target;
  Set s(MakeSelSet(nullptr));
  s->SSAdd(&a);
  s->SSAdd(&gone);
  s->SSAdd(&b);
  s->SSRemove(&gone);
  s->SSApply(&target, 0x7001);
  const std::vector<std::pair<MSGID, MPPTR>> want{{0x7001, MpPtr(&a)}, {0x7001, MpPtr(&b)}};
  EXPECT_EQ(target.m_calls, want);
  EXPECT_TRUE(a.m_calls.empty());
  s->SSApply(nullptr, 0x7001);  // no target: nothing to do
  EXPECT_EQ(s->Msg(MSG_SSApply, 0), nullptr);
}

// Fills a set itself with two objects of its own.
class Filler : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_SSFillFrom) return IM_RTN_IGNORED;
    auto* s = MPARMPTR(ISelSet*);
    s->SSAdd(&m_parts[0]);
    s->SSAdd(&m_parts[1]);
    return RtnBool(true);
  }
  Probe m_parts[2];
};

TEST(SelSet, MakingFromAnObject) {
  Probe plain;
  Filler filler;
  Set s1(MakeSelSet(nullptr, &plain));
  ASSERT_EQ(s1->SSCount(), 1u);
  EXPECT_EQ(s1->SSItems()[0], &plain);
  ASSERT_EQ(plain.m_calls.size(), 1u);
  EXPECT_EQ(plain.m_calls[0].first, MSG_SSFillFrom);
  EXPECT_EQ(plain.m_calls[0].second, MpPtr(s1.get()));

  Set s2(MakeSelSet(nullptr, &filler));
  ASSERT_EQ(s2->SSCount(), 2u);
  EXPECT_EQ(s2->SSItems()[0], &filler.m_parts[0]);
  EXPECT_EQ(s2->SSItems()[1], &filler.m_parts[1]);

  Set s3(MakeSelSet(nullptr, nullptr));
  EXPECT_EQ(s3->SSCount(), 0u);
}

// Filling from lists of database objects.
using objtest::Ent;

class SelSetLists : public objtest::DbListTest {
 protected:
  void SetUp() override {
    DbListTest::SetUp();
    for (uint32_t id = 1; id <= 5; ++id) e[id] = new Ent(L, id);
  }
  std::vector<uint32_t> Ids(ISelSet* s) {
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < s->SSCount(); ++i) v.push_back(static_cast<IDbObject*>(s->SSItems()[i])->DbId());
    return v;
  }
  Ent* e[6] = {};
};

TEST_F(SelSetLists, AddSelectedTakesSelectedObjectsAndClearsTheirFlag) {
  e[2]->DbSetSelected(true);
  e[4]->DbSetSelected(true);
  e[5]->DbSetSelected(true);
  Set s(MakeSelSet(nullptr));
  s->SSAdd(e[4]);
  EXPECT_TRUE(s->SSAddSelected(L->DbGetEnum()));
  EXPECT_EQ(Ids(s.get()), (std::vector<uint32_t>{4, 2, 4, 5}));  // no duplicate test
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(e[i]->DbIsSelected()) << i;
  EXPECT_EQ(s->SSIndexOf(e[4]), 0u);
  EXPECT_TRUE(s->SSRemove(e[4]));
  EXPECT_EQ(s->SSIndexOf(e[4]), 2u);
  EXPECT_FALSE(s->SSAddSelected(nullptr));
}

TEST_F(SelSetLists, AddSelectedStopsWhenTheSetCannotGrow) {
  std::deque<Probe> fill(1023);
  Set s(MakeSelSet(nullptr));
  for (Probe& p : fill) s->SSAdd(&p);
  for (int i = 1; i <= 3; ++i) e[i]->DbSetSelected(true);
  IDbEnumObj* en = L->DbGetEnum();
  {
    NoMemory none;
    EXPECT_FALSE(s->SSAddSelected(en));  // the enumerator is released all the same
  }
  EXPECT_EQ(s->SSCount(), 1024u);
  EXPECT_FALSE(e[1]->DbIsSelected());
  EXPECT_TRUE(e[2]->DbIsSelected());
}

TEST_F(SelSetLists, AddAllTakesThePlugInList) {
  IDbList* xp = GPObj<IDbList>(hXPList);
  new Ent(xp, 4096);
  new Ent(xp, 4101);
  Set s(MakeSelSet(nullptr));
  EXPECT_FALSE(s->Msg(MSG_SSAddAll, 0));
  EXPECT_EQ(s->SSCount(), 0u);
  EXPECT_TRUE(s->SSAddAll());
  EXPECT_EQ(Ids(s.get()), (std::vector<uint32_t>{4096, 4101}));
}

TEST_F(SelSetLists, FlagMessagesReachDatabaseObjects) {
  Set s(MakeSelSet(nullptr));
  s->SSAdd(e[1]);
  s->SSAdd(e[3]);
  s->SSShow();
  s->SSErase();
  EXPECT_TRUE(e[1]->DbIsVisible());
  EXPECT_TRUE(e[3]->DbIsErased());
  EXPECT_FALSE(e[2]->DbIsErased());
  s->SSHide();
  s->SSUnerase();
  EXPECT_FALSE(e[3]->DbIsVisible());
  EXPECT_FALSE(e[3]->DbIsErased());
}

}  // namespace

}  // namespace sel_set_test
