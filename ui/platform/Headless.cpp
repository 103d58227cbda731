// The headless back end. Windows are records in memory; the stacking list is
// the one truth about their order: topmost windows above the others, and an
// owned window above its owner.
#include <algorithm>
#include <atomic>
#include <map>
#include <set>

#include "platform/ClickMakerImpl.h"
#include "platform/EventQueueImpl.h"
#include "platform/FdWatchImpl.h"
#include "platform/MemClipboardImpl.h"
#include "platform/StackListImpl.h"
#include "platform/TimerListImpl.h"
#include "tarnc/PlatThreads.h"
#include "tarnw/PlatformHeadless.h"

namespace wplat {

namespace {

// One window's record. The surface holds sw * sh pixels, and ResizeSurface keeps these three in
// step with desc.rect; Present and CaptureScreen index by sw and rely on that.
struct HWin {
  WinDesc desc;
  uint32_t flags = 0;
  bool visible = false;
  bool minimized = false;
  uint8_t opacity = 255;
  std::vector<uint32_t> surface;  // top row first, client size
  int32_t sw = 0, sh = 0;
};

constexpr CursorId kFirstImageCursor = 1000;

// The program's calls change the records and post what follows from them to m_queue; the test's
// Inject calls first update the pointer, button and key state and then post the events a user
// would have caused. Nothing is delivered at once: WaitEvent hands events out one at a time. Time
// is m_now, which moves in AdvanceClock alone, so timers and double clicks depend on the test and
// not on the machine's speed.
class HeadlessPlatform final : public IHeadlessPlatform {
 public:
  HeadlessPlatform() {
    Monitor m;
    m.area = Rect{0, 0, 1920, 1080};
    m.work = Rect{0, 0, 1920, 1040};
    m.primary = 1;
    m_monitors.push_back(m);
  }

  const char* Name() const override { return "headless"; }

  // Ids count up and are not reused, which ClickMaker needs to tell a window older than a closed
  // one from a newer one. An owner that does not exist is taken as none, before the kind's flags
  // are worked out from it.
  WinId CreateWin(const WinDesc& desc) override {
    const WinId id = m_nextWin++;
    HWin w;
    w.desc = desc;
    if (desc.owner && !m_wins.count(desc.owner)) w.desc.owner = 0;
    w.flags = KindFlags(desc.kind, w.desc.owner != 0) | desc.flags;
    ResizeSurface(&w);
    m_stack.Add(id, w.desc.owner, w.flags & kWinFlagTopmost);
    m_wins.emplace(id, std::move(w));
    return id;
  }

  void DestroyWin(WinId win) override {
    if (!m_wins.count(win)) return;
    // Told before the record goes, so that a click which closed the window can swallow the press
    // that follows it on the window below.
    m_clicks.OnWindowGone(win);
    // Owned windows go with their owner, as on the desktop.
    std::vector<WinId> owned;
    // The owned ids are collected first, because each nested DestroyWin erases from m_wins and
    // would upset a loop still running over it.
    for (auto& [id, w] : m_wins) {
      if (w.desc.owner == win) owned.push_back(id);
    }
    for (WinId o : owned) DestroyWin(o);
    m_wins.erase(win);
    m_stack.Remove(win);
    m_queue.RemoveWin(win);
    if (m_capture == win) m_capture = 0;
    if (m_hover == win) m_hover = 0;
    // Cleared directly and not through SetActive, which would post a kEvDeactivate for a window
    // whose events have just been removed.
    if (m_active == win) m_active = 0;
    if (m_dragWin == win) m_dragWin = 0;
    m_dropWins.erase(win);
  }

  bool Show(WinId win, bool activate) override {
    HWin* w = Find(win);
    if (!w) return false;
    const bool wasVisible = w->visible;
    w->visible = true;
    w->minimized = false;
    // Only a window that was hidden is raised and painted; showing a visible one again leaves its
    // place in the stack alone unless activate is set.
    if (!wasVisible) {
      m_stack.Raise(win);
      Event ev = Make(kEvPaint, win);
      ev.rect = Rect{0, 0, w->desc.rect.Width(), w->desc.rect.Height()};
      m_queue.Push(ev);
    }
    if (activate) Activate(win);
    return true;
  }

