// The line-style and fill-style pickers of a real drawing, with the
// command manager started as the program starts it (it registers the
// thumbnail strip's keyword): every style's cell shows its sample, drawn
// into the picker's window.
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "DocTestUtil.h"
#include "doc/DocTable.h"
#include "tables/FStyleTbl.h"
#include "tables/LStyleTbl.h"
#include "tables/TableMsgs.h"
#include "tarne/Cmd.h"
#include "tarne/Dialogs.h"
#include "tarne/Thumbnails.h"
#include "tarnw/Draw.h"
#include "tarnw/WinApp.h"
#include "tarnw/WinMgr.h"

namespace style_pickers_doc_test {

namespace {

using namespace vdoc;

constexpr char16_t kPickersApp[] = u"VelmoraStylePickersTest";

void Pump() {
  for (int i = 0; i < 4; ++i)
    if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
}

// The pixels of one cell, inside its frame, row by row from the top, and
// the colour the cell was cleared with.
struct Cell {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t bk = 0;
  int64_t Ink() const {
    return std::count_if(px.begin(), px.end(), [&](uint32_t p) { return p != bk; });
  }
  int64_t InkInRow(int32_t y) const {
    return std::count_if(px.begin() + y * w, px.begin() + (y + 1) * w, [&](uint32_t p) { return p != bk; });
  }
  // The lengths of the runs along a row, ink and background alternating,
  // the first one ink when ink starts the row.
  std::vector<std::pair<bool, int32_t>> Runs(int32_t y) const {
    std::vector<std::pair<bool, int32_t>> out;
    for (int32_t x = 0; x < w; ++x) {
      const bool ink = px[static_cast<size_t>(y * w + x)] != bk;
      if (out.empty() || out.back().first != ink) out.emplace_back(ink, 0);
      ++out.back().second;
    }
    return out;
  }
};

// The window manager as the dialogs see it while the tap lives, noting
// what is registered in the close list and what is taken off it again.
class WinMgrTap final : public IMObject {
 public:
  WinMgrTap() : real(pgp[hWinMgr]) { pgp[hWinMgr] = this; }
  ~WinMgrTap() override { pgp[hWinMgr] = real; }
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_WMgrCloseListAddWin && mp) added.push_back(*reinterpret_cast<const MSGS_WMgrPair*>(mp));
    if (idMsg == MSG_WMgrCloseListRemoveWin && mp)
      removed.push_back(*reinterpret_cast<const MSGS_WMgrPair*>(mp));
    return real->Msg(idMsg, mp);
  }
  void Release() override {}
  IMObject* real = nullptr;
  std::vector<MSGS_WMgrPair> added, removed;
};

