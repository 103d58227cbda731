// Small helpers shared by the network service's tests.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tarnc.h"

extern char** environ;

namespace wltest {

using Bytes = std::vector<uint8_t>;

inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The 8-bit text of a string (units above 255 cut to their low byte).
inline std::string A(IStr* s) {
  std::string out;
  if (!s) return out;
  const char16_t* p = s->StrPtr();
  for (uint32_t i = 0, n = s->StrLen(); i < n; ++i) out.push_back(static_cast<char>(p[i]));
  return out;
}
inline std::string A(const char16_t* p) {
  std::string out;
  for (; p && *p; ++p) out.push_back(static_cast<char>(*p));
  return out;
}

// UTF-8 of UTF-16 text, for comparing with literals.
inline std::string NetUtf8Test(const std::u16string& t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    uint32_t c = t[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < t.size()) c = 0x10000 + ((c - 0xD800) << 10) + (t[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 63));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 63));
      out += static_cast<char>(0x80 | (c & 63));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 63));
      out += static_cast<char>(0x80 | (c >> 6 & 63));
      out += static_cast<char>(0x80 | (c & 63));
    }
  }
  return out;
}

inline Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes v(n);
  for (auto& b : v) b = static_cast<uint8_t>(gen());
  return v;
}

inline std::string Hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}
inline std::string Hex(const Bytes& b) { return Hex(b.data(), b.size()); }

inline std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// A fresh folder for a test's files, removed with everything in it.
struct TempDir {
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "wirelink.XXXXXX").string();
    path = mkdtemp(tmpl.data()) ? tmpl : std::string();
    EXPECT_FALSE(path.empty());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// Runs a program by its argument vector with input on its standard input and
// answers its exit status (-1 when it could not start); its output goes to
// *out, its errors to *err.
inline int RunTool(const std::vector<std::string>& argv, const std::string& input, std::string* out,
                   std::string* err = nullptr) {
  TempDir d;
  std::string ip = d / "in", op = d / "out", ep = d / "err";
  WriteText(ip, input);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, ip.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, op.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, ep.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = ReadText(op);
  if (err) *err = ReadText(ep);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether a program can be found on PATH or by its path.
inline bool HaveTool(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
  const char* path = getenv("PATH");
  std::stringstream ss(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(ss, dir, ':'))
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// Fails the test with a clear message when a tool it needs is missing.
#define WL_REQUIRE_TOOL(name)                                                         \
  ASSERT_TRUE(wltest::HaveTool(name)) << (name)                                       \
                                      << " is missing: the test command installs it " \
                                         "(scripts/deps.sh)"

}  // namespace wltest
