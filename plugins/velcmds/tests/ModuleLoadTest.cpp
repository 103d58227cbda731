// The built module binds itself while it is being loaded: it takes its
// module slot and registers the built keywords in the table's order.
#include <dlfcn.h>

#include <cstdlib>

#include "tests/CmdTestUtil.h"

namespace module_load_test {

using namespace vctest;

namespace {

std::string ModulePath() {
  const char* dir = std::getenv("VELMORA_PLUGIN_DIR");
  return std::string(dir && *dir ? dir : VELMORA_PLUGIN_DIR) + "/velcmds.xp";
}

TEST(VelCmdsModule, LoadingRegistersTheKeywords) {
  GetGPAdr();
  IMObject* saved[] = {pgp[hXPMgr], pgp[hCmdMgr], pgp[hXPList], pgp[hSystemM]};
  SlotXP xp(20);
  pgp[hXPMgr] = &xp;
  pgp[hCmdMgr] = &xp;
  pgp[hXPList] = nullptr;
  pgp[hSystemM] = nullptr;
  const std::string path = ModulePath();
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  std::vector<std::u16string> want;
  for (const velcmds::KeywordRow& r : velcmds::KeywordTable()) want.emplace_back(r.keyword);
  EXPECT_EQ(xp.keywords, want) << "loading " << path;
  ASSERT_FALSE(xp.starters.empty());
  EXPECT_NE(xp.starters[0], &velcmds::StartLine2) << "the module's own starters, not this program's";
  for (const char* name : {"InitVelCmds", "MakeDlgAddSheet", "MakeDlgRenameSheet", "MakeDlgReorderSheets"})
    EXPECT_NE(dlsym(h, name), nullptr) << name;
  EXPECT_EQ(dlclose(h), 0);
  pgp[hXPMgr] = saved[0];
  pgp[hCmdMgr] = saved[1];
  pgp[hXPList] = saved[2];
  pgp[hSystemM] = saved[3];
}

}  // namespace

}  // namespace module_load_test
