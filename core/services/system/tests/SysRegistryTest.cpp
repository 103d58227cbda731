#include <cstring>

#include "services/system/tests/SysTestSupport.h"

namespace sys_registry_test {

namespace {

using vtest::U8;

constexpr uintptr_t kUser = vplat::kRegCurrentUser;
constexpr char16_t kKey[] = u"Software\\Velmora\\Test";

class SysRegistry : public vtest::SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    Start();
  }
  bool Write(const char16_t* name, const void* data, uint32_t size, uint32_t type) {
    MSGS_SysRegWrite r{kUser, kKey, name, data, size, type};
    return AsBool(Sys()->Msg(MSG_SysRegWrite, MpPtr(&r)));
  }
  // Reads into a buffer of the given room; answers the message's answer.
  bool Read(const char16_t* name, std::vector<uint8_t>* data, uint32_t room, uint32_t* size, uint32_t* type) {
    data->assign(room, 0xEE);
    *size = room;
    MSGS_SysRegRead r{kUser, kKey, name, room ? data->data() : nullptr, size, type};
    return AsBool(Sys()->Msg(MSG_SysRegRead, MpPtr(&r)));
  }
};

TEST_F(SysRegistry, ValuesKeepTheirTypesAndBytes) {
  const uint32_t dword = 0x12345678;
  const uint64_t qword = 0x1122334455667788ull;
  const uint8_t blob[] = {0, 1, 2, 0xFF};
  const char16_t multi[] = u"a\0bc\0";  // two texts and the list's end
  struct Case {
    const char16_t* name;
    uint32_t type;
    const void* data;
    uint32_t size;  // as written
    std::vector<uint8_t> read;
  } cases[] = {
      // The size of a text is its length; the one given does not count.
      {u"Text", vplat::kRegSz, u"Hi \u00e9", 1, {'H', 0, 'i', 0, ' ', 0, 0xE9, 0, 0, 0}},
      {u"Path", vplat::kRegExpandSz, u"%Home", 0, {'%', 0, 'H', 0, 'o', 0, 'm', 0, 'e', 0, 0, 0}},
      {u"Multi", vplat::kRegMultiSz, multi, 12, {'a', 0, 0, 0, 'b', 0, 'c', 0, 0, 0, 0, 0}},
      {u"Count", vplat::kRegDword, &dword, 4, {0x78, 0x56, 0x34, 0x12}},
      {u"Big", vplat::kRegQword, &qword, 8, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
      {u"Blob", vplat::kRegBinary, blob, 4, {0, 1, 2, 0xFF}},
  };
  for (const Case& c : cases) ASSERT_TRUE(Write(c.name, c.data, c.size, c.type)) << U8(c.name);
  for (const Case& c : cases) {
    std::vector<uint8_t> data;
    uint32_t size = 0, type = 0;
    ASSERT_TRUE(Read(c.name, &data, 64, &size, &type)) << U8(c.name);
    EXPECT_EQ(type, c.type) << U8(c.name);
    ASSERT_EQ(size, c.read.size()) << U8(c.name);
    data.resize(size);
    EXPECT_EQ(data, c.read) << U8(c.name);
  }
  // The values live in the key file of the user's folder, readable only by them.
  EXPECT_EQ(vtest::ModeOf(Tmp("config/velmora/registry.ini")), 0600u);
}

TEST_F(SysRegistry, SmallBuffersMissingValuesAndBadSizes) {
  ASSERT_TRUE(Write(u"Text", u"abcdef", 0, vplat::kRegSz));
  std::vector<uint8_t> data;
  uint32_t size = 0, type = 0;
  // Too small: refused, with the size that is needed.
  EXPECT_FALSE(Read(u"Text", &data, 6, &size, &type));
  EXPECT_EQ(size, 14u);
  EXPECT_EQ(data[0], 0xEE);
  // No buffer: only the size is asked for.
  EXPECT_TRUE(Read(u"Text", &data, 0, &size, &type));
  EXPECT_EQ(size, 14u);
  EXPECT_FALSE(Read(u"Missing", &data, 64, &size, &type));

  const uint16_t shortNumber = 7;
  EXPECT_FALSE(Write(u"Count", &shortNumber, 2, vplat::kRegDword));
  EXPECT_FALSE(Write(u"Blob", nullptr, 4, vplat::kRegBinary));
}

TEST_F(SysRegistry, KeysAndDeletes) {
  MSGS_SysRegKey key{kUser, kKey};
  EXPECT_EQ(Sys()->Msg(MSG_SysRegKeyExists, MpPtr(&key)), nullptr);
  ASSERT_TRUE(Write(u"V", u"x", 0, vplat::kRegSz));
  EXPECT_EQ(Sys()->Msg(MSG_SysRegKeyExists, MpPtr(&key)), RtnU32(1));
  MSGS_SysRegKey other{vplat::kRegLocalMachine, kKey};
  EXPECT_EQ(Sys()->Msg(MSG_SysRegKeyExists, MpPtr(&other)), nullptr);  // roots are apart

  MSGS_SysRegDelete del{kUser, kKey, u"V"};
  EXPECT_EQ(Sys()->Msg(MSG_SysRegDelete, MpPtr(&del)), RtnU32(1));
  EXPECT_EQ(Sys()->Msg(MSG_SysRegDelete, MpPtr(&del)), nullptr);
  // Reading and deleting open the key, making it when it is missing.
  MSGS_SysRegDelete fresh{kUser, u"Software\\Fresh", u"V"};
  Sys()->Msg(MSG_SysRegDelete, MpPtr(&fresh));
  MSGS_SysRegKey freshKey{kUser, u"Software\\Fresh"};
  EXPECT_EQ(Sys()->Msg(MSG_SysRegKeyExists, MpPtr(&freshKey)), RtnU32(1));
}

TEST_F(SysRegistry, UserInfoComesFromTheSetupKey) {
  char16_t name[SYS_MAX_PATH], company[SYS_MAX_PATH];
  std::fill(std::begin(name), std::end(name), u'x');
  std::fill(std::begin(company), std::end(company), u'x');
  MSGS_SysGetUserInfo info{name, company};
  Sys()->Msg(MSG_SysGetUserInfo, MpPtr(&info));
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(company[0], 0);

  const char16_t setupKey[] = u"Software\\Microsoft\\MS Setup (ACME)\\User Info";
  MSGS_SysRegWrite w{kUser, setupKey, u"DefName", u"Ada", 0, vplat::kRegSz};
  ASSERT_EQ(Sys()->Msg(MSG_SysRegWrite, MpPtr(&w)), RtnU32(1));
  // A company name too long for the buffer is left out.
  std::u16string longCompany(SYS_MAX_PATH, u'c');
  MSGS_SysRegWrite wc{kUser, setupKey, u"DefCompany", longCompany.c_str(), 0, vplat::kRegSz};
  ASSERT_EQ(Sys()->Msg(MSG_SysRegWrite, MpPtr(&wc)), RtnU32(1));
  Sys()->Msg(MSG_SysGetUserInfo, MpPtr(&info));
  EXPECT_EQ(std::u16string(name), u"Ada");
  EXPECT_EQ(company[0], 0);
}

}  // namespace

}  // namespace sys_registry_test