  bool Hide(WinId win) override {
    HWin* w = Find(win);
    if (!w) return false;
    w->visible = false;
    if (m_active == win) SetActive(0);
    if (m_hover == win) m_hover = 0;
    return true;
  }

  bool IsVisible(WinId win) override {
    HWin* w = Find(win);
    return w && w->visible;
  }

  // A change of size posts kEvSize with the whole new rectangle and a full repaint, even when the
  // position changed too; kEvMove comes only when the size stayed. From {0,0,100,50} to
  // {10,0,120,50} the width goes from 100 to 110, so one kEvSize is posted and no kEvMove. The
  // same rectangle again posts nothing, and a negative size is refused.
  bool SetRect(WinId win, const Rect& rect) override {
    HWin* w = Find(win);
    if (!w || rect.Width() < 0 || rect.Height() < 0) return false;
    const Rect old = w->desc.rect;
    w->desc.rect = rect;
    if (old.Width() != rect.Width() || old.Height() != rect.Height()) {
      ResizeSurface(w);
      Event ev = Make(kEvSize, win);
      ev.rect = rect;
      m_queue.Push(ev);
      Invalidate(win, nullptr);
    } else if (old.left != rect.left || old.top != rect.top) {
      Event ev = Make(kEvMove, win);
      ev.rect = rect;
      m_queue.Push(ev);
    }
    return true;
  }

  bool GetRect(WinId win, Rect* rect) override {
    HWin* w = Find(win);
    if (!w) return false;
    *rect = w->desc.rect;
    return true;
  }

  bool SetTitle(WinId win, const std::u16string& title) override {
    HWin* w = Find(win);
    if (!w) return false;
    w->desc.title = title;
    return true;
  }

  bool SetTopmost(WinId win, bool topmost) override {
    HWin* w = Find(win);
    if (!w) return false;
    // The flag and the stacking list change together: the record answers for the flags, but the
    // order itself lives in m_stack.
    w->flags = topmost ? (w->flags | kWinFlagTopmost) : (w->flags & ~kWinFlagTopmost);
    m_stack.SetTopmost(win, topmost);
    return true;
  }

  bool SetOpacity(WinId win, uint8_t alpha) override {
    HWin* w = Find(win);
    if (!w) return false;
    w->opacity = alpha;
    return true;
  }

  bool SetClickThrough(WinId win, bool through) override {
    HWin* w = Find(win);
    if (!w) return false;
    // MouseTarget and InjectDragMove read this flag, so the pointer falls through to the next
    // window below.
    w->flags = through ? (w->flags | kWinFlagClickThrough) : (w->flags & ~kWinFlagClickThrough);
    return true;
  }

  bool Minimize(WinId win) override {
    HWin* w = Find(win);
    if (!w) return false;
    // The window stays marked visible; hit tests and CaptureScreen check both marks.
    w->minimized = true;
    if (m_active == win) SetActive(0);
    return true;
  }

  uintptr_t UserData(WinId win) override {
    HWin* w = Find(win);
    return w ? w->desc.user : 0;
  }

  void ZOrder(std::vector<WinId>* wins) override { *wins = m_stack.Order(); }

  bool PlaceBelow(WinId win, WinId above) override { return m_stack.PlaceBelow(win, above); }

  // A hidden window and one flagged kWinFlagNoActivate are refused before the stack is touched, so
  // a refused call changes nothing. Otherwise the window is raised even when it is already the
  // active one.
  bool Activate(WinId win) override {
    HWin* w = Find(win);
    if (!w || !w->visible || (w->flags & kWinFlagNoActivate)) return false;
    m_stack.Raise(win);
    SetActive(win);
    return true;
  }

  WinId ActiveWin() override { return m_active; }

  bool Present(WinId win, const Pixels& px, int32_t x, int32_t y) override {
    HWin* w = Find(win);
    if (!w || !ValidPixels(px)) return false;
    // Clips the picture to the surface: with x = -2 and a width of 10 the loop runs from column 0
    // to 7 and reads source columns 2 to 9.
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + px.width, w->sw), y1 = std::min(y + px.height, w->sh);
    for (int32_t cy = y0; cy < y1; ++cy) {
      // The source rows lie bottom row first and the surface top row first, so the row is counted
      // from the end: for a picture 3 high at y = 0, surface row 0 reads source row 2.
      const uint8_t* row = px.bits + static_cast<size_t>(px.height - 1 - (cy - y)) * px.rowBytes;
      for (int32_t cx = x0; cx < x1; ++cx) {
        const uint8_t* p = row + 4 * static_cast<size_t>(cx - x);
        w->surface[static_cast<size_t>(cy) * w->sw + cx] =
            p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
      }
    }
    return true;
  }

