// The X11 back end's loop: poll on the connection and the wake eventfd, and
// the translation of X events into framework events.
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/KeyTableImpl.h"
#include "platform/X11ClipboardImpl.h"
#include "platform/X11PlatformImpl.h"
#include "tarnc/Utf.h"

namespace wplat {

namespace {

uint32_t ButtonsFromState(unsigned state) {
  return ((state & Button1Mask) ? kMaskLeft : 0u) | ((state & Button2Mask) ? kMaskMiddle : 0u) |
         ((state & Button3Mask) ? kMaskRight : 0u);
}

// Where a pointer event happened, in the window and on the screen: the
// fields every X pointer event (motion, button, crossing) carries alike.
template <class PointerEvent>
void PlaceAt(Event* ev, const PointerEvent& pe) {
  ev->x = pe.x;
  ev->y = pe.y;
  ev->screenX = pe.x_root;
  ev->screenY = pe.y_root;
}

void AppendUtf16(uint32_t c, std::u16string* out) {
  if (c >= 0x10000) {
    c -= 0x10000;
    *out += static_cast<char16_t>(0xD800 + (c >> 10));
    *out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    *out += static_cast<char16_t>(c);
  }
}

}  // namespace

bool X11Platform::WaitEvent(Event* ev, int32_t timeoutMs) {
  const uint32_t start = NowMs();
  // Asking for the next event ends the handling of the one before.
  m_inputModsValid = false;
  for (;;) {
    DrainX();
    if (m_lost.load() && !m_lostPosted) {
      m_lostPosted = true;
      PostQuit(kQuitDisplayLost);
    }
    m_timers.Fire(NowMs(), &m_queue);
    // While a transfer waits for another program, what the user does waits
    // too: the handling that asked for the transfer has not ended, and a
    // click or a key handled now would meet the state before it (a command
    // not yet started, a window about to go). It comes, in its order, once
    // the transfer is over.
    if (m_pumping ? m_queue.PopPastInput(ev) : m_queue.Pop(ev)) {
      TakeInputMods(*ev);
      return true;
    }
    if (TakeWake(ev)) return true;
    int32_t wait = -1;
    if (timeoutMs >= 0) {
      const int32_t spent = static_cast<int32_t>(NowMs() - start);
      if (spent >= timeoutMs) return false;
      wait = timeoutMs - spent;
    }
    const int32_t due = m_timers.NextDue(NowMs());
    if (due >= 0 && (wait < 0 || due < wait)) wait = due;
    const bool lost = m_lost.load();
    if (!lost) XFlush(m_dpy);
    // A lost connection is polled no more: it would report its hang-up
    // at once, for ever.
    pollfd fds[2] = {{lost ? -1 : ConnectionNumber(m_dpy), POLLIN, 0}, {m_wakeEvent.Fd(), POLLIN, 0}};
    if (!m_lost.load() && XPending(m_dpy)) continue;
    if (m_watches.Poll(fds, 2, wait, &m_queue, NowMs()) < 0 && errno != EINTR) return false;
    if (!lost && (fds[0].revents & (POLLHUP | POLLERR))) {
      // The server went away: nothing more will come; the loop ends the
      // program by its quit path.
      m_lost.store(true);
    }
  }
}

void X11Platform::TakeInputMods(const Event& ev) {
  switch (ev.type) {
    case kEvMouseMove:
    case kEvButtonDown:
    case kEvButtonUp:
    case kEvDoubleClick:
    case kEvWheel:
    case kEvKeyDown:
    case kEvKeyUp:
    case kEvChar:
      break;
    default:
      return;
  }
  uint32_t mods = ev.mods;
  // X reports the state before the event: a modifier's own press or
  // release changes it.
  if (ev.type == kEvKeyDown || ev.type == kEvKeyUp) {
    uint32_t own = 0;
    switch (ev.vk) {
      case kVkShift:
      case kVkLShift:
      case kVkRShift:
        own = kModShift;
        break;
      case kVkControl:
      case kVkLControl:
      case kVkRControl:
        own = kModCtrl;
        break;
      case kVkMenu:
      case kVkLMenu:
      case kVkRMenu:
        own = kModAlt;
        break;
      default:
        break;
    }
    mods = ev.type == kEvKeyDown ? mods | own : mods & ~own;
  }
  m_inputMods = mods;
  m_inputModsValid = true;
}

bool X11Platform::PeekEvent(uint32_t type, WinId win, Event* ev) {
  DrainX();
  if (m_queue.Peek(type, win, ev)) return true;
  if ((type == kEvNone || type == kEvWake) && win == 0 && m_wakePending.load()) {
    if (ev) *ev = Make(kEvWake, 0, NowMs());
    return true;
  }
  return false;
}

void X11Platform::Wake() {
  if (!m_wakePending.exchange(true)) m_wakeEvent.Signal();
}

bool X11Platform::TakeWake(Event* ev) {
  if (!m_wakePending.exchange(false)) return false;
  m_wakeEvent.Reset();
  *ev = Make(kEvWake, 0, NowMs());
  return true;
}

void X11Platform::PostQuit(int32_t code) {
  Event ev = Make(kEvQuit, 0, NowMs());
  ev.id = code;
  m_queue.Push(ev);
}

bool X11Platform::AddWatch(int32_t fd, int32_t id) { return m_watches.Add(fd, id); }

void X11Platform::RemoveWatch(int32_t id) {
  m_watches.Remove(id);
  m_queue.RemoveId(kEvReadable, id);
}

void X11Platform::DrainX() {
  while (!m_lost.load() && XPending(m_dpy)) {
    XEvent xe;
    XNextEvent(m_dpy, &xe);
    // An I/O error inside the read leaves no event to translate.
    if (m_lost.load()) break;
    Translate(xe);
  }
}

bool X11Platform::WaitForX(const std::function<bool(const XEvent&)>& match, int32_t timeoutMs, XEvent* out,
                           bool withPump) {
  // How often queued work runs while another program is slow to answer.
  constexpr int32_t kPumpStepMs = 20;
  const uint32_t start = NowMs();
  XWait wait{&match, out};
  m_waits.push_back(&wait);
  const bool pump = withPump && m_waits.size() == 1 && m_pump && !m_pumping;
  bool lost = false;
  uint32_t lastPump = start;
  for (;;) {
    DrainX();
    if (wait.hit) break;
    // Events as they come, posted work at least every step (a post made
    // while the framework dispatches does not wake the loop). A quit waits
    // for the main loop, which ends the program.
    if (pump && !m_queue.Peek(kEvQuit, 0, nullptr) &&
        (m_queue.Peek(kEvNone, 0, nullptr) || m_wakePending.load() ||
         static_cast<int32_t>(NowMs() - lastPump) >= kPumpStepMs)) {
      m_pumping = true;
      m_pump();
      m_pumping = false;
      lastPump = NowMs();
      if (wait.hit) break;
    }
    // The connection is gone: nothing more will answer.
    if (m_lost.load()) break;
    const int32_t spent = static_cast<int32_t>(NowMs() - start);
    if (spent >= timeoutMs) break;
    XFlush(m_dpy);
    if (XPending(m_dpy)) continue;
    pollfd fds[2] = {{ConnectionNumber(m_dpy), POLLIN, 0}, {m_wakeEvent.Fd(), POLLIN, 0}};
    const int32_t step = pump ? std::min(timeoutMs - spent, kPumpStepMs) : timeoutMs - spent;
    if (::poll(fds, pump ? 2 : 1, step) < 0 && errno != EINTR) break;
    if (fds[0].revents & (POLLHUP | POLLERR)) {
      lost = true;
      break;
    }
    if (pump) m_timers.Fire(NowMs(), &m_queue);
  }
  m_waits.pop_back();
  if (lost) PostQuit(1);
  return wait.hit;
}

void X11Platform::Translate(XEvent& xe) {
  // What a transfer waits for is kept for it, the innermost wait first.
  for (auto it = m_waits.rbegin(); it != m_waits.rend(); ++it) {
    XWait& w = **it;
    if (!w.hit && (*w.match)(xe)) {
      *w.out = xe;
      w.hit = true;
      return;
    }
  }
  // Selection requests and drags are served here, from the loop.
  if (m_sel && m_sel->OnEvent(xe)) return;
  // Compose sequences and input methods take their keys here.
  if (XFilterEvent(&xe, None)) return;
  switch (xe.type) {
    case ButtonPress:
    case ButtonRelease:
      OnButton(xe.xbutton, xe.type == ButtonPress);
      break;
    case MotionNotify:
      OnMotion(xe.xmotion);
      break;
    case EnterNotify: {
      // A window the pointer comes to, moved there or uncovered under it (a
      // popup that closed), hears where the pointer is at once, as after a
      // move: what it shows and what it points at follow the pointer.
      const XCrossingEvent& ce = xe.xcrossing;
      m_clicks.OnPointer(ce.x_root, ce.y_root);
      const WinId win = FromXid(ce.window);
      if (win && ce.mode == NotifyNormal && ce.detail != NotifyInferior && !m_capture) {
        Event ev = Make(kEvMouseMove, win, static_cast<uint32_t>(ce.time));
        PlaceAt(&ev, ce);
        ev.mods = ModsFromState(ce.state);
        m_queue.Push(ev);
      }
      break;
    }
    case LeaveNotify: {
      const WinId win = FromXid(xe.xcrossing.window);
      // Grabs and moves into a child are no leaving; nor is anything under capture.
      if (win && xe.xcrossing.mode == NotifyNormal && xe.xcrossing.detail != NotifyInferior && !m_capture)
        m_queue.Push(Make(kEvMouseLeave, win, static_cast<uint32_t>(xe.xcrossing.time)));
      break;
    }
    case KeyPress:
    case KeyRelease:
      OnKey(xe.xkey, xe.type == KeyPress);
      break;
    case Expose: {
      const WinId win = FromXid(xe.xexpose.window);
      if (!win) break;
      Event ev = Make(kEvPaint, win, NowMs());
      ev.rect =
          Rect{xe.xexpose.x, xe.xexpose.y, xe.xexpose.x + xe.xexpose.width, xe.xexpose.y + xe.xexpose.height};
      m_queue.Push(ev);
      break;
    }
    case ConfigureNotify:
      OnConfigure(xe.xconfigure);
      break;
    case MapNotify: {
      XWin* w = Find(FromXid(xe.xmap.window));
      if (!w) break;
      w->mapped = true;
      if (w->activateOnMap && w->visible) {
        w->activateOnMap = false;
        X11ErrorTrap trap(m_dpy);
        XSetInputFocus(m_dpy, w->xid, RevertToParent, CurrentTime);
        trap.Failed();
      }
      break;
    }
    case UnmapNotify: {
      XWin* w = Find(FromXid(xe.xunmap.window));
      if (w) w->mapped = false;
      break;
    }
    case DestroyNotify: {
      // A window we destroy is forgotten before its notice comes: this one
      // another program destroyed.
      const WinId win = FromXid(xe.xdestroywindow.window);
      XWin* w = Find(win);
      if (!w || xe.xdestroywindow.event != xe.xdestroywindow.window) break;
      w->gone = true;
      w->mapped = w->visible = false;
      if (m_active == win) SetActive(0);
      m_queue.Push(Make(kEvDestroyed, win, NowMs()));
      break;
    }
    case FocusIn:
    case FocusOut: {
      const WinId win = FromXid(xe.xfocus.window);
      if (!win || xe.xfocus.mode == NotifyGrab || xe.xfocus.mode == NotifyUngrab ||
          xe.xfocus.detail == NotifyPointer || xe.xfocus.detail == NotifyInferior)
        break;
      if (xe.type == FocusIn) {
        SetActive(win);
      } else if (m_active == win) {
        SetActive(0);
      }
      break;
    }
    case ClientMessage: {
      const WinId win = FromXid(xe.xclient.window);
      if (win && xe.xclient.message_type == m_atoms.wmProtocols &&
          static_cast<Atom>(xe.xclient.data.l[0]) == m_atoms.wmDeleteWindow)
        m_queue.Push(Make(kEvClose, win, NowMs()));
      break;
    }
    case MappingNotify:
      if (xe.xmapping.request == MappingKeyboard || xe.xmapping.request == MappingModifier) {
        XRefreshKeyboardMapping(&xe.xmapping);
        // Keycodes may have moved: grab the hot keys again.
        for (auto& [id, key] : m_hotKeys) GrabHotKey(key, false);
        FindLockMasks();
        std::map<int32_t, HotKey> keys;
        keys.swap(m_hotKeys);
        for (auto& [id, key] : keys) RegisterHotKey(id, key.mods, key.vk);
      }
      break;
    default:
      break;
  }
}

void X11Platform::OnMotion(const XMotionEvent& me) {
  m_clicks.OnPointer(me.x_root, me.y_root);
  const WinId win = FromXid(me.window);
  if (!win) return;
  m_buttons = ButtonsFromState(me.state);
  Event ev = Make(kEvMouseMove, win, static_cast<uint32_t>(me.time));
  PlaceAt(&ev, me);
  ev.mods = ModsFromState(me.state);
  m_queue.Push(ev);
}

void X11Platform::OnButton(const XButtonEvent& be, bool press) {
  const WinId win = FromXid(be.window);
  const int32_t button = be.button == 1   ? kButtonLeft
                         : be.button == 2 ? kButtonMiddle
                         : be.button == 3 ? kButtonRight
                                          : 0;
  Event ev = Make(kEvNone, win, static_cast<uint32_t>(be.time));
  PlaceAt(&ev, be);
  if (!win) {
    // A window we have just destroyed, which the server had not yet let
    // go: nobody hears it, but it may be the second press of the click
    // that closed the window.
    if (press && button) {
      ev.type = kEvButtonDown;
      ev.button = button;
      m_clicks.OnPress(&ev);
    } else if (button) {
      m_clicks.DropRelease(button);
    }
    return;
  }
  ev.mods = ModsFromState(be.state);
  if (be.button == 4 || be.button == 5) {
    // The wheel: one press per notch, away from the user is up.
    if (!press) return;
    ev.type = kEvWheel;
    ev.delta = be.button == 4 ? 120 : -120;
    ev.buttons = m_buttons = ButtonsFromState(be.state);
    m_queue.Push(ev);
    return;
  }
  if (!button) return;
  const uint32_t bit = button == kButtonLeft ? kMaskLeft : button == kButtonMiddle ? kMaskMiddle : kMaskRight;
  m_buttons = ButtonsFromState(be.state);
  m_buttons = press ? (m_buttons | bit) : (m_buttons & ~bit);
  ev.buttons = m_buttons;
  ev.button = button;
  ev.type = press ? kEvButtonDown : kEvButtonUp;
  if (press) {
    XWin* w = Find(win);
    // A click brings an activatable window to the front, as desktops do.
    if (w && win != m_active && !(w->flags & kWinFlagNoActivate)) Activate(win);
    m_clicks.OnPress(&ev);
    if (ev.type == kEvNone) return;
  } else if (m_clicks.DropRelease(button)) {
    return;
  }
  m_queue.Push(ev);
}

void X11Platform::OnKey(XKeyEvent& ke, bool press) {
  const uint32_t mods = ModsFromState(ke.state);
  if (press) m_clicks.OnKey();
  if (ke.window == m_root) {
    // Only our grabs send keys of the root window: a hot key.
    if (!press) return;
    const unsigned clean = ke.state & ~(LockMask | m_numLockMask);
    for (auto& [id, key] : m_hotKeys) {
      if (key.keycode == ke.keycode && key.mask == clean) {
        Event ev = Make(kEvHotKey, 0, static_cast<uint32_t>(ke.time));
        ev.id = id;
        ev.vk = key.vk;
        ev.mods = mods;
        m_queue.Push(ev);
        return;
      }
    }
    return;
  }
  const WinId win = FromXid(ke.window);
  if (!win) return;
  XWin* w = Find(win);

  // The key is named by its unshifted symbol (so Shift+1 is still the 1
  // key); the keypad follows NumLock through the looked-up symbol.
  const unsigned group = XkbGroupForCoreState(ke.state);
  KeySym base = XkbKeycodeToKeysym(m_dpy, static_cast<KeyCode>(ke.keycode), static_cast<int>(group), 0);
  char buf[64];
  KeySym looked = NoSymbol;
  int len = 0;
  Status status = XLookupNone;
  if (press && !w->ic && m_im)
    w->ic = XCreateIC(m_im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w->xid,
                      XNFocusWindow, w->xid, nullptr);
  if (press && w->ic) {
    len = Xutf8LookupString(w->ic, &ke, buf, sizeof buf, &looked, &status);
    if (status == XBufferOverflow || status == XLookupNone) len = 0;
    if (status == XLookupChars) looked = NoSymbol;
  } else {
    len = XLookupString(&ke, buf, sizeof buf, &looked, nullptr);
    if (!press || !w->ic) {
      // Without an input method XLookupString gives Latin-1 only: use the symbol.
      len = 0;
    }
  }
  if (IsKeypadKey(base) && looked != NoSymbol) base = looked;
  uint32_t vk = VkFromKeysym(static_cast<uint32_t>(base));
  if (!vk && group != 0) {
    // Other scripts' layouts: the key's symbol in the first group.
    vk = VkFromKeysym(
        static_cast<uint32_t>(XkbKeycodeToKeysym(m_dpy, static_cast<KeyCode>(ke.keycode), 0, 0)));
  }

  Event ev = Make(press ? kEvKeyDown : kEvKeyUp, win, static_cast<uint32_t>(ke.time));
  ev.vk = vk;
  ev.code = press ? FrameworkKeyCode(vk) : 0;
  ev.mods = mods;
  if (vk) m_queue.Push(ev);
  if (!press) return;

  std::u16string text;
  if (len > 0) {
    text = Utf8ToUtf16Lenient(reinterpret_cast<const uint8_t*>(buf), static_cast<size_t>(len));
  } else if (!w->ic && looked != NoSymbol) {
    // No input method: the symbol's character, with Ctrl+letter as a control character.
    const uint32_t ls = static_cast<uint32_t>(looked);
    uint32_t c = 0;
    if ((ls >= 0x20 && ls <= 0x7E) || (ls >= 0xA0 && ls <= 0xFF))
      c = ls;
    else if ((ls & 0xFF000000u) == 0x01000000u)
      c = ls & 0x00FFFFFFu;
    else if (ls == XK_BackSpace || ls == XK_Tab || ls == XK_Return || ls == XK_Escape)
      c = ls & 0x7F;
    else if (ls == XK_KP_Enter)
      c = 13;
    if ((mods & kModCtrl) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c &= 0x1F;
    if (c) AppendUtf16(c, &text);
  }
  // Shift+Tab comes as ISO_Left_Tab, which has no character of its own: it
  // is a Tab with Shift held, with or without an input method.
  if (text.empty() && (looked == XK_ISO_Left_Tab || base == XK_ISO_Left_Tab)) text = u"\t";
  // Alt combinations are commands, not typing; Delete is a key code alone.
  if ((mods & kModAlt) || vk == kVkDelete) return;
  for (char16_t c : text) {
    Event ch = Make(kEvChar, win, static_cast<uint32_t>(ke.time));
    ch.code = c;
    ch.mods = mods;
    m_queue.Push(ch);
  }
}

void X11Platform::OnConfigure(const XConfigureEvent& ce) {
  const WinId win = FromXid(ce.window);
  XWin* w = Find(win);
  if (!w) return;
  int x = ce.x, y = ce.y;
  if (!ce.send_event && !(w->flags & kWinFlagPopup)) {
    // A reparented window reports its place in the frame: ask for the root's.
    Window child = 0;
    XTranslateCoordinates(m_dpy, w->xid, m_root, 0, 0, &x, &y, &child);
  }
  const Rect r{x, y, x + ce.width, y + ce.height};
  const Rect old = w->desc.rect;
  if (r == old) return;
  w->desc.rect = r;
  Event ev = Make(r.Width() != old.Width() || r.Height() != old.Height() ? kEvSize : kEvMove, win, NowMs());
  ev.rect = r;
  m_queue.Push(ev);
}

}  // namespace wplat
