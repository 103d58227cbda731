// XDND drops onto our windows: the source's messages become the platform's
// drag events, the framework's answers go back as XdndStatus and
// XdndFinished, and the dropped data is read through XdndSelection.
#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>

#include "platform/X11ClipboardImpl.h"
#include "platform/X11PlatformImpl.h"

namespace wplat {

namespace {

// The oldest and newest protocol versions we speak; we announce the newest.
constexpr int kMinVersion = 3;
constexpr int kX11DndVersion = 5;
// A source may list more types than it sends in XdndEnter; past this many
// the rest are not looked at.
constexpr unsigned long kMaxTypes = 256;

}  // namespace

bool X11Selections::DragOffer::GetItem(const std::string& type, std::vector<uint8_t>* data) {
  data->clear();
  const Drag& d = m_sel->m_drag;
  if (!d.source || std::find(d.types.begin(), d.types.end(), type) == d.types.end()) return false;
  // The data is the entered source's only while it holds the selection:
  // another source that took it since is not read in its place.
  if (XGetSelectionOwner(m_sel->m_dpy, m_sel->m_a.xdndSelection) != d.source) return false;
  Atom got = None;
  int format = 0;
  const Atom target = XInternAtom(m_sel->m_dpy, type.c_str(), False);
  return m_sel->Convert(m_sel->m_a.xdndSelection, target, d.dropped ? d.dropTime : CurrentTime, data, &got,
                        &format);
}

std::vector<std::string> X11Selections::DragOffer::Types() { return m_sel->m_drag.types; }

X11Selections::~X11Selections() {
  if (m_win) XDestroyWindow(m_dpy, m_win);
}

bool X11Selections::EnableDrop(Window xid) {
  const long version = kX11DndVersion;
  X11ErrorTrap trap(m_dpy);
  XChangeProperty(m_dpy, xid, m_a.xdndAware, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
  if (trap.Failed()) return false;
  m_dropWindows.insert(xid);
  return true;
}

void X11Selections::ForgetWindow(Window xid) {
  m_dropWindows.erase(xid);
  if (m_drag.target == xid) m_drag = Drag{};
}

IDataOffer* X11Selections::DragData() {
  if (!m_drag.source) return nullptr;
  if (!m_dragOffer) m_dragOffer = std::make_unique<DragOffer>(this);
  return m_dragOffer.get();
}

uint32_t X11Selections::EffectOf(Atom action) const {
  if (action == m_a.xdndActionCopy) return kDropCopy;
  if (action == m_a.xdndActionMove) return kDropMove;
  if (action == m_a.xdndActionLink) return kDropLink;
  return kDropNone;
}

Atom X11Selections::ActionOf(uint32_t effect) const {
  if (effect & kDropCopy) return m_a.xdndActionCopy;
  if (effect & kDropMove) return m_a.xdndActionMove;
  if (effect & kDropLink) return m_a.xdndActionLink;
  return None;
}

// What the source offers besides the action it asks for: its action list.
uint32_t X11Selections::SourceActions() {
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* bytes = nullptr;
  uint32_t effects = 0;
  X11ErrorTrap trap(m_dpy);
  if (XGetWindowProperty(m_dpy, m_drag.source, m_a.xdndActionList, 0, 64, False, XA_ATOM, &type, &format, &n,
                         &after, &bytes) == Success &&
      bytes && format == 32) {
    const long* list = reinterpret_cast<const long*>(bytes);
    for (unsigned long i = 0; i < n; ++i) effects |= EffectOf(static_cast<Atom>(list[i]));
  }
  if (bytes) XFree(bytes);
  trap.Failed();
  return effects;
}

bool X11Selections::OnClientMessage(const XClientMessageEvent& cm) {
  const Atom t = cm.message_type;
  if (t != m_a.xdndEnter && t != m_a.xdndPosition && t != m_a.xdndLeave && t != m_a.xdndDrop) return false;
  if (!m_dropWindows.count(cm.window) || cm.format != 32) return true;
  const auto from = static_cast<Window>(cm.data.l[0]);
  // A drop being read keeps its drag until the framework answers it: another
  // source meanwhile is told no at each step and gets nothing of ours.
  if (m_drag.dropped && from != m_drag.source) {
    if (t == m_a.xdndPosition) SendTo(from, cm.window, m_a.xdndStatus, 0, 0, 0, None);
    if (t == m_a.xdndDrop) SendTo(from, cm.window, m_a.xdndFinished, 0, 0, 0, 0);
    return true;
  }
  if (t == m_a.xdndEnter) {
    OnXdndEnter(cm);
    return true;
  }
  // Messages of another source than the one that entered are not ours to take.
  if (!m_drag.source || from != m_drag.source || m_drag.target != cm.window) return true;
  if (t == m_a.xdndPosition) {
    OnXdndPosition(cm);
  } else if (t == m_a.xdndDrop) {
    OnXdndDrop(cm);
  } else {
    const WinId win = m_owner->FromXid(m_drag.target);
    const bool entered = m_drag.entered;
    m_drag = Drag{};
    if (win && entered) m_owner->m_queue.Push(m_owner->Make(kEvDragLeave, win, m_owner->NowMs()));
  }
  return true;
}

void X11Selections::OnXdndEnter(const XClientMessageEvent& cm) {
  const int version = static_cast<int>((static_cast<unsigned long>(cm.data.l[1]) >> 24) & 0xFF);
  if (version < kMinVersion) return;
  if (m_drag.source && m_drag.entered) {
    if (const WinId old = m_owner->FromXid(m_drag.target))
      m_owner->m_queue.Push(m_owner->Make(kEvDragLeave, old, m_owner->NowMs()));
  }
  Drag d;
  d.source = static_cast<Window>(cm.data.l[0]);
  d.target = cm.window;
  d.version = std::min(version, kX11DndVersion);
  std::vector<Atom> atoms;
  if (cm.data.l[1] & 1) {
    // More than three types: the source's list.
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* bytes = nullptr;
    X11ErrorTrap trap(m_dpy);
    if (XGetWindowProperty(m_dpy, d.source, m_a.xdndTypeList, 0, static_cast<long>(kMaxTypes), False, XA_ATOM,
                           &type, &format, &n, &after, &bytes) == Success &&
        bytes && format == 32) {
      const long* list = reinterpret_cast<const long*>(bytes);
      for (unsigned long i = 0; i < n; ++i) atoms.push_back(static_cast<Atom>(list[i]));
    }
    if (bytes) XFree(bytes);
    if (trap.Failed()) return;
  } else {
    for (int i = 2; i <= 4; ++i)
      if (cm.data.l[i]) atoms.push_back(static_cast<Atom>(cm.data.l[i]));
  }
  for (Atom a : atoms) {
    std::string name = AtomName(a);
    if (!name.empty() && std::find(d.types.begin(), d.types.end(), name) == d.types.end())
      d.types.push_back(std::move(name));
  }
  m_drag = std::move(d);
}

void X11Selections::OnXdndPosition(const XClientMessageEvent& cm) {
  const WinId win = m_owner->FromXid(m_drag.target);
  Rect r;
  if (!win || !m_owner->GetRect(win, &r)) return;
  m_drag.rootX = static_cast<int32_t>((static_cast<unsigned long>(cm.data.l[2]) >> 16) & 0xFFFF);
  m_drag.rootY = static_cast<int32_t>(static_cast<unsigned long>(cm.data.l[2]) & 0xFFFF);
  const Atom action = m_drag.version >= 2 ? static_cast<Atom>(cm.data.l[4]) : m_a.xdndActionCopy;
  uint32_t allowed = EffectOf(action);
  if (action == m_a.xdndActionAsk || action == m_a.xdndActionPrivate) allowed |= kDropCopy;
  allowed |= SourceActions();
  // The keys held now choose among the allowed effects, as over any window.
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(m_dpy, m_drag.target, &root, &child, &rx, &ry, &wx, &wy, &mask);
  Event ev = m_owner->Make(m_drag.entered ? kEvDragOver : kEvDragEnter, win, m_owner->NowMs());
  m_drag.entered = true;
  ev.screenX = m_drag.rootX;
  ev.screenY = m_drag.rootY;
  ev.x = m_drag.rootX - r.left;
  ev.y = m_drag.rootY - r.top;
  ev.mods = m_owner->ModsFromState(mask);
  ev.id = static_cast<int32_t>(allowed);
  m_owner->m_queue.Push(ev);
}

void X11Selections::OnXdndDrop(const XClientMessageEvent& cm) {
  const WinId win = m_owner->FromXid(m_drag.target);
  if (!win || !m_drag.entered) {
    SendToSource(m_a.xdndFinished, 0, 0, 0, 0);
    m_drag = Drag{};
    return;
  }
  m_drag.dropped = true;
  m_drag.dropTime = m_drag.version >= 1 ? static_cast<Time>(cm.data.l[2]) : CurrentTime;
  Rect r;
  m_owner->GetRect(win, &r);
  Event ev = m_owner->Make(kEvDrop, win, m_owner->NowMs());
  ev.screenX = m_drag.rootX;
  ev.screenY = m_drag.rootY;
  ev.x = m_drag.rootX - r.left;
  ev.y = m_drag.rootY - r.top;
  ev.mods = 0;
  m_owner->m_queue.Push(ev);
}

void X11Selections::SendToSource(Atom type, long l1, long l2, long l3, long l4) {
  if (m_drag.source) SendTo(m_drag.source, m_drag.target, type, l1, l2, l3, l4);
}

void X11Selections::SendTo(Window source, Window target, Atom type, long l1, long l2, long l3, long l4) {
  XEvent xe{};
  xe.xclient.type = ClientMessage;
  xe.xclient.display = m_dpy;
  xe.xclient.window = source;
  xe.xclient.message_type = type;
  xe.xclient.format = 32;
  xe.xclient.data.l[0] = static_cast<long>(target);
  xe.xclient.data.l[1] = l1;
  xe.xclient.data.l[2] = l2;
  xe.xclient.data.l[3] = l3;
  xe.xclient.data.l[4] = l4;
  X11ErrorTrap trap(m_dpy);
  XSendEvent(m_dpy, source, False, NoEventMask, &xe);
  trap.Failed();
}

void X11Selections::DragAnswer(Window xid, uint32_t effect) {
  if (!m_drag.source || m_drag.target != xid) return;
  const Atom action = ActionOf(effect);
  if (m_drag.dropped) {
    // Versions before 5 know only that the drop ended.
    SendToSource(m_a.xdndFinished, m_drag.version >= 5 && action != None ? 1 : 0,
                 m_drag.version >= 5 ? static_cast<long>(action) : 0, 0, 0);
    m_drag = Drag{};
    return;
  }
  // An empty rectangle asks for a position message on every move.
  SendToSource(m_a.xdndStatus, action != None ? 3 : 2, 0, 0, static_cast<long>(action));
}

}  // namespace wplat
