// The text classes as drawing entities: identities; a record whose text is
// empty makes the reader answer that the object is to be dropped while the
// object itself lives on for the document to discard, and an entity with
// an empty text is left out of the file without being marked erased;
// records judged by the outside python3 reader; drawing of the single-line
// text, the multi-line text's box and the text field's filled-in text.
#include <sstream>

#include "DimTestUtil.h"
#include "entities/VelTexts.h"
#include "tarnc/GMatrix.h"
#include "tarne/Canvas.h"
#include "tarnw/DocMgr.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace text_entity_test {

using namespace enttest;

namespace {

class TextEntityTest : public EntTest {
 protected:
  // A record of the entity with its text replaced by an empty one, the
  // length field following.
  static std::vector<uint8_t> EmptyTextRecord(CVelEntity* e, uint32_t v, size_t textUnits) {
    std::vector<uint8_t> rec = Record(e, v);
    const size_t unit = v >= 40 ? 2 : 1;
    rec.resize(rec.size() - textUnits * unit);
    std::fill(rec.end() - static_cast<std::ptrdiff_t>(unit), rec.end(), 0);
    const uint32_t n = static_cast<uint32_t>(rec.size());
    for (int i = 0; i < 4; ++i) rec[i] = static_cast<uint8_t>(n >> (8 * i));
    return rec;
  }
};

TEST_F(TextEntityTest, Identities) {
  struct Id {
    uint32_t code, type;
    int32_t menu;
  };
  for (const Id& k : {Id{kClassText2, 5, 113}, Id{kClassTxItem, 50, 104}, Id{kClassMText, 58, 102},
                      Id{kClassPText, 70, 107}}) {
    SCOPED_TRACE(k.type);
    CVelEntity* e = Make(k.code);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(AsU32(e->Msg(MSG_DbOType, 0)), k.code);
    EXPECT_EQ(AsU32(e->Msg(MSG_EntGetRecType, 0)), k.type);
    EXPECT_EQ(AsInt(e->Msg(MSG_EntGetClassNum, 0)), k.menu);
    EXPECT_TRUE(AsBool(e->Msg(MSG_EntHasText, 0)));
    EXPECT_EQ(AsU32(e->Msg(MSG_EntGetColor, 3)), doc.textColour);
  }
}

TEST_F(TextEntityTest, EmptyTextsAreDroppedAndLeftOut) {
  auto* t = Make<CVelText2>(kClassText2);
  t->m_t.text = u"abc";
  auto* m = Make<CVelMText>(kClassMText);
  m->m_t.text = u"abc";
  auto* p = Make<CVelPText>(kClassPText);
  p->m_t.text = u"abc";
  for (uint32_t v : {49u, 25u}) {
    SCOPED_TRACE(v);
    for (CVelEntity* src : std::initializer_list<CVelEntity*>{t, m, p}) {
      const std::vector<uint8_t> rec = EmptyTextRecord(src, v, 3);
      auto* fresh = static_cast<CVelTextBase*>(Make(AsU32(src->Msg(MSG_DbOType, 0))));
      CBDScan c(rec.data(), rec.size());
      EXPECT_FALSE(fresh->ReadRecord(c, v, DefaultRecCtx()));
      // The object is still there for the reader to discard.
      EXPECT_TRUE(fresh->DroppedOnRead());
      EXPECT_EQ(AsU32(fresh->Msg(MSG_EntGetRecType, 0)), AsU32(src->Msg(MSG_EntGetRecType, 0)));
    }
  }
  // Writing leaves an empty text out and does not mark it erased.
  t->m_t.text.clear();
  m->m_t.text.clear();
  p->m_t.text.clear();
  for (CVelEntity* e : std::initializer_list<CVelEntity*>{t, m, p}) {
    std::vector<uint8_t> out;
    RecWriter w(&out);
    EXPECT_FALSE(e->WriteRecord(w, 49, DefaultRecCtx()));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(AsInt(e->Msg(MSG_DocFileBodySize, 49)), -1);
    EXPECT_FALSE(AsBool(e->Msg(MSG_DbIsErased, 0)));
  }
}

TEST_F(TextEntityTest, RecordsAndThePeer) {
  auto* t = Make<CVelText2>(kClassText2);
  MSGS_EntSetText st{0, u"Hello"};
  ASSERT_TRUE(AsBool(t->Msg(MSG_EntSetText, MpPtr(&st))));
  MSGS_EntSetPt2 sp{0, {2.5, -1}};
  ASSERT_TRUE(AsBool(t->Msg(MSG_EntSetPt2, MpPtr(&sp))));
  auto* f = Make<CVelTxItem>(kClassTxItem);
  f->m_t.item_type = TXITEM_TAG;
  f->m_t.tag_name = u"PART";
  std::vector<std::tuple<uint32_t, uint32_t, std::vector<uint8_t>>> bodies;
  for (uint32_t v : {49u, 25u}) {
    bodies.emplace_back(5, v, Body(t, v));
    bodies.emplace_back(50, v, Body(f, v));
    const std::vector<uint8_t> rec = Record(t, v);
    auto* back = Make<CVelText2>(kClassText2);
    CBDScan c(rec.data(), rec.size());
    ASSERT_TRUE(back->ReadRecord(c, v, DefaultRecCtx()));
    EXPECT_EQ(back->m_t.text, u"Hello");
    EXPECT_EQ(back->m_t.origin.x, 2.5);
    auto* text = static_cast<IStr*>(back->Msg(MSG_EntGetText, 0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text->StrPtr()), u"Hello");
  }
  std::string err;
  const std::string out = PeerDecode(bodies, &err);
  ASSERT_FALSE(out.empty()) << err;
  std::istringstream in(out);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    EXPECT_NE(line.find(n % 2 ? "\"text\": \"Hello\"" : "\"tag_name\": \"PART\""), std::string::npos) << line;
  }
  EXPECT_EQ(n, 4);
}

