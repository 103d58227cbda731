// The pick index against the linear hit test of the same list: the same
// answers for every pick, also after the list or the view changed.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "graphics/entity/tests/EntityTestImpl.h"
#include "graphics/render/tests/GeoProcFakes.h"
#include "tarne/PickIndex.h"

namespace pick_index_test {

using namespace enttest;

namespace {

enum class Shape { Seg, FillRect, Rect, FillTri, Point, BoxHit, Circle, Stacked };

// An entity of one primitive, in world coordinates. A move shifts it and
// announces the change, as the drawing entities do after an edit.
class ShapeEnt : public TestEnt {
 public:
  ShapeEnt(TestDoc* d, IMObject* parent, Shape s, double x0, double y0, double x1, double y1)
      : TestEnt(d, parent), shape(s), a{x0, y0}, b{x1, y1} {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_EntDraw:
        Draw(reinterpret_cast<IMObject*>(mp));
        return nullptr;
      case MSG_EntHitTest:
        if (shape == Shape::BoxHit) return BoxHit(MPARMPTR(const MSGS_EntHitTest*));
        break;
      case MSG_EntTransform: {
        const auto* tm = MPARMPTR(const TMATD*);
        Shift(tm->m[3][0], tm->m[3][1]);
        return CDbEntity::Msg(MSG_EntDataChanged, 0);
      }
    }
    return TestEnt::Msg(idMsg, mp);
  }
  void Shift(double dx, double dy) {
    a.x += dx, a.y += dy;
    b.x += dx, b.y += dy;
  }
  void Draw(IMObject* gp) {
    GPRECT2 r{a.x, a.y, b.x - a.x, a.y - b.y};  // top-left corner, y growing upwards
    switch (shape) {
      case Shape::Seg: {
        GLINE2D l{a, b};
        gp->Msg(MSG_GPLine2, MpPtr(&l));
        break;
      }
      case Shape::FillRect:
        gp->Msg(MSG_GPFillRect2, MpPtr(&r));
        break;
      case Shape::Rect:
        gp->Msg(MSG_GPRect2, MpPtr(&r));
        break;
      case Shape::FillTri: {
        const GPOINT2D pts[4] = {a, {b.x, a.y}, {a.x, b.y}, a};
        MSGS_GPPoints2 p{4, 0, pts};
        gp->Msg(MSG_GPFillPgon2, MpPtr(&p));
        break;
      }
      case Shape::Point:
        gp->Msg(MSG_GPPoint2, MpPtr(&a));
        break;
      case Shape::BoxHit:
        break;
      case Shape::Circle: {
        const GCIR2D c{a, std::hypot(b.x - a.x, b.y - a.y)};
        gp->Msg(MSG_GPCir2, MpPtr(&c));
        break;
      }
      case Shape::Stacked: {
        // Drawn through the processor's transformation stack, as a block's
        // reference draws the block's entities.
        auto* tms = static_cast<IMObject*>(gp->Msg(MSG_GPGetTMStack, 0));
        GPOINT3D by{kStackShift, kStackShift / 2, 0};
        tms->Msg(MSG_TMSPush, 0);
        tms->Msg(MSG_TMSTranslate, MpPtr(&by));
        GLINE2D l{a, b};
        gp->Msg(MSG_GPLine2, MpPtr(&l));
        tms->Msg(MSG_TMSPop, 0);
        break;
      }
    }
  }
  static constexpr double kStackShift = 100;
  // Hit by its box alone, asked of the processor without sending geometry.
  void* BoxHit(const MSGS_EntHitTest* r) {
    GEXT3 box{};
    box.low = {std::min(a.x, b.x), std::min(a.y, b.y), 0};
    box.high = {std::max(a.x, b.x), std::max(a.y, b.y), 0};
    box.valid = 1;
    return reinterpret_cast<IMObject*>(r->gp)->Msg(MSG_GPIsOutside, MpPtr(&box)) ? nullptr : this;
  }
  Shape shape;
  GPOINT2D a, b;
};

class PickIndexTest : public EntityTest {
 protected:
  void SetUp() override {
    EntityTest::SetUp();
    list = Make();
    view.oy = 1000;  // device y = 1000 - world y
  }
  ShapeEnt* Add(Shape s, double x0, double y0, double x1, double y1) {
    return new ShapeEnt(&doc, list, s, x0, y0, x1, y1);
  }
  IGeoProc* Gp() { return &view; }
  // The linear answer and the index's for a point pick; the two must agree.
  void* Pick(CPickIndex& index, double x, double y, int32_t mode, void** linear) {
    const GPOINT3D pt{x, y, 0};
    MRef<IGeoProc> pick(MakeGPick(Gp(), &pt));
    pick->Msg(MSG_GPSetPickMode, MpU32(static_cast<uint32_t>(mode)));
    MSGS_EntHitTest r{pt, pick.get(), nullptr};
    *linear = list->Msg(MSG_EntHitTestSL, MpPtr(&r));
    return index.HitTest(&r);
  }
  static void Move(IMObject* e, double dx, double dy) {
    TMATD tm{};
    TMIdentity(&tm);
    TMTran(&tm, dx, dy, 0);
    e->Msg(MSG_EntTransform, MpPtr(&tm));
  }

