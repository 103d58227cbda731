// The UI-style manager (slot hUIStyleMgr): the drawing parameters of the
// framework's own controls, kept by style name; one style is current.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_UIStyleGetName = MSGC_UIS | 0x01,
  MSG_UIStyleFileName = MSGC_UIS | 0x02,
  MSG_UIStyleAdd = MSGC_UIS | 0x03,
  MSG_UIStyleFileName2 = MSGC_UIS | 0x04,  // the same as MSG_UIStyleFileName
  MSG_UIStyleRedrawAll = MSGC_UIS | 0x05,
  MSG_UIStyleFillList = MSGC_UIS | 0x06,
  MSG_UIStyleSelect = MSGC_UIS | 0x07,
  MSG_UIStyleDrawChildren = MSGC_UIS | 0x10,
  MSG_UIStyleGetAttr = MSGC_UIS | 0x1F,
  // Drawing through the current style, into a control's drawing interface.
  MSG_UIStyleDrawBack = MSGC_UIS | 0x0A,        // const MSGS_UIStylePart*; the left cursor
  MSG_UIStyleDrawFrame = MSGC_UIS | 0x0B,       // const MSGS_UIStylePart*
  MSG_UIStyleTitleBar = MSGC_UIS | 0x0C,        // const MSGS_UIStyleTitleBar*
  MSG_UIStyleTitleHit = MSGC_UIS | 0x0D,        // const MSGS_UIStyleTitleHit*; UISHIT_
  MSG_UIStyleShrinkRect = MSGC_UIS | 0x0E,      // const MSGS_UIStyleDrawChildren*
  MSG_UIStyleAdjustRect = MSGC_UIS | 0x0F,      // const MSGS_UIStyleAdjustRect*
  MSG_UIStyleGroupBack = MSGC_UIS | 0x17,       // const MSGS_UIStyleDrawChildren*
  MSG_UIStyleGroupFrame = MSGC_UIS | 0x18,      // const MSGS_UIStyleDrawChildren*
  MSG_UIStyleGetTitleHeight = MSGC_UIS | 0x1E,  // 28
  MSG_UIStyleGlyph = MSGC_UIS | 0x20,           // glyph kind; IImage* or null
  MSG_UIStyleGetTextHeight = MSGC_UIS | 0x21,
  MSG_UIStyleSetTextColor = MSGC_UIS | 0x22,  // colour, 0 for the part's own
  MSG_UIStyleBeginBar = MSGC_UIS | 0x28,      // const MSGS_UIStyleBeginBar*; the left cursor
  MSG_UIStyleBeginItems = MSGC_UIS | 0x29,    // const MSGS_UIStyleBeginItems*; the layout's left edge
  MSG_UIStyleDrawItems = MSGC_UIS | 0x2A,     // state
  MSG_UIStyleSetRect = MSGC_UIS | 0x2B,       // RECT*
  MSG_UIStyleLayerBack = MSGC_UIS | 0x3C,     // state
  MSG_UIStyleLayerOverlay = MSGC_UIS | 0x3D,  // state
  MSG_UIStyleLayerBorder = MSGC_UIS | 0x3E,   // state
  MSG_UIStyleText = MSGC_UIS | 0x3F,          // const MSGS_UIStyleItem* (text); the x after it
  MSG_UIStyleImage = MSGC_UIS | 0x40,         // const MSGS_UIStyleItem* (IImage*); the x after it
  MSG_UIStyleCheck = MSGC_UIS | 0x41,         // state; the x after it
  MSG_UIStyleSeparator = MSGC_UIS | 0x42,     // const MSGS_UIStyleSeparator*
  MSG_UIStyleTab = MSGC_UIS | 0x50,           // const MSGS_UIStyleTab*
  MSG_UIStyleTreeRow = MSGC_UIS | 0x51,       // const MSGS_UIStyleTreeRow*
  MSG_UIStyleTreeRowHit = MSGC_UIS | 0x52,    // const MSGS_UIStyleTreeRowHit*; 6 on the expand box, else 1
  MSG_UIStyleMenuRow = MSGC_UIS | 0x53,       // const MSGS_UIStyleMenuRow*
  MSG_UIStyleScrollBar = MSGC_UIS | 0x54,     // MSGS_UIStyleScrollBar*
  MSG_UIStyleScrollHit = MSGC_UIS | 0x55,     // MSGS_UIStyleScrollHit*: the part hit
  // A group box's titled frame round the whole control (the tab face above
  // is a different thing): const MSGS_UIStyleTab* {control, title}.
  MSG_UIStyleGroupTitled = MSGC_UIS | 0x56,
};
static_assert(MSG_UIStyleSelect == 15879 && MSG_UIStyleGetAttr == 15903);
static_assert(MSG_UIStyleAdjustRect == 15887 && MSG_UIStyleGroupBack == 15895 && MSG_UIStyleTab == 15952 &&
              MSG_UIStyleMenuRow == 15955);
