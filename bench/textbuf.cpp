// The text buffer under typing: the undo history's memory after 10,000
// single-character insertions, and one keystroke followed by the recolouring
// of a 1 MB, 20,000-line C++ buffer (the whole buffer is recoloured, as the
// editor does after every key).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/text/TxBfrImpl.h"
#include "tarnw_testkit/TxCells.h"

namespace {

using txtest::Cell;

struct Services {
  Services() : saved(pgp[hServices]) {
    pgp[hServices] = nullptr;
    svc = MakeCServices();
  }
  ~Services() {
    if (svc) svc->Release();
    pgp[hServices] = saved;
  }
  IMObject* saved;
  IServices* svc;
};

// 20,000 lines of about 50 units: 1 MB of cells' text.
std::u16string Source() {
  const char16_t* lines[] = {
      u"static int Count(const char* s) { return 0; } //..\n",
      u"  /* block comment of the usual kind here */ x++;\n",
      u"  if (n > 0) s = \"a string with \\\" inside\"; ;;\n",
      u"#include <vector>  // the standard containers ....\n",
  };
  std::u16string s;
  for (int i = 0; i < 20000; ++i) s += lines[i % 4];
  return s;
}

void BM_UndoMemory10kEdits(benchmark::State& state) {
  for (auto _ : state) {
    MRef<CTxBfr> b(CTxBfr::Make(sizeof(Cell)));
    Cell c{u'x', 0, TX_COLOR_TEXT, 1, 0};
    for (uint32_t i = 0; i < 10000; ++i) b->TxInsert(i, &c, 1);
    const double bytes = b->UndoBytes() + 4.0 * b->UndoCount();
    state.counters["undo_bytes"] = bytes;
    state.counters["bytes_per_edit"] = bytes / 10000;
    benchmark::DoNotOptimize(b->TxCount());
  }
}
BENCHMARK(BM_UndoMemory10kEdits)->Unit(benchmark::kMillisecond);

void BM_KeystrokeRecolour1MB(benchmark::State& state) {
  Services svc;
  const std::u16string text = Source();
  MRef<CTxBfr> b(CTxBfr::Make(sizeof(Cell)));
  std::vector<Cell> cells(text.size());
  for (size_t i = 0; i < text.size(); ++i) cells[i] = {text[i], 0, TX_COLOR_TEXT, 0, 0};
  b->TxAppend(cells.data(), static_cast<uint32_t>(cells.size()));
  b->ColorSyntax(u".cpp");
  // The key lands on line 10,000, where the view's first line is.
  const uint32_t at = static_cast<uint32_t>(text.size() / 2);
  Cell key{u'y', 0, TX_COLOR_TEXT, 0, 0};
  for (auto _ : state) {
    b->TxInsert(at, &key, 1);
    b->ColorSyntax(u".cpp");
    benchmark::DoNotOptimize(static_cast<Cell*>(b->TxAt(at))->color);
    state.PauseTiming();
    b->TxUndo();
    state.ResumeTiming();
  }
  state.counters["cells"] = static_cast<double>(b->TxCount());
}
BENCHMARK(BM_KeystrokeRecolour1MB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
