// The line editor and the path editor over stand-in entities: a line that
// places the pick along itself, and paths that keep a real node list, read
// by name through a stand-in metadata service.
#include <cstring>
#include <string>

#include "commands/edit/EditImpl.h"
#include "commands/edit/tests/EditWorldImpl.h"
#include "tarne/ClassCodes.h"

// Found by the lookup of the type's own (global) namespace.
inline bool operator==(const GPOINT2D& a, const GPOINT2D& b) { return a.x == b.x && a.y == b.y; }
// Lets GoogleTest print a node as (x,y) instead of raw bytes when a comparison of node lists
// fails.
inline void PrintTo(const GPOINT2D& p, std::ostream* os) { *os << '(' << p.x << ',' << p.y << ')'; }

namespace cmd_dyn_edit_test {

using namespace cmdtest;

namespace {

enum : MSGID { kCmdDynEditStart = 3422, kDocFileCanMake = 26398, kDocFileMakeEntity = 26399 };
enum : uint32_t { kDel = 127, kLeft = 0xF003, kRight = 0xF004, kHome = 0xF005, kEnd = 0xF006, kIns = 0xF009 };
using classcodes::kClassPath2;
using classcodes::kClassPoly2;

// Must keep the layout of MSGS_CmdDynEditStart, entity first and point second, since the command
// reads it through that type.
struct DynEditStart {
  IMObject* entity;
  GPOINT3D* point;
};

// A line answers where along it a point lies; a path keeps its nodes.
class ShapeEnt : public PosEnt {
 public:
  ShapeEnt(EditWorld* w, uint32_t id, uint32_t code) : PosEnt(w, id, {}), code(code) {
    nodes = MakeArray(sizeof(GPOINT2D), 16, 8);
  }
  ~ShapeEnt() override {
    if (nodes) nodes->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(code);
      // Answers the preset along for both parameter codes and ignores the point asked about, so a
      // test picks the spot by setting along and not by its pick point.
      case MSG_EntGetInfo: {
        const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
        if (!r || (r->code != EGI_T_OF_PT && r->code != EGI_U_OF_PT)) return RtnBool(false);
        *static_cast<double*>(r->output) = along;
        return RtnBool(true);
      }
      // A copy takes over the id, document and nodes, but its along starts at 0. It is stored in
      // the entity it was copied from, which makes the copies a tree that Committed can search.
      case MSG_EntCopy: {
        const auto* r = MPARMPTR(const MSGS_EntCopy*);
        auto* c = new ShapeEnt(world, id, code);
        copies.emplace_back(c);
        c->nodes->ArAppend(nodes->ArData(), nodes->ArCount());
        c->source = this;
        c->replacing = r && r->eraseSource;
        c->doc = doc;
        // Erasing goes through the base class, the same way as for a plain PosEnt, so the world
        // can bring the source back on a rollback.
        if (c->replacing) PosEnt::Msg(MSG_DbErase, 1);
        return static_cast<IMObject*>(c);
      }
    }
    return PosEnt::Msg(idMsg, mp);
  }
  // A snapshot by value: later edits of the live array do not change a list already taken.
  std::vector<GPOINT2D> Nodes() const {
    const auto* p = static_cast<const GPOINT2D*>(nodes->ArData());
    return std::vector<GPOINT2D>(p, p + nodes->ArCount());
  }
  uint32_t code;
  double along = 0;
  IArray* nodes;
  // Owned here so that a copy the command has released can still be inspected. Pointers into the
  // tree die with the root entity.
  std::vector<std::unique_ptr<ShapeEnt>> copies;
};

using Pts = std::vector<GPOINT2D>;

class DynEditTest : public EditFixture {
 protected:
  void SetUp() override {
    EditFixture::SetUp();
    pgp[hMetadata] = &md;
    pgp[hCsrDoc] = &doc;
    // The slots hold the address of grid, so a test moves the cursor by assigning to the member.
    // Snapped and raw position are the same point here.
    pgp[ppt3CsrGrid] = reinterpret_cast<IMObject*>(&grid);
    pgp[ppt3CsrRaw] = reinterpret_cast<IMObject*>(&grid);
    doc.hook = [this](MSGID id, MPPTR mp) -> void* {
      if (id == kDocFileCanMake) return RtnBool(true);
      if (id == kDocFileMakeEntity) {
        // The class code is the first field of the request, so it can be read straight through mp.
        // Making another entity destroys the previous one with its tree of copies.
        made =
            std::make_unique<ShapeEnt>(&world, 50, static_cast<uint32_t>(*reinterpret_cast<uint32_t*>(mp)));
        made->doc = &doc;
        return static_cast<IMObject*>(made.get());
      }
      return nullptr;
    };
    md.hook = [this](MSGID id, MPPTR mp) -> void* {
      const auto* r = reinterpret_cast<const MSGS_MDMObjData*>(mp);
      // Hands out the live array, not a copy, so what the editor does to the list shows up in
      // Nodes(). The casts need the object to be a ShapeEnt. Other names get null, as not found.
      if (id == MSG_MDMObjGetData && std::u16string(r->name) == u"nodelist2") {
        *static_cast<IArray**>(r->data) =
            static_cast<ShapeEnt*>(static_cast<PosEnt*>(AsEntity(r->obj)))->nodes;
        return RtnBool(true);
      }
      // Records the last name and value written and leaves the entity unchanged; the line test
      // checks these two members.
      if (id == MSG_MDMObjSetData) {
        setName = r->name;
        setValue = *static_cast<const GPOINT2D*>(r->data);
        return RtnBool(true);
      }
      return nullptr;
    };
  }
  void TearDown() override {
    EditFixture::TearDown();
    // The slot may still point at an entity the fixture owns, so it is cleared before the members
    // are destroyed.
    pgp[hDynEnt] = nullptr;
  }
  void Point(double x, double y) {
    GPOINT2D p{x, y};
    pgp[hCurCmd]->Msg(MSG_CmdGPoint2, MpPtr(&p));
  }
  void Key(uint32_t k) { pgp[hCurCmd]->Msg(MSG_CtlKey, k); }
  // The committed path: the newest of its copies that is neither dropped
  // nor the temporary one following the cursor.
  ShapeEnt* Committed(ShapeEnt* from) {
    // Starts with the entity itself and lets later copies win, depth first in the order they were
    // made. Erased entities still count, and the result is null when the whole tree is released or
    // temporary.
    ShapeEnt* best = from->released == 0 && !from->temp ? from : nullptr;
    for (auto& c : from->copies)
      if (ShapeEnt* d = Committed(c.get())) best = d;
    return best;
  }

