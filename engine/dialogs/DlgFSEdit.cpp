// The fill-style editors of the brush, area-hatch, bitmap, symbol and
// gradient kinds (the hatch editor has a file of its own), and the opener
// of the editor of a style's kind.
#include <cstring>
#include <new>

#include "dialogs/StyleEditImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnc/Str.h"
#include "tarne/DbEntity.h"
#include "tarne/StyleIB.h"
#include "tarne/Thumbnails.h"
#include "tarnw/DataGrid.h"
#include "tarnw/DocMgr.h"
#include "tarnw/Popups.h"

using namespace dlgpeer;

namespace {

constexpr uint32_t kFSEditGridId = 1603;

// A value table of a popup: the names in list order, each with its value;
// kNoChange marks the items that change nothing.
constexpr int32_t kNoChange = -1;
// A name's place in the table is its popup position and has no tie to its value, so entries can be
// reordered without touching stored records.
struct Named {
  const char16_t* name;
  int32_t value;
};

// A popup's names and values, in list order.
struct NamedList {
  // The list only borrows the table it is built from. The tables here are namespace-scope
  // constants, so the pointer stays good for every use.
  const Named* names;
  size_t count;
  template <size_t N>
  constexpr NamedList(const Named (&list)[N]) : names(list), count(N) {}  // NOLINT: a list converts
  // The first name whose value is v, or fallback.
  const char16_t* NameOf(int32_t v, const char16_t* fallback) const {
    // Entries marked kNoChange are skipped, so a record that happens to hold -1 shows the fallback
    // and not "No change".
    for (size_t i = 0; i < count; ++i)
      if (names[i].value != kNoChange && names[i].value == v) return names[i].name;
    return fallback;
  }
  // The items as a double-zero list.
  std::u16string Items() const {
    // Each name is appended with its own zero. The terminator that c_str() supplies then follows
    // the last one and forms the double zero that ends the list.
    std::u16string out;
    for (size_t i = 0; i < count; ++i) {
      out += names[i].name;
      out += u'\0';
    }
    return out;
  }
  // The chosen item's entry (choice counts from 1), or null.
  const Named* Chosen(int32_t choice) const {
    // Choices below 1 are rejected before the cast, since a negative number turned into size_t
    // would become a huge index.
    return choice >= 1 && static_cast<size_t>(choice) <= count ? &names[choice - 1] : nullptr;
  }
};

// Sets a text of the record, making it when the record has none yet.
void SetText(IStr** s, const char16_t* text) {
  // A null text is stored as an empty one. If no string can be made, the record simply stays
  // without a text.
  if (!*s) *s = MakeStr();
  if (*s) (*s)->StrSet(text ? text : u"");
}

// The row is packed into a pointer-sized argument as a plain number, so it must never be
// dereferenced. Title and update are sent only when a popup was really made.
void OpenNamedPopup(uint32_t id, IMObject* answer, IControl* grid, const std::u16string& items,
                    const char16_t* title, int32_t row) {
  IControl* p = OpenPopupAtMouse(id, answer, grid, items.c_str(), nullptr,
                                 reinterpret_cast<void*>(static_cast<intptr_t>(row)));
  if (!p) return;
  p->Msg(MSG_CtlSetPopupTitle, MpPtr(title));
  p->Msg(MSG_CtlUpdate, 0);
}

// --- brush and area hatch

constexpr uint32_t kBrushTpl = 122, kAHatchTpl = 126;
constexpr uint32_t kBitsId = 1603, kRestoreId = 1604;

// The area-hatch editor runs this code over its own template, whose 1603 is
// a data grid that ignores the bit editor's messages and which has no
// "Restore": it edits only the name.
class CDlgFSEditBrush final : public CStyleEdit {
 public:
  // The eight bytes are copied when the editor opens, so "Restore" returns to that state and not
  // to the edit before last. A null pattern selects the name-only use: both RefreshKind and
  // OnButton then return early.
  CDlgFSEditBrush(IMObject* style, IMObject* caller, IStr* name, uint8_t* pattern)
      : CStyleEdit(style, caller, name), m_pPattern(pattern) {
    if (pattern) std::memcpy(m_restore, pattern, sizeof m_restore);
  }

