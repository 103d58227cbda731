/*
 * Drives a registry that hands out small numbers for object pointers, mainly through short text
 * scripts. Each table row gives a capacity, a script and the expected answers; the parameterized
 * test builds a fresh registry, runs the script from left to right and compares the collected
 * answers once at the end. Additions and lookups share one answer list, and removals add nothing
 * to it. A separate test covers the system registry and creation without memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/StrAllocImpl.h"
#include "tarnc.h"

namespace ref_list_test {

namespace {

// A registry of n numbers and a script: +k adds object k (answer noted), -k
// removes number k, ?k notes the pointer of number k as the object's k.
struct RefCase {
  const char* name;
  // Number 0 means no object, so a registry of n hands out at most n - 1 numbers: with 4, the
  // fourth addition answers 0.
  uint32_t n;
  const char* script;
  std::vector<uint32_t> answers;
};

int objs[8];  // their addresses are the registered objects

// Null and objs[0] both give 0, which stays unambiguous because +0 registers null, never objs[0].
// A pointer from outside the array gives 99, so it cannot pass for a null answer.
uint32_t ObjNo(void* p) {
  for (uint32_t k = 0; k < 8; ++k)
    if (p == &objs[k]) return k;
  return p ? 99 : 0;
}

const RefCase kRef[] = {
    {"FirstIsOne", 16, "+1 +2 +3", {1, 2, 3}},
    {"FreedNumberWaitsForTheSearchToGoRound", 16, "+1 -1 +2", {1, 2}},
    {"FullAnswersZero", 4, "+1 +2 +3 +4", {1, 2, 3, 0}},
    {"WrapsPastSlotZero", 4, "+1 +2 +3 -2 +4 +5", {1, 2, 3, 2, 0}},
    {"WrapsToTheFirstFree", 4, "+1 +2 +3 -1 -3 +4 +5", {1, 2, 3, 1, 3}},
    {"GetReadsBack", 8, "+3 +4 ?1 ?2 ?3 ?0", {1, 2, 3, 4, 0, 0}},
    {"OutOfRangeReadsZeroAndIsIgnored", 4, "+1 -4 -99 ?4 ?99 ?1", {1, 0, 0, 1}},
    {"NoUsableNumbers", 1, "+1 ?0", {0, 0}},
    {"EmptyRegistry", 0, "+1 -0 ?0", {0, 0}},
    {"NullIsNotRegistered", 4, "+0 +1", {0, 1}},
};

class RefListCases : public ::testing::TestWithParam<RefCase> {};

TEST_P(RefListCases, AnswersInOrder) {
  const RefCase& c = GetParam();
  MRef<IRefList> r(MakeRefList(c.n));
  ASSERT_TRUE(r);
  std::vector<uint32_t> answers;
  const std::string s = c.script;
  for (size_t i = 0; i < s.size();) {
    const char op = s[i];
    size_t used = 0;
    const uint32_t k = static_cast<uint32_t>(std::stoul(s.substr(i + 1), &used));
    // Steps over the operator, its digits and one space; after the last operation i passes the
    // end, which stops the loop.
    i += 1 + used + 1;
    if (op == '+')
      answers.push_back(r->RefAdd(k ? &objs[k] : nullptr));
    else if (op == '-')
      r->RefRemove(k);
    else
      answers.push_back(ObjNo(r->RefGet(k)));
  }
  EXPECT_EQ(answers, c.answers);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefListCases, ::testing::ValuesIn(kRef),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RefList, SystemRegistryHasItsNumbersAndFailsCleanlyWithoutMemory) {
  MRef<IMObject> sys(MakeSysRefList());
  ASSERT_TRUE(sys);
  auto* r = static_cast<IRefList*>(sys.get());
  EXPECT_EQ(r->RefGet(REF_SYSTEM_COUNT - 1), nullptr);
  EXPECT_EQ(r->RefAdd(&objs[1]), 1u);
  EXPECT_EQ(sys->Msg(MSG_RefAdd - 1, 0), nullptr);

  StrMemFailAfter(0);
  EXPECT_EQ(MakeRefList(16), nullptr);
  // The failure setting outlasts the call, so it is switched off before other tests allocate.
  StrMemFailAfter(-1);
}

}  // namespace

}  // namespace ref_list_test
