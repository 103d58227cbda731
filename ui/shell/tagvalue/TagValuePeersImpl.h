// What the Tag/Value pages and the e-mail account need of parts that are not
// in the framework: the network service's ids for its e-mail account, and the
// hook that opens the choice list of an enumerated value.
#pragma once

#include <cstdint>

#include "tarnc.h"

class IControl;

namespace tvpeer {

enum : MSGID {
  // The network service and its e-mail account.
  MSG_NetNewMailAcct = 33842,
  MSG_NetAcctLoad = 33900,
  MSG_NetAcctSave = 33901,
};

// Opens the choice list of an enumerated value: the texts (each ending with
// a zero, the list with an empty text) centred on (x, y) of the reference
// control's window: the framework's selection list, unless a test puts its
// own in place.
using CHOICELISTFN = IControl* (*)(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y,
                                   const char16_t* texts, void* data1, void* data2);
CHOICELISTFN& ChoiceListMaker();

}  // namespace tvpeer
