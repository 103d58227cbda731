// Named lists of database objects, and the system lists under the master list
// in which the framework keeps its controls, plug-ins, commands, documents,
// images, fonts and UI styles.
#pragma once

#include "tarnc/DbObject.h"
#include "tarnc/Export.h"

// List types of the system lists; a system list's id equals its type.
enum DBLISTTYPE : uint32_t {
  DBLIST_CONTROLS = 0x20001,
  DBLIST_XPLUGINS = 0x20004,
  DBLIST_COMMANDS = 0x20005,
  DBLIST_DOCUMENTS = 0x20006,
  DBLIST_IMAGES = 0x20007,
  DBLIST_INTFONTS = 0x2000A,
  DBLIST_UISTYLES = 0x2000C,
};

class TARNC_API CDbList : public CDbObject {
 public:
  // The name is the caller's text, kept by pointer: it must outlive the list.
  CDbList(IMObject* pParent, uint32_t id, uint32_t type, const char16_t* pName);

  void* Msg(MSGDISPATCH) override;

 protected:
  uint32_t m_nType;
  const char16_t* m_pName;
};

// A list with id and type as given, appended as the parent's last child (the
// master list's when the parent is null) with an empty sub-list. The list
// belongs to its parent; without a master list the caller owns it.
TARNC_API IDbList* DbMakeList(IMObject* pParent, uint32_t type, const char16_t* pName);
