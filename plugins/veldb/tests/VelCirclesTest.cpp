// Circles and arcs: bodies in every generation (the outside python3 reader
// agrees), setters by index, mirrors and non-uniform scales, the circle's
// split (whose arc keeps the circle's attributes), hits on filled and
// unfilled circles, and transforms, splits and points against numpy.
#include <cmath>
#include <numbers>
#include <sstream>

#include "entities/VelCircles.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace vel_circles_test {

using namespace enttest;

namespace {

constexpr double kPi = std::numbers::pi;

class VelCirclesTest : public EntTest {};

// The outside reader prints one JSON line for each body, in the order given, and its whole output
// is compared as text. Key order, number format and even the sign of a zero therefore count.
TEST_F(VelCirclesTest, BodiesOfEveryWrittenVersionReadByThePeer) {
  auto* cir = Make<CVelCir2>(kClassCir2);
  auto* arc = Make<CVelArc2>(kClassArc2);
  auto* cir3 = Make<CVelCir3>(kClassCir3);
  auto* arc3 = Make<CVelArc3>(kClassArc3);
  cir->m_cir = {{1, 2}, 3.5};
  arc->m_arc = {{{-1, 0.5}, 2}, 0.25, 1.5};
  cir3->m_cir.centre = {1, 2, 3};
  cir3->m_cir.radius = 4;
  arc3->m_arc.centre = {0, 0, 1};
  arc3->m_arc.radius = 2;
  arc3->m_arc.start = 0.5;
  arc3->m_arc.sweep = 2.5;
  std::string err;
  // Each number paired with an entity is the record type the reader decodes its body by. The same
  // four bodies go out once for version 49 and once for version 25, and both rounds must decode
  // alike, which is why the expected text is simply doubled.
  const std::string out = PeerDecode(Bodies({{6, cir}, {7, arc}, {21, cir3}, {22, arc3}}, {49u, 25u}), &err);
  ASSERT_TRUE(err.empty()) << err;
  const std::string one =
      "{\"center\": [1.0, 2.0], \"radius\": 3.5}\n"
      "{\"arc_width\": 1.5, \"center\": [-1.0, 0.5], \"radius\": 2.0, \"starting_angle\": 0.25}\n"
      "{\"center\": [1.0, 2.0, 3.0], \"orientation_angles\": [0.0, -0.0, 0.0], \"radius\": 4.0}\n"
      "{\"arc_width\": 2.5, \"center\": [0.0, 0.0, 1.0], \"orientation_angles\": [0.0, -0.0, 0.0], "
      "\"radius\": 2.0,"
      " \"starting_angle\": 0.5}\n";
  EXPECT_EQ(out, one + one);
  // The sizes are whole counts of 8-byte doubles. A circle has 3 (centre x and y, radius), so 24,
  // and an arc adds start and sweep for 40. In 3-D the centre takes three and the orientation
  // three angles, giving 7 doubles or 56, and the arc's two more make 72.
  const struct {
    CVelEntity* e;
    int size;
  } sizes[] = {{cir, 24}, {arc, 40}, {cir3, 56}, {arc3, 72}};
  // The declared size and the bytes really written are checked separately, because a body that
  // disagrees with its own size would not fit the room reserved for it.
  for (const auto& s : sizes) {
    EXPECT_EQ(AsInt(s.e->Msg(MSG_DocFileBodySize, 49)), s.size);
    EXPECT_EQ(Body(s.e, 49).size(), static_cast<size_t>(s.size));
  }
}

// The orientation is stored as three angles and read back as the same
// rotation; a 3-D arc keeps its sweep.
TEST_F(VelCirclesTest, ThreeDimensionalArcReadsBack) {
  auto* arc3 = Make<CVelArc3>(kClassArc3);
  arc3->m_arc.centre = {1, -2, 3};
  arc3->m_arc.radius = 5;
  arc3->m_arc.start = 1.25;
  arc3->m_arc.sweep = 3.75;
  const OANG a{0.3, -0.4, 1.1};
  // The record holds angles while the object holds a quaternion, so the start value is built from
  // angles that are all non-zero. A mix-up of axes or signs on the way out or back then shows.
  OAng2QRot(&a, &arc3->m_arc.orient);
  const std::vector<uint8_t> rec = Record(arc3, 49);
  auto* back = Make<CVelArc3>(kClassArc3);
  CBDScan s(rec.data(), rec.size());
  ASSERT_TRUE(back->ReadRecord(s, 49, DefaultRecCtx()));
  EXPECT_EQ(back->m_arc.sweep, 3.75);
  EXPECT_EQ(back->m_arc.centre.y, -2.0);
  const double* q0 = &arc3->m_arc.orient.w;
  const double* q1 = &back->m_arc.orient.w;
  // A quaternion and its negation are the same rotation, and the trip through angles may return
  // either. A negative dot product means the opposite one came back, so its sign is flipped before
  // the components are compared.
  const double sign = (q0[0] * q1[0] + q0[1] * q1[1] + q0[2] * q1[2] + q0[3] * q1[3]) < 0 ? -1 : 1;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(q1[i] * sign, q0[i], 1e-9) << i;
  // A new 3-D circle starts with the identity rotation.
  auto* cir3 = Make<CVelCir3>(kClassCir3);
  EXPECT_EQ(cir3->m_cir.orient.w, 1.0);
  // The 3-D classes copy nothing of their own.
  EXPECT_EQ(cir3->Msg(MSG_EntCopy, 0), nullptr);
  EXPECT_EQ(cir3->Msg(MSG_EntClassLabel, 0), nullptr);
}

// Builds a version 24 record by hand: 4 bytes of length, 1 byte and 23 zeros make the 28-byte
// header, and five 4-byte floats follow as centre x, centre y, radius, start and sweep, 48 bytes
// in all. The values are exact in a float, so they can be compared without a tolerance after
// widening to double.
TEST_F(VelCirclesTest, OldestRecordsHoldFloats) {
  std::vector<uint8_t> rec;
  RecWriter w(&rec);
  w.Put32(28 + 20);
  w.Put8(7);
  w.PutZeros(23);
  for (float f : {1.0f, 2.0f, 3.0f, 0.5f, 1.5f}) w.PutFloat(f);
  auto* arc = Make<CVelArc2>(kClassArc2);
  CBDScan s(rec.data(), rec.size());
  ASSERT_TRUE(arc->ReadRecord(s, 24, DefaultRecCtx()));
  EXPECT_EQ(arc->m_arc.circle.radius, 3.0);
  EXPECT_EQ(arc->m_arc.sweep, 1.5);
  rec.resize(rec.size() - 4);
  // The length field is brought down to 44 along with the buffer, so the header agrees with what
  // is there. The refusal must then come from the body, which has 16 of its 20 bytes and lacks the
  // sweep.
  RecWriter(&rec).Patch32(0, static_cast<uint32_t>(rec.size()));
  auto* cut = Make<CVelArc2>(kClassArc2);
  CBDScan s2(rec.data(), rec.size());
  EXPECT_FALSE(cut->ReadRecord(s2, 24, DefaultRecCtx()));
}

// An answer of 1 means the message was accepted, not that a value changed: the angle at index 1
// answers 1 and leaves the start at 0.5, while radius and sweep answer 0 for an index they do not
// take. All cases run on one arc, so the fields are checked after the loop.
TEST_F(VelCirclesTest, SettersByIndex) {
  auto* arc = Make<CVelArc2>(kClassArc2);
  arc->m_arc = {{{0, 0}, 1}, 0.5, 1};
  const struct {
    MSGID id;
    int index;
    uint32_t want;
  } cases[] = {
      {MSG_EntSetAngle, 1, 1},  {MSG_EntSetRadius, 1, 0}, {MSG_EntSetSweep, 2, 0},
      {MSG_EntSetRadius, 0, 1}, {MSG_EntSetSweep, 0, 1},
  };
  for (const auto& c : cases) {
    MSGS_EntSetValue v{c.index, 9.0};
    EXPECT_EQ(AsU32(arc->Msg(c.id, MpPtr(&v))), c.want) << c.id << ' ' << c.index;
  }
  EXPECT_EQ(arc->m_arc.start, 0.5);  // index 1 of the angle changed nothing
  EXPECT_EQ(arc->m_arc.circle.radius, 9.0);
  EXPECT_EQ(arc->m_arc.sweep, 9.0);
  auto* cir3 = Make<CVelCir3>(kClassCir3);
  // The components run w, x, y, z, so this is a half turn about the x axis, and x is the one that
  // tells it from the identity.
  const QROT q{0, 1, 0, 0};
  MSGS_EntSetQRot sq{0, &q};
  EXPECT_EQ(AsU32(cir3->Msg(MSG_EntSetQRot, MpPtr(&sq))), 1u);
  EXPECT_EQ(cir3->m_cir.orient.x, 1.0);
  MSGS_EntSetQRot sq1{1, &q};
  EXPECT_EQ(AsU32(cir3->Msg(MSG_EntSetQRot, MpPtr(&sq1))), 0u);
}

TEST_F(VelCirclesTest, MirrorAndScale) {
  auto* arc = Make<CVelArc2>(kClassArc2);
  arc->m_arc = {{{0, 0}, 1}, 0, kPi / 2};
  TMATD mirror{};
  mirror.m[0][0] = -1, mirror.m[1][1] = 1, mirror.m[2][2] = 1, mirror.m[3][3] = 1;
  arc->Msg(MSG_EntTransform, MpPtr(&mirror));
  // The quarter arc from (1, 0) to (0, 1) lands on (-1, 0) to (0, 1). The sweep stays positive, so
  // the arc has to begin at its old end point: start becomes a quarter turn rather than a half.
  EXPECT_NEAR(arc->m_arc.start, kPi / 2, 1e-9);
  EXPECT_NEAR(arc->m_arc.sweep, kPi / 2, 1e-12);

  auto* cir = Make<CVelCir2>(kClassCir2);
  cir->m_cir = {{1, 1}, 2};
  TMATD scale{};
  scale.m[0][0] = 2, scale.m[1][1] = 3, scale.m[2][2] = 1, scale.m[3][3] = 1;
  cir->Msg(MSG_EntTransform, MpPtr(&scale));
  // A circle stays a circle under unequal scales, and the radius follows the y scale here: the
  // centre (1, 1) goes to (2, 3) and the top point (1, 3) to (2, 9), which are 6 apart.
  EXPECT_NEAR(cir->m_cir.radius, 6.0, 1e-12);
  EXPECT_NEAR(cir->m_cir.centre.x, 2.0, 1e-12);
}

// The arc a circle opens into keeps the circle's attributes and not the
// document's current ones.
TEST_F(VelCirclesTest, SplitCircleKeepsItsAttributes) {
  auto* cir = Make<CVelCir2>(kClassCir2);
  cir->m_cir = {{5, -1}, 2.5};
  cir->Props() = {7, 0xFF00AA00, 44, 12, 0};
  doc.cur = {1, 0xFFFF0000, 0, 3, 0};  // the document's current attributes differ
  double t = 0.25;
  // A circle has no ends, so cutting it once gives a single arc and the second slot stays null.
  // The parameter is a fraction of the full turn: 0.25 puts the start at a quarter turn, and the
  // sweep is the whole turn.
  auto** pair = static_cast<IEntity**>(cir->Msg(MSG_EntSplitAt, MpPtr(&t)));
  ASSERT_NE(pair, nullptr);
  ASSERT_NE(pair[0], nullptr);
  EXPECT_EQ(pair[1], nullptr);
  auto* arc = static_cast<CVelArc2*>(static_cast<IMObject*>(pair[0]));
  EXPECT_NEAR(arc->m_arc.start, kPi / 2, 1e-9);
  EXPECT_NEAR(arc->m_arc.sweep, GFULL_TURN, 1e-12);
  EXPECT_EQ(arc->m_arc.circle.radius, 2.5);
  EXPECT_EQ(arc->m_arc.circle.centre.x, 5.0);
  const ENTPROPS& p = arc->Props();
  EXPECT_EQ(p.weight, 7u);
  EXPECT_EQ(p.color, 0xFF00AA00u);
  EXPECT_EQ(p.lstyle, 44u);
  EXPECT_EQ(p.layer, 12u);
  // Parameters outside 0 to 1 are refused with null instead of being wrapped round or clamped.
  for (double bad : {-0.1, 1.1}) EXPECT_EQ(cir->Msg(MSG_EntSplitAt, MpPtr(&bad)), nullptr);
}

// With radius 10 the points lie 5, exactly 10 and about 11.3 from the centre, so the rim itself
// counts as a hit.
TEST_F(VelCirclesTest, HitsOnFilledAndUnfilledCircles) {
  auto* cir = Make<CVelCir2>(kClassCir2);
  cir->m_cir = {{0, 0}, 10};
  cir->m_fill = {9, 0xFF00FF00, 0};
  MSGS_EntHitTest inside{{3, 4, 0}, nullptr, nullptr};
  MSGS_EntHitTest edge{{6, 8, 0}, nullptr, nullptr};
  MSGS_EntHitTest outside{{8, 8, 0}, nullptr, nullptr};
  EXPECT_EQ(cir->Msg(MSG_EntHitTest, MpPtr(&inside)), static_cast<IMObject*>(cir));
  EXPECT_EQ(cir->Msg(MSG_EntHitTest, MpPtr(&edge)), static_cast<IMObject*>(cir));
  EXPECT_EQ(cir->Msg(MSG_EntHitTest, MpPtr(&outside)), nullptr);
  // The "No Fill" style or no colour: the base's outline hit test, which
  // has no pick processor here and hits nothing.
  cir->m_fill = {doc.noFillId, 0xFF00FF00, 0};
  EXPECT_EQ(cir->Msg(MSG_EntHitTest, MpPtr(&inside)), nullptr);
  cir->m_fill = {9, 0, 0};
  EXPECT_EQ(cir->Msg(MSG_EntHitTest, MpPtr(&inside)), nullptr);
}

// Arc transforms, splits and points, and circle transforms, against numpy.
TEST_F(VelCirclesTest, GeometryAgreesWithNumpy) {
  // The second arc ends at 6.7, past a full turn, so splitting it at its end needs the angle
  // wrapped. The third sweeps more than half a turn.
  const GARC2D arcs[] = {{{{0, 0}, 1}, 0, kPi / 2}, {{{3, -2}, 2.5}, 5.5, 1.2}, {{{-1, 4}, 0.75}, 2.0, 4.0}};
  // Points are row vectors, so translations sit in row 3. The three matrices are a rotation with a
  // shift, a mirror in y with a shift, and an even scale. They all keep circles round, which the
  // script relies on when it expects the sweep unchanged.
  TMATD mats[3] = {};
  const double ang = -1.1;
  mats[0].m[0][0] = std::cos(ang), mats[0].m[0][1] = std::sin(ang), mats[0].m[1][0] = -std::sin(ang);
  mats[0].m[1][1] = std::cos(ang), mats[0].m[2][2] = 1, mats[0].m[3][0] = 2, mats[0].m[3][1] = 7;
  mats[0].m[3][3] = 1;
  mats[1].m[0][0] = 1, mats[1].m[1][1] = -1, mats[1].m[2][2] = 1, mats[1].m[3][0] = 1, mats[1].m[3][3] = 1;
  mats[2].m[0][0] = 2.5, mats[2].m[1][1] = 2.5, mats[2].m[2][2] = 1, mats[2].m[3][3] = 1;
  std::ostringstream in;
  // Seventeen digits carry a double through text unchanged; the default six would fail the
  // script's tolerances.
  in.precision(17);
  for (const GARC2D& a : arcs) {
    for (const TMATD& m : mats) {
      auto* e = Make<CVelArc2>(kClassArc2);
      e->m_arc = a;
      e->Msg(MSG_EntTransform, MpPtr(&m));
      in << "T " << a.circle.centre.x << ' ' << a.circle.centre.y << ' ' << a.circle.radius << ' ' << a.start
         << ' ' << a.sweep;
      // The matrix goes out row by row, because the script takes numbers 5 to 20 of a T line and
      // reshapes them to 4 by 4. The result follows as numbers 21 to 25.
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) in << ' ' << m.m[r][c];
      const GARC2D& b = e->m_arc;
      in << ' ' << b.circle.centre.x << ' ' << b.circle.centre.y << ' ' << b.circle.radius << ' ' << b.start
         << ' ' << b.sweep << '\n';
    }
    // At 0 and 1 one part has no sweep, yet both parts must still be returned.
    for (double t : {0.0, 0.3, 1.0}) {
      auto* e = Make<CVelArc2>(kClassArc2);
      e->m_arc = a;
      auto** pair = static_cast<IEntity**>(e->Msg(MSG_EntSplitAt, MpPtr(&t)));
      ASSERT_NE(pair, nullptr);
      const auto* p = static_cast<GARC2D*>(pair[0]->Msg(MSG_EntGetGeo2, 3));
      const auto* q = static_cast<GARC2D*>(pair[1]->Msg(MSG_EntGetGeo2, 3));
      in << "S " << a.start << ' ' << a.sweep << ' ' << t << ' ' << p->start << ' ' << p->sweep << ' '
         << q->start << ' ' << q->sweep << '\n';
    }
    auto* e = Make<CVelArc2>(kClassArc2);
    e->m_arc = a;
    in << "P " << a.circle.centre.x << ' ' << a.circle.centre.y << ' ' << a.circle.radius << ' ' << a.start
       << ' ' << a.sweep;
    // Point 0 is the middle of the arc, 1 its start and 2 its end; the script lists its expected
    // points in the same order.
    for (int i = 0; i < 3; ++i) {
      GPOINT3D out{};
      MSGS_EntGetPt r{i, &out};
      ASSERT_EQ(AsU32(e->Msg(MSG_EntGetPoint, MpPtr(&r))), 1u);
      in << ' ' << out.x << ' ' << out.y;
    }
    in << '\n';
  }
  // Angles are compared modulo a turn, so values just either side of zero still match. TURN is
  // short of two pi by about 1.8e-10, which the 1e-9 limit absorbs. For a mirroring matrix the
  // expected start is the image of the old start less the sweep: 0 to a quarter turn, mirrored in
  // y, starts at minus a quarter.
  const char* script = R"(
import sys
TURN = 6.283185307
def norm(a):
    while a < 0: a += TURN
    while a >= TURN: a -= TURN
    return a
def angdiff(a, b):
    d = (a - b) % TURN
    return min(d, TURN - d)
bad = 0
for line in sys.stdin:
    f = line.split()
    v = [float(x) for x in f[1:]]
    ok = True
    if f[0] == 'T':
        cx, cy, r, st, sw = v[0:5]
        m = np.array(v[5:21]).reshape(4, 4)
        got = v[21:26]
        def tf(p):
            q = np.array([p[0], p[1], 0, 1]) @ m
            return q[:2] / q[3]
        c = tf((cx, cy))
        top = tf((cx, cy + r))
        s = tf((cx + r * np.cos(st), cy + r * np.sin(st)))
        want_r = np.linalg.norm(top - c)
        want_st = np.arctan2(s[1] - c[1], s[0] - c[0])
        if np.linalg.det(m[:2, :2]) < 0:
            want_st = want_st - sw
        ok = (np.allclose(got[0:3], [c[0], c[1], want_r], rtol=0, atol=1e-9)
              and angdiff(got[3], want_st) < 1e-9 and abs(got[4] - sw) < 1e-12)
    elif f[0] == 'S':
        st, sw, t = v[0:3]
        c = sw * t
        want = [st, c, norm(st + c), sw - c]
        ok = (abs(v[3] - want[0]) < 1e-12 and abs(v[4] - want[1]) < 1e-12
              and angdiff(v[5], want[2]) < 1e-9 and abs(v[6] - want[3]) < 1e-12)
    else:
        cx, cy, r, st, sw = v[0:5]
        want = []
        for a in (st + sw * 0.5, st, st + sw):
            want += [cx + r * np.cos(a), cy + r * np.sin(a)]
        ok = np.allclose(v[5:11], want, rtol=0, atol=1e-9)
    if not ok:
        bad += 1
        print('MISMATCH', line.strip())
print('bad', bad)
)";
  std::string out, err;
  ASSERT_TRUE(RunNumpy(script, in.str(), &out, &err)) << err;
  // Mismatching lines are printed ahead of the count, so a failure shows the input that caused it.
  EXPECT_EQ(out, "bad 0\n");
}

}  // namespace

}  // namespace vel_circles_test