 private:
  void Setup() override { Notify({kRestoreId}); }
  void RefreshKind() override {
    IControl* bits = Child(kBitsId);
    if (!bits || !m_pPattern) return;
    // The control receives the address of the record's own 8 by 8 pattern, not of a copy made
    // here, so the record has to outlive the editor.
    MSGS_ThumbSetBits set{m_pPattern, 8, 8, AsU32(m_pStyle->Msg(MSG_ThumbGetColor, 4)),
                          AsU32(m_pStyle->Msg(MSG_ThumbGetColor, 1))};
    bits->Msg(MSG_ThumbSetBits, MpPtr(&set));
    bits->CtlSetNotify(this);
  }
  void OnButton(int32_t id) override {
    if (id != static_cast<int32_t>(kRestoreId) || !m_pPattern) return;
    // The saved bytes go back into the record before Tell, Refresh and Redraw run, so whatever
    // these read there is already the restored pattern. The saved copy is left as it was, and the
    // button works again after later edits.
    std::memcpy(m_pPattern, m_restore, sizeof m_restore);
    Tell();
    Refresh();
    Redraw({kSampleId, kBitsId});
  }

  uint8_t* m_pPattern;
  uint8_t m_restore[8]{};
};

// --- bitmap

constexpr uint32_t kBmpTpl = 124, kBrowseImagesId = 1604;
// Popup order differs from the stored values: choice 1 stores 4, choice 2 stores 0, and choice 3
// stores nothing.
constexpr Named kFillTypes[] = {{u"Copy to top left", 4}, {u"Stretch to fit", 0}, {u"No change", kNoChange},
                                {u"Expand to fit", 3},    {u"Expand to fill", 2}, {u"Tile to fill", 1}};
constexpr size_t kPathMax = 260;

// Edits the bitmap record in place. RefreshKind copies the record to the grid; typed cells, popup
// answers and the file dialog's answer all arrive through OnKindMsg, are written to the record,
// and end in Changed. Row 1 holds the file and row 2 the fill type.
class CDlgFSEditBmp final : public CStyleEdit {
 public:
  CDlgFSEditBmp(IMObject* style, IMObject* caller, FSBMPDATA* data)
      : CStyleEdit(style, caller, data->name), m_pData(data) {}

 private:
  void Setup() override {
    Notify({kBrowseImagesId});
    m_grid = Grid(Child(kFSEditGridId));
  }
  void RefreshKind() override {
    SettingsGrid(m_grid, this, m_pHost, 253, {u"Image file", u"Fill type"});
    const IStr* file = m_pData->fileName;
    // A record without a file name and a string without a text both show as an empty cell.
    m_grid.Text(1, 1, file && const_cast<IStr*>(file)->StrPtr() ? const_cast<IStr*>(file)->StrPtr() : u"");
    // A stored value that is not in the table, say 9, is displayed as "Stretch to fit", but the
    // record keeps its 9 until the user picks something.
    m_grid.Text(2, 1, NamedList(kFillTypes).NameOf(m_pData->fillType, u"Stretch to fit"));
    m_grid.Set(MSG_GrdSetCellAction, 2, 1);
  }
  void RedrawKind() override { Redraw({kFSEditGridId}); }

  // The image belongs to the former file name, so it is released and cleared whenever the name is
  // set. Leaving the pointer in place after the release would let the record refer to an object it
  // no longer holds.
  void SetFile(const char16_t* path) {
    SetText(&m_pData->fileName, path);
    if (m_pData->image) m_pData->image->Release();
    m_pData->image = nullptr;
  }

