/*
 * Checks doubly linked lists used through ILList: a head, the items it holds, and sub-lists that
 * hang from an item. Tests build a list with Ring and compare it as a string of digits, read
 * forwards by Items and backwards by ItemsBack, so both link directions are checked. An item
 * handed to a list passes its reference along, and an item taken out belongs to the caller again,
 * which is why such results go into an MRef or are released by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnc.h"

namespace l_list_test {

namespace {

// Each value equals its index, so an item's object reads back as the digit that chose it. Single
// digits keep the joined strings unambiguous.
int g_vals[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// An item that counts its destruction.
class Node : public CLList {
 public:
  // The object is a static int, so a test that calls DeleteAll must first put a heap object in its
  // place with SetObj.
  Node(int v, int* pDestroyed) : m_pDestroyed(pDestroyed) { SetObj(&g_vals[v]); }
  ~Node() override { ++*m_pDestroyed; }

 private:
  int* m_pDestroyed;
};

// The values of a ring's items, first to last.
std::string Items(ILList* pHead) {
  std::string s;
  // Next answers null after the last item instead of coming round to the head, and that ends the
  // loop.
  for (ILList* p = pHead->Next(); p; p = p->Next()) s += std::to_string(*static_cast<int*>(p->GetObj()));
  return s;
}

// The same, last to first.
std::string ItemsBack(ILList* pHead) {
  std::string s;
  for (ILList* p = pHead->Prior(); p; p = p->Prior()) s += std::to_string(*static_cast<int*>(p->GetObj()));
  return s;
}

// The values index g_vals and must lie between 0 and 9. The MRef holds the head, and the head
// holds the items.
MRef<ILList> Ring(const std::vector<int>& vals) {
  MRef<ILList> h(MakeLList());
  for (int v : vals) h->Append(MakeLLItem(&g_vals[v]));
  return h;
}

TEST(LList, EmptyAndSingleRings) {
  MRef<ILList> h(MakeLList());
  EXPECT_EQ(h->Next(), nullptr);
  EXPECT_EQ(h->Prior(), nullptr);
  EXPECT_EQ(h->Parent(), nullptr);
  MRef<ILList> lone(MakeLLItem(&g_vals[1]));
  EXPECT_EQ(lone->Next(), nullptr);
  EXPECT_EQ(lone->Prior(), nullptr);
  EXPECT_EQ(*static_cast<int*>(lone->GetObj()), 1);
  // detach gives up lone's reference without releasing it, so that the list alone holds the item.
  h->Append(lone.detach());
  ILList* only = h->Next();
  EXPECT_EQ(only->Next(), nullptr);
  EXPECT_EQ(only->Prior(), nullptr);
  EXPECT_EQ(only->Parent(), h.get());
}

TEST(LList, AppendPushPopPull) {
  MRef<ILList> h = Ring({2, 3});
  h->Push(MakeLLItem(&g_vals[1]));
  EXPECT_EQ(Items(h.get()), "123");
  EXPECT_EQ(ItemsBack(h.get()), "321");
  MRef<ILList> first(h->Pop());
  EXPECT_EQ(*static_cast<int*>(first->GetObj()), 1);
  EXPECT_EQ(first->Parent(), nullptr);
  EXPECT_EQ(Items(h.get()), "23");
  MRef<ILList> last(h->Pull());
  EXPECT_EQ(*static_cast<int*>(last->GetObj()), 3);
  EXPECT_EQ(Items(h.get()), "2");
  first.reset();  // ends without touching the ring
  last.reset();
  EXPECT_EQ(Items(h.get()), "2");
  MRef<ILList> e(MakeLList());
  EXPECT_EQ(e->Pop(), nullptr);
  EXPECT_EQ(e->Pull(), nullptr);
}

TEST(LList, HeadOnlyOperationsOnAnItemAndRemoveOnAHead) {
  MRef<ILList> h = Ring({1, 2});
  ILList* item = h->Next();
  MRef<ILList> other(MakeLLItem(&g_vals[5]));
  // A refused item stays with its caller, so other keeps its reference and get is right here, not
  // detach.
  EXPECT_FALSE(item->Append(other.get()));
  EXPECT_FALSE(item->Push(other.get()));
  EXPECT_EQ(item->Pop(), nullptr);
  EXPECT_EQ(item->Pull(), nullptr);
  EXPECT_FALSE(h->Remove());
  EXPECT_FALSE(h->Append(nullptr));
  EXPECT_TRUE(item->Remove());
  EXPECT_EQ(item->Parent(), nullptr);
  EXPECT_EQ(item->Next(), nullptr);
  EXPECT_EQ(Items(h.get()), "2");
  // Remove left the item's reference with the caller, and h no longer releases it.
  item->Release();
}

TEST(LList, AppendingAHeadMovesAllItsItems) {
  struct Case {
    std::vector<int> target;
    bool push;
    const char* want;
  } const cases[] = {
      {{}, false, "12"},
      {{7, 8}, false, "7812"},
      {{7, 8}, true, "1278"},
  };
  for (const auto& c : cases) {
    MRef<ILList> src = Ring({1, 2});
    MRef<ILList> dst = Ring(c.target);
    // The source head stays with src, and only its items move. Push keeps their order: 1 and 2
    // pushed onto 7 and 8 give 1278, not 2178.
    EXPECT_TRUE(c.push ? dst->Push(src.get()) : dst->Append(src.get()));
    EXPECT_EQ(Items(dst.get()), c.want);
    const std::string want = c.want;
    EXPECT_EQ(ItemsBack(dst.get()), std::string(want.rbegin(), want.rend()));
    EXPECT_EQ(src->Next(), nullptr);
    for (ILList* p = dst->Next(); p; p = p->Next()) EXPECT_EQ(p->Parent(), dst.get());
  }
}

TEST(LList, ItemsInsertedNextToItemsTakeTheirRing) {
  MRef<ILList> a = Ring({1, 3});
  MRef<ILList> b = Ring({5});
  ILList* one = a->Next();
  ILList* three = one->Next();
  ILList* five = b->Next();
  five->InsAfter(one);  // moves from b to a
  EXPECT_EQ(Items(a.get()), "153");
  EXPECT_EQ(Items(b.get()), "");
  EXPECT_EQ(five->Parent(), a.get());
  five->InsBefore(b.get());
  EXPECT_EQ(Items(b.get()), "5");
  EXPECT_EQ(Items(a.get()), "13");
  one->InsBefore(one);  // next to itself: nothing
  three->InsBefore(one);
  EXPECT_EQ(Items(a.get()), "31");
}

TEST(LList, SubLists) {
  MRef<ILList> h = Ring({1});
  ILList* item = h->Next();
  EXPECT_EQ(item->GetSL(), nullptr);
  EXPECT_EQ(item->PopSL(), nullptr);
  EXPECT_EQ(item->PullSL(), nullptr);
  EXPECT_TRUE(item->AppendSL(MakeLLItem(&g_vals[2])));
  EXPECT_TRUE(item->PushSL(MakeLLItem(&g_vals[3])));
  EXPECT_TRUE(item->AppendSL(MakeLLItem(&g_vals[4])));
  ILList* sl = item->GetSL();
  ASSERT_NE(sl, nullptr);
  EXPECT_EQ(item->MakeSL(), sl);
  EXPECT_EQ(sl->Parent(), item);
  // Appending 2, pushing 3 and appending 4 gives 2, then 32, then 324.
  EXPECT_EQ(Items(sl), "324");
  MRef<ILList> popped(item->PopSL());
  EXPECT_EQ(*static_cast<int*>(popped->GetObj()), 3);
  MRef<ILList> pulled(item->PullSL());
  EXPECT_EQ(*static_cast<int*>(pulled->GetObj()), 4);
  item->DelSL();
  EXPECT_EQ(item->GetSL(), nullptr);
}

// The ring of h holds one, whose sub-list holds inner, so each insertion below would make a ring
// contain itself. All must leave both rings as they were.
TEST(LList, NothingGoesIntoARingItHolds) {
  MRef<ILList> h = Ring({1, 2});
  ILList* one = h->Next();
  one->AppendSL(MakeLLItem(&g_vals[3]));
  ILList* inner = one->GetSL()->Next();
  h->InsBefore(inner);  // the head's items into their own sub-list
  one->InsAfter(inner);
  one->GetSL()->Append(h.get());
  EXPECT_EQ(Items(h.get()), "12");
  EXPECT_EQ(Items(one->GetSL()), "3");
  h->InsAfter(one);  // among its own items
  EXPECT_EQ(Items(h.get()), "12");
}

TEST(LList, DeleteAllFreesObjectsSubListsAndNodes) {
  int destroyed = 0;
  ILList* h = MakeLList();
  auto* a = new Node(1, &destroyed);
  a->SetObj(new int(11));
  a->AppendSL(new Node(2, &destroyed));
  a->GetSL()->Next()->SetObj(new int(12));
  h->Append(a);
  h->Append(new Node(3, &destroyed));
  // Two nodes end here, a and its sub-item, while node 3 stays in h.
  a->DeleteAll();  // the item with its sub-list and object
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(Items(h), "3");
  h->Next()->SetObj(new int(13));
  h->DeleteAll();
  EXPECT_EQ(destroyed, 3);
}

TEST(LList, AHeadEndsOnlyItemsWithoutOtherHolders) {
  int destroyed = 0;
  ILList* h = MakeLList();
  auto* kept = new Node(1, &destroyed);
  h->Append(kept);
  h->Append(new Node(2, &destroyed));
  // With this second reference, the head's release unlinks the node but doesn't end it.
  kept->AddRef();
  h->Release();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(kept->Parent(), nullptr);
  EXPECT_EQ(kept->Next(), nullptr);
  kept->Release();
  EXPECT_EQ(destroyed, 2);
}

TEST(LList, MsgAnswersZero) {
  MRef<ILList> h = Ring({1});
  for (MSGID id : {MSGID{MSG_ObjCopy}, MSGID{MSG_ObjDType}, MSGID{MSG_DbNext}, MSGID{MSG_DbOType},
                   MSGID{MSG_StrClear}}) {
    EXPECT_EQ(h->Msg(id, 1), nullptr);
    EXPECT_EQ(h->Next()->Msg(id, 1), nullptr);
  }
}

}  // namespace

}  // namespace l_list_test