// A text read from a record keeps its characters in the record alone
// until its string is asked for. Each way of changing it afterwards
// reaches the record that is saved, and a string handed out before a read
// follows what was read.
TEST_F(TextEntityTest, ATextReadFromARecordChangesByEveryWay) {
  enum class Way { kSetText, kByName, kDialogText };
  // The text a record holds, read back.
  const auto textOf = [&](uint32_t code, const std::vector<uint8_t>& rec) -> std::u16string {
    auto* back = Make<CVelTextBase>(code);
    CBDScan c(rec.data(), rec.size());
    if (!back->ReadRecord(c, 49, DefaultRecCtx())) return u"(not read)";
    if (code == kClassText2) return static_cast<CVelText2*>(back)->m_t.text;
    if (code == kClassMText) return static_cast<CVelMText*>(back)->m_t.text;
    return static_cast<CVelPText*>(back)->m_t.text;
  };
  for (uint32_t code : {kClassText2, kClassMText, kClassPText}) {
    auto* src = Make<CVelTextBase>(code);
    src->SetText(u"before");
    const std::vector<uint8_t> rec = Record(src, 49);
    ASSERT_EQ(textOf(code, rec), u"before");
    // What each changed one is to write.
    auto* made = Make<CVelTextBase>(code);
    made->SetText(u"after");
    for (Way way : {Way::kSetText, Way::kByName, Way::kDialogText}) {
      SCOPED_TRACE(testing::Message() << "class " << code << ", way " << static_cast<int>(way));
      auto* e = Make<CVelTextBase>(code);
      CBDScan c(rec.data(), rec.size());
      ASSERT_TRUE(e->ReadRecord(c, 49, DefaultRecCtx()));
      MRef<IStr> after(MakeStr(u"after"));
      IStr* a = after.get();
      switch (way) {
        case Way::kSetText:
          e->SetText(u"after");
          break;
        case Way::kByName:
          EXPECT_TRUE(CVelEntityTestAccess::SetByName(e, u"text", &a, ENTDATA_STG));
          break;
        case Way::kDialogText:
          e->Msg(MSG_DlgTextChanged, MpPtr(a));
          break;
      }
      EXPECT_EQ(textOf(code, Record(e, 49)), u"after");
      EXPECT_EQ(Body(e, 49), Body(made, 49));
    }
  }
  // A string handed out, then a record read into the same object.
  auto* src = Make<CVelText2>(kClassText2);
  src->SetText(u"read");
  const std::vector<uint8_t> rec = Record(src, 49);
  auto* e = Make<CVelText2>(kClassText2);
  auto* held = static_cast<IStr*>(e->Msg(MSG_EntGetText, 0));
  ASSERT_NE(held, nullptr);
  CBDScan c(rec.data(), rec.size());
  ASSERT_TRUE(e->ReadRecord(c, 49, DefaultRecCtx()));
  EXPECT_EQ(std::u16string(held->StrPtr()), u"read");
  EXPECT_EQ(static_cast<IStr*>(e->Msg(MSG_EntGetText, 0)), held);
}

