#include "FontTestUtil.h"
#include "draw/fonts/FTFontImpl.h"
#include "draw/fonts/IntFontsImpl.h"

namespace int_font_mgr_test {

namespace {

using fonttest::SystemFont;

constexpr char kSans[] = "LiberationSans-Regular.ttf";
constexpr char kMono[] = "DejaVuSansMono.ttf";
constexpr char kDejaVu[] = "DejaVuSans.ttf";

// The registry over the built-in pack, with font files placed in the user's
// fonts folder and the home folder's resource folders before it starts.
class IntFontMgrTest : public fonttest::Core {
 protected:
  void Prepare() override {
    Copy(SystemFont(kSans), UserFonts() / "a/Dup.ttf");
    Copy(SystemFont(kMono), UserFonts() / "b/Dup.ttf");
    Copy(SystemFont(kMono), UserFonts() / "arial.ttf");  // the pack's arial.ttf must win
    Write(UserFonts() / "Broken.ttf", std::string(4096, 'x'));
    // A real font cut short: its tables point past the end of the bytes.
    std::ifstream in(SystemFont(kSans), std::ios::binary);
    std::string head(3000, '\0');
    in.read(head.data(), 3000);
    Write(UserFonts() / "Cut.ttf", head);
    Copy(SystemFont(kDejaVu), Home() / "Halvern Computing/rsc/Plain.ttf");
    Copy(SystemFont(kDejaVu), Home() / "Halvern Computing/Secret.ttf");
  }
  void SetUp() override {
    Core::SetUp();
    m_reg = static_cast<CIntFontMgr*>(MakeIntFontMgr());
    ASSERT_NE(m_reg, nullptr);
    EXPECT_EQ(pgp[hIntFontMgr], m_reg);
  }
  void TearDown() override {
    if (m_reg) m_reg->Release();
    Core::TearDown();
  }
  // The face for a name, as find-or-load answers it; the test's reference is
  // given back at once (the registry keeps its own).
  CFTFace* Face(const char16_t* name) {
    auto* f = static_cast<CFTFace*>(m_reg->Msg(IntFontMgrMsg::MSG_FontBiDiReorder, MpPtr(name)));
    if (f) m_held.emplace_back(f);
    return f;
  }
  static std::string Family(CFTFace* f) { return f->Face()->family_name; }

  CIntFontMgr* m_reg = nullptr;
  std::vector<MRef<CFTFace>> m_held;
};

TEST_F(IntFontMgrTest, StartUpOpensTheDefaultFacesFromThePack) {
  ASSERT_NE(m_reg->DefaultFace(), nullptr);
  EXPECT_EQ(std::u16string(m_reg->DefaultFace()->Name()), u"arial.ttf");
  EXPECT_EQ(m_reg->OpenFaces(), 4u);
  auto* names = static_cast<IStrList*>(m_reg->Msg(IntFontMgrMsg::MSG_FontGetFaceNames, 0));
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->SLCount(), 6u);
  EXPECT_EQ(std::u16string(names->SLGet(0)), u"unicode.ttf");
  EXPECT_EQ(std::u16string(names->SLGet(5)), u"DejaVuSansMono.ttf");
  EXPECT_FALSE(m_reg->IndexBuilt()) << "the pack held every start-up face: no folder walk yet";
}

// Where each name is found, by the family of the face it opens.
TEST_F(IntFontMgrTest, NamesResolveInSearchOrder) {
  const struct {
    const char* what;
    const char16_t* name;
    std::string family;  // empty: the default face is answered
  } cases[] = {
      {"extension completed, case ignored", u"ARIAL", "Liberation Sans"},
      {"the pack wins over the fonts folder", u"arial.ttf", "Liberation Sans"},
      {"the walk's last file of a name wins", u"dup.TTF", "DejaVu Sans Mono"},
      {"a plain name in the home resource folder", u"Plain.ttf", "DejaVu Sans"},
      {"a name with .. is not joined to a folder", u"../Secret.ttf", ""},
      {"a name with a folder part is not joined", u"Halvern Computing/Secret.ttf", ""},
      {"a backslash is a folder part too", u"..\\Secret.ttf", ""},
      {"a file FreeType refuses", u"Broken.ttf", ""},
      {"a font file cut short", u"Cut.ttf", ""},
      {"a file nowhere", u"nowhere.ttf", ""},
  };
  std::u16string tooLong(300, u'a');
  tooLong += u".ttf";
  EXPECT_EQ(Face(tooLong.c_str()), m_reg->DefaultFace()) << "a name longer than a path is refused";
  for (const auto& c : cases) {
    CFTFace* f = Face(c.name);
    ASSERT_NE(f, nullptr) << c.what;
    // The default face is the pack's arial.ttf.
    if (c.family.empty())
      EXPECT_EQ(f, m_reg->DefaultFace()) << c.what;
    else
      EXPECT_EQ(Family(f), c.family) << c.what;
  }
  // "Arial" and "arial.ttf" are one face.
  EXPECT_EQ(Face(u"Arial"), Face(u"arial.ttf"));
}

// The fonts folders are walked once: a file that appears afterwards is not
// seen, and a miss does not walk again.
TEST_F(IntFontMgrTest, FontFoldersAreWalkedOnce) {
  EXPECT_EQ(Face(u"missing.ttf"), m_reg->DefaultFace());
  EXPECT_TRUE(m_reg->IndexBuilt());
  Copy(SystemFont(kDejaVu), UserFonts() / "Late.ttf");
  EXPECT_EQ(Face(u"Late.ttf"), m_reg->DefaultFace());
  // Files that were there at the walk are found without another one.
  EXPECT_EQ(Family(Face(u"Dup.ttf")), "DejaVu Sans Mono");
}

TEST_F(IntFontMgrTest, PixelHeightChangeEmptiesTheGlyphCache) {
  CFTFace* f = Face(u"verdana.ttf");
  f->Msg(FTFaceMsg::MSG_FontFTSetSize, 16);
  int32_t adv[2] = {};
  MSGS_FontFTAdvance a{u'A', adv};
  EXPECT_EQ(AsInt(f->Msg(FTFaceMsg::MSG_FontFTAdvance, MpPtr(&a))), 1);
  a.ch = u'B';
  f->Msg(FTFaceMsg::MSG_FontFTAdvance, MpPtr(&a));
  EXPECT_EQ(f->CachedGlyphs(), 2u);
  f->Msg(FTFaceMsg::MSG_FontFTSetSize, 16);
  EXPECT_EQ(f->CachedGlyphs(), 2u) << "the same height keeps the glyphs";
  f->Msg(FTFaceMsg::MSG_FontFTSetSize, 32);
  EXPECT_EQ(f->CachedGlyphs(), 0u);
  // A copied glyph belongs to the caller.
  auto g = static_cast<FT_Glyph>(f->Msg(FTFaceMsg::MSG_FontFTGlyph, u'A'));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->advance.x >> 16, adv[0] * 2 >> 16);
  FT_Done_Glyph(g);
  EXPECT_EQ(AsU32(f->Msg(MSG_DbOType, 0)), FONT_OTYPE_FACE);
}