  // The visible windows painted bottom to top over a black screen that
  // spans the monitors.
  bool CaptureScreen(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) override {
    Rect screen;
    for (const Monitor& m : m_monitors) screen = UnionRect(screen, m.area);
    // Without a monitor there is no screen, and the outputs are left untouched.
    if (screen.Empty()) return false;
    *width = screen.Width();
    *height = screen.Height();
    pixels->assign(static_cast<size_t>(*width) * *height, 0xFF000000u);
    const auto& order = m_stack.Order();
    // The stack lists the topmost window first, so going through it backwards lets the higher
    // windows overwrite the lower ones.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const HWin& w = m_wins.at(*it);
      if (!w.visible || w.minimized) continue;
      for (int32_t y = 0; y < w.sh; ++y) {
        // Monitors may lie left of or above the origin: with screen.top at -100, a window's first
        // row at top 20 lands in row 120 of the picture.
        const int32_t sy = w.desc.rect.top + y - screen.top;
        if (sy < 0 || sy >= *height) continue;
        for (int32_t x = 0; x < w.sw; ++x) {
          const int32_t sx = w.desc.rect.left + x - screen.left;
          if (sx >= 0 && sx < *width)
            (*pixels)[static_cast<size_t>(sy) * *width + sx] = w.surface[static_cast<size_t>(y) * w.sw + x];
        }
      }
    }
    return true;
  }

  // A null area means the whole window, in its own coordinates. Push joins the area with a paint
  // already waiting, so repeated calls end in one event.
  void Invalidate(WinId win, const Rect* area) override {
    HWin* w = Find(win);
    if (!w) return;
    Event ev = Make(kEvPaint, win);
    ev.rect = area ? *area : Rect{0, 0, w->desc.rect.Width(), w->desc.rect.Height()};
    m_queue.Push(ev);
  }

  bool SetCapture(WinId win) override {
    if (!Find(win)) return false;
    m_capture = win;
    return true;
  }
  void ReleaseCapture() override { m_capture = 0; }
  WinId CaptureWin() override { return m_capture; }

  bool PointerPos(int32_t* x, int32_t* y) override {
    *x = m_px;
    *y = m_py;
    return true;
  }

  // The pointer stands there; the move itself is no input of the user's.
  bool MovePointer(int32_t x, int32_t y) override {
    m_px = x;
    m_py = y;
    return true;
  }

  int32_t Monitors(Monitor* out, int32_t max) override {
    // A negative max skips the loop and is answered with 0.
    const int32_t n = std::min<int32_t>(max, static_cast<int32_t>(m_monitors.size()));
    for (int32_t i = 0; i < n; ++i) out[i] = m_monitors[i];
    return std::max(n, 0);
  }

  // Ids are the shape plus one, since 0 stands for failure; shape 0 thus has id 1, the value
  // m_cursor starts with.
  CursorId SystemCursor(int32_t shape) override {
    if (shape < 0 || shape >= kCursorShapeCount) return 0;
    return static_cast<CursorId>(shape) + 1;
  }

  CursorId ImageCursor(const Pixels& px, int32_t hotX, int32_t hotY) override {
    if (!ValidPixels(px)) return 0;
    if (hotX < 0 || hotY < 0 || hotX >= px.width || hotY >= px.height) return 0;
    const CursorId id = m_nextCursor++;
    m_imageCursors.insert(id);
    return id;
  }

  void FreeCursor(CursorId cursor) override {
    m_imageCursors.erase(cursor);
    // A cursor in use must not outlive its id, so the arrow takes its place.
    if (m_cursor == cursor) m_cursor = SystemCursor(kCursorArrow);
  }

  void SetCursor(CursorId cursor) override {
    // An image cursor that was freed is ignored and the current one stays; ids below
    // kFirstImageCursor are taken unchecked.
    if (cursor >= kFirstImageCursor && !m_imageCursors.count(cursor)) return;
    m_cursor = cursor;
  }

