// Paths, polygons and multi-polygons: bodies in every generation (the
// outside python3 reader agrees), node counts checked against the record,
// the closing rule of polygons, node lists by index, splits against numpy,
// and a multi-polygon drawing its polygons as one filled area.
#include <sstream>

#include "entities/VelPaths.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace vel_paths_test {

using namespace enttest;

namespace {

// Tests the path, polygon and multi-polygon entities at three levels: the bytes of their records,
// the messages that change or read their nodes, and what they draw. Node lists are mostly filled
// straight through m_nodes, then the entity is driven by Msg or ReadRecord and its list is looked
// at again. Written records are decoded by an outside reader, and damaged or oldest-format ones
// are built by hand and read back. Split results are sent as text to a numpy script that computes
// the same cut on its own.
class VelPathsTest : public EntTest {};

// Assign goes straight to the node list and not through the entity's setter messages, so the
// polygon lists given here repeat their first node at the end themselves.
void SetNodes(VelNodes2& n, std::initializer_list<GPOINT2D> pts) {
  n.Assign(pts.begin(), static_cast<uint32_t>(pts.size()));
}
void SetNodes(VelNodes3& n, std::initializer_list<GPOINT3D> pts) {
  n.Assign(pts.begin(), static_cast<uint32_t>(pts.size()));
}

// The shared path record of the oldest files: spline fields, count, spare
// word, float nodes.
std::vector<uint8_t> OldPathBody(int16_t count, std::initializer_list<float> coords) {
  // The count is written as given and is not derived from coords, so the caller must keep the two
  // in step. Four nodes are eight floats: 10 + 2 + 2 + 32 = 46 bytes.
  std::vector<uint8_t> out;
  RecWriter w(&out);
  w.PutZeros(10);
  w.Put16(static_cast<uint16_t>(count));
  w.Put16(0);
  for (float f : coords) w.PutFloat(f);
  return out;
}

TEST_F(VelPathsTest, BodiesOfEveryWrittenVersionReadByThePeer) {
  auto* path = Make<CVelPath2>(kClassPath2);
  auto* poly = Make<CVelPoly2>(kClassPoly2);
  auto* path3 = Make<CVelPath3>(kClassPath3);
  auto* poly3 = Make<CVelPoly3>(kClassPoly3);
  auto* mpoly = Make<CVelMPoly2>(kClassMPoly2);
  auto* mpoly3 = Make<CVelMPoly3>(kClassMPoly3);
  SetNodes(path->m_nodes, {{0, 0}, {1.5, 2}, {-3, 4}});
  SetNodes(poly->m_nodes, {{0, 0}, {1, 0}, {1, 1}, {0, 0}});
  SetNodes(path3->m_nodes, {{1, 2, 3}, {4, 5, 6}});
  SetNodes(poly3->m_nodes, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 1}});
  std::string err;
  // The same six entities are written once as version 49 and once as version 25. The decoded text
  // must therefore be the same block twice, with an empty object for each multi-polygon, which has
  // no nodes of its own.
  const std::string out = PeerDecode(
      Bodies({{3, path}, {4, poly}, {15, path3}, {16, poly3}, {13, mpoly}, {24, mpoly3}}, {49u, 25u}), &err);
  ASSERT_TRUE(err.empty()) << err;
  const std::string one =
      "{\"nodelist2\": [[0.0, 0.0], [1.5, 2.0], [-3.0, 4.0]]}\n"
      "{\"nodelist2\": [[0.0, 0.0], [1.0, 0.0], [1.0, 1.0], [0.0, 0.0]]}\n"
      "{\"nodelist3\": [[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]]}\n"
      "{\"nodelist3\": [[0.0, 0.0, 1.0], [1.0, 0.0, 1.0], [0.0, 1.0, 1.0], [0.0, 0.0, 1.0]]}\n"
      "{}\n{}\n";
  EXPECT_EQ(out, one + one);
  // A two-byte count, then three nodes of two doubles: 3 * 16 = 48.
  EXPECT_EQ(AsInt(path->Msg(MSG_DocFileBodySize, 49)), 2 + 48);
  EXPECT_EQ(AsInt(mpoly->Msg(MSG_DocFileBodySize, 49)), 0);
  // Polygons carry the fill record in their header.
  EXPECT_EQ(poly->FrameSize(49), 42u);
  // The polygon's frame is 12 bytes longer than this one. The 30 is also the length at which the
  // next test cuts a path record to put in its own body.
  EXPECT_EQ(path->FrameSize(49), 30u);
}

