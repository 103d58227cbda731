// Ids and records of the classes a Tag/Value page talks to that have no
// public header yet: the network service's e-mail account. The property
// sheet's come from its header. They stand here, in a namespace of
// their own, only until their owners' headers carry them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/DataGrid.h"
#include "tarnw/Popups.h"
#include "tarnw/PropSheet.h"

namespace tvpeer {

enum : MSGID {
  MSG_EntDataChanged = 0xA25,

  // The network service and its e-mail account.
  MSG_NetNewMailAcct = 33842,
  MSG_NetAcctLoad = 33900,
  MSG_NetAcctSave = 33901,
};

// Opens the choice list of an enumerated value: the texts (each ending with
// a zero, the list with an empty text) centred on (x, y) of the reference
// control's window. Null (no list opens) until the selection lists exist.
using CHOICELISTFN = IControl* (*)(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y,
                                   const char16_t* texts, void* data1, void* data2);
CHOICELISTFN& ChoiceListMaker();

}  // namespace tvpeer
