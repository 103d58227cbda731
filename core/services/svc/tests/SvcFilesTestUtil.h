// A folder of its own for a file test, with the fake system object naming it
// as "%Documents", so that paths with macros land in it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/svc/tests/ServicesTestUtil.h"

namespace svctest {

using Bytes = std::vector<uint8_t>;

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::u16string Text(IStr* s) { return s ? std::u16string(s->StrPtr(), s->StrLen()) : u"<null>"; }

class FileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/svcfilesXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    f.sys.SetPath(u"%Documents", Wide(dir).c_str());
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

  std::string Os(const char* name) const { return dir + "/" + name; }
  std::u16string Path(const char* name) const { return Wide(Os(name)); }
  // The names in the folder, hidden ones too.
  size_t Entries() const {
    std::string out;
    FILE* p = ::popen(("ls -A " + dir).c_str(), "r");
    char buf[256];
    size_t n = 0;
    while (p && std::fgets(buf, sizeof buf, p)) ++n;
    if (p) ::pclose(p);
    return n;
  }

  ServicesFixture f;
  std::string dir;
};

}  // namespace svctest
