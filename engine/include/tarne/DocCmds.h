// Starters of the document and network commands that other modules run:
// each answers the command, or a code of CMDRUN_ (2 when the current
// canvas shows no document).
#pragma once

#include "tarne/Cmd.h"

// "URLOPEN" and "URLCATALOG": fetches a drawing over HTTP and opens it.
TARNE_API IMObject* StartCmdURLOpen();
// "URLPART": fetches a drawing over HTTP and places copies of its entities.
TARNE_API IMObject* StartCmdURLPart();
// "BROWSER": opens a web page.
TARNE_API IMObject* StartCmdBrowser();