TEST_F(TextEntityTest, Drawing) {
  auto* t = Make<CVelText2>(kClassText2);
  MSGS_EntSetText st{0, u"label"};
  t->Msg(MSG_EntSetText, MpPtr(&st));
  vtest::CRecordProc gp;
  t->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&gp)));
  size_t texts = 0;
  for (const auto& pr : gp.prims)
    if (pr.kind == "text") {
      ++texts;
      EXPECT_EQ(pr.text, u"label");
      EXPECT_EQ(pr.v[4], 0);  // no background
    }
  EXPECT_EQ(texts, 1u);

  // The multi-line text keeps its box normalised; erased it is one filled box.
  auto* m = Make<CVelMText>(kClassMText);
  m->m_t.text = u"x";
  m->m_t.box = {{1, 1}, 4, -2};
  m->Msg(MSG_EntDataChanged, 0);
  EXPECT_EQ(m->m_t.box.origin.y, 3);
  EXPECT_EQ(m->m_t.box.h, 2);
  vtest::CRecordProc box;
  m->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&box)));
  bool textbox = false;
  for (const auto& pr : box.prims) textbox |= pr.kind == "textbox";
  EXPECT_TRUE(textbox);
  m->Msg(MSG_DbSetErased, MpBool(true));
  vtest::CRecordProc erased;
  m->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&erased)));
  size_t drawn = 0;
  for (const auto& pr : erased.prims) {
    if (pr.kind == "fill" || pr.kind == "lcolor") continue;  // the drawing set-up
    ++drawn;
    EXPECT_EQ(pr.kind, "fillrect");
  }
  EXPECT_EQ(drawn, 1u);

  // A file-name field shows the document's path, or its last part.
  doc.Answer(MSG_DocFileGetPath, reinterpret_cast<MPPTR>(u"/home/u/plans/house.vel"));
  auto* f = Make<CVelTxItem>(kClassTxItem);
  for (uint32_t fmt : {TXFMT_DEFAULT, TXFMT_SHORT}) {
    f->m_t.item_fmt = fmt;
    vtest::CRecordProc fp;
    f->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&fp)));
    std::u16string shown;
    for (const auto& pr : fp.prims)
      if (pr.kind == "text") shown = pr.text;
    EXPECT_EQ(shown, fmt == TXFMT_SHORT ? u"house.vel" : u"/home/u/plans/house.vel");
  }
}

TEST_F(TextEntityTest, ParagraphAutosizeAndFrames) {
  // With autosize the box grows to the laid-out height and both margins.
  auto* p = Make<CVelPText>(kClassPText);
  p->SetText(u"three wrapped lines");
  EXPECT_EQ(p->m_t.text, u"three wrapped lines");
  vtest::CRecordProc gp;
  gp.lineHeight = 0.9;
  p->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&gp)));
  EXPECT_DOUBLE_EQ(p->m_t.box.h, 0.9 + 2 * 0.03);
  bool filled = false;
  for (const auto& pr : gp.prims)
    if (pr.kind == "fillrect") {
      filled = true;
      EXPECT_DOUBLE_EQ(pr.v[3], 0.96);
    }
  EXPECT_TRUE(filled);

  // An empty paragraph text without outline shows a green frame; with the
  // outline on, the frame in the line colour.
  auto* e = Make<CVelPText>(kClassPText);
  e->m_t.outline = 0;
  vtest::CRecordProc ep;
  e->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&ep)));
  ASSERT_GE(ep.prims.size(), 2u);
  EXPECT_EQ(ep.prims.back().kind, "rect");
  EXPECT_EQ(ep.prims[ep.prims.size() - 2].kind, "lcolor");
  EXPECT_EQ(static_cast<uint32_t>(ep.prims[ep.prims.size() - 2].v[0]), 0xFF00FF00u);
  e->m_t.outline = 1;
  vtest::CRecordProc op;
  e->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&op)));
  EXPECT_EQ(op.prims.back().kind, "rect");
  EXPECT_NE(op.prims[op.prims.size() - 2].kind, "lcolor");
}

TEST_F(TextEntityTest, RotationMovesTheTextButKeepsItsStyle) {
  auto* t = Make<CVelText2>(kClassText2);
  t->SetText(u"turn");
  t->m_t.origin = {2, 0};
  t->m_t.style.bearing = 0.25;
  t->m_t.style.height = 0.3;
  TMATD m{};
  TMIdentity(&m);
  TMRotXY(&m, std::acos(-1.0) / 2);
  t->Msg(MSG_EntTransform, MpPtr(&m));
  EXPECT_NEAR(t->m_t.origin.x, 0, 1e-12);
  EXPECT_NEAR(t->m_t.origin.y, 2, 1e-12);
  EXPECT_EQ(t->m_t.style.bearing, 0.25);
  EXPECT_EQ(t->m_t.style.height, 0.3);
  const auto* rec = static_cast<const GTEXT2D*>(t->Msg(MSG_EntGetGeo2, 5));
  ASSERT_NE(rec, nullptr);
  EXPECT_NEAR(rec->origin.y, 2, 1e-12);
  EXPECT_EQ(rec->angle, 0.25);
}

