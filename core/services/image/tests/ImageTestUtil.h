// Small helpers of the image tests: images made from a function, encoded
// blocks freed on scope exit, temporary folders and outside tools.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tarnc.h"

namespace imgtest {

using ImgRef = MRef<IImage>;

// An encoder's block, freed on scope exit.
struct Block {
  void* p = nullptr;
  uint32_t n = 0;
  Block() = default;
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() { std::free(p); }
  const uint8_t* bytes() const { return static_cast<const uint8_t*>(p); }
  std::vector<uint8_t> vec() const {
    return n ? std::vector<uint8_t>(bytes(), bytes() + n) : std::vector<uint8_t>{};
  }
};

inline IMGRASTER* Raster(IImage* img) { return img->ImgGetRaster(); }

// Pixel x of row y, rows counted from the bottom as the image holds them.
inline uint32_t Px(IImage* img, int x, int y) {
  IMGRASTER* r = Raster(img);
  return r->pixels[static_cast<size_t>(y) * static_cast<size_t>(r->width) + static_cast<size_t>(x)];
}

inline ImgRef MakeFrom(uint32_t w, uint32_t h, const std::function<uint32_t(uint32_t, uint32_t)>& f) {
  ImgRef img(MakeImage(w, h));
  if (!img) return img;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) Raster(img.get())->pixels[y * w + x] = f(x, y);
  return img;
}

// Distinct colours in every pixel, alpha varying, so that flips and channel
// swaps show.
inline ImgRef Pattern(uint32_t w, uint32_t h) {
  return MakeFrom(w, h, [](uint32_t x, uint32_t y) {
    return (0x40u + x * 37u % 200u) << 24 | (x * 29u + y * 7u) % 256u << 16 | (y * 53u + 11u) % 256u << 8 |
           (x * y * 3u + 5u) % 256u;
  });
}

// Opaque, smooth enough for the lossy format to keep it recognisable.
inline ImgRef Smooth(uint32_t w, uint32_t h) {
  return MakeFrom(w, h, [w, h](uint32_t x, uint32_t y) {
    return 0xFF000000u | (x * 255u / w) << 16 | (y * 255u / h) << 8 | ((x + y) * 127u / (w + h));
  });
}

inline bool SamePixels(IImage* a, IImage* b) {
  IMGRASTER* ra = Raster(a);
  IMGRASTER* rb = Raster(b);
  return ra->width == rb->width && ra->height == rb->height &&
         std::equal(ra->pixels, ra->end, rb->pixels, rb->end);
}

inline std::u16string U16(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out.push_back(c);
  return out;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::filesystem::path DataFile(const char* name) {
  return std::filesystem::path(__FILE__).parent_path() / "data" / name;
}

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmora-img-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) m_path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
  std::u16string U(const std::string& name) const { return U16((m_path / name).string()); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(m_path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path m_path;
};

// Runs a command of our own making and answers its standard output.
inline std::string RunTool(const std::string& cmd, int* status) {
  std::string out;
  FILE* f = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!f) {
    *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  int rc = ::pclose(f);
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

inline bool HaveTool(const char* path) { return ::access(path, X_OK) == 0; }

constexpr const char* kPython = "/usr/bin/python3";

// Whether Debian's interpreter has PIL; the interop tests fail without it.
inline bool HavePil() {
  int status = 0;
  RunTool(std::string(kPython) + " -c 'import PIL.Image'", &status);
  return status == 0;
}

}  // namespace imgtest

#define IMG_REQUIRE_TOOL(path)                                                                         \
  if (!imgtest::HaveTool(path)) {                                                                      \
    FAIL() << "missing tool " << (path) << ": run scripts/deps.sh (packages pngcheck, libtiff-tools, " \
           << "python3-pil)";                                                                          \
  }

#define IMG_REQUIRE_PIL()                                    \
  if (!imgtest::HavePil()) {                                 \
    FAIL() << "missing python3-pil for " << imgtest::kPython \
           << ": run scripts/deps.sh (package python3-pil)"; \
  }