  void* OnKindMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GrdCellNotify:
        return OnCell(MPARMPTR(const MSGS_GrdCellNotify*));
      case MSG_CtlPopupSelDone:
        return OnPopup(MPARMPTR(const MSGS_CtlPopupSelDone*));
      case MSG_DlgFileChosen:
        // An answer without a path leaves the record alone and does not report a change.
        if (const auto* r = MPARMPTR(const MSGS_DlgFileChosen*); r && r->path) {
          SetFile(r->path);
          Changed();
        }
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

  void* OnCell(const MSGS_GrdCellNotify* r) {
    // Only the value column of this editor's own grid counts. Row 1 takes the typed path at once,
    // whereas row 2 merely opens the popup, and its change is reported later by OnPopup.
    if (!r || r->grid != m_grid.Ctl() || r->column != 1) return IM_RTN_NOTHING;
    if (r->row == 1) {
      SetFile(m_grid.Get(1, 1));
      Changed();
    } else if (r->row == 2) {
      OpenNamedPopup(kPopupId, this, m_grid.Ctl(), NamedList(kFillTypes).Items(), m_grid.Get(2, 1), 2);
    }
    return IM_RTN_NOTHING;
  }

  void* OnPopup(const MSGS_CtlPopupSelDone* r) {
    // Choice 5 is "Expand to fill" and stores 2. Choice 3, an out-of-range choice or a foreign
    // popup id ends here without a change.
    const Named* n =
        r && r->id == static_cast<int32_t>(kPopupId) ? NamedList(kFillTypes).Chosen(r->choice) : nullptr;
    if (!n || n->value == kNoChange) return IM_RTN_NOTHING;
    m_pData->fillType = n->value;
    Changed();
    return IM_RTN_NOTHING;
  }

  void OnButton(int32_t id) override {
    if (id != static_cast<int32_t>(kBrowseImagesId)) return;
    // The buffer is seeded anew at each press, terminator included: 11 characters, 22 bytes. The
    // same buffer is passed twice in the request below, and the chosen file comes back as
    // MSG_DlgFileChosen.
    std::memcpy(m_path, u"LEAVES.BMP", sizeof u"LEAVES.BMP");
    MSGS_DMgrFileDlg q{this, nullptr, m_path, m_path, 0, &m_choice, nullptr};
    MsgSlot(hDocMgr, MSG_DMgrFileDlg, MpPtr(&q));
  }

  FSBMPDATA* m_pData;
  Grid m_grid;
  // The path buffer and m_choice are members because their addresses go into the file dialog
  // request; they remain valid after OnButton returns, as long as the editor lives.
  char16_t m_path[kPathMax]{};
  int32_t m_choice = 0;
};

// --- symbol

constexpr uint32_t kSymTpl = 125, kBrowseSymbolsId = 1604;

// Edits the symbol record in place through one grid. Row 1 is the name; the numeric rows are
// driven by kRows for both display and reading, so the two directions cannot disagree about a
// field or its unit.
class CDlgFSEditSym final : public CStyleEdit {
 public:
  CDlgFSEditSym(IMObject* style, IMObject* caller, FSSYMDATA* data)
      : CStyleEdit(style, caller, data->name), m_pData(data) {}

 private:
  // Rows 2 to 8: the field of each, and whether it is an angle.
  struct Row {
    double FSSYMDATA::*field;
    bool angle;
  };
  // The index is the grid row minus 2, so row 6 is entry 4, xyRotation, handled as an angle. The
  // order must match the titles in RefreshKind, which start one row earlier with the symbol name.
  static constexpr Row kRows[] = {{&FSSYMDATA::xStep, false},     {&FSSYMDATA::yStep, false},
                                  {&FSSYMDATA::xScale, false},    {&FSSYMDATA::yScale, false},
                                  {&FSSYMDATA::xyRotation, true}, {&FSSYMDATA::patternRotation, true},
                                  {&FSSYMDATA::sampleSize, false}};

