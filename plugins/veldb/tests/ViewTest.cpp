// Document views: the new view record, choosing the renderer (slot 35 or
// the built-in one), regeneration of what is shown and visible with the
// grid over it, object windows that close when their object goes, zooming
// to an object, the saved "VIEW" line and the view's own copy of its record.
#include <gtest/gtest.h>

#include <map>

#include "TablesTestUtil.h"
#include "tables/Grid0.h"
#include "tarnc/Str.h"
#include "tarnc/SystemM.h"
#include "tarne.h"
#include "tarnw/Window.h"
#include "views/DocMsgs.h"
#include "views/VelView.h"

namespace view_test {

namespace {

using namespace veldb;

// A renderer that keeps what it is sent.
class RecGP final : public IGeoProc {
 public:
  explicit RecGP(int* alive) : m_alive(alive) { ++*m_alive; }
  ~RecGP() override { --*m_alive; }
  void* Msg(MSGDISPATCH) override {
    log.push_back(idMsg);
    if (idMsg == MSG_GPSetView) lastView = reinterpret_cast<const GVIEW*>(mp);
    if (idMsg == MSG_ViewSetObjId) objId = static_cast<uint32_t>(mp);
    if (idMsg == MSG_GPStdView) stdKind = reinterpret_cast<const MSGS_GPStdView*>(mp)->kind;
    if (idMsg == MSG_GPPixelSize) {
      *reinterpret_cast<double*>(mp) = 0.01;
      return reinterpret_cast<void*>(1);
    }
    if (idMsg == MSG_GPViewOnPlane) return corners;
    return nullptr;
  }
  size_t Count(MSGID id) const { return static_cast<size_t>(std::count(log.begin(), log.end(), id)); }
  std::vector<MSGID> log;
  const GVIEW* lastView = nullptr;
  uint32_t objId = 0;
  int32_t stdKind = 0;
  GPOINT3D corners[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};

 private:
  int* m_alive;
};

int g_alive = 0;
int g_made = 0;
RecGP* g_last = nullptr;
IGeoProc* MakeRec(IControl*) {
  ++g_made;
  g_last = new RecGP(&g_alive);
  return g_last;
}

// The draw-engine service of slot 35.
class GDrawSvc : public IMObject {
 public:
  bool answer = true;
  RecGP* made = nullptr;
  void* Msg(MSGDISPATCH) override {
    if (idMsg != MSG_GDrawSvcMakeGDraw || !answer) return nullptr;
    made = new RecGP(&g_alive);
    return static_cast<IMObject*>(made);
  }
  void Release() override {}
};

class FakeWin : public IMObject {
 public:
  WINPLACEREC place{10, 20, 800, 600, 1, 1};
  bool closed = false;
  int32_t layer = 0;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_WinGetPlacement) return &place;
    if (idMsg == MSG_WinClose) closed = true;
    if (idMsg == MSG_WinSetLayer) layer = static_cast<int32_t>(mp);
    return nullptr;
  }
  void Release() override {}
};

class FakeCanvas : public IControl {
 public:
  FakeWin win;
  IMObject* view = nullptr;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CtlGetWindow) return &win;
    if (idMsg == MSG_CnvSetView) view = reinterpret_cast<IMObject*>(mp);
    return nullptr;
  }
  void Release() override {}
};

// A drawn object with a visibility and a temporary mark.
class Obj : public CDbObject {
 public:
  Obj(IMObject* parent, bool visible, bool temp) : CDbObject(parent, 0), m_visible(visible), m_temp(temp) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_EntIsVisible:
        return RtnBool(m_visible);
      case MSG_DbIsTemp:
        return RtnBool(m_temp);
      case MSG_EntDraw: {
        ++draws;
        GPOINT3D p{3, 4, 0};
        reinterpret_cast<IMObject*>(mp)->Msg(MSG_GPPoint3, MpPtr(&p));
        return nullptr;
      }
      case MSG_EntGetId:
        return RtnU32(250);
    }
    return CDbObject::Msg(idMsg, mp);
  }
  int draws = 0;

 private:
  bool m_visible, m_temp;
};

class ListObj : public CDbObject {
 public:
  ListObj() : CDbObject(nullptr, 0) {}
};

