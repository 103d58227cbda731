// The property sheet: one page at a time beside a tree of page titles, with a
// divider the user drags to change the tree's width. Pages are controls made
// by page factories elsewhere; each adds itself to the sheet when it is made
// (MSG_PSAddPage with its page record) and builds its controls the first time
// it is shown. The sheet owns its pages.
//
// The document properties dialog ("Styles and Settings") hosts a sheet and
// remembers the last page shown in any such dialog.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Dialog.h"
#include "tarnw/Export.h"

class IDocFile;
class IStr;

enum : MSGID {
  // To the sheet.
  MSG_PSAddPage = 20993,   // PSPAGEHEAD*
  MSG_PSRebuild = 20994,   // chooses and shows the first page
  MSG_PSShowPage = 20995,  // PSPAGEHEAD* or null: 1 when a page is shown
  MSG_PSGetMenuWidth = 20999,
  MSG_PSSetMenuWidth = 21000,  // int width
  MSG_PSRemovePage = 21001,    // PSPAGEHEAD*; also to the page being removed
  MSG_PSEnumPages = 21003,     // int32_t* index: the record at *index, then ++*index; null at the end
  MSG_PSSetPageTip = 21024,    // MSGS_PSSetPageTip*

  // From the sheet to the owner of its dialog (or the application).
  MSG_PSGetLastPage = 20996,   // the sheet's id: a title to start with, or null
  MSG_PSGetStartPage = 20997,  // the sheet's id: a page record to start with, or null
  MSG_PSPageShown = 20998,     // the shown page's title
  // From the sheet to its notify target.
  MSG_PSNotifyShown = 21002,  // the shown page's record

  // To a page.
  MSG_PSGetPageRec = 21012,
  MSG_PSActivate = 21013,  // the sheet's IDraw: about to be shown
  MSG_PSDeactivate = 21014,
};

// Page titles kept by the document properties dialog, terminator included;
// a longer title is not remembered.
constexpr uint32_t DLG_TITLE_MAX = 260;

// What the sheet answers to MSG_DbOType.
constexpr uint32_t CTLTYPE_PSHEET = 0x30023;

class IPSPage;

// The head of every page record: the page, its group (null for a top-level
// tree entry, anything else indents the entry one level) and its title,
// which is also the key under which the dialog's owner remembers the page.
// A page's own fields follow the head; the record lives inside the page.
struct PSPAGEHEAD {
  IPSPage* page;
  void* group;
  const char16_t* title;
};
static_assert(sizeof(PSPAGEHEAD) == 24 && offsetof(PSPAGEHEAD, group) == 8 &&
              offsetof(PSPAGEHEAD, title) == 16);

struct MSGS_PSSetPageTip {
  PSPAGEHEAD* page;
  IStr* text;  // the tree owns it once the page's entry takes it
};
static_assert(sizeof(MSGS_PSSetPageTip) == 16 && offsetof(MSGS_PSSetPageTip, text) == 8);

// A page: a control that answers the page messages above.
class IPSPage : public IControl {
 public:
  PSPAGEHEAD* PSGetPageRec() { return static_cast<PSPAGEHEAD*>(Msg(MSG_PSGetPageRec, 0)); }
};

class IPSheetCtl : public IControl {
 public:
  void PSAddPage(PSPAGEHEAD* rec) { Msg(MSG_PSAddPage, MpPtr(rec)); }
  void PSRebuild() { Msg(MSG_PSRebuild, 0); }
  bool PSShowPage(PSPAGEHEAD* rec) { return AsBool(Msg(MSG_PSShowPage, MpPtr(rec))); }
  int32_t PSGetMenuWidth() { return AsInt(Msg(MSG_PSGetMenuWidth, 0)); }
  void PSSetMenuWidth(int32_t w) { Msg(MSG_PSSetMenuWidth, static_cast<MPPTR>(static_cast<uint32_t>(w))); }
  void PSRemovePage(PSPAGEHEAD* rec) { Msg(MSG_PSRemovePage, MpPtr(rec)); }
  PSPAGEHEAD* PSEnumPages(int32_t* index) {
    return static_cast<PSPAGEHEAD*>(Msg(MSG_PSEnumPages, MpPtr(index)));
  }
};

// Modes of a sheet; the tree stands at the left in both.
enum : uint32_t {
  PSMODE_LEFT = 1,
  PSMODE_TOP = 2,
};

// A sheet with one reference, already a child of the parent; null when no
// memory is left.
TARNW_API IPSheetCtl* MakePropSheetCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, uint32_t menuWidth,
                                       uint32_t mode);

// The document properties dialog, starting on the page titled `start`, or
// on the page last shown in such a dialog when `start` is null.
TARNW_API IDialog* MakeDlgDocProps(IDocFile* document, const char16_t* start);
