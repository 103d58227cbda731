// The curve and container entities as members of the frame: whole records
// written in every generation that the outside reader decodes exactly and
// that read back to the same bytes, records cut short or with counts and
// names that overrun refused without a change, and the answers their
// classes give to setters, point queries, fills and arrowheads.
#include <cmath>

#include "CurveTestImpl.h"
#include "entities/VelEllipse.h"
#include "tarnc/Array.h"
#include "tarnc/GMatrix.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace curve_entity_test {

using namespace enttest;

namespace {

using curvetest::Recorder;

class CurveEntityTest : public EntTest {
 protected:
  // One entity of each class with fields that are not the defaults.
  std::vector<CVelEntity*> Sample() {
    std::vector<CVelEntity*> out;
    auto* elp = Make<CVelElp2>(kClassElp2);
    elp->Geo() = {{1, 2}, 3, 0.5, 0.25};
    auto* ela = Make<CVelElA2>(kClassElA2);
    ela->Geo() = {{{-1, 0}, 2, 0.75, 1}, 0.5, 2};
    out.insert(out.end(), {elp, ela});
    const GPOINT2D p2[] = {{0, 0}, {1, 2}, {3, 1}, {4, 4}};
    const GPOINT3D p3[] = {{0, 0, 1}, {1, 2, 3}, {3, 1, -1}};
    for (uint32_t code : {kClassSpline2, kClassSPoly2, kClassSpline3, kClassSPoly3}) {
      auto* s = Make<CVelSplineBase>(code);
      if (code == kClassSpline3 || code == kClassSPoly3)
        s->Nodes()->ArAppend(p3, 3);
      else
        s->Nodes()->ArAppend(p2, 4);
      s->Head() = {2, 5, 0.5, 2};
      out.push_back(s);
    }
    auto* bz = Make<CVelBezier2>(kClassBezier2);
    bz->Nodes()->ArAppend(p2, 4);
    bz->Head().endparm = 3;
    auto* ar = Make<CVelArrow>(kClassArrow);
    ar->Nodes()->ArAppend(p2, 4);
    ar->Arrow() = {{4, 2, 1, 3, {0, 0}}, 1, 0, 1};
    auto* g = Make<CVelGroup>(kClassGroup);
    auto* d = Make<CVelSymDef>(kClassSymDef);
    d->SetName(u"Valve");
    d->Origin() = {1, 2, 3};
    auto* r = Make<CVelSymRef>(kClassSymRef);
    r->SetName(u"Valve");
    TMRotXY(&r->Matrix(), 0.5);
    TMTran(&r->Matrix(), 3, 4, 0);
    r->Factory() = 1;
    out.insert(out.end(), {bz, ar, g, d, r});
    return out;
  }
  static uint32_t Type(CVelEntity* e) { return AsU32(e->Msg(MSG_EntGetRecType, 0)); }
};

TEST_F(CurveEntityTest, RecordsReadBackAndThePeerDecodesThem) {
  std::vector<std::tuple<uint32_t, uint32_t, std::vector<uint8_t>>> bodies;
  for (CVelEntity* e : Sample()) {
    for (uint32_t v : {49u, 25u}) {
      SCOPED_TRACE(std::to_string(Type(e)) + " v" + std::to_string(v));
      const std::vector<uint8_t> rec = Record(e, v);
      EXPECT_EQ(rec.size(), e->FrameSize(v) + static_cast<size_t>(e->BodySize(v)));
      EXPECT_EQ(AsInt(e->Msg(MSG_DocFileBodySize, static_cast<MPPTR>(v))), e->BodySize(v));
      bodies.emplace_back(Type(e), v, Body(e, v));
      CVelEntity* back = Make(AsU32(e->Msg(MSG_DbOType, 0)));
      MSGS_VelReadBody r{rec.data(), static_cast<int32_t>(v), 0, nullptr};
      ASSERT_NE(back->Msg(MSG_DocFileReadBody, MpPtr(&r)), nullptr);
      EXPECT_EQ(Body(back, v), Body(e, v));
    }
  }
  std::string err;
  const std::string out = PeerDecode(bodies, &err);
  ASSERT_FALSE(out.empty()) << err;
  std::istringstream lines(out);
  std::string line;
  for (const auto& b : bodies) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_NE(line.substr(0, 3), "ERR") << std::get<0>(b) << " v" << std::get<1>(b) << ": " << line;
  }
}