// Every count is checked against the record: a count beyond the nodes
// there, or a negative one, makes the body damaged and nothing is read
// past the record.
TEST_F(VelPathsTest, CountsAreCheckedAgainstTheRecord) {
  // count is what the body claims and nodesThere is what is really written after it. Version 24
  // takes the float layout and version 49 the double layout, so both readers meet a count that is
  // too large.
  const struct {
    const char* what;
    uint32_t version;
    int16_t count;
    uint32_t nodesThere;
    bool ok;
  } cases[] = {
      {"exact", 49, 3, 3, true},      {"one short", 49, 3, 2, false}, {"negative", 49, -1, 2, false},
      {"huge", 49, 32767, 4, false},  {"zero", 49, 0, 0, true},       {"old exact", 24, 2, 2, true},
      {"old short", 24, 4, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> body;
    RecWriter w(&body);
    if (c.version < 25) {
      w.PutZeros(10);
      w.Put16(static_cast<uint16_t>(c.count));
      w.Put16(0);
      for (uint32_t i = 0; i < c.nodesThere * 2; ++i) w.PutFloat(static_cast<float>(i));
    } else {
      w.Put16(static_cast<uint16_t>(c.count));
      for (uint32_t i = 0; i < c.nodesThere * 2; ++i) w.PutDouble(i);
    }
    std::vector<uint8_t> rec;
    if (c.version < 25) {
      rec = OldestRecord(3, body);
    } else {
      auto* src = Make<CVelPath2>(kClassPath2);
      rec = Record(src, 49);
      // Keeps only the 30-byte frame of a genuine record and puts the handmade body behind it. The
      // length at offset 0 must then be patched: for "exact" it becomes 30 + 2 + 48 = 80.
      rec.resize(30);
      rec.insert(rec.end(), body.begin(), body.end());
      RecWriter(&rec).Patch32(0, static_cast<uint32_t>(rec.size()));
    }
    // Bytes after the record must never be taken as nodes.
    std::vector<uint8_t> file = rec;
    // The filler is long enough to stand in for the missing node of "one short", which needs 16
    // bytes. The size passed to the reader includes the filler, so only the record's own length
    // can show that the node is not there.
    file.insert(file.end(), 64, 0xAB);
    auto* path = Make<CVelPath2>(kClassPath2);
    MSGS_VelReadBody r{file.data(), static_cast<int32_t>(c.version), static_cast<uint32_t>(file.size()),
                       nullptr};
    EXPECT_EQ(AsBool(path->Msg(MSG_DocFileReadBody, MpPtr(&r))), c.ok);
    if (c.ok) {
      EXPECT_EQ(path->m_nodes.Count(), static_cast<uint32_t>(c.count));
    }
  }
}

// A list longer than a record's count holds declares a body no record can
// hold, and no record is written: the save refuses rather than cut it.
TEST_F(VelPathsTest, OverlongNodeListsHaveNoRecord) {
  auto* path = Make<CVelPath2>(kClassPath2);
  // 32767 is the largest value of the signed 16-bit count. The list is filled exactly to that
  // limit, and the one node appended afterwards must turn the size into kBodyTooLarge.
  for (uint32_t i = 0; i < 32767; ++i) path->m_nodes.Append({double(i), 0});
  EXPECT_EQ(AsInt(path->Msg(MSG_DocFileBodySize, 49)), 2 + 16 * 32767);
  path->m_nodes.Append({1, 1});
  EXPECT_EQ(AsInt(path->Msg(MSG_DocFileBodySize, 49)), kBodyTooLarge);
  EXPECT_TRUE(Record(path, 49).empty());
}

TEST_F(VelPathsTest, OldestPolygonGetsItsClosingNode) {
  // The four corners form an open ring, since (0, 1) differs from (0, 0). The polygon must add a
  // fifth node equal to the first and leave the fourth in place. The path below reads the same
  // bytes, so the class that reads decides whether the ring is closed.
  const std::vector<uint8_t> rec = OldestRecord(3, OldPathBody(4, {0, 0, 2, 0, 2, 1, 0, 1}));
  auto* poly = Make<CVelPoly2>(kClassPoly2);
  CBDScan s(rec.data(), rec.size());
  ASSERT_TRUE(poly->ReadRecord(s, 24, DefaultRecCtx()));
  ASSERT_EQ(poly->m_nodes.Count(), 5u);
  EXPECT_EQ(poly->m_nodes.At(4)->x, 0.0);
  EXPECT_EQ(poly->m_nodes.At(3)->y, 1.0);
  // An old path keeps its nodes as they are.
  auto* path = Make<CVelPath2>(kClassPath2);
  CBDScan s2(rec.data(), rec.size());
  ASSERT_TRUE(path->ReadRecord(s2, 24, DefaultRecCtx()));
  EXPECT_EQ(path->m_nodes.Count(), 4u);
}

TEST_F(VelPathsTest, PolygonNodeSettersKeepItClosed) {
  auto* poly = Make<CVelPoly2>(kClassPoly2);
  SetNodes(poly->m_nodes, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  // Node 0 and the last node are the same corner, so setting index 0 must move index 4 too. Index
  // 2 has no such partner, and index 9 is beyond the five nodes and answers 0.
  MSGS_EntSetPt2 set0{0, {-1, -1}};
  EXPECT_EQ(AsU32(poly->Msg(MSG_EntSetPt2, MpPtr(&set0))), 1u);
  EXPECT_EQ(poly->m_nodes.At(0)->x, -1.0);
  EXPECT_EQ(poly->m_nodes.At(4)->x, -1.0);
  MSGS_EntSetPt2 set2{2, {5, 5}};
  EXPECT_EQ(AsU32(poly->Msg(MSG_EntSetPt2, MpPtr(&set2))), 1u);
  EXPECT_EQ(poly->m_nodes.At(2)->x, 5.0);
  MSGS_EntSetPt2 set9{9, {5, 5}};
  EXPECT_EQ(AsU32(poly->Msg(MSG_EntSetPt2, MpPtr(&set9))), 0u);

  IArray* before = poly->m_nodes.Array();
  // With 1 in the first field, where the accepted call below has 0, the message answers null and
  // the entity keeps the very same array object.
  MSGS_EntSetNodes wrong{1, before};
  EXPECT_EQ(poly->Msg(MSG_EntSetNodes2, MpPtr(&wrong)), nullptr);
  EXPECT_EQ(poly->m_nodes.Array(), before);
  // The element size of 16 is that of a GPOINT2D. It is what sets this array apart from the byte
  // array refused further down.
  MRef<IArray> other(MakeArray(16, 128, 8));
  const GPOINT2D tri[4] = {{0, 0}, {3, 0}, {0, 3}, {0, 0}};
  other->ArAppend(tri, 4);
  MSGS_EntSetNodes take{0, other.get()};
  EXPECT_NE(poly->Msg(MSG_EntSetNodes2, MpPtr(&take)), nullptr);
  EXPECT_EQ(poly->m_nodes.Count(), 4u);
  EXPECT_NE(poly->m_nodes.Array(), other.get());  // a duplicate, not the caller's array
  // The getter hands out the entity's live array, not a copy, so a change made through it would
  // change the polygon.
  EXPECT_EQ(poly->Msg(MSG_EntGetNodes2, 0), static_cast<void*>(poly->m_nodes.Array()));
  // An array of bytes is no node list: refused, the nodes kept.
  MRef<IArray> bytes(MakeArray(1, 16, 1));
  const uint8_t few[3] = {1, 2, 3};
  bytes->ArAppend(few, 3);
  MSGS_EntSetNodes wrongKind{0, bytes.get()};
  EXPECT_EQ(poly->Msg(MSG_EntSetNodes2, MpPtr(&wrongKind)), nullptr);
  EXPECT_EQ(poly->m_nodes.Count(), 4u);
  auto* path3 = Make<CVelPath3>(kClassPath3);
  // A 3D path must not take 2D nodes: read as three coordinates each, they would run across node
  // borders.
  MSGS_EntSetNodes twoD{0, other.get()};
  EXPECT_EQ(path3->Msg(MSG_EntSetNodes3, MpPtr(&twoD)), nullptr);

  auto* poly3 = Make<CVelPoly3>(kClassPoly3);
  SetNodes(poly3->m_nodes, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}});
  MSGS_EntSetPt3 p3{0, {7, 7, 7}};
  EXPECT_EQ(AsU32(poly3->Msg(MSG_EntSetPt3, MpPtr(&p3))), 1u);
  EXPECT_EQ(poly3->m_nodes.At(0)->z, 7.0);
  EXPECT_EQ(poly3->m_nodes.At(3)->z, 7.0);
}

