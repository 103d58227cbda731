// The platform layer of the window framework: top-level windows, input, the
// event loop, monitors, cursors, hot keys and key state, behind one interface
// with an X11 back end and a headless back end that tests drive.
//
// Coordinates are screen pixels, y down; a window's rectangle is its client
// area. Rectangles are half-open (right and bottom excluded). All calls but
// Wake are made on the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarnw/Export.h"

namespace wplat {

using WinId = uint64_t;     // 0: no window
using CursorId = uint64_t;  // 0: the hidden cursor

// The window kinds of MakeWindow.
enum WinKind : int32_t {
  kWinDocument = 1,
  kWinPopup = 2,  // popup that does not take activation
  kWinTooltip = 3,
  kWinTopmostPopup = 4,
  kWinDropDown = 5,
  kWinDialog = 6,
  kWinDialogEmbedded = 7,
};

// Window behaviour; KindFlags gives what each kind has by default.
enum WinFlag : uint32_t {
  kWinFlagPopup = 1,          // not decorated or placed by the window manager
  kWinFlagNoActivate = 2,     // never takes activation or keyboard focus
  kWinFlagTopmost = 4,        // above every other window
  kWinFlagLayered = 8,        // per-pixel or constant alpha
  kWinFlagClickThrough = 16,  // the mouse passes through to what lies below
};

TARNW_API uint32_t KindFlags(int32_t kind, bool hasOwner);

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const Rect&) const = default;
};

struct WinDesc {
  int32_t kind = kWinDocument;
  Rect rect;           // client area on the screen
  WinId owner = 0;     // the window this one belongs to (stays above it)
  uint32_t flags = 0;  // added to KindFlags(kind, owner != 0)
  std::u16string title;
  uintptr_t user = 0;  // the framework's pointer, answered by UserData
};

// A block of 32-bit pixels, bytes blue, green, red, alpha, bottom row first.
struct Pixels {
  const uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;  // at least 4 * width
};

// A block with pixels, a positive size and rows that hold them.
TARNW_API bool ValidPixels(const Pixels& pixels);

struct Monitor {
  Rect area;
  Rect work;  // the area less panels and docks
  uint8_t primary = 0;
};

// Windows' virtual-key codes: hot keys and key state name keys by them.
enum VirtualKey : uint32_t {
  kVkLButton = 0x01,
  kVkRButton = 0x02,
  kVkMButton = 0x04,
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,
  kVkPause = 0x13,
  kVkCapital = 0x14,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkSelect = 0x29,
  kVkPrint = 0x2A,
  kVkExecute = 0x2B,
  kVkSnapshot = 0x2C,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVkHelp = 0x2F,
  kVk0 = 0x30,
  kVkA = 0x41,  // '0'..'9', 'A'..'Z'
  kVkLWin = 0x5B,
  kVkRWin = 0x5C,
  kVkApps = 0x5D,
  kVkNumpad0 = 0x60,
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSeparator = 0x6C,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,
  kVkF24 = 0x87,
  kVkNumLock = 0x90,
  kVkScroll = 0x91,
  kVkLShift = 0xA0,
  kVkRShift = 0xA1,
  kVkLControl = 0xA2,
  kVkRControl = 0xA3,
  kVkLMenu = 0xA4,
  kVkRMenu = 0xA5,
  kVkOem1 = 0xBA,
  kVkOemPlus = 0xBB,
  kVkOemComma = 0xBC,
  kVkOemMinus = 0xBD,
  kVkOemPeriod = 0xBE,
  kVkOem2 = 0xBF,
  kVkOem3 = 0xC0,
  kVkOem4 = 0xDB,
  kVkOem5 = 0xDC,
  kVkOem6 = 0xDD,
  kVkOem7 = 0xDE,
};

// Hot-key modifiers, as the window manager's hot-key ids carry them.
enum KeyMod : uint32_t { kModAlt = 1, kModCtrl = 2, kModShift = 4 };

// The framework's key code for a key press (arrows, Home, F1 ...), 0 for keys
// that give none on key-down (their characters arrive as kEvChar).
TARNW_API uint32_t FrameworkKeyCode(uint32_t vk);

