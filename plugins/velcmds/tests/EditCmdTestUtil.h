// The editing commands' tests: the line-command fixture with a document
// manager and a canvas that both name the drawing as the current document,
// lines made by typing, and picks by object id.
#pragma once

#include <string>

#include "CmdEditImpl.h"
#include "tests/CmdTestUtil.h"

namespace vctest {

// A document manager whose current and active document is the drawing.
class OneDocMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DMgrGetCurDoc:
      case MSG_DMgrGetActiveDoc:
        return canvas.doc;
      case MSG_DMgrGetCurCanvas:
        return &canvas;
      case MSG_DMgrRedrawAll:
        ++redrawAll;
        return nullptr;
    }
    return nullptr;
  }
  void Release() override {}
  DocCanvas canvas;
  int redrawAll = 0;
};

// The page-layout objects until their classes are registered: plain
// entities that answer their class code.
template <uint32_t C>
class StandIn final : public CDbEntity {
 public:
  StandIn(IDocFile* doc, IEntity* parent) : CDbEntity(doc, parent) {}
  void* Msg(MSGDISPATCH) override { return idMsg == MSG_DbOType ? RtnU32(C) : CDbEntity::Msg(idMsg, mp); }
};
template <uint32_t C>
IMObject* MakeStandIn(IMObject* document, IMObject* parent) {
  return new StandIn<C>(static_cast<IDocFile*>(document), AsEntity(parent));
}

class EditCmdTest : public CmdTest {
 protected:
  void SetUp() override {
    CmdTest::SetUp();
    m_savedDocMgr = pgp[hDocMgr];
    docMgr.canvas.doc = doc;
    pgp[hDocMgr] = &docMgr;
    pgp[hCurDoc] = doc;
    // A real renderer over a 240 x 240 image looking down on (-1, -1) to
    // (11, 11): typed points pick through it.
    image = MakeImage(240, 240);
    draw = MakeDraw(image);
    view = MakeGDraw(nullptr);
    ASSERT_TRUE(image && draw && view);
    const RECT rc{0, 0, 239, 239};
    MSGS_GPSetDevice dev{draw, &rc, 125, 125};
    view->Msg(MSG_GPSetDevice, MpPtr(&dev));
    GEXT3 box{{-1, -1, 0}, {11, 11, 0}, 1, {}};
    MSGS_GPStdView sv{9, 0, &box, 0, {}};
    view->Msg(MSG_GPStdView, MpPtr(&sv));
    pgp[hCsrGDraw] = view;
  }
  void TearDown() override {
    CmdTest::TearDown();
    pgp[hCsrGDraw] = nullptr;
    view->Release();
    draw->Release();
    image->Release();
    pgp[hDocMgr] = m_savedDocMgr;
    pgp[hCurDoc] = nullptr;
  }
  static std::u16string Num(double v) {
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
  }
  // One committed 2-D line; answers it.
  IMObject* Line(double x1, double y1, double x2, double y2) {
    Type(u"LINE;" + Num(x1) + u"," + Num(y1) + u";" + Num(x2) + u"," + Num(y2) + u";|");
    const std::vector<Ent> ents = Entities();
    return ents.empty() ? nullptr : ents.back().obj;
  }
  static uint32_t Id(IMObject* e) { return static_cast<IDbObject*>(e)->DbId(); }
  // Keys that pick the entities by object id in a selection-set request,
  // and the Enter that ends it.
  static std::u16string PickIds(const std::vector<IMObject*>& ents) {
    std::u16string keys;
    for (IMObject* e : ents) {
      const std::string id = std::to_string(Id(e));
      keys += u"#" + std::u16string(id.begin(), id.end()) + u";";
    }
    return keys + u";";
  }
  // A typed point for a pick request: "x,y;".
  static std::u16string At(double x, double y) { return Num(x) + u"," + Num(y) + u";"; }
  // The cursor moved to the point: the command under the request on top
  // of the stack draws its cursor and rubber band there.
  void Cursor(double x, double y, double z = 0) {
    IMObject* cmd = pgp[hCurCmd];
    if (auto* asker = static_cast<IMObject*>(cmd->Msg(MSG_CmdGetParent, 0))) cmd = asker;
    GPOINT3D pt{x, y, z};
    MSGS_CmdDrawCsr r{nullptr, view, &pt};
    cmd->Msg(MSG_CmdDrawCsr, MpPtr(&r));
  }
  // The right button: the current request answers a break.
  void RightClick() {
    MOUSEPKT p{};
    p.kind = 4;
    pgp[hCurCmd]->Msg(MSG_CmdMouse, MpPtr(&p));
  }
  // The current sheet's name, and the names of the sheets that are not
  // erased, in list order.
  std::u16string CurSheetName() {
    auto* s = static_cast<IMObject*>(doc->Msg(MSG_DocFileGetCurSheet, 0));
    return s ? static_cast<const char16_t*>(s->Msg(MSG_EntSheetGetName, 0)) : u"(none)";
  }
  std::vector<std::u16string> SheetNames() {
    std::vector<std::u16string> out;
    IDbObject* list = doc->Entities();
    for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd(); o = o->DbNextMain())
      if (o->DbAskIsSheet() && !o->DbIsErased())
        out.emplace_back(static_cast<const char16_t*>(o->Msg(MSG_EntSheetGetName, 0)));
    return out;
  }
  // The line entity currently holding the object id, or null.
  IMObject* ById(uint32_t id) {
    for (const Ent& e : Entities())
      if (Id(e.obj) == id) return e.obj;
    return nullptr;
  }

  OneDocMgr docMgr;
  IImage* image = nullptr;
  IDraw* draw = nullptr;
  IGeoProc* view = nullptr;

 private:
  IMObject* m_savedDocMgr = nullptr;
};

}  // namespace vctest
