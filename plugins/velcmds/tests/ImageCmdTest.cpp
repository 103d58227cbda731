// Image output and pasting: picked entities rendered into a PNG file that
// pngcheck accepts and whose pixels are the view's own back buffer, the
// size checked per side, a failed write told, the clipboard image on white,
// and clipboard contents handed to the document by kind.
#include <sys/wait.h>

#include <cstdlib>

#include "tests/EditCmdTestUtil.h"

namespace image_cmd_test {

using namespace vctest;

namespace {

constexpr const char* kPngcheck = "/usr/bin/pngcheck";

// The session record the image commands keep their size in.
class Session : public IMObject {
 public:
  Session() {
    s.clipWidth = 500;
    s.clipHeight = 400;
  }
  void* Msg(MSGDISPATCH) override { return idMsg == MSG_SessGetSettings ? &s : nullptr; }
  void Release() override {}
  SESSSETTINGS s{};
};

// A clipboard: what it holds for pasting, and the image copied to it.
class Clipboard : public IMObject {
 public:
  ~Clipboard() override {
    if (copied) copied->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_WMgrPasteImage:
        return Take(image);
      case MSG_WMgrPasteUrl:
        return Take(url);
      case MSG_WMgrPasteText:
        return Take(text);
      case MSG_WMgrCopyImage:
        if (copied) copied->Release();
        copied = MakeImage(MPARMPTR(IImage*));
        return nullptr;
    }
    return nullptr;
  }
  void Release() override {}
  static IMObject* Take(IMObject* o) {
    if (o) o->AddRef();
    return o;
  }
  IMObject* image = nullptr;
  IMObject* url = nullptr;
  IMObject* text = nullptr;
  IImage* copied = nullptr;
};

class ImageCmdTest : public EditCmdTest {
 protected:
  void SetUp() override {
    EditCmdTest::SetUp();
    m_savedSess = pgp[hSessionMgr];
    m_savedWm = pgp[hWinMgr];
    pgp[hSessionMgr] = &session;
    pgp[hWinMgr] = &clip;
  }
  void TearDown() override {
    pgp[hSessionMgr] = m_savedSess;
    pgp[hWinMgr] = m_savedWm;
    EditCmdTest::TearDown();
  }
  std::u16string Path(const char* name) { return veldb::FromUtf8(m_dir + "/" + name); }
  // What a view of the size shows of the entities fitted to their extents
  // from above, on a transparent background.
  static MRef<IImage> BackBuffer(const std::vector<IMObject*>& ents, uint32_t w, uint32_t h) {
    MRef<IImage> img(MakeImage(w, h));
    MRef<IDraw> d(MakeDraw(img.get()));
    MRef<IGeoProc> gp(MakeGDraw(nullptr));
    MRef<IGeoProc> ext(MakeGExtents());
    const RECT rc{0, 0, static_cast<int32_t>(w) - 1, static_cast<int32_t>(h) - 1};
    MSGS_GPSetDevice dev{d.get(), &rc, 125, 125};
    gp->Msg(MSG_GPSetDevice, MpPtr(&dev));
    for (IMObject* e : ents) e->Msg(MSG_EntDraw, MpPtr(ext.get()));
    GEXT3 box = *static_cast<const GEXT3*>(ext->Msg(MSG_GPGetExt, 0));
    MSGS_GPStdView sv{9, 0, &box, 0, {}};
    gp->Msg(MSG_GPStdView, MpPtr(&sv));
    img->Msg(MSG_ImgClear, 0);
    d->SetMode(1);
    for (IMObject* e : ents) e->Msg(MSG_EntDraw, MpPtr(gp.get()));
    return img;
  }

  Session session;
  Clipboard clip;