  void Setup() override {
    Notify({kBrowseSymbolsId});
    m_grid = Grid(Child(kFSEditGridId));
  }
  void RefreshKind() override {
    SettingsGrid(m_grid, this, m_pHost, 253,
                 {u"Symbol name", u"X step distance", u"Y step distance", u"X scale", u"Y scale",
                  u"XY rotation", u"Pattern rotation", u"Sample size"});
    IStr* sym = m_pData->symbolName;
    m_grid.Text(1, 1, sym && sym->StrPtr() ? sym->StrPtr() : u"");
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kRows)); ++i) {
      MSGS_GrdDouble d{i + 2, 1, m_pData->*kRows[i].field};
      MsgTo(m_grid.Ctl(), kRows[i].angle ? MSG_GrdSetCellAngle : MSG_GrdSetCellDouble, MpPtr(&d));
    }
  }
  void RedrawKind() override { Redraw({kFSEditGridId}); }

  // The symbol pointer stands for the former name and is cleared along with it. Unlike the
  // bitmap's image, it is not released here.
  void SetSymbol(const char16_t* name) {
    SetText(&m_pData->symbolName, name);
    m_pData->symbol = nullptr;
  }

  void* OnKindMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GrdCellNotify:
        return OnCell(MPARMPTR(const MSGS_GrdCellNotify*));
      case MSG_DlgSymPicked:
        if (const auto* r = MPARMPTR(const MSGS_DlgSymPicked*); r && r->name) {
          SetSymbol(r->name);
          // The picked name did not come from the cell, so the cell is filled here as well.
          m_grid.Text(1, 1, r->name);
          Changed();
        }
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

  void* OnCell(const MSGS_GrdCellNotify* r) {
    if (!r || r->grid != m_grid.Ctl() || r->column != 1) return IM_RTN_NOTHING;
    if (r->row == 1) {
      SetSymbol(m_grid.Get(1, 1));
    } else if (r->row >= 2 && r->row < 2 + static_cast<int32_t>(std::size(kRows))) {
      // Row 8 reads kRows[6], sampleSize; row 9 and beyond fall through to the branch that reports
      // no change.
      const Row& row = kRows[r->row - 2];
      // Starting at 0 gives the field a defined value even if the grid writes nothing through the
      // pointer.
      double v = 0;
      MSGS_GrdOut<double> q{r->row, 1, &v};
      MsgTo(m_grid.Ctl(), row.angle ? MSG_GrdGetCellAngle : MSG_GrdGetCellDouble, MpPtr(&q));
      m_pData->*row.field = v;
    } else {
      return IM_RTN_NOTHING;
    }
    Changed();
    return IM_RTN_NOTHING;
  }

  void OnButton(int32_t id) override {
    if (id != static_cast<int32_t>(kBrowseSymbolsId)) return;
    // The picker works on the document of the edited style and answers this editor with
    // MSG_DlgSymPicked.
    auto* doc = static_cast<IDocFile*>(MsgTo(m_pStyle, MSG_EntGetDoc));
    MakeDlgPickSym(doc, this);
  }

  FSSYMDATA* m_pData;
  Grid m_grid;
};

// --- gradient

constexpr uint32_t kGradTpl = 127;
// "No change" sits third, so values lag the choice by one before it and by two after it: choice 2
// stores 1, choice 4 stores 2.
constexpr Named kGradTypes[] = {{u"Top to Bottom", 0},
                                {u"Left to Right", 1},
                                {u"No change", kNoChange},
                                {u"Top Left to Bottom Right", 2},
                                {u"Bottom Left to Top Right", 3},
                                {u"Center to Edge", 4},
                                {u"Vertical Centered", 5},
                                {u"Horizontal Centered", 6}};
constexpr Named kColourTypes[] = {{u"Style Specifies Colors", 0},
                                  {u"No change", kNoChange},
                                  {u"Scale Black to Fill Color", 1},
                                  {u"Scale Fill Color to White", 2}};