class StylePickersDocTest : public HeadlessFrameworkTest<kPickersApp> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_started) << "the framework did not start headless";
    // What the program starts: the command manager registers the engine's
    // control keywords, the thumbnail strip's among them.
    m_mgr = MakeCmdMgr();
    ASSERT_NE(m_mgr, nullptr);
    char tmp[] = "/tmp/velpickersXXXXXX";
    ASSERT_NE(::mkdtemp(tmp), nullptr);
    m_dir = tmp;
    m_doc = new CVelFile();
    const std::u16string path = FromUtf8(m_dir + "/plan.vmdwg");
    m_doc->Msg(MSG_DocFileInitNew, MpPtr(path.c_str()));
    // The drawing open in the program is its current document.
    pgp[hCurDoc] = m_doc;
  }
  void TearDown() override {
    if (m_picker) m_picker->DlgGetCtl()->DlgEnd(0);
    Pump();
    pgp[hCurDoc] = nullptr;
    if (m_doc) {
      static_cast<IDbObject*>(static_cast<IMObject*>(m_doc))->DbRemove();
      m_doc->Release();
    }
    Pump();
    if (m_mgr) m_mgr->Release();
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  template <class Table>
  Table* TableOf(uint32_t kind) {
    auto* block = dynamic_cast<CDocTable*>(m_doc->Block(kind));
    return block ? static_cast<Table*>(block->Table()) : nullptr;
  }

  // Opens the table's picker and paints it; its strip, or null.
  IControl* OpenPicker(MSGID request) {
    MSGS_TblSelectDlg r{nullptr, 10, 10, 0, 0, nullptr, nullptr};
    m_picker = static_cast<IDialog*>(m_doc->Msg(request, MpPtr(&r)));
    if (!m_picker) return nullptr;
    Pump();
    IDlgCtl* host = m_picker->DlgGetCtl();
    IControl* strip = AsControl(static_cast<IMObject*>(host->Msg(MSG_DbFindChildId, MpU32(1710))));
    if (strip) strip->Msg(MSG_CtlDraw, 0);
    return strip;
  }

  // Cell i of a strip of cells w x h with a gap of 10, as the strip lays
  // them out from its inner rectangle.
  // bk: the pixel the cell was cleared with (memory order).
  static Cell ReadCell(IControl* strip, int32_t i, int32_t w, int32_t h, uint32_t bk) {
    Cell c;
    auto* draw = static_cast<IDraw*>(strip->CtlGetDraw());
    const RECT r = *strip->CtlGetRect();
    constexpr int32_t gap = 10;
    int32_t innerL = r.left + 1, innerR = r.right - 1, innerT = r.top + 1;
    // Less the strip's scroll bar, as the strip lays its cells out.
    if (IControl* bar = AsControl(static_cast<IMObject*>(strip->Msg(MSG_DbFindChildId, MpU32(1711)))))
      if (const RECT* b = bar->CtlGetRect(); b && b->left > innerL && b->left <= innerR) innerR = b->left - 1;
    const int32_t cols = std::max(1, (gap + innerR - innerL) / (gap + w));
    const int32_t x0 = innerL + gap + (i % cols) * (gap + w), y0 = innerT + gap + (i / cols) * (gap + h);
    // Inside the frame drawn on the cell's edge.
    c.w = w - 2, c.h = h - 2, c.bk = bk;
    for (int32_t y = 1; y < h - 1; ++y)
      for (int32_t x = 1; x < w - 1; ++x) c.px.push_back(draw ? draw->GetPixel(x0 + x, y0 + y) : bk);
    return c;
  }

  IMObject* m_mgr = nullptr;
  CVelFile* m_doc = nullptr;
  IDialog* m_picker = nullptr;
  std::string m_dir;
};

// Every line style's cell shows its line: "Solid" one run across the cell,
// a bit pattern of four bits on and four off its dashes (12 pixels a bit at
// the strip's 96 dpi), a segment-length style its dashes, "No Outline" no
// line at all.
TEST_F(StylePickersDocTest, LineStylePickerDrawsEachStylesSample) {
  auto* ls = TableOf<CVelLStyleTbl>(kKindLStyleTbl);
  ASSERT_NE(ls, nullptr);
  auto* dashed = static_cast<CVelLStyle0*>(ls->Add(0, u"Dashed", 0));
  dashed->pattern = 0xF0000000u;
  dashed->bits = 8;
  dashed->DataChanged();
  auto* segs = static_cast<CVelLStyle1*>(ls->Add(1, u"Segments", 0));
  segs->segments = {0.6f, 0.3f};
  IControl* strip = OpenPicker(MSG_LSSelectDlg);
  ASSERT_NE(strip, nullptr) << "the picker's thumbnail strip was not made";
  // The top-right corner of a cell lies beside the name and above the line.
  const uint32_t bk = ReadCell(strip, 0, 220, 24, 0).px[217];
  enum class Line { Solid, Dashed, None };
  const std::map<std::u16string, Line> expect = {{u"Solid", Line::Solid},
                                                 {u"No Outline", Line::None},
                                                 {u"Dashed", Line::Dashed},
                                                 {u"Segments", Line::Dashed}};
  ASSERT_EQ(ls->Count(), expect.size());
  // The line's row: where "Solid" has most ink.
  const Cell solid = ReadCell(strip, 0, 220, 24, bk);
  int32_t lineRow = 0;
  for (int32_t y = 0; y < solid.h; ++y)
    if (solid.InkInRow(y) > solid.InkInRow(lineRow)) lineRow = y;
  for (size_t i = 0; i < ls->Count(); ++i) {
    const std::u16string name = ls->At(i)->Name();
    SCOPED_TRACE(ToUtf8(name));
    const Cell c = ReadCell(strip, static_cast<int32_t>(i), 220, 24, bk);
    EXPECT_GT(c.Ink(), 0) << "the cell is blank";
    const auto runs = c.Runs(lineRow);
    const int64_t ink = c.InkInRow(lineRow);
    switch (expect.at(name)) {
      case Line::Solid:
        EXPECT_GE(ink, c.w - 2) << "one line across the cell";
        break;
      case Line::None:
        // The name alone: no line along the line's row past the text.
        EXPECT_LT(ink, c.w / 3);
        break;
      case Line::Dashed: {
        // Right of the name: dashes and gaps of at least 20 pixels.
        int longInk = 0, longGaps = 0;
        for (size_t k = 1; k + 1 < runs.size(); ++k)
          if (runs[k].second >= 20) ++(runs[k].first ? longInk : longGaps);
        EXPECT_GE(longGaps, 1) << "no gap in the line";
        EXPECT_GE(longInk + (runs.front().first ? 1 : 0), 1) << "no dash in the line";
        EXPECT_GT(ink, c.w / 5);
        EXPECT_LT(ink, c.w - c.w / 5);
        break;
      }
    }
  }
}

