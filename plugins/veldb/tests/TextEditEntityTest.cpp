// The texts' editing answers without a running command: "EDITTEXT;" of the
// single-line and multi-line texts (one undo step, a copy in the text's
// place, the dialog's changes reaching the copy), and what the paragraph
// text draws of its drop shadow and check box, judged on the pixels of the
// renderer.
#include <algorithm>
#include <cmath>

#include "DimTestUtil.h"
#include "doc/DocText.h"
#include "entities/VelTexts.h"
#include "tarnc/RscMgr.h"
#include "tarne.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace text_edit_entity_test {

using namespace enttest;

namespace {

class TextEditEntityTest : public EntTest {};

TEST_F(TextEditEntityTest, EditTextWorksOnAReplacingCopy) {
  struct Case {
    uint32_t code;
    const char16_t* action;
    bool edits;
  } cases[] = {
      {kClassText2, u"EDITTEXT;", true}, {kClassText2, u"editText;", true}, {kClassText2, u"EDITTEXT", false},
      {kClassMText, u"EditText;", true}, {kClassMText, u"OUTLINE;", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.action));
    Recorder undo;
    Put(hDbMasterList, &undo);
    auto* e = static_cast<CVelTextBase*>(Make(c.code));
    ASSERT_NE(e, nullptr);
    e->SetText(u"abc");
    doc.Doc()->Msg(MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(e)));
    const uint32_t id = e->DbId();
    ASSERT_NE(id, 0u);
    e->Msg(MSG_ScriptRunText, MpPtr(c.action));
    EXPECT_EQ(undo.Count(MSG_DbMLMarkUndo), c.edits ? 1u : 0u);
    auto* now = dynamic_cast<CVelTextBase*>(static_cast<IMObject*>(doc.Doc()->Msg(MSG_IdxGet, MpU32(id))));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now != e, c.edits);
    EXPECT_EQ(e->DbIsErased(), c.edits);
    if (!c.edits) continue;
    // The dialog's text reaches the copy, which redraws or has the views
    // repainted.
    IStr* typed = MakeStr(u"abc and more");
    const size_t before = doc.Count(MSG_DocFileInvalidate);
    if (c.code == kClassText2)
      now->Msg(MSG_DlgTextChanged, MpPtr(typed));
    else
      now->Msg(MSG_DocFileInvalidate, MpPtr(typed));
    typed->Release();
    auto* text = static_cast<IStr*>(now->Msg(MSG_EntGetText, 0));
    const char16_t* got = c.code == kClassText2 && text ? text->StrPtr() : nullptr;
    if (c.code == kClassText2) {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(ToUtf8(got), "abc and more");
      EXPECT_EQ(ToUtf8(static_cast<CVelText2*>(now)->m_t.text), "abc and more");
    } else {
      EXPECT_EQ(ToUtf8(static_cast<CVelMText*>(now)->m_t.text), "abc and more");
      EXPECT_EQ(doc.Count(MSG_DocFileInvalidate), before + 1);
    }
    // The dialog's end is one more change notice; the copy stays.
    now->Msg(MSG_DlgEnd, 0);
    EXPECT_EQ(doc.Doc()->Msg(MSG_IdxGet, MpU32(id)), static_cast<IMObject*>(now));
  }
}

// The paragraph text drawn into a 240 x 120 view of world 0..12 by
// -6..0 (20 pixels a unit): the drop shadow darkens pixels just beyond the
// box's lower right edges, and the check box shows the framework's clear
// and ticked images in its square, which differ.
TEST_F(TextEditEntityTest, DropShadowAndCheckBoxArePainted) {
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  ASSERT_NE(rsc, nullptr);
  // The framework's two check-box images, as its resource script names them.
  const std::string images = std::string(VELMORA_BINARY_DIR) + "/resources-build/pack/";
  const std::string script =
      "XPID 0\nIMAGE 8,\"" + images + "checkoff.png\"\nIMAGE 9,\"" + images + "checkon.png\"\nEND\n";
  ASSERT_TRUE(rsc->RscLoadText(script.c_str()));
  ASSERT_NE(rsc->Msg(MSG_RscGetObject, MpU32(8)), nullptr) << "the framework's clear check-box image";
  ASSERT_NE(rsc->Msg(MSG_RscGetObject, MpU32(9)), nullptr) << "the framework's ticked check-box image";
  constexpr int32_t kW = 240, kH = 120;
  // The drawing's shadow: one copy offset by 6 pixels, half opaque.
  GSHADOW shade{6, 0.5f, 1, 128, {}};
  doc.Answer(26503, reinterpret_cast<MPPTR>(&shade));  // the document's shadow settings
  struct Look {
    bool shadow, checkBox, ticked;
  };
  const auto draw = [&](const Look& look) {
    PixelView view(kW, kH, {{0, -6, 0}, {12, 0, 0}, 1, {}});
    auto* p = Make<CVelPText>(kClassPText);
    p->m_t.box = {{2.0, -1.0}, 6.0, 3.0};
    p->m_t.autosize = 0;
    p->m_t.style.height = 1.0;
    p->m_t.drop_shadow = look.shadow ? 1 : 0;
    p->m_t.hascheckbox = look.checkBox ? 1 : 0;
    p->m_t.checkstate = look.ticked ? 1 : 0;
    p->m_fill = {0, 0xFFFFFFFFu, 0};
    p->SetText(u" ");
    p->Msg(MSG_EntDraw, MpPtr(view.gd));
    return view.Pixels();
  };
  // The world box of the pixels where two drawings differ (raster rows run
  // bottom-up: row 0 is world y -6), and how many there are.
  struct Diff {
    size_t n = 0;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  };
  const auto diff = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    Diff d;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      const double x = static_cast<double>(i % kW) / 20.0, y = -6.0 + static_cast<double>(i / kW) / 20.0;
      ++d.n;
      d.x0 = std::min(d.x0, x);
      d.x1 = std::max(d.x1, x);
      d.y0 = std::min(d.y0, y);
      d.y1 = std::max(d.y1, y);
    }
    return d;
  };
  const std::vector<uint32_t> plain = draw({false, false, false});
  const std::vector<uint32_t> shadow = draw({true, false, false});
  const std::vector<uint32_t> clear = draw({false, true, false});
  const std::vector<uint32_t> ticked = draw({false, true, true});
  ASSERT_EQ(plain.size(), static_cast<size_t>(kW * kH));
  // The shadow lies beyond the box's right and lower edges (box 2..8 by
  // -4..-1), never left of it or above it.
  const Diff sh = diff(plain, shadow);
  EXPECT_GT(sh.n, 0u) << "the shadow is drawn";
  EXPECT_GT(sh.x1, 8.0);
  EXPECT_LT(sh.y0, -4.0);
  EXPECT_GE(sh.x0, 2.0);
  EXPECT_LE(sh.y1, -1.0);
  // The check box square runs from (2.1, -1.03) to (3.1, -2.03).
  for (const Diff& cb : {diff(plain, clear), diff(clear, ticked)}) {
    EXPECT_GT(cb.n, 0u) << "the check box images are drawn and differ";
    EXPECT_GE(cb.x0, 2.05);
    EXPECT_LE(cb.x1, 3.15);
    EXPECT_GE(cb.y0, -2.1);
    EXPECT_LE(cb.y1, -0.98);
  }
}

