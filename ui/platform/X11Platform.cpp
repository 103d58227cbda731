// The X11 back end: the connection and the windows.

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/X11ClipboardImpl.h"
#include "platform/X11PlatformImpl.h"
#include "tarnc/Utf.h"

namespace wplat {

namespace {

// Runs the connection to the X server and keeps the program's own record of its windows. Open
// connects and prepares what the windows share; CreateWin then enters each window in m_wins,
// m_byXid and m_stack, three tables that must name the same windows, and DestroyWin takes it out
// of all of them. Calls that change a window update that record at once and send the request to
// the server, without waiting for its answer. What the rest of the program should hear about goes
// into m_queue as events. Request errors end up in the counter below, which X11ErrorTrap compares
// before and after a risky call.
std::atomic<unsigned long> g_errors{0};

int CountError(Display*, XErrorEvent*) {
  g_errors.fetch_add(1);
  return 0;
}

// The exit handler set per display does what follows an I/O error; this one
// only keeps Xlib from printing for every call on the dead connection.
int QuietIOError(Display*) { return 0; }

// One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
// units, so three per unit is enough room. The string is then cut to what was written: "é" gets 3
// bytes and keeps 2.
std::string X11PlatformUtf8(const std::u16string& s) {
  std::string out(s.size() * 3, '\0');
  const char16_t* src = s.data();
  uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
  Utf16ToUtf8(&src, s.data() + s.size(), &dst, dst + out.size());
  out.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

// StructureNotifyMask brings the map, configure and destroy notices about the window itself;
// without it a size chosen by the window manager would go unseen.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | FocusChangeMask;

}  // namespace

// Requests are buffered and their errors come back late. Syncing first lets the errors of earlier
// requests arrive before the count is taken, so they are not blamed on the trapped ones.
X11ErrorTrap::X11ErrorTrap(Display* dpy) : m_dpy(dpy) {
  XSync(m_dpy, False);
  m_before = g_errors.load();
}

X11ErrorTrap::~X11ErrorTrap() = default;

// The sync makes the server work through everything sent since the trap was set, so an error has
// reached CountError by the time the counts are compared. It costs a round trip.
bool X11ErrorTrap::Failed() {
  XSync(m_dpy, False);
  return g_errors.load() != m_before;
}

X11Platform::X11Platform() = default;

bool X11Platform::Open(const char* display, std::string* error) {
  m_dpy = XOpenDisplay(display);
  if (!m_dpy) {
    // With a null display Xlib takes the name from the environment; XDisplayName(nullptr) gives
    // that same name for the message.
    if (error)
      *error =
          std::string("cannot open the X display \"") + (display ? display : XDisplayName(nullptr)) + "\"";
    return false;
  }
  // This handler holds for the whole process, not for one display. Xlib's default one would end
  // the program at the first failed request.
  XSetErrorHandler(CountError);
  // Xlib would call exit() when the connection breaks, running the static
  // destructors under the timer thread's feet; the loop ends the program
  // by the quit path instead.
  XSetIOErrorHandler(QuietIOError);
  XSetIOErrorExitHandler(m_dpy, &X11Platform::OnConnectionLost, this);
  m_screen = DefaultScreen(m_dpy);
  m_root = RootWindow(m_dpy, m_screen);
  m_visual = DefaultVisual(m_dpy, m_screen);
  m_depth = DefaultDepth(m_dpy, m_screen);
  // A graphics context fits only drawables of the depth it was made for. This one comes from the
  // root and serves the plain windows; 32-bit windows use m_argbGc.
  m_gc = XCreateGC(m_dpy, m_root, 0, nullptr);

  struct {
    Atom* atom;
    const char* name;
  } atoms[] = {
      {&m_atoms.wmProtocols, "WM_PROTOCOLS"},
      {&m_atoms.wmDeleteWindow, "WM_DELETE_WINDOW"},
      {&m_atoms.wmState, "WM_STATE"},
      {&m_atoms.netWmWindowType, "_NET_WM_WINDOW_TYPE"},
      {&m_atoms.typeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
      {&m_atoms.typeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
      {&m_atoms.typeTooltip, "_NET_WM_WINDOW_TYPE_TOOLTIP"},
      {&m_atoms.typePopupMenu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
      {&m_atoms.typeDropdownMenu, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"},
      {&m_atoms.netWmState, "_NET_WM_STATE"},
      {&m_atoms.stateAbove, "_NET_WM_STATE_ABOVE"},
      {&m_atoms.stateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
      {&m_atoms.netWmWindowOpacity, "_NET_WM_WINDOW_OPACITY"},
      {&m_atoms.netWorkarea, "_NET_WORKAREA"},
      {&m_atoms.netCurrentDesktop, "_NET_CURRENT_DESKTOP"},
      {&m_atoms.netActiveWindow, "_NET_ACTIVE_WINDOW"},
      {&m_atoms.netWmName, "_NET_WM_NAME"},
      {&m_atoms.utf8String, "UTF8_STRING"},
      {&m_atoms.netWmPid, "_NET_WM_PID"},
      {&m_atoms.netWmIcon, "_NET_WM_ICON"},
  };
  // False asks the server to create a name it does not know yet, so every atom is usable even when
  // no window manager has made it.
  for (auto& a : atoms) *a.atom = XInternAtom(m_dpy, a.name, False);

  // Per-pixel alpha needs a compositor; without one a 32-bit window would
  // show its alpha as garbage, so layered windows then use the plain visual.
  const std::string cm = "_NET_WM_CM_S" + std::to_string(m_screen);
  // A compositor announces itself by owning a selection named after its screen, _NET_WM_CM_S0 for
  // screen 0.
  if (XGetSelectionOwner(m_dpy, XInternAtom(m_dpy, cm.c_str(), False)) != None) {
    XVisualInfo tmpl{};
    tmpl.screen = m_screen;
    tmpl.depth = 32;
    tmpl.c_class = TrueColor;
    int n = 0;
    XVisualInfo* vis = XGetVisualInfo(m_dpy, VisualScreenMask | VisualDepthMask | VisualClassMask, &tmpl, &n);
    for (int i = 0; i < n && !m_argbVisual; ++i) {
      // These masks put blue in the lowest byte, then green, then red, which is the order of our
      // own pixels, so Present can copy rows whole. The loop stops at the first match.
      if (vis[i].red_mask == 0xFF0000 && vis[i].green_mask == 0xFF00 && vis[i].blue_mask == 0xFF)
        m_argbVisual = vis[i].visual;
    }
    if (vis) XFree(vis);
    // A window whose visual differs from its parent's must bring a colormap of its own, or the
    // server rejects its creation.
    if (m_argbVisual) m_argbColormap = XCreateColormap(m_dpy, m_root, m_argbVisual, AllocNone);
  }

  // XShm only works when the server shares our memory; a remote server
  // refuses the attach, which the first present finds out.
  int major = 0, minor = 0;
  Bool pixmaps = False;
  m_shmAvailable = XShmQueryVersion(m_dpy, &major, &minor, &pixmaps);
  m_useShm = m_shmAvailable;
  int rrEvent = 0, rrError = 0;
  // XRRGetMonitors came with RandR 1.5, so 1.4 falls back to the whole screen in Monitors. The
  // version variables are filled anew here, before they are compared.
  m_haveRandr = XRRQueryExtension(m_dpy, &rrEvent, &rrError) && XRRQueryVersion(m_dpy, &major, &minor) &&
                (major > 1 || minor >= 5);

  // Repeated keys come as presses alone, as the system's key codes expect.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(m_dpy, True, &supported);
  // XOpenIM picks the input method by the locale modifiers in force, so they are set first. If it
  // finds none, m_im stays null and windows are made without an input context.
  XSetLocaleModifiers("");
  m_im = XOpenIM(m_dpy, nullptr, nullptr, nullptr);
  FindLockMasks();
  m_sel = std::make_unique<X11Selections>(this);
  return true;
}

// Called from within Xlib, so it does no more than set the flag. DestroyWin reads it to stop
// sending requests for windows.
void X11Platform::OnConnectionLost(Display*, void* self) {
  static_cast<X11Platform*>(self)->m_lost.store(true);
}

// Without a display Open failed early and there is nothing to free. Otherwise the windows go
// first, since DestroyWin still needs m_sel and must end the input contexts before their input
// method closes; the connection goes last, as everything else is freed through it. The window loop
// starts from begin() each time because destroying one window may also erase those it owns.
X11Platform::~X11Platform() {
  if (!m_dpy) return;
  for (auto& [id, key] : m_hotKeys) GrabHotKey(key, false);
  while (!m_wins.empty()) DestroyWin(m_wins.begin()->first);
  for (auto& [id, c] : m_cursors) XFreeCursor(m_dpy, c);
  for (Cursor c : m_systemCursors) {
    if (c) XFreeCursor(m_dpy, c);
  }
  if (m_hiddenCursor) XFreeCursor(m_dpy, m_hiddenCursor);
  if (m_im) XCloseIM(m_im);
  m_sel.reset();
  if (m_argbGc) XFreeGC(m_dpy, m_argbGc);
  if (m_argbColormap) XFreeColormap(m_dpy, m_argbColormap);
  XFreeGC(m_dpy, m_gc);
  XCloseDisplay(m_dpy);
}

IClipboard* X11Platform::Clipboard() { return m_sel.get(); }

// m_sel exists only after Open has succeeded; before that the limits are dropped.
void X11Platform::SetTransferLimits(const TransferLimits& limits) {
  if (m_sel) m_sel->SetLimits(limits);
}

// Callers hold the platform as an interface; for a host that is not the X11 one the cast gives
// null and nothing happens.
void SetTransferPump(IPlatform* host, void (*pump)()) {
  if (auto* x11 = dynamic_cast<X11Platform*>(host)) x11->SetTransferPump(pump);
}

void SetTransferLimits(IPlatform* host, const TransferLimits& limits) {
  if (auto* x11 = dynamic_cast<X11Platform*>(host)) x11->SetTransferLimits(limits);
}

bool X11Platform::EnableDrop(WinId win) {
  XWin* w = Find(win);
  return w && m_sel && m_sel->EnableDrop(w->xid);
}

IDataOffer* X11Platform::DragData() { return m_sel ? m_sel->DragData() : nullptr; }

void X11Platform::DragAnswer(WinId win, uint32_t effect) {
  if (XWin* w = Find(win); w && m_sel) m_sel->DragAnswer(w->xid, effect);
}

// The pointer leads into the map and stays good while other windows come and go, but not past the
// DestroyWin of this one.
X11Platform::XWin* X11Platform::Find(WinId win) {
  auto it = m_wins.find(win);
  return it == m_wins.end() ? nullptr : &it->second;
}

// Window ids start at 1, so 0 can mean that the X window is none of ours.
WinId X11Platform::FromXid(Window xid) const {
  auto it = m_byXid.find(xid);
  return it == m_byXid.end() ? 0 : it->second;
}

// Builds the window in a local record and enters it in the tables only once the X window exists.
// The window is not shown yet; Show maps it. Returns 0 when no X window could be made.
WinId X11Platform::CreateWin(const WinDesc& desc) {
  XWin w;
  w.desc = desc;
  // An owner we do not know is dropped here, which is why the lookup with at() for the transient
  // hint below cannot throw.
  if (desc.owner && !Find(desc.owner)) w.desc.owner = 0;
  w.flags = KindFlags(desc.kind, w.desc.owner != 0) | desc.flags;
  // A layered window gets alpha only where Open found a 32-bit visual. The flag then decides
  // depth, colormap, graphics context and image format together, and these must agree.
  w.argb = (w.flags & kWinFlagLayered) && m_argbVisual;
  const Rect& r = w.desc.rect;

  XSetWindowAttributes attrs{};
  unsigned long mask = CWEventMask | CWBackPixmap | CWBorderPixel | CWOverrideRedirect | CWBitGravity;
  attrs.event_mask = kEventMask;
  attrs.background_pixmap = None;  // we paint every pixel: no flash of a background
  // Needed for 32-bit windows: left out, the border would be copied from the parent, and the
  // server refuses that when the depths differ.
  attrs.border_pixel = 0;
  // Keeps the old contents at the top left when the size changes, instead of discarding them until
  // the next paint.
  attrs.bit_gravity = NorthWestGravity;
  // The window manager neither places nor decorates a window with this attribute, so popups appear
  // exactly where they are put.
  attrs.override_redirect = (w.flags & kWinFlagPopup) ? True : False;
  if (w.argb) {
    attrs.colormap = m_argbColormap;
    mask |= CWColormap;
  }
  // X refuses a width or height of zero, so an empty rectangle still makes a window of one pixel,
  // while desc.rect keeps the size asked for.
  w.xid = XCreateWindow(m_dpy, m_root, r.left, r.top, static_cast<unsigned>(std::max(r.Width(), 1)),
                        static_cast<unsigned>(std::max(r.Height(), 1)), 0, w.argb ? 32 : m_depth, InputOutput,
                        w.argb ? m_argbVisual : m_visual, mask, &attrs);
  if (!w.xid) return 0;
  // Made from the first 32-bit window, as the root has another depth in general, and then shared
  // by all later ones.
  if (w.argb && !m_argbGc) m_argbGc = XCreateGC(m_dpy, w.xid, 0, nullptr);

  // With this protocol the window manager sends a message when the user closes the window, rather
  // than cutting the connection.
  XSetWMProtocols(m_dpy, w.xid, &m_atoms.wmDeleteWindow, 1);
  XSizeHints size{};
  // Marks position and size as chosen by the user, which asks the window manager not to place the
  // window by its own rules.
  size.flags = USPosition | USSize;
  size.x = r.left;
  size.y = r.top;
  size.width = r.Width();
  size.height = r.Height();
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = (w.flags & kWinFlagNoActivate) ? False : True;
  hints.initial_state = NormalState;
  XClassHint cls{const_cast<char*>("velmora"), const_cast<char*>("velmora")};
  XSetWMProperties(m_dpy, w.xid, nullptr, nullptr, nullptr, 0, &size, &hints, &cls);
  // Xlib reads 32-bit property items as longs, even where a long has 64 bits. A pid_t passed
  // directly would be read past its end.
  const long pid = static_cast<long>(getpid());
  XChangeProperty(m_dpy, w.xid, m_atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  if (w.desc.owner) XSetTransientForHint(m_dpy, w.xid, m_wins.at(w.desc.owner).xid);
  SetWindowType(w);
  // The window is not mapped yet, so this writes the property that the window manager will read at
  // mapping.
  if (w.flags & kWinFlagTopmost) SetStateAbove(w, true);
  // A window that never takes the activation gets its input context with
  // its first key (see OnKey): popups and prompts come and go by the
  // hundred, and each context costs a round trip to the server.
  if (m_im && !(w.flags & kWinFlagNoActivate)) {
    w.ic = XCreateIC(m_im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w.xid,
                     XNFocusWindow, w.xid, nullptr);
  }
  // X keeps a cursor per window, so one chosen before this window existed has to be applied to it
  // here.
  if (m_cursorSet) {
    const Cursor c = XCursorOf(m_cursor);
    if (c) XDefineCursor(m_dpy, w.xid, c);
  }

  const WinId id = m_nextWin++;
  m_byXid[w.xid] = id;
  m_stack.Add(id, w.desc.owner, w.flags & kWinFlagTopmost);
  // Read before the record is moved into the map. SetTitle and SetClickThrough find the window by
  // its id and so can only follow the emplace.
  const bool through = w.flags & kWinFlagClickThrough;
  m_wins.emplace(id, std::move(w));
  SetTitle(id, desc.title);
  if (through) SetClickThrough(id, true);
  return id;
}

// The type is a hint by which window managers and compositors choose decoration and effects. Kinds
// not named here count as normal windows.
void X11Platform::SetWindowType(const XWin& w) {
  Atom type = m_atoms.typeNormal;
  switch (w.desc.kind) {
    case kWinTooltip:
      type = m_atoms.typeTooltip;
      break;
    case kWinPopup:
    case kWinTopmostPopup:
      type = m_atoms.typePopupMenu;
      break;
    case kWinDropDown:
      type = m_atoms.typeDropdownMenu;
      break;
    case kWinDialog:
    case kWinDialogEmbedded:
      type = m_atoms.typeDialog;
      break;
    default:
      break;
  }
  XChangeProperty(m_dpy, w.xid, m_atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
}

void X11Platform::SetStateAbove(XWin& w, bool above) {
  if (!w.mapped) {
    // Before mapping the window manager reads the property itself.
    if (above) {
      XChangeProperty(m_dpy, w.xid, m_atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&m_atoms.stateAbove), 1);
    } else {
      // Removes the whole state property; before mapping, "above" is the one state this method
      // puts there.
      XDeleteProperty(m_dpy, w.xid, m_atoms.netWmState);
    }
    return;
  }
  // Once mapped, the state belongs to the window manager and is changed by a message to the root
  // window. The fields left at zero say that there is no second state to change.
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w.xid;
  ev.xclient.message_type = m_atoms.netWmState;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = above ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
  ev.xclient.data.l[1] = static_cast<long>(m_atoms.stateAbove);
  ev.xclient.data.l[3] = 1;  // from an application
  XSendEvent(m_dpy, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// Owned windows go before their owner: if A owns B and B owns C, destroying A removes C, then B,
// then A.
void X11Platform::DestroyWin(WinId win) {
  XWin* w = Find(win);
  if (!w) return;
  m_clicks.OnWindowGone(win);
  // The ids are collected first because each recursive call erases entries from the map this loop
  // walks.
  std::vector<WinId> owned;
  for (auto& [id, o] : m_wins) {
    if (o.desc.owner == win) owned.push_back(id);
  }
  for (WinId o : owned) DestroyWin(o);
  w = Find(win);
  if (m_capture == win) ReleaseCapture();
  // The input context refers to the X window, so it ends before the window does.
  if (w->ic) XDestroyIC(w->ic);
  if (m_sel) m_sel->ForgetWindow(w->xid);
  FreeImage(w->img);
  // A window already destroyed elsewhere has no valid X id any more, and a lost connection takes
  // no requests. Our own record is cleared in either case.
  if (!w->gone && !m_lost.load()) {
    XDestroyWindow(m_dpy, w->xid);
    XFlush(m_dpy);
  }
  // Uses w->xid, so it must come before the erase from m_wins, which ends the life of w.
  m_byXid.erase(w->xid);
  m_wins.erase(win);
  m_stack.Remove(win);
  // Events still queued for the window must not be handed out after it is gone. For the same
  // reason m_active is cleared directly below: SetActive would queue a deactivation for it.
  m_queue.RemoveWin(win);
  if (m_active == win) m_active = 0;
}

bool X11Platform::Show(WinId win, bool activate) {
  XWin* w = Find(win);
  if (!w) return false;
  // A window that is already visible is neither mapped nor raised again; it comes forward only
  // through Activate.
  if (!w->visible) {
    // Set before PushStacking, which skips windows that are not visible.
    w->visible = true;
    m_stack.Raise(win);
    XMapWindow(m_dpy, w->xid);
    PushStacking();
  }
  if (activate) Activate(win);
  XFlush(m_dpy);
  return true;
}

bool X11Platform::Hide(WinId win) {
  XWin* w = Find(win);
  if (!w) return false;
  w->visible = false;
  // Drops an activation still waiting for the window to be mapped, so that it does not take effect
  // at some later showing.
  w->activateOnMap = false;
  // Besides unmapping, this sends the notice by which a window manager learns that the window is
  // withdrawn, even if it was minimized at the time.
  XWithdrawWindow(m_dpy, w->xid, m_screen);
  if (m_active == win) SetActive(0);
  XFlush(m_dpy);
  return true;
}

bool X11Platform::IsVisible(WinId win) {
  XWin* w = Find(win);
  return w && w->visible;
}

bool X11Platform::SetRect(WinId win, const Rect& rect) {
  XWin* w = Find(win);
  if (!w || rect.Width() < 0 || rect.Height() < 0) return false;
  // A window put where it is (a prompt that follows a pointer at rest) asks
  // nothing of the server.
  const Rect& at = w->desc.rect;
  if (at.left == rect.left && at.top == rect.top && at.right == rect.right && at.bottom == rect.bottom)
    return true;
  XWindowChanges ch{};
  ch.x = rect.left;
  ch.y = rect.top;
  // The server gets at least one pixel each way; the stored rectangle keeps a zero size.
  ch.width = std::max(rect.Width(), 1);
  ch.height = std::max(rect.Height(), 1);
  XReconfigureWMWindow(m_dpy, w->xid, m_screen, CWX | CWY | CWWidth | CWHeight, &ch);
  XFlush(m_dpy);
  // The rectangle is ours at once, as callers lay out right after moving; the
  // ConfigureNotify that follows confirms it (or tells what the manager chose).
  const Rect old = w->desc.rect;
  w->desc.rect = rect;
  // A change of size outranks a move. From {0,0,100,50} to {10,0,110,50} the width stays 100 and a
  // move event goes out; to {10,0,120,50} it becomes 110, so there is one size event with the
  // whole rectangle, and a full repaint.
  if (old.Width() != rect.Width() || old.Height() != rect.Height()) {
    Event ev = Make(kEvSize, win, NowMs());
    ev.rect = rect;
    m_queue.Push(ev);
    Invalidate(win, nullptr);
  } else if (old.left != rect.left || old.top != rect.top) {
    Event ev = Make(kEvMove, win, NowMs());
    ev.rect = rect;
    m_queue.Push(ev);
  }
  return true;
}

bool X11Platform::GetRect(WinId win, Rect* rect) {
  XWin* w = Find(win);
  if (!w) return false;
  *rect = w->desc.rect;
  return true;
}

bool X11Platform::SetTitle(WinId win, const std::u16string& title) {
  XWin* w = Find(win);
  if (!w) return false;
  w->desc.title = title;
  const std::string utf8 = X11PlatformUtf8(title);
  // With 8-bit items the length counts bytes, not characters.
  XChangeProperty(m_dpy, w->xid, m_atoms.netWmName, m_atoms.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  XStoreName(m_dpy, w->xid, utf8.c_str());
  return true;
}

bool X11Platform::SetIcon(WinId win, const Pixels& pixels) {
  XWin* w = Find(win);
  if (!w || !ValidPixels(pixels)) return false;
  // Width, height, then ARGB pixels from the top row down, each in a long
  // as Xlib passes 32-bit properties.
  std::vector<unsigned long> data;
  // Two items for the size and one per pixel: a 16 by 16 icon takes 258.
  data.reserve(2 + size_t(pixels.width) * size_t(pixels.height));
  data.push_back(static_cast<unsigned long>(pixels.width));
  data.push_back(static_cast<unsigned long>(pixels.height));
  // Our rows are stored bottom first, so the walk starts at the last row in memory, which is the
  // top of the picture.
  for (int32_t y = pixels.height - 1; y >= 0; --y) {
    const uint8_t* row = pixels.bits + size_t(y) * size_t(pixels.rowBytes);
    for (int32_t x = 0; x < pixels.width; ++x) {
      uint32_t v;
      // The bytes blue, green, red, alpha read as one little-endian number give 0xAARRGGBB, the
      // form the property wants.
      std::memcpy(&v, row + 4 * size_t(x), 4);
      data.push_back(v);
    }
  }
  XChangeProperty(m_dpy, w->xid, m_atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  return true;
}

// The topmost state lives in three places: the window's flags, the server's state and our stacking
// list. The list is changed before PushStacking sends it.
bool X11Platform::SetTopmost(WinId win, bool topmost) {
  XWin* w = Find(win);
  if (!w) return false;
  w->flags = topmost ? (w->flags | kWinFlagTopmost) : (w->flags & ~kWinFlagTopmost);
  SetStateAbove(*w, topmost);
  m_stack.SetTopmost(win, topmost);
  PushStacking();
  return true;
}

bool X11Platform::SetOpacity(WinId win, uint8_t alpha) {
  XWin* w = Find(win);
  if (!w) return false;
  // A missing property means fully opaque, so 255 removes it.
  if (alpha == 255) {
    XDeleteProperty(m_dpy, w->xid, m_atoms.netWmWindowOpacity);
  } else {
    // The property scales 0..255 to the full 32-bit range.
    const unsigned long value = static_cast<unsigned long>(alpha) * 0x01010101UL;
    // An alpha of 128 is sent as 0x80808080, about half.
    XChangeProperty(m_dpy, w->xid, m_atoms.netWmWindowOpacity, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }
  return true;
}

bool X11Platform::SetClickThrough(WinId win, bool through) {
  XWin* w = Find(win);
  if (!w) return false;
  w->flags = through ? (w->flags | kWinFlagClickThrough) : (w->flags & ~kWinFlagClickThrough);
  if (through) {
    // An empty input shape: the pointer falls through to what lies below.
    XShapeCombineRectangles(m_dpy, w->xid, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  } else {
    // Without a mask the input shape is dropped, and the whole window takes the pointer again.
    XShapeCombineMask(m_dpy, w->xid, ShapeInput, 0, 0, None, ShapeSet);
  }
  return true;
}

// Deactivates the window without waiting for the server's focus change; the visible flag is left
// as it is.
bool X11Platform::Minimize(WinId win) {
  XWin* w = Find(win);
  if (!w) return false;
  XIconifyWindow(m_dpy, w->xid, m_screen);
  if (m_active == win) SetActive(0);
  XFlush(m_dpy);
  return true;
}

uintptr_t X11Platform::UserData(WinId win) {
  XWin* w = Find(win);
  return w ? w->desc.user : 0;
}

void X11Platform::ZOrder(std::vector<WinId>* wins) { *wins = m_stack.Order(); }

bool X11Platform::PlaceBelow(WinId win, WinId above) {
  if (!m_stack.PlaceBelow(win, above)) return false;
  PushStacking();
  return true;
}

// Tells the server our order, topmost first: each window directly below the
// one before it. Through the window manager's ICCCM path where one reparents.
void X11Platform::PushStacking() {
  // Each id in the list must also be in m_wins, or at() below throws.
  const auto& order = m_stack.Order();
  Window prev = 0;
  for (WinId id : order) {
    const XWin& w = m_wins.at(id);
    // A hidden window does not become prev, so the next visible one is linked past it. With A, B
    // hidden and C, A goes to the top and C directly below A.
    if (!w.visible) continue;
    XWindowChanges ch{};
    unsigned mask = CWStackMode;
    if (prev) {
      ch.sibling = prev;
      ch.stack_mode = Below;
      mask |= CWSibling;
    } else {
      ch.stack_mode = Above;
    }
    XReconfigureWMWindow(m_dpy, w.xid, m_screen, mask, &ch);
    prev = w.xid;
  }
  XFlush(m_dpy);
}

// Refuses windows that are hidden or never take the activation. The others are raised, and the
// window manager is asked to activate them.
bool X11Platform::Activate(WinId win) {
  XWin* w = Find(win);
  if (!w || !w->visible || (w->flags & kWinFlagNoActivate)) return false;
  m_stack.Raise(win);
  PushStacking();
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w->xid;
  ev.xclient.message_type = m_atoms.netActiveWindow;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = 1;  // from an application
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(m_dpy, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  // The message above works only if a window manager acts on it, while setting the focus directly
  // does not depend on one.
  if (w->mapped) {
    // The window may have stopped being viewable meanwhile, which makes the server refuse the
    // focus. The result is not used: the window counts as active either way.
    X11ErrorTrap trap(m_dpy);
    XSetInputFocus(m_dpy, w->xid, RevertToParent, CurrentTime);
    trap.Failed();
  } else {
    w->activateOnMap = true;  // focus can only go to a viewable window
  }
  SetActive(win);
  XFlush(m_dpy);
  return true;
}

// The old window hears of its loss before the new one hears of its gain, both with the same time.
// Setting the same window again queues nothing, so a later focus notice for it causes no second
// event.
void X11Platform::SetActive(WinId win) {
  if (win == m_active) return;
  const uint32_t now = NowMs();
  if (m_active) m_queue.Push(Make(kEvDeactivate, m_active, now));
  m_active = win;
  if (win) m_queue.Push(Make(kEvActivate, win, now));
}

// Stamps the event with the mouse buttons held at this moment, as tracked in m_buttons.
Event X11Platform::Make(uint32_t type, WinId win, uint32_t time) const {
  Event ev;
  ev.type = type;
  ev.win = win;
  ev.time = time;
  ev.buttons = m_buttons;
  return ev;
}

// Queues a paint event rather than painting. The area is in the window's own coordinates, so a
// null area starts at 0,0 and not at the window's place on the screen.
void X11Platform::Invalidate(WinId win, const Rect* area) {
  XWin* w = Find(win);
  if (!w) return;
  Event ev = Make(kEvPaint, win, NowMs());
  ev.rect = area ? *area : Rect{0, 0, w->desc.rect.Width(), w->desc.rect.Height()};
  m_queue.Push(ev);
}

bool X11Platform::SetTimer(int32_t id, uint32_t periodMs) {
  m_timers.Set(id, periodMs, NowMs());
  return true;
}

void X11Platform::KillTimer(int32_t id) { m_timers.Kill(id); }

// Timers and the events made here share this clock. Its 32-bit count of milliseconds comes round
// after about 49.7 days.
uint32_t X11Platform::NowMs() { return MonotonicClockMs(); }

// Fills out with at most max monitors, the primary one first, and returns how many were written,
// not how many exist. Where RandR gives none, the whole X screen stands as a single monitor.
int32_t X11Platform::Monitors(Monitor* out, int32_t max) {
  std::vector<Monitor> mons;
  if (m_haveRandr) {
    int n = 0;
    XRRMonitorInfo* info = XRRGetMonitors(m_dpy, m_root, True, &n);
    for (int i = 0; i < n; ++i) {
      Monitor m;
      m.area = Rect{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
      m.primary = info[i].primary ? 1 : 0;
      if (m.primary) {
        // Put in front, so that mons[0] is the primary monitor whenever the server names one.
        mons.insert(mons.begin(), m);
      } else {
        mons.push_back(m);
      }
    }
    if (info) XRRFreeMonitors(info);
  }
  if (mons.empty()) {
    Monitor m;
    m.area = Rect{0, 0, DisplayWidth(m_dpy, m_screen), DisplayHeight(m_dpy, m_screen)};
    m.primary = 1;
    mons.push_back(m);
  }
  // Without a primary set, the first output leads, as the root's origin does.
  if (!mons[0].primary) mons[0].primary = 1;
  // The desktop's work area, cut to each monitor.
  Rect work{0, 0, DisplayWidth(m_dpy, m_screen), DisplayHeight(m_dpy, m_screen)};
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long desktop = 0;
  if (XGetWindowProperty(m_dpy, m_root, m_atoms.netCurrentDesktop, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    // Without a usable answer the desktop stays 0, the first one.
    if (format == 32 && count == 1) desktop = reinterpret_cast<long*>(data)[0];
    XFree(data);
    data = nullptr;
  }
  if (XGetWindowProperty(m_dpy, m_root, m_atoms.netWorkarea, 0, 4 * 64, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    const long* v = reinterpret_cast<long*>(data);
    // The property holds x, y, width and height for each desktop. Desktop 1 uses items 4 to 7 and
    // so needs a count of at least 8; if the list is too short, the work area stays the whole
    // screen.
    if (format == 32 && desktop >= 0 && count >= 4 * static_cast<unsigned long>(desktop) + 4) {
      const long* d = v + 4 * desktop;
      work = Rect{static_cast<int32_t>(d[0]), static_cast<int32_t>(d[1]), static_cast<int32_t>(d[0] + d[2]),
                  static_cast<int32_t>(d[1] + d[3])};
    }
    XFree(data);
  }
  for (Monitor& m : mons) {
    // A monitor spanning 1920 to 3840 across and 0 to 1080 down, with a work area of
    // {0,30,3840,1080}, gets {1920,30,3840,1080}.
    m.work = Rect{std::max(m.area.left, work.left), std::max(m.area.top, work.top),
                  std::min(m.area.right, work.right), std::min(m.area.bottom, work.bottom)};
    // A monitor wholly outside the work area would end up with an empty one, so it keeps its full
    // area.
    if (m.work.Empty()) m.work = m.area;
  }
  // A negative max counts as zero, so nothing is written.
  const int32_t n = std::clamp<int32_t>(static_cast<int32_t>(mons.size()), 0, std::max(max, 0));
  for (int32_t i = 0; i < n; ++i) out[i] = mons[i];
  return n;
}

// Gives null when the display cannot be opened, with the reason in error if the caller passed one.
std::unique_ptr<IPlatform> MakeX11Platform(const char* display, std::string* error) {
  auto p = std::make_unique<X11Platform>();
  if (!p->Open(display, error)) return nullptr;
  return p;
}

}  // namespace wplat
