// Shared pieces of the font tests: a running core (system object, built-in
// pack and its resource script) with scratch home and fonts folders, and a
// drawing target that records what the fonts send it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tarnc.h"
#include "tarnc/PackMgr.h"
#include "tarnc/SystemM.h"
#include "tarnw/Font.h"

namespace fonttest {

namespace fs = std::filesystem;

// Each 16-bit unit is encoded on its own, into one, two or three bytes by its size. U+F200, for
// instance, takes the last branch and becomes EF 88 80.
inline std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline std::u16string W(const std::string& s) {
  std::u16string out;
  // The step through unsigned char keeps bytes of 0x80 and up from being sign-extended where char
  // is signed: 0xE9 becomes U+00E9, not U+FFE9.
  for (char c : s) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

// A Debian font file the tests read directly.
inline std::string SystemFont(const char* name) {
  // The folders are tried in this order and the first readable match wins. With no match the
  // caller gets an empty path, not a test failure.
  for (const char* dir : {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/",
                          "/usr/share/fonts/truetype/dejavu/"}) {
    std::string p = std::string(dir) + name;
    if (::access(p.c_str(), R_OK) == 0) return p;
  }
  return {};
}

// A log line catcher placed in front of the real system object.
class Core : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/velfontsXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    fs::create_directories(m_dir / "home");
    fs::create_directories(m_dir / "data/fonts");
    for (const char* v : {"HOME", "XDG_DATA_HOME"}) {
      const char* old = std::getenv(v);
      // nullopt marks a variable that was not set at all, so TearDown can unset it again instead
      // of leaving it empty. The value is copied because the setenv calls below may invalidate the
      // pointer from getenv.
      m_saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
    ::setenv("HOME", (m_dir / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    // Runs once the scratch folders exist and the environment points at them, so an override can
    // already use Home() and UserFonts().
    Prepare();
    GetGPAdr();
    InitGPPtrs();
    ASSERT_NE(InitConApp(), nullptr);
    if (WithPack()) {
      uint32_t size = 0;
      const uint8_t* pack = PackBuiltin(&size);
      auto* packs = GPObj<IPackMgr>(hPackMgr);
      ASSERT_TRUE(packs->PackAddMem(pack, size));
      packs->PackEnum(nullptr, pgp[hRscMgr], MSG_PackOnPack);
    }
  }
  // Derived fixtures release their own objects before calling this. The core is shut down first,
  // while the scratch folders and the changed environment are still in place.
  void TearDown() override {
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    InitGPPtrs();
    for (auto& [name, value] : m_saved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    // With an error code remove_all reports a failure instead of throwing, so a leftover folder
    // does not fail the test.
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  // Files placed before the core starts.
  virtual void Prepare() {}
  virtual bool WithPack() { return true; }

  fs::path Home() const { return m_dir / "home"; }
  fs::path UserFonts() const { return m_dir / "data/fonts"; }
  // Throws when the source cannot be copied, for example when SystemFont found nothing and
  // returned an empty path.
  static void Copy(const std::string& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  }
  static void Write(const fs::path& to, const std::string& bytes) {
    fs::create_directories(to.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    std::ofstream(to, std::ios::binary) << bytes;
  }

  fs::path m_dir;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Records what the fonts send a drawing target and composes the alpha masks
// into a coverage canvas (the highest coverage wins where masks overlap).
class RecTarget : public IMObject {
 public:
  struct Mask {
    int32_t x, y, rows, cols;
    std::vector<uint8_t> bits;  // rows x cols
    uint32_t color;
  };
  RecTarget(int32_t w = 400, int32_t h = 200) : width(w), height(h), canvas(size_t(w) * h, 0) {}

  // Setting a colour answers the previous one, which lets a sender put it back afterwards. Shapes
  // and masks store the colour current on arrival, so later changes do not alter what was
  // recorded.
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DrawSetPenColor:
        return Swap(&pen, static_cast<uint32_t>(mp));
      case MSG_DrawSetFillColor:
        return Swap(&fill, static_cast<uint32_t>(mp));
      case MSG_DrawSetTextColor:
        return Swap(&text, static_cast<uint32_t>(mp));
      case MSG_DrawGetPenColor:
        return RtnU32(pen);
      case MSG_DrawGetFillColor:
        return RtnU32(fill);
      case MSG_DrawGetTextColor:
        return RtnU32(text);
      case MSG_DrawLine: {
        auto* r = reinterpret_cast<const RECT*>(mp);
        lines.push_back({*r, pen});
        return nullptr;
      }
      case MSG_DrawFillRect: {
        auto* r = reinterpret_cast<const RECT*>(mp);
        fills.push_back({*r, fill});
        return nullptr;
      }
      case MSG_DrawRectOutside: {
        auto* r = reinterpret_cast<const RECT*>(mp);
        // Edges count as inclusive: on a target 400 wide, a left of 399 still touches it and 400
        // does not; a right of 0 touches it and -1 does not.
        return RtnBool(r->right < 0 || r->bottom < 0 || r->left >= width || r->top >= height);
      }
      case MSG_DrawAlphaMask: {
        auto* r = reinterpret_cast<const MSGS_DrawAlphaMask*>(mp);
        Mask m{r->x, r->y, r->rows, r->cols, {}, text};
        for (int32_t i = 0; i < r->rows; ++i)
          for (int32_t j = 0; j < r->cols; ++j) {
            // The source is stepped by pitch but stored without padding. With pitch 8 and 5
            // columns, row 1 column 2 is read at 10 and lands in bits at 7.
            const uint8_t a = r->coverage[size_t(i) * r->pitch + j];
            m.bits.push_back(a);
            const int32_t x = r->x + j, y = r->y + i;
            // Clipping affects the canvas alone; bits keeps the whole mask, so a glyph partly off
            // the target can still be compared in full.
            if (x >= 0 && y >= 0 && x < width && y < height) {
              uint8_t& c = canvas[size_t(y) * width + x];
              c = std::max(c, a);
            }
          }
        masks.push_back(std::move(m));
        return nullptr;
      }
      default:
        return nullptr;
    }
  }
  // Columns and rows that any mask touched with nonzero coverage.
  RECT Inked() const {
    // Starts inverted so that the first inked pixel sets all four edges. The result is inclusive,
    // and a blank canvas gives right and bottom of -1, below left and top.
    RECT r{width, height, -1, -1};
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (canvas[size_t(y) * width + x]) {
          r.left = std::min(r.left, x), r.top = std::min(r.top, y);
          r.right = std::max(r.right, x), r.bottom = std::max(r.bottom, y);
        }
    return r;
  }
  // The pen, fill and text colours survive a reset.
  void Reset() {
    masks.clear(), lines.clear(), fills.clear();
    std::fill(canvas.begin(), canvas.end(), 0);
  }

  struct Shape {
    RECT r;
    uint32_t color;
  };
  int32_t width, height;
  std::vector<uint8_t> canvas;
  std::vector<Mask> masks;
  std::vector<Shape> lines, fills;
  uint32_t pen = 0xFF000000, fill = 0xFFFFFFFF, text = 0xFF000000;

 private:
  static void* Swap(uint32_t* slot, uint32_t v) {
    const uint32_t old = *slot;
    *slot = v;
    return RtnU32(old);
  }
};

}  // namespace fonttest
