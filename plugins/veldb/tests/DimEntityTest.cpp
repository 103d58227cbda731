// The four dimension classes as drawing entities: their identities, the
// text colour, the style record they answer, transforms, scaling the text,
// reference points, copies with texts of their own, records written and
// read in both written versions (judged by the outside python3 reader),
// and drawing through the document's arrowheads, background and fonts.
#include <sstream>

#include "DimTestUtil.h"
#include "entities/VelDims.h"
#include "entities/VelTexts.h"
#include "tarnc/GMatrix.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace dim_entity_test {

using namespace enttest;

namespace {

struct Kind {
  uint32_t code;
  uint32_t type;
  bool drawsAll;  // answers the three geometry messages after MSG_EntDraw too
};
const Kind kKinds[] = {
    {kClassLDim2, 28, false},
    {kClassCDim2, 29, true},
    {kClassADim2, 30, true},
    {kClassODim2, 31, true},
};

// A font table entry: answers the engine font of its font.
class FontEntry final : public IMObject {
 public:
  explicit FontEntry(IMObject* font) : m_font(font) {}
  void* Msg(MSGDISPATCH) override {
    (void)mp;
    return idMsg == MSG_FontEntGetGFont ? m_font : nullptr;
  }
  void Release() override {}

 private:
  IMObject* m_font;
};

class DimEntityTest : public EntTest {};

TEST_F(DimEntityTest, IdentitiesAndCommonAnswers) {
  doc.textColour = 0xFF123456;
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.type);
    CVelEntity* e = Make(k.code);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(AsU32(e->Msg(MSG_DbOType, 0)), k.code);
    EXPECT_EQ(AsU32(e->Msg(MSG_EntGetRecType, 0)), k.type);
    EXPECT_EQ(AsInt(e->Msg(MSG_EntGetClassNum, 0)), 104);
    EXPECT_TRUE(AsBool(e->Msg(MSG_EntHasText, 0)));
    EXPECT_NE(e->Msg(MSG_EntClassLabel, 0), nullptr);
    // The text colour is the dimension's own, from the document.
    EXPECT_EQ(AsU32(e->Msg(MSG_EntGetColor, 3)), 0xFF123456u);
    MSGS_EntSetColor c{0xFF00AA00, 3};
    e->Msg(MSG_EntSetColor, MpPtr(&c));
    EXPECT_EQ(AsU32(e->Msg(MSG_EntGetColor, 3)), 0xFF00AA00u);
    EXPECT_EQ(AsU32(e->Msg(MSG_EntGetColor, 0)), doc.cur.color);
    // Kind 6 is the style record, with its defaults; other kinds nothing.
    const auto* st = static_cast<const DSTY*>(e->Msg(MSG_EntGetGeo2, 6));
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->txheight, 0.2f);
    EXPECT_EQ(st->vpos, 1);
    EXPECT_EQ(e->Msg(MSG_EntGetGeo2, 1), nullptr);
    // Scaling the text marks the extents invalid and scales the height.
    e->Msg(MSG_DbSetExtInvalid, MpBool(false));
    double f = 2.5;
    e->Msg(MSG_EntScaleText, MpPtr(&f));
    EXPECT_EQ(st->txheight, 0.5f);
    EXPECT_TRUE(AsBool(e->Msg(MSG_DbIsExtInvalid, 0)));
    f = -1;
    e->Msg(MSG_EntScaleText, MpPtr(&f));
    EXPECT_EQ(st->txheight, 0.5f);
  }
}