TEST_F(VelPathsTest, MultiPolygonFillsItsPolygonsAsOneArea) {
  auto* mp = Make<CVelMPoly2>(kClassMPoly2);
  // Passing the multi-polygon's entity as parent is what makes the polygon its child; no other
  // call adds it.
  auto* a = new CVelPoly2(doc.Doc(), mp->Ent());
  auto* b = new CVelPoly2(doc.Doc(), mp->Ent());
  SetNodes(a->m_nodes, {{0, 0}, {4, 0}, {4, 4}, {0, 0}});
  SetNodes(b->m_nodes, {{1, 1}, {2, 1}, {2, 2}, {1, 1}});
  Recorder gp;
  mp->Msg(MSG_EntDraw, MpPtr(&gp));
  // One begin and one end for two polygons: with a pair for each, the two would be filled
  // separately instead of as one area.
  EXPECT_EQ(gp.Count(MSG_GPBeginFill), 1u);
  EXPECT_EQ(gp.Count(MSG_GPPgon2), 2u);
  EXPECT_EQ(gp.Count(MSG_GPEndFill), 1u);
  // A pick on a child names the multi-polygon.
  EXPECT_EQ(gp.Last(MSG_GPSetHitObjIfHit), reinterpret_cast<MPPTR>(static_cast<IMObject*>(mp)));
  size_t begin = 0, end = 0;
  for (size_t i = 0; i < gp.log.size(); ++i) {
    if (gp.log[i].id == MSG_GPBeginFill) begin = i;
    if (gp.log[i].id == MSG_GPEndFill) end = i;
  }
  EXPECT_LT(begin, end);
  // The cache holds both polygons.
  const auto* box = static_cast<const GEXT3*>(mp->Msg(MSG_EntGetExtCache, 0));
  ASSERT_NE(box, nullptr);
  // The 4 comes from the first polygon; the second reaches only x = 2.
  EXPECT_EQ(box->high.x, 4.0);
  // A copy takes copies of its polygons.
  IEntity* copy = mp->Ent()->EntCopy(false, nullptr);
  ASSERT_NE(copy, nullptr);
  int kids = 0;
  IDbObject* slEnd = copy->DbSLEnd();
  // The walk ends at the marker given by DbSLEnd, which would otherwise be counted as a child.
  for (IDbObject* c = copy->DbFirstSL(); c && c != slEnd; c = c->DbNextMain()) ++kids;
  EXPECT_EQ(kids, 2);
}

