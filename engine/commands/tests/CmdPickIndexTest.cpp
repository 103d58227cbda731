// The command base's pick under the cursor goes through a pick index over
// the sheet or the drawing list: after each change to the drawing, the view
// or the sheets, it answers what the walk of the list's enumerator answers
// (the last visible, unskipped object hit), and it builds its boxes again
// only when a list or the sheets changed, never for a new view.
#include <functional>
#include <string>

#include "commands/CmdPickImpl.h"
#include "commands/tests/CmdTestImpl.h"
#include "graphics/render/tests/GeoProcFakes.h"

namespace cmd_pick_index_test {

using namespace cmdtest;

namespace {

// A segment entity of the entity base; a move announces its new shape.
class SegEnt : public CDbEntity {
 public:
  SegEnt(IMObject* parent, double x0, double y0, double x1, double y1)
      : CDbEntity(nullptr, AsEntity(parent)), m_seg{{x0, y0}, {x1, y1}} {}
  void* Msg(MSGDISPATCH) override {
    IDbObject* self = this;
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(0x60002);
      case MSG_EntIsVisible:
        return RtnBool(self->DbIsVisible() && !self->DbIsErased());
      case MSG_EntDraw:
        reinterpret_cast<IMObject*>(mp)->Msg(MSG_GPLine2, MpPtr(&m_seg));
        return nullptr;
      case MSG_EntTransform: {
        const auto* tm = MPARMPTR(const TMATD*);
        for (GPOINT2D* p : {&m_seg.start, &m_seg.end}) p->x += tm->m[3][0], p->y += tm->m[3][1];
        return CDbEntity::Msg(MSG_EntDataChanged, 0);
      }
    }
    return CDbEntity::Msg(idMsg, mp);
  }

 private:
  GLINE2D m_seg;
};

// A sheet: the enumerator enters it while it is shown. Showing it sends no
// message, as a sheet's flags change in the drawing's sheet table.
class SheetEnt : public CDbEntity {
 public:
  explicit SheetEnt(IMObject* parent) : CDbEntity(nullptr, AsEntity(parent)) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(0x60002);
      case MSG_DbAskIsSheet:
        return RtnBool(true);
      case MSG_DbAskSheetVis:
        return RtnBool(shown);
      case MSG_EntIsVisible:
        return RtnBool(true);
    }
    return CDbEntity::Msg(idMsg, mp);
  }
  bool shown = true;
};

// An object of the list that is not of the entity base; never hit.
class PlainEnt : public CDbObject {
 public:
  explicit PlainEnt(IMObject* parent) : CDbObject(parent, 0) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbOType) return RtnU32(0x60001);
    if (idMsg == MSG_EntIsVisible) return RtnBool(true);
    return CDbObject::Msg(idMsg, mp);
  }
};

class CmdPickIndexTest : public CmdFixture {
 protected:
  void SetUp() override {
    CmdFixture::SetUp();
    cmdpick::DropPickIndexes();
    view.oy = 1000;  // device y = 1000 - world y
    list = new CDbObject(nullptr, 0);
    shown = new SheetEnt(list);
    hidden = new SheetEnt(list);
    hidden->shown = false;
    // A lattice of short segments on the shown sheet, every fifth one long
    // across its neighbours; a few on the hidden sheet and at the top level.
    for (int i = 0; i < 100; ++i) {
      const double x = (i % 10) * 20.0, y = (i / 10) * 20.0, len = i % 5 == 0 ? 45 : 4;
      ents.push_back(new SegEnt(shown, x, y, x + len, y + (i % 3)));
    }
    for (int i = 0; i < 5; ++i) ents.push_back(new SegEnt(hidden, i * 40.0 + 2, 0, i * 40.0 + 2, 190));
    for (int i = 0; i < 5; ++i) ents.push_back(new SegEnt(list, 0, i * 40.0 + 1, 190, i * 40.0 + 1));
    doc.hook = [this](MSGID id, MPPTR) -> void* {
      if (id == MSG_DocFileGetEntList) return static_cast<IDbObject*>(list);
      if (id == MSG_DocFileGetEnum) return static_cast<IDbObject*>(list)->DbGetEnum();
      return nullptr;
    };
    pgp[hCsrGDraw] = &view;
    pgp[ppt3CsrRaw] = reinterpret_cast<IMObject*>(&raw);
    pgp[hCsrDoc] = &doc;
    cmd = root;  // the command base's pick, of the command at the bottom
  }
  void TearDown() override {
    cmdpick::DropPickIndexes();
    static_cast<IDbObject*>(list)->Release();
    CmdFixture::TearDown();
  }
  // The walk the command base made before it had an index.
  IMObject* Linear(IDbObject* from, IMObject* skip) {
    MRef<IGeoProc> pick(MakeGPick(&view, &raw));
    MRef<IDbEnumObj> en(from->DbGetEnum());
    IMObject* hit = nullptr;
    while (IDbObject* o = en->DbEnumNext()) {
      if (o == skip || !AsBool(o->Msg(MSG_EntIsVisible, 0))) continue;
      MSGS_EntHitTest r{raw, pick.get(), nullptr};
      auto* h = static_cast<IMObject*>(o->Msg(MSG_EntHitTest, MpPtr(&r)));
      if (h && h != skip) hit = h;
    }
    return hit;
  }
  // Picks over the drawing and around it, through the command path in the
  // drawing list and in the shown sheet; all agree with the walk. Answers
  // how many picks hit something.
  int PickAll(const std::string& step, IMObject* skip = nullptr) {
    int hits = 0;
    for (double y = -8; y <= 205; y += 3.5)
      for (double x = -8; x <= 215; x += 5.5) {
        raw = GPOINT3D{x, y, 0};
        MSGS_CmdHitTest r{AsEntity(skip), 0, 0};
        pgp[hCsrSheet] = nullptr;
        void* got = cmd->Msg(MSG_CmdEntOpHitTest, MpPtr(&r));
        Check(got, Linear(list, skip), step + " in the drawing", x, y);
        pgp[hCsrSheet] = shown;
        got = cmd->Msg(MSG_CmdEntOpHitTest, MpPtr(&r));
        IMObject* want = Linear(shown, skip);
        Check(got, want, step + " in the sheet", x, y);
        IMObject* sub = shown;
        cmd->DoHitTestSL(&sub, AsEntity(skip));
        Check(sub, want ? want : shown, step + " below the sheet", x, y);
        hits += got != nullptr;
      }
    return hits;
  }
  static void Check(void* got, void* want, const std::string& what, double x, double y) {
    EXPECT_EQ(got, want) << what << " at " << x << "," << y;
  }

