#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/fonts/GlyphCacheImpl.h"

namespace glyph_cache_test {

namespace {

FONTMETRICS Entry(uint64_t key, int32_t adv) { return FONTMETRICS{40, 0, key, adv, 0, 0, 7, 33, 0}; }

std::vector<uint8_t> Bitmap(int32_t rows, int32_t width, int32_t pitch, uint8_t fill) {
  std::vector<uint8_t> b(size_t(rows) * pitch + 32, fill);
  FONTBITMAP h{rows * pitch + 32, 0, 1, 2, rows, width, pitch, {}};
  std::memcpy(b.data(), &h, offsetof(FONTBITMAP, bits));
  return b;
}

TEST(GlyphCacheTest, KeysOrderedByCharacterThenHeightThenAngle) {
  CGlyphCache cache;
  const uint64_t keys[] = {
      FontGlyphKey(0, 1, 20, u'B'),   FontGlyphKey(0, 1, 20, u'A'), FontGlyphKey(0, 1, 30, u'A'),
      FontGlyphKey(450, 1, 20, u'A'), FontGlyphKey(0, 2, 20, u'A'),
  };
  for (uint64_t k : keys) {
    FONTMETRICS e = Entry(k, 64);
    MSGS_FontCacheAdd add{&k, &e, nullptr};
    auto* stored = static_cast<FONTMETRICS*>(cache.Msg(GlyphCacheMsg::MSG_FontCacheAdd, MpPtr(&add)));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->bitmap, -1) << "a new entry has no bitmap whatever the caller's said";
  }
  EXPECT_EQ(cache.EntryCount(), 5u) << "the same character at two heights, angles or faces is five entries";
  // Adding a stored key again changes nothing and answers null.
  uint64_t again = keys[0];
  FONTMETRICS other = Entry(again, 999);
  MSGS_FontCacheAdd add{&again, &other, nullptr};
  EXPECT_EQ(cache.Msg(GlyphCacheMsg::MSG_FontCacheAdd, MpPtr(&add)), nullptr);
  EXPECT_EQ(cache.EntryCount(), 5u);
  EXPECT_EQ(cache.Find(again)->advX, 64);
  // Found again by every key, missing ones answer 0.
  for (uint64_t k : keys) EXPECT_EQ(cache.Find(k)->key, k);
  uint64_t missing = FontGlyphKey(0, 1, 20, u'C');
  FONTMETRICS* out = reinterpret_cast<FONTMETRICS*>(1);
  MSGS_FontCacheFind find{&missing, &out, nullptr};
  EXPECT_EQ(cache.Msg(GlyphCacheMsg::MSG_FontCacheFind, MpPtr(&find)), nullptr);
  EXPECT_EQ(out, nullptr);
}

TEST(GlyphCacheTest, BitmapsAttachOnceToTheirEntry) {
  CGlyphCache cache;
  uint64_t key = FontGlyphKey(0, 1, 12, u'x');
  FONTMETRICS e = Entry(key, 64);
  const std::vector<uint8_t> bm = Bitmap(3, 5, 8, 0xAB);
  auto* hdr = reinterpret_cast<const FONTBITMAP*>(bm.data());

  // A bitmap for a key that is not stored is refused.
  MSGS_FontCacheAddBitmap addBm{&key, hdr};
  EXPECT_EQ(cache.Msg(GlyphCacheMsg::MSG_FontCacheAddBitmap, MpPtr(&addBm)), nullptr);

  // Entry and bitmap together; the bitmap's coverage is copied.
  MSGS_FontCacheAdd add{&key, &e, hdr};
  auto* stored = static_cast<FONTMETRICS*>(cache.Msg(GlyphCacheMsg::MSG_FontCacheAdd, MpPtr(&add)));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->bitmap, 0);
  FONTMETRICS* fe = nullptr;
  FONTBITMAP* fb = nullptr;
  MSGS_FontCacheFind find{&key, &fe, &fb};
  EXPECT_EQ(cache.Msg(GlyphCacheMsg::MSG_FontCacheFind, MpPtr(&find)), stored);
  ASSERT_NE(fb, nullptr);
  EXPECT_EQ(fb->size, 3 * 8 + 32);
  EXPECT_EQ(fb->loose, 0);
  EXPECT_EQ(fb->rows, 3);
  EXPECT_EQ(fb->bits[0], 0xAB);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(fb)[offsetof(FONTBITMAP, bits) + 23], 0xAB);
  // A second bitmap for the same entry is refused, and so is the pair again.
  EXPECT_EQ(cache.Msg(GlyphCacheMsg::MSG_FontCacheAddBitmap, MpPtr(&addBm)), nullptr);
  EXPECT_EQ(cache.Msg(GlyphCacheMsg::MSG_FontCacheAdd, MpPtr(&add)), nullptr);
  EXPECT_EQ(cache.BitmapCount(), 1u);

  // An entry without a bitmap: found, with a null bitmap out and answer 1.
  uint64_t bare = FontGlyphKey(0, 1, 12, u'y');
  FONTMETRICS be = Entry(bare, 64);
  cache.Add(bare, be);
  fb = reinterpret_cast<FONTBITMAP*>(1);
  MSGS_FontCacheFind findBare{&bare, nullptr, &fb};
  EXPECT_EQ(AsU32(cache.Msg(GlyphCacheMsg::MSG_FontCacheFind, MpPtr(&findBare))), 1u);
  EXPECT_EQ(fb, nullptr);
}

// A header whose size does not match its rows and pitch is refused rather
// than read past.
TEST(GlyphCacheTest, InconsistentBitmapHeadersAreRefused) {
  const struct {
    const char* what;
    FONTBITMAP header;
  } cases[] = {
      {"size too small", {10, 0, 0, 0, 3, 4, 4, {}}},
      {"negative rows", {32, 0, 0, 0, -1, 4, 4, {}}},
      {"width beyond pitch", {3 * 4 + 32, 0, 0, 0, 3, 5, 4, {}}},
  };
  for (const auto& c : cases) {
    CGlyphCache cache;
    uint64_t key = FontGlyphKey(0, 1, 12, u'z');
    cache.Add(key, Entry(key, 1));
    EXPECT_EQ(cache.AddBitmap(key, c.header), nullptr) << c.what;
    EXPECT_EQ(cache.Find(key)->bitmap, -1) << c.what;
  }
}

}  // namespace

}  // namespace glyph_cache_test