// A font keeps its face, and the face its library, past the registry's end.
TEST_F(IntFontMgrTest, FontsOutliveTheRegistry) {
  auto* font = static_cast<IMObject*>(m_reg->Msg(IntFontMgrMsg::MSG_FontOpen, MpPtr(u"verdana")));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(AsU32(font->Msg(MSG_DbOType, 0)), FONT_OTYPE_FACE + 1);
  m_held.clear();
  m_reg->Release();
  m_reg = nullptr;
  MSGS_FontSetSize size{16, 4, 0, 0};
  EXPECT_TRUE(AsBool(font->Msg(FTFontMsg::MSG_FontSetSize, MpPtr(&size))));
  fonttest::RecTarget target;
  MSGS_FontDraw draw{&target, u"ok"};
  font->Msg(FTFontMsg::MSG_FontDraw, MpPtr(&draw));
  EXPECT_EQ(target.masks.size(), 2u);
  font->Release();
}

// Faces and fonts sit in the system lists while held; the last holder's
// release takes them out, and the lists' own end at shut-down leaves what is
// still held usable.
TEST_F(IntFontMgrTest, FacesAndFontsLiveInTheSystemLists) {
  auto members = [](uint32_t slot) {
    std::vector<IMObject*> out;
    IMObject* list = pgp[slot];
    auto* end = static_cast<IMObject*>(list->Msg(MSG_DbSLEnd, 0));
    for (auto* p = static_cast<IMObject*>(list->Msg(MSG_DbFirstSL, 0)); p && p != end;
         p = static_cast<IMObject*>(p->Msg(MSG_DbNextMain, 0)))
      out.push_back(p);
    return out;
  };
  ASSERT_NE(pgp[hIntFaceList], nullptr);
  ASSERT_NE(pgp[hIntFontList], nullptr);
  EXPECT_EQ(members(hIntFaceList).size(), 4u);
  EXPECT_TRUE(members(hIntFontList).empty());

  CFTFace* plain = Face(u"Plain");  // not a start-up face: only the test holds it
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(members(hIntFaceList).size(), 5u);
  EXPECT_EQ(m_reg->OpenFaces(), 5u);
  auto* font = static_cast<IMObject*>(m_reg->Msg(IntFontMgrMsg::MSG_FontOpen, MpPtr(u"Plain.ttf")));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(members(hIntFontList), std::vector<IMObject*>{font});
  EXPECT_EQ(font->Msg(MSG_DbParent, 0), pgp[hIntFontList]);

  m_held.clear();  // the font still holds the face
  EXPECT_EQ(members(hIntFaceList).size(), 5u);
  font->Release();
  EXPECT_TRUE(members(hIntFontList).empty());
  EXPECT_EQ(members(hIntFaceList).size(), 4u) << "the face went with its last holder";

  // The face list ends first at shut-down; a font held past it keeps its face.
  font = static_cast<IMObject*>(m_reg->Msg(IntFontMgrMsg::MSG_FontOpen, MpPtr(u"Plain.ttf")));
  ASSERT_NE(font, nullptr);
  GPObj(hIntFaceList)->Release();
  pgp[hIntFaceList] = nullptr;
  MSGS_FontSetSize size{16, 4, 0, 0};
  EXPECT_TRUE(AsBool(font->Msg(FTFontMsg::MSG_FontSetSize, MpPtr(&size))));
  fonttest::RecTarget target;
  MSGS_FontDraw draw{&target, u"ok"};
  font->Msg(FTFontMsg::MSG_FontDraw, MpPtr(&draw));
  EXPECT_EQ(target.masks.size(), 2u);
  font->Release();
}

}  // namespace

}  // namespace int_font_mgr_test