  // A combination held by another id is refused, so a key press matches one id at most. The same
  // id may register again, and the new keys replace its old ones.
  bool RegisterHotKey(int32_t id, uint32_t mods, uint32_t vk) override {
    for (auto& [other, key] : m_hotKeys) {
      if (other != id && key.mods == mods && key.vk == vk) return false;
    }
    m_hotKeys[id] = HotKey{mods, vk};
    return true;
  }

  void UnregisterHotKey(int32_t id) override { m_hotKeys.erase(id); }

  // The kept modifiers are valid from the moment WaitEvent hands out a key event until it is
  // called again. If a test injects Ctrl down, a key, and Ctrl up before the loop runs, the key's
  // handler still finds Ctrl held, though m_keys already has it up.
  bool KeyDown(uint32_t vk) override {
    // As on X11: the modifiers of the key being handled, not of the keys
    // injected since.
    if (m_keyModsValid && (vk == kVkShift || vk == kVkControl || vk == kVkMenu))
      return m_keyMods & (vk == kVkShift ? kModShift : vk == kVkControl ? kModCtrl : kModAlt);
    return vk < 256 && m_keys[vk];
  }

  IClipboard* Clipboard() override { return &m_clipboard; }

  bool EnableDrop(WinId win) override {
    if (!Find(win)) return false;
    m_dropWins.insert(win);
    return true;
  }
  IDataOffer* DragData() override { return m_dragData; }
  void DragAnswer(WinId win, uint32_t effect) override {
    m_answerWin = win;
    m_answer = effect;
  }

  bool SetTimer(int32_t id, uint32_t periodMs) override {
    m_timers.Set(id, periodMs, m_now);
    return true;
  }
  void KillTimer(int32_t id) override { m_timers.Kill(id); }
  uint32_t NowMs() override { return m_now; }

  // Takes what is queued first, then a pending wake, and polls only when there is neither; after
  // the poll it looks once more in the same order. A false return means nothing came. Clearing
  // m_keyModsValid first ends the handling of the key event before this one.
  bool WaitEvent(Event* ev, int32_t timeoutMs) override {
    m_keyModsValid = false;
    if (PopKeepingMods(ev)) return true;
    if (TakeWake(ev)) return true;
    // Only another thread's Wake or a watched descriptor can bring something
    // now: the clock stands still until the test moves it.
    pollfd wake{m_wakeEvent.Fd(), POLLIN, 0};
    m_watches.Poll(&wake, 1, timeoutMs, &m_queue, m_now);
    if (PopKeepingMods(ev)) return true;
    return TakeWake(ev);
  }
  // Key events carry the modifiers held after them.
  bool PopKeepingMods(Event* ev) {
    if (!m_queue.Pop(ev)) return false;
    if (ev->type == kEvKeyDown || ev->type == kEvKeyUp || ev->type == kEvChar) {
      m_keyMods = ev->mods;
      m_keyModsValid = true;
    }
    return true;
  }

  bool AddWatch(int32_t fd, int32_t id) override { return m_watches.Add(fd, id); }

  void RemoveWatch(int32_t id) override {
    m_watches.Remove(id);
    // An event already queued for the watch goes too, so none arrives for an id the program has
    // given up.
    m_queue.RemoveId(kEvReadable, id);
  }

  bool PeekEvent(uint32_t type, WinId win, Event* ev) override {
    if (m_queue.Peek(type, win, ev)) return true;
    // A wake is a flag and not a queued event, so it is answered here for a caller who asks for
    // wakes or for anything, with no window named. The flag stays set for WaitEvent to take.
    if ((type == kEvNone || type == kEvWake) && win == 0 && m_wakePending.load()) {
      if (ev) *ev = Make(kEvWake, 0);
      return true;
    }
    return false;
  }

  void Wake() override {
    // Called from other threads, so it touches only the atomic flag and the wake event, not the
    // queue. Several calls before the loop takes the wake signal once and give one kEvWake.
    if (!m_wakePending.exchange(true)) m_wakeEvent.Signal();
  }

  void PostQuit(int32_t code) override {
    Event ev = Make(kEvQuit, 0);
    // The exit code travels in id; the quit waits its turn behind the events already queued.
    ev.id = code;
    m_queue.Push(ev);
  }

  void SetDoubleClick(uint32_t timeMs, int32_t distance) override { m_clicks.Set(timeMs, distance); }

  // The test's side.
  void SetMonitors(const std::vector<Monitor>& monitors) override { m_monitors = monitors; }

