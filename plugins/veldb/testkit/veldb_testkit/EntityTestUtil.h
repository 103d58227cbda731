// A small stand-in drawing document for the entity tests: an object index
// by id, the id counter, the current attributes and fill, the background
// and the style ids the entities ask for, entity creation by class code,
// and a record of what it was sent. Also a processor stand-in that records
// the geometry it receives, and the python3 body peer.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "PythonPeer.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "entities/VelHelpersImpl.h"
#include "tarnc/Index.h"
#include "tarne.h"

namespace enttest {

using namespace veldb;

struct Sent {
  MSGID id;
  MPPTR arg;
};

// Records every message it is sent and answers from a small table.
class Recorder : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    log.push_back({idMsg, mp});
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
  MPPTR Last(MSGID id) const {
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      if (it->id == id) return it->arg;
    return 0;
  }
  void Answer(MSGID id, MPPTR v) { answers.push_back({id, v}); }
  std::vector<Sent> log;
  std::vector<Sent> answers;
};

class TestDoc : public Recorder {
 public:
  void* Msg(MSGDISPATCH) override {
    // The object cache's block goes to the cache a test gives the document.
    if (cache && (idMsg & MSGC_MASK) == MSGC_OC) return cache->Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_IdxGet: {
        auto it = index.find(static_cast<uint32_t>(mp));
        return it == index.end() ? nullptr : it->second;
      }
      case MSG_IdxSet:
      case MSG_IdxAdd:
      case MSG_IdxReplace: {
        const auto* r = reinterpret_cast<const MSGS_IdxSet*>(mp);
        const bool taken = index.count(r->slot) && index[r->slot];
        Recorder::Msg(idMsg, mp);
        if (idMsg == MSG_IdxAdd && taken) return nullptr;
        if (idMsg == MSG_IdxReplace && !taken) return nullptr;
        if (r->object)
          index[r->slot] = static_cast<IMObject*>(r->object);
        else
          index.erase(r->slot);
        return RtnBool(true);
      }
      case MSG_IdxSendMsg: {
        const auto* r = reinterpret_cast<const MSGS_IdxSendMsg*>(mp);
        auto it = index.find(r->slot);
        return it == index.end() ? nullptr : it->second->Msg(r->msg, MpPtr(r->arg));
      }
      case MSG_HdrGetCurAttrs:
        *reinterpret_cast<ENTPROPS*>(mp) = cur;
        return nullptr;
      case MSG_EntGetColor:
        Recorder::Msg(idMsg, mp);
        return mp == 3 ? RtnU32(textColour) : nullptr;
      case MSG_FSGetFillAttr:
        return &curFill;
      case MSG_DocFileAssignId: {
        auto* o = reinterpret_cast<IMObject*>(mp);
        o->Msg(MSG_DbSetId, MpU32(++counter));
        index[counter] = o;
        return RtnU32(counter);
      }
      case MSG_DocFileRaiseIdCounter:
        if (mp > counter) counter = static_cast<uint32_t>(mp);
        return RtnU32(counter);
      case MSG_DocFileGetBkColor:
        return RtnU32(background);
      case MSG_FSGetNoFillId:
        return RtnU32(noFillId);
      case MSG_FSGetSolidId:
        return RtnU32(solidId);
      case MSG_DocFileMakeEntity: {
        const auto* r = reinterpret_cast<const MSGS_DocFileMakeEntity*>(mp);
        Recorder::Msg(idMsg, mp);
        return VelMakeEntity(r->classCode, reinterpret_cast<IDocFile*>(static_cast<IMObject*>(this)),
                             AsEntity(r->parent ? r->parent : root));
      }
    }
    return Recorder::Msg(idMsg, mp);
  }
  IDocFile* Doc() { return reinterpret_cast<IDocFile*>(static_cast<IMObject*>(this)); }

  std::map<uint32_t, IMObject*> index;
  uint32_t counter = 100;
  ENTPROPS cur{2, 0xFFFF0000, 0, 3, 0};
  uint32_t textColour = 0xFF0000FF;
  GFILLREC curFill{9, 0xFF00FF00, 0};
  uint32_t background = 0xFFFFFFFF;
  uint32_t noFillId = 5;
  uint32_t solidId = 6;
  IMObject* root = nullptr;
  IMObject* cache = nullptr;
};

// The frame's protected helpers, for the tests.
struct CVelEntityTestAccess : CVelEntity {
  using CVelEntity::SetByName;
};

// The root of a test's entities: a plain database object of the document.
class RootEnt : public CVelEntity {
 public:
  using CVelEntity::CVelEntity;
};

class EntTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    ASSERT_NE(InitConApp(), nullptr);
    root = new RootEnt(doc.Doc(), nullptr);
    doc.root = root;
  }
  void TearDown() override {
    for (auto it = swapped.rbegin(); it != swapped.rend(); ++it) pgp[it->first] = it->second;
    root->Release();
    if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
  void Put(uint32_t slot, IMObject* o) {
    swapped.emplace_back(slot, pgp[slot]);
    pgp[slot] = o;
  }
  template <class T = CVelEntity>
  T* Make(uint32_t code) {
    return static_cast<T*>(VelMakeEntity(code, doc.Doc(), root->Ent()));
  }
  // The body of a record written for a version (the bytes after the common
  // header and fill record).
  static std::vector<uint8_t> Record(CVelEntity* e, uint32_t version) {
    std::vector<uint8_t> out;
    RecWriter w(&out);
    e->WriteRecord(w, version, DefaultRecCtx());
    return out;
  }
  static std::vector<uint8_t> Body(CVelEntity* e, uint32_t version) {
    std::vector<uint8_t> rec = Record(e, version);
    const size_t frame = e->FrameSize(version);
    return std::vector<uint8_t>(rec.begin() + static_cast<ptrdiff_t>(frame), rec.end());
  }

  // The bodies of the entities, each under its record type, written for
  // each version in turn, as PeerDecode takes them.
  static std::vector<std::tuple<uint32_t, uint32_t, std::vector<uint8_t>>> Bodies(
      std::initializer_list<std::pair<uint32_t, CVelEntity*>> ents,
      std::initializer_list<uint32_t> versions) {
    std::vector<std::tuple<uint32_t, uint32_t, std::vector<uint8_t>>> out;
    for (uint32_t v : versions)
      for (const auto& [type, e] : ents) out.emplace_back(type, v, Body(e, v));
    return out;
  }

  TestDoc doc;
  CVelEntity* root = nullptr;
  std::vector<std::pair<uint32_t, IMObject*>> swapped;
};

// The names of an entity's top-level attribute fields as the metadata
// service lists them, separated by spaces; "(no field list)" without one.
inline std::string TopFieldNames(IMObject* svc, CVelEntity* e) {
  MSGS_MDMGetFields q{e, 0, 0, 0, 0};
  MRef<IArray> fields(static_cast<IArray*>(svc->Msg(MSG_MDMGetFields, MpPtr(&q))));
  if (!fields) return "(no field list)";
  std::string names;
  const auto* f = static_cast<const MDFIELD*>(fields->ArData());
  for (uint32_t i = 0; i < fields->ArCount(); ++i) {
    if (f[i].depth != 0) continue;
    if (!names.empty()) names += ' ';
    for (const char16_t* p = f[i].name; *p; ++p) names += static_cast<char>(*p);
  }
  return names;
}

// The oldest record front (28 bytes: length, type, then zeros) before a body.
inline std::vector<uint8_t> OldestRecord(uint8_t type, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  w.Put32(static_cast<uint32_t>(28 + body.size()));
  w.Put8(type);
  w.PutZeros(23);
  w.PutBytes(body.data(), body.size());
  return out;
}

// Runs velbodies.decode on each (record type, version, body) and answers
// its JSON, one line each ("ERR ..." for a body it refuses).
inline std::string PeerDecode(const std::vector<std::tuple<uint32_t, uint32_t, std::vector<uint8_t>>>& bodies,
                              std::string* err) {
  std::string script =
      "import sys, json\nsys.path.insert(0, '" + std::string(VELMORA_SOURCE_DIR) +
      "/plugins/veldb/tests/peer')\nimport velbodies\n"
      "for line in sys.stdin:\n"
      "    t, v, hexb = line.split()\n"
      "    try:\n"
      "        f = velbodies.decode(int(t), int(v), bytes.fromhex(hexb if hexb != '-' else ''),"
      " file_numbering=False, exact=True)\n"
      "        print(json.dumps(f, sort_keys=True))\n"
      "    except velbodies.BodyError as e:\n"
      "        print('ERR', e)\n";
  std::string input;
  static const char* hx = "0123456789abcdef";
  for (const auto& [t, v, b] : bodies) {
    input += std::to_string(t) + " " + std::to_string(v) + " ";
    if (b.empty()) input += "-";
    for (uint8_t c : b) {
      input += hx[c >> 4];
      input += hx[c & 15];
    }
    input += "\n";
  }
  std::string out;
  if (!vtest::RunPython(script, input, &out, err, "record bodies are judged by the outside python3 reader"))
    return {};
  return out;
}

// Runs a python3 script with numpy; false with err when it fails.
inline bool RunNumpy(const std::string& script, const std::string& input, std::string* out,
                     std::string* err) {
  return vtest::RunPython("import numpy as np\n" + script, input, out, err,
                          "geometry answers are judged by numpy (python3-numpy)");
}

// A renderer drawing into a memory image of w x h pixels that shows the
// world box from low to high; the pixels are read back bottom row first.
class PixelView {
 public:
  PixelView(int32_t w, int32_t h, const GEXT3& world) {
    m_img = MakeMemDrawImage(static_cast<uint32_t>(w), static_cast<uint32_t>(h), nullptr);
    m_draw = m_img ? MakeDraw(m_img) : nullptr;
    if (m_draw) m_img->ImgSetDraw(m_draw);
    gd = MakeGDraw(nullptr);
    const RECT rc{0, 0, w - 1, h - 1};
    MSGS_GPSetDevice sd{m_draw, &rc, 96, 96};
    gd->Msg(MSG_GPSetDevice, MpPtr(&sd));
    MSGS_GPStdView sv{12, 0, &world, 0, {}};
    gd->Msg(MSG_GPStdView, MpPtr(&sv));
  }
  ~PixelView() {
    if (gd) gd->Release();
    if (m_img) m_img->ImgSetDraw(nullptr);
    if (m_draw) m_draw->Release();
    if (m_img) m_img->Release();
  }
  PixelView(const PixelView&) = delete;
  PixelView& operator=(const PixelView&) = delete;
  std::vector<uint32_t> Pixels() const {
    IMGRASTER* r = m_img ? m_img->ImgGetRaster() : nullptr;
    return r ? std::vector<uint32_t>(r->pixels, r->end) : std::vector<uint32_t>();
  }

  IGeoProc* gd = nullptr;

 private:
  IBkImage* m_img = nullptr;
  IDraw* m_draw = nullptr;
};

}  // namespace enttest