// "justify" aligns the text in its box: "auto" and "left" by the text's
// direction, "center" centred, "right" to the right.
TEST_F(TextEditEntityTest, JustifyAlignsTheText) {
  const struct {
    int32_t justify;
    double align;
  } cases[] = {{PTJUST_AUTO, 0}, {PTJUST_LEFT, 0}, {PTJUST_RIGHT, 2}, {PTJUST_CENTER, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.justify);
    auto* p = Make<CVelPText>(kClassPText);
    p->m_t.autosize = 0;
    p->m_justify32 = c.justify;
    p->SetText(u"Room");
    vtest::CRecordProc gp;
    p->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&gp)));
    int seen = 0;
    for (const auto& pr : gp.prims)
      if (pr.kind == "textbox") {
        ++seen;
        EXPECT_EQ(pr.v[5], c.align);
      }
    EXPECT_EQ(seen, 1);
  }
}

// The paragraph text as a box object: its four box points, the same as
// link points only with an outline, and its box and text height snapped
// through the grid by the flag bits.
TEST_F(TextEditEntityTest, ParagraphTextIsABoxObject) {
  auto* p = Make<CVelPText>(kClassPText);
  p->m_t.box = {{1.2, 3.7}, 4.4, 1.6};
  p->Msg(MSG_EntDataChanged, 0);
  const GPOINT3D want[] = {{3.4, 3.7, 0}, {3.4, 2.1, 0}, {1.2, 2.9, 0}, {5.6, 2.9, 0}};
  for (uint8_t outline : {1, 0}) {
    p->m_t.outline = outline;
    for (int32_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      GPOINT3D pt{-9, -9, -9}, link{-9, -9, -9};
      MSGS_EntGetPt q{i, &pt}, l{i, &link};
      EXPECT_EQ(AsBool(p->Msg(MSG_EntGetPoint, MpPtr(&q))), i < 4);
      EXPECT_EQ(AsBool(p->Msg(MSG_EntGetLinkPt, MpPtr(&l))), i < 4 && outline);
      if (i >= 4) continue;
      EXPECT_NEAR(pt.x, want[i].x, 1e-12);
      EXPECT_NEAR(pt.y, want[i].y, 1e-12);
      if (outline) {
        EXPECT_EQ(link.x, pt.x);
      }
    }
  }
  // A grid of whole units; distances to halves.
  class Grid : public Recorder {
   public:
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_GridSnap) {
        auto* q = reinterpret_cast<GPOINT2D*>(mp);
        *q = {std::round(q->x), std::round(q->y)};
      } else if (idMsg == MSG_GridSnapSize) {
        double* d = reinterpret_cast<const MSGS_GridSnapSize*>(mp)->value;
        *d = std::round(*d * 2) / 2;
      }
      return Recorder::Msg(idMsg, mp);
    }
  } grid;
  struct Case {
    uint32_t flags;
    GPOINT2D origin;
    double w, h, height;
  } cases[] = {{1, {1, 4}, 4.4, 1.6, 0.7}, {2, {1.2, 3.7}, 4, 2, 0.7}, {4, {1.2, 3.7}, 4.4, 1.6, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    p->m_t.box = {{1.2, 3.7}, 4.4, 1.6};
    p->m_t.style.height = 0.7;
    MSGS_EntSnapToGrid r{&grid, c.flags};
    p->Msg(MSG_EntSnapToGrid, MpPtr(&r));
    EXPECT_EQ(p->m_t.box.origin.x, c.origin.x);
    EXPECT_EQ(p->m_t.box.origin.y, c.origin.y);
    EXPECT_EQ(p->m_t.box.w, c.w);
    EXPECT_EQ(p->m_t.box.h, c.h);
    EXPECT_EQ(p->m_t.style.height, c.height);
  }
}

}  // namespace

}  // namespace text_edit_entity_test
