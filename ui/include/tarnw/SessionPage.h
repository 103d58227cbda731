// The "Session Data" property page: the session manager's settings
// (tarnw/SessionMgr.h) in a Tag/Value grid, edited in place.
#pragma once

#include "tarnw/Export.h"

class IDocFile;
class IPSheetCtl;
class IPSPage;

// Null when no memory is left.
TARNW_API IPSPage* MakeSessionPSPage(IDocFile* document, IPSheetCtl* sheet);
