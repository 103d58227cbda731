// The installation manager (slot hInstMgr): the facts of the installation
// and of the machine, offered read-only to the metadata service and shown
// on the "Installation" page of the document properties.
#pragma once

#include "tarnc.h"
#include "tarnw/Export.h"

class IDocFile;
class IPSheetCtl;
class IPSPage;

// Makes the installation manager and registers it in slot hInstMgr.
TARNW_API IMObject* MakeInstMgr();
// The "Installation" page of a property sheet; null when no memory is left.
TARNW_API IPSPage* MakeInstallationPSPage(IDocFile* document, IPSheetCtl* sheet);
