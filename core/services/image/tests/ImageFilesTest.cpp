// The dispatch by extension, the alpha rule of the memory loader, and saving
// files whole or not at all.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/image/tests/ImageTestUtil.h"

namespace image_files_test {

using namespace imgtest;

namespace {

// The kind of an image is taken from its path's extension, and these tests follow that choice
// through the memory loader, the file loader and the savers. Images go out to a temporary folder
// or a memory block and are read back for comparison. Listing the folder afterwards shows whether
// a save left anything extra behind. The two loaders differ on purpose in one point the tests pin
// down: what happens to the colour of fully transparent pixels.
TEST(ImageFiles, KindByExtension) {
  struct Case {
    const char16_t* path;
    IMGFILETYPE kind;
  };
  // What counts is the text after the last dot of the last path part, in any letter case. So
  // "dir.png/file" has no kind, while a bare ".png" has one, which lets callers pass just an
  // extension.
  const Case cases[] = {
      {u"/photos/PHOTO.JPEG", IMGFILETYPE_JPEG},
      {u"noext", IMGFILETYPE_UNKNOWN},
      {u".tif", IMGFILETYPE_TIFF},
      {u".tiff", IMGFILETYPE_TIFF},
      {u".png", IMGFILETYPE_PNG},
      {u"a.DoRoR", IMGFILETYPE_DOROR},
      {u"a.ico", IMGFILETYPE_ICO},
      {u"a.Bmp", IMGFILETYPE_BMP},
      {u"a.jpg", IMGFILETYPE_JPEG},
      {u"C:\\dir\\a.Png", IMGFILETYPE_PNG},
      {u"a.gif", IMGFILETYPE_UNKNOWN},
      {u"x.png.bak", IMGFILETYPE_UNKNOWN},
      {u"dir.png/file", IMGFILETYPE_UNKNOWN},
      {u"dir/.png", IMGFILETYPE_PNG},
      {u"a.pngx", IMGFILETYPE_UNKNOWN},
      {u"", IMGFILETYPE_UNKNOWN},
      {nullptr, IMGFILETYPE_UNKNOWN},
  };
  for (const Case& c : cases) {
    // Each 16-bit character is narrowed to one byte, which is enough for the ASCII paths here. The
    // null path is handled first because taking its length would read through it.
    SCOPED_TRACE(c.path ? std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)) : "null");
    EXPECT_EQ(GetImageFileType(c.path), c.kind);
  }
}

// Pixels whose alpha is 0 but whose colour is not.
ImgRef WithClearPixels() {
  // Pixels with an odd x + y are clear: (1, 0) is 0x00123456 and (0, 0) is opaque black. The tests
  // below probe these two.
  return MakeFrom(
      4, 3, [](uint32_t x, uint32_t y) { return (x + y) % 2 ? 0x00123456u : 0xFF000000u | x << 8 | y; });
}

TEST(ImageFiles, MemoryLoaderClearsTransparentPixelsOfSomeKinds) {
  struct Case {
    const char16_t* name;
    bool cleared;
  };
  const Case cases[] = {
      {u".bmp", true}, {u".png", true}, {u".tiff", true}, {u".doror", false}, {u".ico", false},
  };
  ImgRef img = WithClearPixels();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    Block b;
    b.n = SaveImgToMem(img.get(), GetImageFileType(c.name), &b.p);
    ASSERT_GT(b.n, 0u);
    ImgRef back(LoadImgFromMem(c.name, b.p, b.n));
    ASSERT_TRUE(back);
    // For the cleared kinds the whole pixel becomes 0, colour included; the other kinds return
    // 0x00123456 as saved.
    EXPECT_EQ(Px(back.get(), 1, 0), c.cleared ? 0u : 0x00123456u);
    EXPECT_EQ(Px(back.get(), 0, 0), 0xFF000000u);
  }
  // The bytes begin like a real GIF, but the name has no known kind, so nothing is loaded.
  EXPECT_FALSE(ImgRef(LoadImgFromMem(u".gif", "GIF89a", 6)));
}

TEST(ImageFiles, FileLoaderKeepsTheColourOfTransparentPixels) {
  TempDir dir;
  ImgRef img = WithClearPixels();
  ASSERT_TRUE(SaveImgFile(dir.U("a.bmp").c_str(), img.get()));
  ImgRef back(LoadImgFile(dir.U("a.bmp").c_str()));
  ASSERT_TRUE(back);
  // The same kind of file read through the memory loader gives 0 for this pixel.
  EXPECT_EQ(Px(back.get(), 1, 0), 0x00123456u);
}

