// Standard controls, part B: filling a data grid one row at a time (10,000
// and 100,000 rows of 6 columns) beside filling a plain table of strings the
// same way, with the memory per cell; painting the grid scrolled to row
// 90,000 beside drawing the same visible cells straight onto the drawing
// interface; adding 10,000 items one by one to a list box and to a tree list
// beside a sorted set and a vector of the same items; and a text lookup
// over 10,000 tree items beside a linear scan with the same case-blind
// comparison.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "controls/DataGridImpl.h"
#include "tarnc/PackMgr.h"
#include "tarnw.h"
#include "tarnw/Font.h"

namespace {

constexpr int32_t kCols = 6;

// The core with the built-in pack and a font registry that has taken the
// pack's fonts, so that both sides draw their cells' text.
struct System {
  System() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    if (!pgp[hIntFontMgr]) MakeIntFontMgr();
    uint32_t size = 0;
    const uint8_t* pack = PackBuiltin(&size);
    GPObj<IPackMgr>(hPackMgr)->PackAddMem(pack, size);
    pgp[hIntFontMgr]->Msg(MSG_WMgrLoadPackResources, 0);
  }
  ~System() {
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  }
};
System& Sys() {
  static System s;
  return s;
}

// A window of 800 x 600 that draws into a memory image.
class Host : public CControl {
 public:
  Host() : CControl(nullptr, 1), m_pImage(MakeMemDrawImage(800, 600, nullptr)), m_pDrawI(MakeDraw(m_pImage)) {
    m_pWindow = this;
    m_rcOuter = m_rcFrame = m_rcInner = {0, 0, 799, 599};
    m_pDraw = m_pDrawI;
    MSGS_DrawSetFont font{u"arial.ttf", 16, 0, 0, 0};
    m_pDrawI->Msg(MSG_DrawSetFont, MpPtr(&font));
  }
  ~Host() override {
    if (m_pDrawI) m_pDrawI->Release();
    if (m_pImage) m_pImage->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(CTLTYPE_WINDOW);
      case MSG_CtlGetWindow:
        return this;
      case MSG_CtlIsDrawable:
        return RtnBool(true);
      case MSG_CtlCanDraw:
      case MSG_CtlRefresh:
        return nullptr;
    }
    MSGFWDBASE(CControl);
  }
  IMObject* Draw() const { return m_pDrawI; }
  // The width of a cell's text in the host's font: 0 would mean no text is
  // drawn at all, and the figure would measure something else.
  int32_t TextWidth() const {
    SIZE sz{0, 0};
    MSGS_DrawTextExtent e{u"r0c0", &sz};
    m_pDrawI->Msg(MSG_DrawTextExtent, MpPtr(&e));
    return sz.cx;
  }

 private:
  IBkImage* m_pImage;
  IDraw* m_pDrawI;
};

std::u16string CellText(int32_t row, int32_t col) {
  return u"r" + std::u16string(1, static_cast<char16_t>(u'0' + row % 10)) + u"c" +
         std::u16string(1, static_cast<char16_t>(u'0' + col));
}

size_t HeapInUse() { return mallinfo2().uordblks; }

IDataGridCtl* FillGrid(IControl* parent, int32_t rows, const std::vector<std::u16string>& texts) {
  IDataGridCtl* g = MakeDataGrid(parent, 3, nullptr);
  g->GrdInsCols(0, kCols);
  for (int32_t r = 0; r < rows; ++r) {
    g->GrdInsRows(-1, 1);
    for (int32_t c = 0; c < kCols; ++c)
      g->GrdSetText(r, c, texts[static_cast<size_t>((r % 10) * kCols + c)].c_str());
  }
  return g;
}

std::vector<std::u16string> Texts() {
  std::vector<std::u16string> t;
  for (int32_t r = 0; r < 10; ++r)
    for (int32_t c = 0; c < kCols; ++c) t.push_back(CellText(r, c));
  return t;
}

