// The top-level windows of a program under test as a window manager sees
// them, over an Xlib connection of the test's own: found by name, and asked
// to close.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <set>
#include <string>

namespace vtest {

namespace detail {
inline XErrorHandler g_nextErrorHandler = nullptr;

// A program's windows come and go while a test looks at them: a window
// listed by XQueryTree may be gone by the time it is asked its name or
// attributes. Those questions then fail, and the caller sees the failure in
// the call's result; any other error goes to the handler that was there.
inline int IgnoreVanishedWindows(Display* d, XErrorEvent* e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable) return 0;
  return g_nextErrorHandler ? g_nextErrorHandler(d, e) : 0;
}
}  // namespace detail

// A connection of the test's own to the display, for watching another
// program's windows: questions about a window that has just gone fail
// instead of ending the test program.
inline Display* OpenWatcherDisplay(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (d) {
    const XErrorHandler was = XSetErrorHandler(detail::IgnoreVanishedWindows);
    if (was != detail::IgnoreVanishedWindows) detail::g_nextErrorHandler = was;
  }
  return d;
}

// The first top-level window of that exact name that is mapped and that
// accept(window, attributes) takes, or 0.
template <class Accept>
Window FindTopLevel(Display* d, const std::string& name, Accept accept) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* title = nullptr;
    if (!XFetchName(d, kids[i], &title) || !title) continue;
    const bool match = name == title;
    XFree(title);
    XWindowAttributes wa;
    if (match && XGetWindowAttributes(d, kids[i], &wa) && wa.map_state == IsViewable && accept(kids[i], wa))
      found = kids[i];
  }
  if (kids) XFree(kids);
  return found;
}

// The first top-level window of that exact name that is mapped, or 0.
inline Window FindTopLevel(Display* d, const std::string& name) {
  return FindTopLevel(d, name, [](Window, const XWindowAttributes&) { return true; });
}

// What a window manager sends when the user closes a window: WM_PROTOCOLS
// with WM_DELETE_WINDOW. The request is flushed; a caller that needs the
// server to have handled it syncs.
inline void AskToClose(Display* d, Window w) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &ev);
  XFlush(d);
}

// The top-level windows shown now; with managed set, only those the window
// manager manages: not the popups (the prompt, menus, tips), which come and go
// on their own timers.
inline std::set<Window> ShownTopLevels(Display* d, bool managed = false) {
  std::set<Window> out;
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  XSync(d, False);
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes wa;
    if (XGetWindowAttributes(d, kids[i], &wa) && wa.map_state == IsViewable &&
        !(managed && wa.override_redirect))
      out.insert(kids[i]);
  }
  if (kids) XFree(kids);
  return out;
}

}  // namespace vtest