// Every record cut anywhere inside its body is refused and leaves the
// entity that read it as it was.
TEST_F(CurveEntityTest, CutRecordsAreRefused) {
  for (CVelEntity* e : Sample()) {
    const std::vector<uint8_t> rec = Record(e, 49);
    for (size_t cut = e->FrameSize(49); cut < rec.size(); ++cut) {
      CVelEntity* fresh = Make(AsU32(e->Msg(MSG_DbOType, 0)));
      const std::vector<uint8_t> before = Record(fresh, 49);
      MSGS_VelReadBody r{rec.data(), 49, static_cast<uint32_t>(cut), nullptr};
      EXPECT_EQ(fresh->Msg(MSG_DocFileReadBody, MpPtr(&r)), nullptr) << Type(e) << " cut at " << cut;
      EXPECT_EQ(Record(fresh, 49), before) << Type(e) << " cut at " << cut;
    }
  }
}

// Counts and names that run past the body.
TEST(CurveBodyBoundsTest, CountsAndNamesThatOverrunAreRefused) {
  auto spline = [](int16_t n, size_t nodes) {
    std::vector<uint8_t> b;
    RecWriter w(&b);
    w.Put8(1);
    w.Put8(0);
    w.PutDouble(0);
    w.PutDouble(1);
    w.Put16(static_cast<uint16_t>(n));
    w.PutZeros(nodes * 16);
    return b;
  };
  auto arrow = [](int16_t n, size_t nodes) {
    std::vector<uint8_t> b;
    RecWriter w(&b);
    w.PutZeros(11);
    w.Put16(static_cast<uint16_t>(n));
    w.PutZeros(nodes * 16);
    return b;
  };
  struct Bad {
    const char* what;
    std::vector<uint8_t> body;
    std::function<bool(CBDScan&)> read;
  };
  auto readSpline = [](CBDScan& s) {
    SplineHead h;
    IArray* a = MakeNodeArray(false);
    a->ArAppend(std::array<GPOINT2D, 1>{{{7, 7}}}.data(), 1);
    const bool ok = ReadSplineBody(s, 49, false, &h, a);
    const bool kept = a->ArCount() == 1;  // nothing replaced on a refusal
    a->Release();
    return ok || !kept;
  };
  auto readBezier = [](CBDScan& s) {
    SplineHead h;
    IArray* a = MakeNodeArray(false);
    const bool ok = ReadBezierBody(s, &h, a);
    a->Release();
    return ok;
  };
  auto readArrow = [](CBDScan& s) {
    ArrowHead h;
    IArray* a = MakeNodeArray(false);
    const bool ok = ReadArrowBody(s, &h, a);
    a->Release();
    return ok;
  };
  std::vector<uint8_t> noEnd16 = {0, 0, 0, 0};
  for (int i = 0; i < 24; ++i) noEnd16.push_back(0);
  noEnd16.insert(noEnd16.end(), {'A', 0, 'B', 0});  // no zero unit after the name
  std::vector<uint8_t> refNoEnd(100, 0);
  refNoEnd.insert(refNoEnd.end(), {'A', 'B'});
  const std::vector<Bad> cases = {
      {"negative spline count", spline(-1, 0), readSpline},
      {"spline count past the body", spline(3, 2), readSpline},
      {"largest spline count", spline(32767, 1), readSpline},
      {"Bezier count past the body", spline(5, 4), readBezier},
      {"unsigned Bezier count", spline(-2, 3), readBezier},
      {"negative arrow count", arrow(-5, 1), readArrow},
      {"arrow count past the body", arrow(2, 1), readArrow},
      {"definition name without its end", noEnd16,
       [](CBDScan& s) {
         SymDefBody b;
         return ReadSymDefBody(s, 49, &b);
       }},
      {"reference name without its end", refNoEnd,
       [](CBDScan& s) {
         SymRefBody b;
         return ReadSymRefBody(s, 39, &b);
       }},
      {"old reference without its matrix", std::vector<uint8_t>(70, 'x'),
       [](CBDScan& s) {
         SymRefBody b;
         return ReadSymRefBody(s, 24, &b);
       }},
  };
  for (const Bad& c : cases) {
    CBDScan s(c.body.data(), c.body.size());
    EXPECT_FALSE(c.read(s)) << c.what;
    EXPECT_TRUE(s.Failed()) << c.what;
  }
}