// Every fill style's cell shows its sample: "No Fill" nothing, "Solid" the
// document's fill colour over the whole cell, a brush its checkerboard, a
// hatch its lines.
TEST_F(StylePickersDocTest, FillStylePickerDrawsEachStylesSample) {
  MSGS_EntSetColor fillColour{0xFF204080u, 1};
  m_doc->Msg(MSG_EntSetColor, MpPtr(&fillColour));
  auto* fs = TableOf<CVelFStyleTbl>(kKindFStyleTbl);
  ASSERT_NE(fs, nullptr);
  fs->Add(kFSBrush, u"Checks", 0);
  auto* hatch = static_cast<CVelFStyle3*>(fs->Add(kFSHatch, u"Lines", 0));
  hatch->sets = {HatchSet{{}, 0, 0, 0, 0, 0.25f}};
  IControl* strip = OpenPicker(MSG_FSSelectDlg);
  ASSERT_NE(strip, nullptr) << "the picker's thumbnail strip was not made";
  // "No Fill", first, leaves its cell as it was cleared.
  ASSERT_EQ(fs->At(0)->Name(), u"No Fill");
  const uint32_t bk = ReadCell(strip, 0, 64, 64, 0).px[0];
  const int64_t area = 62 * 62;
  const std::map<std::u16string, std::function<void(const Cell&)>> expect = {
      {u"No Fill", [](const Cell& c) { EXPECT_EQ(c.Ink(), 0); }},
      {u"Solid",
       [&](const Cell& c) {
         EXPECT_EQ(c.Ink(), area);
         EXPECT_EQ(std::count(c.px.begin(), c.px.end(), c.px[0]), area) << "one colour";
       }},
      {u"Checks",
       [&](const Cell& c) {
         EXPECT_GT(c.Ink(), area / 4);
         EXPECT_LT(c.Ink(), area);
       }},
      {u"Lines",
       [&](const Cell& c) {
         EXPECT_GT(c.Ink(), 62);
         EXPECT_LT(c.Ink(), area / 2);
       }},
  };
  ASSERT_EQ(fs->Count(), expect.size());
  for (size_t i = 0; i < fs->Count(); ++i) {
    const std::u16string name = fs->At(i)->Name();
    SCOPED_TRACE(ToUtf8(name));
    expect.at(name)(ReadCell(strip, static_cast<int32_t>(i), 64, 64, bk));
  }
}

// A line style's editor opened from the picker's strip by a double-click
// on its cell ends when the picker closes, before the strip goes: it leaves the
// close list, and nothing it tells as it ends, nor the drawing closing
// later, reaches the freed strip.
TEST_F(StylePickersDocTest, EditorOpenedFromAPickerEndsWithThePicker) {
  IControl* strip = OpenPicker(MSG_LSSelectDlg);
  ASSERT_NE(strip, nullptr) << "the picker's thumbnail strip was not made";
  WinMgrTap tap;
  // Inside the first cell ("Solid"), near its top-left corner.
  const RECT r = *strip->CtlGetRect();
  MOUSEPKT p{};
  p.kind = MOUSE_LDBLCLK;
  p.x = r.left + 1 + 10 + 4;
  p.y = r.top + 1 + 10 + 4;
  strip->Msg(MSG_CtlMouse, MpPtr(&p));
  Pump();
  ASSERT_EQ(tap.added.size(), 1u) << "no editor opened";
  EXPECT_EQ(tap.added[0].owner, static_cast<IMObject*>(strip));
  m_picker->DlgGetCtl()->DlgEnd(0);
  m_picker = nullptr;
  Pump();
  ASSERT_EQ(tap.removed.size(), 1u) << "the editor outlived the picker";
  EXPECT_EQ(tap.removed[0].owner, tap.added[0].owner);
}

}  // namespace

}  // namespace style_pickers_doc_test
