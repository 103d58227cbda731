// A small XDND drag source for the tests, on a connection of its own: it
// finds the XdndAware window under each point as a desktop source does,
// sends the protocol's messages, serves XdndSelection and records what the
// target answered. Run it on a thread while the target's loop runs.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace cliptest {

// Run is a whole drag: it opens the connection and the window and sends the messages in protocol
// order, and while WaitFor waits, Handle serves the data and fills in the Result.
class XdndSource {
 public:
  struct Item {
    std::string type;
    std::string data;
  };
  struct Result {
    bool opened = false;
    bool aware = false;     // an XdndAware window was under the first point
    int statuses = 0;       // XdndStatus messages received
    bool accepted = false;  // the last status accepted
    std::string action;     // the last status's action
    bool finished = false;  // XdndFinished came
    bool finishOk = false;  // its accepted bit (version 5)
    std::string finishAction;
    std::vector<std::string> requested;  // the types the target read
  };

  XdndSource(std::string display, std::vector<Item> items, std::string action,
             std::vector<std::string> actionList)
      : m_display(std::move(display)),
        m_items(std::move(items)),
        m_action(std::move(action)),
        m_actionList(std::move(actionList)) {}

  // Drags over the root points and drops at the last one (or leaves).
  Result Run(const std::vector<std::pair<int, int>>& points, bool drop) {
    Result r;
    m_dpy = XOpenDisplay(m_display.c_str());
    if (!m_dpy) return r;
    r.opened = true;
    const Window root = DefaultRootWindow(m_dpy);
    // Never mapped: it owns the selection and is named as the source in the first field of each
    // message, which tells the target where to send its answers.
    m_win = XCreateSimpleWindow(m_dpy, root, 0, 0, 1, 1, 0, 0, 0);
    Atom xdndSelection = A("XdndSelection");
    // Owned before XdndEnter goes out, since a target may ask for the data as soon as it knows of
    // the drag.
    XSetSelectionOwner(m_dpy, xdndSelection, m_win, CurrentTime);
    std::vector<Atom> types;
    for (const Item& i : m_items) types.push_back(A(i.type.c_str()));
    // XdndEnter has room for three types; a longer list goes in this property. Xlib takes format
    // 32 data as an array of longs, which fits an array of Atom.
    if (types.size() > 3)
      XChangeProperty(m_dpy, m_win, A("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
    if (!m_actionList.empty()) {
      std::vector<Atom> list;
      for (const std::string& a : m_actionList) list.push_back(A(a.c_str()));
      XChangeProperty(m_dpy, m_win, A("XdndActionList"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
    }
    int tx = 0, ty = 0;
    // The child of the root at the first point is the target for the whole drag; later points are
    // not looked up again.
    XTranslateCoordinates(m_dpy, root, root, points[0].first, points[0].second, &tx, &ty, &m_target);
    r.aware = m_target && IsAware(m_target);
    if (!r.aware) {
      XCloseDisplay(m_dpy);
      return r;
    }
    // The version sits in the top byte, and bit 0 says that XdndTypeList is to be read: four types
    // give 0x05000001, three give 0x05000000. Slots without a type stay 0.
    long enter[5] = {static_cast<long>(m_win), (5L << 24) | (types.size() > 3 ? 1 : 0), 0, 0, 0};
    for (size_t i = 0; i < types.size() && i < 3; ++i) enter[2 + i] = static_cast<long>(types[i]);
    Send(A("XdndEnter"), enter);
    for (const auto& [x, y] : points) {
      // Root x and y share one field: 150,140 goes out as 0x0096008C.
      long pos[5] = {static_cast<long>(m_win), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
                     static_cast<long>(A(m_action.c_str()))};
      // Counted from here so that an earlier status does not end the wait; after five seconds
      // without a new one the drag goes on.
      const int before = r.statuses;
      Send(A("XdndPosition"), pos);
      WaitFor(&r, [&] { return r.statuses > before; });
    }
    if (drop) {
      // Sent even when the last status refused, so a test can see how the target finishes such a
      // drop. Requests for the data are served during the wait that follows.
      long d[5] = {static_cast<long>(m_win), 0, CurrentTime, 0, 0};
      Send(A("XdndDrop"), d);
      WaitFor(&r, [&] { return r.finished; });
    } else {
      long l[5] = {static_cast<long>(m_win), 0, 0, 0, 0};
      Send(A("XdndLeave"), l);
      // Nothing answers a leave, so the sync makes sure the server has it before the connection
      // closes.
      XSync(m_dpy, False);
    }
    XDestroyWindow(m_dpy, m_win);
    XCloseDisplay(m_dpy);
    return r;
  }

 private:
  Atom A(const char* name) { return XInternAtom(m_dpy, name, False); }

  bool IsAware(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* bytes = nullptr;
    // Asks for one item of type ATOM; a missing property or one of another type leaves n at 0. The
    // version stored in it is not looked at.
    const bool ok = XGetWindowProperty(m_dpy, w, A("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &n,
                                       &after, &bytes) == Success &&
                    bytes && n == 1;
    if (bytes) XFree(bytes);
    return ok;
  }

  void Send(Atom type, const long* l) {
    XEvent xe{};
    xe.xclient.type = ClientMessage;
    xe.xclient.window = m_target;
    xe.xclient.message_type = type;
    xe.xclient.format = 32;
    for (int i = 0; i < 5; ++i) xe.xclient.data.l[i] = l[i];
    XSendEvent(m_dpy, m_target, False, NoEventMask, &xe);
    XFlush(m_dpy);
  }

  std::string Name(Atom a) {
    // None is no atom, and asking the server for its name would raise an X error.
    if (a == None) return "None";
    char* n = XGetAtomName(m_dpy, a);
    std::string s = n ? n : "";
    if (n) XFree(n);
    return s;
  }

  // Handles what comes until done() holds or five seconds passed.
  template <class Done>
  void WaitFor(Result* r, Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      // Emptied before the poll, because Xlib may already have read events off the socket, and
      // poll would not see those.
      while (XPending(m_dpy)) {
        XEvent xe;
        XNextEvent(m_dpy, &xe);
        Handle(xe, r);
      }
      if (done()) return;
      pollfd fd{ConnectionNumber(m_dpy), POLLIN, 0};
      ::poll(&fd, 1, 20);
    }
  }

  void Handle(const XEvent& xe, Result* r) {
    if (xe.type == ClientMessage && xe.xclient.message_type == A("XdndStatus")) {
      ++r->statuses;
      r->accepted = xe.xclient.data.l[1] & 1;
      r->action = Name(static_cast<Atom>(xe.xclient.data.l[4]));
    } else if (xe.type == ClientMessage && xe.xclient.message_type == A("XdndFinished")) {
      r->finished = true;
      r->finishOk = xe.xclient.data.l[1] & 1;
      r->finishAction = Name(static_cast<Atom>(xe.xclient.data.l[2]));
    } else if (xe.type == SelectionRequest) {
      const XSelectionRequestEvent& req = xe.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = req.requestor;
      reply.xselection.selection = req.selection;
      reply.xselection.target = req.target;
      reply.xselection.time = req.time;
      // None tells the requestor that the conversion failed; it stays so when no item has the
      // type.
      reply.xselection.property = None;
      const std::string type = Name(req.target);
      r->requested.push_back(type);
      for (const Item& i : m_items) {
        if (i.type != type) continue;
        XChangeProperty(m_dpy, req.requestor, req.property, req.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(i.data.data()),
                        static_cast<int>(i.data.size()));
        reply.xselection.property = req.property;
      }
      // Goes out after the data is in the property, because the requestor reads it on this event.
      XSendEvent(m_dpy, req.requestor, False, NoEventMask, &reply);
      XFlush(m_dpy);
    }
  }

  std::string m_display;
  std::vector<Item> m_items;
  std::string m_action;
  std::vector<std::string> m_actionList;
  Display* m_dpy = nullptr;
  Window m_win = 0;
  Window m_target = 0;
};

}  // namespace cliptest
