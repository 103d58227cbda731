/*
 * Sends messages to the system object and checks what it answers about the process and the
 * machine: memory, clocks, flags, threads, key state and addresses. Where the real value varies by
 * machine, the expected one comes from a direct vplat call or from bounds taken around the
 * message. One fixture starts the system in SetUp; the network one leaves that to its test, which
 * first lays out a folder of adapters. Several tests change process-wide state (the time zone, a
 * pgp slot, the key provider, the adapter folder) and put it back, since later tests share it.
 */
#include <algorithm>
#include <cstring>
#include <thread>

#include "services/system/tests/SysTestSupport.h"

namespace sys_info_test {

namespace {

using vtest::U8;

class SysInfo : public vtest::SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    Start();
  }
};

TEST_F(SysInfo, MemoryBlocks) {
  auto* p = static_cast<uint8_t*>(Sys()->Msg(MSG_SysAlloc, 16));
  ASSERT_NE(p, nullptr);
  std::memset(p, 7, 16);
  MSGS_SysRealloc r{p, 4096};
  // The block may move when it grows, so p is replaced; byte 15, the last of the old 16, shows
  // that the contents came along.
  p = static_cast<uint8_t*>(Sys()->Msg(MSG_SysRealloc, MpPtr(&r)));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[15], 7);
  Sys()->Msg(MSG_SysFree, MpPtr(p));
  Sys()->Msg(MSG_SysFree, 0);

  SYSMEMSTATUS m{};
  uint32_t load = AsU32(Sys()->Msg(MSG_SysMemStatus, MpPtr(&m)));
  EXPECT_EQ(m.length, 0x7Fu);
  EXPECT_EQ(m.load, load);
  EXPECT_LE(load, 100u);
  EXPECT_GT(m.totalPhys, 0u);
  EXPECT_LE(m.availPhys, m.totalPhys);
  // The record is optional: with null the load percentage still comes back as the result.
  EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysMemStatus, 0)) <= 100, true);
}

TEST_F(SysInfo, ClocksAndTheStopwatch) {
  int64_t before = vplat::SystemTimeTicks(), now = 0;
  EXPECT_EQ(Sys()->Msg(MSG_SysGetTime, MpPtr(&now)), nullptr);
  EXPECT_GE(now, before);
  EXPECT_LT(now - before, 10 * vplat::kTicksPerSecond);

  {
    // The block bounds the life of tz, and tzset runs again after it because the C library keeps
    // the zone it last read.
    vtest::ScopedEnv tz("TZ", "EST5EDT,M3.2.0,M11.1.0");
    ::tzset();
    int64_t bias = 0;
    Sys()->Msg(MSG_SysGetTzBias, MpPtr(&bias));
    const int64_t hour = int64_t{3600} * vplat::kTicksPerSecond;
    // Five hours behind UTC, four while daylight time is in force.
    EXPECT_TRUE(bias == 5 * hour || bias == 4 * hour) << bias;
    // West of UTC is positive: 300 minutes * 60 gives 18000 seconds of ticks, the same as 5 *
    // hour.
    EXPECT_EQ(bias, int64_t{vplat::LocalTimeZone().biasMinutes} * 60 * vplat::kTicksPerSecond);
  }
  ::tzset();

  int64_t freq = 0, c1 = 0, c2 = 0;
  EXPECT_EQ(Sys()->Msg(MSG_SysPerfFrequency, MpPtr(&freq)), RtnU32(1));
  EXPECT_GT(freq, 0);
  // The counter is read before the stopwatch starts and again after it is read, so its span can't
  // be shorter than the stopwatch's time.
  Sys()->Msg(MSG_SysPerfCounter, MpPtr(&c1));
  EXPECT_EQ(Sys()->Msg(MSG_SysStartStopwatch, 0), RtnU32(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const uint32_t us = AsU32(Sys()->Msg(MSG_SysReadStopwatch, 0));
  Sys()->Msg(MSG_SysPerfCounter, MpPtr(&c2));
  EXPECT_GE(us, 20000u);
  // Multiplying before dividing matters: a span of some 20 ms divided by the frequency first would
  // come to 0 whole seconds.
  EXPECT_LE(int64_t{us}, (c2 - c1) * 1000000 / freq);
}

TEST_F(SysInfo, ProductFlagsThreadsAndVersion) {
  EXPECT_EQ(Sys()->Msg(MSG_SysTestProductFlags, 0x1000), nullptr);  // no flag word
  int32_t flags = 0x1000;
  // The slot holds the address of a local word, so it must be cleared before the test returns.
  pgp[pAppFlags] = reinterpret_cast<IMObject*>(&flags);
  struct Case {
    uint32_t mask;
    bool set;
  } cases[] = {{0x1000, true}, {0x1001, true}, {0x2000, false}, {0, false}};
  for (const Case& c : cases) EXPECT_EQ(AsBool(Sys()->Msg(MSG_SysTestProductFlags, c.mask)), c.set) << c.mask;
  pgp[pAppFlags] = nullptr;

  EXPECT_EQ(Sys()->Msg(MSG_SysIsMainThread, 0), RtnU32(1));
  // Starts non-null, so that the null checked below can only have come from the other thread.
  void* other = reinterpret_cast<void*>(1);
  std::thread([&] { other = Sys()->Msg(MSG_SysIsMainThread, 0); }).join();
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(Sys()->Msg(MSG_SysGetThread, 0), Sys()->Msg(MSG_SysGetMainThread, 0));

  const std::string version = U8(static_cast<const char16_t*>(Sys()->Msg(MSG_SysGetVersion, 0)));
  EXPECT_EQ(version.rfind("version ", 0), 0u);
  EXPECT_EQ(std::count(version.begin(), version.end(), '\n'), 2);

  char16_t name[SYS_MAX_PATH] = {u'?'};
  Sys()->Msg(MSG_SysGetComputerName, MpPtr(name));
  std::string host;
  ASSERT_TRUE(vplat::HostName(&host).Ok());
  EXPECT_EQ(U8(name), host);
  EXPECT_EQ(Sys()->Msg(MSG_SysShiftDown, 0), nullptr);
  EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysGetTimerPeriod, 0)), 10u);
}

