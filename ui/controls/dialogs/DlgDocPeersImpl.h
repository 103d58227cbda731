// Ids of the document, entity and event messages the property and text
// dialogs use that have no public header yet. They stand here only until
// their owners' headers carry them.
#pragma once

#include <cstddef>

#include "tarnc.h"

namespace docpeer {

enum : MSGID {
  // Broadcast through hSubscribe.
  MSG_EvtDocClosing = 6401,   // the document, while it is destroyed
  MSG_EvtObjReplaced = 6402,  // MSGS_EvtObjReplaced*
  MSG_EvtObjErased = 6403,    // the erased entity

  MSG_EntGetDoc = 2568,  // to an entity: its document

  MSG_DocFileGetPath = 26372,
  MSG_DocFileSetChanged = 26375,
};

struct MSGS_EvtObjReplaced {
  IMObject* list;
  uint32_t id;
};
static_assert(sizeof(MSGS_EvtObjReplaced) == 16 && offsetof(MSGS_EvtObjReplaced, id) == 8);

}  // namespace docpeer