  Recorder md;
  GPOINT3D grid{99, 99, 0};
  std::unique_ptr<ShapeEnt> made;
  std::u16string setName;
  GPOINT2D setValue{};
};

// The message must be posted and not sent: the entity gets it when the command is already gone, so
// the pick point has to live somewhere other than in the command.
TEST_F(DynEditTest, DynEditHandsThePickedEntityItsPickPointAfterItEnds) {
  Recorder queue;
  std::vector<MSGS_MQPost> posts;  // copied: the record lives on the poster's stack
  queue.hook = [&posts](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_MQPost) posts.push_back(*reinterpret_cast<const MSGS_MQPost*>(mp));
    return nullptr;
  };
  pgp[hMsgQueue] = &queue;
  grid = GPOINT3D{3, 4, 0};
  for (bool picked : {true, false}) {
    SCOPED_TRACE(picked);
    posts.clear();
    IMObject* cmd = StartCmdDynEdit();
    ASSERT_NE(cmd, nullptr);
    ShapeEnt line(&world, 7, 0x60002);
    // A null entity stands for a pick that found nothing: the command ends and posts nothing.
    cmd->Msg(MSG_CmdEnt, MpPtr(picked ? static_cast<IMObject*>(&line) : nullptr));
    EXPECT_TRUE(AtRoot());
    ASSERT_EQ(posts.size(), picked ? 1u : 0u);
    if (!picked) continue;
    EXPECT_EQ(posts[0].target, static_cast<IMObject*>(&line));
    EXPECT_EQ(posts[0].msg, MSG_EntDynEdit);
    // The point outlives the command and the cursor's later moves.
    grid = GPOINT3D{9, 9, 0};
    const auto* pt = static_cast<const GPOINT3D*>(posts[0].arg);
    EXPECT_EQ(pt->x, 3);
    EXPECT_EQ(pt->y, 4);
  }
  // queue is local to this test, so the slot must not keep its address.
  pgp[hMsgQueue] = nullptr;
}

