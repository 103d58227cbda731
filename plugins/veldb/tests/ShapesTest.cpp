// Graphic shapes, connectors, image objects, external links, palettes and
// factories: what they answer, what they read from damaged or hostile
// records, and what they let a drawing make the program do.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "shapes/DropMakers.h"
#include "shapes/VelGSLink.h"
#include "shapes/VelGShape.h"
#include "shapes/VelImageObj.h"
#include "shapes/VelToolPalette.h"
#include "shapes/VelXLink.h"
#include "tarnc/DataRec.h"
#include "tarnc/Image.h"
#include "tarne/Attributes.h"
#include "tarne/Canvas.h"
#include "tarne/TrustGate.h"
#include "tarnw/ShellSvc.h"
#include "veldb_testkit/EntityTestUtil.h"
#include "wirelink/NetMsgs.h"

namespace shapes_test {

namespace {

using namespace veldb;
using namespace enttest;

// Make() only creates an object, while Made() also has the document give it an id. Tests that look
// an object up by DbId(), such as the factory and link conversion tests, need Made(). An object
// that merely has a body read into it can do with Make().
class ShapesTest : public EntTest {
 protected:
  template <class T>
  T* Made(uint32_t code) {
    T* e = Make<T>(code);
    doc.Msg(MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(e)));
    return e;
  }
};

// Points 0 and 1 of a connector are its two ends.
TEST_F(ShapesTest, ConnectorPointsAreItsEnds) {
  auto* link = Made<CVelGSLink>(kClassGSLink);
  // The link references numbered 1 and 2 carry the two ends, (0, 0) and (4, 2). The connector
  // takes its ends from them when MSG_EntDataChanged arrives, so that message has to come before
  // the points or the route are asked for.
  LINKID a{0, EGI_ORG_PT, {}, {0.0, 0.0, 0.0}}, b{0, EGI_ORG_PT, {}, {4.0, 2.0, 0.0}};
  ASSERT_NE(MakeAtrLinkRef(link->Ent(), &a, 1), nullptr);
  ASSERT_NE(MakeAtrLinkRef(link->Ent(), &b, 2), nullptr);
  link->Msg(MSG_EntDataChanged, 0);
  const GPOINT3D expect[2] = {{0.0, 0.0, 0.0}, {4.0, 2.0, 0.0}};
  for (int i = 0; i < 2; ++i) {
    // Starting at -9 keeps an untouched point from passing as the end at (0, 0).
    GPOINT3D p{-9, -9, -9};
    MSGS_EntGetPt q{i, &p};
    EXPECT_TRUE(AsBool(link->Msg(MSG_EntGetPoint, MpPtr(&q))));
    EXPECT_EQ(p.x, expect[i].x);
    EXPECT_EQ(p.y, expect[i].y);
  }
  GPOINT3D p{-9, -9, -9};
  MSGS_EntGetPt q{2, &p};
  EXPECT_FALSE(AsBool(link->Msg(MSG_EntGetPoint, MpPtr(&q))));
  // The aligned route and the arrows pointing away from the middle.
  GPOINT2D route[4];
  link->Route(route);
  // The route turns halfway between the ends in y: (0 + 2) / 2 = 1. It runs up from (0, 0) to y =
  // 1, across to x = 4 and up again to (4, 2).
  const GPOINT2D want[4] = {{0, 0}, {0, 1}, {4, 1}, {4, 2}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(route[i].x == want[i].x && route[i].y == want[i].y) << i;
  // The angles are three quarters and one quarter of a turn in radians, rounded to nine decimals.
  // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the code must use these same
  // rounded values; a fully precise multiple of pi would fail here.
  EXPECT_DOUBLE_EQ(link->StartAngle(), 4.712388981);
  EXPECT_DOUBLE_EQ(link->EndAngle(), 1.570796327);
  // With both ends at y = 0 the middle has the same height, so neither end lies above it, and both
  // arrows take the downward angle. No message is sent after the change, so the angles must be
  // worked out from m_end at the time of the call.
  link->m_end.y = 0.0;
  EXPECT_DOUBLE_EQ(link->StartAngle(), 4.712388981);
  EXPECT_DOUBLE_EQ(link->EndAngle(), 4.712388981);
}

TEST_F(ShapesTest, ShapeLayoutsCirclesAndPoints) {
  auto* s = Made<CVelGShape>(kClassGShape);
  s->m_kind = kShapeCircle;
  s->m_size = {3.0, 1.0};
  s->Msg(MSG_EntDataChanged, 0);
  // A circle takes the smaller side of its box: 3 by 1 becomes a width of 1 and a radius of 0.5.
  EXPECT_EQ(s->m_size.width, 1.0);
  EXPECT_EQ(s->m_radius, 0.5);
  // Layouts 0 and 1 lack the later flags.
  s->m_kind = kShapeRect;
  s->m_openContainer = 1;
  s->m_dropShadow = 1;
  const std::vector<uint8_t> two = Body(s, 49);
  struct Layout {
    uint8_t layout;
    size_t cut;  // bytes left out after offset 60
    uint8_t open, shadow;
  };
  for (const Layout& l : {Layout{1, 1, 1, 0}, Layout{0, 2, 0, 0}}) {
    std::vector<uint8_t> b = two;
    b[0] = l.layout;
    // Byte 60 holds the open flag and byte 61 the shadow flag. Layout 1 (cut 1) erases byte 61
    // only, layout 0 (cut 2) erases both. A flag the layout lacks must read as 0, and the bytes
    // after it must not be taken for it.
    b.erase(b.begin() + 60 + (2 - l.cut), b.begin() + 62);
    auto* r = Make<CVelGShape>(kClassGShape);
    CBDScan scan(b.data(), b.size());
    ASSERT_TRUE(r->ReadBody(scan, 49));
    EXPECT_EQ(r->m_openContainer, l.open);
    EXPECT_EQ(r->m_dropShadow, l.shadow);
  }
  GPOINT3D p{};
  // Index 4 is the centre and the last valid point; 5 is the first index past it. The centre is
  // moved before the query and announced with MSG_EntDataChanged.
  MSGS_EntGetPt q4{4, &p}, q5{5, &p};
  s->m_centre = {2.0, 3.0};
  s->Msg(MSG_EntDataChanged, 0);
  EXPECT_TRUE(AsBool(s->Msg(MSG_EntGetPoint, MpPtr(&q4))));
  EXPECT_EQ(p.x, 2.0);
  EXPECT_FALSE(AsBool(s->Msg(MSG_EntGetPoint, MpPtr(&q5))));
}

TEST_F(ShapesTest, ClosedShapesKeepTheirChildrenToThemselves) {
  auto* s = Made<CVelGShape>(kClassGShape);
  auto* child = Make<CVelGShape>(kClassGShape);
  // The child is first taken out of the place Make() gave it, then appended under the shape, so
  // that it is linked in one list only.
  static_cast<IDbObject*>(child)->DbRemove();
  s->Ent()->DbAppend(child);
  EXPECT_TRUE(AsBool(s->Msg(MSG_EntIsViewContainer, 0)));
  // The same hit point is used twice. While the shape is closed it answers with itself, and once
  // m_openContainer is set the child under the point is found instead.
  MSGS_EntHitTest hit{{0.1, 0.1, 0.0}, nullptr, nullptr};
  EXPECT_EQ(s->Msg(MSG_EntHitTest, MpPtr(&hit)), static_cast<IMObject*>(s));
  // A closed shape refuses drops.
  auto* other = Make<CVelGShape>(kClassGShape);
  EXPECT_FALSE(AsBool(s->Msg(MSG_DbDropRcv, MpPtr(static_cast<IMObject*>(other)))));
  s->m_openContainer = 1;
  EXPECT_FALSE(AsBool(s->Msg(MSG_EntIsViewContainer, 0)));
  EXPECT_EQ(s->Msg(MSG_EntHitTest, MpPtr(&hit)), static_cast<IMObject*>(child));
}

// The pixels of a raw image record come from the file: a record whose sizes
// do not hold together gives an object without an image.
TEST_F(ShapesTest, RawImageRecordsAreCheckedBeforeTheirPixelsAreTaken) {
  auto* proto = Make<CVelImageObj>(kClassImageObj);
  // The name leads to no file, so an image found after reading can only have come from the pixels
  // in the record.
  proto->m_fileName.Set(u"/nonexistent/a.png");
  std::vector<uint8_t> head = Body(proto, 49);
  head.pop_back();  // the kind byte 0 of an object without an image
  struct Case {
    const char* what;
    uint32_t count, w, h;
    size_t pixels;
    bool image;
  };
  // Apart from the first, each case breaks one rule. For 0x10000 by 0x10000, 4 w h is 2^34, which
  // is 0 in 32 bits and would match the count of 0, so the product needs a wider type. For 16385
  // by 1 the count and the pixels agree, and only the limit on a side refuses it.
  const Case cases[] = {
      {"sound 2 x 3", 24, 2, 3, 24, true},
      {"count differs from 4 w h", 20, 2, 3, 24, false},
      {"pixels cut short", 24, 2, 3, 20, false},
      {"4 w h wraps in 32 bits", 0, 0x10000, 0x10000, 0, false},
      {"side beyond 16384", 4 * 16385, 16385, 1, 4 * 16385, false},
      {"zero width", 0, 0, 5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = head;
    RecWriter w(&b);
    w.Put8(1);
    w.Put32(c.count);
    w.Put32(c.w);
    w.Put32(c.h);
    w.PutZeros(9);
    // Byte i holds the value i. Finding 5 at offset 5 below therefore shows that the pixels were
    // taken from right after the nine zero bytes, not shifted by part of the header.
    for (size_t i = 0; i < c.pixels; ++i) w.Put8(static_cast<uint32_t>(i));
    auto* e = Make<CVelImageObj>(kClassImageObj);
    CBDScan scan(b.data(), b.size());
    // Bad pixel data does not fail the read: the object stays in the drawing and merely has no
    // image.
    EXPECT_TRUE(e->ReadBody(scan, 49));
    EXPECT_EQ(e->Image() != nullptr, c.image);
    if (c.image) {
      const IMGRASTER* r = e->Image()->ImgGetRaster();
      EXPECT_EQ(r->width, 2);
      EXPECT_EQ(r->height, 3);
      EXPECT_EQ(reinterpret_cast<const uint8_t*>(r->pixels)[5], 5);
    }
  }
  // A record that ends after the file name is a linked image.
  auto* linked = Make<CVelImageObj>(kClassImageObj);
  CBDScan scan(head.data(), head.size());
  EXPECT_TRUE(linked->ReadBody(scan, 49));
  EXPECT_EQ(linked->m_localCopy, 0);
}

TEST_F(ShapesTest, LocalImagesAreWrittenAsTheSamePngEachTime) {
  auto* e = Make<CVelImageObj>(kClassImageObj);
  IImage* img = MakeImage(3, 2);
  ASSERT_NE(img, nullptr);
  e->SetLocalImage(img);
  e->Msg(MSG_EntDataChanged, MpPtr(&e->m_origin));
  const std::vector<uint8_t> first = Body(e, 49), second = Body(e, 49);
  // Two saves of an unchanged object must give identical bytes, so the PNG written may hold
  // nothing that varies from one save to the next.
  EXPECT_EQ(first, second);
  ASSERT_GT(first.size(), 56u + 2 + 21);
  auto* back = Make<CVelImageObj>(kClassImageObj);
  CBDScan scan(first.data(), first.size());
  ASSERT_TRUE(back->ReadBody(scan, 49));
  ASSERT_NE(back->Image(), nullptr);
  EXPECT_EQ(back->Image()->ImgGetRaster()->width, 3);
  // The aspect is height over width, here 2 / 3, and is found again from the image that was read
  // back.
  EXPECT_NEAR(back->m_aspect, 2.0 / 3.0, 1e-12);
}

// A view whose renderer has the handle under the pointer at one point.
class HandleView final : public IControl {
 public:
  class Renderer final : public IMObject {
   public:
    void* Msg(MSGDISPATCH) override {
      if (idMsg != MSG_GPPtInHandle) return nullptr;
      const auto* r = reinterpret_cast<const MSGS_GPPtAt*>(mp);
      // The comparison is exact, without a pick distance, so a test has to set "at" to the very
      // coordinates the object computes for its handle.
      return RtnBool(r->point->x == at.x && r->point->y == at.y);
    }
    void Release() override {}
    GPOINT2D at{};
  };
  void* Msg(MSGDISPATCH) override {
    (void)mp;
    return idMsg == MSG_CnvGetGDraw ? static_cast<IMObject*>(&renderer) : nullptr;
  }
  void Release() override {}
  Renderer renderer;
};

TEST_F(ShapesTest, ImageHandlesSetTheWidthOrTurnTheImage) {
  HandleView view;
  MOUSEPKT pkt{};
  pkt.window = &view;
  auto* img = Made<CVelImageObj>(kClassImageObj);
  // m_right is the middle of the right side, so the distance from m_origin to it is half the
  // width. Here that is the square root of 2, and unturning the image puts m_right at (3 + sqrt 2,
  // 4).
  img->m_origin = {3, 4, 0};
  img->m_right = {4, 5, 0};  // turned by 45 degrees
  img->Msg(MSG_EntDataChanged, MpPtr(&img->m_right));
  // The centre handle: the image is unturned, and a drag to a point 3 units
  // away makes it 6 units wide.
  view.renderer.at = {3, 4};
  ASSERT_TRUE(AsBool(img->Msg(MSG_EntResizeStart, MpPtr(&pkt))));
  EXPECT_NEAR(img->m_right.x, 3 + std::sqrt(2.0), 1e-12);
  EXPECT_EQ(img->m_right.y, 4.0);
  // The drag goes straight up, 3 units from the centre (3, 4). The centre handle uses the distance
  // only: half the width becomes 3 and the angle stays 0.
  GPOINT2D q{3, 7};
  img->Msg(MSG_EntResizeTo, MpPtr(&q));
  EXPECT_NEAR(img->m_w, 6.0, 1e-12);
  EXPECT_NEAR(img->m_angle, 0.0, 1e-12);
  // The right-side handle scales and turns.
  view.renderer.at = {img->m_right.x, img->m_right.y};
  ASSERT_TRUE(AsBool(img->Msg(MSG_EntResizeStart, MpPtr(&pkt))));
  // The point lies 1 unit straight above the centre, so the right-side handle gives a width of 2
  // and a quarter turn.
  GPOINT2D r{3, 5};
  img->Msg(MSG_EntResizeTo, MpPtr(&r));
  EXPECT_NEAR(img->m_w, 2.0, 1e-12);
  EXPECT_NEAR(img->m_angle, 1.5707963267948966, 1e-12);
  // Elsewhere no handle is hit.
  view.renderer.at = {-100, -100};
  EXPECT_FALSE(AsBool(img->Msg(MSG_EntResizeStart, MpPtr(&pkt))));
}

TEST(FaviconUrl, KeepsTheLinksSchemeAndHostOnly) {
  // The scheme is matched in any case and written in lower case, while the host keeps its spelling
  // and its port. An https address inside the query of a file path must not be picked up, and a
  // link without a host gives an empty result.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"https://example.org/docs/page.html?q=1", u"https://example.org/favicon.ico"},
      {u"http://example.org", u"http://example.org/favicon.ico"},
      {u"HTTPS://Example.org:8443/a", u"https://Example.org:8443/favicon.ico"},
      {u"/home/user/plan.pdf?u=https://evil.example/x", u""},
      {u"ftp://example.org/file", u""},
      {u"javascript:alert(1)", u""},
      {u"https:///nohost", u""},
  };
  for (const auto& [text, url] : cases) EXPECT_EQ(CVelXLink::FaviconUrl(text), url);
}

// Counts the network service's requests.
class NetStub : public Recorder {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_NetHttpGet) {
      // The request is read as an array of pointers: the address text comes first and the record
      // for the reply third.
      const auto* r = reinterpret_cast<const char16_t* const*>(mp);
      urls.emplace_back(*r);
      // The service owns the request's record until it replies.
      records.push_back(reinterpret_cast<IMObject* const*>(mp)[2]);
      Recorder::Msg(idMsg, mp);
      return RtnBool(true);
    }
    return Recorder::Msg(idMsg, mp);
  }
  // The stub sends no replies, so the records it took over are released here. As net is a member
  // of XLinkTest, this happens before the base fixture's members are destroyed.
  ~NetStub() {
    for (IMObject* r : records) r->Release();
  }
  std::vector<std::u16string> urls;
  std::vector<IMObject*> records;
};

