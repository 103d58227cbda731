// The plug-in's registration: the keywords in the table's order with their
// starters, the resource base from the module slot, and a full slot table.
#include <algorithm>

#include "tests/CmdTestUtil.h"

namespace registration_test {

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
    // Register leaves pointers to the test's local SlotXP in the global table, so the saved
    // entries must go back before another test runs.
    pgp[hXPMgr] = m_xp;
    pgp[hCmdMgr] = m_mgr;
  }
  // Makes the plug-in object against a stand-in manager answering slot.
  std::vector<std::u16string> Register(int32_t slot, SlotXP* xp) {
    pgp[hXPMgr] = xp;
    pgp[hCmdMgr] = xp;
    auto* p = new velcmds::CVelCmds();
    EXPECT_EQ(AsU32(p->Msg(MSG_DbOType, 0)), 0x10002u);
    // Copied while the object is alive, so the tests can check the values after its release.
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
  // 20 is 0x14, so the base is 0x14 << 16 = 0x140000.
  EXPECT_EQ(m_base, 0x140000u) << "module slot shifted left by 16";
  std::vector<std::u16string> want;
  for (const velcmds::KeywordRow& r : velcmds::KeywordTable()) want.emplace_back(r.keyword);
  EXPECT_EQ(got, want);
  EXPECT_EQ(got.size(), 109u) << "every keyword is registered";
  // "LINE" and "LINE2" share one starter, and so do "SYMREFM" and "INSSYM".
  auto starter = [&](const char16_t* k) {
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] == k) return xp.starters[i];
    return CMDSTARTER{};
  };
  // The lookup gives a null starter for an unknown keyword, so two missing keywords would compare
  // equal; the null check rules that out.
  EXPECT_NE(starter(u"LINE"), nullptr);
  EXPECT_EQ(starter(u"LINE"), starter(u"LINE2"));
  EXPECT_NE(starter(u"SYMREFM"), nullptr);
  EXPECT_EQ(starter(u"SYMREFM"), starter(u"INSSYM"));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NE(xp.starters[i], nullptr) << i;
  EXPECT_EQ(std::u16string(velcmds::KeywordTable().front().keyword), u"STRETCH");
}

TEST_F(RegistrationTest, FullSlotTableRegistersNothing) {
  SlotXP xp(XP_NO_SLOT);
  const std::vector<std::u16string> got = Register(XP_NO_SLOT, &xp);
  EXPECT_TRUE(got.empty()) << "no prompts from another module's texts";
  EXPECT_EQ(m_base, 0u);
}

// The sibling product (product flag bit 1 or 4) has no 3-D commands.
class FlagsSystem : public IMObject {
 public:
  explicit FlagsSystem(uint32_t flags) : m_flags(flags) {}
  void* Msg(MSGDISPATCH) override {
    // mp is a mask and one shared bit is enough: flags 4 against mask 5 answers true, flags 2
    // answers false.
    if (idMsg == MSG_SysTestProductFlags) return RtnBool((m_flags & static_cast<uint32_t>(mp)) != 0);
    return nullptr;
  }
  void Release() override {}

 private:
  uint32_t m_flags;
};

TEST_F(RegistrationTest, SiblingProductLeavesOutGatedRows) {
  IMObject* sys = pgp[hSystemM];
  for (uint32_t flags : {0u, 1u, 4u, 2u}) {
    FlagsSystem fs(flags);
    pgp[hSystemM] = &fs;
    SlotXP xp(20);
    const std::vector<std::u16string> got = Register(20, &xp);
    // TearDown does not restore this entry and fs ends with the loop pass, so it is put back here.
    pgp[hSystemM] = sys;
    const bool gated = flags == 1 || flags == 4;
    // Comparing absence with gated tests both directions: flags 0 and 2 must keep these rows, 1
    // and 4 must drop them.
    for (const char16_t* k :
         {u"LINE3", u"CIR3D", u"ARC3D", u"PATH3", u"POLY3", u"SPLINE3", u"SPOLY3", u"PSPLINE3", u"PSPOLY3"})
      EXPECT_EQ(std::find(got.begin(), got.end(), k) == got.end(), gated) << flags;
    EXPECT_NE(std::find(got.begin(), got.end(), u"LINE"), got.end());
  }
}

}  // namespace

}  // namespace registration_test
