// The image object: factories, messages, flattening and the serialised form.
#include <cstring>
#include <vector>

#include "services/image/tests/ImageTestUtil.h"

namespace image_test {

using namespace imgtest;

namespace {

// A byte array answering the cursor messages that the serialised form uses,
// standing in for the container's array here.
class TestByteArray : public IMObject {
 public:
  std::vector<uint8_t> data;
  uint32_t cursor = 0;

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_ArGrow:  // grow
        data.resize(data.size() + static_cast<uint32_t>(mp));
        return RtnBool(true);
      case MSG_ArByteCount:  // byte count
        return RtnU32(static_cast<uint32_t>(data.size()));
      case MSG_ArGetPos:  // cursor
        return RtnU32(cursor);
      case MSG_ArSetPos:  // set cursor
        cursor = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_ArPosPtr:  // data + cursor
        return data.data() + cursor;
      case MSG_ArPutU32: {  // put 32 bits
        data.resize(data.size() + 4);
        auto v = static_cast<uint32_t>(mp);
        std::memcpy(data.data() + cursor, &v, 4);
        cursor += 4;
        return nullptr;
      }
      case MSG_ArGetU32:  // get 32 bits
        std::memcpy(MPARMPTR(uint32_t*), data.data() + cursor, 4);
        cursor += 4;
        return nullptr;
    }
    return nullptr;
  }
  IArray* AsArray() { return reinterpret_cast<IArray*>(this); }
};

TEST(ImageObject, MakeGivesOpaqueBlackAndClearMakesZero) {
  ImgRef img(MakeImage(2, 1));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->RefCount(), 1);
  EXPECT_EQ(Px(img.get(), 0, 0), 0xFF000000u);
  EXPECT_EQ(Px(img.get(), 1, 0), 0xFF000000u);
  img->ImgClear();
  EXPECT_EQ(Px(img.get(), 0, 0), 0u);
  EXPECT_EQ(Px(img.get(), 1, 0), 0u);
  EXPECT_EQ(img->ObjDType(), DATATYPE_IMAGE);
  EXPECT_TRUE(img->ImgIsImage());
  EXPECT_EQ(img->Msg(0x7FF, 0), nullptr);
}

TEST(ImageObject, RasterRecord) {
  struct Case {
    uint32_t w, h;
  };
  for (Case c : {Case{3, 2}, Case{1, 1}, Case{0, 0}, Case{0, 5}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    ImgRef img(MakeImage(c.w, c.h));
    ASSERT_TRUE(img);
    IMGRASTER* r = Raster(img.get());
    EXPECT_EQ(r->width, static_cast<int32_t>(c.w));
    EXPECT_EQ(r->height, static_cast<int32_t>(c.h));
    EXPECT_EQ(r->byteSize, static_cast<int32_t>(c.w * c.h * 4));
    EXPECT_EQ(r->rowBytes, static_cast<int32_t>(c.w * 4));
    EXPECT_EQ(r->bytesPerPixel, 4);
    EXPECT_EQ(r->end - r->pixels, static_cast<ptrdiff_t>(c.w * c.h));
    EXPECT_EQ(r->xOffset, 0);
    EXPECT_EQ(r->yOffset, 0);
    EXPECT_EQ(r->flag, 1);
    EXPECT_EQ(r->right, static_cast<int32_t>(c.w) - 1);
    EXPECT_EQ(r->bottom, static_cast<int32_t>(c.h) - 1);
  }
}

TEST(ImageObject, SizesBeyondTheLimitAreRefused) {
  struct Case {
    uint32_t w, h;
  };
  for (Case c : {Case{0x80000000u, 1}, Case{1, 0x80000000u}, Case{65536, 65536}, Case{16385, 16384},
                 Case{0xFFFFFFFFu, 0xFFFFFFFFu}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_FALSE(ImgRef(MakeImage(c.w, c.h)));
  }
}

TEST(ImageObject, CopyHasTheSamePixelsAndIsIndependent) {
  ImgRef img = Pattern(5, 3);
  ImgRef copy(img->ImgCopy());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), img.get());
  EXPECT_TRUE(SamePixels(img.get(), copy.get()));
  ImgRef viaObj(static_cast<IImage*>(img->ObjCopy()));
  EXPECT_TRUE(SamePixels(img.get(), viaObj.get()));
  img->ImgClear();
  EXPECT_NE(Px(copy.get(), 1, 1), 0u);
}

