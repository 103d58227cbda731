// The plug-in object: its identity, its module slot and resource base, and
// the keywords it registers, in table order.
#include "DimTestUtil.h"

namespace plugin_test {

using namespace dotest;
using namespace draftops;

namespace {

class PluginTest : public enttest::EntTest {};

}  // namespace

TEST_F(PluginTest, RegistersItsKeywordsInTableOrder) {
  Hook xp, cmds;
  xp.hook = [](MSGID id, MPPTR mp) -> void* {
    return id == MSG_XPRegisterBase && mp == 4098 ? RtnInt(7) : nullptr;
  };
  std::vector<std::u16string> keywords;
  cmds.hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_CmdMgrAddCmd) {
      const auto* r = reinterpret_cast<const MSGS_CmdMgrAddCmd*>(mp);
      EXPECT_NE(r->starter, nullptr);
      keywords.emplace_back(r->keyword);
    }
    return nullptr;
  };
  Put(hXPMgr, &xp);
  Put(hCmdMgr, &cmds);
  auto* plugin = new CDraftOps(nullptr);
  EXPECT_EQ(AsU32(plugin->Msg(MSG_DbOType, 0)), 0x10002u);
  EXPECT_EQ(AsU32(plugin->Msg(MSG_DbId, 0)), 4098u);
  EXPECT_EQ(plugin->DbParent(), static_cast<IDbObject*>(static_cast<IMObject*>(pgp[hXPList])));
  EXPECT_EQ(Globals().slot, 7);
  EXPECT_EQ(Globals().rscBase, 7u << 16);
  // Every keyword of the table, in its order, each with a starter.
  const std::vector<std::u16string> want = {
      u"REPEAT", u"CARY",   u"CARYM",   u"PARY",  u"CPARY", u"CPARYM",  u"PART",  u"SPLIT", u"BREAK",
      u"TRIM",   u"TRIMTO", u"TRIMINT", u"TRIML", u"TRIMB", u"CONNECT", u"DIMRI", u"DIMDI", u"DIMR",
      u"DIMD",   u"DIMAB",  u"DIMAQ",   u"DIML",  u"DIMV",  u"DIMH",    u"DIMP",  u"DIMB",  u"DIMO"};
  EXPECT_EQ(keywords, want);
  plugin->Msg(MSG_DbRemove, 0);
  plugin->Release();
  Globals() = DraftOpsState{};
}

}  // namespace plugin_test