TEST_F(DimEntityTest, ReferencePointsAndTransforms) {
  auto* l = Make<CVelLDim2>(kClassLDim2);
  l->m_d.origin = {1, 2};
  l->m_d.txorg = {5, 5};
  auto* a = Make<CVelADim2>(kClassADim2);
  a->m_d.arc.circle.centre = {3, 4};
  a->m_d.txorg = {5, 5};
  a->m_d.flags = ADIMF_TXORG;
  auto* c = Make<CVelCDim2>(kClassCDim2);
  c->m_d.origin = {1, 1};
  c->m_d.arworg = {2, 1};
  c->m_d.bendorg = {3, 3};
  c->m_d.flags = CDIMF_BENT;
  auto* o = Make<CVelODim2>(kClassODim2);
  o->m_d.origin = {-1, -2};

  GPOINT3D p{};
  MSGS_EntGetInfo q{EGI_CEN_PT, nullptr, &p};
  ASSERT_TRUE(AsBool(a->Msg(MSG_EntGetInfo, MpPtr(&q))));
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
  MSGS_EntGetPt g{0, &p};
  ASSERT_TRUE(AsBool(o->Msg(MSG_EntGetPoint, MpPtr(&g))));
  EXPECT_EQ(p.x, -1);
  g.index = 1;
  EXPECT_FALSE(AsBool(o->Msg(MSG_EntGetPoint, MpPtr(&g))));

  TMATD m{};
  TMIdentity(&m);
  TMTran(&m, 10, 20, 0);
  for (CVelEntity* e : std::initializer_list<CVelEntity*>{l, a, c, o}) e->Msg(MSG_EntTransform, MpPtr(&m));
  EXPECT_EQ(l->m_d.origin.x, 11);
  EXPECT_EQ(l->m_d.txorg.x, 5);  // not in use: stays
  EXPECT_EQ(a->m_d.arc.circle.centre.y, 24);
  EXPECT_EQ(a->m_d.txorg.y, 25);
  EXPECT_EQ(c->m_d.arworg.x, 12);
  EXPECT_EQ(c->m_d.bendorg.y, 23);
  EXPECT_EQ(o->m_d.origin.y, 18);
}

TEST_F(DimEntityTest, CopiesKeepTextsOfTheirOwn) {
  auto* l = Make<CVelLDim2>(kClassLDim2);
  l->m_d.dim.dimtext = u"<> max";
  l->m_d.dim.style.fmttext = u"T<>";
  l->m_d.realdist = 4;
  auto* copy = static_cast<CVelLDim2*>(static_cast<IMObject*>(l->Ent()->EntCopy(false, nullptr)));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_d.realdist, 4);
  EXPECT_EQ(copy->m_d.dim.dimtext, u"<> max");
  // What the copy reports by name is its own string object.
  copy->Msg(MSG_EntDataChanged, 0);
  EXPECT_EQ(copy->m_d.dim.dimtext, u"<> max");
  EXPECT_EQ(copy->m_d.dim.style.fmttext, u"T<>");
  copy->m_d.dim.dimtext = u"changed";
  EXPECT_EQ(l->m_d.dim.dimtext, u"<> max");
}

TEST_F(DimEntityTest, RecordsRoundTripAndThePeerReadsThem) {
  auto* l = Make<CVelLDim2>(kClassLDim2);
  l->m_d.origin = {1.5, 2.5};
  l->m_d.realdist = -3;
  l->m_d.dim.dimtext = u"ab";
  l->m_d.arrows = 2;
  auto* o = Make<CVelODim2>(kClassODim2);
  o->m_d.odsets = {{1, 2}, {3, 4}};
  o->m_d.dim.style.fmttext = u"<>mm";
  std::vector<std::tuple<uint32_t, uint32_t, std::vector<uint8_t>>> bodies;
  for (uint32_t v : {49u, 25u}) {
    bodies.emplace_back(28, v, Body(l, v));
    bodies.emplace_back(31, v, Body(o, v));

    // Read back into fresh objects through the record frame.
    const std::vector<uint8_t> rl = Record(l, v), ro = Record(o, v);
    auto* l2 = Make<CVelLDim2>(kClassLDim2);
    CBDScan cl(rl.data(), rl.size());
    ASSERT_TRUE(l2->ReadRecord(cl, v, DefaultRecCtx()));
    EXPECT_EQ(l2->m_d.realdist, -3);
    EXPECT_EQ(l2->m_d.dim.dimtext, u"ab");
    EXPECT_EQ(l2->m_d.arrows, 2u);
    auto* o2 = Make<CVelODim2>(kClassODim2);
    CBDScan co(ro.data(), ro.size());
    ASSERT_TRUE(o2->ReadRecord(co, v, DefaultRecCtx()));
    ASSERT_EQ(o2->m_d.odsets.size(), 2u);
    EXPECT_EQ(o2->m_d.odsets[1].length, 4);
    EXPECT_EQ(o2->m_d.dim.style.fmttext, u"<>mm");
    // A record one byte short of its body is refused.
    std::vector<uint8_t> cut = rl;
    cut.pop_back();
    cut[0] = static_cast<uint8_t>(cut.size());
    auto* l3 = Make<CVelLDim2>(kClassLDim2);
    CBDScan cc(cut.data(), cut.size());
    EXPECT_FALSE(l3->ReadRecord(cc, v, DefaultRecCtx()));
  }
  std::string err;
  const std::string out = PeerDecode(bodies, &err);
  ASSERT_FALSE(out.empty()) << err;
  std::istringstream in(out);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    EXPECT_EQ(line.find("ERR"), std::string::npos) << line;
    if (n % 2 == 1) {
      EXPECT_NE(line.find("\"realdist\": -3.0"), std::string::npos) << line;
      EXPECT_NE(line.find("\"dimtext\": \"ab\""), std::string::npos) << line;
    } else {
      EXPECT_NE(line.find("\"odsets\": [[1.0, 2.0], [3.0, 4.0]]"), std::string::npos) << line;
      EXPECT_NE(line.find("\"fmttext\": \"<>mm\""), std::string::npos) << line;
    }
  }
  EXPECT_EQ(n, 4);
}

