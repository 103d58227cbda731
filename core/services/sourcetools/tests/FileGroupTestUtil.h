// A temporary source tree for the file-group, project and code-tools tests,
// with the system object and its managers as the program has them.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "services/system/tests/SysTestSupport.h"
#include "tarnc.h"
#include "tarnc/Platform.h"

namespace fgtest {

inline std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline std::string A(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back(*s < 128 ? static_cast<char>(*s) : '?');
  return out;
}

inline std::string A(IStr* s) { return s ? A(s->StrPtr()) : std::string("<null>"); }

class TreeTest : public vtest::SysFixture {
 protected:
  void SetUp() override {
    SysFixture::SetUp();
    Start();
    m_root = m_tmp / "tree";
    ASSERT_TRUE(vplat::MakeFolder(m_root, true));
  }

  // Writes the bytes to root/rel, making the folders on the way.
  std::string Put(const std::string& rel, const std::string& bytes) {
    const std::string path = m_root + "/" + rel;
    vplat::MakeFolder(path.substr(0, path.rfind('/')), true);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Get(const std::string& rel) {
    std::ifstream f(m_root + "/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::u16string Path(const std::string& rel = "") { return U(rel.empty() ? m_root : m_root + "/" + rel); }

  std::string m_root;
};

}  // namespace fgtest