TEST_F(CurveEntityTest, SettersAnswerTheirIndexes) {
  auto* elp = Make<CVelElp2>(kClassElp2);
  auto* ela = Make<CVelElA2>(kClassElA2);
  auto set = [](CVelEntity* e, MSGID id, int32_t index, double v) {
    MSGS_EntSetValue r{index, v};
    return AsBool(e->Msg(id, MpPtr(&r)));
  };
  EXPECT_FALSE(set(elp, MSG_EntSetAngle, 1, 2.0));
  EXPECT_TRUE(set(ela, MSG_EntSetAngle, 1, 2.0));
  EXPECT_EQ(ela->Geo().ellipse.rotation, 2.0);
  EXPECT_TRUE(set(ela, MSG_EntSetAngle, 0, 0.5));
  EXPECT_EQ(ela->Geo().start, 0.5);
  EXPECT_TRUE(set(elp, MSG_EntSetParam, 0, 0.25));
  EXPECT_EQ(elp->Geo().ratio, 0.25);
  EXPECT_FALSE(set(elp, MSG_EntSetSweep, 0, 1.0));
  EXPECT_TRUE(set(ela, MSG_EntSetSweep, 0, 1.0));

  // A new spline: cubic, no density of its own, range 0 to 0.
  auto* sp = Make<CVelSplineBase>(kClassSpline2);
  EXPECT_EQ(sp->Head().smtype, 1u);
  EXPECT_EQ(sp->Head().segres, 0u);
  EXPECT_EQ(sp->Head().endparm, 0.0);
  IArray* given = MakeNodeArray(false);
  given->ArAppend(std::array<GPOINT2D, 3>{{{0, 0}, {1, 1}, {2, 0}}}.data(), 3);
  sp->Msg(MSG_DbSetExtInvalid, MpBool(false));
  MSGS_EntSetNodes bad{1, given};
  EXPECT_EQ(sp->Msg(MSG_EntSetNodes2, MpPtr(&bad)), nullptr);
  MSGS_EntSetNodes good{0, given};
  auto* now = static_cast<IArray*>(sp->Msg(MSG_EntSetNodes2, MpPtr(&good)));
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now, given);  // a duplicate
  EXPECT_EQ(now->ArCount(), 3u);
  EXPECT_TRUE(AsBool(sp->Msg(MSG_DbIsExtInvalid, 0)));
  given->Release();
  GPOINT3D out{};
  for (int32_t i = -1; i < 4; ++i) {
    MSGS_EntGetPt q{i, &out};
    EXPECT_FALSE(AsBool(sp->Msg(MSG_EntGetPoint, MpPtr(&q))));
  }
  sp->Head().smtype = 2;
  IStr* s = MakeStr();
  sp->Msg(MSG_EntListText, MpPtr(s));
  EXPECT_NE(std::u16string_view(s->StrPtr()).find(u"Parabolic B-Spline"), std::u16string_view::npos);
  s->Release();

  // The ellipse's points: centre and the quarter points.
  elp->Geo() = {{1, 1}, 2, 0.5, 0};
  const GPOINT3D want[] = {{1, 1, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}, {1, 0, 0}};
  for (int32_t i = 0; i < 5; ++i) {
    MSGS_EntGetPt q{i, &out};
    ASSERT_TRUE(AsBool(elp->Msg(MSG_EntGetPoint, MpPtr(&q))));
    EXPECT_NEAR(out.x, want[i].x, 1e-9);
    EXPECT_NEAR(out.y, want[i].y, 1e-9);
  }
  MSGS_EntGetPt q5{5, &out};
  EXPECT_FALSE(AsBool(elp->Msg(MSG_EntGetPoint, MpPtr(&q5))));
}

TEST_F(CurveEntityTest, FilledEllipseDrawsItsFillOutsideFillGroups) {
  auto* elp = Make<CVelElp2>(kClassElp2);
  elp->Geo() = {{0, 0}, 1, 0.5, 0};
  EXPECT_EQ(elp->Fill().color, doc.curFill.color);  // the document's current fill
  elp->Fill() = {doc.solidId, 0xFF0000FF, 0};
  for (bool group : {false, true}) {
    Recorder rec;
    rec.inFillGroup = group;
    elp->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&rec)));
    EXPECT_EQ(rec.Count(MSG_GPFillElip2), group ? 0u : 1u);
    EXPECT_EQ(rec.Count(MSG_GPElip2), 1u);
  }
}