constexpr Named kTransfers[] = {{u"Linear", 0}};

// Edits the gradient record in place. Rows 1 to 3 are picked from popups described by kChoices,
// and rows 4, 5 and 7 are typed numbers reached through kNumbers. Row 6 shows the style's own id
// and cannot be edited.
class CDlgFSEditGradient final : public CStyleEdit {
 public:
  CDlgFSEditGradient(IMObject* style, IMObject* caller, FSGRADDATA* data)
      : CStyleEdit(style, caller, data->name), m_pData(data) {}

 private:
  // Rows 1 to 3: the field, popup id and names of each.
  struct Choice {
    int32_t FSGRADDATA::*field;
    uint32_t popup;
    NamedList names;
  };
  // Each row has its own popup id, which lets OnPopup find the field from the answer's id alone.
  // The ids must stay distinct.
  static constexpr Choice kChoices[] = {{&FSGRADDATA::gradientType, 999, kGradTypes},
                                        {&FSGRADDATA::colourType, 998, kColourTypes},
                                        {&FSGRADDATA::transfer, 997, kTransfers}};
  // Rows 4, 5 and 7.
  static constexpr uint32_t FSGRADDATA::*kNumbers[] = {&FSGRADDATA::startColour, &FSGRADDATA::endColour,
                                                       nullptr, &FSGRADDATA::secondId};

  static const char16_t* CurName(const Choice& c, int32_t v) { return c.names.NameOf(v, u"???"); }

  void Setup() override { m_grid = Grid(Child(kFSEditGridId)); }
  void RefreshKind() override {
    SettingsGrid(m_grid, this, m_pHost, 259,
                 {u"Gradient type", u"Color type", u"Transfer function", u"Start color", u"End color",
                  u"this style id", u"2nd style id"});
    for (int32_t i = 0; i < 3; ++i) {
      m_grid.Text(i + 1, 1, CurName(kChoices[i], m_pData->*kChoices[i].field));
      m_grid.Set(MSG_GrdSetCellAction, i + 1, 1);
    }
    // Colours are written by HexText and ids by NumText, yet OnCell reads them all back with
    // ParseUInt, so that parser has to accept both forms.
    m_grid.Text(4, 1, HexText(m_pData->startColour).c_str());
    m_grid.Text(5, 1, HexText(m_pData->endColour).c_str());
    m_grid.Text(6, 1, NumText(m_pData->id).c_str());
    m_grid.Set(MSG_GrdSetCellReadOnly, 6, 1);
    m_grid.Text(7, 1, NumText(m_pData->secondId).c_str());
  }
  void RedrawKind() override { Redraw({kFSEditGridId}); }

  void* OnKindMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GrdCellNotify:
        return OnCell(MPARMPTR(const MSGS_GrdCellNotify*));
      case MSG_CtlPopupSelDone:
        return OnPopup(MPARMPTR(const MSGS_CtlPopupSelDone*));
    }
    return IM_RTN_IGNORED;
  }

  void* OnCell(const MSGS_GrdCellNotify* r) {
    if (!r || r->grid != m_grid.Ctl() || r->column != 1) return IM_RTN_NOTHING;
    if (r->row >= 1 && r->row <= 3) {
      const Choice& c = kChoices[r->row - 1];
      OpenNamedPopup(c.popup, this, m_grid.Ctl(), c.names.Items(), CurName(c, m_pData->*c.field), r->row);
      return IM_RTN_NOTHING;
    }
    // The index is the row minus 4. Row 6 meets the null entry and is ignored here too, besides
    // being read-only in the grid.
    if (r->row >= 4 && r->row <= 7 && kNumbers[r->row - 4]) {
      m_pData->*kNumbers[r->row - 4] = ParseUInt(m_grid.Get(r->row, 1));
      Changed();
    }
    return IM_RTN_NOTHING;
  }

  void* OnPopup(const MSGS_CtlPopupSelDone* r) {
    if (!r) return IM_RTN_NOTHING;
    // An answer with id 998 and choice 3 finds kColourTypes, takes "Scale Black to Fill Color" and
    // stores 1 in colourType.
    for (const Choice& c : kChoices) {
      if (r->id != static_cast<int32_t>(c.popup)) continue;
      const Named* n = c.names.Chosen(r->choice);
      if (!n || n->value == kNoChange) return IM_RTN_NOTHING;
      m_pData->*c.field = n->value;
      Changed();
      return IM_RTN_NOTHING;
    }
    return IM_RTN_NOTHING;
  }

  FSGRADDATA* m_pData;
  Grid m_grid;
};