TEST(ImageObject, MakeFromAnyRasterUsesItsRowBytes) {
  // An image of the window framework kind: rows further apart than width x 4.
  struct PaddedImage : IImage {
    uint32_t px[2 * 3] = {1, 2, 0xEE, 3, 4, 0xEE};
    IMGRASTER r{};
    PaddedImage() {
      r.pixels = px;
      r.end = px + 6;
      r.byteSize = 24;
      r.rowBytes = 12;
      r.bytesPerPixel = 4;
      r.width = 2;
      r.height = 2;
    }
    void* Msg(MSGDISPATCH) override { return idMsg == MSG_ImgGetRaster ? &r : nullptr; }
  } src;
  ImgRef img(MakeImage(static_cast<IImage*>(&src)));
  ASSERT_TRUE(img);
  EXPECT_EQ(Px(img.get(), 0, 0), 1u);
  EXPECT_EQ(Px(img.get(), 1, 0), 2u);
  EXPECT_EQ(Px(img.get(), 0, 1), 3u);
  EXPECT_EQ(Px(img.get(), 1, 1), 4u);
  src.r.bytesPerPixel = 3;
  EXPECT_FALSE(ImgRef(MakeImage(static_cast<IImage*>(&src))));
  EXPECT_FALSE(ImgRef(MakeImage(static_cast<IImage*>(nullptr))));
}

TEST(ImageObject, Flatten) {
  struct Case {
    uint32_t pixel, colour, expected;
  };
  const Case cases[] = {
      {0x80FF0000u, 0xFFFFFFFFu, 0xFFFF7F7Fu},  // half-transparent red over opaque white
      {0xFF123456u, 0xFFFFFFFFu, 0xFF123456u},  // opaque stays
      {0x00123456u, 0xFF102030u, 0xFF102030u},  // transparent takes the colour
      {0x00123456u, 0x00FFFFFFu, 0x00FFFFFFu},  // the result's alpha is the colour's
      {0x40FFFFFFu, 0xFF000000u, 0xFF404040u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pixel << " over " << c.colour);
    ImgRef img = MakeFrom(1, 1, [&](uint32_t, uint32_t) { return c.pixel; });
    ImgRef flat(img->ImgFlatten(c.colour));
    ASSERT_TRUE(flat);
    EXPECT_EQ(Px(flat.get(), 0, 0), c.expected);
    EXPECT_EQ(Px(img.get(), 0, 0), c.pixel);
  }
}

TEST(ImageObject, SerialisedFormRoundTrips) {
  ImgRef img = Pattern(3, 2);
  TestByteArray ar;
  img->Serialize(ar.AsArray());
  ASSERT_EQ(ar.data.size(), 32u);
  uint32_t head[2];
  std::memcpy(head, ar.data.data(), 8);
  EXPECT_EQ(head[0], 3u);
  EXPECT_EQ(head[1], 2u);
  EXPECT_EQ(0, std::memcmp(ar.data.data() + 8, Raster(img.get())->pixels, 24));
  EXPECT_EQ(ar.cursor, 32u);
  ar.cursor = 0;
  ImgRef back(MakeImage(ar.AsArray()));
  ASSERT_TRUE(back);
  EXPECT_TRUE(SamePixels(img.get(), back.get()));
  EXPECT_EQ(ar.cursor, 32u);
}

TEST(ImageObject, SerialisedFormThatDoesNotFitIsRefused) {
  struct Case {
    const char* what;
    std::vector<uint32_t> words;
  };
  const Case cases[] = {
      {"no sizes", {}},
      {"one size", {3}},
      {"pixels missing", {3, 2, 1, 2, 3, 4, 5}},
      {"huge width", {0x40000000u, 0x40000000u, 1}},
      {"negative width", {0x80000000u, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestByteArray ar;
    for (uint32_t v : c.words) ar.Msg(MSG_ArPutU32, v);
    ar.cursor = 0;
    EXPECT_FALSE(ImgRef(MakeImage(ar.AsArray())));
  }
  EXPECT_FALSE(ImgRef(MakeImage(static_cast<IArray*>(nullptr))));
}

TEST(ImageObject, SaveMemByName) {
  ImgRef img = Smooth(8, 8);
  struct Case {
    const char* name;
    std::vector<uint8_t> magic;  // empty: no block
  };
  const Case cases[] = {
      {".jpeg", {0xFF, 0xD8, 0xFF}},
      {"x.PNG", {0x89, 'P', 'N', 'G'}},
      {".bmp", {'B', 'M'}},
      {"a/b.tif", {'I', 'I', 42, 0}},
      {".doror", {'p', 'c', 'f', 'i'}},
      {".ico", {0, 0, 1, 0}},
      {".gif", {}},
      {"noext", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool wide : {true, false}) {
      Block b;
      b.n = wide ? img->ImgSaveMem(U16(c.name).c_str(), &b.p) : img->ImgSaveMemA(c.name, &b.p);
      if (c.magic.empty()) {
        EXPECT_EQ(b.n, 0u);
        EXPECT_EQ(b.p, nullptr);
        continue;
      }
      ASSERT_GE(b.n, c.magic.size());
      EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), b.bytes()));
    }
  }
}

