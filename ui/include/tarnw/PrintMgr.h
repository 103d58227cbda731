// The print manager (slot hPrintMgrM): the chosen printer with its
// orientation and copies, the print dialog's side, and print jobs whose
// pages are drawn with a drawing context on a page image at the printer's
// resolution and sent to the printing system as one job.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/BkImage.h"
#include "tarnw/Export.h"

class IDraw;
class IStr;

enum : MSGID {
  MSG_PrnReset = MSGC_PRN | 0x01,
  MSG_PrnBindDialog = MSGC_PRN | 0x02,          // IDialog* or null
  MSG_PrnStartDoc = MSGC_PRN | 0x03,            // wide document name or null; 1 when the job started
  MSG_PrnStartPage = MSGC_PRN | 0x04,           // MSGS_PrnStartPage*
  MSG_PrnEndPage = MSGC_PRN | 0x05,             //
  MSG_PrnEndDoc = MSGC_PRN | 0x06,              //
  MSG_PrnAbort = MSGC_PRN | 0x07,               //
  MSG_PrnPump = MSGC_PRN | 0x08,                // 1 while not aborted
  MSG_PrnPrintText = MSGC_PRN | 0x09,           // IStr*
  MSG_PrnApplyColorOptions = MSGC_PRN | 0x0B,   // bool
  MSG_PrnSelectDefault = MSGC_PRN | 0x0C,       //
  MSG_PrnPrintTextJob = MSGC_PRN | 0x0D,        // MSGS_PrnPrintTextJob*
  MSG_PrnGetPageRect = MSGC_PRN | 0x0E,         // RECT*
  MSG_PrnGetPrintBackground = MSGC_PRN | 0x11,  //
  MSG_PrnGetPrintGrid = MSGC_PRN | 0x12,        //
};
static_assert(MSG_PrnReset == 27393 && MSG_PrnPump == 27400 && MSG_PrnGetPageRect == 27406 &&
              MSG_PrnGetPrintGrid == 27410);

struct MSGS_PrnStartPage {
  DEVICE* device;  // out: the page's device record
  IDraw** draw;    // out: the page's drawing context (no reference added)
};
struct MSGS_PrnPrintTextJob {
  IStr* text;
  const char16_t* face;  // null: "Courier New"
  int32_t linesPerPage;  // 0: 56
};
static_assert(sizeof(MSGS_PrnStartPage) == 16 && sizeof(MSGS_PrnPrintTextJob) == 24 &&
              offsetof(MSGS_PrnPrintTextJob, linesPerPage) == 16);

// Makes the print manager and registers it in slot hPrintMgrM; null when
// memory ran out.
TARNW_API IMObject* MakePrintMgrM();
// The print dialog for a document (the one open print dialog, re-targeted
// when it exists); the owner hears MSG_PrnPrintText or MSG_PrnDlgCancel.
class IDialog;
TARNW_API IDialog* MakeDlgPrint(IMObject* owner, IMObject* document);
// Where jobs go when no printer of the printing system is chosen: a PDF file
// (written through a temporary file and renamed at the end). Null or empty
// forgets the file.
TARNW_API bool PrnSetOutputFile(IMObject* printMgr, const char16_t* path);
// True when jobs go to the PDF file entry and no file is chosen for it yet.
TARNW_API bool PrnNeedsOutputFile(IMObject* printMgr);