class XLinkTest : public ShapesTest {
 protected:
  void SetUp() override {
    ShapesTest::SetUp();
    Put(hWireLink, &net);
    Put(hWinMgr, &wm);
    // The setting is static and outlives a test. It is cleared before and after each one, so a
    // test that turns it on cannot cause requests in the next, even if it ends early on a failed
    // assertion.
    CVelXLink::SetAutoFetch(false);
  }
  void TearDown() override {
    CVelXLink::SetAutoFetch(false);
    ShapesTest::TearDown();
  }
  // A boxed link made by the document, with the double-click event that
  // follows it.
  CVelXLink* LinkTo(const char16_t* url) {
    auto* l = Made<CVelXLink>(kClassXLink);
    // The address is passed to the event attribute alone, so this is where the link must look when
    // it works out the icon's address.
    EXPECT_NE(MakeAtrEvent(l->Ent(), 4, ACTION_OPENURL, url, u"Follow Link"), nullptr);
    return l;
  }
  NetStub net;
  Recorder wm;
};

TEST_F(XLinkTest, ImageOnlyLinksKeepTheirAspectAndCentreWhenResized) {
  HandleView view;
  MOUSEPKT pkt{};
  pkt.window = &view;
  GPOINT3D csr{5, 5, 0};
  Put(ppt3CsrGrid, reinterpret_cast<IMObject*>(&csr));
  auto* l = LinkTo(u"https://example.org/");
  l->SetImage(MakeImage(40, 20));
  l->m_display = 1;
  // The box's origin is its top left corner with y pointing up, so the centre is (3 + 4 / 2, 6 - 2
  // / 2).
  l->m_box = {{3, 6}, 4, 2};  // centre (5, 5)
  l->Msg(MSG_EntDataChanged, 0);
  view.renderer.at = {5, 5};
  ASSERT_TRUE(AsBool(l->Msg(MSG_EntResizeStart, MpPtr(&pkt))));
  // Dragging 1 unit to the right of the centre widens the box by 1 on each side, from 4 to 6. The
  // height follows the 40 x 20 image, 6 / 2 = 3, and not the 0.2 of vertical movement.
  GPOINT2D to{6, 5.2};
  l->Msg(MSG_EntResizeTo, MpPtr(&to));
  EXPECT_NEAR(l->m_box.w, 6.0, 1e-12);
  EXPECT_NEAR(l->m_box.h, 3.0, 1e-12);
  EXPECT_NEAR(l->m_box.origin.x + l->m_box.w / 2, 5.0, 1e-12);
  EXPECT_NEAR(l->m_box.origin.y - l->m_box.h / 2, 5.0, 1e-12);
  view.renderer.at = {-1, -1};
  EXPECT_FALSE(AsBool(l->Msg(MSG_EntResizeStart, MpPtr(&pkt))));
}

