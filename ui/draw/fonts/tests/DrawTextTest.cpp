// The drawing context draws text through the font registry: the glyphs it
// puts on the back buffer are FreeType's own bitmaps of the same glyphs,
// blended in the text colour.
#include <ft2build.h>
#include FT_FREETYPE_H

#include "FontTestUtil.h"
#include "tarnw.h"

namespace draw_text_test {

namespace {

using fonttest::SystemFont;

class DrawTextTest : public fonttest::Core {
 protected:
  void SetUp() override {
    Core::SetUp();
    m_reg = MakeIntFontMgr();
    ASSERT_NE(m_reg, nullptr);
    m_img.reset(MakeBkImage(kW, kH, nullptr, nullptr));
    ASSERT_TRUE(m_img);
    m_draw.reset(MakeDraw(m_img.get()));
    ASSERT_TRUE(m_draw);
    m_img->ImgSetDraw(m_draw.get());
  }
  void TearDown() override {
    if (m_img) m_img->ImgSetDraw(nullptr);
    m_draw.reset();
    m_img.reset();
    if (m_reg) m_reg->Release();
    Core::TearDown();
  }
  // Pixel (x, y) from the top row, blue, green, red, alpha in memory.
  uint32_t At(int32_t x, int32_t y) {
    IMGRASTER* r = m_img->ImgGetRaster();
    return r->pixels[x + size_t(r->height - 1 - y) * r->width];
  }

  static constexpr int32_t kW = 120, kH = 80;
  IMObject* m_reg = nullptr;
  MRef<IBkImage> m_img;
  MRef<IDraw> m_draw;
};

TEST_F(DrawTextTest, GlyphsOnTheBackBufferAreFreeTypesBitmaps) {
  m_draw->SetFillColor(0xFFFFFFFF);
  m_draw->FillRect(0, 0, kW - 1, kH - 1);
  m_draw->SetTextColor(0xFF000000);
  // Height 30: the font's ascent, and so its pixel size, is 24.
  MSGS_DrawSetFont font{u"arial.ttf", 30, 0, 0, 0};
  m_draw->Msg(MSG_DrawSetFont, MpPtr(&font));
  EXPECT_EQ(AsInt(m_draw->Msg(MSG_DrawGetTextHeight, 0)), 30);
  const int32_t x0 = 10, baseline = 40;
  MSGS_DrawText text{x0, baseline, u"gA"};
  m_draw->Msg(MSG_DrawText, MpPtr(&text));

  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, SystemFont("LiberationSans-Regular.ttf").c_str(), 0, &face), 0);
  FT_Set_Pixel_Sizes(face, 0, 24);
  std::vector<uint8_t> want(size_t(kW) * kH, 0);
  int32_t pen = x0;
  for (char16_t c : {u'g', u'A'}) {
    ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER), 0);
    const FT_Bitmap& bm = face->glyph->bitmap;
    for (uint32_t i = 0; i < bm.rows; ++i)
      for (uint32_t j = 0; j < bm.width; ++j) {
        const int32_t x = pen + face->glyph->bitmap_left + int32_t(j),
                      y = baseline - face->glyph->bitmap_top + int32_t(i);
        ASSERT_TRUE(x >= 0 && y >= 0 && x < kW && y < kH);
        want[size_t(y) * kW + x] = std::max(want[size_t(y) * kW + x], bm.buffer[i * bm.pitch + j]);
      }
    pen += int32_t(face->glyph->advance.x >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  // Black over white with coverage a leaves 255 - a in each channel (one
  // step of rounding either way).
  int inked = 0;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const uint32_t p = At(x, y);
      const int expect = 255 - want[size_t(y) * kW + x];
      inked += want[size_t(y) * kW + x] != 0;
      for (int shift : {0, 8, 16}) {
        const int got = int((p >> shift) & 0xFF);
        ASSERT_LE(std::abs(got - expect), 1) << x << "," << y << " channel " << shift;
      }
    }
  EXPECT_GT(inked, 100);
}

}  // namespace

}  // namespace draw_text_test