  gptest::CFakeParent view;
  TestEnt* list = nullptr;
};

// Overlapping entities, the aperture's edges (4 pixels around the point),
// and the two pick modes.
TEST_F(PickIndexTest, AnswersAsTheLinearWalk) {
  ShapeEnt* big = Add(Shape::FillRect, 0, 100, 100, 0);
  ShapeEnt* seg = Add(Shape::Seg, 50, 50, 300, 50);
  ShapeEnt* small = Add(Shape::FillRect, 80, 60, 120, 20);
  ShapeEnt* dot = Add(Shape::Point, 500, 500, 500, 500);
  ShapeEnt* tri = Add(Shape::FillTri, 600, 0, 700, 100);
  ShapeEnt* frame = Add(Shape::Rect, 800, 100, 900, 0);
  ShapeEnt* boxed = Add(Shape::BoxHit, 1000, 100, 1100, 0);
  CPickIndex index(list);
  const struct {
    double x, y;
    int32_t mode;
    ShapeEnt* want;
  } cases[] = {
      {10, 90, 1, big},      // inside the big rectangle only
      {10, 90, 2, nullptr},  // its outline is more than 4 pixels away
      {4, 90, 2, big},       // 4 pixels from its left edge
      {60, 50, 1, seg},      // the segment lies over the big rectangle
      {110, 48, 1, small},   // the small one came last
      {110, 48, 2, seg},     // only outlines: the segment, 2 pixels up
      {100, 30, 2, big},     // on the big one's right edge
      {200, 54, 1, seg},     // the aperture's top edge on the segment
      {200, 55, 1, nullptr},  {200, 46, 1, seg},
      {200, 45, 1, nullptr},  {504, 496, 1, dot},  // a point at the aperture's corner
      {505, 500, 1, nullptr}, {620, 20, 1, tri},   // inside the triangle
      {690, 90, 1, nullptr},  {690, 90, 2, nullptr},
      {850, 50, 1, nullptr},                         // an outline rectangle is not filled
      {896, 50, 1, frame},    {1050, 50, 1, boxed},  // hit by its box, which it never sends
      {1104, 50, 1, boxed},   {1105, 50, 1, nullptr},
      {-50, -50, 1, nullptr}, {5000, 5000, 2, nullptr},
  };
  for (const auto& c : cases) {
    void* linear = nullptr;
    void* got = Pick(index, c.x, c.y, c.mode, &linear);
    EXPECT_EQ(got, static_cast<IMObject*>(c.want)) << c.x << "," << c.y << " mode " << c.mode;
    EXPECT_EQ(got, linear) << c.x << "," << c.y << " mode " << c.mode;
  }
  // One build per pick mode; picks in between reuse the boxes.
  EXPECT_EQ(index.Builds(), 2u);
  EXPECT_EQ(index.Size(), 7u);
}

// Changes after the index was built: each step, then picks that tell.
TEST_F(PickIndexTest, FollowsChangesToTheListAndTheView) {
  ShapeEnt* left = Add(Shape::FillRect, 0, 100, 100, 0);
  ShapeEnt* right = Add(Shape::FillRect, 200, 100, 300, 0);
  ShapeEnt* added = nullptr;
  CPickIndex index(list);
  const struct {
    const char* step;
    std::function<void()> change;
    double x, y;
    std::function<IMObject*()> want;
  } steps[] = {
      {"built", [] {}, 50, 50, [&] { return left; }},
      {"moved onto the left one", [&] { Move(right, -200, 0); }, 50, 50, [&] { return right; }},
      {"moved away, old place", [&] { Move(right, 500, 0); }, 50, 50, [&] { return left; }},
      {"moved away, new place", [] {}, 550, 50, [&] { return right; }},
      {"erased", [&] { left->Ent()->DbErase(true); }, 50, 50, [] { return nullptr; }},
      {"unerased", [&] { left->Ent()->DbErase(false); }, 50, 50, [&] { return left; }},
      {"added on top", [&] { added = Add(Shape::Seg, 0, 50, 100, 50); }, 50, 50, [&] { return added; }},
      {"moved to the front", [&] { added->Ent()->DbMoveToFirst(); }, 50, 50, [&] { return left; }},
      {"released", [&] { left->Ent()->DbRemove(), left->Release(); }, 50, 50, [&] { return added; }},
      // Picks go by world points: boxes of the old view would miss these.
      {"zoomed", [&] { view.scale = 2; }, 50, 50, [&] { return added; }},
      {"panned", [&] { view.ox = 1000; }, 50, 50, [&] { return added; }},
      {"panned, other place", [] {}, 550, 50, [&] { return right; }},
      // A shape changed without telling anyone is seen after Invalidate.
      {"silent shift", [&] { right->Shift(-500, 0), index.Invalidate(); }, 50, 20, [&] { return right; }},
  };
  for (const auto& s : steps) {
    s.change();
    void* linear = nullptr;
    void* got = Pick(index, s.x, s.y, 1, &linear);
    EXPECT_EQ(got, s.want()) << s.step;
    EXPECT_EQ(got, linear) << s.step;
  }
}

// A group in the list hit through its own sub-list.
class GroupEnt : public TestEnt {
 public:
  using TestEnt::TestEnt;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_EntHitTest) return OnEntHitTestSL(MPARMPTR(const MSGS_EntHitTest*));
    return TestEnt::Msg(idMsg, mp);
  }
};

