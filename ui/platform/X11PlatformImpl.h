// The X11 back end, through Xlib.
//
// Invariants:
// - One display connection, used on the user-interface thread only; other
//   threads reach the loop through the wake eventfd alone.
// - m_wins holds every window we made; the stacking list is our order of
//   them and is pushed to the server after every change.
// - Every X event is translated into the event queue before the loop hands
//   out the next event, so queued motion merges there.
// - A window's rectangle is its client area in root coordinates, updated from
//   ConfigureNotify.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ClickMakerImpl.h"
#include "platform/EventQueueImpl.h"
#include "platform/FdWatchImpl.h"
#include "platform/StackListImpl.h"
#include "platform/TimerListImpl.h"
#include "platform/TransferImpl.h"
#include "tarnc/PlatThreads.h"
#include "tarnw/Platform.h"
#include "tarnw/PlatformIcon.h"

namespace wplat {

class X11Selections;

struct X11Atoms {
  Atom wmProtocols, wmDeleteWindow, wmState;
  Atom netWmWindowType, typeNormal, typeDialog, typeTooltip, typePopupMenu, typeDropdownMenu;
  Atom netWmState, stateAbove, stateSkipTaskbar;
  Atom netWmWindowOpacity, netWorkarea, netCurrentDesktop, netActiveWindow, netWmName, utf8String, netWmPid;
  Atom netWmIcon;
};

class X11Platform final : public IPlatform, public IWindowIcons {
 public:
  X11Platform();
  ~X11Platform() override;
  // Opens the display; false with the reason when it cannot.
  bool Open(const char* display, std::string* error);

  const char* Name() const override { return "x11"; }
  WinId CreateWin(const WinDesc& desc) override;
  void DestroyWin(WinId win) override;
  bool Show(WinId win, bool activate) override;
  bool Hide(WinId win) override;
  bool IsVisible(WinId win) override;
  bool SetRect(WinId win, const Rect& rect) override;
  bool GetRect(WinId win, Rect* rect) override;
  bool SetTitle(WinId win, const std::u16string& title) override;
  bool SetIcon(WinId win, const Pixels& pixels) override;
  bool SetTopmost(WinId win, bool topmost) override;
  bool SetOpacity(WinId win, uint8_t alpha) override;
  bool SetClickThrough(WinId win, bool through) override;
  bool Minimize(WinId win) override;
  uintptr_t UserData(WinId win) override;
  void ZOrder(std::vector<WinId>* wins) override;
  bool PlaceBelow(WinId win, WinId above) override;
  bool Activate(WinId win) override;
  WinId ActiveWin() override { return m_active; }
  bool Present(WinId win, const Pixels& pixels, int32_t x, int32_t y) override;
  bool CaptureScreen(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) override;
  void Invalidate(WinId win, const Rect* area) override;
  bool SetCapture(WinId win) override;
  void ReleaseCapture() override;
  WinId CaptureWin() override { return m_capture; }
  bool PointerPos(int32_t* x, int32_t* y) override;
  bool MovePointer(int32_t x, int32_t y) override;
  int32_t Monitors(Monitor* out, int32_t max) override;
  CursorId SystemCursor(int32_t shape) override;
  CursorId ImageCursor(const Pixels& pixels, int32_t hotX, int32_t hotY) override;
  void FreeCursor(CursorId cursor) override;
  void SetCursor(CursorId cursor) override;
  bool RegisterHotKey(int32_t id, uint32_t mods, uint32_t vk) override;
  void UnregisterHotKey(int32_t id) override;
  bool KeyDown(uint32_t vk) override;
  IClipboard* Clipboard() override;
  bool EnableDrop(WinId win) override;
  IDataOffer* DragData() override;
  void DragAnswer(WinId win, uint32_t effect) override;
  bool SetTimer(int32_t id, uint32_t periodMs) override;
  void KillTimer(int32_t id) override;
  uint32_t NowMs() override;
  bool WaitEvent(Event* ev, int32_t timeoutMs) override;
  bool PeekEvent(uint32_t type, WinId win, Event* ev) override;
  void Wake() override;
  void PostQuit(int32_t code) override;
  bool AddWatch(int32_t fd, int32_t id) override;
  void RemoveWatch(int32_t id) override;
  void SetDoubleClick(uint32_t timeMs, int32_t distance) override { m_clicks.Set(timeMs, distance); }

  // For the benchmark and tests: present through XPutImage even where XShm
  // works.
  void UseShm(bool use) { m_useShm = use && m_shmAvailable; }
  bool ShmActive() const { return m_useShm; }
  Display* Dpy() const { return m_dpy; }
  // Xlib's exit handler after an I/O error: marks the connection lost and
  // returns, so that the program ends by its own path.
  static void OnConnectionLost(Display* dpy, void* self);
  // For tests: the X window of one of ours, 0 when none.
  Window XidOf(WinId win) {
    XWin* w = Find(win);
    return w ? w->xid : 0;
  }

