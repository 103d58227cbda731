// Arrowheads: the corners of each shape, and the processor's fill colour
// and line width left as they were.
#include <gtest/gtest.h>

#include <cmath>

#include "tables/Arrowhead.h"
#include "tarne/GeoProc.h"

namespace arrowhead_test {

namespace {

using namespace veldb;

// Checks which draw messages each arrowhead type sends, and with which points. The renderer here
// draws nothing: it logs line, polygon and circle messages with their points, and keeps fill
// colour and line width in fields that the set messages overwrite. The test gives each type a
// fresh renderer, compares its log with a table in order, and then expects both fields to hold
// their starting values again.
class ArrowProc final : public IGeoProc {
 public:
  std::vector<std::pair<MSGID, std::vector<GPOINT2D>>> calls;
  uint32_t fill = 0xFF0000FF, width = 3;
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPGetFColor:
        return RtnU32(fill);
      case MSG_GPGetLWidth:
        return RtnU32(width);
      case MSG_GPSetFColor:
        fill = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_GPSetLWidth:
        width = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_GPGLine2: {
        const auto* l = reinterpret_cast<const GLINE2D*>(mp);
        calls.push_back({idMsg, {l->start, l->end}});
        return nullptr;
      }
      case MSG_GPFillPgon2:
      case MSG_GPPgon2: {
        const auto* r = reinterpret_cast<const MSGS_GPPoints2*>(mp);
        // Copies the n points, so the log does not depend on the sender's array once the message
        // returns.
        calls.push_back({idMsg, std::vector<GPOINT2D>(r->points, r->points + r->n)});
        return nullptr;
      }
      case MSG_GPCir2:
      case MSG_GPFillCir2: {
        const auto* c = reinterpret_cast<const GCIR2D*>(mp);
        // The radius is stored as the x of a second point, so circles fit the same point list:
        // radius 0.04 reads {0.04, 0}.
        calls.push_back({idMsg, {c->centre, {c->radius, 0}}});
        return nullptr;
      }
    }
    return nullptr;
  }
};

TEST(Arrowhead, ShapesAndRestoredState) {
  using P = std::vector<GPOINT2D>;
  // Tip at the origin and angle 0, so the head lies on negative x: length 0.18 gives x = -0.18,
  // and half the width 0.08 gives y = ±0.04.
  const GPOINT2D T{0, 0}, R{-0.18, -0.04}, L{-0.18, 0.04}, B{-0.18, 0};
  const struct {
    int8_t type;
    std::vector<std::pair<MSGID, P>> want;
  } cases[] = {
      {0, {{MSG_GPFillPgon2, {T, R, L, T}}, {MSG_GPPgon2, {T, R, L, T}}}},
      {1, {{MSG_GPGLine2, {T, R}}, {MSG_GPGLine2, {T, L}}, {MSG_GPGLine2, {R, L}}}},
      {2, {{MSG_GPGLine2, {T, R}}, {MSG_GPGLine2, {T, L}}}},
      {3, {{MSG_GPGLine2, {T, L}}}},
      {4, {{MSG_GPGLine2, {T, R}}}},
      {5, {{MSG_GPFillPgon2, {T, B, L, T}}, {MSG_GPPgon2, {T, B, L, T}}}},
      {6, {{MSG_GPFillPgon2, {T, R, B, T}}, {MSG_GPPgon2, {T, R, B, T}}}},
      {7, {{MSG_GPGLine2, {{-0.04, -0.04}, {0.04, 0.04}}}}},
      {8, {{MSG_GPCir2, {T, {0.04, 0}}}}},
      {9, {{MSG_GPFillCir2, {T, {0.04, 0}}}, {MSG_GPCir2, {T, {0.04, 0}}}}},
      {10, {}},
      {-1, {}},
  };
  for (const auto& c : cases) {
    ArrowProc gp;
    DrawArrowhead(&gp, ARROWREC{0.18f, 0.08f, c.type, {}}, T, 0);
    // Stops here on a wrong count, since the loop indexes both lists by i. Types 10 and -1 must
    // log nothing.
    ASSERT_EQ(gp.calls.size(), c.want.size()) << int(c.type);
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(gp.calls[i].first, c.want[i].first) << int(c.type);
      ASSERT_EQ(gp.calls[i].second.size(), c.want[i].second.size());
      for (size_t k = 0; k < c.want[i].second.size(); ++k) {
        // The sizes are passed as floats, and 0.18f is about 7e-9 off 0.18, hence a tolerance of
        // 1e-7.
        EXPECT_NEAR(gp.calls[i].second[k].x, c.want[i].second[k].x, 1e-7)
            << int(c.type) << ' ' << i << ' ' << k;
        EXPECT_NEAR(gp.calls[i].second[k].y, c.want[i].second[k].y, 1e-7)
            << int(c.type) << ' ' << i << ' ' << k;
      }
    }
    EXPECT_EQ(gp.fill, 0xFF0000FFu);
    EXPECT_EQ(gp.width, 3u);
  }
}

}  // namespace

}  // namespace arrowhead_test