// The ordinates are the array the entity hands out as "odsets": what a
// command appends to it is drawn and written, a copy has an array of its
// own, and a record read refills the array already handed out.
TEST_F(DimEntityTest, OrdinatesAreTheArrayTheFieldHandsOut) {
  auto* o = Make<CVelODim2>(kClassODim2);
  IMObject* md = pgp[hMetadata];
  ASSERT_NE(md, nullptr);
  IArray* ar = nullptr;
  MSGS_MDMObjData r{o, u"odsets", &ar, static_cast<int32_t>(kTypeOrdinates)};
  ASSERT_TRUE(AsBool(md->Msg(MSG_MDMObjGetData, MpPtr(&r))));
  ASSERT_NE(ar, nullptr);
  EXPECT_EQ(ar->ArCount(), 0u);
  const double picked[2][2] = {{1.5, 2}, {-3, 4}};
  for (const auto& el : picked) ar->ArAppend(el, 1);
  ASSERT_EQ(o->m_d.odsets.size(), 2u);
  EXPECT_EQ(o->m_d.odsets[1].offset, -3);
  EXPECT_EQ(o->m_d.odsets[1].length, 4);
  vtest::CRecordProc gp;
  o->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&gp)));
  size_t lines = 0;
  for (const auto& pr : gp.prims) lines += pr.kind == "line";
  EXPECT_EQ(lines, 3u) << "the datum's leader and one for each ordinate";

  auto* copy = static_cast<CVelODim2*>(static_cast<IMObject*>(o->Ent()->EntCopy(false, nullptr)));
  ASSERT_NE(copy, nullptr);
  const double more[2] = {9, 9};
  ar->ArAppend(more, 1);
  EXPECT_EQ(o->m_d.odsets.size(), 3u);
  EXPECT_EQ(copy->m_d.odsets.size(), 2u);

  const std::vector<uint8_t> rec = Record(copy, 49);
  CBDScan c(rec.data(), rec.size());
  ASSERT_TRUE(o->ReadRecord(c, 49, DefaultRecCtx()));
  EXPECT_EQ(ar->ArCount(), 2u);

  std::string err;
  const std::string out = PeerDecode({{31, 49, Body(o, 49)}}, &err);
  ASSERT_FALSE(out.empty()) << err;
  EXPECT_NE(out.find("\"odsets\": [[1.5, 2.0], [-3.0, 4.0]]"), std::string::npos) << out;
}

// Setting "odsets" by name hands the dimension another array: one of
// 16-byte elements becomes its ordinates, one of another element size
// counts as none.
TEST_F(DimEntityTest, OrdinatesSetByName) {
  auto* o = Make<CVelODim2>(kClassODim2);
  o->m_d.odsets = {{1, 2}, {3, 4}};
  IMObject* md = pgp[hMetadata];
  ASSERT_NE(md, nullptr);
  struct Case {
    uint32_t elemSize;
    size_t want;
  } cases[] = {{16, 1}, {24, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elemSize);
    IArray* given = MakeArray(c.elemSize, 8, 8);
    ASSERT_NE(given, nullptr);
    const double el[3] = {7.5, -1, 0};
    given->ArAppend(el, 1);
    MSGS_MDMObjData r{o, u"odsets", &given, static_cast<int32_t>(kTypeOrdinates)};
    ASSERT_TRUE(AsBool(md->Msg(MSG_MDMObjSetData, MpPtr(&r))));
    EXPECT_EQ(o->m_d.odsets.size(), c.want);
    if (c.want) {
      EXPECT_EQ(o->m_d.odsets[0].offset, 7.5);
      EXPECT_EQ(o->m_d.odsets[0].length, -1);
    }
    // The field now holds the array; what was handed out reads it back.
    IArray* back = nullptr;
    MSGS_MDMObjData g{o, u"odsets", &back, static_cast<int32_t>(kTypeOrdinates)};
    ASSERT_TRUE(AsBool(md->Msg(MSG_MDMObjGetData, MpPtr(&g))));
    EXPECT_EQ(back, given);
  }
}

