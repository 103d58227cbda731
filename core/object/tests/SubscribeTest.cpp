/*
 * Checks a subscription list that passes messages on to the objects registered for an event, or
 * for all events through MSG_SubAll. Subscribers write each message they get into a shared log,
 * and the tests compare that log in order, so both who is reached and in what sequence are pinned.
 * A relayed event arrives wrapped in a notice carrying the event, the list's owner and an
 * argument, while a message sent straight to the list arrives under its own id. Further tests
 * cover freed entries, duplicates, changes made while a relay is running, and bad arguments.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tarnc.h"

namespace subscribe_test {

namespace {

using List = MRef<ISubscribe>;
using Log = std::vector<std::string>;

constexpr MSGID kEvtA = 0x1901, kEvtB = 0x1902, kEvtC = 0x1903;

// Notes what it receives as "name id" or, for a notice, "name notice event
// owner-set arg".
class Subscriber : public IMObject {
 public:
  Subscriber(const char* name, Log* log) : m_name(name), m_log(log) {}
  void* Msg(MSGDISPATCH) override {
    std::string s = m_name + " " + std::to_string(idMsg);
    if (idMsg == MSG_SubNotice) {
      const auto* n = MPARMPTR(const MSGS_SubNotice*);
      // Only the presence of an owner is noted. The argument is printed as a number, so the tests
      // can pass small integers as pointers.
      s += " " + std::to_string(n->event) + (n->owner ? " owner " : " - ") +
           std::to_string(reinterpret_cast<uintptr_t>(n->arg));
    } else {
      s += " " + std::to_string(mp);
    }
    m_log->push_back(s);
    // The hook runs after logging, so a subscriber's own line comes before anything its hook sets
    // off.
    if (m_onMsg) m_onMsg();
    return RtnU32(7);  // the list ignores answers
  }
  std::string m_name;
  Log* m_log;
  // Optional; lets a test change the list in the middle of a delivery.
  std::function<void()> m_onMsg;
};

// Builds the line a subscriber logs for a notice. It must match the format in Msg exactly, as must
// Direct for other messages.
std::string Notice(const char* who, MSGID event, uintptr_t arg, bool owner = true) {
  return std::string(who) + " " + std::to_string(MSG_SubNotice) + " " + std::to_string(event) +
         (owner ? " owner " : " - ") + std::to_string(arg);
}
std::string Direct(const char* who, MSGID id, uintptr_t arg) {
  return std::string(who) + " " + std::to_string(id) + " " + std::to_string(arg);
}

// X follows event A, Y every event, Z event B.
struct DeliveryCase {
  const char* name;
  bool relay;  // through MSG_SubRelay, else sent directly
  MSGID event;
  Log want;
};

// Y stands in each row because it follows everything. Sending MSG_SubAll itself does not reach X
// or Z: it matches Y's entry only, and once.
const DeliveryCase kDelivery[] = {
    {"RelayOfA", true, kEvtA, {Notice("X", kEvtA, 5), Notice("Y", kEvtA, 5)}},
    {"RelayOfC", true, kEvtC, {Notice("Y", kEvtC, 5)}},
    {"DirectB", false, kEvtB, {Direct("Y", kEvtB, 5), Direct("Z", kEvtB, 5)}},
    {"DirectC", false, kEvtC, {Direct("Y", kEvtC, 5)}},
    {"DirectSubAll", false, MSG_SubAll, {Direct("Y", MSG_SubAll, 5)}},
};

class SubscribeDelivery : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(SubscribeDelivery, ReachesTheSubscribersOfTheEventAndOfAll) {
  const DeliveryCase& c = GetParam();
  Log log;
  // The owner shares the log, so a message sent to it by mistake would break the comparison.
  Subscriber x("X", &log), y("Y", &log), z("Z", &log), owner("O", &log);
  List list(MakeSubscribe(&owner));
  ASSERT_TRUE(list);
  list->SubAdd(kEvtA, &x);
  list->SubAdd(MSG_SubAll, &y);
  list->SubAdd(kEvtB, &z);
  void* answer;
  if (c.relay) {
    MSGS_SubRelay r{c.event, reinterpret_cast<void*>(5)};
    answer = list->Msg(MSG_SubRelay, MpPtr(&r));
  } else {
    answer = list->Msg(c.event, 5);
  }
  // Each subscriber answers 7, so a null here shows that their answers are dropped.
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(log, c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubscribeDelivery, ::testing::ValuesIn(kDelivery),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Subscribe, RelayedAddAndRemoveChangeTheSubscriptions) {
  Log log;
  Subscriber w("W", &log);
  List list(MakeSubscribe(nullptr));
  MSGS_SubAdd add{kEvtA, &w};
  // A relayed add or remove is carried out by the list, not announced. An add passes a structure
  // with event and subscriber, a remove passes the subscriber itself.
  MSGS_SubRelay r{MSG_SubAdd, &add};
  list->Msg(MSG_SubRelay, MpPtr(&r));
  list->SubRelay(kEvtA, nullptr);
  EXPECT_EQ(log, (Log{Notice("W", kEvtA, 0, false)}));

  log.clear();
  MSGS_SubRelay rm{MSG_SubRemove, &w};
  list->Msg(MSG_SubRelay, MpPtr(&rm));
  list->SubRelay(kEvtA, nullptr);
  list->Msg(kEvtA, 0);
  EXPECT_TRUE(log.empty());
}

TEST(Subscribe, AFreedEntryIsReusedInPlace) {
  Log log;
  Subscriber a("A", &log), b("B", &log), c("C", &log), d("D", &log);
  List list(MakeSubscribe(nullptr));
  for (Subscriber* s : {&a, &b, &c}) list->SubAdd(kEvtA, s);
  list->SubRemove(&b);
  list->SubAdd(kEvtA, &d);
  list->Msg(kEvtA, 1);
  // Delivery follows entry order: D took B's freed place and so comes before C, although it was
  // added last.
  EXPECT_EQ(log, (Log{Direct("A", kEvtA, 1), Direct("D", kEvtA, 1), Direct("C", kEvtA, 1)}));
}

TEST(Subscribe, RemoveFreesEveryEntryOfTheSubscriberAndDuplicatesAreKept) {
  Log log;
  Subscriber a("A", &log), b("B", &log);
  List list(MakeSubscribe(nullptr));
  list->SubAdd(kEvtA, &a);
  list->SubAdd(kEvtA, &a);
  list->SubAdd(kEvtB, &b);
  list->SubAdd(kEvtA, &b);
  list->Msg(kEvtA, 1);
  EXPECT_EQ(log, (Log{Direct("A", kEvtA, 1), Direct("A", kEvtA, 1), Direct("B", kEvtA, 1)}));
  log.clear();
  // One call must clear both of B's entries, for event B and for event A, and leave A's two alone.
  list->SubRemove(&b);
  list->Msg(kEvtB, 1);
  list->Msg(kEvtA, 2);
  EXPECT_EQ(log, (Log{Direct("A", kEvtA, 2), Direct("A", kEvtA, 2)}));
}

TEST(Subscribe, ChangesDuringARelayTakeEffectInThatRelay) {
  Log log;
  Subscriber a("A", &log), b("B", &log), late("L", &log);
  List list(MakeSubscribe(nullptr));
  // A adds a subscriber past the end and B leaves before its turn comes.
  a.m_onMsg = [&] {
    // The add comes first, while B still holds its place, so the new entry lands behind B. With
    // the order swapped it would take B's freed place.
    list->SubAdd(kEvtA, &late);
    list->SubRemove(&b);
    a.m_onMsg = nullptr;
  };
  list->SubAdd(kEvtA, &a);
  list->SubAdd(kEvtA, &b);
  list->SubRelay(kEvtA, nullptr);
  EXPECT_EQ(log, (Log{Notice("A", kEvtA, 0, false), Notice("L", kEvtA, 0, false)}));
}

TEST(Subscribe, ManyEntriesAndBadArguments) {
  Log log;
  // Held by pointer, because the list keeps their addresses and a growing vector would otherwise
  // move them.
  std::vector<std::unique_ptr<Subscriber>> subs;
  List list(MakeSubscribe(nullptr));
  for (int i = 0; i < 100; ++i) {  // past the first room for 64
    subs.push_back(std::make_unique<Subscriber>("S", &log));
    list->SubAdd(kEvtA, subs.back().get());
  }
  list->SubAdd(kEvtA, nullptr);  // refused: no subscriber to reach
  list->Msg(MSG_SubAdd, 0);
  list->Msg(MSG_SubRelay, 0);
  list->SubRemove(nullptr);
  list->Msg(kEvtA, 3);
  // Exactly one line per valid subscriber: the refused calls neither added nor removed an entry.
  EXPECT_EQ(log.size(), 100u);
}

TEST(Subscribe, SystemListHasNoOwner) {
  Log log;
  Subscriber a("A", &log);
  MRef<IMObject> list(MakeSysSubscribe());
  ASSERT_TRUE(list);
  // The maker hands out the list under its base type, hence the cast.
  static_cast<ISubscribe*>(list.get())->SubAdd(MSG_SubAll, &a);
  static_cast<ISubscribe*>(list.get())->SubRelay(kEvtB, reinterpret_cast<void*>(9));
  EXPECT_EQ(log, (Log{Notice("A", kEvtB, 9, false)}));
}

}  // namespace

}  // namespace subscribe_test
