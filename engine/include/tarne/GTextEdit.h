// The in-place text editor: edits the text of a text-bearing object where
// the object is drawn. The text-editing command makes one, hands it the
// canvas's mouse packets and keys, and ends when the editor asks to end.
// The edited object draws its text through the editor (MSG_GTEDraw), which
// adds the caret and the selection.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarne/Export.h"
#include "tarne/GeoProc.h"

class IEntity;

enum : MSGID {
  MSG_GTEMouse = MSGC_GTE | 0x01,    // MOUSEPKT*; 0 goes on, non-zero ends the editing
  MSG_GTEKey = MSGC_GTE | 0x02,      // key code in the low 16 bits; as MSG_GTEMouse
  MSG_GTEDraw = MSGC_GTE | 0x03,     // MSGS_GTEDraw*, in place of the object's MSG_GPTextBox
  MSG_GTESetText = MSGC_GTE | 0x04,  // MSGS_GTESetText*
  // To the object edited in place, as its editing starts and ends.
  MSG_GTEEditStart = 33224,
  MSG_GTEEditEnd = 33225,
};
static_assert(MSG_GTEMouse == 33025 && MSG_GTESetText == 33028);

// The answers that end the editing: Esc (the text is restored) and a
// finishing Enter or right click.
enum : int32_t { GTE_GOON = 0, GTE_CANCELLED = 1, GTE_DONE = 2 };

struct MSGS_GTEDraw {
  IGeoProc* proc;
  IMObject* font;
  double height;
  IStr* text;
  const GPOINT2D* corners;  // the two box corners
  uint8_t flag;             // passed on to the text box
  int32_t align;
};
static_assert(sizeof(MSGS_GTEDraw) == 48 && offsetof(MSGS_GTEDraw, flag) == 40 &&
              offsetof(MSGS_GTEDraw, align) == 44);

struct MSGS_GTESetText {
  IEntity* entity;
  IStr* text;
};
static_assert(sizeof(MSGS_GTESetText) == 16 && offsetof(MSGS_GTESetText, text) == 8);

class IGTextEdit : public IMObject {};

// A new editor of text (the entity's own string, changed in place), with a
// count of 1; null without a text or memory. With singleLine, Enter always
// ends the editing.
TARNE_API IGTextEdit* MakeGTextEdit(IEntity* entity, IStr* text, bool singleLine);