TEST(ImageObject, SaveFileNarrowAndWide) {
  TempDir dir;
  ImgRef img = Pattern(4, 3);
  EXPECT_TRUE(img->ImgSaveFile(dir.U("w.png").c_str()));
  EXPECT_TRUE(img->ImgSaveFileA((dir / "n.bmp").string().c_str()));
  EXPECT_FALSE(img->ImgSaveFileA((dir / "n.gif").string().c_str()));
  ImgRef w(MakeImage(dir.U("w.png").c_str()));
  ImgRef n(MakeImage(dir.U("n.bmp").c_str()));
  ASSERT_TRUE(w);
  ASSERT_TRUE(n);
  EXPECT_TRUE(SamePixels(img.get(), w.get()));
  EXPECT_TRUE(SamePixels(img.get(), n.get()));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"n.bmp", "w.png"}));
}

TEST(ImageObject, AnyImageAnswersTheCommonMessagesAsTheCoreImageDoes) {
  // An image of another class over its own raster record, which hands what
  // it does not answer itself to ImgCommonMsg.
  struct Foreign : IImage {
    std::vector<uint32_t> px;
    IMGRASTER r{};
    explicit Foreign(IImage* from) : px(Raster(from)->pixels, Raster(from)->end), r(*Raster(from)) {
      r.pixels = px.data();
      r.end = px.data() + px.size();
    }
    void* Msg(MSGDISPATCH) override { return idMsg == MSG_ImgGetRaster ? &r : ImgCommonMsg(this, idMsg, mp); }
  };
  ImgRef img = Pattern(4, 3);
  Foreign other(img.get());
  EXPECT_TRUE(other.ImgIsImage());
  EXPECT_EQ(other.ObjDType(), DATATYPE_IMAGE);
  TestByteArray mine, theirs;
  img->Serialize(mine.AsArray());
  other.Serialize(theirs.AsArray());
  EXPECT_EQ(AsBool(other.Msg(MSG_ObjSerialize, 0)), false);
  ASSERT_EQ(mine.data.size(), 8u + 4 * 3 * 4);
  EXPECT_EQ(theirs.data, mine.data);
  EXPECT_EQ(theirs.cursor, mine.cursor);
  for (const char* name : {".png", "a.BMP", ".gif", "noext"}) {
    SCOPED_TRACE(name);
    Block want, wide, narrow;
    want.n = img->ImgSaveMem(U16(name).c_str(), &want.p);
    wide.n = other.ImgSaveMem(U16(name).c_str(), &wide.p);
    narrow.n = other.ImgSaveMemA(name, &narrow.p);
    EXPECT_EQ(wide.vec(), want.vec());
    EXPECT_EQ(narrow.vec(), want.vec());
  }
  TempDir dir;
  EXPECT_TRUE(other.ImgSaveFile(dir.U("w.png").c_str()));
  EXPECT_TRUE(other.ImgSaveFileA((dir / "n.bmp").string().c_str()));
  EXPECT_FALSE(other.ImgSaveFileA(nullptr));
  EXPECT_EQ(other.ImgSaveMemA(nullptr, nullptr), 0u);
  ImgRef w(MakeImage(dir.U("w.png").c_str()));
  ImgRef n(MakeImage(dir.U("n.bmp").c_str()));
  ASSERT_TRUE(w && n);
  EXPECT_TRUE(SamePixels(img.get(), w.get()));
  EXPECT_TRUE(SamePixels(img.get(), n.get()));
  // Anything else is not the common part's, and without an image nothing is.
  EXPECT_EQ(other.Msg(MSG_ImgFlatten, 0), nullptr);
  EXPECT_EQ(ImgCommonMsg(nullptr, MSG_ImgSaveFile, MpPtr(u"x.png")), nullptr);
}

TEST(ImageObject, EmptyImagesAreNotWritten) {
  ImgRef img(MakeImage(0, 3));
  ASSERT_TRUE(img);
  for (IMGFILETYPE kind : {IMGFILETYPE_BMP, IMGFILETYPE_PNG, IMGFILETYPE_ICO, IMGFILETYPE_DOROR,
                           IMGFILETYPE_JPEG, IMGFILETYPE_TIFF}) {
    Block b;
    b.n = SaveImgToMem(img.get(), kind, &b.p);
    EXPECT_EQ(b.n, 0u) << kind;
  }
}

}  // namespace

}  // namespace image_test
