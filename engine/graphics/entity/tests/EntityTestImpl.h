// Shared pieces of the entity tests: the core system, an object that
// records what it is sent, a small stand-in drawing document with an object
// index, and a plain entity class.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tarne.h"
#include "tarne/Attributes.h"
#include "tarne/DbEntity.h"
#include "tarne/GetInfo.h"
#include "tarne/TrustGate.h"

namespace enttest {

struct Sent {
  MSGID id;
  MPPTR arg;
};

// Records every message of the thread that made it; answers from a small
// table. A stand-in in the window manager's slot also hears the main
// queue's wake-up from the timer thread, which it leaves alone.
class Recorder : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (std::this_thread::get_id() != owner) return nullptr;
    log.push_back({idMsg, mp});
    if (hook) hook(idMsg, mp);
    if (idMsg == MSG_ScriptRunText && mp) texts.emplace_back(reinterpret_cast<const char16_t*>(mp));
    if (idMsg == MSG_WMgrShellOpen && mp) texts.emplace_back(reinterpret_cast<const char16_t*>(mp));
    if (idMsg == MSG_SysRunProcess && mp) {
      const auto* r = reinterpret_cast<const MSGS_SysRunProcess*>(mp);
      texts.emplace_back(std::u16string(r->program) + u"|" + (r->args ? r->args : u""));
    }
    for (const auto& a : answers)
      if (a.id == idMsg) return reinterpret_cast<void*>(a.arg);
    return nullptr;
  }
  void Release() override {}
  size_t Count(MSGID id) const {
    size_t n = 0;
    for (const Sent& s : log) n += s.id == id;
    return n;
  }
  void Answer(MSGID id, MPPTR v) { answers.push_back({id, v}); }
  std::vector<Sent> log;
  std::vector<Sent> answers;
  std::vector<std::u16string> texts;
  std::function<void(MSGID, MPPTR)> hook;  // sees records while they live
  const std::thread::id owner = std::this_thread::get_id();
};

// The drawing document as the entity framework sees it: an object index by
// id, a loading flag, a path, and a record of what it was asked.
class TestDoc : public Recorder {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_IdxGet) {
      auto it = index.find(static_cast<uint32_t>(mp));
      Recorder::Msg(idMsg, mp);
      return it == index.end() ? nullptr : it->second;
    }
    if (idMsg == MSG_IdxReplace && mp) {
      const auto* r = reinterpret_cast<const MSGS_IdxSet*>(mp);
      index[r->slot] = static_cast<IMObject*>(r->object);
    }
    if (idMsg == MSG_DocFileIsLoading) return RtnBool(loading);  // the loading flag
    if (idMsg == MSG_DocFileGetPath) return const_cast<char16_t*>(path.c_str());
    return Recorder::Msg(idMsg, mp);
  }
  void Add(IMObject* o, uint32_t id) {
    o->Msg(MSG_DbSetId, MpU32(id));
    index[id] = o;
  }
  std::map<uint32_t, IMObject*> index;
  bool loading = false;
  std::u16string path = u"/tmp/drawing.vmdwg";
};

// A plain drawing entity: object type 0x60001, an optional fill record and
// link points, and a count of the changes it heard.
class TestEnt : public CDbEntity {
 public:
  TestEnt(TestDoc* doc, IMObject* parent)
      : CDbEntity(reinterpret_cast<IDocFile*>(static_cast<IMObject*>(doc)), AsEntity(parent)) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(0x60001);
      case MSG_FSGetFillAttr:
        return hasFill ? &fill : nullptr;
      case MSG_EntCanDropRcv:
        return RtnBool(takesDrops);
      case MSG_EntGetLinkPt: {
        const auto* r = MPARMPTR(const MSGS_EntGetPt*);
        if (r->index < 0 || r->index >= static_cast<int32_t>(links.size())) return nullptr;
        *r->out = links[static_cast<size_t>(r->index)];
        return RtnBool(true);
      }
      case MSG_EntDataChanged:
        ++changes;
        break;
      case MSG_EntGetInfo: {
        const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
        if (r->code == EGI_ORG_PT) {
          *static_cast<GPOINT3D*>(r->output) = origin;
          return RtnBool(true);
        }
        break;
      }
      case MSG_EntCopy: {
        const auto* r = MPARMPTR(const MSGS_EntCopy*);
        auto* c = new TestEnt(doc, r && r->parent ? static_cast<IMObject*>(r->parent) : m_pParent);
        return static_cast<IMObject*>(c);
      }
    }
    return CDbEntity::Msg(idMsg, mp);
  }
  IMObject* Obj() { return this; }
  ENTPROPS& Props() { return m_props; }
  TestDoc* doc = reinterpret_cast<TestDoc*>(m_pDoc);
  bool hasFill = false;
  bool takesDrops = false;
  GFILLREC fill{7, 0x112233, 0};
  std::vector<GPOINT3D> links;
  GPOINT3D origin{};
  int changes = 0;
};

// The core system (services, master list, metadata) for one test.
class EntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    ASSERT_NE(InitConApp(), nullptr);
    TrustGateReset();
    root = new TestEnt(&doc, nullptr);
  }
  void TearDown() override {
    TrustGateSetAsker(nullptr);
    TrustGateReset();
    for (auto it = swapped.rbegin(); it != swapped.rend(); ++it) pgp[it->first] = it->second;
    root->Release();
    if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
  // A stand-in in a slot for the test.
  void Put(uint32_t slot, IMObject* o) {
    swapped.emplace_back(slot, pgp[slot]);
    pgp[slot] = o;
  }
  TestEnt* Make(IMObject* parent = nullptr, uint32_t id = 0) {
    auto* e = new TestEnt(&doc, parent ? parent : root);  // the parent's list holds it
    if (id) doc.Add(e, id);
    return e;
  }

  TestDoc doc;
  TestEnt* root = nullptr;
  std::vector<std::pair<uint32_t, IMObject*>> swapped;
};

}  // namespace enttest