// Splits and sub-paths against numpy's interpolation along the polyline.
TEST_F(VelPathsTest, SplitsAgreeWithNumpy) {
  const std::vector<std::vector<GPOINT2D>> paths = {
      {{0, 0}, {10, 0}},
      {{0, 0}, {3, 4}, {3, 10}, {-2, 10}},
      {{1.5, -2}, {2, 7}, {-4, 1}, {0, 0}, {5, 5}},
  };
  // Each value is a fraction of the whole length, not of one segment. The second path has segments
  // of 5, 6 and 5, so 0.5 means 8 of 16: 3 into the second segment, at (3, 7).
  const double ts[] = {0.1, 0.3, 0.5, 0.77, 0.999};
  std::ostringstream in;
  // Seventeen digits carry a double through text unchanged, so the 1e-9 tolerance in the script
  // measures the split and not the printing.
  in.precision(17);
  for (const auto& pts : paths) {
    for (double t : ts) {
      auto* e = Make<CVelPath2>(kClassPath2);
      e->m_nodes.Assign(pts.data(), static_cast<uint32_t>(pts.size()));
      auto** pair = static_cast<IEntity**>(e->Msg(MSG_EntSplitAt, MpPtr(&t)));
      ASSERT_NE(pair, nullptr);
      in << "P " << t << ' ' << pts.size();
      for (const GPOINT2D& p : pts) in << ' ' << p.x << ' ' << p.y;
      // Each half is written as a bar, its node count and its coordinates. The script splits the
      // line at the bars and expects exactly three parts.
      for (int k = 0; k < 2; ++k) {
        auto* a = static_cast<IArray*>(pair[k]->Msg(MSG_EntGetGeo2, 4));
        in << " | " << a->ArCount();
        for (uint32_t i = 0; i < a->ArCount(); ++i) {
          const GPOINT2D& p = static_cast<GPOINT2D*>(a->ArData())[i];
          in << ' ' << p.x << ' ' << p.y;
        }
      }
      in << '\n';
    }
    auto* e = Make<CVelPath2>(kClassPath2);
    e->m_nodes.Assign(pts.data(), static_cast<uint32_t>(pts.size()));
    // A cut at 0 or 1 would leave one half without length, and the other two values lie off the
    // path; all four answer null.
    for (double bad : {0.0, 1.0, -0.5, 2.0}) EXPECT_EQ(e->Msg(MSG_EntSplitAt, MpPtr(&bad)), nullptr) << bad;
  }
  // searchsorted with side='right', less one, finds the last node at or before the cut, and the
  // min keeps a segment after it. Both expected halves contain the cut point, the first as its end
  // and the second as its start. Only sys is imported here, so np must already be defined when the
  // script runs.
  const char* script = R"(
import sys
bad = 0
for line in sys.stdin:
    head, first, second = line.split('|')
    h = head.split()
    t, n = float(h[1]), int(h[2])
    pts = np.array([float(x) for x in h[3:]]).reshape(n, 2)
    seg = np.linalg.norm(np.diff(pts, axis=0), axis=1)
    cum = np.concatenate([[0], np.cumsum(seg)])
    target = t * cum[-1]
    k = int(np.searchsorted(cum, target, side='right') - 1)
    k = min(k, n - 2)
    at = pts[k] + (pts[k + 1] - pts[k]) * (target - cum[k]) / seg[k]
    want1 = np.vstack([pts[:k + 1], at])
    want2 = np.vstack([at, pts[k + 1:]])
    def arr(s):
        f = s.split()
        return np.array([float(x) for x in f[1:]]).reshape(int(f[0]), 2)
    g1, g2 = arr(first), arr(second)
    if g1.shape != want1.shape or g2.shape != want2.shape or not (
            np.allclose(g1, want1, rtol=0, atol=1e-9) and np.allclose(g2, want2, rtol=0, atol=1e-9)):
        bad += 1
        print('MISMATCH', line.strip(), want1.tolist(), want2.tolist())
print('bad', bad)
)";
  std::string out, err;
  ASSERT_TRUE(RunNumpy(script, in.str(), &out, &err)) << err;
  // Each mismatch prints its own line before the total, so comparing the whole output also shows
  // which split differed.
  EXPECT_EQ(out, "bad 0\n");
}

}  // namespace

}  // namespace vel_paths_test