  void AdvanceClock(uint32_t ms) override {
    m_now += ms;
    m_timers.Fire(m_now, &m_queue);
  }

  // Moving from window A to window B posts kEvMouseLeave to A and then kEvMouseMove to B. While
  // the mouse is captured the moves go to the capturing window and m_hover is frozen, so the
  // window left behind gets its leave with the first move after the capture ends.
  void InjectMove(int32_t sx, int32_t sy) override {
    m_px = sx;
    m_py = sy;
    m_clicks.OnPointer(sx, sy);
    const WinId target = MouseTarget();
    if (m_hover && m_hover != target && !m_capture) m_queue.Push(Make(kEvMouseLeave, m_hover));
    if (!m_capture) m_hover = target;
    if (target) m_queue.Push(MouseEvent(kEvMouseMove, target));
  }

  void InjectButton(int32_t button, bool down) override {
    const uint32_t mask = ButtonBit(button);
    const uint32_t vk = ButtonVk(button);
    if (!mask) return;
    // The state changes before the event is made: a press carries its own button in buttons, a
    // release no longer does.
    m_buttons = down ? (m_buttons | mask) : (m_buttons & ~mask);
    m_keys[vk] = down;
    const WinId target = MouseTarget();
    if (!target) return;
    // Activation comes first, so kEvActivate is queued ahead of the press. A window that refuses
    // activation still gets the press.
    if (down && target != m_active) Activate(target);
    Event ev = MouseEvent(down ? kEvButtonDown : kEvButtonUp, target);
    ev.button = button;
    // May turn the event into a double click, or into kEvNone when it belongs to a click that
    // closed its window.
    if (down) m_clicks.OnPress(&ev);
    if (ev.type == kEvNone || (!down && m_clicks.DropRelease(button))) return;
    m_queue.Push(ev);
  }

  void InjectWheel(int32_t delta) override {
    const WinId target = MouseTarget();
    if (!target) return;
    Event ev = MouseEvent(kEvWheel, target);
    ev.delta = delta;
    m_queue.Push(ev);
  }

  void InjectKey(uint32_t vk, bool down) override {
    // Keeps vk inside the 256 entries of m_keys.
    if (vk == 0 || vk > 0xFF) return;
    SetKey(vk, down);
    if (down) m_clicks.OnKey();
    // Read after SetKey, so the press of Ctrl already carries kModCtrl and its release does not.
    const uint32_t mods = Mods();
    if (down) {
      // A hot key needs exactly its modifiers: one set for Ctrl does not fire with Ctrl and Shift.
      // It is posted without a window, works with no window active, and takes the place of the
      // key-down event; the release still goes to the active window as kEvKeyUp.
      for (auto& [id, key] : m_hotKeys) {
        if (key.vk == vk && key.mods == mods) {
          Event ev = Make(kEvHotKey, 0);
          ev.id = id;
          ev.vk = vk;
          ev.mods = mods;
          m_queue.Push(ev);
          return;
        }
      }
    }
    if (!m_active) return;
    Event ev = Make(down ? kEvKeyDown : kEvKeyUp, m_active);
    ev.vk = vk;
    ev.code = down ? FrameworkKeyCode(vk) : 0;
    ev.mods = mods;
    m_queue.Push(ev);
  }

  void InjectText(const std::u16string& text) override {
    m_clicks.OnKey();
    if (!m_active) return;
    // One event per UTF-16 unit, so a character outside the basic plane arrives as two.
    for (char16_t c : text) {
      Event ev = Make(kEvChar, m_active);
      ev.code = c;
      ev.mods = Mods();
      m_queue.Push(ev);
    }
  }

  void InjectClose(WinId win) override {
    // Only asks: the window stays until the program destroys it.
    if (Find(win)) m_queue.Push(Make(kEvClose, win));
  }

  // Plays a window destroyed from outside. The record is hidden but kept, because DestroyWin would
  // also remove the kEvDestroyed posted here; the program's own DestroyWin clears it away.
  void InjectDestroyed(WinId win) override {
    HWin* w = Find(win);
    if (!w) return;
    w->visible = false;
    if (m_active == win) SetActive(0);
    m_queue.Push(Make(kEvDestroyed, win));
  }