// Announced changes of shape are measured again without a rebuild, also
// when they happen inside a child of the list; list changes rebuild.
TEST_F(PickIndexTest, ShapeChangesAreMeasuredAgain) {
  auto* group = new GroupEnt(&doc, list);
  auto* inner = new ShapeEnt(&doc, group, Shape::FillRect, 0, 100, 100, 0);
  ShapeEnt* seg = Add(Shape::Seg, 0, 300, 100, 300);
  CPickIndex index(list);
  const struct {
    const char* step;
    std::function<void()> change;
    double x, y;
    IMObject* want;
    uint32_t builds;
  } steps[] = {
      {"built", [] {}, 50, 50, inner, 1},
      {"inner moved", [&] { Move(inner, 1000, 0); }, 50, 50, nullptr, 1},
      {"inner, new place", [] {}, 1050, 50, inner, 1},
      {"segment moved onto it", [&] { Move(seg, 1000, -250); }, 1050, 50, seg, 1},
      {"text-like change", [&] { seg->Shift(0, 500), seg->Ent()->DbSetExtInvalid(true); }, 1050, 50, inner,
       1},
      {"erased", [&] { inner->Ent()->DbErase(true); }, 1050, 50, nullptr, 1},
      {"moved to the front", [&] { seg->Ent()->DbMoveToFirst(); }, 1050, 50, nullptr, 2},
  };
  for (const auto& s : steps) {
    s.change();
    void* linear = nullptr;
    void* got = Pick(index, s.x, s.y, 1, &linear);
    EXPECT_EQ(got, s.want) << s.step;
    EXPECT_EQ(got, linear) << s.step;
    EXPECT_EQ(index.Builds(), s.builds) << s.step;
  }
}

