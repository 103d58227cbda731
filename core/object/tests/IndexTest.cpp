// The integer index: growth, slot edits and the queued notices to watchers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "object/IndexImpl.h"
#include "object/StrAllocImpl.h"
#include "tarnc.h"

namespace index_test {

namespace {

using Index = MRef<IIndex>;

// Gives the tests the size and grow step, which they read from the implementation's members.
CIndex* Impl(IIndex* x) { return static_cast<CIndex*>(x); }

// Stands in the main queue's slot: keeps each post with a copy of its bytes
// and delivers them when asked, as the queue does later on its own thread.
class FakeQueue : public IMObject {
 public:
  struct Post {
    IMObject* target;
    uint32_t msg;
    std::vector<uint8_t> data;
  };
  FakeQueue() {
    m_pSaved = pgp[hMsgQueue];
    pgp[hMsgQueue] = this;
  }
  ~FakeQueue() override { pgp[hMsgQueue] = m_pSaved; }
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_MQPost) return IM_RTN_IGNORED;
    // The fields must lie as in the record that is sent with the post, since the pointer is simply
    // read as this type.
    struct Rec {
      IMObject* target;
      uint32_t msg;
      uint32_t size;
      void* arg;
    };
    auto* r = MPARMPTR(const Rec*);
    auto* b = static_cast<const uint8_t*>(r->arg);
    // The bytes are copied at once, because the sender's record need not outlive the call.
    m_posts.push_back({r->target, r->msg, std::vector<uint8_t>(b, b + r->size)});
    return IM_RTN_NOTHING;
  }
  void Deliver() {
    // The list is taken over first, so a post made during delivery lands in the emptied member and
    // does not upset this loop.
    auto posts = std::move(m_posts);
    m_posts.clear();
    for (auto& p : posts) p.target->Msg(p.msg, MpPtr(p.data.data()));
  }
  std::vector<Post> m_posts;

 private:
  IMObject* m_pSaved;
};

// A watcher that writes down every notice it receives.
class Watcher : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_IdxChanged) m_seen.push_back(*MPARMPTR(const MSGS_IdxChanged*));
    return IM_RTN_NOTHING;
  }
  std::vector<MSGS_IdxChanged> m_seen;
};

// Lets allocations fail for the length of a scope, after the given number of successes. The
// destructor turns it off, also when a failed assertion leaves the test early.
struct NoMemory {
  explicit NoMemory(int32_t after = 0) { StrMemFailAfter(after); }
  ~NoMemory() { StrMemFailAfter(-1); }
};

int A, B, C, D;  // their addresses are the stored objects

// A copy of the table as it is now, so a later growth cannot change what was read.
std::vector<void*> Slots(IIndex* x) {
  return std::vector<void*>(x->IdxTable(), x->IdxTable() + Impl(x)->m_nSize);
}

TEST(Index, MakeGivesEmptySlots) {
  Index x(MakeIndex(4, 8));
  ASSERT_TRUE(x);
  EXPECT_TRUE(x->IdxIsIndex());
  EXPECT_EQ(Slots(x.get()), std::vector<void*>(4, nullptr));
  // An empty slot and one past the end both answer null, so the answer does not tell them apart.
  EXPECT_EQ(x->IdxGet(3), nullptr);
  EXPECT_EQ(x->IdxGet(4), nullptr);
  EXPECT_EQ(x->IdxGet(IDX_NOSLOT), nullptr);
  EXPECT_EQ(x->Msg(MSG_IdxChanged, 0), nullptr);
  EXPECT_EQ(x->ObjCopy(), nullptr);
}