  void InjectDragMove(int32_t sx, int32_t sy, IDataOffer* data, uint32_t allowed) override {
    m_px = sx;
    m_py = sy;
    m_dragData = data;
    m_dragAllowed = allowed;
    WinId target = 0;
    for (WinId id : m_stack.Order()) {
      const HWin& w = m_wins.at(id);
      if (w.visible && !w.minimized && !(w.flags & kWinFlagClickThrough) && w.desc.rect.Contains(sx, sy)) {
        // The topmost window under the pointer decides alone: if it does not take drops, there is
        // no target, even when a window beneath it would.
        target = m_dropWins.count(id) ? id : 0;
        break;
      }
    }
    // The first move over a window is its enter and later ones are overs: two moves on A and one
    // on B give enter A, over A, leave A, enter B.
    if (target != m_dragWin) {
      if (m_dragWin) m_queue.Push(DragEvent(kEvDragLeave, m_dragWin));
      m_dragWin = target;
      if (target) m_queue.Push(DragEvent(kEvDragEnter, target));
    } else if (target) {
      m_queue.Push(DragEvent(kEvDragOver, target));
    }
  }

  void InjectDragLeave() override {
    if (m_dragWin) m_queue.Push(DragEvent(kEvDragLeave, m_dragWin));
    m_dragWin = 0;
  }

  void InjectDrop() override {
    // The data pointer stays set, because the handler asks for DragData only when the event is
    // taken from the queue, after this call has returned. The object must live until then.
    if (m_dragWin) m_queue.Push(DragEvent(kEvDrop, m_dragWin));
    m_dragWin = 0;
  }

  uint32_t LastDragAnswer(WinId* win) override {
    if (win) *win = m_answerWin;
    return m_answer;
  }

  bool Surface(WinId win, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) override {
    HWin* w = Find(win);
    if (!w) return false;
    *pixels = w->surface;
    *width = w->sw;
    *height = w->sh;
    return true;
  }

  uint8_t Opacity(WinId win) override {
    HWin* w = Find(win);
    return w ? w->opacity : 0;
  }

  CursorId CurrentCursor() override { return m_cursor; }

  bool IsMinimized(WinId win) override {
    HWin* w = Find(win);
    return w && w->minimized;
  }

 private:
  struct HotKey {
    uint32_t mods;
    uint32_t vk;
  };

  HWin* Find(WinId win) {
    auto it = m_wins.find(win);
    return it == m_wins.end() ? nullptr : &it->second;
  }

  // Keeps the overlap from the top left corner and fills the rest with opaque black: from 4 x 2 to
  // 3 x 3, three pixels of both old rows stay and the third row is black. Negative sizes count as
  // 0.
  static void ResizeSurface(HWin* w) {
    const int32_t nw = std::max(w->desc.rect.Width(), 0), nh = std::max(w->desc.rect.Height(), 0);
    std::vector<uint32_t> next(static_cast<size_t>(nw) * nh, 0xFF000000u);
    for (int32_t y = 0; y < std::min(nh, w->sh); ++y) {
      for (int32_t x = 0; x < std::min(nw, w->sw); ++x) {
        next[static_cast<size_t>(y) * nw + x] = w->surface[static_cast<size_t>(y) * w->sw + x];
      }
    }
    w->surface.swap(next);
    w->sw = nw;
    w->sh = nh;
  }

  // Stamps the state of this moment, so callers must update clock, buttons and keys before they
  // make the event.
  Event Make(uint32_t type, WinId win) const {
    Event ev;
    ev.type = type;
    ev.win = win;
    ev.time = m_now;
    ev.buttons = m_buttons;
    ev.mods = Mods();
    return ev;
  }

  // The window must exist, as at() throws otherwise; DestroyWin clears the capture and drag window
  // for this reason. Under capture the window's own coordinates may be negative: left 100 and
  // pointer 90 give x = -10.
  Event MouseEvent(uint32_t type, WinId win) {
    Event ev = Make(type, win);
    const Rect& r = m_wins.at(win).desc.rect;
    ev.screenX = m_px;
    ev.screenY = m_py;
    ev.x = m_px - r.left;
    ev.y = m_py - r.top;
    return ev;
  }

  Event DragEvent(uint32_t type, WinId win) {
    Event ev = MouseEvent(type, win);
    ev.id = static_cast<int32_t>(m_dragAllowed);
    return ev;
  }