TEST_F(XLinkTest, DrawingsReadOrRedrawnContactNoHost) {
  auto* l = LinkTo(u"https://example.org/some/page");
  // Changing the data twice stands for reading and redrawing; neither may send a request while the
  // setting is off.
  l->Msg(MSG_EntDataChanged, 0);
  l->Msg(MSG_EntDataChanged, 0);
  EXPECT_TRUE(net.urls.empty());
  // The user's double click looks the icon up, over the link's own scheme.
  MOUSEPKT pkt{};
  l->Msg(MSG_EntDblClick, MpPtr(&pkt));
  ASSERT_EQ(net.urls.size(), 1u);
  EXPECT_EQ(net.urls[0], u"https://example.org/favicon.ico");
}

TEST_F(XLinkTest, TheSettingAllowsFetchesOnItsOwn) {
  CVelXLink::SetAutoFetch(true);
  auto* l = LinkTo(u"http://example.org/x");
  l->Msg(MSG_EntDataChanged, 0);
  ASSERT_EQ(net.urls.size(), 1u);
  EXPECT_EQ(net.urls[0], u"http://example.org/favicon.ico");
  // Other schemes are never fetched.
  l->Msg(MSG_XLinkFetchImage, MpPtr(u"file:///etc/passwd"));
  // The count is still 1: the file address was dropped before it reached the network service.
  EXPECT_EQ(net.urls.size(), 1u);
}

