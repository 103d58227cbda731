// Stand-in entities for the editing commands' tests: each has a position
// that transforms move, its flags, and copies made in one world that also
// plays the master list, so that the tests can undo what a command did; and
// the fixture that puts the world in the master list's slot.
#pragma once

#include <memory>
#include <vector>

#include "commands/tests/CmdTestImpl.h"
#include "tarnc/MsgSend.h"

namespace cmdtest {

struct EditWorld;

class PosEnt : public IEntity {
 public:
  PosEnt(EditWorld* w, uint32_t id, GPOINT3D at) : world(w), id(id), at(at) {}
  void* Msg(MSGDISPATCH) override;
  void Release() override { ++released; }
  void AddRef() override {}
  EditWorld* world;
  uint32_t id;
  GPOINT3D at;
  bool selected = false, erased = false, temp = false, visref = false, readOnly = false;
  int released = 0, transforms = 0, drawn = 0;
  PosEnt* source = nullptr;  // what it is a copy of
  PosEnt* sub = nullptr;     // one object in its sub-list
  bool replacing = false;    // took the source's place and id
  IMObject* doc = nullptr;
};

// The world keeps the entities and a log of what undo steps hold, as the
// master list keeps them: an erasure with undo is taken back by unerasing,
// a new entity by erasing it; a flag set without undo is not in the log.
struct EditWorld : IDbMasterList {
  std::vector<std::unique_ptr<PosEnt>> ents;
  struct Undo {
    PosEnt* ent;
    bool erase;  // the erased flag that a rollback sets
  };
  std::vector<Undo> undo;
  std::vector<size_t> marks;
  int rollbacks = 0;
  uint32_t nextId = 1000;
  IMObject* doc = nullptr;

  PosEnt* Make(uint32_t id, GPOINT3D at = {}) {
    ents.push_back(std::make_unique<PosEnt>(this, id, at));
    ents.back()->doc = doc;
    return ents.back().get();
  }
  // Back to an empty world with no undo steps.
  void Clear() {
    ents.clear();
    undo.clear();
    marks.clear();
    rollbacks = 0;
  }
  // Whether an undo step holds the entity's erasure.
  bool ErasedWithUndo(const PosEnt* e) const {
    for (const Undo& u : undo)
      if (u.ent == e && !u.erase) return true;
    return false;
  }
  // The entities that are shown: not erased and not a dropped copy.
  std::vector<PosEnt*> Shown() {
    std::vector<PosEnt*> v;
    for (auto& e : ents)
      if (!e->erased && e->released == 0) v.push_back(e.get());
    return v;
  }
  void* Msg(MSGDISPATCH) override {
    Log().push_back({this, idMsg, mp});
    if (idMsg == MSG_DbMLMarkUndo) marks.push_back(undo.size());
    if (idMsg == MSG_DbMLRollbackUndo && !marks.empty()) {
      ++rollbacks;
      const size_t to = marks.back();
      marks.pop_back();
      while (undo.size() > to) {
        undo.back().ent->erased = undo.back().erase;
        undo.pop_back();
      }
    }
    return nullptr;
  }
  void Release() override {}
};

inline void* PosEnt::Msg(MSGDISPATCH) {
  Log().push_back({this, idMsg, mp});
  switch (idMsg) {
    case MSG_DbSetSelected:
      selected = MPARMBOOL;
      return nullptr;
    case MSG_DbIsSelected:
      return RtnBool(selected);
    case MSG_DbSetVisRef:
      visref = MPARMBOOL;
      return nullptr;
    case MSG_DbSendAll: {
      const auto* r = MPARMPTR(const MSGS_DbSendMsg*);
      if (sub) sub->Msg(r->msg, reinterpret_cast<MPPTR>(r->arg));
      return nullptr;
    }
    case MSG_DbSetErased:
      erased = MPARMBOOL;
      return nullptr;
    case MSG_DbErase:
      if (MPARMBOOL) world->undo.push_back({this, false});
      erased = MPARMBOOL;
      return nullptr;
    case MSG_DbIsErased:
      return RtnBool(erased);
    case MSG_DbSetTemp:
      temp = MPARMBOOL;
      return nullptr;
    case MSG_DbSetId:
      id = static_cast<uint32_t>(mp);
      return nullptr;
    case MSG_EntGetId:
    case MSG_DbId:
      return RtnU32(id);
    case MSG_EntGetDoc:
      return doc;
    case MSG_EntIsReadOnly:
      return RtnBool(readOnly);
    case MSG_EntSetReadOnly:
      readOnly = MPARMBOOL;
      return nullptr;
    case MSG_DbDropSend:
      return MsgTo(MPARMPTR(IMObject*), MSG_DbDropRcv, MpPtr(static_cast<IMObject*>(this)));
    case MSG_EntDraw:
      ++drawn;
      return nullptr;
    case MSG_EntTransform:
      ++transforms;
      TFormP3(MPARMPTR(const TMATD*), &at);
      return nullptr;
    case MSG_EntCopy: {
      const auto* r = MPARMPTR(const MSGS_EntCopy*);
      const bool replace = r && r->eraseSource;
      PosEnt* c = world->Make(replace ? id : world->nextId++, at);
      c->source = this;
      c->replacing = replace;
      c->readOnly = readOnly;
      // A new entity stands in the drawing from now on: an undo takes it away.
      c->erased = true;
      world->undo.push_back({c, true});
      c->erased = false;
      if (replace) Msg(MSG_DbErase, 1);
      return static_cast<IMObject*>(c);
    }
  }
  return nullptr;
}

// A command fixture over the world: it is the master list, its entities
// belong to the document, and the window manager's slot is filled.
class EditFixture : public CmdFixture {
 protected:
  void SetUp() override {
    CmdFixture::SetUp();
    world.doc = &doc;
    pgp[hDbMasterList] = &world;
    pgp[hWinMgr] = &wm;
  }
  bool AtRoot() const { return pgp[hCurCmd] == static_cast<IMObject*>(root); }

  EditWorld world;
  Recorder wm;
  DocRecorder doc;
};

}  // namespace cmdtest
