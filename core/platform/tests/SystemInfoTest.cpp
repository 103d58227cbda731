/*
 * Checks the platform layer's answers about the machine and its surroundings. Adapters are read
 * from a folder of small text files that the test builds itself, time zones and the debug switch
 * are driven by environment variables, and the host and user names are compared with what POSIX
 * calls answer. Memory figures change from one moment to the next, so those are only checked
 * against each other.
 */
#include <pwd.h>

#include "TestSupport.h"

namespace system_info_test {

namespace {

TEST(NetworkAdapters, InInterfaceOrderWithoutLoopbackOrAddresslessDevices) {
  vtest::TempDir dir;
  struct Device {
    const char* name;
    const char* index;
    const char* type;
    const char* address;
  } devices[] = {
      {"eth1", "3", "1", "02:00:00:00:00:03"},   {"eth0", "2", "1", "02:00:00:00:00:02"},
      {"lo", "1", "772", "00:00:00:00:00:00"},   {"tun0", "4", "65534", ""},
      {"wlan0", "10", "1", "AA:bb:CC:dd:EE:0f"}, {"bad0", "5", "1", "not-a-mac-address"},
  };
  // Each device becomes a folder holding one-line files, and the list is deliberately not sorted
  // by index.
  for (const Device& d : devices) {
    std::string base = dir / d.name;
    ASSERT_TRUE(vplat::MakeFolder(base, false).Ok());
    vtest::WriteText(base + "/ifindex", std::string(d.index) + "\n");
    vtest::WriteText(base + "/type", std::string(d.type) + "\n");
    vtest::WriteText(base + "/address", std::string(d.address) + "\n");
  }
  // Three of the six devices remain: lo, tun0 with its empty address and bad0 with its malformed
  // one drop out. The order is by index as a number, 2, 3, 10; compared as text, "10" would put
  // wlan0 first.
  std::vector<vplat::NetAdapter> adapters = vplat::NetworkAdapters(dir.Path());
  ASSERT_EQ(adapters.size(), 3u);
  EXPECT_EQ(adapters[0].name, "eth0");
  EXPECT_EQ(adapters[1].name, "eth1");
  EXPECT_EQ(adapters[2].name, "wlan0");
  const uint8_t wlan[6] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x0F};
  EXPECT_EQ(std::vector<uint8_t>(adapters[2].mac, adapters[2].mac + 6), std::vector<uint8_t>(wlan, wlan + 6));
  EXPECT_EQ(adapters[0].mac[5], 2);
  EXPECT_TRUE(vplat::NetworkAdapters(dir / "missing").empty());
}

TEST(NetworkAdapters, LocalAddressesLeaveOutLoopbackAndZero) {
  for (uint32_t address : vplat::LocalIPv4Addresses()) {
    EXPECT_NE(address, 0u);
    EXPECT_NE(address >> 24, 127u);
  }
  for (const auto& adapter : vplat::NetworkAdapters()) EXPECT_NE(adapter.name, "lo");
}

TEST(SystemFacts, HostAndUser) {
  std::string host;
  ASSERT_TRUE(vplat::HostName(&host).Ok());
  // One byte less is offered to gethostname, so the zeroed last byte ends the text even if the
  // name is cut off.
  char expected[256] = {};
  ::gethostname(expected, sizeof(expected) - 1);
  EXPECT_EQ(host, expected);

  std::string user;
  ASSERT_TRUE(vplat::UserName(&user).Ok());
  struct passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(user, pw->pw_name);
}

TEST(SystemFacts, MemoryStatusIsConsistent) {
  vplat::MemoryStatus m;
  ASSERT_TRUE(vplat::GetMemoryStatus(&m).Ok());
  EXPECT_GT(m.totalPhys, 0u);
  EXPECT_LE(m.availPhys, m.totalPhys);
  EXPECT_LE(m.loadPercent, 100u);
  EXPECT_GE(m.totalPageFile, m.totalPhys);
  EXPECT_LE(m.availPageFile, m.totalPageFile);
  EXPECT_GT(m.totalVirtual, m.availVirtual);
  EXPECT_GT(m.availVirtual, 0u);
}

TEST(TimeZone, BiasDaylightAndNameFromTheZoneRules) {
  struct Case {
    const char* tz;
    // The bias is UTC minus local time, so zones east of Greenwich are negative. In July CET has
    // -120 in force while its standard bias stays -60; EST5EDT has 240 against 300.
    int64_t when;  // seconds since 1970
    int32_t bias;
    int32_t standardBias;
    bool daylight;
    const char* name;
  } cases[] = {
      {"UTC0", 1705320000, 0, 0, false, "UTC"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1705320000, -60, -60, false, "CET"},   // 2024-01-15
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1721044800, -120, -60, true, "CEST"},  // 2024-07-15
      {"EST5EDT,M3.2.0,M11.1.0", 1721044800, 240, 300, true, "EDT"},
      {"<+0530>-5:30", 1721044800, -330, -330, false, "+0530"},
  };
  for (const Case& c : cases) {
    // TZ is put back at the end of each round, but the C library keeps the zone it read last,
    // hence the tzset after the loop.
    vtest::ScopedEnv tz("TZ", c.tz);
    vplat::TimeZoneInfo info = vplat::LocalTimeZone(c.when);
    EXPECT_EQ(info.biasMinutes, c.bias) << c.tz;
    EXPECT_EQ(info.standardBiasMinutes, c.standardBias) << c.tz;
    EXPECT_EQ(info.daylight, c.daylight) << c.tz;
    EXPECT_EQ(info.name, c.name) << c.tz;
  }
  ::tzset();
}

TEST(DebugOutput, WrittenToStderrOnlyWhileSwitchedOn) {
  struct Case {
    const char* value;
    bool shown;
  } cases[] = {{nullptr, false}, {"0", false}, {"", false}, {"1", true}, {"yes", true}};
  for (const Case& c : cases) {
    // A null value unsets the variable. As the cases alternate within one process, the switch has
    // to follow the current environment rather than its first reading.
    vtest::ScopedEnv env("VELMORA_DEBUG_OUTPUT", c.value);
    ::testing::internal::CaptureStderr();
    vplat::DebugOutput("debug line\n");
    std::string captured = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(captured, c.shown ? "debug line\n" : "") << (c.value ? c.value : "unset");
    EXPECT_EQ(vplat::DebugOutputOn(), c.shown);
  }
}

}  // namespace

}  // namespace system_info_test
