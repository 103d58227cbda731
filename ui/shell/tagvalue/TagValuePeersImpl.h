// Ids and records of the classes a Tag/Value page talks to that have no
// public header yet: the property sheet, the choice popup and the network
// service's e-mail account. They stand here, in a namespace of
// their own, only until their owners' headers carry them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/DataGrid.h"

namespace tvpeer {

enum : MSGID {
  MSG_EntDataChanged = 0xA25,

  // The property sheet and its pages.
  MSG_PSAddPage = 20993,
  MSG_PSGetPageRec = 0x5214,
  MSG_PSActivate = 0x5215,
  MSG_PSDeactivate = 0x5216,

  // The choice popup's answer, and its current value.
  MSG_CtlPopupSelDone = 0x4137,
  MSG_CtlSetPopupTitle = 0x4151,

  // The network service and its e-mail account.
  MSG_NetNewMailAcct = 33842,
  MSG_NetAcctLoad = 33900,
  MSG_NetAcctSave = 33901,
};

// The choice popup's answer: choice is 1-based, 0 when nothing was chosen.
struct MSGS_CtlPopupSelDone {
  int32_t choice;
  void* data1;
  void* data2;
  int32_t id;
};
static_assert(sizeof(MSGS_CtlPopupSelDone) == 32 && offsetof(MSGS_CtlPopupSelDone, data1) == 8 &&
              offsetof(MSGS_CtlPopupSelDone, data2) == 16 && offsetof(MSGS_CtlPopupSelDone, id) == 24);

// Opens the choice list of an enumerated value: the texts (each ending with
// a zero, the list with an empty text) centred on (x, y) of the reference
// control's window. Null until the popups are part of the library.
using CHOICELISTFN = IControl* (*)(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y,
                                   const char16_t* texts, void* data1, void* data2);
CHOICELISTFN& ChoiceListMaker();

}  // namespace tvpeer