// Entities made at the end of the list, erased and brought back are
// followed without measuring the list again; what the index cannot place
// (an entity erased before the build and brought back, one made in the
// middle of the list) builds it again.
TEST_F(PickIndexTest, EditsAreFollowedWithoutARebuild) {
  ShapeEnt* a = Add(Shape::FillRect, 0, 100, 100, 0);
  ShapeEnt* early = Add(Shape::FillRect, 0, 100, 100, 0);
  early->Ent()->DbErase(true);
  ShapeEnt* b = nullptr;
  ShapeEnt* c = nullptr;
  ShapeEnt* d = nullptr;
  CPickIndex index(list);
  const struct {
    const char* step;
    std::function<void()> change;
    double x, y;
    std::function<IMObject*()> want;
    uint32_t builds;
  } steps[] = {
      {"built", [] {}, 50, 50, [&] { return a; }, 1},
      {"made on top", [&] { b = Add(Shape::Seg, 0, 50, 100, 50); }, 50, 50, [&] { return b; }, 1},
      {"made twice, the later on top",
       [&] { c = Add(Shape::FillRect, 0, 100, 100, 0), d = Add(Shape::Seg, 0, 52, 100, 52); }, 50, 50,
       [&] { return d; }, 1},
      {"the top one erased", [&] { d->Ent()->DbErase(true); }, 50, 50, [&] { return c; }, 1},
      {"two erased", [&] { c->Ent()->DbErase(true), b->Ent()->DbErase(true); }, 50, 50, [&] { return a; }, 1},
      {"brought back", [&] { b->Ent()->DbErase(false); }, 50, 50, [&] { return b; }, 1},
      {"made and erased before the pick", [&] { Add(Shape::FillRect, 0, 100, 100, 0)->Ent()->DbErase(true); },
       50, 50, [&] { return b; }, 1},
      {"erased before the build, brought back", [&] { early->Ent()->DbErase(false); }, 50, 50,
       [&] { return b; }, 2},
      {"made, then moved before the last",
       [&] {
         ShapeEnt* e = Add(Shape::Seg, 0, 48, 100, 48);
         e->Ent()->DbInsNext(a->Ent());
       },
       50, 50, [&] { return b; }, 3},
      // A dropped redo tells every object it revived that it lives: more
      // tellings than the index remembers, and none of them a change.
      {"the living told often that they live",
       [&] {
         for (int i = 0; i < 100; ++i)
           for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd(); o = o->DbNextMain())
             if (!o->DbIsErased()) o->Msg(MSG_DbSetErased, MpBool(false));
       },
       50, 50, [&] { return b; }, 3},
  };
  for (const auto& s : steps) {
    s.change();
    void* linear = nullptr;
    void* got = Pick(index, s.x, s.y, 1, &linear);
    EXPECT_EQ(got, s.want()) << s.step;
    EXPECT_EQ(got, linear) << s.step;
    EXPECT_EQ(index.Builds(), s.builds) << s.step;
  }
}

TEST_F(PickIndexTest, EmptyList) {
  CPickIndex index(list);
  void* linear = reinterpret_cast<void*>(1);
  EXPECT_EQ(Pick(index, 0, 0, 1, &linear), nullptr);
  EXPECT_EQ(linear, nullptr);
  EXPECT_EQ(index.Size(), 0u);
  // A list whose children send nothing: no boxes, no answers.
  Add(Shape::Point, 0, 0, 0, 0)->Ent()->DbErase(true);
  EXPECT_EQ(Pick(index, 0, 0, 1, &linear), nullptr);
  EXPECT_EQ(linear, nullptr);
}

// A processor that is not a pick processor gets the linear walk.
TEST_F(PickIndexTest, OtherProcessorsWalkTheList) {
  ShapeEnt* e = Add(Shape::BoxHit, 0, 10, 10, 0);
  CPickIndex index(list);
  MSGS_EntHitTest r{{0, 0, 0}, Gp(), nullptr};
  EXPECT_EQ(index.HitTest(&r), static_cast<IMObject*>(e));  // the parent never tells outside
  EXPECT_EQ(index.Builds(), 0u);
}

// Thousands of random shapes, many overlapping and some far larger than the
// rest, picked at random points and modes while they change.
TEST_F(PickIndexTest, RandomListsAgree) {
  std::mt19937 rng(26);
  std::uniform_real_distribution<double> pos(0, 2000), len(0, 60), huge(0, 1500);
  const Shape shapes[] = {Shape::Seg, Shape::FillRect, Shape::Rect, Shape::FillTri, Shape::Point};
  std::vector<ShapeEnt*> ents;
  for (int i = 0; i < 3000; ++i) {
    const double x = pos(rng), y = pos(rng);
    const double w = (i % 97 == 0) ? huge(rng) : len(rng), h = (i % 89 == 0) ? huge(rng) : len(rng);
    ents.push_back(Add(shapes[rng() % 5], x, y + h, x + w, y));
  }
  CPickIndex index(list);
  int hits = 0;
  for (int round = 0; round < 6; ++round) {
    for (int k = 0; k < 250; ++k) {
      const int32_t mode = 1 + static_cast<int32_t>(rng() % 2);  // both modes kept at once
      void* linear = nullptr;
      const double x = pos(rng), y = pos(rng);
      void* got = Pick(index, x, y, mode, &linear);
      ASSERT_EQ(got, linear) << "round " << round << " at " << x << "," << y << " mode " << mode;
      hits += got != nullptr;
    }
    // Between rounds: moves alone (measured again one by one), or moves,
    // erasures, additions and a new view (built again).
    const bool movesOnly = round % 2 == 0;
    for (int k = 0; k < 50; ++k) {
      ShapeEnt* e = ents[rng() % ents.size()];
      switch (movesOnly ? 0 : rng() % 3) {
        case 0:
          Move(e, len(rng) - 30, len(rng) - 30);
          break;
        case 1:
          e->Ent()->DbErase(!e->Ent()->DbIsErased());
          break;
        default:
          ents.push_back(Add(shapes[rng() % 5], pos(rng), pos(rng), pos(rng), pos(rng)));
      }
    }
    if (movesOnly) continue;
    view.scale = 0.5 + round * 0.3;
    view.ox = static_cast<int32_t>(rng() % 200);
  }
  EXPECT_GT(hits, 300);  // the picks did land on shapes
}