  gptest::CFakeParent view;
  GPOINT3D raw{};
  DocRecorder doc;
  CDbObject* list = nullptr;
  SheetEnt* shown = nullptr;
  SheetEnt* hidden = nullptr;
  std::vector<SegEnt*> ents;
  TestCmd* cmd = nullptr;
};

void Move(IMObject* e, double dx, double dy) {
  TMATD tm{};
  TMIdentity(&tm);
  TMTran(&tm, dx, dy, 0);
  e->Msg(MSG_EntTransform, MpPtr(&tm));
}

TEST_F(CmdPickIndexTest, AnswersAsTheWalkAfterEveryChange) {
  SegEnt* made = nullptr;
  SheetEnt* last = nullptr;
  const struct {
    const char* step;
    std::function<void()> change;
    bool rebuilds;  // a list changed otherwise, or the sheets did
  } steps[] = {
      {"built", [] {}, true},
      {"moved onto others", [&] { Move(ents[42], 33, 27); }, false},
      {"moved back", [&] { Move(ents[42], -33, -27); }, false},
      {"created on top", [&] { made = new SegEnt(shown, 0, 95, 200, 105); }, true},
      // An erased entity keeps its place in the index, left out of picks.
      {"erased", [&] { static_cast<IDbObject*>(ents[51])->DbErase(true); }, false},
      {"erasure undone", [&] { static_cast<IDbObject*>(ents[51])->DbSetErased(false); }, false},
      {"hidden", [&] { static_cast<IDbObject*>(ents[7])->DbSetVisible(false); }, false},
      // What a command does for each entity it adds: a temporary of its own
      // made and destroyed, and the entity appended where the walk ends.
      {"a temporary made and destroyed", [&] { (new SegEnt(nullptr, 0, 0, 10, 10))->Release(); }, false},
      {"created at the end of the drawing", [&] { new SegEnt(list, 3, 150, 190, 152); }, false},
      {"a sheet made at the end", [&] { last = new SheetEnt(list); }, true},
      {"created in that sheet", [&] { new SegEnt(last, 5, 60, 190, 62); }, false},
      {"top-level one moved to the front",
       [&] { static_cast<IDbObject*>(ents.back())->Msg(MSG_DbMoveToFirst, 0); }, true},
      {"sheet shown", [&] { hidden->shown = true; }, true},
      {"sheet hidden again", [&] { shown->shown = false; }, true},
      {"sheet back", [&] { shown->shown = true; }, true},
      // The boxes are in the world: a new view keeps them.
      {"zoomed", [&] { view.scale = 1.5; }, false},
      {"panned", [&] { view.ox = -40; }, false},
      {"released", [&] { static_cast<IDbObject*>(made)->DbRemove(), made->Release(); }, true},
  };
  // The first sweep builds one index for the drawing and one for the sheet.
  uint32_t builds = 0;
  for (const auto& s : steps) {
    s.change();
    const int hits = PickAll(s.step);
    EXPECT_GT(hits, 50) << s.step;
    const uint32_t now = cmdpick::PickIndexBuilds();
    if (s.rebuilds)
      EXPECT_GT(now, builds) << s.step;
    else
      EXPECT_EQ(now, builds) << s.step;
    builds = now;
  }
  // The skipped entity and everything a pick passes over for it.
  EXPECT_GT(PickAll("skipping one", ents[60]), 50);
}

// A list with an object that is not of the entity base, whose changes the
// index cannot see: every pick walks it, and still answers the same.
TEST_F(CmdPickIndexTest, WalksAListItCannotFollow) {
  new PlainEnt(shown);  // the sheet holds it
  EXPECT_GT(PickAll("with a plain object"), 50);
  EXPECT_EQ(cmdpick::PickIndexBuilds(), 0u);
}

}  // namespace

}  // namespace cmd_pick_index_test
