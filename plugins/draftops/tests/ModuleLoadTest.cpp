// The built module binds itself while it is being loaded: its object joins
// the plug-in list with its module id, takes its module slot and registers
// its keywords; unloading takes the object out again.
#include <dlfcn.h>

#include <cstdlib>

#include "DimTestUtil.h"

namespace module_load_test {

using namespace dotest;

namespace {

std::string ModulePath() {
  const char* dir = std::getenv("VELMORA_PLUGIN_DIR");
  return std::string(dir && *dir ? dir : VELMORA_PLUGIN_DIR) + "/DraftOps.xp";
}

class ModuleLoadTest : public enttest::EntTest {};

TEST_F(ModuleLoadTest, LoadingRegistersTheKeywordsAndUnloadingRemovesTheObject) {
  Hook xp, cmds;
  xp.hook = [](MSGID id, MPPTR mp) -> void* {
    return id == MSG_XPRegisterBase && mp == 4098 ? RtnInt(9) : nullptr;
  };
  std::vector<std::u16string> keywords;
  cmds.hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_CmdMgrAddCmd)
      keywords.emplace_back(reinterpret_cast<const MSGS_CmdMgrAddCmd*>(mp)->keyword);
    return nullptr;
  };
  Put(hXPMgr, &xp);
  Put(hCmdMgr, &cmds);
  auto* list = static_cast<IDbObject*>(static_cast<IMObject*>(pgp[hXPList]));
  ASSERT_NE(list, nullptr);
  const std::string path = ModulePath();
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  EXPECT_EQ(xp.got.size(), 1u);
  IDbObject* plugin = nullptr;
  for (IDbObject* o = list->DbFirstSL(); o; o = o->DbNextMain())
    if (o->DbId() == 4098) plugin = o;
  ASSERT_NE(plugin, nullptr) << "loading " << path << " left no object in the plug-in list";
  EXPECT_EQ(plugin->DbOType(), 0x10002u);
  std::vector<std::u16string> want;
  for (const draftops::KeywordRow& row : draftops::kKeywords) want.emplace_back(row.keyword);
  ASSERT_EQ(want.size(), 27u);
  EXPECT_EQ(keywords, want);
  // Seven starters are exported for other modules; there is no initialiser:
  // the module binds only while it is loaded.
  for (const char* name : {"StartCmdBreak", "StartCmdSplit", "StartCmdTrim", "StartCmdTrimBounds",
                           "StartCmdTrimInt", "StartCmdTrimLength", "StartCmdTrimTo"})
    EXPECT_NE(dlsym(h, name), nullptr) << name;
  EXPECT_EQ(dlsym(h, "StartCmdRepeat"), nullptr);
  EXPECT_EQ(dlsym(h, "InitDraftOps"), nullptr);
  EXPECT_EQ(dlclose(h), 0);
  bool still = false;
  for (IDbObject* o = list->DbFirstSL(); o; o = o->DbNextMain()) still |= o->DbId() == 4098;
  EXPECT_FALSE(still);
}

}  // namespace

}  // namespace module_load_test
