// The drawing font manager's sharing by name and kind, and the TrueType
// drawing font's sizing of its layout font.
#include <gtest/gtest.h>

#include <string>

#include "graphics/fonts/GFontImpl.h"
#include "graphics/fonts/tests/FontKit.h"
#include "tarnw/Font.h"

namespace font_mgr_test {

namespace {

using namespace fonttest;

struct Mgr {
  Mgr() : mgr(MakeFontMgr()) {}
  ~Mgr() { mgr->Release(); }
  IMObject* Get(const char16_t* name) { return static_cast<IMObject*>(mgr->Msg(MSG_GFontGet, MpPtr(name))); }
  IMObject* mgr;
};

std::u16string NameOf(IMObject* font) { return static_cast<const char16_t*>(font->Msg(MSG_GFontGetName, 0)); }

TEST(FontMgr, SharesFontsByNameWithoutCase) {
  Slots slots;
  Mgr m;
  IMObject* dflt = static_cast<IMObject*>(m.mgr->Msg(MSG_GFontGetDflt, 0));
  ASSERT_TRUE(dflt);
  EXPECT_EQ(NameOf(dflt), u"arial.ttf");
  IMObject* a = m.Get(u"ROMANS.SHX");
  IMObject* b = m.Get(u"romans.shx");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->RefCount(), 3);  // the list's and two lookups
  IMObject* arial = m.Get(u"Arial");
  EXPECT_NE(arial, dflt);
  EXPECT_EQ(NameOf(arial), u"Arial");
  EXPECT_EQ(m.Get(nullptr), dflt);
  // The file of a name is looked for once, however often it is asked.
  EXPECT_EQ(slots.pack.asked, std::vector<std::u16string>{u"ROMANS.SHX"});
  for (IMObject* f : {dflt, a, b, arial, dflt}) f->Release();
}

TEST(FontMgr, KindByExtension) {
  Slots slots;
  slots.pack.files[u"stdtext.fnt"] = ReadAll(std::string(VELMORA_DRAWING_FONTS) + "/stdtext.fnt");
  slots.pack.files[u"txt.shx"] = ReadAll(std::string(VELMORA_DRAWING_FONTS) + "/txt.shx");
  Mgr m;
  struct Case {
    const char16_t* name;
    bool geometry;  // stroke or shape: "AB" comes back as lines
  } cases[] = {{u"STDTEXT.FNT", true}, {u"txt.Shx", true}, {u"font.ttf", false}, {u"noext", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.name));
    IMObject* f = m.Get(c.name);
    ASSERT_TRUE(f);
    EXPECT_EQ(!Draw(f, Record(10), u"AB").empty(), c.geometry);
    EXPECT_EQ(Measure(f, Record(10), u"AB") > 0, c.geometry);
    f->Release();
  }
}

// A layout font and its manager that record how the TrueType drawing font
// sizes the text.
class CFakeLayout final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case Font2Msg::MSG_FontSetHeightAngle:
        last = *MPARMPTR(const MSGS_FontHeightAngle*);
        return nullptr;
      case Font2Msg::MSG_FontFit: {
        auto* r = MPARMPTR(const MSGS_FontFitLayout*);
        if (r->size) *r->size = {40, last.height};
        return nullptr;
      }
      default:
        return nullptr;
    }
  }
  MSGS_FontHeightAngle last{};
};
class CFakeLayoutMgr final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg != FontMgr2Msg::MSG_FontMakeByName) return nullptr;
    font.AddRef();
    return &font;
  }
  CFakeLayout font;
};

// A processor that answers its pixel size (in drawing units), when it has
// one, and records the rest.
class CPixelRecorder final : public IGeoProc {
 public:
  explicit CPixelRecorder(double pixel) : m_pixel(pixel) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPPixelSize && m_pixel > 0) {
      *MPARMPTR(double*) = m_pixel;
      return RtnBool(true);
    }
    return m_rec.Msg(idMsg, mp);
  }

 private:
  double m_pixel;
  CRecorder m_rec;
};

TEST(TrueTypeFont, SizesTheLayoutFont) {
  CFakeLayoutMgr layouts;
  IMObject* old = pgp[hFontMgr2];
  pgp[hFontMgr2] = &layouts;
  {
    CGFont* f = MakeGFont3(nullptr, u"missing.ttf");
    EXPECT_EQ(f->Msg(MSG_GFontGetTTF, 0), &layouts.font);
    struct Case {
      double height, angle, spacing, pixel;  // pixel 0: the processor gives none
      int32_t pixels, angleTenths, gap;
    } cases[] = {
        {10, 0, 1, 0, 22, 0, 0},       // no pixel size from the processor: 1/16 of the height
        {10, -0.5, 1, 0, 22, 0, 0},    // a negative angle is laid out unrotated
        {10, 0.5, 2, 0, 22, 286, 22},  // tenths of a degree; the extra line gap
        {0.01, 0, 1, 0, 22, 0, 0},     // small: still 1/16 of its own height
        {10, 0, 1, 0.5, 28, 0, 0},     // the processor's pixel
        // Text under two pixels high is laid out two pixels high.
        {1, 0, 1, 1, 2, 0, 0},
        {0.2, 0, 1, 1, 2, 0, 0},
    };
    for (const Case& c : cases) {
      GTEXT2D rec = Record(c.height, 0, c.angle);
      rec.spacing = c.spacing;
      CPixelRecorder gp(c.pixel);
      double w = 0;
      MSGS_GFontMeasure m{&gp, &rec, u"text", &w};
      f->Msg(MSG_GFontMeasure2, MpPtr(&m));
      EXPECT_EQ(layouts.font.last.height, c.pixels);
      EXPECT_EQ(layouts.font.last.angle, c.angleTenths);
      EXPECT_EQ(layouts.font.last.gap, c.gap);
      EXPECT_DOUBLE_EQ(w, 40 * (c.pixel > 0 ? c.pixel : c.height * 0.0625));
    }
    f->Release();
  }
  pgp[hFontMgr2] = old;
  EXPECT_EQ(layouts.font.RefCount(), 1);
}

}  // namespace

}  // namespace font_mgr_test