class ViewDoc : public IMObject {
 public:
  ListObj* ents = new ListObj;
  std::map<uint32_t, IMObject*> index;
  int closedViews = 0;
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DocFileGetEntList:
        return static_cast<IMObject*>(ents);
      case MSG_IdxGet: {
        auto it = index.find(static_cast<uint32_t>(mp));
        return it == index.end() ? nullptr : it->second;
      }
      case MSG_DocFileGetBkColor:
        return RtnU32(0xFFFFFFFF);
      case MSG_DocFileViewClosed:
        ++closedViews;
        return nullptr;
    }
    return nullptr;
  }
  void Release() override {}
};

class View : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    ASSERT_NE(InitConApp(), nullptr);
    g_made = 0;
  }
  void TearDown() override {
    pgp[hGDrawSvc] = nullptr;
    doc.ents->Release();
    EXPECT_EQ(g_alive, 0);  // every renderer was released
    if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
  CVelView* Make(IMObject* shown = nullptr) { return new CVelView(&doc, &canvas, shown, MakeRec); }

  ViewDoc doc;
  FakeCanvas canvas;
};

TEST_F(View, NewViewRecordAndCanvas) {
  CVelView* v = Make();
  const GVIEW* s = static_cast<const GVIEW*>(v->Msg(MSG_ViewGetState, 0));
  EXPECT_DOUBLE_EQ(s->centre.x, 2.5);
  EXPECT_DOUBLE_EQ(s->centre.y, 2.5);
  EXPECT_DOUBLE_EQ(s->width, 10.625);
  EXPECT_DOUBLE_EQ(s->height, 8.5);
  EXPECT_DOUBLE_EQ(s->direction.z, -1);
  EXPECT_DOUBLE_EQ(s->up.y, 1);
  EXPECT_EQ(canvas.view, v);
  EXPECT_EQ(AsU32(v->Msg(MSG_DbOType, 0)), 0x60096u);
  v->Release();
  EXPECT_EQ(doc.closedViews, 1);
}

TEST_F(View, ChoosingTheRenderer) {
  CVelView* v = Make();
  IGeoProc* first = v->Renderer();
  // An empty slot 35 keeps a working built-in renderer; again true: nothing.
  v->Msg(MSG_ViewSetRenderer, MpBool(true));
  EXPECT_EQ(g_made, 2);
  EXPECT_NE(v->Renderer(), nullptr);
  EXPECT_NE(v->Renderer(), first);
  v->Msg(MSG_ViewSetRenderer, MpBool(true));
  EXPECT_EQ(g_made, 2);
  v->Msg(MSG_ViewSetRenderer, MpBool(false));
  EXPECT_EQ(g_made, 3);
  // The service's renderer is used, bound and given the view.
  GDrawSvc svc;
  pgp[hGDrawSvc] = &svc;
  v->Msg(MSG_ViewSetRenderer, MpBool(true));
  ASSERT_NE(svc.made, nullptr);
  EXPECT_EQ(v->Renderer(), svc.made);
  EXPECT_EQ(svc.made->Count(MSG_GPSetDevice), 1u);
  EXPECT_EQ(svc.made->Count(MSG_GPSetView), 1u);
  // With it, regeneration always refreshes.
  v->Msg(MSG_ViewRegen, MpBool(false));
  EXPECT_EQ(svc.made->Count(MSG_GPRefresh), 1u);
  // A service that answers null leaves the built-in renderer.
  v->Msg(MSG_ViewSetRenderer, MpBool(false));
  svc.answer = false;
  v->Msg(MSG_ViewSetRenderer, MpBool(true));
  EXPECT_EQ(v->Renderer(), g_last);
  v->Release();
}

