// Stand-ins of the property sheet and the data grid that record what a
// Tag/Value page asks of them, on the headless shell.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/tagvalue/TagValuePageImpl.h"
#include "tarnc/Metadata.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace tvtest {

using namespace tvpeer;

class FakeSheet : public CControl {
 public:
  std::vector<PSPAGEREC*> added;
  FakeSheet() : CControl(nullptr, 50) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_PSAddPage) {
      added.push_back(MPARMPTR(PSPAGEREC*));
      return nullptr;
    }
    return CControl::Msg(idMsg, mp);
  }
  IPSheetCtl* AsSheet() { return reinterpret_cast<IPSheetCtl*>(static_cast<IMObject*>(this)); }
};

// Keeps the cells' texts and flags as a grid would.
class FakeGrid : public CControl {
 public:
  std::map<std::pair<int32_t, int32_t>, std::u16string> text;
  std::map<std::pair<int32_t, int32_t>, std::vector<MSGID>> flags;  // the flag messages a cell got
  std::vector<MSGS_GrdSpan> widths, indents, expanded, insertedRows, insertedCols;
  int changed = 0;
  std::vector<MSGID> log;

  explicit FakeGrid(IControl* parent) : CControl(parent, TAGVALUE_GRID_ID) {}
  void* Msg(MSGDISPATCH) override {
    log.push_back(idMsg);
    switch (idMsg) {
      case MSG_GrdInsCols:
        insertedCols.push_back(*MPARMPTR(MSGS_GrdSpan*));
        return nullptr;
      case MSG_GrdInsRows:
        insertedRows.push_back(*MPARMPTR(MSGS_GrdSpan*));
        return nullptr;
      case MSG_GrdSetColWidth:
        widths.push_back(*MPARMPTR(MSGS_GrdSpan*));
        return nullptr;
      case MSG_GrdSetRowIndent:
        indents.push_back(*MPARMPTR(MSGS_GrdSpan*));
        return nullptr;
      case MSG_GrdSetRowExpanded:
        expanded.push_back(*MPARMPTR(MSGS_GrdSpan*));
        return nullptr;
      case MSG_GrdSetCellText: {
        auto* r = MPARMPTR(MSGS_GrdText*);
        text[{r->row, r->column}] = r->text ? r->text : u"";
        return nullptr;
      }
      case MSG_GrdGetCellText: {
        auto* r = MPARMPTR(MSGS_GrdCell*);
        auto it = text.find({r->row, r->column});
        return it == text.end() ? nullptr : const_cast<char16_t*>(it->second.c_str());
      }
      case MSG_GrdSetCellReadOnly:
      case MSG_GrdSetCellHeader:
      case MSG_GrdSetCellShade:
      case MSG_GrdSetCellAction: {
        auto* r = MPARMPTR(MSGS_GrdInt*);
        if (r->value) flags[{r->row, r->column}].push_back(idMsg);
        return nullptr;
      }
      case MSG_CtlChanged:
        ++changed;
        break;
    }
    return CControl::Msg(idMsg, mp);
  }
  bool Has(int32_t row, int32_t col, MSGID flag) {
    for (MSGID f : flags[{row, col}])
      if (f == flag) return true;
    return false;
  }
  // What the user typed into a value cell, then the grid's notice.
  void Type(IMObject* page, int32_t row, const std::u16string& t) {
    text[{row, 1}] = t;
    Notify(page, row);
  }
  void Notify(IMObject* page, int32_t row) {
    MSGS_GrdCellNotify n{Ctl(), row, 1};
    page->Msg(MSG_GrdCellNotify, MpPtr(&n));
  }
  std::u16string At(int32_t row, int32_t col) { return text[{row, col}]; }
};

class TagValueTest : public shelltest::ShellTest {
 protected:
  FakeSheet* sheet = nullptr;

  void SetUp() override {
    ShellTest::SetUp();
    sheet = new FakeSheet();
    // The template would add the library's own grid; the tests add theirs.
    Put(hMakeMgr, nullptr);
  }
  void TearDown() override {
    sheet->Release();
    ShellTest::TearDown();
  }
  // The page's grid stand-in, then the first activation.
  FakeGrid* Activate(IMObject* page) {
    auto* grid = new FakeGrid(AsControl(page));
    page->Msg(MSG_PSActivate, 0);
    return grid;
  }
};

}  // namespace tvtest