  uint32_t Mods() const {
    return (m_keys[kVkShift] ? kModShift : 0u) | (m_keys[kVkControl] ? kModCtrl : 0u) |
           (m_keys[kVkMenu] ? kModAlt : 0u);
  }

  // The side-specific keys also move the shared one, as a keyboard does.
  void SetKey(uint32_t vk, bool down) {
    m_keys[vk] = down;
    const uint32_t pairs[][3] = {{kVkShift, kVkLShift, kVkRShift},
                                 {kVkControl, kVkLControl, kVkRControl},
                                 {kVkMenu, kVkLMenu, kVkRMenu}};
    for (const auto& p : pairs) {
      // With both Shift keys down, letting go of the left one leaves the shared key down, since
      // the right one still holds it.
      if (vk == p[1] || vk == p[2]) m_keys[p[0]] = m_keys[p[1]] || m_keys[p[2]];
      if (vk == p[0]) m_keys[p[1]] = down;  // a bare Shift is the left one
    }
  }

  // 0 marks an unknown button. ButtonVk has no such answer and falls back to the right button, so
  // InjectButton tests this mask before it uses the key.
  static uint32_t ButtonBit(int32_t button) {
    return button == kButtonLeft     ? kMaskLeft
           : button == kButtonMiddle ? kMaskMiddle
           : button == kButtonRight  ? kMaskRight
                                     : 0u;
  }
  static uint32_t ButtonVk(int32_t button) {
    return button == kButtonLeft ? kVkLButton : button == kButtonMiddle ? kVkMButton : kVkRButton;
  }

  // Capture overrides position. Otherwise the first hit from the top wins. The at() relies on
  // m_stack and m_wins holding the same windows, which CreateWin and DestroyWin keep so.
  WinId MouseTarget() {
    if (m_capture) return m_capture;
    for (WinId id : m_stack.Order()) {
      const HWin& w = m_wins.at(id);
      if (w.visible && !w.minimized && !(w.flags & kWinFlagClickThrough) && w.desc.rect.Contains(m_px, m_py))
        return id;
    }
    return 0;
  }

  // The old window's kEvDeactivate is queued before the new one's kEvActivate; 0 means no window
  // is active. Setting the same window again posts nothing.
  void SetActive(WinId win) {
    if (win == m_active) return;
    if (m_active) m_queue.Push(Make(kEvDeactivate, m_active));
    m_active = win;
    if (win) m_queue.Push(Make(kEvActivate, win));
  }

  bool TakeWake(Event* ev) {
    // The flag decides and the wake event only ends the poll. A Wake that falls between this line
    // and the Reset may lose its signal but not its flag, which WaitEvent checks before it polls
    // again.
    if (!m_wakePending.exchange(false)) return false;
    m_wakeEvent.Reset();
    *ev = Make(kEvWake, 0);
    return true;
  }

  // Map entries stay where they are when others come and go, so a pointer from Find holds until
  // that window itself is erased.
  std::map<WinId, HWin> m_wins;
  StackList m_stack;
  WinId m_nextWin = 1;
  // 0 in each of these means none; DestroyWin resets those that name the window.
  WinId m_active = 0, m_capture = 0, m_hover = 0;
  int32_t m_px = 0, m_py = 0;
  uint32_t m_buttons = 0;
  bool m_keys[256] = {};
  uint32_t m_keyMods = 0;  // of the key event taken last, while it is handled
  bool m_keyModsValid = false;
  std::vector<Monitor> m_monitors;
  std::map<int32_t, HotKey> m_hotKeys;
  std::set<CursorId> m_imageCursors;
  CursorId m_nextCursor = kFirstImageCursor;
  CursorId m_cursor = 1;
  uint32_t m_now = 1000;
  EventQueue m_queue;
  TimerList m_timers;
  FdWatch m_watches;
  ClickMaker m_clicks;
  MemClipboard m_clipboard;
  std::set<WinId> m_dropWins;
  WinId m_dragWin = 0, m_answerWin = 0;
  IDataOffer* m_dragData = nullptr;
  uint32_t m_dragAllowed = 0, m_answer = 0;
  std::atomic<bool> m_wakePending{false};
  vplat::WakeEvent m_wakeEvent;
};

}  // namespace

std::unique_ptr<IHeadlessPlatform> MakeHeadlessPlatform() { return std::make_unique<HeadlessPlatform>(); }

}  // namespace wplat
