// The layer commands typed through the real command manager over a
// document that keeps a small layer table: which layers each command shows
// or hides, the current layer never hidden, and entities moved or copied to
// a layer with an undo that brings them back as they were.
#include <map>
#include <memory>
#include <vector>

#include "commands/iface/IfaceImpl.h"
#include "commands/tests/ScriptRunImpl.h"
#include "tarne/DbEntity.h"
#include "tarne/Dialogs.h"

namespace iface_layer_test {

using namespace cmdtest;

namespace {

// The fixture's document hook answers these message numbers, which the commands use to reach the
// layer table. kLayerVisit goes the other way: the hook sends it to the enumerator it was handed,
// once per layer. kLayerGetRec arrives wrapped in MSG_IdxSendMsg, with the layer id as the slot.
enum : MSGID {
  kLayerEnum = 13574,
  kLayerVisit = 13575,
  kLayerGetCurId = 13577,
  kLayerSetCurId = 13578,
  kLayerGetRec = 13579,
  kLayerFindByName = 13584,
};

// An entity with a property record; a copy is a new entity, and an undo
// step takes new entities away and brings erased ones back.
struct LayerWorld;
class LayerEnt : public IEntity {
 public:
  LayerEnt(LayerWorld* w, uint32_t id, uint32_t layer) : world(w), id(id) { props.layer = layer; }
  void* Msg(MSGDISPATCH) override;
  // Reference counting does nothing here, because LayerWorld::ents owns the entity until the list
  // is cleared.
  void Release() override {}
  void AddRef() override {}
  LayerWorld* world;
  uint32_t id;
  ENTPROPS props{};
  bool erased = false, selected = true;
};

// Sits in the hDbMasterList slot and plays the undo store. A move of entity 1 pushes {copy, true}
// and then {original, false}; a rollback pops them from the back, so the original is live again
// and the copy counts as erased. A rollback deletes nothing, so pointers the test holds stay
// valid.
struct LayerWorld : IDbMasterList {
  std::vector<std::unique_ptr<LayerEnt>> ents;
  std::vector<std::pair<LayerEnt*, bool>> undo;  // the erased flag a rollback sets
  std::vector<size_t> marks;
  uint32_t nextId = 100;
  LayerEnt* Make(uint32_t id, uint32_t layer) {
    // The vector may grow while an entity is still handling MSG_EntCopy; the unique_ptr keeps that
    // entity at its address.
    ents.push_back(std::make_unique<LayerEnt>(this, id, layer));
    return ents.back().get();
  }
  // Live entities come in the order they were made, so copies stand after their originals.
  std::vector<std::pair<uint32_t, uint32_t>> Shown() const {  // id, layer
    std::vector<std::pair<uint32_t, uint32_t>> v;
    for (const auto& e : ents)
      if (!e->erased) v.emplace_back(e->id, e->props.layer);
    return v;
  }
  void* Msg(MSGDISPATCH) override {
    // A mark is the length of the undo list at that moment. A rollback unwinds to the latest mark
    // and drops it; with no mark set it changes nothing.
    if (idMsg == MSG_DbMLMarkUndo) marks.push_back(undo.size());
    if (idMsg == MSG_DbMLRollbackUndo && !marks.empty()) {
      for (size_t to = marks.back(); undo.size() > to; undo.pop_back())
        undo.back().first->erased = undo.back().second;
      marks.pop_back();
    }
    return nullptr;
  }
  void Release() override {}
};

void* LayerEnt::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntGetProps:
      return &props;
    case MSG_DbSetSelected:
      selected = MPARMBOOL;
      return nullptr;
    case MSG_DbIsErased:
      return RtnBool(erased);
    case MSG_DbId:
      return RtnU32(id);
    case MSG_EntIsVisible:
      return RtnBool(!erased);
    case MSG_DbIsSelected:
      return RtnBool(selected);
    case MSG_EntGetDoc:
      return nullptr;
    // With eraseSource the copy takes over the id and the source is flagged erased, so entity 1 is
    // still entity 1 after a move. Without it the copy gets the next free id, from 100 up, and the
    // source stays live.
    case MSG_EntCopy: {
      const bool replace = MPARMPTR(const MSGS_EntCopy*)->eraseSource != 0;
      LayerEnt* c = world->Make(replace ? id : world->nextId++, props.layer);
      // The copy starts with the source's whole property record, its layer included; the target
      // layer has to be set on the copy afterwards.
      c->props = props;
      world->undo.push_back({c, true});
      if (replace) {
        world->undo.push_back({this, false});
        erased = true;
      }
      // The result travels as a void pointer, so it is cast to the IMObject base first, whose
      // address need not be that of the LayerEnt.
      return static_cast<IMObject*>(c);
    }
  }
  return nullptr;
}