// The cast is unchecked: T must be the record type of the style's kind, which the caller has to
// ensure. A null style or null data gives null, and the makers then open nothing.
template <typename T>
T* DataOf(IFStyleIB* style) {
  return style ? static_cast<T*>(style->Msg(MSG_FSGetData, 0)) : nullptr;
}

}  // namespace

IDialog* MakeDlgFSEditBrush(IFStyleIB* style, IMObject* caller) {
  auto* d = DataOf<FSBRUSHDATA>(style);
  return d ? MakeEngDlg<CDlgFSEditBrush>(kBrushTpl, static_cast<IMObject*>(style), caller, d->name,
                                         static_cast<uint8_t*>(d->pattern))
           : nullptr;
}

// The record is read as a pointer to its first field, which holds only while the name stays at the
// front. The null pattern turns the brush editor into a name editor.
IDialog* MakeDlgFSEditAHatch(IFStyleIB* style, IMObject* caller) {
  // Only the name is this kind's record front; no pattern is touched.
  auto* name = DataOf<IStr*>(style);
  return name ? MakeEngDlg<CDlgFSEditBrush>(kAHatchTpl, static_cast<IMObject*>(style), caller, *name,
                                            static_cast<uint8_t*>(nullptr))
              : nullptr;
}

IDialog* MakeDlgFSEditBmp(IFStyleIB* style, IMObject* caller) {
  auto* d = DataOf<FSBMPDATA>(style);
  return d ? MakeEngDlg<CDlgFSEditBmp>(kBmpTpl, static_cast<IMObject*>(style), caller, d) : nullptr;
}

IDialog* MakeDlgFSEditSym(IFStyleIB* style, IMObject* caller) {
  auto* d = DataOf<FSSYMDATA>(style);
  return d ? MakeEngDlg<CDlgFSEditSym>(kSymTpl, static_cast<IMObject*>(style), caller, d) : nullptr;
}

IDialog* MakeDlgFSEditGradient(IFStyleIB* style, IMObject* caller) {
  auto* d = DataOf<FSGRADDATA>(style);
  return d ? MakeEngDlg<CDlgFSEditGradient>(kGradTpl, static_cast<IMObject*>(style), caller, d) : nullptr;
}

IDialog* OpenFSEditor(IFStyleIB* style, IMObject* caller) {
  using MAKER = IDialog* (*)(IFStyleIB*, IMObject*);
  // Entries follow the kind numbers from 2 upward: kind 3 opens the hatch editor, kind 6 the area
  // hatch. A new kind needs its maker at the matching place and a wider range test below.
  constexpr MAKER kByKind[] = {MakeDlgFSEditBrush, MakeDlgFSEditHatch,  MakeDlgFSEditBmp,
                               MakeDlgFSEditSym,   MakeDlgFSEditAHatch, MakeDlgFSEditGradient};
  // A null style becomes kind -1, which fails the range test and yields null like any other kind
  // without an editor.
  const int32_t kind = style ? style->FSGetKind() : -1;
  return kind >= 2 && kind <= 7 ? kByKind[kind - 2](style, caller) : nullptr;
}
