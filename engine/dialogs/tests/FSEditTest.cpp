// The fill-style editors and the segment-length line style editor over
// stand-in styles whose records they change in place.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

#include "dialogs/tests/DlgDocTestImpl.h"
#include "tarnc/Array.h"
#include "tarne/StyleIB.h"
#include "tarne/Thumbnails.h"
#include "tarnw/DataGrid.h"

namespace fs_edit_test {

namespace {

using namespace dlgdoc;

// A counted object standing for a cached image.
class Counted : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override { return nullptr; }
  void Release() override { ++released; }
  int released = 0;
};

class StyleEditTest : public DocDlgTest {
 protected:
  void Open(IDialog* dlg) {
    d = dlg;
    ASSERT_NE(d, nullptr);
    h = d->DlgGetCtl();
    ASSERT_NE(h, nullptr);
    Pump();
  }
  void Commit(uint32_t id, const char16_t* text) {
    IControl* e = Child(h, id);
    ASSERT_NE(e, nullptr) << id;
    e->Msg(MSG_EditSetText, MpPtr(text));
    MSGS_EditText r{text, e};
    d->Msg(MSG_EditCommit, MpPtr(&r));
  }
  void Press(uint32_t id) {
    MSGS_BtnNotify b{static_cast<int32_t>(id), Child(h, id), 1};
    d->Msg(MSG_BtnNotify, MpPtr(&b));
  }
  Grid G(uint32_t id = 1603) { return Grid(Child(h, id)); }
  // Types text into a cell as the grid's in-place editor would.
  void EditCell(uint32_t grid, int32_t row, int32_t col, const char16_t* text) {
    Grid g = G(grid);
    g.Text(row, col, text);
    Click(grid, row, col);
  }
  void Click(uint32_t grid, int32_t row, int32_t col) {
    MSGS_GrdCellNotify n{G(grid).Ctl(), row, col};
    d->Msg(MSG_GrdCellNotify, MpPtr(&n));
  }
  void RightPress(uint32_t grid, int32_t row) {
    MSGS_GrdCellButton b{G(grid).Ctl(), row, 0, 5, 5};
    d->Msg(MSG_GrdCellButton, MpPtr(&b));
  }
  // Chooses an item of the last popup as its answer would.
  void Pick(int32_t choice) { Choose(choice); }
  std::u16string Cell(uint32_t grid, int32_t row, int32_t col = 1) { return G(grid).Get(row, col); }
  void End() {
    h->DlgEnd(0);
    Pump();
  }
  dlgtest::Owner caller;
  IDialog* d = nullptr;
  IDlgCtl* h = nullptr;
};

TEST_F(StyleEditTest, BrushBitsToggleThePatternAndRestoreBringsItBack) {
  Style<FSBRUSHDATA> style(2);
  for (int i = 0; i < 8; ++i) style.rec.pattern[i] = static_cast<uint8_t>(0x11 * i);
  Open(MakeDlgFSEditBrush(&style, &caller));
  IControl* bits = Child(h, 1603);
  ASSERT_NE(bits, nullptr);
  bits->Msg(MSG_CtlDraw, 0);
  const RECT r = *bits->CtlGetRect();
  MOUSEPKT p{};
  p.kind = MOUSE_LDOWN;
  p.x = r.left + 3;
  p.y = r.top + 3;
  bits->Msg(MSG_CtlMouse, MpPtr(&p));
  EXPECT_NE(style.rec.pattern[0], 0x00);  // the top-left bit of row 0 went on
  Press(1604);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(style.rec.pattern[i], 0x11 * i) << i;
  // The name: on Enter, then once more when the editor ends.
  Commit(1601, u"Bricks");
  EXPECT_EQ(style.Name(), u"Bricks");
  Child(h, 1601)->Msg(MSG_EditSetText, MpPtr(u"Tiles"));
  End();
  EXPECT_EQ(style.Name(), u"Tiles");
  ASSERT_EQ(caller.Count(MSG_ThumbRefresh), 1);
  EXPECT_EQ(caller.Args(MSG_ThumbRefresh)[0], MpPtr(static_cast<IMObject*>(&style)));
}

TEST_F(StyleEditTest, TheNameIsTakenAtEveryRefreshAfterTheFirst) {
  Style<FSGRADDATA> style(7);
  Open(MakeDlgFSEditGradient(&style, &caller));
  EXPECT_EQ(style.Name(), u"Old");  // the first refresh leaves it
  Child(h, 1601)->Msg(MSG_EditSetText, MpPtr(u"Sky"));
  EditCell(1603, 7, 1, u"12");  // any change refreshes
  EXPECT_EQ(style.Name(), u"Sky");
  EXPECT_EQ(style.rec.secondId, 12u);
  End();
}

TEST_F(StyleEditTest, AreaHatchEditsTheNameOnly) {
  Style<FSBRUSHDATA> style(6);  // only the name of the record is read
  style.rec.pattern[0] = 0x5A;
  Open(MakeDlgFSEditAHatch(&style, &caller));
  EXPECT_EQ(Child(h, 1604), nullptr);
  Commit(1601, u"ANSI31");
  End();
  EXPECT_EQ(style.Name(), u"ANSI31");
  EXPECT_EQ(style.rec.pattern[0], 0x5A);
  EXPECT_EQ(caller.Count(MSG_ThumbRefresh), 1);
}

TEST_F(StyleEditTest, OpenFSEditorOpensTheEditorOfTheStylesKind) {
  // Each kind's editor shows its own first setting (the brush a bit editor,
  // the area hatch an empty grid).
  struct Case {
    int32_t kind;
    uint32_t type1603;
    const char16_t* firstRow;
  } cases[] = {{2, CTLTYPE_EDITBITS, u""},           {3, CTLTYPE_DATAGRID, u"Sample size"},
               {4, CTLTYPE_DATAGRID, u"Image file"}, {5, CTLTYPE_DATAGRID, u"Symbol name"},
               {6, CTLTYPE_DATAGRID, u""},           {7, CTLTYPE_DATAGRID, u"Gradient type"}};
  for (const Case& c : cases) {
    // A record large enough for every kind, its pointers null but the name.
    Style<FSSYMDATA> style(c.kind);
    IArray* sets = c.kind == 3 ? MakeArray(sizeof(FSHATCHSET), 4, alignof(FSHATCHSET)) : nullptr;
    // The hatch editor reads its sets where the symbol record keeps its symbol's
    // name: copied there as bytes, the record being of the other type.
    if (sets)
      std::memcpy(reinterpret_cast<unsigned char*>(&style.rec) + offsetof(FSHATCHDATA, sets), &sets,
                  sizeof sets);
    IDialog* dlg = OpenFSEditor(&style, &caller);
    ASSERT_NE(dlg, nullptr) << c.kind;
    IDlgCtl* host = dlg->DlgGetCtl();
    Pump();
    IControl* g = Child(host, 1603);
    ASSERT_NE(g, nullptr) << c.kind;
    EXPECT_EQ(AsU32(g->Msg(MSG_DbOType, 0)), c.type1603) << c.kind;
    if (c.type1603 == CTLTYPE_DATAGRID) {
      EXPECT_EQ(std::u16string(Grid(g).Get(1, 0)), c.firstRow) << c.kind;
    }
    host->DlgEnd(0);
    Pump();
    if (sets) sets->Release();
  }
  Style<FSBRUSHDATA> solid(1);
  EXPECT_EQ(OpenFSEditor(&solid, &caller), nullptr);
}

TEST_F(StyleEditTest, BitmapFillTypesFileNameAndBrowse) {
  Style<FSBMPDATA> style(4);
  Counted image;
  style.rec.image = &image;
  style.rec.fillType = 0;
  Open(MakeDlgFSEditBmp(&style, &caller));
  EXPECT_EQ(Cell(1603, 0, 0), u"Setting");
  EXPECT_EQ(Cell(1603, 1, 0), u"Image file");
  EXPECT_EQ(Cell(1603, 2), u"Stretch to fit");
  Click(1603, 2, 1);
  EXPECT_EQ(LastPopup().id, 999u);
  EXPECT_EQ(LastPopup().texts,
            u"Copy to top left|Stretch to fit|No change|Expand to fit|Expand to fill|Tile to fill|");
  struct Case {
    int32_t choice, type;
    const char16_t* shown;
  } cases[] = {{3, 0, u"Stretch to fit"},
               {5, 2, u"Expand to fill"},
               {1, 4, u"Copy to top left"},
               {3, 4, u"Copy to top left"},
               {6, 1, u"Tile to fill"}};
  for (const Case& c : cases) {
    Click(1603, 2, 1);
    Pick(c.choice);
    EXPECT_EQ(style.rec.fillType, c.type) << c.choice;
    EXPECT_EQ(Cell(1603, 2), c.shown) << c.choice;
  }
  style.rec.fillType = 7;  // no name has this value
  EditCell(1603, 1, 1, u"bricks.png");
  EXPECT_EQ(std::u16string(style.rec.fileName->StrPtr()), u"bricks.png");
  EXPECT_EQ(image.released, 1);
  EXPECT_EQ(style.rec.image, nullptr);
  EXPECT_EQ(Cell(1603, 2), u"Stretch to fit");
  // "Browse Images" asks for a file; the answer becomes the file name.
  Press(1604);
  char16_t path[] = u"/tmp/leaves.png";
  MSGS_DlgFileChosen chosen{0, path, nullptr};
  d->Msg(MSG_DlgFileChosen, MpPtr(&chosen));
  EXPECT_EQ(std::u16string(style.rec.fileName->StrPtr()), u"/tmp/leaves.png");
  EXPECT_EQ(Cell(1603, 1), u"/tmp/leaves.png");
  End();
  style.rec.fileName->Release();
}

TEST_F(StyleEditTest, SymbolRowsParseIntoTheirFields) {
  Style<FSSYMDATA> style(5);
  Counted cached;
  style.rec.symbol = &cached;
  style.rec.xScale = 1;
  Open(MakeDlgFSEditSym(&style, &caller));
  EXPECT_EQ(Cell(1603, 8, 0), u"Sample size");
  struct Case {
    int32_t row;
    const char16_t* text;
    double FSSYMDATA::*field;
    double value;
  } cases[] = {{2, u"2.5", &FSSYMDATA::xStep, 2.5},
               {3, u"0.75", &FSSYMDATA::yStep, 0.75},
               {4, u"3", &FSSYMDATA::xScale, 3},
               {5, u"0.5", &FSSYMDATA::yScale, 0.5},
               {6, u"90", &FSSYMDATA::xyRotation, std::numbers::pi / 2},
               {7, u"45", &FSSYMDATA::patternRotation, std::numbers::pi / 4},
               {8, u"4", &FSSYMDATA::sampleSize, 4}};
  for (const Case& c : cases) {
    EditCell(1603, c.row, 1, c.text);
    EXPECT_NEAR(style.rec.*c.field, c.value, 1e-9) << c.row;  // the scanner's pi has ten digits
  }
  EXPECT_EQ(Cell(1603, 6), u"90");  // angles are shown in degrees
  EXPECT_EQ(style.rec.symbol, &cached);
  EditCell(1603, 1, 1, u"BOLT");
  EXPECT_EQ(std::u16string(style.rec.symbolName->StrPtr()), u"BOLT");
  EXPECT_EQ(style.rec.symbol, nullptr);
  // The picker's answer; a cancelled pick changes nothing.
  MSGS_DlgSymPicked none{nullptr, nullptr};
  d->Msg(MSG_DlgSymPicked, MpPtr(&none));
  EXPECT_EQ(std::u16string(style.rec.symbolName->StrPtr()), u"BOLT");
  MSGS_DlgSymPicked nut{nullptr, u"NUT"};
  d->Msg(MSG_DlgSymPicked, MpPtr(&nut));
  EXPECT_EQ(std::u16string(style.rec.symbolName->StrPtr()), u"NUT");
  EXPECT_EQ(Cell(1603, 1), u"NUT");
  End();
  style.rec.symbolName->Release();
}

TEST_F(StyleEditTest, GradientPopupsSkipTheirNoChangeItems) {
  Style<FSGRADDATA> style(7);
  style.rec = {style.rec.name, 4, 9, 0, 0xFFFFFFFFu, 0xFF909090u, 0, 321, 0};
  Open(MakeDlgFSEditGradient(&style, &caller));
  EXPECT_EQ(Cell(1603, 1), u"Center to Edge");
  EXPECT_EQ(Cell(1603, 2), u"???");
  EXPECT_EQ(Cell(1603, 3), u"Linear");
  EXPECT_EQ(Cell(1603, 4), u"0xffffffff");
  EXPECT_EQ(Cell(1603, 6), u"321");
  struct Case {
    int32_t row;
    uint32_t popup;
    int32_t choice;
    int32_t FSGRADDATA::*field;
    int32_t value;
    const char16_t* shown;
  } cases[] = {{1, 999, 3, &FSGRADDATA::gradientType, 4, u"Center to Edge"},
               {1, 999, 4, &FSGRADDATA::gradientType, 2, u"Top Left to Bottom Right"},
               {2, 998, 2, &FSGRADDATA::colourType, 9, u"???"},
               {2, 998, 4, &FSGRADDATA::colourType, 2, u"Scale Fill Color to White"},
               {3, 997, 1, &FSGRADDATA::transfer, 0, u"Linear"}};
  for (const Case& c : cases) {
    Click(1603, c.row, 1);
    EXPECT_EQ(LastPopup().id, c.popup);
    Pick(c.choice);
    EXPECT_EQ(style.rec.*c.field, c.value) << c.row << " " << c.choice;
    EXPECT_EQ(Cell(1603, c.row), c.shown) << c.row << " " << c.choice;
  }
  EditCell(1603, 4, 1, u"0xff00ff00");
  EditCell(1603, 5, 1, u"255");
  EditCell(1603, 6, 1, u"5");  // read-only: the id stays
  EXPECT_EQ(style.rec.startColour, 0xFF00FF00u);
  EXPECT_EQ(style.rec.endColour, 255u);
  EXPECT_EQ(style.rec.id, 321u);
  End();
}

TEST_F(StyleEditTest, HatchSetsMoveAddAndDeleteWithinTheirBounds) {
  HatchStyle style;
  style.AddSet({0.5f, -0.25f}, 0.1f);
  Open(MakeDlgFSEditHatch(&style, &caller));
  EXPECT_EQ(Cell(1603, 0), u"Current set 1 of 1 sets");
  Press(1608);  // "Delete" of the only set
  Press(1606);  // "Prior" on the first
  EXPECT_EQ(style.rec.sets->ArCount(), 1u);
  EXPECT_EQ(Cell(1603, 0), u"Current set 1 of 1 sets");
  Press(1607);  // "Add": the current set's twin, with a list of its own
  ASSERT_EQ(style.rec.sets->ArCount(), 2u);
  EXPECT_EQ(Cell(1603, 0), u"Current set 2 of 2 sets");
  EXPECT_NE(style.At(0).segments, style.At(1).segments);
  EXPECT_EQ(style.Segs(1), style.Segs(0));
  EditCell(1603, 5, 1, u"0.3");  // the spacing of the current set
  EXPECT_FLOAT_EQ(style.At(1).spacing, 0.3f);
  EXPECT_FLOAT_EQ(style.At(0).spacing, 0.1f);
  Press(1605);  // "Next" at the last set
  EXPECT_EQ(Cell(1603, 0), u"Current set 2 of 2 sets");
  // The set popup of the settings grid's title row acts like the buttons.
  RightPress(1603, 0);
  EXPECT_EQ(LastPopup().texts, u"Next Set|Prior Set|Continue|Add Set|Delete Set|");
  Pick(2);
  EXPECT_EQ(Cell(1603, 0), u"Current set 1 of 2 sets");
  Press(1608);
  EXPECT_EQ(style.rec.sets->ArCount(), 1u);
  EXPECT_FLOAT_EQ(style.At(0).spacing, 0.3f);
  // Style rows: the sample size is kept at single precision.
  EditCell(1603, 1, 1, u"0.1");
  EXPECT_EQ(style.rec.sampleSize, static_cast<double>(0.1f));
  EditCell(1603, 6, 1, u"30");
  EXPECT_NEAR(style.At(0).bearing, std::numbers::pi / 6, 1e-6);
  EditCell(1603, 7, 1, u"99");  // the pattern length is not typed
  EXPECT_FLOAT_EQ(style.At(0).length, 0.75f);
  End();
}

TEST_F(StyleEditTest, HatchSegmentsEditAndTheirPopupKeepsTheLength) {
  HatchStyle style;
  style.AddSet({}, 0.1f);
  Open(MakeDlgFSEditHatch(&style, &caller));
  EXPECT_EQ(Cell(1604, 0, 0), u"Segment lengths (- is gap)");
  const int before = LastPopup().count;
  RightPress(1604, 0);  // the title of an empty list adds one segment
  EXPECT_EQ(LastPopup().count, before);
  EXPECT_EQ(style.Segs(0), std::vector<float>{0.25f});
  RightPress(1604, 0);  // not again once it has segments
  EXPECT_EQ(style.Segs(0), std::vector<float>{0.25f});
  EditCell(1604, 1, 0, u"0.5");
  EXPECT_FLOAT_EQ(style.At(0).length, 0.5f);
  EXPECT_EQ(Cell(1603, 7), u"0.5");
  struct Case {
    int32_t row, choice;
    std::vector<float> segs;
    float length;
  } cases[] = {
      {1, 1, {0.5f, -0.5f}, 1.0f},        // Add Segment
      {2, 1, {0.5f, -0.5f, 0.5f}, 1.5f},  // Add Segment after a gap
      {2, 2, {0.5f, 0.5f, 0.5f}, 1.5f},   // Flip Sign
      {1, 4, {0.5f, -0.5f, 0.5f}, 1.5f},  // Alternate Signs
      {3, 3, {0.5f, -0.5f, 0.5f}, 1.5f},  // Continue
      {3, 5, {0.5f, -0.5f}, 1.0f},        // Delete Segment
  };
  for (const Case& c : cases) {
    RightPress(1604, c.row);
    EXPECT_EQ(LastPopup().texts, u"Add Segment|Flip Sign|Continue|Alternate Signs|Delete Segment|");
    Pick(c.choice);
    EXPECT_EQ(style.Segs(0), c.segs) << c.row << " " << c.choice;
    EXPECT_FLOAT_EQ(style.At(0).length, c.length) << c.row << " " << c.choice;
  }
  EditCell(1604, 2, 0, u"gap");  // no number: 0, written back as a number
  EXPECT_EQ(style.Segs(0), (std::vector<float>{0.5f, 0.0f}));
  EXPECT_EQ(Cell(1604, 2, 0), u"0");
  End();
}

// A segment-length line style and its list.
class SegStyle : public Style<LSSEGDATA> {
 public:
  SegStyle() : Style<LSSEGDATA>(0) {
    rec.segments = MakeArray(sizeof(float), 4, alignof(float));
    for (float f : {1.0f, -0.5f}) rec.segments->ArAppend(&f, 1);
    rec.length = 1.5f;
  }
  ~SegStyle() override { rec.segments->Release(); }
  std::vector<float> Segs() {
    std::vector<float> v;
    for (uint32_t k = 0; k < rec.segments->ArCount(); ++k)
      v.push_back(*static_cast<float*>(rec.segments->ArAt(k)));
    return v;
  }
};

class SegLenTest : public StyleEditTest {
 protected:
  void SetUp() override {
    StyleEditTest::SetUp();
    if (HasFatalFailure()) return;
    Open(MakeDlgLSEditSegLen(reinterpret_cast<ILStyleIB*>(static_cast<IMObject*>(&style)), &caller));
  }
  IStr* Text() { return static_cast<IStr*>(Child(h, 1603)->Msg(MSG_MLGetText, 0)); }
  void Type(const char16_t* t) { Text()->StrSet(t); }
  SegStyle style;
};

TEST_F(SegLenTest, UpdateReadsTheNumbersAndUndoBringsBackTheOpeningList) {
  EXPECT_EQ(style.flags, std::vector<bool>{false});
  EXPECT_EQ(std::u16string(Text()->StrPtr()), u"1\n-0.5\n");
  struct Case {
    const char16_t* text;
    std::vector<float> segs;
  } cases[] = {{u"2\n-1\n0.25\n", {2.0f, -1.0f, 0.25f}}, {u"  3 -3\n", {3.0f, -3.0f}}, {u"none here", {}}};
  for (const Case& c : cases) {
    Type(c.text);
    Press(1606);
    EXPECT_EQ(style.Segs(), c.segs) << std::string(c.text,
                                                   c.text + std::char_traits<char16_t>::length(c.text));
  }
  for (const char16_t* bad : {u"0", u"-2", u"x"}) {
    Commit(1604, bad);
    EXPECT_FLOAT_EQ(style.rec.length, 1.5f);
  }
  Commit(1604, u"4.5");
  EXPECT_FLOAT_EQ(style.rec.length, 4.5f);
  Press(1605);  // "Undo"
  EXPECT_EQ(style.Segs(), (std::vector<float>{1.0f, -0.5f}));
  EXPECT_FLOAT_EQ(style.rec.length, 1.5f);
  EXPECT_EQ(std::u16string(Text()->StrPtr()), u"1\n-0.5\n");
  End();
  EXPECT_EQ(style.flags, (std::vector<bool>{false, true}));
  EXPECT_EQ(caller.Count(MSG_ThumbRefresh), 1);
}

TEST_F(SegLenTest, ClosingAppliesTypedLengthsWithoutUpdate) {
  Type(u"0.125\n-0.125\n1\n");
  Child(h, 1601)->Msg(MSG_EditSetText, MpPtr(u"Dots"));
  End();
  EXPECT_EQ(style.Segs(), (std::vector<float>{0.125f, -0.125f, 1.0f}));
  EXPECT_EQ(style.Name(), u"Dots");
}

}  // namespace

}  // namespace fs_edit_test
