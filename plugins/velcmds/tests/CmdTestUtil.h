// The drawing commands' tests: the core system, a real command manager with
// the plug-in's keywords, a real drawing document under the cursor, typed
// keys, and the entities read back by attribute name.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "VelCmds.h"
#include "doc/DocText.h"
#include "doc/ObjectMakers.h"
#include "doc/VelFile.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"

namespace vctest {

// A canvas that shows one document: the commands take their document from it.
class DocCanvas : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return idMsg == MSG_CtlGetDoc ? doc : nullptr; }
  void Release() override {}
  IMObject* doc = nullptr;
};

// Answers the module slot it is given; records the keywords it is handed.
class SlotXP : public IMObject {
 public:
  explicit SlotXP(int32_t slot) : m_slot(slot) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_XPRegisterBase) return RtnInt(m_slot);
    if (idMsg == MSG_CmdMgrAddCmd) {
      const auto* r = MPARMPTR(const MSGS_CmdMgrAddCmd*);
      keywords.emplace_back(r->keyword);
      starters.push_back(r->starter);
    }
    return nullptr;
  }
  void Release() override {}
  std::vector<std::u16string> keywords;
  std::vector<CMDSTARTER> starters;

 private:
  int32_t m_slot;
};

struct Ent {
  uint32_t code;
  IMObject* obj;
};

// Makes a drawing entity of class C through the identity table, as the
// document does for the records it reads.
template <uint32_t C>
IMObject* MakeVel(IMObject* document, IMObject* parent) {
  auto* e = veldb::VelMakeEntity(C, static_cast<IDocFile*>(document), AsEntity(parent));
  return e ? static_cast<CDbObject*>(e) : nullptr;
}

class CmdTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    RegisterMakers();
  }
  // The document asked for a class makes it by the table of makers.
  static void RegisterMakers() {
    using namespace velcmds;
    veldb::RegisterEntityMaker(veldb::kClassLine2, &MakeVel<veldb::kClassLine2>);
    veldb::RegisterEntityMaker(veldb::kClassCir2, &MakeVel<veldb::kClassCir2>);
    veldb::RegisterEntityMaker(veldb::kClassArc2, &MakeVel<veldb::kClassArc2>);
    veldb::RegisterEntityMaker(veldb::kClassLine3, &MakeVel<veldb::kClassLine3>);
    veldb::RegisterEntityMaker(veldb::kClassCir3, &MakeVel<veldb::kClassCir3>);
    veldb::RegisterEntityMaker(veldb::kClassArc3, &MakeVel<veldb::kClassArc3>);
  }
  static void TearDownTestSuite() {
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
  void SetUp() override {
    ASSERT_NE(pgp[hDbMasterList], nullptr);
    char dir[] = "/tmp/velcmdsXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    m_dir = dir;
    mgr = MakeCmdMgr();
    ASSERT_NE(mgr, nullptr);
    plugin = new velcmds::CVelCmds();
    doc = new veldb::CVelFile();
    const std::u16string path = veldb::FromUtf8(m_dir + "/a.vel");
    doc->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
    pgp[hCsrDoc] = doc;
  }
  void TearDown() override {
    while (pgp[hCurCmd] && pgp[hCurCmd] != pgp[hRootCmd]) pgp[hCurCmd]->Release();
    DropAlert();
    pgp[hCsrDoc] = nullptr;
    pgp[hCmdDoc] = nullptr;
    mgr->Release();
    static_cast<IDbObject*>(doc)->DbRemove();
    doc->Release();
    static_cast<IDbObject*>(plugin)->DbRemove();
    plugin->Release();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  // Keys as the keyboard gives them: ';' is Enter, '|' is Escape.
  void Type(const std::u16string& keys) {
    for (char16_t k : keys) {
      const char16_t c = k == u';' ? u'\r' : k == u'|' ? char16_t{27} : k;
      mgr->Msg(MSG_CtlKey, c);
    }
  }
  bool DropAlert() {
    IMObject* a = pgp[hCurAlert];
    pgp[hCurAlert] = nullptr;
    if (a) a->Release();
    return a != nullptr;
  }
  void Undo() { pgp[hDbMasterList]->Msg(MSG_DbMLUndo, 0); }
  bool AtRoot() const { return pgp[hCurCmd] == pgp[hRootCmd]; }

  // The drawing's entities, sheets opened, in list order; temporary and erased ones left out.
  std::vector<Ent> Entities() const {
    std::vector<Ent> out;
    Walk(doc->Entities(), &out);
    return out;
  }
  static void Walk(IDbObject* list, std::vector<Ent>* out) {
    if (!list) return;
    IDbObject* end = list->DbSLEnd();
    for (IDbObject* o = list->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
      if (o->DbAskIsSheet()) {
        Walk(o, out);
        continue;
      }
      if (AsBool(o->Msg(MSG_DbIsTemp, 0)) || o->DbIsErased()) continue;
      out->push_back({AsU32(o->Msg(MSG_DbOType, 0)), o});
    }
  }
  template <class T>
  static T Get(IMObject* e, const char16_t* name, int32_t type) {
    T v{};
    auto* md = GPObj<IMetadata>(hMetadata);
    EXPECT_TRUE(md && md->MDMObjGetData(e, name, &v, type)) << "no attribute";
    return v;
  }
  static GPOINT2D P2(IMObject* e, const char16_t* n) { return Get<GPOINT2D>(e, n, ENTDATA_GPOINT2D); }
  static GPOINT3D P3(IMObject* e, const char16_t* n) { return Get<GPOINT3D>(e, n, ENTDATA_GPOINT3D); }

  IMObject* mgr = nullptr;
  velcmds::CVelCmds* plugin = nullptr;
  veldb::CVelFile* doc = nullptr;
  std::string m_dir;
};

inline void ExpectPt(const GPOINT2D& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}
inline void ExpectPt(const GPOINT3D& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}

}  // namespace vctest
