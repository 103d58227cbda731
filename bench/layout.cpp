// Page-layout objects and shapes redrawing themselves into a 1920 x 1080
// view through the renderer (CGDraw), beside the renderer drawing the same
// primitives sent to it directly, in the same run.
//
// The book holds 100 pages and its index page, which lists every page title
// as a paragraph-text entry and is the page shown: a redraw of the book
// draws the book's box, title, outline and frames, and the index page with
// its 100 entries. The shapes are 1,000 graphic shapes (rectangles, rounded
// rectangles and ellipses, each with a label) and 999 aligned connectors
// between neighbours, whose ends are read again at every draw. The direct
// redraw sends the same boxes, labels, texts and polylines with the colours
// set once. Both start warm (a first redraw filled the caches).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "MallocCount.h"
#include "WorldViewImpl.h"
#include "entities/VelTexts.h"
#include "layout/VelBook.h"
#include "layout/VelPage.h"
#include "shapes/VelGSLink.h"
#include "shapes/VelGShape.h"
#include "tarne.h"

namespace {

using namespace veldb;
using namespace worldview;

constexpr uint32_t kLineColour = 0xFF804020, kFillColour = 0xFFF0E0D0;

// A plain entity with neither argument set, used in both scenes as the parent under which the
// others are created.
class CRoot final : public CVelEntity {
 public:
  CRoot() : CVelEntity(nullptr, nullptr) {}
};

// ---------------------------------------------------------------------------
// The book

struct BookScene {
  // The scene releases only the root and the strings in texts. The other entity pointers are
  // borrowed for access and must not be used after the root is gone.
  CRoot* root = new CRoot;
  CVelBook* book = nullptr;
  CVelPage* index = nullptr;
  std::vector<CVelPText*> entries;
  std::vector<IStr*> texts;  // the entries' texts for the direct redraw
  BookScene() {
    book = new CVelBook(nullptr, root->Ent());
    book->m_box = {{10, 530}, 900, 520};
    book->m_pageOrigin = {20, 500};
    book->m_pageSize = {880, 480};
    book->m_title.Set(u"Atlas of the works");
    book->m_txHeight = 8;
    index = new CVelPage(nullptr, book->Ent());
    index->m_title.Set(u"Index");
    index->m_indexPage = 1;
    index->m_box = {book->m_pageOrigin, 880, 480};
    index->m_txHeight = 6;
    for (int i = 1; i <= 100; ++i) {
      auto* p = new CVelPage(nullptr, book->Ent());
      // Only the last digit of i is used, so the titles repeat every ten pages: page 60 is titled
      // with 0.
      p->m_title.Set(u"Page " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u" of the works");
      p->m_box = {book->m_pageOrigin, 880, 480};
      auto* e = new CVelPText(nullptr, index->Ent());
      e->SetText(p->m_title.Get());
      // Entries fill four columns of 25, top to bottom. For i = 60 the column is 2 and the row 9,
      // which puts the top left corner at (460, 318). The last entry spans x 680 to 890 and y 48
      // down to 32, still inside the page.
      const int col = (i - 1) / 25, row = (i - 1) % 25;
      e->m_t.box = {{20.0 + col * 220, 480.0 - row * 18}, 210, 16};
      e->m_t.outline = 0;
      // Sent after the fields are set, so that the entity learns of text and box together.
      e->Msg(MSG_EntDataChanged, 0);
      entries.push_back(e);
      // A separate string made once per entry, so the direct redraw does not create strings while
      // it is timed. The destructor releases it.
      texts.push_back(MakeStr(e->m_t.text.c_str()));
    }
    for (CVelEntity* e : {static_cast<CVelEntity*>(book), static_cast<CVelEntity*>(index)}) {
      e->Props().color = kLineColour;
      e->Msg(MSG_EntDataChanged, 0);
    }
    book->m_fill.color = kFillColour;
    book->m_pageFill = {0, 0xFFFFFFFF, 0};
    book->m_currentPage = 1;
  }
  ~BookScene() {
    for (IStr* t : texts) t->Release();
    root->Release();
  }
};

// One message to the book draws everything; the pages and entries get no message from here.
void RedrawBook(BookScene& s, View& v) {
  v.gd->Msg(MSG_GPClear, 0xFFFFFFFF);
  s.book->Msg(MSG_EntDraw, MpPtr(v.gd));
}

// The two points are opposite corners of the box, upper left first. The message struct lives on
// the stack and is valid only during the call.
void SendTextBox(IMObject* g, IStr* text, double h, const GPOINT2D (&box)[2]) {
  MSGS_GPTextBox t{nullptr, h, text, box, nullptr, nullptr, nullptr, nullptr, 0, 0};
  g->Msg(MSG_GPTextBox, MpPtr(&t));
}

// Repeats the book's drawing by hand. Each area is filled before its text and outline are sent,
// because a later fill would cover them. A change to what the book draws has to be made here as
// well, or the two timings no longer compare the same work.
void DirectBook(BookScene& s, View& v) {
  IMObject* g = AsObj(v.gd);
  g->Msg(MSG_GPClear, 0xFFFFFFFF);
  g->Msg(MSG_GPSetLColor, kLineColour);
  g->Msg(MSG_GPSetFColor, kFillColour);
  CVelBook* b = s.book;
  GPRECT2 r = b->m_box.Rect();
  g->Msg(MSG_GPFillRect2, MpPtr(&r));
  // The title box is read from the book rather than worked out here.
  SendTextBox(g, b->m_title.Obj(), b->m_txHeight, b->m_titleBox);
  g->Msg(MSG_GPRect2, MpPtr(&r));
  CVelPage* p = s.index;
  GPRECT2 pr = p->m_box.Rect();
  // The page is filled in white, the one colour change after the start.
  g->Msg(MSG_GPSetFColor, 0xFFFFFFFF);
  g->Msg(MSG_GPFillRect2, MpPtr(&pr));
  SendTextBox(g, p->m_title.Obj(), p->m_txHeight, p->m_titleBox);
  for (size_t i = 0; i < s.entries.size(); ++i) {
    CVelPText* e = s.entries[i];
    const TextBox& tb = e->m_t.box;
    // The text box is the entry's box drawn in by mh at the sides and mv at top and bottom. The
    // origin is the upper left corner, so y falls by the height: the first entry runs from (20 +
    // mh, 480 - mv) to (230 - mh, 464 + mv).
    const GPOINT2D box[2] = {{tb.origin.x + e->m_t.mh, tb.origin.y - e->m_t.mv},
                             {tb.origin.x + tb.w - e->m_t.mh, tb.origin.y - tb.h + e->m_t.mv}};
    SendTextBox(g, s.texts[i], e->m_t.style.height, box);
  }
  g->Msg(MSG_GPRect2, MpPtr(&pr));
  // The frame moves in by the margin on each side, so width and height lose it twice: a margin of
  // 10 turns a width of 880 into 860.
  GPRECT2 m{pr.x + p->m_margin.width, pr.y - p->m_margin.height, pr.w - 2 * p->m_margin.width,
            pr.h - 2 * p->m_margin.height};
  g->Msg(MSG_GPRect2, MpPtr(&m));
  GPRECT2 bm{r.x + b->m_margin.width, r.y - b->m_margin.height, r.w - 2 * b->m_margin.width,
             r.h - 2 * b->m_margin.height};
  g->Msg(MSG_GPRect2, MpPtr(&bm));
  GPRECT2 area{b->m_pageOrigin.x, b->m_pageOrigin.y, b->m_pageSize.width, b->m_pageSize.height};
  g->Msg(MSG_GPRect2, MpPtr(&area));
}

void BM_BookRedraw(benchmark::State& st) {
  // Core is declared first, so it exists before the entities and the view and is destroyed after
  // them.
  Core core;
  BookScene scene;
  View v(false);
  RedrawBook(scene, v);
  // Read after the first redraw, so that the allocations which fill the caches come before the
  // starting count.
  const uint64_t a0 = mallocs::Count();
  for (auto _ : st) RedrawBook(scene, v);
  v.Finish(st, a0, int64_t(st.iterations()));
}
void BM_BookDirect(benchmark::State& st) {
  Core core;
  BookScene scene;
  View v(false);
  DirectBook(scene, v);
  const uint64_t a0 = mallocs::Count();
  for (auto _ : st) DirectBook(scene, v);
  v.Finish(st, a0, int64_t(st.iterations()));
}
BENCHMARK(BM_BookRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookDirect)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Connected shapes

constexpr int kShapes = 1000;

// Holds shapes and connectors under one root, whose release in the destructor is the only cleanup.
// Both vectors hold borrowed pointers.
struct ShapeScene {
  CRoot* root = new CRoot;
  std::vector<CVelGShape*> shapes;
  std::vector<CVelGSLink*> links;
  ShapeScene() {
    for (int i = 0; i < kShapes; ++i) {
      auto* s = new CVelGShape(nullptr, root->Ent());
      // Forty shapes to a row: shape 41 is centred at (38.5, 41). At 16 by 9 units, neighbours
      // stay 7.5 apart sideways and 12 apart between rows.
      s->m_centre = {15.0 + (i % 40) * 23.5, 20.0 + (i / 40) * 21.0};
      s->m_size = {16, 9};
      s->m_kind = i % 3 == 0 ? kShapeRect : i % 3 == 1 ? kShapeRRect : kShapeEllipse;
      s->m_radius = 2;
      s->m_txHeight = 3;
      s->m_label.Set(u"Step");
      s->m_fill = {0, kFillColour, 0};
      s->Props().color = kLineColour;
      s->Msg(MSG_EntDataChanged, 0);
      shapes.push_back(s);
    }
    for (int i = 1; i < kShapes; ++i) {
      auto* l = new CVelGSLink(nullptr, root->Ent());
      const GPOINT2D a = shapes[i - 1]->m_centre, b = shapes[i]->m_centre;
      // The connector starts at the middle of one shape's lower edge and ends at the middle of the
      // next one's upper edge. The 4.5 is half the height of 9 set above and must change with it.
      LINKID s{0, EGI_ORG_PT, {}, {a.x, a.y - 4.5, 0}}, e{0, EGI_ORG_PT, {}, {b.x, b.y + 4.5, 0}};
      // The last argument tells the start (1) from the end (2). Both are attached before the
      // data-changed message is sent.
      MakeAtrLinkRef(l->Ent(), &s, 1);
      MakeAtrLinkRef(l->Ent(), &e, 2);
      l->Props().color = kLineColour;
      l->Msg(MSG_EntDataChanged, 0);
      links.push_back(l);
    }
  }
  ~ShapeScene() { root->Release(); }
};

void RedrawShapes(ShapeScene& s, View& v) {
  v.gd->Msg(MSG_GPClear, 0xFFFFFFFF);
  IDbObject* end = s.root->Ent()->DbSLEnd();
  // The list ends at a marker object, not only at null, so both are tested. Erased entities stay
  // in the list and are skipped.
  for (IDbObject* o = s.root->Ent()->DbFirstSL(); o && o != end; o = o->DbNextMain())
    if (!o->DbIsErased()) o->Msg(MSG_EntDraw, MpPtr(v.gd));
}

void DirectShapes(ShapeScene& s, View& v) {
  IMObject* g = AsObj(v.gd);
  g->Msg(MSG_GPClear, 0xFFFFFFFF);
  g->Msg(MSG_GPSetLColor, kLineColour);
  g->Msg(MSG_GPSetFColor, kFillColour);
  for (CVelGShape* sh : s.shapes) {
    const double w = sh->m_size.width, h = sh->m_size.height, cx = sh->m_centre.x, cy = sh->m_centre.y;
    // From centre to upper left corner: a shape at (15, 20) gives (7, 24.5).
    const double xmin = cx - w / 2, ymax = cy + h / 2;
    if (sh->m_kind == kShapeRect) {
      GPRECT2 r{xmin, ymax, w, h};
      g->Msg(MSG_GPFillRect2, MpPtr(&r));
      g->Msg(MSG_GPRect2, MpPtr(&r));
    } else if (sh->m_kind == kShapeRRect) {
      GPRRECT2 r{xmin, ymax, w, h, sh->m_radius};
      g->Msg(MSG_GPFillRRect2, MpPtr(&r));
      g->Msg(MSG_GPRRect2, MpPtr(&r));
    } else {
      // The ellipse is given by half its width and the ratio of height to width: 8 and 0.5625
      // here, which makes the other half-axis 4.5.
      GELIP2D e{{cx, cy}, w / 2, h / w, 0};
      g->Msg(MSG_GPFillElip2, MpPtr(&e));
      g->Msg(MSG_GPElip2, MpPtr(&e));
    }
    const double t = sh->m_txHeight;
    // The label box is as wide as the shape and exactly one text height tall. For height 3 it
    // reaches from 1.2 above the centre to 1.8 below.
    const GPOINT2D box[2] = {{xmin, cy + 0.4 * t}, {xmin + w, cy - 0.6 * t}};
    MSGS_GPTextBox tb{nullptr, t, sh->m_label.Obj(), box, nullptr, nullptr, nullptr, nullptr, 1, 0};
    g->Msg(MSG_GPTextBox, MpPtr(&tb));
  }
  for (CVelGSLink* l : s.links) {
    GPOINT2D route[4];
    // The four corner points come from the connector itself, so the direct timing includes working
    // out the route.
    l->Route(route);
    MSGS_GPPoints2 r{4, 0, route};
    g->Msg(MSG_GPPoly2, MpPtr(&r));
  }
}

void BM_ShapesRedraw(benchmark::State& st) {
  Core core;
  ShapeScene scene;
  View v(false);
  RedrawShapes(scene, v);
  const uint64_t a0 = mallocs::Count();
  for (auto _ : st) RedrawShapes(scene, v);
  // Counts entities rather than redraws: 1000 shapes and 999 connectors make 1999 for each pass.
  v.Finish(st, a0, int64_t(st.iterations()) * (2 * kShapes - 1));
}
void BM_ShapesDirect(benchmark::State& st) {
  Core core;
  ShapeScene scene;
  View v(false);
  DirectShapes(scene, v);
  const uint64_t a0 = mallocs::Count();
  for (auto _ : st) DirectShapes(scene, v);
  v.Finish(st, a0, int64_t(st.iterations()) * (2 * kShapes - 1));
}
BENCHMARK(BM_ShapesRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapesDirect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
