/*
 * Checks that the object from MakeAtrMgr occupies the global slot hAtrMgr while it lives and makes
 * attributes through factories registered by type number. Reg and Make wrap the two messages
 * involved. The template factories return addresses inside made, so a test can tell which factory
 * ran, and g_owner records the owner it was given. Because the slot is global, the fixture resets
 * the global pointers before and after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "tarnc.h"

namespace atr_mgr_test {

namespace {

// Each factory answers a distinct address and notes its owner.
IEntity* g_owner = nullptr;
// Only the addresses matter: they are compared and must not be used as real attributes.
int made[4];
template <int K>
IAttribute* Factory(IEntity* owner) {
  g_owner = owner;
  return reinterpret_cast<IAttribute*>(&made[K]);
}

void Reg(IMObject* m, ATRFACTORY f, int32_t type) {
  MSGS_AtrRegType r{f, type};
  // The answer is null for accepted and refused registrations alike, so only a later Make shows
  // the outcome.
  EXPECT_EQ(m->Msg(MSG_AtrRegType, MpPtr(&r)), nullptr);
}

IAttribute* Make(IMObject* m, int32_t type, IEntity* owner) {
  MSGS_AtrMake r{type, owner};
  return static_cast<IAttribute*>(m->Msg(MSG_AtrMake, MpPtr(&r)));
}

class AtrMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
  }
  void TearDown() override { InitGPPtrs(); }
};

TEST_F(AtrMgrTest, RegistersInItsSlotAndClearsItAtTheEnd) {
  IMObject* m = MakeAtrMgr();
  ASSERT_TRUE(m);
  EXPECT_EQ(GPObj(hAtrMgr), m);
  m->Release();
  EXPECT_EQ(GPObj(hAtrMgr), nullptr);
}

// Registered: type 1 by factory 0 and then again by factory 3, type 2 by
// factory 1, type 100 (past the first 16 slots) by factory 2; a null factory
// and type -1 are refused.
struct MakeCase {
  int32_t type;
  int made;  // index of the factory's answer, -1 for none
};

class AtrMgrMake : public AtrMgrTest, public ::testing::WithParamInterface<MakeCase> {};

TEST_P(AtrMgrMake, MakesByTheFirstFactoryOfTheType) {
  const MakeCase& c = GetParam();
  MRef<IMObject> m(MakeAtrMgr());
  ASSERT_TRUE(m);
  Reg(m.get(), &Factory<0>, 1);
  Reg(m.get(), &Factory<3>, 1);
  Reg(m.get(), &Factory<1>, 2);
  Reg(m.get(), &Factory<2>, 100);
  Reg(m.get(), nullptr, 3);
  Reg(m.get(), &Factory<3>, -1);
  EXPECT_EQ(m->Msg(MSG_AtrRegType, 0), nullptr);

  // Cleared because it keeps its value between cases; if it is still null after Make, no factory
  // was called.
  g_owner = nullptr;
  // An arbitrary address that is passed through and compared, never dereferenced here.
  auto* owner = reinterpret_cast<IEntity*>(0x5000);
  IAttribute* a = Make(m.get(), c.type, owner);
  if (c.made < 0) {
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(g_owner, nullptr);
  } else {
    EXPECT_EQ(a, reinterpret_cast<IAttribute*>(&made[c.made]));
    EXPECT_EQ(g_owner, owner);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AtrMgrMake,
                         ::testing::Values(MakeCase{1, 0}, MakeCase{2, 1}, MakeCase{100, 2}, MakeCase{3, -1},
                                           MakeCase{7, -1}, MakeCase{0, -1}, MakeCase{-1, -1},
                                           MakeCase{1000000, -1}));

TEST_F(AtrMgrTest, OtherMessagesAnswerZero) {
  MRef<IMObject> m(MakeAtrMgr());
  EXPECT_EQ(m->Msg(MSG_AtrMake, 0), nullptr);
  EXPECT_EQ(m->Msg(0x2900, 1), nullptr);
  EXPECT_EQ(m->Msg(MSG_AtrGetEvent, 1), nullptr);
}

}  // namespace

}  // namespace atr_mgr_test