TEST_F(DimEntityTest, DrawsThroughTheDocument) {
  vtest::CFakeFont gfont;
  FontEntry entry(&gfont);
  doc.index[7] = &entry;
  doc.Answer(MSG_FontTblGetCurId, 7);
  doc.background = 0xFFEEDDCC;
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.type);
    CVelEntity* e = Make(k.code);
    ASSERT_NE(e, nullptr);
    vtest::CRecordProc gp;
    const size_t arrowsBefore = doc.Count(MSG_DocFileDrawArrow);
    e->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&gp)));
    // The ordinate dimension draws no arrowheads.
    EXPECT_EQ(doc.Count(MSG_DocFileDrawArrow) - arrowsBefore, k.type == 31 ? 0u : (k.type == 29 ? 1u : 2u));
    // The label goes out over the drawing's background colour.
    size_t texts = 0;
    uint32_t fill = 0;
    for (const auto& pr : gp.prims) {
      if (pr.kind == "fill") fill = static_cast<uint32_t>(pr.v[0]);
      if (pr.kind != "text") continue;
      ++texts;
      EXPECT_EQ(fill, 0xFFEEDDCCu);
    }
    EXPECT_EQ(texts, 1u);  // the font of the current font id
    vtest::CRecordProc more;
    e->Msg(MSG_EntDraw + 1, MpPtr(static_cast<IGeoProc*>(&more)));
    EXPECT_EQ(!more.prims.empty(), k.drawsAll);
  }
  doc.index.erase(7);
}

TEST_F(DimEntityTest, FontThatIsGone) {
  // No font behind the id: the linear dimension takes the current font's
  // id; the others keep theirs and leave the label undrawn.
  vtest::CFakeFont gfont;
  FontEntry entry(&gfont);
  doc.index[7] = &entry;
  doc.Answer(MSG_FontTblGetCurId, 7);
  auto* l = Make<CVelLDim2>(kClassLDim2);
  auto* c = Make<CVelCDim2>(kClassCDim2);
  for (CVelEntity* e : std::initializer_list<CVelEntity*>{l, c}) {
    uint32_t* font = e == l ? &l->m_d.dim.font : &c->m_d.dim.font;
    *font = 99;
    e->Msg(MSG_EntDataChanged, MpPtr(font));
  }
  EXPECT_EQ(l->m_d.dim.font, 7u);
  EXPECT_EQ(l->m_d.dim.gfont, &gfont);
  EXPECT_EQ(c->m_d.dim.font, 99u);
  EXPECT_EQ(c->m_d.dim.gfont, nullptr);
  vtest::CRecordProc gp;
  c->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&gp)));
  for (const auto& pr : gp.prims) EXPECT_NE(pr.kind, "text");
  doc.index.erase(7);
}

TEST_F(DimEntityTest, FontIdFollowsIntoAnotherDocument) {
  // The source document's entry of font 5 is found or added here as 42.
  TestDoc source;
  FontEntry entry(nullptr);
  source.index[5] = &entry;
  doc.Answer(14350, 42);
  auto* l = Make<CVelLDim2>(kClassLDim2);
  auto* t = Make<CVelText2>(kClassText2);
  l->m_d.dim.font = 5;
  t->m_t.font = 5;
  for (CVelEntity* e : std::initializer_list<CVelEntity*>{l, t}) e->Msg(MSG_EntMergeIds, MpPtr(&source));
  EXPECT_EQ(l->m_d.dim.font, 42u);
  EXPECT_EQ(t->m_t.font, 42u);
  EXPECT_EQ(doc.Last(14350), reinterpret_cast<MPPTR>(static_cast<IMObject*>(&entry)));
  // A font the source does not know keeps its id.
  l->m_d.dim.font = 6;
  l->Msg(MSG_EntMergeIds, MpPtr(&source));
  EXPECT_EQ(l->m_d.dim.font, 6u);
}

}  // namespace

}  // namespace dim_entity_test