TEST_F(View, RegenerationDrawsWhatIsShownThenTheGrid) {
  auto* shown = new Obj(doc.ents, true, false);
  auto* hidden = new Obj(doc.ents, false, false);
  auto* temp = new Obj(doc.ents, true, true);
  vtest::TestDoc tdoc;
  CVelGrid0 grid(&tdoc);
  CVelView* v = Make();
  v->Msg(MSG_ViewSetGrid, MpPtr(static_cast<IMObject*>(&grid)));
  v->Msg(MSG_ViewRegen, MpBool(true));
  EXPECT_EQ(shown->draws, 1);
  EXPECT_EQ(hidden->draws, 0);
  EXPECT_EQ(temp->draws, 0);
  const auto& log = g_last->log;
  const auto clear = std::find(log.begin(), log.end(), MSG_GPClearFStyle);
  const auto point = std::find(log.begin(), log.end(), MSG_GPPoint3);
  const auto line = std::find(log.begin(), log.end(), MSG_GPLine2);
  ASSERT_NE(line, log.end());
  EXPECT_LT(clear, point);
  EXPECT_LT(point, line);  // the grid lies over the drawing
  EXPECT_EQ(g_last->Count(MSG_GPRefresh), 1u);
  EXPECT_EQ(g_last->Count(MSG_CtlPushClip), g_last->Count(MSG_CtlPopClip));
  // Drawing into another processor puts the grid under the drawing.
  RecGP other(&g_alive);
  v->Msg(MSG_ViewDrawTo, MpPtr(static_cast<IMObject*>(&other)));
  EXPECT_LT(std::find(other.log.begin(), other.log.end(), MSG_GPLine2),
            std::find(other.log.begin(), other.log.end(), MSG_GPPoint3));
  // A single object is drawn only once the canvas gave a device.
  MSGS_DocFileRedrawEnt one{shown, 1};
  v->Msg(MSG_DocFileRedrawEnt, MpPtr(&one));
  EXPECT_EQ(shown->draws, 2);  // the DrawTo above
  RECT rc{0, 0, 99, 99};
  MSGS_CnvSetDevice dev{&canvas, &rc};
  v->Msg(MSG_CnvSetDevice, MpPtr(&dev));
  v->Msg(MSG_DocFileRedrawEnt, MpPtr(&one));
  EXPECT_EQ(shown->draws, 3);
  v->Release();
}

TEST_F(View, ObjectWindowsAndZoom) {
  auto* obj = new Obj(doc.ents, true, false);
  doc.index[250] = obj;
  CVelView* v = Make(obj);
  EXPECT_EQ(g_last->objId, 250u);
  v->Msg(MSG_ViewRegen, MpBool(false));
  EXPECT_EQ(obj->draws, 1);
  EXPECT_FALSE(canvas.win.closed);
  // Zoom kind 250 shows object 250 and fits it with standard view 1.
  MSGS_ViewSetKind z{250, 0, 0};
  v->Msg(MSG_ViewSetKind, MpPtr(&z));
  EXPECT_EQ(g_last->stdKind, 1);
  EXPECT_EQ(AsU32(v->Msg(MSG_ViewGetObjId, 0)), 250u);
  EXPECT_EQ(canvas.win.layer, 5);
  // The object goes: the window closes at the next regeneration.
  doc.index.erase(250);
  v->Msg(MSG_ViewRegen, MpBool(false));
  EXPECT_TRUE(canvas.win.closed);
  v->Release();
  EXPECT_EQ(doc.closedViews, 0);  // an object window tells the tools manager
}

TEST_F(View, SavedLineAndOwnRecord) {
  CVelView* v = Make();
  MRef<IStr> text(MakeStr());
  EXPECT_TRUE(AsBool(v->Msg(MSG_DocFileSaveViews, MpPtr(text.get()))));
  char16_t buf[128] = {};
  text->StrGetText(buf);
  EXPECT_EQ(std::u16string(buf), u"VIEW 10,20,800,600,1,9\n");
  canvas.win.place.valid = 0;  // no placement: nothing written
  v->Msg(MSG_DocFileSaveViews, MpPtr(text.get()));
  text->StrGetText(buf);
  EXPECT_EQ(std::u16string(buf), u"VIEW 10,20,800,600,1,9\n");
  {
    GVIEW mine = *v->State();
    mine.centre = {7, 8, 0};
    v->Msg(MSG_ViewSetState, MpPtr(&mine));
  }
  EXPECT_EQ(g_last->lastView, v->State());
  EXPECT_DOUBLE_EQ(v->State()->centre.x, 7);
  v->Release();
}

}  // namespace

}  // namespace view_test
