// Ids and records of the classes the dialogs talk to that have no public
// header yet: labels, edits, multi-line texts, lists, the UI styles' window
// painting, the command manager and documents. They stand here only until
// their owners' headers carry them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Window.h"

namespace dlgpeer {

enum : MSGID {
  MSG_WMgrPushKeyTarget = 14916,  // IMObject*, null pops
  MSG_WMgrSysDlgNest = 14933,     // non-null: a file dialog opens; null: it closes
  MSG_WMgrSelectUIFont = 15081,   // IDraw*
  MSG_WMgrWinClosing = 15056,     // the window

  MSG_CmdMgrHidePrompt = 15397,

  MSG_UISDrawWinBack = 15882,   // MSGS_UISWin*
  MSG_UISDrawWinFrame = 15883,  // MSGS_UISWin*
  MSG_UISDrawCaption = 15884,   // MSGS_UISDrawCaption*
  MSG_UISHitTest = 15885,       // MSGS_UISHitTest*
  MSG_UISDrawChildren = 15888,  // MSGS_UISDrawChildren*
  MSG_UISCaptionHeight = 15902,
  MSG_UISGetImage = 15904,  // image index

  MSG_LblSetText = 17665,  // const char16_t*, copied
  MSG_LblGetText = 17666,  // answers the text, owned by the label

  MSG_TreeAddItem = 17922,  // MSGS_TreeAddItem*
  MSG_TreeEmpty = 17923,
  MSG_TreeSetSel = 17925,    // int index
  MSG_TreeGetSel = 17926,    // answers the selected index, -1 for none
  MSG_TreeGetItem = 17927,   // int index: answers the item's user value
  MSG_TreeSelected = 17928,  // MSGS_ItemChoice*, to the notify target

  MSG_EditSetText = 18433,  // const char16_t*
  MSG_EditGetText = 18434,  // answers the text, owned by the edit
  MSG_EditCommit = 18435,   // MSGS_EditCommit*, to the notify target
  MSG_EditTab = 18439,      // MSGS_EditCommit*

  MSG_MLSetText = 18689,  // IStr*
  MSG_MLGetText = 18690,  // answers the IStr*

  MSG_DocFileGetDefExt = 26371,  // answers the extension with its '.'
  MSG_DocFileGetPath = 26372,
};

struct MSGS_UISWin {
  IMObject* window;
  const RECT* rect;
  int32_t kind;
};
static_assert(sizeof(MSGS_UISWin) == 24 && offsetof(MSGS_UISWin, kind) == 16);

struct MSGS_UISDrawCaption {
  IMObject* window;
  const char16_t* text;
  int32_t buttons;  // 1 close, 2 maximise, 4 minimise
};
static_assert(sizeof(MSGS_UISDrawCaption) == 24 && offsetof(MSGS_UISDrawCaption, buttons) == 16);

// Parts answered by MSG_UISHitTest.
enum : int32_t { UISHIT_NONE = 0, UISHIT_CAPTION = 2, UISHIT_CLOSE = 3 };

struct MSGS_UISHitTest {
  IMObject* window;
  const RECT* rect;
  int32_t kind;
  const MOUSEPKT* event;
  int32_t buttons;
};
static_assert(sizeof(MSGS_UISHitTest) == 40 && offsetof(MSGS_UISHitTest, event) == 24 &&
              offsetof(MSGS_UISHitTest, buttons) == 32);

struct MSGS_UISDrawChildren {
  IMObject* control;
  const RECT* rect;
};
static_assert(sizeof(MSGS_UISDrawChildren) == 16);

struct MSGS_EditCommit {
  const char16_t* text;
  IControl* edit;
};
static_assert(sizeof(MSGS_EditCommit) == 16 && offsetof(MSGS_EditCommit, edit) == 8);

// The item choice record of MSG_TreeSelected.
struct MSGS_ItemChoice {
  int32_t id;
  IControl* list;
  int32_t index;
};
static_assert(sizeof(MSGS_ItemChoice) == 24 && offsetof(MSGS_ItemChoice, list) == 8 &&
              offsetof(MSGS_ItemChoice, index) == 16);

struct MSGS_TreeAddItem {
  const char16_t* text;
  void* user;
  int32_t level;
  uint8_t flag;
};
static_assert(sizeof(MSGS_TreeAddItem) == 24 && offsetof(MSGS_TreeAddItem, level) == 16 &&
              offsetof(MSGS_TreeAddItem, flag) == 20);

}  // namespace dlgpeer