// Walks a list taken when it was made, so copies added to the world during the walk are not
// visited. The end is told by a null pointer, and Release deletes the object, which must therefore
// come from new.
class ListEnum : public IDbEnumObj {
 public:
  explicit ListEnum(std::vector<IDbObject*> v) : items(std::move(v)) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbEnumNext) return pos < items.size() ? items[pos++] : nullptr;
    return nullptr;
  }
  void Release() override { delete this; }
  std::vector<IDbObject*> items;
  size_t pos = 0;
};

class LayerCmdTest : public ScriptFixture {
 protected:
  LayerCmdTest() : ScriptFixture("velmora-layer") {}
  void SetUp() override {
    ScriptFixture::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be checked here before going on.
    if (HasFatalFailure()) return;
    pgp[hDbMasterList] = &world;
    canvas.Answer(MSG_CtlGetDoc, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&doc)));
    docmgr.Answer(MSG_DMgrGetCurCanvas, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&canvas)));
    docmgr.Answer(MSG_DMgrGetCurDoc, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&doc)));
    // Plays the document: the layer messages work on the maps below, and a message without a case
    // gets null.
    doc.hook = [this](MSGID id, MPPTR mp) -> void* {
      switch (id) {
        case kLayerGetCurId:
          return RtnU32(cur);
        case kLayerSetCurId:
          cur = static_cast<uint32_t>(mp);
          // Making a layer current also shows it, which keeps the current layer from being hidden.
          // The count check stops operator[] from adding a record for an unknown id.
          if (layers.count(cur)) layers[cur].hidden = 0;
          return nullptr;
        case kLayerEnum:
          // The visitor gets the address of the stored record, so a hidden flag it changes is
          // changed in the table itself.
          for (auto& [lid, rec] : layers) reinterpret_cast<IMObject*>(mp)->Msg(kLayerVisit, MpPtr(&rec));
          return nullptr;
        case kLayerFindByName:
          for (auto& [lid, name] : names)
            if (name == reinterpret_cast<const char16_t*>(mp)) return RtnU32(lid);
          return nullptr;
        case MSG_DocFileGetEnum: {  // the document's entities
          std::vector<IDbObject*> v;
          for (auto& e : world.ents)
            if (!e->erased) v.push_back(e.get());
          return static_cast<IDbEnumObj*>(new ListEnum(std::move(v)));
        }
        case MSG_IdxSendMsg: {
          const auto* q = reinterpret_cast<const MSGS_IdxSendMsg*>(mp);
          if (q->msg == kLayerGetRec && layers.count(q->slot)) return &layers[q->slot];
          return nullptr;
        }
      }
      return nullptr;
    };
  }
  void TearDown() override {
    // The world dies with the fixture, so the slot must not keep pointing at it.
    pgp[hDbMasterList] = nullptr;
    ScriptFixture::TearDown();
  }
  // Layers 5 to 9 with their names; 5 is current, 6 hidden.
  void Reset(bool toolLayers) {
    names = {{5, u"Walls"}, {6, u"Doors"}, {7, u"Notes"}};
    if (toolLayers) names.insert({{8, u"Tools"}, {9, u"Standard"}});
    // Emptying the table drops the hidden flags a former case left; operator[] then makes fresh,
    // zeroed records.
    layers.clear();
    for (auto& [lid, name] : names) layers[lid].id = lid;
    layers[6].hidden = 1;
    cur = 5;
  }
  // One character per layer in rising id order, as the map is sorted: "-H-" means 5 shown, 6
  // hidden, 7 shown.
  std::u16string Hidden() {
    std::u16string h;
    for (auto& [lid, rec] : layers) h += rec.hidden ? u'H' : u'-';
    return h;
  }
  bool AtRoot() const { return pgp[hCurCmd] == pgp[hRootCmd]; }

  LayerWorld world;
  Recorder canvas;
  DocRecorder doc;
  std::map<uint32_t, std::u16string> names;
  std::map<uint32_t, LAYERREC> layers;
  uint32_t cur = 5;
};