// A slot that fits leaves the size alone. For slot 63 and step 64 the sum is 63 + 64 + 1 = 128, or
// two steps, so the table gets 128 slots although 64 would hold it. Slot 16 gives 81 / 64, one
// step, and 64 slots.
TEST(Index, SetGrowsTheTableInWholeStepsAbove) {
  struct Case {
    uint32_t size, grow, slot;
    bool answer;
    uint32_t sizeAfter;
  } cases[] = {
      {16, 64, 15, true, 16},           // fits
      {16, 64, 16, true, 64},           // first slot past the end
      {16, 64, 20, true, 64},           //
      {16, 64, 63, true, 128},          // grow x floor((s + grow + 1) / grow)
      {16, 64, 100, true, 128},         //
      {0, 1, 5, true, 7},               //
      {0, 0, 5, true, 7},               // a grow step of 0 is taken as 1
      {16, 64, IDX_NOSLOT, false, 16},  // never a slot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    Index x(MakeIndex(c.size, c.grow));
    EXPECT_EQ(x->IdxSet(c.slot, &A), c.answer);
    EXPECT_EQ(Impl(x.get())->m_nSize, c.sizeAfter);
    EXPECT_EQ(x->IdxGet(c.slot), c.answer ? &A : nullptr);
    uint32_t others = 0;
    // Any other slot that is not null would mean that growth left the added part uncleared.
    for (uint32_t s = 0; s < c.sizeAfter; ++s) others += s != c.slot && x->IdxGet(s) != nullptr;
    EXPECT_EQ(others, 0u);
  }
}

// Slot 0xFFFFFF00 with step 64 still fits into 32 bits and gives 0xFFFFFF40. For 0xFFFFFFF0 the
// sum passes 32 bits, so the size is held at 0xFFFFFFFF and does not wrap to a small number.
TEST(Index, GrowthNearTheTopSlotDoesNotWrap) {
  struct Case {
    uint32_t slot, grow, size;
  } cases[] = {
      {20, 64, 64},
      {63, 64, 128},
      {0xFFFFFF00, 64, 0xFFFFFF40},
      {0xFFFFFFF0, 64, 0xFFFFFFFF},
      {0xFFFFFFFE, 1, 0xFFFFFFFF},
      {0xFFFFFFFE, 0x80000000, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CIndex::GrowSize(c.slot, c.grow), c.size) << c.slot;
    // The size must exceed the slot, or the write that follows the growth would land outside the
    // table.
    EXPECT_GT(CIndex::GrowSize(c.slot, c.grow), c.slot);
  }
}

TEST(Index, GrowthThatFailsLeavesTheTable) {
  Index x(MakeIndex(2, 2));
  ASSERT_TRUE(x->IdxSet(1, &A));
  {
    NoMemory none;
    EXPECT_FALSE(x->IdxSet(10, &B));
    // This slot asks for the largest possible table, and the refusal must be as harmless to the
    // old one as that of the small request.
    EXPECT_FALSE(x->IdxSet(0xFFFFFFF0, &B));
    EXPECT_FALSE(x->IdxAdd(10, &B));
    EXPECT_EQ(x->IdxDup(), nullptr);
  }
  EXPECT_EQ(Slots(x.get()), (std::vector<void*>{nullptr, &A}));
  // The first guard ended with its block, so making an index needs another one.
  NoMemory none;
  EXPECT_EQ(MakeIndex(2, 2), nullptr);
}