// The parameter decides the end that follows: 0.2 lies nearer the start and writes p1, 0.8 nearer
// the far end and writes p2. Esc is tried with and without a preview, because the preview may have
// left a copy to clean up.
TEST_F(DynEditTest, TheLineEndNearerThePickFollowsAndEscLeavesTheLineAsItWas) {
  struct Case {
    double along;
    bool preview;
    bool escape;
    const char16_t* end;
  } cases[] = {{0.2, true, false, u"p1"},
               {0.8, true, false, u"p2"},
               {0.8, true, true, nullptr},
               {0.8, false, true, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.along << (c.preview ? " after a preview" : ""));
    world.Clear();
    setName.clear();
    ShapeEnt line(&world, 7, 0x60001);
    line.doc = &doc;
    line.along = c.along;
    IMObject* cmd = StartCmdDynEditLine2();
    ASSERT_NE(cmd, nullptr);
    GPOINT3D pick{1, 1, 0};
    DynEditStart s{&line, &pick};
    cmd->Msg(kCmdDynEditStart, MpPtr(&s));
    EXPECT_TRUE(line.erased);  // hidden while its preview follows the cursor
    GPOINT3D csr{4, 5, 0};
    MSGS_CmdDrawCsr d{nullptr, nullptr, &csr};
    if (c.preview) cmd->Msg(MSG_CmdDrawCsr, MpPtr(&d));
    if (c.escape) {
      cmd->Msg(MSG_CmdAbort, 0);
      EXPECT_TRUE(AtRoot());
      EXPECT_FALSE(line.erased);
      // No copy may stay visible beside the restored line.
      for (auto& copy : line.copies) EXPECT_TRUE(copy->erased || copy->released);
      continue;
    }
    // Differs from the preview's (4, 5), so the check of setValue shows that the click's point is
    // written and not the last cursor position.
    Point(6, 2);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(setName, c.end);
    EXPECT_EQ(setValue, (GPOINT2D{6, 2}));
    ShapeEnt* now = Committed(&line);
    // The edit commits a copy and leaves the original erased.
    ASSERT_NE(now, &line);
    EXPECT_FALSE(now->erased);
    EXPECT_TRUE(line.erased);
  }
}

