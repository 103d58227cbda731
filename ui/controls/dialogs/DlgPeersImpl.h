// Ids and records of the parts outside the framework that the dialogs talk
// to: the command manager and the running command, entities and documents
// asked for their colours and document, and the events documents and
// entities broadcast through hSubscribe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"

namespace dlgpeer {

enum : MSGID {
  MSG_EntGetColor = 2563,  // colour role by value: the colour
  MSG_EntSetColor = 2564,  // MSGS_RoleColor*
  MSG_EntGetDoc = 2568,    // to an entity: its document

  MSG_CmdSetColor = 3340,  // MSGS_RoleColor*, to the running command
  MSG_CmdMgrHidePrompt = 15397,

  // Broadcast through hSubscribe.
  MSG_EvtDocClosing = 6401,   // the document, while it is destroyed
  MSG_EvtObjReplaced = 6402,  // MSGS_EvtObjReplaced*
  MSG_EvtObjErased = 6403,    // the erased entity
};

struct MSGS_RoleColor {
  uint32_t color;
  int32_t role;
};
static_assert(sizeof(MSGS_RoleColor) == 8 && offsetof(MSGS_RoleColor, role) == 4);

struct MSGS_EvtObjReplaced {
  IMObject* list;
  uint32_t id;
};
static_assert(sizeof(MSGS_EvtObjReplaced) == 16 && offsetof(MSGS_EvtObjReplaced, id) == 8);

}  // namespace dlgpeer
