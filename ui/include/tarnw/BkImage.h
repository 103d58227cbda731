// Back buffers: the 32-bit images that windows, print pages and off-screen
// drawings paint into, the device record they are made for, and the cache of
// images by name.
//
// Pixels are those of the core library's images (bytes blue, green, red,
// alpha; bottom row first). Presenting a back buffer to a window and copying
// the screen go through the platform's present interface (tarnw/Present.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/GTypes.h"
#include "tarnc/Image.h"
#include "tarnw/Export.h"

class IDraw;

// Kinds of drawing surface.
enum : int32_t {
  DEVICE_SCREEN = 1,
  DEVICE_PRINTER = 2,
  DEVICE_MEMORY = 3,
};

// The record that describes a drawing surface: nine pointer-sized words.
// On this platform the device context is an opaque handle (a back buffer's
// own is its address) and the window is the platform layer's window handle.
struct DEVICE {
  IMObject* owner;
  uintptr_t dc;
  uintptr_t window;
  RECT rect;   // in the owner, edges included
  RECT rect2;  // a second rectangle the owner may keep
  int32_t dpiX;
  int32_t dpiY;
  int32_t kind;  // DEVICE_
  int32_t reserved;
};
static_assert(sizeof(DEVICE) == 72);
static_assert(offsetof(DEVICE, dc) == 8 && offsetof(DEVICE, window) == 16 && offsetof(DEVICE, rect) == 24 &&
              offsetof(DEVICE, rect2) == 40 && offsetof(DEVICE, dpiX) == 56 && offsetof(DEVICE, kind) == 64);

// The image ids the back buffers answer beyond those of the core's images.
enum : MSGID {
  MSG_ImgResize = MSGC_IMG | 0x09,       // RECT* or null
  MSG_ImgPaintRect = MSGC_IMG | 0x0A,    // RECT* or null
  MSG_ImgDetached = MSGC_IMG | 0x0C,     // to the drawing context: the raster goes away
  MSG_ImgSetDraw = MSGC_IMG | 0x0D,      // IDraw*; the context attached before
  MSG_ImgLockPaint = MSGC_IMG | 0x0E,    //
  MSG_ImgUnlockPaint = MSGC_IMG | 0x0F,  //
  MSG_ImgPaint = MSGC_IMG | 0x25,        // the whole image, also while locked
  MSG_ImgGetDevice = MSGC_IMG | 0x28,    // its own DEVICE*
  MSG_ImgGetInfo = MSGC_IMG | 0x29,      // the owner's DEVICE*
  MSG_ImgGetDC = MSGC_IMG | 0x32,        //
  MSG_ImgSetLayered = MSGC_IMG | 0x33,   // bool
  MSG_ImgGetBitmap = MSGC_IMG | 0x34,    // the pixel block
};
static_assert(MSG_ImgResize == 1801 && MSG_ImgPaint == 1829 && MSG_ImgGetDC == 1842 &&
              MSG_ImgGetBitmap == 1844);

// Window messages a back buffer sends or answers.
enum : MSGID {
  MSG_WinSetDimmed = MSGC_WIN | 0x06,  // int: 2 while the window is shown dimmed
  MSG_WinPrePaint = MSGC_WIN | 0x1A,   // to the owner, before the image reaches the screen
};
static_assert(MSG_WinSetDimmed == 2310 && MSG_WinPrePaint == 2330);

class IBkImage : public IImage {
 public:
  bool ImgResize(const RECT* r = nullptr) { return AsBool(Msg(MSG_ImgResize, MpPtr(r))); }
  void ImgPaintRect(const RECT* r = nullptr) { Msg(MSG_ImgPaintRect, MpPtr(r)); }
  void ImgPaint() { Msg(MSG_ImgPaint, 0); }
  IDraw* ImgSetDraw(IDraw* d) { return static_cast<IDraw*>(Msg(MSG_ImgSetDraw, MpPtr(d))); }
  DEVICE* ImgGetDevice() { return static_cast<DEVICE*>(Msg(MSG_ImgGetDevice, 0)); }
  DEVICE* ImgGetInfo() { return static_cast<DEVICE*>(Msg(MSG_ImgGetInfo, 0)); }
  void ImgSetLayered(bool on) { Msg(MSG_ImgSetLayered, MpBool(on)); }
};

// Factories: a new image with reference count 1, or null when the size is
// refused or memory runs out.
// Follows the record: its rectangle is the record's; pixels made by MSG_ImgResize.
TARNW_API IBkImage* MakeBkImage(const DEVICE* dev);
// A fixed width x height image for the owner rectangle rc; every pixel 0xFF000000.
TARNW_API IBkImage* MakeBkImage(uint32_t width, uint32_t height, const DEVICE* dev, const RECT* rc);
// A copy; pixels of a source without significant alpha become opaque.
TARNW_API IBkImage* MakeBkImage(IBkImage* source);
// An off-screen drawing at 96 dpi; every pixel 0. Its device context goes to *dcOut.
TARNW_API IBkImage* MakeMemDrawImage(uint32_t width, uint32_t height, uintptr_t* dcOut);
// The screen through the present interface, every pixel opaque; null without a screen.
TARNW_API IBkImage* MakeScreenCapture();

// The image cache (slot hImageMgr).
enum : MSGID {
  MSG_ImgMgrFind = MSGC_IMGMGR | 0x01,     // wide name; the cached image, no reference added
  MSG_ImgMgrGet = MSGC_IMGMGR | 0x02,      // wide path; the image with a reference for the caller
  MSG_ImgMgrPut = MSGC_IMGMGR | 0x03,      // MSGS_ImgMgrPut*
  MSG_ImgMgrRelease = MSGC_IMGMGR | 0x04,  // IImage*: gives back the caller's reference
};
static_assert(MSG_ImgMgrFind == 28417 && MSG_ImgMgrRelease == 28420);

struct MSGS_ImgMgrPut {
  const char16_t* name;
  IImage* image;
};
static_assert(sizeof(MSGS_ImgMgrPut) == 16 && offsetof(MSGS_ImgMgrPut, image) == 8);

// Makes the image cache and registers it in slot hImageMgr; null when memory ran out.
TARNW_API IMObject* MakeImageMgr();
