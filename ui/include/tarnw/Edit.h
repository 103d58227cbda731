// The edit control: a single-line text field with a caret, a selection,
// keyboard editing with the clipboard and typed values. Its owner learns of
// Enter (MSG_EditCommit), Tab and Esc (MSG_EditTab) and of the field losing
// the focus (MSG_EditLostFocus). It holds at most EDIT_MAX_CHARS characters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

class IImage;

enum : MSGID {
  // The UI style keeps the control inside the rectangle it is offered.
  MSG_CtlKeepInside = MSG_CtlSetStyled,
  MSG_EditSetText = 18433,      // const char16_t* or null
  MSG_EditGetText = 18434,      // answers the text, owned by the edit
  MSG_EditCommit = 18435,       // to the notify target: MSGS_EditText*
  MSG_EditClear = 18436,        //
  MSG_EditSetEditable = 18437,  // bool
  MSG_EditSetImage = 18438,     // IImage*, not owned
  MSG_EditTab = 18439,          // to the notify target: MSGS_EditText*; 1 when handled
  MSG_EditSetInt = 18442,       // int32 by value
  MSG_EditGetInt = 18443,       // int32*: 1 when a digit was read
  MSG_EditSetDouble = 18444,    // double*
  MSG_EditGetDouble = 18445,    // double*
  MSG_EditSetDouble2 = 18446,   // as MSG_EditSetDouble
  MSG_EditGetDouble2 = 18447,   // as MSG_EditGetDouble
  MSG_EditSetAngle = 18448,     // double* radians
  MSG_EditGetAngle = 18449,     // double* radians
  MSG_EditSetAngle2 = 18450,    // as MSG_EditSetAngle
  MSG_EditGetAngle2 = 18451,    // as MSG_EditGetAngle
  MSG_EditSetPoint2 = 18452,    // double[2]
  MSG_EditGetPoint2 = 18453,    // double[2]
  MSG_EditSetPoint3 = 18454,    // double[3]
  MSG_EditGetPoint3 = 18455,    // double[3]
  MSG_EditSetHex = 18456,       // uint32 by value: at least 10 digits
  MSG_EditSetHex4 = 18457,      // uint32 by value: at least 4 digits
  MSG_EditAddButton = 18462,    // the button's control id
  MSG_EditLostFocus = 18463,    // to the notify target: MSGS_EditLostFocus*
};

constexpr uint32_t CTLTYPE_EDIT = 0x3000A;
// The longest text an edit holds; longer texts are cut and typing or pasting
// past it is refused.
constexpr uint32_t EDIT_MAX_CHARS = 1023;

// MSG_EditCommit and MSG_EditTab.
struct MSGS_EditText {
  const char16_t* text;
  IControl* edit;
};
static_assert(sizeof(MSGS_EditText) == 16 && offsetof(MSGS_EditText, edit) == 8);

struct MSGS_EditLostFocus {
  int32_t id;
  IControl* edit;
};
static_assert(sizeof(MSGS_EditLostFocus) == 16 && offsetof(MSGS_EditLostFocus, edit) == 8);

class IEditCtl : public IControl {
 public:
  void EditSetText(const char16_t* s) { Msg(MSG_EditSetText, MpPtr(s)); }
  const char16_t* EditGetText() { return static_cast<const char16_t*>(Msg(MSG_EditGetText, 0)); }
  void EditClear() { Msg(MSG_EditClear, 0); }
  void EditSetEditable(bool f) { Msg(MSG_EditSetEditable, MpBool(f)); }
  void EditSetImage(IImage* img) { Msg(MSG_EditSetImage, MpPtr(img)); }
  void EditSetInt(int32_t v) { Msg(MSG_EditSetInt, static_cast<MPPTR>(static_cast<uint32_t>(v))); }
  bool EditGetInt(int32_t* v) { return AsBool(Msg(MSG_EditGetInt, MpPtr(v))); }
  void EditSetDouble(double v) { Msg(MSG_EditSetDouble, MpPtr(&v)); }
  bool EditGetDouble(double* v) { return AsBool(Msg(MSG_EditGetDouble, MpPtr(v))); }
  void EditSetAngle(double radians) { Msg(MSG_EditSetAngle, MpPtr(&radians)); }
  bool EditGetAngle(double* radians) { return AsBool(Msg(MSG_EditGetAngle, MpPtr(radians))); }
  void EditSetPoint2(const double* xy) { Msg(MSG_EditSetPoint2, MpPtr(xy)); }
  bool EditGetPoint2(double* xy) { return AsBool(Msg(MSG_EditGetPoint2, MpPtr(xy))); }
  void EditSetPoint3(const double* xyz) { Msg(MSG_EditSetPoint3, MpPtr(xyz)); }
  bool EditGetPoint3(double* xyz) { return AsBool(Msg(MSG_EditGetPoint3, MpPtr(xyz))); }
  void EditSetHex(uint32_t v) { Msg(MSG_EditSetHex, MpU32(v)); }
  void EditSetHex4(uint32_t v) { Msg(MSG_EditSetHex4, MpU32(v)); }
  void EditAddButton(uint32_t id) { Msg(MSG_EditAddButton, MpU32(id)); }
};

// The new edit has one reference and is already a child of the parent; a
// text longer than EDIT_MAX_CHARS is cut.
TARNW_API IEditCtl* MakeEditCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, const char16_t* text);