TEST_F(CurveEntityTest, ArrowHeadsAndSmoothing) {
  auto* a = Make<CVelArrow>(kClassArrow);
  EXPECT_TRUE(a->Arrow().hasStart && a->Arrow().hasEnd && a->Arrow().drawAsSpline);
  const GPOINT2D pts[] = {{0, 0}, {2, 3}, {5, 0}, {6, 4}};
  a->Nodes()->ArAppend(pts, 4);
  // The box is the nodes', not the smoothed curve's.
  Recorder rec;
  a->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&rec)));
  const auto* box = static_cast<const GEXT3*>(a->Msg(MSG_EntGetExtCache, 0));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->low.x, 0);
  EXPECT_EQ(box->high.y, 4);
  ASSERT_EQ(rec.Count(MSG_GPPoly2), 1u);
  EXPECT_GT(rec.prims[0].pts.size(), 4u);
  // A record whose flags byte is 2: only the end head, straight segments.
  std::vector<uint8_t> body;
  RecWriter w(&body);
  w.PutFloat(1);
  w.PutFloat(1);
  w.Put8(0);
  w.Put8(0);
  w.Put8(2);
  w.Put16(4);
  for (const GPOINT2D& p : pts) {
    w.PutDouble(p.x);
    w.PutDouble(p.y);
  }
  CBDScan s(body.data(), body.size());
  ASSERT_TRUE(a->ReadBody(s, 49));
  a->Msg(MSG_EntDataChanged, 0);
  Recorder straight;
  a->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&straight)));
  ASSERT_EQ(straight.Count(MSG_GPPoly2), 1u);
  EXPECT_EQ(straight.prims[0].pts.size(), 4u);
  EXPECT_FALSE(a->Arrow().hasStart);
  EXPECT_TRUE(a->Arrow().hasEnd);
}

TEST_F(CurveEntityTest, BezierBodyOfFourNodesIs84Bytes) {
  auto* bz = Make<CVelBezier2>(kClassBezier2);
  bz->Nodes()->ArAppend(std::array<GPOINT2D, 4>{}.data(), 4);
  EXPECT_EQ(Body(bz, 49).size(), 84u);
  EXPECT_EQ(Body(bz, 25).size(), 84u);
}

// More nodes than a record's count can say: the class declares a body too
// large, so the save refuses instead of writing a count that lies.
TEST_F(CurveEntityTest, NodeListsPastTheirCountFieldAreNotWritten) {
  std::vector<GPOINT2D> many(32768, GPOINT2D{1, 2});
  auto* sp = Make<CVelSplineBase>(kClassSpline2);
  auto* ar = Make<CVelArrow>(kClassArrow);
  auto* bz = Make<CVelBezier2>(kClassBezier2);
  for (IArray* a : {sp->Nodes(), ar->Nodes(), bz->Nodes()}) a->ArAppend(many.data(), 32767);
  const std::pair<CVelEntity*, IArray*> signedCounts[] = {{sp, sp->Nodes()}, {ar, ar->Nodes()}};
  for (const auto& [e, nodes] : signedCounts) {
    EXPECT_GT(e->BodySize(49), 0);
    nodes->ArAppend(many.data(), 1);
    EXPECT_EQ(AsInt(e->Msg(MSG_DocFileBodySize, 49)), kBodyTooLarge);
    EXPECT_TRUE(Record(e, 49).empty());
  }
  // The Bezier curve's count is unsigned: 65535 nodes still fit.
  bz->Nodes()->ArAppend(many.data(), 32768);
  EXPECT_EQ(bz->BodySize(49), 20 + 16 * 65535);
  bz->Nodes()->ArAppend(many.data(), 1);
  EXPECT_EQ(bz->BodySize(49), kBodyTooLarge);
}

TEST_F(CurveEntityTest, CopiesKeepTheirGeometryAndMembers) {
  auto samples = Sample();
  for (CVelEntity* e : samples) {
    auto* copy = static_cast<CVelEntity*>(static_cast<IMObject*>(e->Ent()->EntCopy(false, nullptr)));
    ASSERT_NE(copy, nullptr) << Type(e);
    EXPECT_EQ(Body(copy, 49), Body(e, 49)) << Type(e);
  }
  // A group's copy holds copies of its members.
  auto* g = Make<CVelGroup>(kClassGroup);
  auto* member = static_cast<CVelElp2*>(VelMakeEntity(kClassElp2, doc.Doc(), g->Ent()));
  member->Geo().major = 9;
  auto* gc = static_cast<CVelGroup*>(static_cast<IMObject*>(g->Ent()->EntCopy(false, nullptr)));
  ASSERT_NE(gc, nullptr);
  auto* first = static_cast<IMObject*>(gc->DbFirstSL());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, static_cast<IMObject*>(member));
  EXPECT_EQ(AsU32(first->Msg(MSG_DbOType, 0)), kClassElp2);
}

