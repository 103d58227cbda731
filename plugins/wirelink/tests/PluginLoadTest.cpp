// The built module binds itself while it is being loaded.
#include <dlfcn.h>

#include <cstdlib>

#include "NetTestUtil.h"

namespace plugin_load_test {

using namespace nettest;

namespace {

// A variable that is set but empty counts as unset, so the folder compiled in is used and the path
// never becomes "/WireLink.xp".
std::string ModulePath() {
  const char* dir = std::getenv("VELMORA_PLUGIN_DIR");
  return std::string(dir && *dir ? dir : VELMORA_PLUGIN_DIR) + "/WireLink.xp";
}

TEST(WireLinkModule, LoadingRegistersTheServiceAndUnloadingRemovesIt) {
  GetGPAdr();
  InitGPPtrs();
  const std::string path = ModulePath();
  // RTLD_NOW binds the symbols during dlopen, so a missing one fails here, with its name in
  // dlerror's text.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  IMObject* net = GPObj(hWireLink);
  ASSERT_NE(net, nullptr) << "loading " << path << " left slot 43 empty";
  EXPECT_NE(net, static_cast<IMObject*>(WireLinkGlobals().service));  // the module's own, not this program's
  EXPECT_EQ(net->Msg(MSG_NetStartError, 0), nullptr);
  {
    MRef<IStr> s(static_cast<IStr*>(net->Msg(MSG_NetStatusText, 10061)));
    ASSERT_TRUE(s);
    EXPECT_EQ(U8(s->StrPtr()), "Connection refused");
  }
  // Starting it again by hand must keep the object already in the slot.
  auto init = reinterpret_cast<void (*)()>(dlsym(h, "InitWireLink"));
  ASSERT_NE(init, nullptr);
  init();
  EXPECT_EQ(GPObj(hWireLink), net);
  EXPECT_EQ(dlclose(h), 0);
  // net was the module's object and must not be used after dlclose, so only the slot is looked at.
  EXPECT_EQ(GPObj(hWireLink), nullptr);
  InitGPPtrs();
}

}  // namespace

}  // namespace plugin_load_test