// The key-state messages answer from the window framework's provider.
TEST_F(SysInfo, KeyStateComesFromTheProvider) {
  struct Held : vplat::KeyStateProvider {
    std::vector<uint32_t> keys;
    bool KeyDown(uint32_t vk) override { return std::find(keys.begin(), keys.end(), vk) != keys.end(); }
  } held;
  struct Case {
    std::vector<uint32_t> keys;
    uint32_t shift, ctrl, alt, keyA;
  };
  // 0x10, 0x11 and 0x12 are the virtual key codes of Shift, Ctrl and Alt; a letter's code is its
  // capital.
  const Case cases[] = {
      {{}, 0, 0, 0, 0},
      {{0x10}, 1, 0, 0, 0},
      {{0x11, 'A'}, 0, 1, 0, 1},
      {{0x12, 0x10}, 1, 0, 1, 0},
  };
  vplat::SetKeyStateProvider(&held);
  for (const Case& c : cases) {
    held.keys = c.keys;
    EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysShiftDown, 0)), c.shift);
    EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysCtrlDown, 0)), c.ctrl);
    EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysAltDown, 0)), c.alt);
    EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysKeyDown, 'A')), c.keyA);
  }
  // The provider is a local object, so it is taken out before it goes; without one, keys read as
  // up.
  vplat::SetKeyStateProvider(nullptr);
  EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysShiftDown, 0)), 0u);
}

// Adapters as the system lists them, each with its hardware address.
class SysNet : public vtest::SysFixture {
 protected:
  // Lays out one adapter as Linux does under /sys/class/net: a folder with a one-line file per
  // attribute. Type 1 is Ethernet, 772 the loopback.
  void AddAdapter(const std::string& name, int index, const std::string& mac, int type = 1) {
    const std::string dir = Tmp("net/" + name);
    vplat::MakeFolder(dir, true);
    vtest::WriteText(dir + "/address", mac + "\n");
    vtest::WriteText(dir + "/ifindex", std::to_string(index) + "\n");
    vtest::WriteText(dir + "/type", std::to_string(type) + "\n");
  }
  void TearDown() override {
    CSystemM::SetNetRoot(nullptr);
    SysFixture::TearDown();
  }
};

TEST_F(SysNet, HardwareAddressesAsManyAsFit) {
  AddAdapter("lo", 1, "00:00:00:00:00:00", 772);
  AddAdapter("eth0", 2, "02:00:00:00:00:01");
  AddAdapter("wlan0", 3, "02:00:00:00:00:02");
  AddAdapter("eth1", 4, "02:00:00:00:00:03");
  const std::string root = Tmp("net");
  CSystemM::SetNetRoot(root.c_str());
  Start();
  struct Case {
    int32_t size;
    uint32_t copied;
  } cases[] = {{12, 2}, {18, 3}, {17, 2}, {64, 3}, {6, 1}, {5, 0}, {0, 0}};
  // Only whole 6-byte addresses are copied: 17 bytes hold 2, and 64 still give 3 because the
  // loopback is left out.
  for (const Case& c : cases) {
    uint8_t buf[64];
    std::memset(buf, 0xEE, sizeof buf);
    MSGS_SysGetMacAddrs r{buf, c.size};
    EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysGetMacAddrs, MpPtr(&r))), c.copied) << c.size;
    // The last bytes run 1, 2, 3 in order of ifindex; by name, eth1 would come before wlan0.
    for (uint32_t i = 0; i < c.copied; ++i) EXPECT_EQ(buf[i * 6 + 5], i + 1) << c.size;
    // The byte after the last copied address keeps its fill, for size 17 that is buf[12].
    EXPECT_EQ(buf[size_t{c.copied} * 6], 0xEE) << c.size;
  }
  // No adapters to list.
  const std::string none = Tmp("none");
  // This folder was never made. The change takes effect after Start, as the adapters are listed
  // when the message is handled.
  CSystemM::SetNetRoot(none.c_str());
  uint8_t buf[12];
  MSGS_SysGetMacAddrs r{buf, 12};
  EXPECT_EQ(Sys()->Msg(MSG_SysGetMacAddrs, MpPtr(&r)), nullptr);
}

TEST_F(SysInfo, LocalAddressIsNotTheLoopback) {
  const uint32_t a = AsU32(Sys()->Msg(MSG_SysGetIPv4, 0));
  std::vector<uint32_t> all = vplat::LocalIPv4Addresses();
  if (all.empty()) {
    EXPECT_EQ(a, 0u);
  } else {
    EXPECT_EQ(a, all.front());
  }
  EXPECT_NE(a, 0x7F000001u);
  EXPECT_EQ(AsU32(Sys()->Msg(MSG_SysGetIPv4, 0)), a);
}

}  // namespace

}  // namespace sys_info_test