 private:
  IMObject* m_savedSess = nullptr;
  IMObject* m_savedWm = nullptr;
};

int RunTool(const std::string& cmd) {
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST_F(ImageCmdTest, WrittenPngIsTheViewsBackBuffer) {
  if (::access(kPngcheck, X_OK) != 0)
    FAIL() << "missing " << kPngcheck << ": run scripts/deps.sh (package pngcheck)";
  IMObject* a = Line(0, 0, 4, 3);
  IMObject* b = Line(0, 3, 4, 0);
  // Opaque colours: the image keeps each pixel's alpha.
  static_cast<ENTPROPS*>(a->Msg(MSG_EntGetProps, 0))->color = 0xFF00FF00u;
  static_cast<ENTPROPS*>(b->Msg(MSG_EntGetProps, 0))->color = 0xFF0000FFu;
  Type(u"WRIMGFILE;" + Path("out.png") + u";64;48;" + PickIds({a, b}));
  EXPECT_TRUE(AtRoot());
  EXPECT_FALSE(DropAlert());
  const std::string file = m_dir + "/out.png";
  EXPECT_EQ(RunTool(std::string(kPngcheck) + " -q '" + file + "'"), 0) << "pngcheck accepts " << file;
  MRef<IImage> got(LoadImgFile(Path("out.png").c_str()));
  ASSERT_TRUE(got);
  MRef<IImage> want = BackBuffer({a, b}, 64, 48);
  const IMGRASTER* g = got->ImgGetRaster();
  const IMGRASTER* w = want->ImgGetRaster();
  ASSERT_EQ(g->width, 64);
  ASSERT_EQ(g->height, 48);
  size_t drawn = 0, differ = 0;
  for (int32_t i = 0; i < 64 * 48; ++i) {
    differ += g->pixels[i] != w->pixels[i];
    drawn += (w->pixels[i] >> 24) != 0;
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_GT(drawn, 64u) << "the lines fill the image";
  EXPECT_EQ(g->pixels[0] >> 24, 0u) << "empty pixels are transparent";
  EXPECT_EQ(session.s.clipWidth, 64);
  EXPECT_EQ(session.s.clipHeight, 48);
}

TEST_F(ImageCmdTest, SidesOutsideTheLimitsAreAskedAgain) {
  IMObject* a = Line(0, 0, 4, 3);
  // Refused sides are told and asked again; the next accepted ones count.
  Type(u"WRIMGFILE;" + Path("s.png") + u";0;");
  EXPECT_TRUE(DropAlert());
  Type(u"16385;");
  EXPECT_TRUE(DropAlert());
  Type(u"16384;-3;");
  EXPECT_TRUE(DropAlert());
  Type(u"1;" + PickIds({a}));
  EXPECT_TRUE(AtRoot());
  EXPECT_FALSE(DropAlert());
  MRef<IImage> got(LoadImgFile(Path("s.png").c_str()));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->ImgGetRaster()->width, 16384);
  EXPECT_EQ(got->ImgGetRaster()->height, 1);
}

TEST_F(ImageCmdTest, FailedWriteIsTold) {
  IMObject* a = Line(0, 0, 4, 3);
  Type(u"WRIMGFILE;" + Path("no/such/folder/x.png") + u";8;8;" + PickIds({a}));
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(DropAlert()) << "the user learns that nothing was written";
}

TEST_F(ImageCmdTest, ClipboardImageOnWhiteAtTheRememberedSize) {
  IMObject* a = Line(0, 0, 4, 3);
  Type(u"WRIMGCLIP;;" + PickIds({a}));  // Enter at the width: the session's size
  ASSERT_NE(clip.copied, nullptr);
  EXPECT_EQ(clip.copied->ImgGetRaster()->width, 500);
  EXPECT_EQ(clip.copied->ImgGetRaster()->height, 400);
  EXPECT_EQ(clip.copied->ImgGetRaster()->pixels[0], 0xFFFFFFFFu) << "a white background";
  Type(u"WRIMGCLIP;80;60;" + PickIds({a}));
  EXPECT_EQ(clip.copied->ImgGetRaster()->width, 80);
  EXPECT_EQ(session.s.clipHeight, 60) << "kept for the next run";
}

// A document that records what it is asked to make from the clipboard.
class PasteDoc : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DocFileMakeFromText) {
      const auto* r = MPARMPTR(const int64_t*);
      kind = static_cast<int32_t>(r[2]);
      pos = *reinterpret_cast<const GPOINT3D*>(r[0]);
      if (auto* c = reinterpret_cast<IMObject*>(r[1])) c->Release();
      ++made;
    }
    return nullptr;
  }
  void Release() override {}
  int32_t kind = -1;
  int made = 0;
  GPOINT3D pos{};
};

TEST_F(ImageCmdTest, PastedContentGoesToTheDocumentByKind) {
  PasteDoc paste;
  docMgr.canvas.doc = &paste;
  GPOINT3D csr{7, 8, 0};
  IMObject* saved = pgp[ppt3Csr];
  pgp[ppt3Csr] = reinterpret_cast<IMObject*>(&csr);
  struct Case {
    const char16_t* text;
    bool image;
    int32_t kind;
  };
  const Case cases[] = {{u"hello", false, 0}, {u"HtTp://example.org", false, 2}, {nullptr, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    MRef<IStr> s(c.text ? MakeStr(c.text) : nullptr);
    MRef<IImage> img(c.image ? MakeImage(2, 2) : nullptr);
    clip.text = s.get();
    clip.image = img.get();
    paste.made = 0;
    Type(u"PASTEOBJ;1,2;");
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(paste.made, 1);
    EXPECT_EQ(paste.kind, c.kind);
    ExpectPt(paste.pos, 7, 8, 0);  // at the cursor, not the typed point
  }
  clip.text = nullptr;
  clip.image = nullptr;
  paste.made = 0;
  Type(u"PASTEOBJ;");
  EXPECT_TRUE(AtRoot()) << "an empty clipboard starts nothing";
  EXPECT_EQ(paste.made, 0);
  pgp[ppt3Csr] = saved;
  docMgr.canvas.doc = doc;
}

}  // namespace

}  // namespace image_cmd_test
