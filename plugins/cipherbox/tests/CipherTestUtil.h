// Small helpers shared by the cipher service's tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "cipherbox/CipherMsgs.h"
#include "tarnc.h"

namespace cbtest {

using Bytes = std::vector<uint8_t>;

// Supplies the cipher tests with repeatable bytes, array objects that release themselves, and
// files in a throwaway folder. A test typically wraps Bytes in an Ar, passes it to the service,
// puts the result in another Ar and reads it back with bytes().
inline Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes v(n);
  for (auto& b : v) b = static_cast<uint8_t>(gen());
  return v;
}

// An array holding the bytes, reference count 1.
inline IArray* MakeArrayOf(const Bytes& bytes) {
  IArray* a = MakeArray(1, 256, 0);
  EXPECT_TRUE(a->ArGrow(static_cast<int32_t>(bytes.size())));
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(a->ArData(), bytes.data(), bytes.size());
  return a;
}

inline Bytes BytesOf(IArray* a) {
  auto* p = static_cast<uint8_t*>(a->ArData());
  return Bytes(p, p + a->ArByteCount());
}

// Holds one array reference for a test.
struct Ar {
  // Takes over the caller's reference without adding one, so nobody else may release it.
  explicit Ar(IArray* p = nullptr) : a(p) {}
  explicit Ar(const Bytes& b) : a(MakeArrayOf(b)) {}
  Ar(const Ar&) = delete;
  Ar& operator=(const Ar&) = delete;
  ~Ar() {
    if (a) a->Release();
  }
  IArray* get() const { return a; }
  explicit operator bool() const { return a != nullptr; }
  Bytes bytes() const { return BytesOf(a); }
  IArray* a;
};

// Widens byte by byte, which is correct for ASCII paths only.
inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened reads as empty.
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline std::string Hex(const Bytes& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) {
    s += d[x >> 4];
    s += d[x & 15];
  }
  return s;
}

// A fresh folder for a test's files, removed with everything in it.
struct TempDir {
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "cipherbox.XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so the string has to be writable.
    path = mkdtemp(tmpl.data()) ? tmpl : std::string();
    EXPECT_FALSE(path.empty());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form reports failure without throwing, as a destructor requires.
    std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  size_t Entries() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(path), {}));
  }
  std::string path;
};

}  // namespace cbtest
