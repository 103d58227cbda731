// The plug-in object: its identity, its module slot and resource base, and
// the keywords it registers, in table order.
#include "DimTestUtil.h"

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
  // The registered keywords are the table's rows with a starter, in order.
  std::vector<std::u16string> want;
  for (const KeywordRow& row : kKeywords)
    if (row.starter) want.emplace_back(row.keyword);
  EXPECT_EQ(keywords, want);
  const std::vector<std::u16string> dims = {u"DIML", u"DIMV", u"DIMH", u"DIMP", u"DIMB", u"DIMO"};
  EXPECT_EQ(std::vector<std::u16string>(want.end() - 6, want.end()), dims);
  plugin->Msg(MSG_DbRemove, 0);
  plugin->Release();
  Globals() = DraftOpsState{};
}
