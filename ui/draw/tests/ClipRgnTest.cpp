/*
 * Tests the clip region and the stencil masks by asking whether single points pass. Both kinds of
 * object answer the same point test, so one helper serves for both. The region tests add entries,
 * push and pop levels, and check that entries come and go with their level, also when the stack is
 * full. The stencil tests build masks from polygons, combine them and cut them, probing points on
 * either side of an edge.
 */
#include <gtest/gtest.h>

#include <vector>

#include "draw/ClipRgnImpl.h"
#include "tarnw.h"

namespace clip_rgn_test {

namespace {

bool Passes(IMObject* o, int32_t x, int32_t y) {
  MSGS_DrawXY p{x, y};
  return AsBool(o->Msg(MSG_DrawClipTest, MpPtr(&p)));
}

// Holds a region reset to a size, by default 100 by 50, so points from 0,0 to 99,49 pass until an
// entry is added.
struct Clip {
  MRef<CClipRgn> c{new CClipRgn};
  Clip(int32_t w = 100, int32_t h = 50) {
    MSGS_DrawXY s{w, h};
    c->Msg(MSG_DrawClipReset, MpPtr(&s));
  }
  void Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool exclude = false) {
    RECT r{x1, y1, x2, y2};
    c->Msg(exclude ? MSG_DrawClipExcludeRect : MSG_DrawClipRect, MpPtr(&r));
  }
};

TEST(ClipRgn, BoundsIncludeAndExcludeRects) {
  Clip k;
  struct Case {
    int32_t x, y;
    bool pass;
  } bounds[] = {{0, 0, true}, {99, 49, true}, {100, 0, false}, {0, 50, false}, {-1, 10, false}};
  for (const Case& c : bounds) EXPECT_EQ(Passes(k.c.get(), c.x, c.y), c.pass) << c.x << "," << c.y;
  k.Rect(10, 10, 20, 20, true);  // edges belong to the excluded rectangle
  EXPECT_FALSE(Passes(k.c.get(), 10, 10));
  EXPECT_FALSE(Passes(k.c.get(), 20, 15));
  EXPECT_TRUE(Passes(k.c.get(), 21, 15));
  k.c->Msg(MSG_DrawClipPush, 0);
  k.Rect(0, 0, 30, 30);
  EXPECT_FALSE(Passes(k.c.get(), 40, 5));
  k.c->Msg(MSG_DrawClipPop, 0);
  EXPECT_TRUE(Passes(k.c.get(), 40, 5)) << "the pushed entry is gone";
  EXPECT_FALSE(Passes(k.c.get(), 15, 15)) << "the entry from before the push stays";
  // The full size is back after the pop, and the excluded rectangle does not shrink it.
  auto* b = static_cast<RECT*>(k.c->Msg(MSG_DrawClipBounds, 0));
  EXPECT_EQ(b->right, 99);
  EXPECT_EQ(b->bottom, 49);
}

// A full stack ignores further entries but counts them, so pops stay balanced;
// a pop at level 0 changes nothing.
TEST(ClipRgn, FullStackAndUnbalancedPop) {
  Clip k;
  k.c->Msg(MSG_DrawClipPop, 0);  // level 0: nothing
  EXPECT_EQ(k.c->Level(), 0u);
  // Added at level 0, so no pop may remove it: x 70 lies right of its edge at 60 and must stay
  // blocked.
  k.Rect(0, 0, 60, 49);
  k.c->Msg(MSG_DrawClipPop, 0);
  EXPECT_FALSE(Passes(k.c.get(), 70, 5)) << "a pop at level 0 removed an entry";
  // Fills the stack with entries as large as the region, which block nothing. The only narrowing
  // entry is the one ending at 60.
  for (uint32_t i = k.c->Count(); i < CClipRgn::kCapacity; ++i) k.Rect(0, 0, 99, 49);
  EXPECT_EQ(k.c->Count(), CClipRgn::kCapacity);
  k.c->Msg(MSG_DrawClipPush, 0);
  for (int i = 0; i < 5; ++i) k.Rect(0, 0, 5, 5);  // beyond the capacity: not stored
  k.c->Msg(MSG_DrawClipPush, 0);
  k.Rect(0, 0, 1, 1);
  EXPECT_EQ(k.c->Count(), CClipRgn::kCapacity);
  // Had one of the small rectangles been stored, this point would be blocked.
  EXPECT_TRUE(Passes(k.c.get(), 20, 20));
  // Two pops for the two pushes. They must bring the level back to 0 without taking stored entries
  // along, though the entries added in between were never stored.
  k.c->Msg(MSG_DrawClipPop, 0);
  k.c->Msg(MSG_DrawClipPop, 0);
  EXPECT_EQ(k.c->Level(), 0u);
  EXPECT_EQ(k.c->Count(), CClipRgn::kCapacity) << "entries from before the pushes stay";
  // Stencil entries past the capacity are released, not leaked (the sanitiser build checks).
  k.c->Msg(MSG_DrawClipPush, 0);
  POINT tri[3] = {{0, 0}, {50, 0}, {0, 40}};
  MSGS_DrawPoints p{tri, 3};
  k.c->Msg(MSG_DrawClipPolygon, MpPtr(&p));
  k.c->Msg(MSG_DrawClipPop, 0);
}

TEST(Stencil, PolygonsEvenOddAndCombinations) {
  RECT bounds{0, 0, 39, 29};
  // The first four points are the outer square, the last four the inner one. A count of 4 alone
  // uses just the outer square.
  POINT sq[8] = {{2, 2}, {30, 2}, {30, 25}, {2, 25}, {10, 10}, {20, 10}, {20, 18}, {10, 18}};
  uint32_t counts[2] = {4, 4};
  MRef<IMObject> nested(MakeStencilPolyPoly(&bounds, sq, counts, 2));
  MRef<IMObject> outer(MakeStencilPoly(&bounds, sq, 4));
  ASSERT_TRUE(nested && outer);
  EXPECT_TRUE(Passes(nested.get(), 5, 5));
  EXPECT_FALSE(Passes(nested.get(), 15, 14)) << "even-odd leaves the inner square out";
  EXPECT_TRUE(Passes(outer.get(), 15, 14));
  EXPECT_FALSE(Passes(outer.get(), 40, 5)) << "outside the bounds";
  // Takes the ring away from the full square, which leaves the inner square only: 5,5 drops out
  // and 15,14 stays.
  outer->Msg(MSG_StencilAndNot, MpPtr(nested.get()));
  EXPECT_FALSE(Passes(outer.get(), 5, 5));
  EXPECT_TRUE(Passes(outer.get(), 15, 14));
  RECT small{0, 0, 9, 9};
  // This mask is 10 by 10 against 40 by 30. If it were combined all the same, 15,14 would be lost.
  MRef<IMObject> other(MakeStencilPoly(&small, sq, 4));
  outer->Msg(MSG_StencilAnd, MpPtr(other.get()));  // other sizes: nothing
  EXPECT_TRUE(Passes(outer.get(), 15, 14));
  // Sets the whole mask, so even the corner 39,29, which lies outside the polygon, passes.
  outer->Msg(MSG_StencilFillAll, 1);
  EXPECT_TRUE(Passes(outer.get(), 39, 29));
  // Reaches far beyond the mask, which ends at 39,29. The cut starts at x 35, so 34 still passes.
  RECT cut{35, 25, 1000, 1000};
  outer->Msg(MSG_DrawClipExcludeRect, MpPtr(&cut));  // cut to the mask
  EXPECT_FALSE(Passes(outer.get(), 39, 29));
  EXPECT_TRUE(Passes(outer.get(), 34, 29));
  // A stencil whose bounds do not start at 0 keeps its bits in its own coordinates.
  RECT off{100, 200, 109, 209};
  POINT box[4] = {{102, 202}, {106, 202}, {106, 206}, {102, 206}};
  MRef<IMObject> shifted(MakeStencilPoly(&off, box, 4));
  // With bounds starting at 100,200 this point is column 4, row 4 of the mask.
  EXPECT_TRUE(Passes(shifted.get(), 104, 204));
  EXPECT_FALSE(Passes(shifted.get(), 101, 201));
  // Refused sizes.
  RECT inverted{10, 10, 5, 5}, huge{0, 0, INT32_MAX, INT32_MAX};
  EXPECT_EQ(MakeStencilPoly(&inverted, box, 4), nullptr);
  EXPECT_EQ(MakeStencilPoly(&huge, box, 4), nullptr);
}

TEST(ClipRgn, ExcludePolygonLetsTheRestThrough) {
  Clip k(40, 30);
  POINT tri[3] = {{5, 5}, {30, 5}, {5, 25}};
  uint32_t n = 3;
  MSGS_DrawClipPolyPoly r{tri, &n, 1};
  k.c->Msg(MSG_DrawClipExcludePolyPolygon, MpPtr(&r));
  EXPECT_FALSE(Passes(k.c.get(), 8, 8));
  EXPECT_TRUE(Passes(k.c.get(), 35, 25));
  // The slanted edge from 30,5 to 5,25 crosses y 20 at x 11.25, so x 28 is well outside the
  // triangle.
  EXPECT_TRUE(Passes(k.c.get(), 28, 20)) << "inside the bounds rectangle, outside the polygon";
}

}  // namespace

}  // namespace clip_rgn_test