enum EventType : uint32_t {
  kEvNone = 0,
  kEvMouseMove,   // x, y, screen, buttons
  kEvButtonDown,  // button
  kEvButtonUp,
  kEvDoubleClick,  // the second press of a double click, in place of kEvButtonDown
  kEvWheel,        // delta in units of 120, positive away from the user
  kEvMouseLeave,
  kEvKeyDown,  // vk, code = FrameworkKeyCode(vk), mods
  kEvKeyUp,
  kEvChar,   // code = one UTF-16 unit (a pair arrives as two events)
  kEvPaint,  // rect = the area to repaint, client coordinates
  kEvSize,   // rect = the new client rectangle on the screen
  kEvMove,
  kEvActivate,
  kEvDeactivate,
  kEvClose,     // the user asked to close the window
  kEvHotKey,    // id
  kEvTimer,     // id
  kEvWake,      // Wake was called: drain the main queue
  kEvQuit,      // id = exit code, or kQuitDisplayLost
  kEvReadable,  // id = the watch whose descriptor can be read
  // Drag and drop onto a window that took drops (EnableDrop): x, y, screen,
  // mods, id = the DropEffect bits the source allows. DragData is valid from
  // the enter to the end of the drop's handling; each enter, over and drop
  // is answered with DragAnswer.
  kEvDragEnter,
  kEvDragOver,
  kEvDragLeave,
  kEvDrop,
  kEvDestroyed,  // another program destroyed the window: it is gone
};

// The id of the kEvQuit a back end posts once its display connection is
// gone: nothing more can be shown, and the program ends by its quit path.
constexpr int32_t kQuitDisplayLost = -100;

enum DropEffect : uint32_t { kDropNone = 0, kDropCopy = 1, kDropMove = 2, kDropLink = 4 };

enum MouseButton : int32_t { kButtonLeft = 1, kButtonMiddle = 2, kButtonRight = 3 };
enum ButtonMask : uint32_t { kMaskLeft = 1, kMaskMiddle = 2, kMaskRight = 4 };

struct Event {
  uint32_t type = kEvNone;
  WinId win = 0;
  int32_t x = 0, y = 0;              // client coordinates of win
  int32_t screenX = 0, screenY = 0;  // the same point on the screen
  int32_t button = 0;
  uint32_t buttons = 0;  // ButtonMask held, after this event
  int32_t delta = 0;
  uint32_t vk = 0;
  uint32_t code = 0;
  uint32_t mods = 0;  // KeyMod held
  int32_t id = 0;
  uint32_t time = 0;  // milliseconds, wrapping
  Rect rect;
};

// System cursor shapes of the cursor table.
enum SysCursor : int32_t {
  kCursorArrow = 0,
  kCursorIBeam,
  kCursorWait,
  kCursorSizeNS,
  kCursorSizeWE,
  kCursorSizeNWSE,
  kCursorSizeNESW,
  kCursorSizeAll,
  kCursorHand,
  kCursorNo,
  kCursorHelp,
  kCursorShapeCount
};

// Data offered by MIME type ("text/plain;charset=utf-8"): what the clipboard
// holds, or what a drag brings. One interface serves both.
class IDataOffer {
 public:
  virtual ~IDataOffer() = default;
  virtual bool GetItem(const std::string& type, std::vector<uint8_t>* data) = 0;
  virtual std::vector<std::string> Types() = 0;
};

// The clipboard of the back end.
class IClipboard : public IDataOffer {
 public:
  struct Item {
    std::string type;
    std::vector<uint8_t> data;
  };
  // Replaces what the clipboard holds; false when the items are refused
  // (an empty or repeated type) or the clipboard could not be taken.
  virtual bool SetItems(std::vector<Item> items) = 0;
};

class TARNW_API IPlatform {
 public:
  virtual ~IPlatform() = default;
  virtual const char* Name() const = 0;  // "x11" or "headless"

  // Windows. A new window is hidden; Show maps it on top of its layer.
  virtual WinId CreateWin(const WinDesc& desc) = 0;
  virtual void DestroyWin(WinId win) = 0;
  virtual bool Show(WinId win, bool activate) = 0;
  virtual bool Hide(WinId win) = 0;
  virtual bool IsVisible(WinId win) = 0;
  virtual bool SetRect(WinId win, const Rect& rect) = 0;
  virtual bool GetRect(WinId win, Rect* rect) = 0;
  virtual bool SetTitle(WinId win, const std::u16string& title) = 0;
  virtual bool SetTopmost(WinId win, bool topmost) = 0;
  virtual bool SetOpacity(WinId win, uint8_t alpha) = 0;  // 255: opaque
  virtual bool SetClickThrough(WinId win, bool through) = 0;
  virtual bool Minimize(WinId win) = 0;
  virtual uintptr_t UserData(WinId win) = 0;

  // Stacking: our top-level windows, topmost first, hidden ones included.
  virtual void ZOrder(std::vector<WinId>* wins) = 0;
  // Puts win directly below `above`; above = 0 puts it on top.
  virtual bool PlaceBelow(WinId win, WinId above) = 0;
  virtual bool Activate(WinId win) = 0;
  virtual WinId ActiveWin() = 0;