// A reply error leaves the object cache's image alone.
TEST_F(XLinkTest, AReplyErrorDropsOnlyTheLinksPointer) {
  IImage* cached = MakeImage(4, 4);
  ASSERT_NE(cached, nullptr);
  doc.Answer(7430, reinterpret_cast<MPPTR>(cached));  // MSG_OCGetData
  auto* l = LinkTo(u"https://example.org/");
  // A cache id other than 0 makes the link ask the document for its image, and the document
  // answers with the one prepared above.
  l->m_cacheId = 3;
  l->m_display = 1;
  l->Msg(MSG_EntDataChanged, 0);
  ASSERT_EQ(l->Image(), cached);
  IData* d = MakeData();
  d->Msg(MSG_DataSetError, 404);
  l->Msg(MSG_NetReply, MpPtr(d));
  EXPECT_EQ(l->Image(), nullptr);
  // The one reference left is the one MakeImage() gave, which stands for the cache's. Had the link
  // released an image it does not own, the count would be lower.
  EXPECT_EQ(cached->RefCount(), 1) << "the cache's own reference stays";
  cached->Release();
}

// A link moved into another drawing takes a copy of its image into that
// drawing's object cache; the old drawing's entry stays as it was.
TEST_F(XLinkTest, AMovedLinkCopiesItsImageIntoTheNewDrawingsCache) {
  TestDoc other;
  auto* otherRoot = new RootEnt(other.Doc(), nullptr);
  other.root = otherRoot;
  MRef<IObjCache> from(MakeObjCache(doc.Doc(), RECTYPE_OBJCACHE));
  MRef<IObjCache> to(MakeObjCache(other.Doc(), RECTYPE_OBJCACHE));
  ASSERT_TRUE(from && to);
  // The destructor also runs when an ASSERT leaves the test early. Being declared after the two
  // cache references, it runs before them, so neither document still points at a cache that has
  // been released.
  struct Unhook {
    TestDoc& a;
    TestDoc& b;
    ~Unhook() { a.cache = b.cache = nullptr; }
  } unhook{doc, other};
  doc.cache = from.get();
  other.cache = to.get();
  // This entry takes id 1 in the new drawing's cache. The link arrives with id 1 from the old
  // drawing, so keeping that id would show the wrong picture; the copy has to get id 2.
  MSGS_OCAdd taken{MakeImage(2, 2), u"logo", nullptr, 1, 2};
  ASSERT_EQ(AsU32(to->Msg(MSG_OCAdd, MpPtr(&taken))), 1u);

  auto* l = LinkTo(u"https://example.org/");
  l->SetImage(MakeImage(6, 3));
  l->Msg(MSG_EntDataChanged, 0);
  ASSERT_EQ(l->m_cacheId, 1u);
  ASSERT_EQ(from->Msg(MSG_OCGetData, 1), static_cast<IMObject*>(l->Image()));

  // The link as it arrives in the other drawing: the old drawing's image and
  // cache id, then told where it came from.
  auto* moved = static_cast<CVelXLink*>(VelMakeEntity(kClassXLink, other.Doc(), otherRoot->Ent()));
  ASSERT_NE(moved, nullptr);
  // SetImage() takes over a reference, and both links now hold the same image, so one more is
  // added first.
  l->Image()->AddRef();
  moved->SetImage(l->Image());
  moved->m_cacheId = l->m_cacheId;
  moved->Msg(MSG_EntMergeIds, MpPtr(static_cast<IMObject*>(&doc)));
  ASSERT_NE(moved->Image(), nullptr);
  EXPECT_NE(moved->Image(), l->Image()) << "each drawing keeps an image of its own";
  EXPECT_EQ(moved->Image()->ImgGetRaster()->width, 6);
  EXPECT_EQ(moved->m_cacheId, 2u);
  EXPECT_EQ(to->Msg(MSG_OCGetData, 2), static_cast<IMObject*>(moved->Image()));
  EXPECT_EQ(from->Msg(MSG_OCGetData, 1), static_cast<IMObject*>(l->Image()));
  otherRoot->Release();
}