// Each case starts from layer 5 current and 6 hidden, that is "-H-", or "-H---" with the tool
// layers. LAYER1 on Notes then gives "HH-HH", while SWLAYER on Notes leaves 8 and 9 shown and
// gives "HH---".
TEST_F(LayerCmdTest, EachCommandShowsHidesOrSelectsTheLayerItAsks) {
  const struct Case {
    const char* name;
    const char16_t* script;
    bool toolLayers;
    uint32_t cur;            // the current layer after it
    const char16_t* hidden;  // per layer 5, 6, 7 (8, 9), 'H' hidden
  } cases[] = {
      {"LAYER makes the layer current and shows it", u"LAYER;Doors;", false, 6, u"---"},
      {"SHOW", u"SHOW;Doors;", false, 5, u"---"},
      {"HIDE", u"HIDE;Notes;", false, 5, u"-HH"},
      {"HIDE of the current layer does nothing", u"HIDE;Walls;", false, 5, u"-H-"},
      {"TLAYER shows a hidden layer", u"TLAYER;Doors;", false, 5, u"---"},
      {"TLAYER hides a shown layer", u"TLAYER;Notes;", false, 5, u"-HH"},
      {"TLAYER keeps the current layer shown", u"TLAYER;Walls;", false, 5, u"-H-"},
      {"LAYER1 shows only the layer", u"LAYER1;Notes;", true, 7, u"HH-HH"},
      {"SWLAYER shows the tool layers too", u"SWLAYER;Notes;", true, 7, u"HH---"},
      {"SWLAYER without tool layers shows only the layer", u"SWLAYER;Doors;", false, 6, u"H-H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(c.toolLayers);
    // Marks from the case before would spoil the count of one below.
    world.marks.clear();
    Run(c.script);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(cur, c.cur);
    EXPECT_EQ(Hidden(), c.hidden);
    EXPECT_EQ(world.marks.size(), 1u);  // each opened its undo step
  }
}

TEST_F(LayerCmdTest, TheRequestIsPresetWithTheCurrentLayerAndABreakEndsIt) {
  Reset(false);
  IMObject* cmd = iface::StartLayerCmd(iface::LayerKind::Hide);
  // The starter returns either a command or a small result code in the same pointer; a value above
  // CMDRUN_LASTCODE is a real command.
  ASSERT_GT(reinterpret_cast<uintptr_t>(cmd), uintptr_t{CMDRUN_LASTCODE});
  EXPECT_NE(Find(&doc, kLayerGetCurId), -1);
  // Enter at the request breaks, which ends the command unchanged.
  pgp[hCurCmd]->Msg(MSG_CmdBreak, 0);
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Hidden(), u"-H-");
  // Without a document on the canvas the starters refuse.
  docmgr.answers.clear();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(iface::StartLayerCmd(iface::LayerKind::Current)),
            uintptr_t{CMDRUN_REFUSED});
}

TEST_F(LayerCmdTest, MoveAndCopyPutCopiesOnTheLayerAndUndoRestoresThem) {
  for (const bool move : {true, false}) {
    SCOPED_TRACE(move ? "MOVELAYER" : "COPYLAYER");
    Reset(false);
    // nextId is not set back between the rounds. The copies get 100 and 101 because the move round
    // before them reuses the ids of its sources.
    world.ents.clear();
    world.undo.clear();
    world.marks.clear();
    LayerEnt* a = world.Make(1, 5);
    LayerEnt* b = world.Make(2, 6);
    // The command asks the layer, then the entities.
    IMObject* cmd = iface::StartLayerCmd(move ? iface::LayerKind::Move : iface::LayerKind::Copy);
    ASSERT_GT(reinterpret_cast<uintptr_t>(cmd), uintptr_t{CMDRUN_LASTCODE});
    pgp[hCurCmd]->Msg(MSG_CmdText, MpPtr(u"Notes"));
    EXPECT_EQ(Count(&prompt, MSG_CmdMgrPrompt) > 0, true);
    // The command is ended before the entities are chosen; the copying itself is then tested by
    // calling CopyToLayer with a set built here.
    pgp[hCurCmd]->Msg(MSG_CmdAbort, 0);
    ISelSet* set = MakeSelSet(&doc);
    set->SSAdd(a);
    set->SSAdd(b);
    iface::CopyToLayer(&doc, set, 7, move);
    set->Release();
    EXPECT_TRUE(AtRoot());
    // Two undo marks stand by now, and the rollback below unwinds only to the later one, which
    // must therefore lie before the copies.
    EXPECT_EQ(world.marks.size(), 2u);
    // Entities are made selected, so a false here shows that the call took the selection off the
    // sources.
    EXPECT_FALSE(a->selected);
    EXPECT_FALSE(b->selected);
    EXPECT_NE(Find(&doc, MSG_DocFileSetChanged), -1);
    using Shown = std::vector<std::pair<uint32_t, uint32_t>>;
    if (move)
      EXPECT_EQ(world.Shown(), (Shown{{1, 7}, {2, 7}}));
    else
      EXPECT_EQ(world.Shown(), (Shown{{1, 5}, {2, 6}, {100, 7}, {101, 7}}));
    world.Msg(MSG_DbMLRollbackUndo, 0);
    EXPECT_EQ(world.Shown(), (Shown{{1, 5}, {2, 6}}));
  }
}

}  // namespace

}  // namespace iface_layer_test
