// Display controls: the plain label (which can frame a group of controls),
// the styled label, the styled group box, the icon button and the image
// view. Labels and group boxes paint their children after themselves.
#pragma once

#include <cstdint>

#include "tarnw/Button.h"
#include "tarnw/Control.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_LblSetText = 17665,   // const char16_t* (copied)
  MSG_LblGetText = 17666,   // answers the text, owned by the control
  MSG_LblSetGroup = 17674,  // bool; no repaint
  MSG_LblSetFrame = 17675,  // bool; no repaint
  MSG_LblSetWrap = 17676,   // bool; no repaint
};

// Labels, group boxes and image views answer the first, icons the second.
constexpr uint32_t CTLTYPE_LABEL = 0x30009;
constexpr uint32_t CTLTYPE_ICON = 0x3002B;

class ILabelCtl : public IControl {
 public:
  void LblSetText(const char16_t* s) { Msg(MSG_LblSetText, MpPtr(s)); }
  const char16_t* LblGetText() { return static_cast<const char16_t*>(Msg(MSG_LblGetText, 0)); }
  void LblSetGroup(bool f) { Msg(MSG_LblSetGroup, MpBool(f)); }
  void LblSetFrame(bool f) { Msg(MSG_LblSetFrame, MpBool(f)); }
  void LblSetWrap(bool f) { Msg(MSG_LblSetWrap, MpBool(f)); }
};

// Factories: the new control has one reference and is a child of the parent.
TARNW_API ILabelCtl* MakeLabelCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, const char16_t* text,
                                  bool group, bool frame, bool wrap);
TARNW_API ILabelCtl* MakeLabelCtl2(IControl* parent, uint32_t id, const CTRLLOC* loc, const char16_t* text,
                                   bool frame, bool wrap);
TARNW_API ILabelCtl* MakeGroupBox(IControl* parent, uint32_t id, const CTRLLOC* loc, const char16_t* title);
// A path that is null, empty or cannot be loaded leaves the control without
// an image until MSG_BtnSetImage gives it one.
TARNW_API IButtonCtl* MakeIconCtl(IControl* parent, uint32_t id, const CTRLLOC* loc,
                                  const char16_t* imagePath, bool switchMode);
TARNW_API IButtonCtl* MakeImageCtl(IControl* parent, uint32_t id, const CTRLLOC* loc,
                                   const char16_t* imagePath, bool frame, bool rounded);