static_assert(MSG_UIStyleDrawBack == 15882 && MSG_UIStyleTitleHit == 15885 && MSG_UIStyleGlyph == 15904 &&
              MSG_UIStyleBeginBar == 15912 && MSG_UIStyleLayerBack == 15932 && MSG_UIStyleSeparator == 15938);

class IControl;
struct MOUSEPKT;

// Item alignments of MSG_UIStyleText and MSG_UIStyleImage.
enum : int32_t {
  UISALIGN_LEFT = 0,    // at the left cursor, which moves past the item
  UISALIGN_CENTER = 1,  // centred in the rectangle
  UISALIGN_RIGHT = 2,   // against the right edge, side by side leftwards
  UISALIGN_RUN = 3,     // text laid out in the rectangle moved in by 4
  UISALIGN_BACK = 4,    // at the left cursor moved back by 8
};

// How the style places a group of items in its own rectangle, for those that
// size the rectangle to fit: the left cursor starts UISITEM_FIRST in; an
// image column without an image takes UISITEM_NOIMAGE, an image its width
// and UISITEM_IMAGEGAP; the first right-aligned item keeps UISITEM_RIGHT from
// the right edge. A bar (MSG_UIStyleBeginBar) keeps UISBAR_MARGIN on each side.
constexpr int32_t UISITEM_FIRST = 2;
constexpr int32_t UISITEM_NOIMAGE = 24;
constexpr int32_t UISITEM_IMAGEGAP = 8;
constexpr int32_t UISITEM_RIGHT = 8;
constexpr int32_t UISBAR_MARGIN = 8;

// Answers of MSG_UIStyleTitleHit.
enum : int32_t {
  UISHIT_OUTSIDE = 1,
  UISHIT_DRAG = 2,
  UISHIT_CLOSE = 3,
  UISHIT_MAXIMIZE = 4,
  UISHIT_MINIMIZE = 5,
};

// MSG_UIStyleDrawBack and MSG_UIStyleDrawFrame.
struct MSGS_UIStylePart {
  IControl* control;
  RECT* rect;
  int32_t part;
};
static_assert(sizeof(MSGS_UIStylePart) == 24 && offsetof(MSGS_UIStylePart, part) == 16);

// Flags: 1 close box, 2 maximise box, 4 minimise box.
struct MSGS_UIStyleTitleBar {
  IControl* control;
  const char16_t* title;
  int32_t flags;
};
static_assert(sizeof(MSGS_UIStyleTitleBar) == 24 && offsetof(MSGS_UIStyleTitleBar, flags) == 16);

struct MSGS_UIStyleTitleHit {
  IControl* control;
  int32_t part;
  const RECT* rect;
  const MOUSEPKT* packet;
  int32_t flags;
};
static_assert(sizeof(MSGS_UIStyleTitleHit) == 40 && offsetof(MSGS_UIStyleTitleHit, rect) == 16 &&
              offsetof(MSGS_UIStyleTitleHit, packet) == 24 && offsetof(MSGS_UIStyleTitleHit, flags) == 32);

struct MSGS_UIStyleBeginBar {
  IControl* control;
  int32_t element;
};
static_assert(sizeof(MSGS_UIStyleBeginBar) == 16 && offsetof(MSGS_UIStyleBeginBar, element) == 8);

