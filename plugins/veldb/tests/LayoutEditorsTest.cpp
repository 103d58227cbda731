// What the objects' own editors and windows are handed: the image's save
// dialog and image window, the calendar's name editor, a link's picture
// file, and what a page lists as its short attribute list.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "doc/DocText.h"
#include "layout/VelCalendar.h"
#include "layout/VelPage.h"
#include "shapes/VelImageObj.h"
#include "shapes/VelXLink.h"
#include "tarnc/Image.h"
#include "tarnc/Metadata.h"
#include "tarne/GeoProc.h"
#include "tarnw/DocMgr.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace layout_editors_test {

namespace {

using namespace veldb;
using namespace enttest;

class LayoutEditorsTest : public EntTest {
 protected:
  void SetUp() override {
    EntTest::SetUp();
    char dir[] = "/tmp/veleditXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override {
    for (const std::string& f : m_files) std::remove(f.c_str());
    ::rmdir(m_dir.c_str());
    EntTest::TearDown();
  }
  template <class T>
  T* Made(uint32_t code) {
    T* e = Make<T>(code);
    doc.Msg(MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(e)));
    return e;
  }
  std::string File(const std::string& name) {
    m_files.push_back(m_dir + "/" + name);
    return m_files.back();
  }
  std::string m_dir;
  std::vector<std::string> m_files;
};

// The document manager's file dialog and default placement, as the image
// object asks for them.
class DocMgrStub : public Recorder {
 public:
  std::u16string proposed;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DMgrFileDlg) {
      const auto* r = reinterpret_cast<const MSGS_DMgrFileDlg*>(mp);
      proposed = r->path;
      type = r->type;
    }
    if (idMsg == MSG_DMgrDefWinPlace) *reinterpret_cast<WINPLACE*>(mp) = {nullptr, 10, 20, 800, 600, 0};
    return Recorder::Msg(idMsg, mp);
  }
  int32_t type = -1;
};

TEST_F(LayoutEditorsTest, ExtractingAnImageProposesItsFileAndSavesWhereChosen) {
  DocMgrStub dm;
  Put(hDocMgr, &dm);
  auto* img = Made<CVelImageObj>(kClassImageObj);
  img->SetLocalImage(MakeImage(8, 4));
  struct Case {
    std::u16string file;
    bool proposesItself;
  };
  const Case cases[] = {
      {u"/home/user/pictures/site.png", true},
      {u"https://example.org/site.png", false},
      {u"HTTP://example.org/a.png", false},
      {std::u16string(300, u'a'), false},
  };
  for (const Case& c : cases) {
    img->m_fileName.Set(c.file);
    EXPECT_TRUE(AsBool(img->Msg(MSG_ScriptRunText, MpPtr(u"IMGEXTRACT;"))));
    EXPECT_EQ(dm.type, FDLG_SAVEAS);
    if (c.proposesItself)
      EXPECT_EQ(dm.proposed, c.file);
    else
      EXPECT_NE(dm.proposed.find(u"screen.png"), std::u16string::npos) << ToUtf8(dm.proposed);
  }
  // The chosen path gets the image.
  const std::string out = File("out.png");
  std::u16string path = FromUtf8(out);
  MSGS_DlgFileChosen chosen{FDLG_SAVEAS, path.data(), nullptr};
  img->Msg(MSG_DlgFileChosen, MpPtr(&chosen));
  IImage* back = MakeImage(path.c_str());
  ASSERT_NE(back, nullptr) << "nothing was saved at " << out;
  EXPECT_EQ(back->ImgGetRaster()->width, 8);
  back->Release();

  // The template line names the scale and the file; no parent converts the
  // box, so its units stay 0.
  img->m_fileName.Set(u"site.png");
  img->m_scale = 2;
  MRef<IStr> line(MakeStr(u""));
  img->Msg(MSG_EntMakeRsc, MpPtr(line.get()));
  EXPECT_EQ(std::u16string(line->StrPtr()), u"LABEL,2,PARENT,0,0,0,0,0,\"site.png\",IMAGE\r\n");

  // The image window opens a view of the object.
  EXPECT_TRUE(AsBool(img->Msg(MSG_ScriptRunText, MpPtr(u"zobjwin;"))));
  EXPECT_EQ(doc.Count(MSG_DocFileOpenView), 1u);
}

