// Shared pieces of the pack and resource manager tests: a pack writer for
// hand-made packs, and a fixture with the services object, a system object
// that records log lines, and a scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "services/svc/tests/ServicesTestUtil.h"
#include "tarnc.h"

namespace packtest {

struct Entry {
  std::string name;  // UTF-8
  std::string data;
  int64_t originalDelta = 0;  // original size = stored size + this
};

inline void Put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A pack in the standard layout, magic and end mark included.
inline std::vector<uint8_t> MakePack(const std::vector<Entry>& entries) {
  std::vector<uint8_t> p{'p', 'a', 'c', 'k'};
  for (const Entry& e : entries) {
    const uint32_t off = static_cast<uint32_t>((28 + e.name.size() + 1 + 3) & ~size_t{3});
    const uint32_t len = static_cast<uint32_t>((off + e.data.size() + 1 + 3) & ~size_t{3});
    const size_t start = p.size();
    Put32(p, len);
    Put32(p, static_cast<uint32_t>(e.data.size()));
    Put32(p, static_cast<uint32_t>(static_cast<int64_t>(e.data.size()) + e.originalDelta));
    Put32(p, 0);
    Put32(p, 0);
    p.push_back(static_cast<uint8_t>(off));
    p.push_back(static_cast<uint8_t>(off >> 8));
    p.insert(p.end(), 6, 0);
    p.insert(p.end(), e.name.begin(), e.name.end());
    p.resize(start + off, 0);
    p.insert(p.end(), e.data.begin(), e.data.end());
    p.resize(start + len, 0);
  }
  Put32(p, 0xFFFFFFFFu);
  return p;
}

// A system object that also keeps the log lines sent to it.
class LogSystem : public svctest::FakeSystem {
 public:
  std::vector<std::u16string> log;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == (MSGC_LOG | 0x06)) {
      auto* r = reinterpret_cast<const char16_t* const*>(mp);
      std::u16string line = r[0] ? r[0] : u"";
      if (r[1]) line += r[1];
      log.push_back(line);
      return nullptr;
    }
    return FakeSystem::Msg(idMsg, mp);
  }
  bool Logged(const char16_t* prefix) const {
    for (const auto& l : log)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

inline std::u16string W(const std::string& s) { return svctest::U(s.c_str()); }

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    pgp[hSystemM] = &m_sys;
    m_svc = MakeCServices();
    m_dir = std::filesystem::temp_directory_path() /
            ("velmora-rsc-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    m_sys.SetPath(u"%RscPath", W(m_dir.string()).c_str());
  }
  void TearDown() override {
    for (uint32_t slot : {hRscMgr, hPackMgr})
      if (IMObject* p = pgp[slot]) p->Release();
    if (m_svc) m_svc->Release();
    InitGPPtrs();
    std::filesystem::remove_all(m_dir);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = (m_dir / name).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }

  LogSystem m_sys;
  IServices* m_svc = nullptr;
  std::filesystem::path m_dir;
};

}  // namespace packtest
