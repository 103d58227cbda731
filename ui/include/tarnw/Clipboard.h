// The clipboard and dropped data, through the window manager (slot hWinMgr).
// Formats are addressed by a small index into the window manager's format
// table, never by the system's numbers.
//
// How to call it:
//   copy text:   wm->Msg(MSG_WMgrCopyText, MpPtr(str));              // IStr*
//   paste text:  IStr* s = static_cast<IStr*>(wm->Msg(MSG_WMgrPasteText, 0));
//                (null when the clipboard holds no text; the caller releases s)
//   bytes:       MSGS_WMgrCopyData r{CLIPIDX_HTML, data, length};
//                wm->Msg(MSG_WMgrCopyData, MpPtr(&r));
//   a drop:      on MSG_WinDrop, MSGS_WMgrDropGet r{drop->data, CLIPIDX_FILENAMEW};
//                IStr* name = static_cast<IStr*>(wm->Msg(MSG_WMgrDropGetText, MpPtr(&r)));
// where wm = pgp[hWinMgr]. Every object answered is new and the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tarnc.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_WMgrDropGetData = 14868,            // MSGS_WMgrDropGet*: new IArray* of bytes or null
  MSG_WMgrDropGetText = 14869,            // MSGS_WMgrDropGet*: new IStr* or null
  MSG_WMgrDropGetFile = 14870,            // MSGS_WMgrDropGet*: new IImage* or null
  MSG_WMgrDropGetSourceUrl = 14871,       // IDataObject*: new IStr* or null
  MSG_WMgrDropGetImageUrl = 14872,        // IDataObject*: new IStr* or null
  MSG_WMgrDropGetDescription = 14873,     // IDataObject*: new IStr* or null
  MSG_WMgrCopyText = 14878,               // IStr*
  MSG_WMgrPasteText = 14879,              // new IStr* or null
  MSG_WMgrCopyFileName = 14880,           // IStr*
  MSG_WMgrPasteFileName = 14881,          // new IStr* or null
  MSG_WMgrPasteData = 14882,              // int index: new IArray* or null
  MSG_WMgrCopyData = 14883,               // MSGS_WMgrCopyData*
  MSG_WMgrPasteImage = 14884,             // new IImage* or null
  MSG_WMgrCopyImage = 14885,              // IImage*
  MSG_WMgrPasteUrl = 14886,               // new IStr* or null
  MSG_WMgrCopyUrl = 14887,                // IStr*
  MSG_WMgrRegisterClipFormat = 14888,     // const char16_t* name: index 1..198, 0 when the table is full
  MSG_WMgrIsClipFormatAvailable = 14889,  // int index: bool
  MSG_WMgrGetClipFormat = 14890,          // int index: the format number
};

// The built-in indexes of the format table. 2, 4, 6 and 10 hold 8-bit text,
// the other text formats UTF-16 with a terminator.
enum CLIPIDX : int32_t {
  CLIPIDX_URLW = 1,         // "UniformResourceLocatorW"
  CLIPIDX_URL = 2,          // "UniformResourceLocator"
  CLIPIDX_FILENAMEW = 3,    // "FileNameW"
  CLIPIDX_FILENAME = 4,     // "FileName"
  CLIPIDX_UNICODETEXT = 5,  // CF_UNICODETEXT
  CLIPIDX_TEXT = 6,         // CF_TEXT
  CLIPIDX_DIB = 7,          // CF_DIB
  CLIPIDX_FILECONTENTS = 8,
  CLIPIDX_MOZMESSAGE = 9,  // "text/x-moz-message"
  CLIPIDX_HTML = 10,       // "HTML Format"
  CLIPIDX_TEXTHTML = 11,   // "text/html"
  CLIPIDX_MOZPLACE = 12,   // "text/x-moz-place"
  CLIPIDX_PNG = 13,        // "PNG"
  CLIPIDX_NONE = 14,       // what a drop target answers for data it does not know
};

// The system's numbers of the unnamed formats; named ones get 0xC000 and up.
enum : uint32_t { CF_TEXT = 1, CF_DIB = 8, CF_UNICODETEXT = 13 };

// The format table: 200 entries, 0 past the last one used.
constexpr int32_t CLIP_TABLE_SIZE = 200;

// Dropped or pasted data, read by format number. Made by the platform's drag
// and clipboard; readers use the window manager's messages above.
class TARNW_API IDataObject : public IMObject {
 public:
  virtual bool QueryGetData(uint32_t format) = 0;
  // The format's data as the system's clipboard holds it (text with its
  // terminator, a bitmap without its file header); false when absent.
  virtual bool GetData(uint32_t format, std::vector<uint8_t>* out) = 0;
};

// MSG_WMgrDropGetData, MSG_WMgrDropGetText and MSG_WMgrDropGetFile.
struct MSGS_WMgrDropGet {
  IMObject* data;  // the IDataObject of MSG_WinDrop
  int32_t index;
};
static_assert(sizeof(MSGS_WMgrDropGet) == 16 && offsetof(MSGS_WMgrDropGet, index) == 8);

struct MSGS_WMgrCopyData {
  int32_t index;
  const void* data;
  uint32_t length;
};
static_assert(sizeof(MSGS_WMgrCopyData) == 24 && offsetof(MSGS_WMgrCopyData, data) == 8 &&
              offsetof(MSGS_WMgrCopyData, length) == 16);
