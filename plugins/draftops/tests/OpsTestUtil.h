// The edit commands' tests: the core system, the real command manager with
// the plug-in's keywords, a real drawing document under the cursor and a
// real view processor, so that typed coordinates pick the document's own
// entities; keys as the keyboard gives them, the results read back by
// attribute name and through the outside python3 reader of the saved file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CmdEdits.h"
#include "PythonPeer.h"
#include "UndoRelayTestUtil.h"
#include "doc/DocText.h"
#include "doc/VelFile.h"
#include "entities/VelClasses.h"
#include "tarnc/MsgSend.h"
#include "tarnw/BkImage.h"
#include "tarnw/Draw.h"

namespace optest {

// Answers through a hook.
class Hook : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return hook ? hook(idMsg, mp) : nullptr; }
  void Release() override {}
  std::function<void*(MSGID, MPPTR)> hook;
};

using undotest::UndoRelay;

struct Ent {
  uint32_t code;
  IMObject* obj;
};

class OpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
  }
  static void TearDownTestSuite() {
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
  void SetUp() override {
    ASSERT_NE(pgp[hDbMasterList], nullptr);
    char dir[] = "/tmp/draftopsXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    m_dir = dir;
    mgr = MakeCmdMgr();
    ASSERT_NE(mgr, nullptr);
    plugin = new draftops::CDraftOps(nullptr);
    doc = NewDoc("a.vel");
    docmgr.hook = [this](MSGID id, MPPTR mp) -> void* { return OnDocMgr(id, mp); };
    canvas.hook = [this](MSGID id, MPPTR) -> void* { return id == MSG_CtlGetDoc ? doc : nullptr; };
    m_saved = {pgp[hDocMgr], pgp[hCsrDoc], pgp[hCurDoc], pgp[hCsrGDraw], pgp[hDbMasterList]};
    undo.inner = pgp[hDbMasterList];
    pgp[hDbMasterList] = &undo;
    pgp[hDocMgr] = &docmgr;
    pgp[hCsrDoc] = doc;
    pgp[hCurDoc] = doc;
    // A view of 1920 by 1080 pixels showing x -10..40 and y -20..30, so
    // that a typed pick point hits only what lies within a few hundredths.
    image = MakeMemDrawImage(1920, 1080, nullptr);
    ASSERT_NE(image, nullptr);
    draw = MakeDraw(image);
    image->ImgSetDraw(draw);
    gdraw = MakeGDraw(nullptr);
    const RECT rc{0, 0, 1919, 1079};
    MSGS_GPSetDevice sd{draw, &rc, 96, 96};
    gdraw->Msg(MSG_GPSetDevice, MpPtr(&sd));
    const GEXT3 box{{-10, -20, 0}, {40, 30, 0}, 1, {}};
    MSGS_GPStdView sv{12, 0, &box, 0, {}};
    gdraw->Msg(MSG_GPStdView, MpPtr(&sv));
    pgp[hCsrGDraw] = gdraw;
  }
  void TearDown() override {
    while (pgp[hCurCmd] && pgp[hCurCmd] != pgp[hRootCmd]) pgp[hCurCmd]->Release();
    DropAlert();
    pgp[hDocMgr] = m_saved[0];
    pgp[hCsrDoc] = m_saved[1];
    pgp[hCurDoc] = m_saved[2];
    pgp[hCsrGDraw] = m_saved[3];
    pgp[hDbMasterList] = m_saved[4];
    pgp[hCmdDoc] = nullptr;
    gdraw->Release();
    draw->Release();
    image->Release();
    mgr->Release();
    for (veldb::CVelFile* d : m_docs) {
      static_cast<IDbObject*>(d)->DbRemove();
      d->Release();
    }
    static_cast<IDbObject*>(plugin)->DbRemove();
    plugin->Release();
    draftops::Globals() = draftops::DraftOpsState{};
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  veldb::CVelFile* NewDoc(const std::string& name) {
    auto* d = new veldb::CVelFile();
    m_docs.push_back(d);
    const std::u16string path = veldb::FromUtf8(m_dir + "/" + name);
    d->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
    return d;
  }

  // The document manager: the canvas under the cursor, the current
  // document, data documents read from files, and file dialogs that the
  // test answers itself.
  void* OnDocMgr(MSGID id, MPPTR mp) {
    switch (id) {
      case MSG_DMgrGetCurCanvas:
        return &canvas;
      case MSG_DMgrGetCurDoc:
        return doc;
      case MSG_DMgrLoadDoc: {
        ++loads;
        auto* d = new veldb::CVelFile();
        if (!d->Msg(MSG_DocFileLoad, mp)) {
          static_cast<IDbObject*>(d)->DbRemove();
          d->Release();
          return nullptr;
        }
        return static_cast<IMObject*>(d);
      }
      case MSG_DMgrFileDlg: {
        const auto* r = reinterpret_cast<const MSGS_DMgrFileDlg*>(mp);
        dialogPath = r->initPath ? r->initPath : u"";
        dialogBuffer = r->path;
        return nullptr;
      }
      default:
        return nullptr;
    }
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
  // The command that the running request answers to.
  IMObject* Asker() const {
    auto* cur = dynamic_cast<CCmd*>(pgp[hCurCmd]);
    if (!cur || cur->CmdType() != CMDTYPE_REQUEST) return pgp[hCurCmd];
    return cur->Asker();
  }

  // Keys with "{n}" replaced by the object id of the n-th entity given.
  static std::u16string WithIds(std::u16string keys, const std::vector<IMObject*>& ents) {
    for (size_t i = 0; i < ents.size(); ++i) {
      const std::u16string mark = u"{" + veldb::FromUtf8(std::to_string(i)) + u"}";
      const uint32_t id = ents[i] ? AsU32(ents[i]->Msg(MSG_DbId, 0)) : 0;
      for (size_t at; (at = keys.find(mark)) != std::u16string::npos;)
        keys.replace(at, mark.size(), veldb::FromUtf8(std::to_string(id)));
    }
    return keys;
  }

  // A committed entity of the document, its fields set by name.
  IMObject* Add(uint32_t code, std::initializer_list<std::pair<const char16_t*, GPOINT2D>> pts,
                double radius = -1, veldb::CVelFile* in = nullptr) {
    veldb::CVelFile* d = in ? in : doc;
    MSGS_DocFileMakeEntity r{static_cast<int32_t>(code), nullptr};
    auto* e = static_cast<IMObject*>(static_cast<IMObject*>(d)->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
    EXPECT_NE(e, nullptr);
    if (!e) return nullptr;
    auto* md = GPObj<IMetadata>(hMetadata);
    for (const auto& [name, p] : pts)
      EXPECT_TRUE(md->MDMObjSetData(e, name, const_cast<GPOINT2D*>(&p), ENTDATA_GPOINT2D));
    if (radius >= 0) {
      EXPECT_TRUE(md->MDMObjSetData(e, u"radius", &radius, ENTDATA_DBL) ||
                  md->MDMObjSetData(e, u"radius", &radius, ENTDATA_DIST));
    }
    e->Msg(MSG_DbSetTemp, MpBool(false));
    static_cast<IMObject*>(d)->Msg(MSG_DocFileAssignId, MpPtr(e));
    return e;
  }
  IMObject* Line(double x1, double y1, double x2, double y2) {
    return Add(veldb::kClassLine2, {{u"p1", {x1, y1}}, {u"p2", {x2, y2}}});
  }
  IMObject* Circle(double cx, double cy, double r) {
    return Add(veldb::kClassCir2, {{u"center", {cx, cy}}}, r);
  }

  // The drawing's entities, sheets opened, in list order; temporary and
  // erased ones left out.
  std::vector<Ent> Entities(veldb::CVelFile* d = nullptr) const {
    std::vector<Ent> out;
    Walk((d ? d : doc)->Entities(), &out, false);
    return out;
  }
  static void Walk(IDbObject* list, std::vector<Ent>* out, bool inner) {
    if (!list) return;
    IDbObject* end = list->DbSLEnd();
    for (IDbObject* o = list->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
      if (AsBool(o->Msg(MSG_DbIsTemp, 0)) || o->DbIsErased()) continue;
      if (o->DbAskIsSheet()) {
        Walk(o, out, inner);
        continue;
      }
      out->push_back({AsU32(o->Msg(MSG_DbOType, 0)), o});
      // With inner set, the contents of groups follow each group.
      if (inner && o->DbHasSL()) Walk(o, out, inner);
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
  static double D(IMObject* e, const char16_t* n, int32_t type = ENTDATA_DIST) {
    return Get<double>(e, n, type);
  }

  // The lines of the drawing as "x1,y1-x2,y2" in list order, rounded to
  // six significant digits.
  std::vector<std::string> Lines(bool inGroups = false) const {
    std::vector<std::string> out;
    std::vector<Ent> ents;
    Walk(doc->Entities(), &ents, inGroups);
    for (const Ent& e : ents)
      if (e.code == veldb::kClassLine2) out.push_back(Pt(P2(e.obj, u"p1")) + "-" + Pt(P2(e.obj, u"p2")));
    return out;
  }
  static std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", std::fabs(v) < 5e-10 ? 0.0 : v);
    return b;
  }
  static std::string Pt(const GPOINT2D& p) { return Num(p.x) + "," + Num(p.y); }

  // Saves the drawing and answers what the outside python3 reader finds in
  // it: one line per entity record, its type and the fields the script
  // prints.
  std::string Saved(const std::string& fields) {
    const std::string path = m_dir + "/saved.vmdwg";
    if (!doc->SaveAs(veldb::FromUtf8(path).c_str())) return "not saved: " + veldb::ToUtf8(doc->LastAlert());
    const std::string script = "import sys\nsys.path.insert(0, '" + std::string(VELMORA_SOURCE_DIR) +
                               "/plugins/veldb/tests/peer')\nimport velfile, velbodies\n"
                               "d = velfile.read_file('" +
                               path + "')\n" + kPeerWalk + fields;
    std::string out, err;
    if (!vtest::RunPython(script, "", &out, &err, "the saved drawing is read by the outside python3 reader"))
      return "python3 failed: " + err;
    return out;
  }
  static constexpr const char* kPeerWalk = R"(
def num(v):
    v = 0.0 if abs(v) < 5e-10 else v
    return '%.6g' % v
def val(v):
    return ','.join(num(x) for x in v) if isinstance(v, (list, tuple)) else num(v)
def entities(recs, out):
    for r in recs:
        if 'header' in r and r['type'] != 36:
            out.append(r)
        entities(r['children'], out)
    return out
def show(names):
    for r in entities(d['records'], []):
        try:
            f = velbodies.decode(r['type'], d['header']['version'], bytes.fromhex(r['body']))
        except NotImplementedError:
            continue
        print(r['type'], ' '.join(n + '=' + val(f[n]) for n in names.get(r['type'], []) if n in f))
)";

  IMObject* mgr = nullptr;
  draftops::CDraftOps* plugin = nullptr;
  veldb::CVelFile* doc = nullptr;
  Hook docmgr, canvas;
  UndoRelay undo;
  IBkImage* image = nullptr;
  IDraw* draw = nullptr;
  IGeoProc* gdraw = nullptr;
  std::u16string dialogPath;
  char16_t* dialogBuffer = nullptr;
  int loads = 0;
  std::string m_dir;
  std::vector<veldb::CVelFile*> m_docs;
  std::vector<IMObject*> m_saved;
};

inline void ExpectPt(const GPOINT2D& p, double x, double y, double tol = 1e-9) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
}

}  // namespace optest