TEST_F(DynEditTest, InsertedNodesUndoOneByOneAndRedoBack) {
  IMObject* cmd = StartCmdPoly2();
  ASSERT_NE(cmd, nullptr);
  Point(0, 0);
  Point(10, 0);
  ASSERT_NE(made, nullptr);
  // Two clicks give three nodes, as a polygon repeats its first node at the end. Later clicks
  // insert before that closing node, so four clicks end with five nodes.
  EXPECT_EQ(made->Nodes(), (Pts{{0, 0}, {10, 0}, {0, 0}}));
  Point(10, 10);
  Point(0, 10);
  EXPECT_EQ(Committed(made.get())->Nodes(), (Pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
  // The lists expected after the first and the second undo: (0, 10) goes first, then (10, 10), and
  // the closing node stays.
  const Pts after[] = {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{0, 0}, {10, 0}, {0, 0}}};
  for (const Pts& want : after) {
    pgp[hCurCmd]->Msg(MSG_CmdUndo, 0);
    EXPECT_EQ(Committed(made.get())->Nodes(), want);
  }
  pgp[hCurCmd]->Msg(MSG_CmdRedo, 0);
  pgp[hCurCmd]->Msg(MSG_CmdRedo, 0);
  // Enter keeps the path as it stands, without the node still following the cursor.
  pgp[hCurCmd]->Msg(MSG_CmdBreak, 0);
  EXPECT_TRUE(AtRoot());
  ShapeEnt* kept = Committed(made.get());
  EXPECT_EQ(kept->Nodes(), (Pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
  EXPECT_FALSE(kept->erased);
}

// The current node is the one nearest to along: 0.1 gives node 0, while 0.9 and 1.2 give node 1.
// The keys then run, and a click moves the current node or, past either end, adds one. In the
// delete case, removing (4, 0) makes (8, 0) current, so the click at (5, 5) replaces it.
TEST_F(DynEditTest, NodeEditsOfAnExistingPath) {
  struct Case {
    const char* name;
    uint32_t code;
    Pts nodes;
    double along;
    std::vector<uint32_t> keys;
    GPOINT2D click;
    Pts want;
  } cases[] = {
      {"moving node 0 of a polygon moves its closing node",
       kClassPoly2,
       {{0, 0}, {4, 0}, {4, 4}, {0, 0}},
       0.1,
       {},
       {-1, -2},
       {{-1, -2}, {4, 0}, {4, 4}, {-1, -2}}},
      {"delete on a two-node path does nothing",
       kClassPath2,
       {{0, 0}, {4, 0}},
       0.9,
       {kDel},
       {9, 9},
       {{0, 0}, {9, 9}}},
      {"delete removes the current node; the next one becomes current",
       kClassPath2,
       {{0, 0}, {4, 0}, {8, 0}},
       1.2,
       {kDel},
       {5, 5},
       {{0, 0}, {5, 5}}},
      {"left after delete goes to the node before",
       kClassPath2,
       {{0, 0}, {4, 0}, {8, 0}},
       1.2,
       {kDel, kLeft},
       {5, 5},
       {{5, 5}, {8, 0}}},
      {"home then a click adds a node before the first",
       kClassPath2,
       {{0, 0}, {4, 0}},
       1.0,
       {kHome},
       {-3, 0},
       {{-3, 0}, {0, 0}, {4, 0}}},
      {"end then a click adds a node after the last",
       kClassPath2,
       {{0, 0}, {4, 0}, {8, 0}},
       0.0,
       {kEnd},
       {12, 0},
       {{0, 0}, {4, 0}, {8, 0}, {12, 0}}},
      {"right moves to the next node",
       kClassPath2,
       {{0, 0}, {4, 0}, {8, 0}},
       0.0,
       {kRight},
       {4, 4},
       {{0, 0}, {4, 4}, {8, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeEnt path(&world, 8, c.code);
    path.doc = &doc;
    path.nodes->ArAppend(c.nodes.data(), static_cast<uint32_t>(c.nodes.size()));
    path.along = c.along;
    IMObject* cmd = StartCmdDynEditPath2();
    ASSERT_NE(cmd, nullptr);
    GPOINT3D pick{0, 0, 0};
    DynEditStart s{&path, &pick};
    cmd->Msg(kCmdDynEditStart, MpPtr(&s));
    for (uint32_t k : c.keys) Key(k);
    Point(c.click.x, c.click.y);
    // Ends the command, so that the list is compared without the node still following the cursor.
    cmd->Msg(MSG_CmdBreak, 0);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(Committed(&path)->Nodes(), c.want);
  }
}

// With no point or one point there is no change to take back, and a rollback would eat the user's
// own step. With three points the command has its own mark and takes back just that one. The count
// of 1 afterwards catches both too many and too few rollbacks.
TEST_F(DynEditTest, EscRollsBackANewPathButNeverTheStepBeforeIt) {
  struct Case {
    int points;  // given before Esc
    int rollbacks;
  } cases[] = {{0, 0}, {1, 0}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    world.rollbacks = 0;
    world.marks.assign(1, 0);  // the user's last change
    ASSERT_NE(StartCmdPath2(), nullptr);
    for (int i = 0; i < c.points; ++i) Point(i * 3, i * i);
    pgp[hCurCmd]->Msg(MSG_CmdAbort, 0);
    EXPECT_TRUE(AtRoot());
    EXPECT_EQ(world.rollbacks, c.rollbacks);
    EXPECT_EQ(world.marks.size(), 1u);
    EXPECT_EQ(pgp[hDynEnt], nullptr);
  }
}

}  // namespace

// A drawing counts a path's nodes in 16 signed bits: a click that would add
// a node past that is refused with an alert and the path keeps its nodes;
// moving a node of a full path still works.
TEST_F(DynEditTest, AClickThatWouldAddANodePastTheRecordsCountIsRefused) {
  struct Case {
    const char* name;
    uint32_t count;  // nodes of the path before the click
    uint32_t key;    // kIns turns insertion on; 0 leaves the node move mode
    bool refused;
  } cases[] = {
      {"the last node that fits", kEntMaxNodes - 1, kIns, false},
      {"one past the count", kEntMaxNodes, kIns, true},
      {"a move on a full path", kEntMaxNodes, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeEnt path(&world, 8, kClassPath2);
    path.doc = &doc;
    Pts nodes;
    // Nodes lie along the x axis at their own index, and along at 0.0 makes the first one current.
    for (uint32_t i = 0; i < c.count; ++i) nodes.push_back({static_cast<double>(i), 0});
    path.nodes->ArAppend(nodes.data(), c.count);
    path.along = 0.0;
    IMObject* cmd = StartCmdDynEditPath2();
    ASSERT_NE(cmd, nullptr);
    GPOINT3D pick{0, 0, 0};
    DynEditStart s{&path, &pick};
    cmd->Msg(kCmdDynEditStart, MpPtr(&s));
    if (c.key) Key(c.key);
    Point(-5, 5);
    // The alert is taken out of its slot before the break and released by the test, so the next
    // case starts without one.
    IMObject* alert = pgp[hCurAlert];
    pgp[hCurAlert] = nullptr;
    EXPECT_EQ(alert != nullptr, c.refused);
    if (alert) alert->Release();
    cmd->Msg(MSG_CmdBreak, 0);
    EXPECT_TRUE(AtRoot());
    const Pts got = Committed(&path)->Nodes();
    // The count grows by one just when insertion is on and the click is accepted: kEntMaxNodes - 1
    // becomes kEntMaxNodes. A refused click or a plain move leaves it as it was.
    const uint32_t want = c.key && !c.refused ? c.count + 1 : c.count;
    EXPECT_EQ(got.size(), want);
    EXPECT_LE(got.size(), kEntMaxNodes);
  }
}

}  // namespace cmd_dyn_edit_test
