// The plug-in's registration: the keywords in the table's order with their
// starters, the resource base from the module slot, and a full slot table.
#include "tests/CmdTestUtil.h"

using namespace vctest;

namespace {

class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    m_xp = pgp[hXPMgr];
    m_mgr = pgp[hCmdMgr];
  }
  void TearDown() override {
    pgp[hXPMgr] = m_xp;
    pgp[hCmdMgr] = m_mgr;
  }
  // Makes the plug-in object against a stand-in manager answering slot.
  std::vector<std::u16string> Register(int32_t slot, SlotXP* xp) {
    pgp[hXPMgr] = xp;
    pgp[hCmdMgr] = xp;
    auto* p = new velcmds::CVelCmds();
    EXPECT_EQ(AsU32(p->Msg(MSG_DbOType, 0)), 0x10002u);
    m_base = velcmds::VelCmdsGlobals().rscBase;
    m_slot = velcmds::VelCmdsGlobals().slot;
    if (static_cast<IDbObject*>(p)->DbParent()) static_cast<IDbObject*>(p)->DbRemove();
    p->Release();
    (void)slot;
    return xp->keywords;
  }
  IMObject* m_xp = nullptr;
  IMObject* m_mgr = nullptr;
  uint32_t m_base = 0;
  int32_t m_slot = 0;
};

TEST_F(RegistrationTest, BuiltKeywordsInTableOrder) {
  SlotXP xp(20);
  const std::vector<std::u16string> got = Register(20, &xp);
  EXPECT_EQ(m_base, 0x140000u) << "module slot shifted left by 16";
  std::vector<std::u16string> want;
  for (const velcmds::KeywordRow& r : velcmds::KeywordTable())
    if (r.starter) want.emplace_back(r.keyword);
  EXPECT_EQ(got, want);
  EXPECT_EQ(velcmds::KeywordTable().size(), 109u);
  // "LINE" and "LINE2" share one starter.
  CMDSTARTER line = nullptr, line2 = nullptr;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] == u"LINE") line = xp.starters[i];
    if (got[i] == u"LINE2") line2 = xp.starters[i];
  }
  EXPECT_NE(line, nullptr);
  EXPECT_EQ(line, line2);
  EXPECT_EQ(got.front(), u"LINE");
}

TEST_F(RegistrationTest, FullSlotTableRegistersNothing) {
  SlotXP xp(XP_NO_SLOT);
  const std::vector<std::u16string> got = Register(XP_NO_SLOT, &xp);
  EXPECT_TRUE(got.empty()) << "no prompts from another module's texts";
  EXPECT_EQ(m_base, 0u);
}

}  // namespace