TEST_F(TextEntityTest, ParagraphCommandsAndCheckBox) {
  auto* p = Make<CVelPText>(kClassPText);
  p->SetText(u"tick");
  EXPECT_TRUE(AsBool(p->Msg(MSG_ScriptRunText, MpPtr(u"rtl;"))));
  EXPECT_EQ(p->m_t.style.flags & TXF_RTL, TXF_RTL);
  EXPECT_TRUE(AsBool(p->Msg(MSG_ScriptRunText, MpPtr(u"RTL;"))));
  EXPECT_EQ(p->m_t.style.flags & TXF_RTL, 0u);
  EXPECT_TRUE(AsBool(p->Msg(MSG_ScriptRunText, MpPtr(u"Outline;"))));
  EXPECT_EQ(p->m_t.outline, 0);
  EXPECT_TRUE(AsBool(p->Msg(MSG_ScriptRunText, MpPtr(u"AUTOSIZE;"))));
  EXPECT_EQ(p->m_t.autosize, 0);

  // Clicks: strictly inside the check box toggle it, its edge does not.
  p->m_t.hascheckbox = 1;
  p->Msg(MSG_EntDataChanged, 0);
  GPOINT3D csr{0.2, -0.1, 0};
  Put(ppt3CsrNoGrid, reinterpret_cast<IMObject*>(&csr));
  Put(hActiveObj, nullptr);  // restored after the test
  EXPECT_TRUE(AsBool(p->Msg(MSG_EntLeftClick, 0)));
  EXPECT_EQ(p->m_t.checkstate, 1);
  csr = {0.1, -0.1, 0};  // on the left edge
  p->Msg(MSG_EntLeftClick, 0);
  EXPECT_EQ(p->m_t.checkstate, 1);
  EXPECT_EQ(pgp[hActiveObj], static_cast<IMObject*>(p));
}

// A view whose renderer finds one handle under the mouse.
class HandleView final : public IControl {
 public:
  class Renderer final : public IMObject {
   public:
    void* Msg(MSGDISPATCH) override {
      (void)mp;
      return idMsg == MSG_GPHitHandles ? RtnInt(code) : nullptr;
    }
    void Release() override {}
    int32_t code = 0;
  };
  void* Msg(MSGDISPATCH) override {
    (void)mp;
    return idMsg == MSG_CnvGetGDraw ? static_cast<IMObject*>(&renderer) : nullptr;
  }
  void Release() override {}
  Renderer renderer;
};

TEST_F(TextEntityTest, ResizingByHandles) {
  HandleView view;
  MOUSEPKT pkt{};
  pkt.window = &view;
  GPOINT3D csr{0, 0, 0};
  Put(ppt3Csr, reinterpret_cast<IMObject*>(&csr));
  Put(ppt3CsrGrid, reinterpret_cast<IMObject*>(&csr));

  // The left edge dragged right by 1 narrows the box by 1 and moves it.
  auto* m = Make<CVelMText>(kClassMText);
  m->SetText(u"box");
  m->m_t.box = {{0, 10}, 4, 2};
  view.renderer.code = GP_HANDLE_LEFT;
  EXPECT_TRUE(AsBool(m->Msg(MSG_EntResizeStart, MpPtr(&pkt))));
  csr = {1, 0, 0};
  m->Msg(MSG_EntResizeTo, MpPtr(&pkt));
  EXPECT_EQ(m->m_t.box.origin.x, 1);
  EXPECT_EQ(m->m_t.box.w, 3);
  view.renderer.code = GP_HANDLE_NONE;
  EXPECT_FALSE(AsBool(m->Msg(MSG_EntResizeStart, MpPtr(&pkt))));

  // A paragraph text resized from its bottom edge stops following its text.
  auto* p = Make<CVelPText>(kClassPText);
  p->SetText(u"grow");
  csr = {0, 0, 0};
  view.renderer.code = GP_HANDLE_BOTTOM;
  EXPECT_TRUE(AsBool(p->Msg(MSG_EntResizeStart, MpPtr(&pkt))));
  EXPECT_EQ(p->m_t.autosize, 0);
  csr = {0, -1, 0};
  p->Msg(MSG_EntResizeTo, MpPtr(&pkt));
  EXPECT_DOUBLE_EQ(p->m_t.box.h, 1.4);
}

}  // namespace

}  // namespace text_entity_test