TEST(Index, AddReplaceAndSetOnEmptyAndOccupiedSlots) {
  struct Case {
    const char* name;
    MSGID id;
    uint32_t slot;
    bool answer;
    void* after;  // the slot's content afterwards
  } cases[] = {
      {"add to empty", MSG_IdxAdd, 0, true, &B},
      {"add to occupied keeps the old", MSG_IdxAdd, 1, false, &A},
      {"add past the end grows", MSG_IdxAdd, 9, true, &B},
      {"add to no slot", MSG_IdxAdd, IDX_NOSLOT, false, nullptr},
      {"replace occupied", MSG_IdxReplace, 1, true, &B},
      {"replace empty stores nothing", MSG_IdxReplace, 0, false, nullptr},
      {"replace past the end", MSG_IdxReplace, 9, false, nullptr},
      {"replace no slot answers 1", MSG_IdxReplace, IDX_NOSLOT, true, nullptr},
      {"set occupied", MSG_IdxSet, 1, true, &B},
      {"set empty", MSG_IdxSet, 0, true, &B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Index x(MakeIndex(4, 4));
    x->IdxSet(1, &A);
    // One record serves all three messages, so the cases differ only in id and slot. Slot 1 holds
    // A beforehand and the others are empty.
    MSGS_IdxSet r{c.slot, &B};
    EXPECT_EQ(AsBool(x->Msg(c.id, MpPtr(&r))), c.answer);
    EXPECT_EQ(x->IdxGet(c.slot), c.after);
  }
}

TEST(Index, FindAnswersTheFirstSlotAndZeroWhenAbsent) {
  Index x(MakeIndex(4, 4));
  x->IdxSet(0, &A);
  x->IdxSet(2, &B);
  x->IdxSet(3, &B);
  EXPECT_EQ(x->IdxFind(&A), 0u);
  EXPECT_EQ(x->IdxFind(&B), 2u);
  // Absent looks the same as found in slot 0, so a caller that gets 0 has to check what the slot
  // holds. Searching for null finds the first empty slot, here 1.
  EXPECT_EQ(x->IdxFind(&C), 0u);
  EXPECT_EQ(x->IdxFind(nullptr), 1u);
}

// Deleting closes the gap and leaves null at the end, but only the deleted slot is reported.
// Moving 3 to 1 changes slots 1 to 3 and reports 1 and 2; moving 0 to 2 changes 0 to 2 and reports
// 0 and 1. A swap reports both its slots, and a request that changes nothing reports none.
TEST(Index, DeleteMoveAndSwapReorderAndNotifyTheirSlots) {
  struct Case {
    const char* name;
    MSGID id;
    uint32_t a, b;
    bool answer;
    std::vector<void*> after;
    std::vector<uint32_t> notified;
  } cases[] = {
      {"delete 1", MSG_IdxDelete, 1, 0, false, {&A, &C, &D, nullptr}, {1}},
      {"delete last", MSG_IdxDelete, 3, 0, false, {&A, &B, &C, nullptr}, {3}},
      {"delete past the end", MSG_IdxDelete, 4, 0, false, {&A, &B, &C, &D}, {}},
      {"move 3 to 1", MSG_IdxMove, 3, 1, true, {&A, &D, &B, &C}, {1, 2}},
      {"move 0 to 2", MSG_IdxMove, 0, 2, true, {&B, &C, &A, &D}, {0, 1}},
      {"move to itself", MSG_IdxMove, 2, 2, true, {&A, &B, &C, &D}, {}},
      {"move from past the end", MSG_IdxMove, 4, 0, false, {&A, &B, &C, &D}, {}},
      {"move to past the end", MSG_IdxMove, 0, 4, false, {&A, &B, &C, &D}, {}},
      {"swap 0 and 3", MSG_IdxSwap, 0, 3, true, {&D, &B, &C, &A}, {0, 3}},
      {"swap past the end", MSG_IdxSwap, 0, 4, false, {&A, &B, &C, &D}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeQueue q;
    Watcher w;
    Index x(MakeIndex(4, 4));
    void* objs[] = {&A, &B, &C, &D};
    for (uint32_t s = 0; s < 4; ++s) {
      x->IdxSet(s, objs[s]);
      x->IdxWatch(&w, s, IDX_EVT_SET | IDX_EVT_DELETE);
    }
    // Filling the slots is not part of the case, so whatever it posted is dropped.
    q.m_posts.clear();
    MSGS_IdxMove r{c.a, c.b};  // the same layout as the swap record
    // A delete takes the slot number itself as its parameter, the other two a pointer to a record.
    void* answer = c.id == MSG_IdxDelete ? x->Msg(c.id, c.a) : x->Msg(c.id, MpPtr(&r));
    EXPECT_EQ(AsBool(answer), c.answer);
    EXPECT_EQ(Slots(x.get()), c.after);
    q.Deliver();
    std::vector<uint32_t> notified;
    for (auto& n : w.m_seen) notified.push_back(n.slot);
    EXPECT_EQ(notified, c.notified);
  }
}

TEST(Index, WatchersHearOnlyTheirEventsAndOnlyAfterTheChange) {
  FakeQueue q;
  Watcher w;
  Index x(MakeIndex(4, 4));
  EXPECT_TRUE(x->IdxWatch(&w, 2, IDX_EVT_REPLACE));
  // The refused call does not widen the first mask either: the IdxSet on slot 2 that follows posts
  // nothing.
  EXPECT_FALSE(x->IdxWatch(&w, 2, IDX_EVT_SET));  // one entry per watcher and slot
  x->IdxSet(2, &A);
  x->IdxAdd(3, &A);
  EXPECT_TRUE(q.m_posts.empty());
  x->IdxReplace(2, &B);
  ASSERT_EQ(q.m_posts.size(), 1u);
  EXPECT_TRUE(w.m_seen.empty());  // queued, not sent
  EXPECT_EQ(q.m_posts[0].target, &w);
  EXPECT_EQ(q.m_posts[0].msg, MSG_IdxChanged);
  // The notice is two 32-bit numbers, the slot and the event.
  ASSERT_EQ(q.m_posts[0].data.size(), 8u);
  q.Deliver();
  ASSERT_EQ(w.m_seen.size(), 1u);
  EXPECT_EQ(w.m_seen[0].slot, 2u);
  EXPECT_EQ(w.m_seen[0].mask, IDX_EVT_REPLACE);
  // Unwatched, the slot is silent; other slots never spoke.
  x->IdxUnwatch(&w, 2);
  x->IdxReplace(2, &C);
  // A second removal finds no entry and does nothing.
  x->IdxUnwatch(&w, 2);
  EXPECT_TRUE(q.m_posts.empty());
  // The same pair that was refused above is accepted now, so the old entry is really gone.
  EXPECT_TRUE(x->IdxWatch(&w, 2, IDX_EVT_SET));
}

TEST(Index, WithoutAMainQueueChangesHappenSilently) {
  IMObject* saved = pgp[hMsgQueue];
  pgp[hMsgQueue] = nullptr;
  Watcher w;
  Index x(MakeIndex(2, 2));
  x->IdxWatch(&w, 0, 7);
  EXPECT_TRUE(x->IdxSet(0, &A));
  EXPECT_TRUE(x->IdxReplace(0, &B));
  EXPECT_EQ(x->IdxGet(0), &B);
  pgp[hMsgQueue] = saved;
}

TEST(Index, ResetEmptiesToTheGrowStepWithoutNotice) {
  FakeQueue q;
  Watcher w;
  Index x(MakeIndex(3, 5));
  // Slot 20 with step 5 gives 26 / 5, five steps, so the table has grown from 3 to 25 slots before
  // the reset.
  x->IdxSet(20, &A);
  x->IdxWatch(&w, 0, 7);
  x->IdxSet(0, &B);
  q.m_posts.clear();
  x->IdxReset();
  // The table goes back to the grow step of 5 and not to the 3 slots it was made with.
  EXPECT_EQ(Slots(x.get()), std::vector<void*>(5, nullptr));
  EXPECT_TRUE(q.m_posts.empty());
}

TEST(Index, DupCopiesSlotsAndWatchersAndStandsAlone) {
  FakeQueue q;
  Watcher w;
  Index x(MakeIndex(3, 5));
  x->IdxSet(0, &A);
  x->IdxSet(2, &B);
  x->IdxWatch(&w, 1, IDX_EVT_SET);
  Index y(x->IdxDup());
  ASSERT_TRUE(y);
  EXPECT_EQ(Slots(y.get()), Slots(x.get()));
  EXPECT_EQ(Impl(y.get())->m_nGrow, 5u);
  q.m_posts.clear();
  // The copied watcher hears of the change in the copy, while the slot of the original stays
  // empty.
  y->IdxSet(1, &C);
  EXPECT_EQ(x->IdxGet(1), nullptr);
  ASSERT_EQ(q.m_posts.size(), 1u);
  EXPECT_EQ(q.m_posts[0].target, &w);
}

TEST(Index, SendMsgReachesTheSlotsObject) {
  Watcher w;
  Index x(MakeIndex(2, 2));
  x->IdxSet(1, &w);
  MSGS_IdxChanged data{7, 9};
  // The message goes straight to the object in the slot, without the queue and with the caller's
  // record as it is.
  EXPECT_EQ(x->IdxSendMsg(1, MSG_IdxChanged, &data), nullptr);
  ASSERT_EQ(w.m_seen.size(), 1u);
  EXPECT_EQ(w.m_seen[0].slot, 7u);
  // An empty slot and one past the end both answer null, and no object is called.
  EXPECT_EQ(x->IdxSendMsg(0, MSG_IdxChanged, &data), nullptr);
  EXPECT_EQ(x->IdxSendMsg(5, MSG_IdxChanged, &data), nullptr);
  EXPECT_EQ(w.m_seen.size(), 1u);
}

}  // namespace

}  // namespace index_test