void BM_GridFill(benchmark::State& state) {
  Sys();
  Host host;
  const auto rows = static_cast<int32_t>(state.range(0));
  const auto texts = Texts();
  double perCell = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    IDataGridCtl* g = FillGrid(host.Ctl(), rows, texts);
    perCell = static_cast<double>(HeapInUse() - before) / (static_cast<double>(rows) * kCols);
    benchmark::DoNotOptimize(g->GrdRows());
    state.PauseTiming();
    g->Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["bytes_per_cell"] = perCell;
}
BENCHMARK(BM_GridFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The peer: the same rows appended to a table of plain strings.
void BM_PeerTableFill(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  const auto texts = Texts();
  double perCell = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    std::vector<std::array<std::u16string, kCols>> table;
    for (int32_t r = 0; r < rows; ++r) {
      table.emplace_back();
      for (int32_t c = 0; c < kCols; ++c)
        table.back()[static_cast<size_t>(c)] = texts[static_cast<size_t>((r % 10) * kCols + c)];
    }
    perCell = static_cast<double>(HeapInUse() - before) / (static_cast<double>(rows) * kCols);
    benchmark::DoNotOptimize(table.data());
    state.PauseTiming();
    table = {};
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["bytes_per_cell"] = perCell;
}
BENCHMARK(BM_PeerTableFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A grid of 100,000 rows shown at row 90,000. Arg 1 scrolls by one row
// each time: the cost of a scroll follows the rows in view.
void BM_GridPaintAt90k(benchmark::State& state) {
  Sys();
  Host host;
  const auto texts = Texts();
  IDataGridCtl* g = FillGrid(host.Ctl(), 100000, texts);
  RECT rc{0, 0, 599, 399};
  g->CtlResize(&rc);
  g->CtlDraw();
  auto* grid = static_cast<CDataGrid2*>(static_cast<IMObject*>(g));
  IScrollBarCtl* bar = grid->VBar();
  bar->ScrollSetPos(90000);
  MSGS_ScrollChanged at{1, bar};
  g->Msg(MSG_ScrollChanged, MpPtr(&at));
  if (host.TextWidth() <= 0) return state.SkipWithError("no font: the cells' text would not be drawn");
  state.counters["text_width"] = host.TextWidth();
  const bool relayout = state.range(0) != 0;
  int32_t step = 0;
  for (auto _ : state) {
    if (relayout) {
      bar->ScrollSetPos(90000 + (step++ & 1));
      g->Msg(MSG_ScrollChanged, MpPtr(&at));
    } else {
      g->CtlDraw();
    }
  }
  state.counters["position"] = grid->VPos();
  g->Release();
}
BENCHMARK(BM_GridPaintAt90k)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The peer: the cells in view drawn straight: background, text and frame.
void BM_PeerPaintCells(benchmark::State& state) {
  Sys();
  Host host;
  IMObject* draw = host.Draw();
  const auto texts = Texts();
  const int32_t rowsInView = 400 / 20 + 1;
  if (host.TextWidth() <= 0) return state.SkipWithError("no font: the cells' text would not be drawn");
  state.counters["text_width"] = host.TextWidth();
  for (auto _ : state) {
    for (int32_t r = 0; r < rowsInView; ++r) {
      for (int32_t c = 0; c < kCols; ++c) {
        const RECT cell{c * 100, r * 20, c * 100 + 100, r * 20 + 20};
        draw->Msg(MSG_DrawClipPush, 0);
        draw->Msg(MSG_DrawClipRect, MpPtr(&cell));
        draw->Msg(MSG_DrawSetFillColor, MpU32(118));
        draw->Msg(MSG_DrawFillRect, MpPtr(&cell));
        MSGS_DrawText t{cell.left + 4, cell.bottom - 6, texts[static_cast<size_t>(c)].c_str()};
        draw->Msg(MSG_DrawText, MpPtr(&t));
        MSGS_DrawFrame3D f{1, &cell};
        draw->Msg(MSG_DrawFrame3D, MpPtr(&f));
        draw->Msg(MSG_DrawClipPop, 0);
      }
    }
  }
}
BENCHMARK(BM_PeerPaintCells)->Unit(benchmark::kMicrosecond);

std::vector<std::u16string> ItemNames(int32_t n) {
  std::vector<std::u16string> names;
  names.reserve(static_cast<size_t>(n));
  // Spread over the alphabet so that a sorted store inserts everywhere.
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t k = static_cast<uint32_t>(i) * 2654435761u;
    std::u16string s = u"Item ";
    for (int d = 0; d < 6; ++d) s += static_cast<char16_t>(u'a' + (k >> (d * 5)) % 26);
    s += static_cast<char16_t>(u'A' + i % 26);
    s += std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
    names.push_back(s + u"#" + std::u16string(1, static_cast<char16_t>(u'0' + (i / 10) % 10)) +
                    std::u16string(1, static_cast<char16_t>(u'0' + (i / 100) % 10)) +
                    std::u16string(1, static_cast<char16_t>(u'0' + (i / 1000) % 10)));
  }
  return names;
}

void BM_ListAdd10k(benchmark::State& state) {
  Sys();
  Host host;
  const auto names = ItemNames(10000);
  for (auto _ : state) {
    IListCtl* l = MakeListCtl(host.Ctl(), 4, nullptr);
    for (const auto& n : names) l->ListAdd(n.c_str());
    benchmark::DoNotOptimize(l->Msg(MSG_ListNameAt, 9999));
    state.PauseTiming();
    l->Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ListAdd10k)->Unit(benchmark::kMillisecond);

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
struct FoldLess {
  bool operator()(const std::u16string& a, const std::u16string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
  }
};

// The peer: the same names into a sorted set that ignores case.
void BM_PeerSortedSetAdd10k(benchmark::State& state) {
  const auto names = ItemNames(10000);
  for (auto _ : state) {
    std::set<std::u16string, FoldLess> set;
    for (const auto& n : names) set.insert(n);
    benchmark::DoNotOptimize(set.size());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PeerSortedSetAdd10k)->Unit(benchmark::kMillisecond);

void BM_TreeAdd10k(benchmark::State& state) {
  Sys();
  Host host;
  const auto names = ItemNames(10000);
  for (auto _ : state) {
    ITreeCtl* t = MakeTreeList2(host.Ctl(), 5, nullptr);
    int32_t i = 0;
    for (const auto& n : names) t->TreeAdd(n.c_str(), nullptr, (i++ % 3), true);
    benchmark::DoNotOptimize(t->TreeItemText(9999));
    state.PauseTiming();
    t->Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TreeAdd10k)->Unit(benchmark::kMillisecond);

struct PeerItem {
  std::u16string text;
  void* value;
  int32_t level;
  bool expanded;
};

// The peer: the same items appended to a vector.
void BM_PeerVectorAdd10k(benchmark::State& state) {
  const auto names = ItemNames(10000);
  for (auto _ : state) {
    std::vector<PeerItem> items;
    int32_t i = 0;
    for (const auto& n : names) items.push_back({n, nullptr, i++ % 3, true});
    benchmark::DoNotOptimize(items.data());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PeerVectorAdd10k)->Unit(benchmark::kMillisecond);

// Looking up the last item's text, in other case, over 10,000 items.
void BM_TreeFindText10k(benchmark::State& state) {
  Sys();
  Host host;
  const auto names = ItemNames(10000);
  ITreeCtl* t = MakeTreeList2(host.Ctl(), 5, nullptr);
  for (const auto& n : names) t->TreeAdd(n.c_str());
  std::u16string key = names.back();
  std::transform(key.begin(), key.end(), key.begin(), Fold);
  for (auto _ : state) benchmark::DoNotOptimize(t->TreeFindText(key.c_str()));
  t->Release();
}
BENCHMARK(BM_TreeFindText10k)->Unit(benchmark::kMicrosecond);

// The peer: a linear scan with the same case-blind comparison.
void BM_PeerScan10k(benchmark::State& state) {
  const auto names = ItemNames(10000);
  std::vector<PeerItem> items;
  for (const auto& n : names) items.push_back({n, nullptr, 0, false});
  std::u16string key = names.back();
  std::transform(key.begin(), key.end(), key.begin(), Fold);
  auto same = [](const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
  };
  for (auto _ : state) {
    int32_t found = -1;
    for (size_t i = 0; i < items.size(); ++i)
      if (same(items[i].text, key)) {
        found = static_cast<int32_t>(i);
        break;
      }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PeerScan10k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