TEST_F(XLinkTest, DropsMakeImagesAndLinks) {
  IImage* picture = MakeImage(40, 10);
  ASSERT_NE(picture, nullptr);
  CVelImageObj* img = MakeImageObjAt(doc.Doc(), {3, 4, 0}, picture, nullptr, u"pasted");
  ASSERT_NE(img, nullptr);
  // The image is centred on the drop point (3, 4) and 2 units wide, which puts its right side at x
  // = 4. The 40 x 10 picture makes it 2 x 10 / 40 = 0.5 high.
  EXPECT_EQ(img->m_right.x, 4.0);
  EXPECT_NEAR(img->m_w, 2.0, 1e-12);
  EXPECT_NEAR(img->m_h, 0.5, 1e-12);
  EXPECT_EQ(img->m_localCopy, 1);
  EXPECT_NE(img->DbId(), 0u);

  // A link for a file shows the file's icon at once, under the file's bare name.
  class IconShell : public Recorder {
   public:
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_WMgrGetFileIcon) return MakeImage(16, 16);
      return Recorder::Msg(idMsg, mp);
    }
  } shell;
  Put(hWinMgr, &shell);
  XLinkSource file;
  file.file = u"/home/user/plans/plan.pdf";
  CVelXLink* l = MakeXLinkAt(doc.Doc(), {1, 1}, file);
  ASSERT_NE(l, nullptr);
  // Both the folders and the extension are left out of the name.
  EXPECT_EQ(l->m_text.Get(), u"plan");
  ASSERT_NE(l->Image(), nullptr);
  EXPECT_EQ(l->m_display, 2);
  EXPECT_TRUE(net.urls.empty());

  XLinkSource web;
  web.url = u"https://example.org/a";
  web.title = u"Example";
  CVelXLink* w = MakeXLinkAt(doc.Doc(), {1, 1}, web);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->m_text.Get(), u"Example");
  EXPECT_EQ(w->m_display, 0);
  EXPECT_TRUE(net.urls.empty()) << "a dropped link contacts nobody until the user asks";
}