// Random records of every generation, their length field telling the truth
// or not, read by every curve and container class: each read either takes
// the record or refuses it, never reading outside the bytes (the sanitizer
// build checks that).
TEST_F(CurveEntityTest, RandomRecordsNeverReadOutside) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  const uint32_t codes[] = {kClassElp2,    kClassElA2,   kClassSpline2, kClassSPoly2,
                            kClassSpline3, kClassSPoly3, kClassBezier2, kClassArrow,
                            kClassGroup,   kClassSymDef, kClassSymRef};
  const int32_t versions[] = {20, 24, 25, 39, 40, 45, 49};
  for (uint32_t code : codes) {
    CVelEntity* e = Make(code);
    for (int round = 0; round < 300; ++round) {
      const size_t n = 1 + next() % 160;  // size 0 would mean "the length field bounds it"
      std::vector<uint8_t> rec(n);
      for (uint8_t& b : rec) b = static_cast<uint8_t>(next() % 4 == 0 ? next() : next() % 3);
      if (n >= 4 && next() % 2) {  // a length field that matches
        rec[0] = static_cast<uint8_t>(n);
        rec[1] = rec[2] = rec[3] = 0;
      }
      // Exact-size copies, so that any read past the end is an overflow.
      auto* bytes = new uint8_t[n];
      std::copy(rec.begin(), rec.end(), bytes);
      MSGS_VelReadBody r{bytes, versions[next() % std::size(versions)], static_cast<uint32_t>(n), nullptr};
      e->Msg(MSG_DocFileReadBody, MpPtr(&r));
      delete[] bytes;
      // Whatever was read still writes a record the same size as it declares.
      EXPECT_EQ(Record(e, 49).size(), e->FrameSize(49) + static_cast<size_t>(e->BodySize(49))) << code;
    }
  }
}

// The attribute lists as the metadata service collects them, and fields
// set by name as the commands set them.
TEST_F(CurveEntityTest, AttributeListsByName) {
  IMObject* svc = pgp[hMetadata];
  ASSERT_NE(svc, nullptr);
  const struct {
    uint32_t code;
    const char* fields;
  } cases[] = {
      {kClassElp2, "entid enttype entprops fillprops center radius eccentricity inclination"},
      {kClassElA2,
       "entid enttype entprops center radius eccentricity inclination_angle starting_angle arc_width"},
      {kClassSpline2, "entid enttype entprops smtype segres startparm endparm nodelist2"},
      {kClassSPoly2, "entid enttype entprops fillprops smtype segres startparm endparm nodelist2"},
      {kClassSpline3, "entid enttype entprops smtype segres startparm endparm nodelist3"},
      {kClassSPoly3, "entid enttype entprops fillprops smtype segres startparm endparm nodelist3"},
      {kClassBezier2, "entid enttype entprops smtype segres startparm endparm nodelist2"},
      {kClassArrow, "entid enttype entprops nodelist2 hasStartArrow hasEndArrow DrawAsSpline ArrowStyle"},
      {kClassGroup, "entid enttype entprops"},
      {kClassSymDef, "entid enttype entprops origin symname"},
      {kClassSymRef, "entid enttype entprops fillprops tmat symname factory"},
  };
  for (const auto& c : cases) {
    CVelEntity* e = Make(c.code);
    EXPECT_EQ(TopFieldNames(svc, e), c.fields);
  }
  // The spline commands' fields, and a reference's name.
  auto* sp = Make<CVelSplineBase>(kClassSpline2);
  double end = 4;
  EXPECT_TRUE(CVelEntityTestAccess::SetByName(sp, u"endparm", &end, ENTDATA_DBL));
  EXPECT_EQ(sp->Head().endparm, 4.0);
  uint32_t kind = 2;
  EXPECT_TRUE(CVelEntityTestAccess::SetByName(sp, u"smtype", &kind, ENTDATA_UINT));
  EXPECT_EQ(sp->Head().smtype, 2u);
  auto* ref = Make<CVelSymRef>(kClassSymRef);
  MRef<IStr> name(MakeStr(u"Pump"));
  IStr* n = name.get();
  EXPECT_TRUE(CVelEntityTestAccess::SetByName(ref, u"symname", &n, ENTDATA_STG));
  EXPECT_EQ(std::u16string(ref->Name()), u"Pump");
}

}  // namespace

}  // namespace curve_entity_test
