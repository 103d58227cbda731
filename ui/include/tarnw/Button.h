// Buttons: the general button CButtonCtl in its seven kinds, and the check
// box, push button and radio button painted by the UI style. A button tells
// its notify target when it is pressed and released (MSG_BtnNotify) and, when
// flagged ENDDLG, ends its dialog with its own id.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

class IImage;

enum : MSGID {
  MSG_BtnNotify = 19713,      // MSGS_BtnNotify*, to the notify target
  MSG_BtnSetText = 19714,     // const char16_t* or null
  MSG_BtnSetText2 = 19715,    // const char16_t* or null: the checked caption
  MSG_BtnSetImage = 19716,    // IImage*, not owned
  MSG_BtnSetCheck = 19717,    // bool
  MSG_BtnGetCheck = 19718,    // answers the state
  MSG_BtnRightClick = 19719,  // MSGS_BtnRightClick*, to the notify target
  MSG_BtnOwnerDraw = 19720,   // MSGS_BtnOwnerDraw*, to the notify target
  MSG_BtnBindCheck = 19721,   // int32_t*, owned by the caller
  MSG_BtnSetKeyActive = 19722,
  MSG_BtnSetValue = 19723,
};

// What every button answers to MSG_DbOType.
constexpr uint32_t CTLTYPE_BUTTON = 0x30008;

enum BUTTONTYPE : int32_t {
  BUTTONTYPE_BTN3D = 1,
  BUTTONTYPE_SWITCH = 2,
  BUTTONTYPE_TRAY = 3,
  BUTTONTYPE_CHECKBOX = 4,
  BUTTONTYPE_RADIOBTN = 5,
  BUTTONTYPE_NOFRAME = 6,
  BUTTONTYPE_FLAT = 7,
};

// Captions are kept in buffers of this many units, the terminator included;
// longer ones are cut.
constexpr uint32_t BTN_CAPTION_MAX = 260;

struct MSGS_BtnNotify {
  int32_t id;
  IControl* button;
  uint8_t state;
};
static_assert(sizeof(MSGS_BtnNotify) == 24 && offsetof(MSGS_BtnNotify, button) == 8 &&
              offsetof(MSGS_BtnNotify, state) == 16);

struct MSGS_BtnRightClick {
  int32_t id;
  IControl* button;
};
static_assert(sizeof(MSGS_BtnRightClick) == 16 && offsetof(MSGS_BtnRightClick, button) == 8);

struct MSGS_BtnOwnerDraw {
  int32_t id;
  IMObject* draw;
  int32_t* rect;  // left, top, right, bottom
};
static_assert(sizeof(MSGS_BtnOwnerDraw) == 24 && offsetof(MSGS_BtnOwnerDraw, draw) == 8 &&
              offsetof(MSGS_BtnOwnerDraw, rect) == 16);

class IButtonCtl : public IControl {
 public:
  void BtnSetText(const char16_t* s) { Msg(MSG_BtnSetText, MpPtr(s)); }
  void BtnSetText2(const char16_t* s) { Msg(MSG_BtnSetText2, MpPtr(s)); }
  void BtnSetImage(IImage* img) { Msg(MSG_BtnSetImage, MpPtr(img)); }
  void BtnSetCheck(bool f) { Msg(MSG_BtnSetCheck, MpBool(f)); }
  int32_t BtnGetCheck() { return AsInt(Msg(MSG_BtnGetCheck, 0)); }
  void BtnBindCheck(int32_t* var) { Msg(MSG_BtnBindCheck, MpPtr(var)); }
  void BtnSetKeyActive(bool f) { Msg(MSG_BtnSetKeyActive, MpBool(f)); }
  void BtnSetValue(int32_t v) { Msg(MSG_BtnSetValue, static_cast<MPPTR>(static_cast<uint32_t>(v))); }
};

// Factories: the new button has one reference and is already a child of the
// parent. Null captions leave the caption empty.
TARNW_API IButtonCtl* MakeButtonCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, BUTTONTYPE kind,
                                    int32_t value, const char16_t* caption, const char16_t* checkedCaption,
                                    bool endDlg, bool dflt);
TARNW_API IButtonCtl* MakeCheckBox(IControl* parent, uint32_t id, const CTRLLOC* loc, bool endDlg, bool dflt,
                                   const char16_t* caption);
TARNW_API IButtonCtl* MakePushButton(IControl* parent, uint32_t id, const CTRLLOC* loc,
                                     const char16_t* caption, bool endDlg, bool dflt);
TARNW_API IButtonCtl* MakeRadioButton(IControl* parent, uint32_t id, const CTRLLOC* loc, int32_t value,
                                      bool endDlg, bool dflt);