TEST(ImageFiles, EveryKindThroughFiles) {
  struct Case {
    const char* name;
    bool exact;
  };
  const Case cases[] = {
      {"a.bmp", true}, {"a.png", true}, {"a.ico", true}, {"a.doror", true}, {"a.tif", true}, {"a.jpg", false},
  };
  TempDir dir;
  // The largest values are 15 * 16 = 240 and 8 * 28 = 224, so no channel spills into the next.
  ImgRef img =
      MakeFrom(16, 9, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 16) << 16 | (y * 28) << 8; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SaveImgFile(dir.U(c.name).c_str(), img.get()));
    ImgRef back(MakeImage(dir.U(c.name).c_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(Raster(back.get())->width, 16);
    EXPECT_EQ(Raster(back.get())->height, 9);
    if (c.exact) {
      EXPECT_TRUE(SamePixels(img.get(), back.get()));
    }
    // The memory form by name gives the same.
    std::vector<uint8_t> bytes = ReadBytes(dir / c.name);
    ImgRef mem(MakeImage(dir.U(c.name).c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_TRUE(mem);
    // All pixels are opaque, so the clearing done by the memory loader can't make the two readings
    // differ, and even the lossy JPEG must decode the same twice.
    EXPECT_TRUE(SamePixels(back.get(), mem.get()));
  }
  // An exact list also proves that no temporary file is left next to the six images.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.bmp", "a.doror", "a.ico", "a.jpg", "a.png", "a.tif"}));
}

TEST(ImageFiles, SavingIsWholeOrNothing) {
  TempDir dir;
  ImgRef img = Pattern(8, 8);
  ImgRef other = Smooth(3, 3);
  std::filesystem::create_directory(dir / "folder.png");
  struct Case {
    const char* what;
    std::u16string path;
    bool saved;
  };
  // A high surrogate followed by "y" is not valid UTF-16 and has no UTF-8 name, so that save has
  // to fail rather than write under some other name.
  const std::vector<Case> cases = {
      {"unknown kind", dir.U("a.gif"), false},
      {"missing folder", dir.U("no/such/a.png"), false},
      {"a folder in the way", dir.U("folder.png"), false},
      {"ends with a separator", dir.U("x.png/"), false},
      {"backslashes read as slashes", dir.U("") + u"\\b.png", true},
      {"non-ASCII name", dir.U("") + u"/bild-\u00FC\u6F22.png", true},
      {"broken surrogate", dir.U("") + u"/x\xD800y.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SaveImgFile(c.path.c_str(), img.get()), c.saved);
    if (c.saved) {
      ImgRef back(LoadImgFile(c.path.c_str()));
      ASSERT_TRUE(back);
      EXPECT_TRUE(SamePixels(img.get(), back.get()));
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.png"));
  // The folder holds the UTF-8 forms of the names. Nothing from the failed saves may appear here.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"b.png", "bild-\xC3\xBC\xE6\xBC\xA2.png", "folder.png"}));

  // Overwriting replaces the file and leaves no temporary file behind.
  ASSERT_TRUE(SaveImgFile(dir.U("b.png").c_str(), other.get()));
  ImgRef replaced(LoadImgFile(dir.U("b.png").c_str()));
  ASSERT_TRUE(replaced);
  EXPECT_TRUE(SamePixels(other.get(), replaced.get()));
  EXPECT_EQ(dir.Names().size(), 3u);

  // A folder that can't be written keeps its file as it was.
  if (::geteuid() != 0) {
    ::chmod(dir.path().c_str(), 0555);
    // The mode change touches the folder, not b.png, so a save that wrote over the file in place
    // could still get through. Root ignores such modes, which is why the check is skipped for it.
    EXPECT_FALSE(SaveImgFile(dir.U("b.png").c_str(), img.get()));
    ::chmod(dir.path().c_str(), 0755);
    ImgRef kept(LoadImgFile(dir.U("b.png").c_str()));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(SamePixels(other.get(), kept.get()));
  }
}

TEST(ImageFiles, LoadingWhatIsNotAnImageFile) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.png");
  WriteBytes(dir / "empty.png", {});
  WriteBytes(dir / "text.bmp", {'h', 'e', 'l', 'l', 'o'});
  // The names fail at different points: no file, a folder, no bytes at all, bytes that are no
  // bitmap, and an extension without a reader.
  for (const char* name : {"missing.png", "folder.png", "empty.png", "text.bmp", "x.gif"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ImgRef(LoadImgFile(dir.U(name).c_str())));
  }
  EXPECT_FALSE(ImgRef(LoadImgFile(nullptr)));
}

}  // namespace

}  // namespace image_files_test