// Entities of every size, from a dot to a thousand times the drawing, some
// drawn through the transformation stack, under random edits, zooms from
// the whole of them to a few pixels of one, and pans: the index answers
// what the walk answers, and only edits it cannot follow build it again.
TEST_F(PickIndexTest, AgreesWithTheWalkOverEditsZoomsAndPans) {
  std::mt19937 rng(64);
  std::uniform_real_distribution<double> unit(0, 1);
  const Shape shapes[] = {Shape::Seg,   Shape::FillRect, Shape::Rect,   Shape::FillTri,
                          Shape::Point, Shape::Circle,   Shape::Stacked};
  std::vector<ShapeEnt*> ents;
  auto add = [&] {
    // Sizes spread evenly over nine orders of magnitude.
    const double x = 1000 * unit(rng), y = 1000 * unit(rng), size = std::pow(10.0, -3 + 9 * unit(rng));
    const double a = unit(rng) * 6.283185307179586;
    ents.push_back(Add(shapes[rng() % 7], x, y, x + size * std::cos(a), y + size * std::sin(a)));
  };
  for (int i = 0; i < 2000; ++i) add();
  CPickIndex index(list);
  int hits = 0;
  for (int round = 0; round < 16; ++round) {
    const uint32_t builds = index.Builds();
    for (int k = 0; k < 150; ++k) {
      // Half the picks land near where an entity starts, a few pixels off.
      double x = 1000 * unit(rng), y = 1000 * unit(rng);
      if (k % 2 == 0) {
        const ShapeEnt* e = ents[rng() % ents.size()];
        const double shift = e->shape == Shape::Stacked ? ShapeEnt::kStackShift : 0;
        x = e->a.x + shift + (unit(rng) - 0.5) * 12 / view.scale;
        y = e->a.y + shift / 2 + (unit(rng) - 0.5) * 12 / view.scale;
      }
      const int32_t mode = 1 + static_cast<int32_t>(rng() % 2);
      void* linear = nullptr;
      void* got = Pick(index, x, y, mode, &linear);
      ASSERT_EQ(got, linear) << "round " << round << " at " << x << "," << y << " mode " << mode << " scale "
                             << view.scale;
      hits += got != nullptr;
    }
    // Since the last round only the view changed: the boxes stayed.
    if (round % 2 == 1) {
      EXPECT_EQ(index.Builds(), builds) << "round " << round;
    }
    // A new view: from the whole drawing in a few pixels to a few pixels of
    // one entity, anywhere over it.
    view.scale = std::pow(10.0, -3 + 5 * unit(rng));
    view.ox = static_cast<int32_t>(500 - 1000 * unit(rng) * view.scale);
    view.oy = static_cast<int32_t>(500 + 1000 * unit(rng) * view.scale);
    if (round % 2 == 0) continue;
    // Edits the index follows: moves, erasures, undone erasures, new
    // entities at the end; every fourth round also one it cannot, a move to
    // the front of the list.
    for (int k = 0; k < 40; ++k) {
      ShapeEnt* e = ents[rng() % ents.size()];
      switch (rng() % 3) {
        case 0:
          Move(e, 40 * unit(rng) - 20, 40 * unit(rng) - 20);
          break;
        case 1:
          e->Ent()->DbErase(!e->Ent()->DbIsErased());
          break;
        default:
          add();
      }
    }
    if (round % 4 == 3) ents[rng() % ents.size()]->Ent()->DbMoveToFirst();
  }
  EXPECT_GT(hits, 400);  // the picks did land on shapes
}

}  // namespace

}  // namespace pick_index_test