  // Waits up to timeoutMs for an X event that match takes (stored in *out);
  // every other event meanwhile is handled as the loop would. With pump, the
  // outermost wait also runs the transfer pump, so the framework dispatches
  // what is queued (paints, input, posted work); waits begun from inside it
  // only queue. An event taken by an outer wait is kept for it.
  bool WaitForX(const std::function<bool(const XEvent&)>& match, int32_t timeoutMs, XEvent* out,
                bool pump = false);
  // Whether the transfer pump is running: what it dispatches must not start
  // another transfer.
  bool InTransferPump() const { return m_pumping; }
  void SetTransferPump(void (*pump)()) { m_pump = pump; }
  void SetTransferLimits(const TransferLimits& limits);

 private:
  friend class X11Selections;
  struct Image {
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool isShm = false;
    bool pending = false;  // the server may still be reading the segment
  };
  struct XWin {
    Window xid = 0;
    WinDesc desc;
    uint32_t flags = 0;
    bool mapped = false;
    bool visible = false;
    bool argb = false;
    bool activateOnMap = false;
    bool gone = false;  // destroyed by another program: no request names it again
    XIC ic = nullptr;
    Image img;
  };
  struct HotKey {
    uint32_t mods;
    uint32_t vk;
    unsigned keycode;
    unsigned mask;
  };

  XWin* Find(WinId win);
  WinId FromXid(Window xid) const;
  void SetWindowType(const XWin& w);
  void SetStateAbove(XWin& w, bool above);
  void PushStacking();
  void SetActive(WinId win);
  Event Make(uint32_t type, WinId win, uint32_t time) const;

  // X11Events.cpp
  void DrainX();
  void Translate(XEvent& xe);
  void OnButton(const XButtonEvent& be, bool press);
  void OnMotion(const XMotionEvent& me);
  void OnKey(XKeyEvent& ke, bool press);
  void OnConfigure(const XConfigureEvent& ce);
  bool TakeWake(Event* ev);

  // X11Present.cpp
  bool EnsureImage(XWin& w, int32_t width, int32_t height);
  void FreeImage(Image& img);

  // X11Input.cpp
  unsigned ModMask(uint32_t mods) const;
  uint32_t ModsFromState(unsigned state) const;
  bool GrabHotKey(const HotKey& key, bool grab);
  Cursor XCursorOf(CursorId cursor) const;
  void FindLockMasks();

  Display* m_dpy = nullptr;
  int m_screen = 0;
  Window m_root = 0;
  Visual* m_visual = nullptr;
  int m_depth = 0;
  Visual* m_argbVisual = nullptr;  // where a compositor runs
  Colormap m_argbColormap = 0;
  GC m_gc = nullptr;
  GC m_argbGc = nullptr;
  X11Atoms m_atoms{};
  XIM m_im = nullptr;
  bool m_shmAvailable = false;
  bool m_useShm = false;
  bool m_haveRandr = false;
  unsigned m_numLockMask = 0;

  std::map<WinId, XWin> m_wins;
  std::map<Window, WinId> m_byXid;
  StackList m_stack;
  WinId m_nextWin = 1;
  WinId m_active = 0, m_capture = 0;
  uint32_t m_buttons = 0;
  std::map<int32_t, HotKey> m_hotKeys;
  std::map<CursorId, Cursor> m_cursors;  // image cursors
  Cursor m_systemCursors[kCursorShapeCount] = {};
  Cursor m_hiddenCursor = 0;
  CursorId m_nextCursor = 1000;
  CursorId m_cursor = 0;
  bool m_cursorSet = false;
  // The modifiers held when the input event taken last was made, while it
  // is handled: Shift, Ctrl and Alt are asked of the input being handled,
  // not of the keyboard now, which on a busy machine may have moved on
  // (Ctrl+E read after Ctrl was let go is no Ctrl+E).
  uint32_t m_inputMods = 0;
  bool m_inputModsValid = false;
  void TakeInputMods(const Event& ev);

  EventQueue m_queue;
  TimerList m_timers;
  FdWatch m_watches;
  ClickMaker m_clicks;
  std::atomic<bool> m_wakePending{false};
  // Set by Xlib's I/O-error exit handler: the connection is gone, and no
  // event is read from it again.
  std::atomic<bool> m_lost{false};
  bool m_lostPosted = false;
  vplat::WakeEvent m_wakeEvent;
  std::unique_ptr<X11Selections> m_sel;  // the clipboard and drops
  struct XWait {
    const std::function<bool(const XEvent&)>* match;
    XEvent* out;
    bool hit = false;
  };
  std::vector<XWait*> m_waits;  // innermost last
  void (*m_pump)() = nullptr;
  bool m_pumping = false;
};

// Errors of requests that may fail (a taken hot key, a missing window) are
// counted here instead of ending the program. Read after XSync.
struct X11ErrorTrap {
  explicit X11ErrorTrap(Display* dpy);
  ~X11ErrorTrap();
  // Syncs and answers whether an error came since the trap was set.
  bool Failed();

 private:
  Display* m_dpy;
  unsigned long m_before;
};

}  // namespace wplat