// The renderer as an object being resized or dragged draws on it: the
// handles it asks for, the outline's colour and the image.
class HandleRecorder final : public CGeoProc {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPIsDraw:
        return RtnBool(true);
      case MSG_GPIsOutside:
        return RtnBool(false);
      case MSG_GPDrawHandle:
        handles.push_back(*MPARMPTR(const GPOINT2D*));
        return nullptr;
      case MSG_GPSetLColor:
        lineColors.push_back(static_cast<uint32_t>(mp));
        return nullptr;
      case MSG_GPImageRot2:
        ++images;
        return nullptr;
      case MSG_GPPgon2:
        ++outlines;
        return nullptr;
    }
    return CGeoProc::Msg(idMsg, mp);
  }
  std::vector<GPOINT2D> handles;
  std::vector<uint32_t> lineColors;
  int images = 0, outlines = 0;
};

TEST_F(LayoutEditorsTest, AnImageShowsItsHandlesAndDragFrame) {
  auto* img = Made<CVelImageObj>(kClassImageObj);
  img->SetLocalImage(MakeImage(8, 4));
  img->m_origin = {2, 3, 0};
  img->m_right = {4, 3, 0};
  img->Props().color = 0;
  img->Msg(MSG_EntDataChanged, 0);
  {
    HandleRecorder rec;
    img->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&rec)));
    EXPECT_EQ(rec.images, 1);
    EXPECT_TRUE(rec.handles.empty());
    EXPECT_EQ(rec.outlines, 0) << "no frame colour, no drag: no outline";
  }
  img->Ent()->DbResizeFrameOn();
  img->Ent()->DbDragFrameOn();
  HandleRecorder rec;
  img->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&rec)));
  ASSERT_EQ(rec.handles.size(), 2u);
  EXPECT_EQ(rec.handles[0].x, 4.0);
  EXPECT_EQ(rec.handles[1].x, 2.0);
  EXPECT_EQ(rec.outlines, 1);
  EXPECT_NE(std::find(rec.lineColors.begin(), rec.lineColors.end(), 0xFF0000FFu), rec.lineColors.end());
}

TEST_F(LayoutEditorsTest, TheCalendarsNameFollowsItsEditor) {
  auto* cal = Made<CVelCalendar>(kClassCalendar);
  cal->m_name.Set(u"Rota");
  cal->Msg(MSG_EntClearText, 0);
  EXPECT_EQ(cal->m_name.Get(), u"");
  // Each change the editor reports becomes the name and repaints.
  const size_t repaints = doc.Count(MSG_DocFileInvalidate);
  MRef<IStr> typed(MakeStr(u"Night shifts"));
  cal->Msg(MSG_DocFileInvalidate, MpPtr(typed.get()));
  EXPECT_EQ(cal->m_name.Get(), u"Night shifts");
  EXPECT_EQ(doc.Count(MSG_DocFileInvalidate), repaints + 1);
}

TEST_F(LayoutEditorsTest, ALinksImageNameIsReadOnlyFromAPictureFile) {
  const std::string png = File("logo.png"), fifo = File("pipe.png");
  {
    IImage* pic = MakeImage(6, 3);
    ASSERT_NE(pic, nullptr);
    ASSERT_TRUE(pic->ImgSaveFile(FromUtf8(png).c_str()));
    pic->Release();
  }
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string name;
    bool loads;
  };
  // A pipe would block the reader: only regular files are read.
  const Case cases[] = {{png, true}, {fifo, false}, {m_dir + "/missing.png", false}};
  for (const Case& c : cases) {
    auto* l = Made<CVelXLink>(kClassXLink);
    l->m_display = 1;
    l->m_imageName = FromUtf8(c.name);
    l->m_hasImageName = true;
    l->Msg(MSG_EntDataChanged, 0);
    ASSERT_EQ(l->Image() != nullptr, c.loads) << c.name;
    if (c.loads) {
      EXPECT_EQ(l->Image()->ImgGetRaster()->width, 6);
    }
  }
  // Naming the file through the attribute list loads it too.
  auto* l = Made<CVelXLink>(kClassXLink);
  MRef<IStr> name(MakeStr(FromUtf8(png).c_str()));
  IStr* value = name.get();
  MSGS_MDMObjData set{l, u"image_name", &value, ENTDATA_STG};
  ASSERT_TRUE(AsBool(pgp[hMetadata]->Msg(MSG_MDMObjSetData, MpPtr(&set))));
  EXPECT_EQ(l->m_imageName, FromUtf8(png));
  ASSERT_NE(l->Image(), nullptr);
  EXPECT_EQ(l->Image()->ImgGetRaster()->height, 3);
}

}  // namespace

}  // namespace layout_editors_test
