// The built module binds itself while it is being loaded.
#include <dlfcn.h>

#include <cstdlib>

#include "AesTables.h"
#include "CipherPad.h"
#include "CipherTestUtil.h"
#include "tarnc/GlobalPtrs.h"

namespace plugin_load_test {

using namespace cbtest;

namespace {

std::string ModulePath() {
  const char* dir = std::getenv("VELMORA_PLUGIN_DIR");
  return std::string(dir && *dir ? dir : VELMORA_PLUGIN_DIR) + "/CipherBox.xp";
}

TEST(CipherBoxModule, LoadingRegistersTheServiceAndUnloadingRemovesIt) {
  GetGPAdr();
  ASSERT_EQ(GPObj(hCipherBox), nullptr);
  const std::string path = ModulePath();
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();

  IMObject* svc = GPObj(hCipherBox);
  ASSERT_NE(svc, nullptr) << "loading " << path << " left slot 46 empty";
  auto* db = static_cast<IDbObject*>(svc);
  EXPECT_EQ(db->DbOType(), 0x10002u);
  EXPECT_EQ(db->DbId(), 4112u);
  // The exported initialiser finds the module bound already.
  auto init = reinterpret_cast<void (*)()>(dlsym(h, "InitCipherBox"));
  ASSERT_NE(init, nullptr);
  init();
  EXPECT_EQ(GPObj(hCipherBox), svc);

  // The loaded service encrypts as this program's own code does. Its
  // result array is the module's object, so it goes before the module.
  Bytes key = RandomBytes(32, 5), plain = RandomBytes(100, 6);
  Bytes theirs;
  {
    Ar k(key), d(plain);
    MSGS_CipherData r{k.get(), d.get()};
    Ar ct(static_cast<IArray*>(svc->Msg(MSG_CipherEncrypt, MpPtr(&r))));
    ASSERT_TRUE(ct);
    theirs = ct.bytes();
  }
  ASSERT_TRUE(AesEnsureTables());
  AesCtx ctx;
  AesSetAes256(&ctx);
  Bytes ours(CipherPaddedSize(plain.size()));
  CipherEncryptPadded(&ctx, key.data(), plain.data(), plain.size(), ours.data());
  EXPECT_EQ(theirs, ours);

  EXPECT_EQ(dlclose(h), 0);
  EXPECT_EQ(GPObj(hCipherBox), nullptr);
}

}  // namespace

}  // namespace plugin_load_test