// Converted to an image, the link is erased undoably: an undo must still
// find it by its id.
TEST_F(XLinkTest, ConvertingToAnImageKeepsTheLinksId) {
  auto* l = LinkTo(u"https://example.org/");
  // The box has its centre at (1 + 4 / 2, 5 - 2 / 2) = (3, 4), which must become the image's
  // origin, and its width of 4 must carry over.
  l->m_box = {{1.0, 5.0}, 4.0, 2.0};
  // The icon is requested before the reply is delivered by hand, so that the link is waiting for
  // one.
  l->Msg(MSG_XLinkFetchIcon, 0);
  IImage* own = MakeImage(8, 4);
  ASSERT_NE(own, nullptr);
  IData* d = MakeData();
  d->Msg(MSG_DataSetImage, MpPtr(own));  // the record takes the image over
  l->Msg(MSG_NetReply, MpPtr(d));
  ASSERT_NE(l->Image(), nullptr);
  const uint32_t id = l->DbId();
  EXPECT_TRUE(AsBool(l->Msg(MSG_ScriptRunText, MpPtr(u"CVT2IMAGE;"))));
  EXPECT_TRUE(static_cast<IDbObject*>(l)->DbIsErased());
  ASSERT_TRUE(doc.index.count(id));
  EXPECT_EQ(doc.index[id], static_cast<IMObject*>(l));
  // The new image is linked right after the erased link in the main list. The dynamic_cast gives
  // null if anything else stands there.
  auto* img = dynamic_cast<CVelImageObj*>(static_cast<IMObject*>(static_cast<IDbObject*>(l)->DbNextMain()));
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->m_origin.x, 3.0);
  EXPECT_EQ(img->m_origin.y, 4.0);
  EXPECT_NEAR(img->m_w, 4.0, 1e-12);
  EXPECT_EQ(img->m_localCopy, 1);
}

