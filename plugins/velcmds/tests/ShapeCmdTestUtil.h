// The shape, path, point, text and page commands' tests: the drawing
// command fixture with a real document manager whose current canvas shows
// the test's document, and a stand-in for the page-layout objects (pages,
// books, calendars, tool palettes) that keeps the attributes the commands
// set and counts the edit starts posted to it.
#pragma once

#include <cstring>

#include "ShapeCmdsImpl.h"
#include "tests/CmdTestUtil.h"

namespace vctest {

// The page-layout objects as the commands see them: attributes by name, a
// class code, and nothing written to a file.
class BoxStandIn : public veldb::CVelEntity {
 public:
  BoxStandIn(uint32_t code, IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent), m_code(code) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(m_code);
      case MSG_MDMEnumData:
        return OnEnum(MPARMPTR(const MSGS_MDMEnumData*));
      case MSG_EntStartTextEdit:
        ++editStarts;
        return IM_RTN_NOTHING;
    }
    return CVelEntity::Msg(idMsg, mp);
  }
  int64_t BodySize(uint32_t) override { return -1; }

  GPOINT2D origin{};
  GSIZE2 size{};
  uint8_t showMargin = 0;
  GPOINT2D pageOrigin{};
  GSIZE2 pageSize{};
  GPOINT3D origin3{};
  GSIZE3 size3{};
  int32_t editStarts = 0;

 private:
  void* OnEnum(const MSGS_MDMEnumData* r) {
    if (!r || !r->svc) return IM_RTN_NOTHING;
    MDPARM p{r->ctx, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0};
    if (m_code == veldb::kClassToolPalette) {
      Report(&p, r->svc, u"origin", &origin3, ENTDATA_GPOINT3D);
      Report(&p, r->svc, u"size", &size3, ENTDATA_GSIZE3);
      return IM_RTN_NOTHING;
    }
    Report(&p, r->svc, u"origin", &origin, ENTDATA_GPOINT2D);
    Report(&p, r->svc, u"size", &size, ENTDATA_GSIZE2);
    if (m_code == veldb::kClassCalendar) return IM_RTN_NOTHING;
    Report(&p, r->svc, u"show_margin", &showMargin, ENTDATA_BOOL);
    if (m_code == veldb::kClassBook) {
      Report(&p, r->svc, u"page_origin", &pageOrigin, ENTDATA_GPOINT2D);
      Report(&p, r->svc, u"page_size", &pageSize, ENTDATA_GSIZE2);
    }
    return IM_RTN_NOTHING;
  }
  uint32_t m_code;
};

template <uint32_t C>
IMObject* MakeBoxStandIn(IMObject* document, IMObject* parent) {
  return static_cast<CDbObject*>(new BoxStandIn(C, static_cast<IDocFile*>(document), AsEntity(parent)));
}

class ShapeCmdTest : public CmdTest {
 protected:
  static void SetUpTestSuite() {
    CmdTest::SetUpTestSuite();
    using namespace velcmds;
    veldb::RegisterEntityMaker(veldb::kClassCalendar, &MakeBoxStandIn<veldb::kClassCalendar>);
    veldb::RegisterEntityMaker(veldb::kClassPage, &MakeBoxStandIn<veldb::kClassPage>);
    veldb::RegisterEntityMaker(veldb::kClassBook, &MakeBoxStandIn<veldb::kClassBook>);
    veldb::RegisterEntityMaker(veldb::kClassToolPalette, &MakeBoxStandIn<veldb::kClassToolPalette>);
  }
  void SetUp() override {
    CmdTest::SetUp();
    docMgr = MakeDocMgr();
    ASSERT_NE(docMgr, nullptr);
    canvas.doc = doc;
    pgp[hCurCanvas] = &canvas;
    pgp[hCurDoc] = doc;
  }
  void TearDown() override {
    // Edit starts posted to objects of this document go with it.
    MSGS_MQCancel cancel{nullptr, MSG_EntStartTextEdit};
    pgp[hMsgQueue]->Msg(MSG_MQCancel, MpPtr(&cancel));
    CmdTest::TearDown();
    pgp[hCurCanvas] = nullptr;
    pgp[hCurDoc] = nullptr;
    docMgr->Release();
    pgp[hDocMgr] = nullptr;
  }
  // The command under the request that is current.
  static IMObject* Asker() { return static_cast<IMObject*>(pgp[hCurCmd]->Msg(MSG_CmdGetParent, 0)); }
  // The rubber band of the asking command at a cursor point.
  static void MoveTo(IMObject* cmd, GPOINT3D at) {
    MSGS_CmdDrawCsr r{nullptr, nullptr, &at};
    cmd->Msg(MSG_CmdDrawCsr, MpPtr(&r));
  }
  static double Dbl(IMObject* e, const char16_t* n, int32_t type = ENTDATA_DBL) {
    return Get<double>(e, n, type);
  }
  static GSIZE2 Size2(IMObject* e, const char16_t* n) { return Get<GSIZE2>(e, n, ENTDATA_GSIZE2); }
  static std::vector<GPOINT2D> Nodes2(IMObject* e) {
    auto* a = Get<IArray*>(e, u"nodelist2", ENTDATA_NLIST2);
    std::vector<GPOINT2D> out;
    for (uint32_t i = 0; a && i < a->ArCount(); ++i) out.push_back(*static_cast<GPOINT2D*>(a->ArAt(i)));
    return out;
  }
  static std::vector<GPOINT3D> Nodes3(IMObject* e) {
    auto* a = Get<IArray*>(e, u"nodelist3", ENTDATA_NLIST3);
    std::vector<GPOINT3D> out;
    for (uint32_t i = 0; a && i < a->ArCount(); ++i) out.push_back(*static_cast<GPOINT3D*>(a->ArAt(i)));
    return out;
  }

  IMObject* docMgr = nullptr;
  DocCanvas canvas;
};

}  // namespace vctest
