// Shared pieces of the curve and symbol entity tests: the core system for
// one test, a stand-in drawing document that finds symbol definitions by
// name and records arrowheads, and a processor that records the geometry it
// is sent, mapped through its transform stack.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "entities/VelBezier.h"
#include "entities/VelSymbol.h"
#include "tarnc.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/MsgQueue.h"
#include "tarnc/SystemM.h"
#include "tarnc/TMStack.h"
#include "tarne/GeoProc.h"
#include "tarnw/DocMgr.h"

namespace curvetest {

// One primitive as the processor saw it, points already in world space.
struct Prim {
  MSGID id;
  std::vector<GPOINT3D> pts;
  std::vector<double> values;  // ellipse records as sent
};

class Recorder final : public CGeoProc {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPPoly2:
      case MSG_GPPgon2:
      case MSG_GPFillPgon2:
        Add2(idMsg, MPARMPTR(const MSGS_GPPoints2*));
        return nullptr;
      case MSG_GPPoly3:
      case MSG_GPPgon3:
      case MSG_GPFillPgon3:
        Add3(idMsg, MPARMPTR(const MSGS_GPPoints3*));
        return nullptr;
      case MSG_GPLine2: {
        const auto* l = MPARMPTR(const GLINE2D*);
        MSGS_GPPoints2 p{2, 0, &l->start};
        Add2(idMsg, &p);
        return nullptr;
      }
      case MSG_GPElip2:
      case MSG_GPFillElip2:
      case MSG_GPElA2: {
        const auto* d = MPARMPTR(const double*);
        prims.push_back({idMsg, {}, std::vector<double>(d, d + (idMsg == MSG_GPElA2 ? 7 : 5))});
        return nullptr;
      }
      case MSG_GPIsOutside:
        return RtnBool(false);
      case MSG_GPInFillGroup:
        return RtnBool(inFillGroup);
      case MSG_GPTMChanged:
        ++tmChanges;
        return nullptr;
    }
    return CGeoProc::Msg(idMsg, mp);
  }
  size_t Count(MSGID id) const {
    size_t n = 0;
    for (const Prim& p : prims) n += p.id == id;
    return n;
  }
  std::vector<Prim> prims;
  bool inFillGroup = false;
  int tmChanges = 0;

 private:
  void Add2(MSGID id, const MSGS_GPPoints2* r) {
    Prim p{id, {}, {}};
    for (uint32_t i = 0; r && i < r->n; ++i) {
      GPOINT2D q = r->points[i];
      m_pTMS->Msg(MSG_TMSTformP2, MpPtr(&q));
      p.pts.push_back({q.x, q.y, 0});
    }
    prims.push_back(std::move(p));
  }
  void Add3(MSGID id, const MSGS_GPPoints3* r) {
    Prim p{id, {}, {}};
    for (uint32_t i = 0; r && i < r->n; ++i) {
      GPOINT3D q = r->points[i];
      m_pTMS->Msg(MSG_TMSTformP3, MpPtr(&q));
      p.pts.push_back(q);
    }
    prims.push_back(std::move(p));
  }
};

// The drawing document as the containers and arrows see it.
class Doc final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DocFileFindSymDef: {
        ++finds;
        // The name comes as a string object, as the document takes it.
        const char16_t* name = mp ? MPARMPTR(IStr*)->StrPtr() : nullptr;
        auto it = defs.find(std::u16string(name ? name : u""));
        return it == defs.end() ? nullptr : it->second;
      }
      case MSG_DocFileDrawArrow:
        heads.push_back(*MPARMPTR(const veldb::MSGS_DocFileDrawArrowHead*));
        tips.push_back(*heads.back().tip);
        return nullptr;
      case MSG_DocFileGetArrowDefs:
        return &arrowDefs;
      case MSG_DocFileImportEntity: {
        const auto* r = MPARMPTR(const MSGS_DocFileImportEntity*);
        imported.push_back(static_cast<IMObject*>(r->object));
        // The copy stands in under the name of what was imported.
        defs[static_cast<const char16_t*>(r->object->Msg(MSG_DbIdText, 0))] = importedAs;
        return importedAs;
      }
      case MSG_DocFileOpenView:
        opened.push_back(MPARMPTR(const MSGS_DMgrAddView*)->object);
        return nullptr;
      case MSG_IdxGet: {
        auto it = index.find(static_cast<uint32_t>(mp));
        return it == index.end() ? nullptr : it->second;
      }
    }
    return nullptr;
  }
  void Release() override {}
  IDocFile* AsDoc() { return reinterpret_cast<IDocFile*>(static_cast<IMObject*>(this)); }

  std::map<std::u16string, IMObject*> defs;
  std::vector<veldb::MSGS_DocFileDrawArrowHead> heads;
  std::vector<GPOINT2D> tips;
  veldb::ASTY arrowDefs{2.5f, 1.25f, 3, 1, {0, 0}};
  std::vector<IMObject*> imported, opened;
  std::map<uint32_t, IMObject*> index;  // objects by id
  IMObject* importedAs = nullptr;
  int finds = 0;
};

// The core system (services, the curve service) for one test, and a root
// entity whose list holds what the test makes.
class CurveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    ASSERT_NE(InitConApp(), nullptr);
    root = new veldb::CVelGroup(nullptr, nullptr);
  }
  void TearDown() override {
    root->Release();
    if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
  template <class T>
  T* Make(IMObject* parent = nullptr) {
    return new T(doc.AsDoc(), AsEntity(parent ? parent : static_cast<IMObject*>(root)));
  }
  static IArray* Nodes2(std::initializer_list<GPOINT2D> pts, IArray* into) {
    into->ArClear();
    for (const GPOINT2D& p : pts) into->ArAppend(&p, 1);
    return into;
  }

  Doc doc;
  veldb::CVelGroup* root = nullptr;
};

inline std::string Num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

}  // namespace curvetest