TEST_F(XLinkTest, TheFactoryFlagTravelsInTheCommonHeader) {
  auto* l = LinkTo(u"https://example.org/");
  l->Msg(MSG_EntSetReadOnly, 1);
  // Record() and ReadRecord() include the common header, which Body() and ReadBody() leave out, so
  // the read-only state can only travel this way. Both states are tried, as a flag that was always
  // set would pass the first half.
  const std::vector<uint8_t> rec = Record(l, 49);
  auto* back = Make<CVelXLink>(kClassXLink);
  CBDScan scan(rec.data(), rec.size());
  ASSERT_TRUE(back->ReadRecord(scan, 49, DefaultRecCtx()));
  EXPECT_TRUE(AsBool(back->Msg(MSG_EntIsReadOnly, 0)));
  l->Msg(MSG_EntSetReadOnly, 0);
  const std::vector<uint8_t> off = Record(l, 49);
  auto* again = Make<CVelXLink>(kClassXLink);
  CBDScan scan2(off.data(), off.size());
  ASSERT_TRUE(again->ReadRecord(scan2, 49, DefaultRecCtx()));
  EXPECT_FALSE(AsBool(again->Msg(MSG_EntIsReadOnly, 0)));
}

TEST_F(ShapesTest, OnlyDataTargetsReachTheDesktopsOpener) {
  char dir[] = "/tmp/velshapesXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string d = dir;
  const std::string data = d + "/plan.pdf", exe = d + "/run.sh", desk = d + "/app.desktop";
  std::ofstream(data) << "%PDF";
  std::ofstream(exe) << "#!/bin/sh\n";
  std::ofstream(desk) << "[Desktop Entry]\n";
  ::chmod(exe.c_str(), 0755);
  // Widening char by char is right for ASCII only, which these paths are.
  auto u16 = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
  const std::pair<std::u16string, bool> cases[] = {
      {u16(data), true},
      {u"file://" + u16(data), true},
      {u16(exe), false},
      {u16(desk), false},
      {u16(d + "/missing"), false},
      {u"https://example.org/a", true},
      {u"ftp://example.org/a", false},
      {u"mailto:someone@example.org", false},
  };
  for (const auto& [target, ok] : cases)
    EXPECT_EQ(IsDataTarget(target.c_str()), ok) << std::string(target.begin(), target.end());
  // A refused target never reaches the opener, whatever the user would say.
  Recorder wm;
  Put(hWinMgr, &wm);
  // The asker agrees to whatever it is asked. The count of 0 for the script and the desktop file
  // must then come from the check of the target and not from a refusal by the user.
  class Allow : public IMObject {
   public:
    void* Msg(MSGDISPATCH) override {
      return idMsg == MSG_TrustAsk ? RtnInt(16 + TRUSTCHOICE_DOCUMENT) : nullptr;
    }
    void Release() override {}
  } allow;
  TrustGateSetAsker(&allow);
  auto* img = Made<CVelImageObj>(kClassImageObj);
  EXPECT_FALSE(ShellOpenThroughGate(&doc, u16(exe).c_str(), img));
  EXPECT_FALSE(ShellOpenThroughGate(&doc, u16(desk).c_str(), img));
  EXPECT_EQ(wm.Count(MSG_WMgrShellOpen), 0u);
  // The user allows a data file: the opener gets exactly that target.
  ShellOpenThroughGate(&doc, u16(data).c_str(), img);
  EXPECT_EQ(wm.Count(MSG_WMgrShellOpen), 1u);
  // The gate keeps a pointer to the local asker, so it is cleared before the test returns, and the
  // reset drops the answers given here.
  TrustGateSetAsker(nullptr);
  TrustGateReset();
  for (const std::string& f : {data, exe, desk}) std::remove(f.c_str());
  ::rmdir(dir);
}