  // Copies pixels to the window with the block's top-left pixel at (x, y) of
  // the client area; what falls outside the client area is left out. The
  // block's alpha is the window's per-pixel alpha where the window has one.
  virtual bool Present(WinId win, const Pixels& pixels, int32_t x, int32_t y) = 0;
  // The whole screen, top row first, one 0xAARRGGBB word a pixel.
  virtual bool CaptureScreen(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) = 0;
  // Queues one kEvPaint for the area (null: the whole client area).
  virtual void Invalidate(WinId win, const Rect* area) = 0;

  // Mouse capture: every mouse event goes to win until released.
  virtual bool SetCapture(WinId win) = 0;
  virtual void ReleaseCapture() = 0;
  virtual WinId CaptureWin() = 0;
  virtual bool PointerPos(int32_t* x, int32_t* y) = 0;
  // Moves the mouse pointer to a point of the screen; false where it cannot.
  virtual bool MovePointer(int32_t x, int32_t y) {
    (void)x;
    (void)y;
    return false;
  }

  // Up to max monitors, the primary first; answers how many were written.
  virtual int32_t Monitors(Monitor* out, int32_t max) = 0;

  virtual CursorId SystemCursor(int32_t shape) = 0;
  // A cursor from a pixel block (alpha used), 0 on failure.
  virtual CursorId ImageCursor(const Pixels& pixels, int32_t hotX, int32_t hotY) = 0;
  virtual void FreeCursor(CursorId cursor) = 0;
  virtual void SetCursor(CursorId cursor) = 0;  // on every window of ours

  // System-wide hot keys: kEvHotKey with id while the program is not in front
  // too. False when the combination cannot be had.
  virtual bool RegisterHotKey(int32_t id, uint32_t mods, uint32_t vk) = 0;
  virtual void UnregisterHotKey(int32_t id) = 0;
  // The key (or mouse button, kVkLButton...) is down now.
  virtual bool KeyDown(uint32_t vk) = 0;

  virtual IClipboard* Clipboard() = 0;  // null when the back end has none

  // Drops: win takes drags from now on (the kEvDrag events); the data of the
  // drag under way, null when none; the answer to an enter or over (the
  // effect the drop would have, kDropNone refuses) or to a drop (the effect
  // done). Back ends without drag and drop refuse.
  virtual bool EnableDrop(WinId /*win*/) { return false; }
  virtual IDataOffer* DragData() { return nullptr; }
  virtual void DragAnswer(WinId /*win*/, uint32_t /*effect*/) {}

  // Timers post kEvTimer every periodMs until killed; one timer per id.
  virtual bool SetTimer(int32_t id, uint32_t periodMs) = 0;
  virtual void KillTimer(int32_t id) = 0;
  virtual uint32_t NowMs() = 0;

  // The loop. WaitEvent takes the next event, waiting up to timeoutMs (-1:
  // without limit); false when none came. Queued moves of one window with the
  // same buttons are merged into the newest, and paints of one window into one.
  virtual bool WaitEvent(Event* ev, int32_t timeoutMs) = 0;
  // Finds the first queued event of that type and window (0: any) without
  // taking it; also reads what the system has sent but not yet queued.
  virtual bool PeekEvent(uint32_t type, WinId win, Event* ev) = 0;
  // Any thread: one kEvWake reaches the loop (wakes that come before it is
  // taken coalesce).
  virtual void Wake() = 0;
  virtual void PostQuit(int32_t code) = 0;
  // The loop also waits on fd and posts kEvReadable with id while it can be
  // read (one event a round until it is read or the watch removed).
  virtual bool AddWatch(int32_t fd, int32_t id) = 0;
  virtual void RemoveWatch(int32_t id) = 0;

  virtual void SetDoubleClick(uint32_t timeMs, int32_t distance) = 0;
};

// Makes the platform's key state the system object's (its Shift, Ctrl, Alt
// and key-down messages); null stops that. The platform must outlive it.
TARNW_API void ShareKeyState(IPlatform* platform);

// Back ends (the headless one: PlatformHeadless.h). MakeX11Platform answers null (with the reason in *error)
// when the display cannot be opened; display null uses $DISPLAY.
TARNW_API std::unique_ptr<IPlatform> MakeX11Platform(const char* display, std::string* error);
// X11 when $DISPLAY is set, else headless; choice "x11" or "headless" forces one.
TARNW_API std::unique_ptr<IPlatform> MakePlatform(const char* choice, std::string* error);

}  // namespace wplat
