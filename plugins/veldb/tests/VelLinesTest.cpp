// Points and lines: their record bodies in every generation (judged by the
// outside python3 reader), their answers to the frame's messages, and
// splits, sub-lines, points and transforms checked against numpy.
#include <cmath>
#include <sstream>

#include "entities/VelLines.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace vel_lines_test {

using namespace enttest;

namespace {

// Checks the point and line entities from three sides: the bytes they store, their answers to
// messages, and the geometry they compute. Entities come from the fixture's Make, get their
// coordinates written straight into their fields, and are then driven through Msg or ReadRecord.
// Stored bodies are decoded by an outside reader, so a mistake shared by the entity's own writing
// and reading would still show. Computed geometry is gathered as lines of text and judged by one
// numpy script, whose field order must match what the test prints.
class VelLinesTest : public EntTest {};

// Builds the body of a version 24 record, four bytes a value. The tests pass values a float holds
// exactly, so comparing them with doubles needs no tolerance.
std::vector<uint8_t> Floats(std::initializer_list<float> v) {
  std::vector<uint8_t> out;
  RecWriter w(&out);
  for (float f : v) w.PutFloat(f);
  return out;
}

TEST_F(VelLinesTest, BodiesOfEveryWrittenVersionReadByThePeer) {
  auto* pt = Make<CVelPoint2>(kClassPoint2);
  auto* l2 = Make<CVelLine2>(kClassLine2);
  auto* l3 = Make<CVelLine3>(kClassLine3);
  pt->m_pt = {1.25, -2.5};
  // 0.1 has no exact binary form, so the reader prints it as 0.1 only if the full double was
  // stored; a float would show extra digits.
  l2->m_line = {{0.1, 0.2}, {3e10, -4.75}};
  l3->m_line = {{1, 2, 3}, {-4, 5.5, 1e-7}};
  std::string err;
  // The bodies come out version by version, three for 49 and then three for 25, which is why the
  // expected text is the same block twice.
  const std::string out = PeerDecode(Bodies({{1, pt}, {2, l2}, {14, l3}}, {49u, 25u}), &err);
  // Checked first, so that a failure of the reader shows its own message and not a puzzling text
  // difference.
  ASSERT_TRUE(err.empty()) << err;
  const std::string v49 =
      "{\"pt\": [1.25, -2.5]}\n"
      "{\"p1\": [0.1, 0.2], \"p2\": [30000000000.0, -4.75]}\n"
      "{\"p1\": [1.0, 2.0, 3.0], \"p2\": [-4.0, 5.5, 1e-07]}\n";
  EXPECT_EQ(out, v49 + v49);
  for (CVelEntity* e :
       {static_cast<CVelEntity*>(pt), static_cast<CVelEntity*>(l2), static_cast<CVelEntity*>(l3)})
    EXPECT_EQ(Body(e, 49).size(), static_cast<size_t>(AsInt(e->Msg(MSG_DocFileBodySize, 49))));
}

// Records of version 24 hold floats (the 3-D line doubles); written back
// they take the current layout of doubles.
TEST_F(VelLinesTest, OldestRecordsReadAsTheSameGeometry) {
  const std::vector<uint8_t> line = OldestRecord(2, Floats({1.5f, 2.5f, -3.0f, 4.25f}));
  auto* l2 = Make<CVelLine2>(kClassLine2);
  CBDScan s(line.data(), line.size());
  ASSERT_TRUE(l2->ReadRecord(s, 24, DefaultRecCtx()));
  EXPECT_EQ(l2->m_line.start.x, 1.5);
  EXPECT_EQ(l2->m_line.end.y, 4.25);
  // Four doubles of 8 bytes, although the record read held only 16 bytes of floats.
  EXPECT_EQ(Body(l2, 49).size(), 32u);

  const std::vector<uint8_t> point = OldestRecord(1, Floats({7.0f, -8.0f}));
  auto* pt = Make<CVelPoint2>(kClassPoint2);
  CBDScan sp(point.data(), point.size());
  ASSERT_TRUE(pt->ReadRecord(sp, 24, DefaultRecCtx()));
  EXPECT_EQ(pt->m_pt.y, -8.0);

  // A cut float body is damage.
  const std::vector<uint8_t> cut = OldestRecord(2, Floats({1.5f, 2.5f, -3.0f}));
  auto* bad = Make<CVelLine2>(kClassLine2);
  CBDScan sb(cut.data(), cut.size());
  EXPECT_FALSE(bad->ReadRecord(sb, 24, DefaultRecCtx()));
}

TEST_F(VelLinesTest, FrameAnswers) {
  auto* pt = Make<CVelPoint2>(kClassPoint2);
  pt->m_pt = {3, 4};
  GPOINT3D out{};
  // A point has no extent, so its middle is the point itself.
  MSGS_EntGetInfo q13{EGI_MID_PT, nullptr, &out};
  EXPECT_EQ(AsU32(pt->Msg(MSG_EntGetInfo, MpPtr(&q13))), 1u);
  EXPECT_EQ(out.x, 3.0);
  EXPECT_EQ(out.y, 4.0);
  // The -1 is a marker: a refused length query must leave the caller's variable alone.
  double len = -1;
  MSGS_EntGetInfo q16{EGI_LENGTH, nullptr, &len};
  EXPECT_EQ(AsU32(pt->Msg(MSG_EntGetInfo, MpPtr(&q16))), 0u);
  EXPECT_EQ(len, -1.0);
  // A point has just index 0. Setting index 1 is refused and must not move it, and the same call
  // with index 0 then succeeds.
  MSGS_EntSetPt2 set1{1, {9, 9}};
  EXPECT_EQ(AsU32(pt->Msg(MSG_EntSetPt2, MpPtr(&set1))), 0u);
  EXPECT_EQ(pt->m_pt.x, 3.0);
  MSGS_EntSetPt2 set0{0, {9, 8}};
  EXPECT_EQ(AsU32(pt->Msg(MSG_EntSetPt2, MpPtr(&set0))), 1u);
  EXPECT_EQ(pt->m_pt.y, 8.0);

  auto* l3 = Make<CVelLine3>(kClassLine3);
  l3->m_line = {{0, 0, 0}, {2, 4, 6}};
  // Index 2 of a line is its midpoint, here half of (2, 4, 6); index 3 is refused.
  MSGS_EntGetPt mid{2, &out};
  ASSERT_EQ(AsU32(l3->Msg(MSG_EntGetPoint, MpPtr(&mid))), 1u);
  EXPECT_EQ(out.x, 1.0);
  EXPECT_EQ(out.y, 2.0);
  EXPECT_EQ(out.z, 3.0);
  MSGS_EntGetPt none{3, &out};
  EXPECT_EQ(AsU32(l3->Msg(MSG_EntGetPoint, MpPtr(&none))), 0u);

  auto* l2 = Make<CVelLine2>(kClassLine2);
  // The argument 1 asks a 2-D line for its geometry. The numpy test below casts this answer to
  // GLINE2D, so other arguments and other entities must answer null.
  EXPECT_NE(l2->Msg(MSG_EntGetGeo2, 1), nullptr);
  EXPECT_EQ(l2->Msg(MSG_EntGetGeo2, 0), nullptr);
  EXPECT_EQ(pt->Msg(MSG_EntGetGeo2, 1), nullptr);
}

TEST_F(VelLinesTest, DrawSendsOnePrimitive) {
  auto* l2 = Make<CVelLine2>(kClassLine2);
  // A measure gets the line without the drawing set-up.
  for (bool measure : {false, true}) {
    // A fresh recorder for each pass, so that the counts start at zero.
    Recorder gp;
    if (measure) gp.Answer(MSG_GPIsExtents, 1);
    l2->Msg(MSG_EntDraw, MpPtr(&gp));
    EXPECT_EQ(gp.Count(MSG_GPLine2), 1u);
    // The renderer gets the address of the entity's own line, not of a copy.
    EXPECT_EQ(gp.Last(MSG_GPLine2), reinterpret_cast<MPPTR>(&l2->m_line));
    EXPECT_EQ(gp.Count(MSG_GPSetObj), measure ? 0u : 1u);
    EXPECT_EQ(gp.Count(MSG_GPSetLColor), measure ? 0u : 1u);
  }
}

TEST_F(VelLinesTest, ListTextAndAttributes) {
  auto* l2 = Make<CVelLine2>(kClassLine2);
  l2->m_line = {{1, 2}, {3, 4}};
  MRef<IStr> s(MakeStr());
  l2->Msg(MSG_EntListText, MpPtr(s.get()));
  const std::u16string text = s->StrPtr();
  EXPECT_NE(text.find(u"Line"), std::u16string::npos);
  EXPECT_NE(text.find(u"p1="), std::u16string::npos);
  // "p2" set by name through the metadata service.
  GPOINT2D p{7, 8};
  EXPECT_TRUE(l2->Ent() && pgp[hMetadata]);
  // The request carries only a pointer to p, so the type code has to match what p really is.
  MSGS_MDMObjData r{l2, u"p2", &p, ENTDATA_GPOINT2D};
  EXPECT_TRUE(AsBool(pgp[hMetadata]->Msg(MSG_MDMObjSetData, MpPtr(&r))));
  EXPECT_EQ(l2->m_line.end.x, 7.0);
}

// Splits, sub-lines and transforms against numpy.
TEST_F(VelLinesTest, GeometryAgreesWithNumpy) {
  // A level line, a slanted one across the axes, and a short one far from the origin, where
  // rounding weighs more.
  const GLINE2D lines[] = {{{0, 0}, {10, 0}}, {{-3.5, 2}, {4, -7.25}}, {{1e3, 1e3}, {1e3 + 1, 1e3 - 2}}};
  // The ends 0 and 1 are included: there one half of the split has no length, and at 0 the
  // sub-line has none either.
  const double ts[] = {0, 0.25, 0.5, 0.9, 1};
  std::ostringstream in;
  // Seventeen digits bring a double back unchanged from text, so printing adds no error of its
  // own.
  in.precision(17);
  for (const GLINE2D& l : lines)
    for (double t : ts) {
      auto* e = Make<CVelLine2>(kClassLine2);
      e->m_line = l;
      // The answer is an array of two entities, the part before t and the part after it.
      auto** pair = static_cast<IEntity**>(e->Msg(MSG_EntSplitAt, MpPtr(&t)));
      ASSERT_NE(pair, nullptr);
      const auto* a = static_cast<GLINE2D*>(pair[0]->Msg(MSG_EntGetGeo2, 1));
      const auto* b = static_cast<GLINE2D*>(pair[1]->Msg(MSG_EntGetGeo2, 1));
      // The piece from half of t up to t. On the first line with t = 0.5 the split is at (5, 0)
      // and the piece runs from (2.5, 0) to (5, 0).
      MSGS_EntSubCurve sc{t * 0.5, t};
      auto* sub = static_cast<IEntity*>(e->Msg(MSG_EntSubCurve, MpPtr(&sc)));
      const auto* s = static_cast<GLINE2D*>(sub->Msg(MSG_EntGetGeo2, 1));
      in << "S " << l.start.x << ' ' << l.start.y << ' ' << l.end.x << ' ' << l.end.y << ' ' << t << ' '
         << a->start.x << ' ' << a->start.y << ' ' << a->end.x << ' ' << a->end.y << ' ' << b->start.x << ' '
         << b->start.y << ' ' << b->end.x << ' ' << b->end.y << ' ' << s->start.x << ' ' << s->start.y << ' '
         << s->end.x << ' ' << s->end.y << '\n';
    }
  // Transforms: a rotation with translation, a mirror, a scale.
  const double ang = 0.7;
  // Starts all three matrices at zero, so only the entries that differ from zero are set below.
  TMATD mats[3] = {};
  // Points are row vectors multiplied from the left, so the shift (5, -2) stands in the last row
  // and not in the last column.
  mats[0].m[0][0] = std::cos(ang), mats[0].m[0][1] = std::sin(ang), mats[0].m[1][0] = -std::sin(ang),
  mats[0].m[1][1] = std::cos(ang), mats[0].m[2][2] = 1, mats[0].m[3][0] = 5, mats[0].m[3][1] = -2,
  mats[0].m[3][3] = 1;
  mats[1].m[0][0] = -1, mats[1].m[1][1] = 1, mats[1].m[2][2] = 1, mats[1].m[3][3] = 1;
  // Uneven factors and a shift in z show swapped axes: (1, 2, 3) becomes (2, 6, 13).
  mats[2].m[0][0] = 2, mats[2].m[1][1] = 3, mats[2].m[2][2] = 4, mats[2].m[3][2] = 1, mats[2].m[3][3] = 1;
  for (const TMATD& m : mats) {
    auto* e = Make<CVelLine3>(kClassLine3);
    // The script repeats these two end points, so a change here has to be made there as well.
    e->m_line = {{1, 2, 3}, {-4, 0.5, 2}};
    e->Msg(MSG_EntTransform, MpPtr(&m));
    in << "T";
    // Written row by row, the order in which the script's reshape(4, 4) reads them.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) in << ' ' << m.m[r][c];
    in << ' ' << e->m_line.start.x << ' ' << e->m_line.start.y << ' ' << e->m_line.start.z << ' '
       << e->m_line.end.x << ' ' << e->m_line.end.y << ' ' << e->m_line.end.z << '\n';
  }
  // A parameter beyond the end of the line yields no split and a null answer.
  double bad = 1.5;
  auto* e = Make<CVelLine2>(kClassLine2);
  EXPECT_EQ(e->Msg(MSG_EntSplitAt, MpPtr(&bad)), nullptr);

  // An S line holds the source line and t in v[0:5] and twelve result numbers after them: first
  // part, second part, sub-line. A T line holds 16 matrix entries and then six coordinates. The
  // script uses np without importing it, so RunNumpy has to provide the name.
  const char* script = R"(
import sys
bad = 0
for line in sys.stdin:
    f = line.split()
    v = np.array([float(x) for x in f[1:]])
    if f[0] == 'S':
        p0, p1, t = v[0:2], v[2:4], v[4]
        at = p0 + (p1 - p0) * t
        mid = p0 + (p1 - p0) * t * 0.5
        want = np.concatenate([p0, at, at, p1, mid, at])
        got = v[5:17]
    else:
        m = v[0:16].reshape(4, 4)
        pts = np.array([[1, 2, 3, 1], [-4, 0.5, 2, 1]]) @ m
        pts = pts[:, :3] / pts[:, 3:4]
        want = pts.reshape(-1)
        got = v[16:22]
    if not np.allclose(got, want, rtol=0, atol=1e-9):
        bad += 1
        print('MISMATCH', line.strip(), want)
print('bad', bad)
)";
  std::string out, err;
  ASSERT_TRUE(RunNumpy(script, in.str(), &out, &err)) << err;
  // Each mismatch is printed ahead of the count, so a failed comparison also shows the input line
  // and the values numpy expected.
  EXPECT_EQ(out, "bad 0\n");
}

}  // namespace

}  // namespace vel_lines_test