TEST_F(ShapesTest, FactoriesNamingThemselvesAreRefusedAndLoopsStop) {
  struct Case {
    const char* what;
    uint32_t display, proto;
    bool read;
    uint32_t expectDisplay, expectProto;
  };
  auto* f = Made<CVelFactory>(kClassFactory);
  const uint32_t self = f->DbId();
  // An id of 0 is filled in from the other one, and an id naming the factory itself counts as 0.
  // With display set to itself and prototype 5, both become 5; with nothing left for either, the
  // read fails.
  const Case cases[] = {
      {"display 7 only", 7, 0, true, 7, 7},
      {"prototype 9 only", 0, 9, true, 9, 9},
      {"both zero", 0, 0, false, 0, 0},
      {"display itself", self, 0, false, 0, 0},
      {"display itself, prototype 5", self, 5, true, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b;
    RecWriter w(&b);
    w.Put16(0);
    w.Put32(c.display);
    w.Put32(c.proto);
    w.Put8(1);
    WriteRecStr(w, 49, u"");
    CBDScan scan(b.data(), b.size());
    EXPECT_EQ(f->ReadBody(scan, 49), c.read);
    if (c.read) {
      EXPECT_EQ(f->m_displayId, c.expectDisplay);
      EXPECT_EQ(f->m_protoId, c.expectProto);
    }
  }
  // Two factories that show each other: forwarding stops.
  auto* a = Made<CVelFactory>(kClassFactory);
  auto* b = Made<CVelFactory>(kClassFactory);
  // Each factory passes messages on to the object it displays, so these two would call each other
  // without end. The hit test and the drawing must both stop and answer null.
  a->m_displayId = b->DbId();
  b->m_displayId = a->DbId();
  MSGS_EntHitTest hit{{0, 0, 0}, nullptr, nullptr};
  EXPECT_EQ(a->Msg(MSG_EntHitTest, MpPtr(&hit)), nullptr);
  EXPECT_EQ(a->Msg(MSG_EntDraw, 0), nullptr);
}

TEST_F(ShapesTest, AFactoryMakesItsPrototypeAtTheCursor) {
  auto* proto = Made<CVelGShape>(kClassGShape);
  proto->m_centre = {1, 1};
  proto->Msg(MSG_EntDataChanged, 0);
  auto* f = Made<CVelFactory>(kClassFactory);
  f->m_displayId = f->m_protoId = proto->DbId();
  // The prototype's centre is (1, 1) and the cursor is at (4, 5), so a copy that was not moved
  // would be noticed.
  GPOINT3D csr{4, 5, 0};
  Put(ppt3Csr, reinterpret_cast<IMObject*>(&csr));
  MSGS_EntMakeProduct r{0, root};
  auto* copy = dynamic_cast<CVelGShape*>(static_cast<IMObject*>(f->Msg(MSG_EntMakeProduct, MpPtr(&r))));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, proto);
  EXPECT_NE(copy->DbId(), 0u);
  EXPECT_NEAR(copy->m_centre.x, 4.0, 1e-12);
  EXPECT_NEAR(copy->m_centre.y, 5.0, 1e-12);
  // Without a prototype nothing is made.
  f->m_protoId = 9999;
  EXPECT_EQ(f->Msg(MSG_EntMakeProduct, MpPtr(&r)), nullptr);
}

TEST_F(ShapesTest, PaletteHeaderAndScaling) {
  auto* p = Made<CVelToolPalette>(kClassToolPalette);
  // The header is the text height plus the margin above and below: 0.15 + 2 x 0.03 = 0.21. After
  // scaling by 2 it is 0.3 + 2 x 0.06 = 0.42.
  EXPECT_NEAR(p->HeaderHeight(), 0.21, 1e-12);
  TMATD tm;
  TMIdentity(&tm);
  TMScale(&tm, 2, 2, 1);
  p->Msg(MSG_EntTransform, MpPtr(&tm));
  EXPECT_NEAR(p->m_margin.height, 0.06, 1e-12);
  EXPECT_NEAR(p->m_txHeight, 0.3, 1e-12);
  EXPECT_NEAR(p->m_radius, 0.3, 1e-12);
  EXPECT_NEAR(p->HeaderHeight(), 0.42, 1e-12);
}

}  // namespace

}  // namespace shapes_test