struct MSGS_UIStyleBeginItems {
  int32_t element;
  RECT* rect;  // null: the context's rectangle from the left cursor on
};
static_assert(sizeof(MSGS_UIStyleBeginItems) == 16 && offsetof(MSGS_UIStyleBeginItems, rect) == 8);

// MSG_UIStyleText (item: wide text) and MSG_UIStyleImage (item: IImage*).
struct MSGS_UIStyleItem {
  int32_t state;
  const void* item;
  int32_t align;
};
static_assert(sizeof(MSGS_UIStyleItem) == 24 && offsetof(MSGS_UIStyleItem, item) == 8 &&
              offsetof(MSGS_UIStyleItem, align) == 16);

// The rectangle is kept inside the offered one, 6 pixels from its sides
// and 3 from its top and bottom.
struct MSGS_UIStyleAdjustRect {
  IControl* control;
  RECT* rect;     // in and out
  RECT* offered;  // as it was when the placement began
};
static_assert(sizeof(MSGS_UIStyleAdjustRect) == 24 && offsetof(MSGS_UIStyleAdjustRect, offered) == 16);

// A tab face with its text.
struct MSGS_UIStyleTab {
  IControl* control;
  const char16_t* text;
};
static_assert(sizeof(MSGS_UIStyleTab) == 16 && offsetof(MSGS_UIStyleTab, text) == 8);

// A tree row at the left cursor: indent, expand glyph, then the text (a
// separator without text).
struct MSGS_UIStyleTreeRow {
  int32_t state;
  int32_t level;
  uint8_t hasChildren;
  uint8_t expanded;
  const char16_t* text;
};
static_assert(sizeof(MSGS_UIStyleTreeRow) == 24 && offsetof(MSGS_UIStyleTreeRow, expanded) == 9 &&
              offsetof(MSGS_UIStyleTreeRow, text) == 16);

// origin points at the row's left edge (the left of a RECT will do).
struct MSGS_UIStyleTreeRowHit {
  const int32_t* origin;
  int32_t level;
  uint8_t hasChildren;
  int32_t x;
};
static_assert(sizeof(MSGS_UIStyleTreeRowHit) == 24 && offsetof(MSGS_UIStyleTreeRowHit, hasChildren) == 12 &&
              offsetof(MSGS_UIStyleTreeRowHit, x) == 16);

// A menu or list row: the mark column (the image, or a check mark when
// marked without an image), then the text (a separator without text).
struct MSGS_UIStyleMenuRow {
  int32_t state;
  uint8_t hasMark;
  uint8_t marked;
  const char16_t* text;
  IImage* image;
};
static_assert(sizeof(MSGS_UIStyleMenuRow) == 24 && offsetof(MSGS_UIStyleMenuRow, marked) == 5 &&
              offsetof(MSGS_UIStyleMenuRow, text) == 8 && offsetof(MSGS_UIStyleMenuRow, image) == 16);

// Kinds: 0 horizontal through the middle, 1 vertical, 2 along the bottom,
// 3 along the side that faces the window's middle.
struct MSGS_UIStyleSeparator {
  int32_t state;
  int32_t kind;
};
static_assert(sizeof(MSGS_UIStyleSeparator) == 8);

// Elements 0..10 have five states each; 11..16 are the special parts.
constexpr int32_t UIS_ELEMENTS = 11;
constexpr int32_t UIS_STATES = 5;
constexpr int32_t UIS_FIRST_SPECIAL = 11;
constexpr int32_t UIS_SPECIALS = 6;

// The drawing parameters of one element in one state.
struct UISTYLEPART {
  int32_t background;  // kind
  int32_t border;      // kind
  int32_t overlay;     // kind
  int32_t frameStyle;
  int32_t reserved;
  uint32_t textColour;    // attribute 0
  uint32_t lineColour;    // attribute 1
  uint32_t borderColour;  // attribute 2
  int32_t gradient;
  uint32_t colour1;   // attribute 3
  uint32_t colour2;   // attribute 4
  int32_t insets[4];  // left, top, right, bottom
  uint32_t flags;
};
static_assert(sizeof(UISTYLEPART) == 64 && offsetof(UISTYLEPART, textColour) == 20 &&
              offsetof(UISTYLEPART, colour1) == 36 && offsetof(UISTYLEPART, insets) == 44 &&
              offsetof(UISTYLEPART, flags) == 60);

struct UISTYLESPECIAL {
  UISTYLEPART part;
  uint32_t extra[2];
};
static_assert(sizeof(UISTYLESPECIAL) == 72);

// One style: the special parts 11 to 16, then elements 0 to 10 by state. A
// record given to MSG_UIStyleAdd is allocated with MSG_SysAlloc and belongs
// to the manager from then on.
struct UISTYLEREC {
  UISTYLESPECIAL special[UIS_SPECIALS];
  UISTYLEPART element[UIS_ELEMENTS][UIS_STATES];
};
static_assert(sizeof(UISTYLEREC) == 6 * 72 + 55 * 64 && offsetof(UISTYLEREC, element) == 432);

struct MSGS_UIStyleAdd {
  const char16_t* name;
  UISTYLEREC* style;
};
static_assert(sizeof(MSGS_UIStyleAdd) == 16 && offsetof(MSGS_UIStyleAdd, style) == 8);

struct MSGS_UIStyleGetAttr {
  int32_t element, state, attribute;
};
static_assert(sizeof(MSGS_UIStyleGetAttr) == 12);

struct MSGS_UIStyleDrawChildren {
  IMObject* control;
  RECT* rect;
};
static_assert(sizeof(MSGS_UIStyleDrawChildren) == 16);

// Scroll bars: the bar's pressed state (0 idle, 1 hover, 2 pressed), the part
// under the mouse and the position as a fraction of the range.
struct MSGS_UIStyleScrollBar {
  IMObject* control;
  int32_t state;
  int32_t mode;
  double position;
};
static_assert(sizeof(MSGS_UIStyleScrollBar) == 24 && offsetof(MSGS_UIStyleScrollBar, mode) == 12 &&
              offsetof(MSGS_UIStyleScrollBar, position) == 16);

// Parts of a scroll bar answered by MSG_UIStyleScrollHit.
enum : int32_t {
  UIS_SCROLL_NONE = 0,
  UIS_SCROLL_BACK = 1,     // the first arrow
  UIS_SCROLL_FORWARD = 2,  // the second arrow
  UIS_SCROLL_THUMB = 3,
  UIS_SCROLL_PAGEBACK = 4,
  UIS_SCROLL_PAGEFORWARD = 5,
  UIS_SCROLL_OUTSIDE = 99,
};

struct MOUSEPKT;
// While dragging, the position follows the mouse and the answer is the thumb.
struct MSGS_UIStyleScrollHit {
  IMObject* control;
  MOUSEPKT* packet;
  double* position;
  double range;
  uint8_t dragging;
};
static_assert(sizeof(MSGS_UIStyleScrollHit) == 40 && offsetof(MSGS_UIStyleScrollHit, position) == 16 &&
              offsetof(MSGS_UIStyleScrollHit, range) == 24 &&
              offsetof(MSGS_UIStyleScrollHit, dragging) == 32);

// An attribute of the current style (0 without a style manager).
inline uint32_t UIStyleGetAttr(int32_t element, int32_t state, int32_t attribute) {
  IMObject* m = pgp[hUIStyleMgr];
  if (!m) return 0;
  MSGS_UIStyleGetAttr r{element, state, attribute};
  return AsU32(m->Msg(MSG_UIStyleGetAttr, MpPtr(&r)));
}

// Makes the UI-style manager and registers it in slot hUIStyleMgr.
TARNW_API IMObject* MakeUIStyleMgr();

class IDocFile;
class IPSheetCtl;
class IPSPage;
// The "UI Style Settings" page of a property sheet: the style list and the
// manager's fields; null when no memory is left.
TARNW_API IPSPage* MakeUIStylePSPage(IDocFile* document, IPSheetCtl* sheet);
