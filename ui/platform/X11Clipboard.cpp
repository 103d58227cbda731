// The CLIPBOARD selection: owning it with a TARGETS map and serving requests
// (INCR for large data) from the loop, and reading other programs' data.
#include <X11/Xatom.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/X11ClipboardImpl.h"
#include "platform/X11PlatformImpl.h"

namespace wplat {

namespace {

// How long the server may take to tell our own property change.
constexpr int32_t kPieceWaitMs = 3000;
// A TARGETS list longer than this is read no further: no program offers so
// many forms of one thing.
constexpr size_t kMaxTargets = 1024;

int32_t MsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int32_t>(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
}
// How long a requestor may leave an INCR transfer of ours unread.
constexpr auto kStaleTransfer = std::chrono::seconds(30);

}  // namespace

X11Selections::X11Selections(X11Platform* owner) : m_owner(owner), m_dpy(owner->Dpy()) {
  struct {
    Atom* atom;
    const char* name;
  } atoms[] = {
      {&m_a.clipboard, "CLIPBOARD"},
      {&m_a.targets, "TARGETS"},
      {&m_a.timestamp, "TIMESTAMP"},
      {&m_a.multiple, "MULTIPLE"},
      {&m_a.incr, "INCR"},
      {&m_a.atomPair, "ATOM_PAIR"},
      {&m_a.property, "VELMORA_SELECTION"},
      {&m_a.timeProbe, "VELMORA_TIME"},
      {&m_a.xdndAware, "XdndAware"},
      {&m_a.xdndEnter, "XdndEnter"},
      {&m_a.xdndPosition, "XdndPosition"},
      {&m_a.xdndStatus, "XdndStatus"},
      {&m_a.xdndLeave, "XdndLeave"},
      {&m_a.xdndDrop, "XdndDrop"},
      {&m_a.xdndFinished, "XdndFinished"},
      {&m_a.xdndSelection, "XdndSelection"},
      {&m_a.xdndTypeList, "XdndTypeList"},
      {&m_a.xdndActionCopy, "XdndActionCopy"},
      {&m_a.xdndActionMove, "XdndActionMove"},
      {&m_a.xdndActionLink, "XdndActionLink"},
      {&m_a.xdndActionAsk, "XdndActionAsk"},
      {&m_a.xdndActionPrivate, "XdndActionPrivate"},
      {&m_a.xdndActionList, "XdndActionList"},
  };
  for (auto& a : atoms) *a.atom = XInternAtom(m_dpy, a.name, False);
  XSetWindowAttributes attrs{};
  attrs.event_mask = PropertyChangeMask;
  m_win = XCreateWindow(m_dpy, DefaultRootWindow(m_dpy), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                        CopyFromParent, CWEventMask, &attrs);
  // Pieces stay well inside one request, and small enough that a slow
  // reader does not hold much of the server's memory.
  long maxRequest = XExtendedMaxRequestSize(m_dpy);
  if (maxRequest <= 0) maxRequest = XMaxRequestSize(m_dpy);
  m_chunk = std::clamp<size_t>(static_cast<size_t>(maxRequest) * 4 / 2, 4096, size_t{1} << 20);
}

std::string X11Selections::AtomName(Atom atom) {
  if (atom == None) return {};
  return AtomNames({atom})[0];
}

std::vector<std::string> X11Selections::AtomNames(const std::vector<Atom>& atoms) {
  std::vector<Atom> unknown;
  for (Atom a : atoms)
    if (a != None && !m_atomNames.count(a) && std::find(unknown.begin(), unknown.end(), a) == unknown.end())
      unknown.push_back(a);
  if (!unknown.empty()) {
    // One round trip for all of them; a name that does not exist is kept as
    // such, so that a list of made-up atoms costs nothing the next time.
    std::vector<char*> names(unknown.size(), nullptr);
    X11ErrorTrap trap(m_dpy);
    XGetAtomNames(m_dpy, unknown.data(), static_cast<int>(unknown.size()), names.data());
    trap.Failed();
    for (size_t i = 0; i < unknown.size(); ++i) {
      m_atomNames[unknown[i]] = names[i] ? names[i] : "";
      if (names[i]) XFree(names[i]);
    }
  }
  std::vector<std::string> out;
  out.reserve(atoms.size());
  for (Atom a : atoms) out.push_back(a == None ? std::string() : m_atomNames[a]);
  return out;
}

// A server time for taking the selection: the time of a property change of
// our own window.
Time X11Selections::ServerTime() {
  XChangeProperty(m_dpy, m_win, m_a.timeProbe, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
  XEvent xe;
  const Window win = m_win;
  const Atom probe = m_a.timeProbe;
  if (m_owner->WaitForX(
          [win, probe](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == win && e.xproperty.atom == probe;
          },
          kPieceWaitMs, &xe))
    return xe.xproperty.time;
  return CurrentTime;
}

bool X11Selections::SetItems(std::vector<Item> items) {
  std::vector<Atom> atoms;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].type.empty()) return false;
    for (size_t j = 0; j < i; ++j)
      if (items[j].type == items[i].type) return false;
    atoms.push_back(XInternAtom(m_dpy, items[i].type.c_str(), False));
  }
  const Time now = ServerTime();
  XSetSelectionOwner(m_dpy, m_a.clipboard, m_win, now);
  if (XGetSelectionOwner(m_dpy, m_a.clipboard) != m_win) return false;
  m_itemData.clear();
  for (Item& item : items)
    m_itemData.push_back(std::make_shared<const std::vector<uint8_t>>(std::move(item.data)));
  for (Item& item : items) item.data.clear();
  m_items = std::move(items);
  m_itemAtoms = std::move(atoms);
  m_owned = true;
  m_ownedSince = now;
  return true;
}

// Another program may have taken the clipboard since our loop last ran,
// its SelectionClear still on the way: the server says who owns it now, so
// that a paste never answers our own earlier copy.
bool X11Selections::StillOwner() {
  if (m_owned && XGetSelectionOwner(m_dpy, m_a.clipboard) != m_win) Forget();
  return m_owned;
}

void X11Selections::Forget() {
  m_badOwner = 0;
  m_owned = false;
  m_items.clear();
  m_itemAtoms.clear();
  m_itemData.clear();
}

bool X11Selections::GetItem(const std::string& type, std::vector<uint8_t>* data) {
  data->clear();
  if (type.empty()) return false;
  if (StillOwner()) {
    for (size_t i = 0; i < m_items.size(); ++i) {
      if (m_items[i].type == type) {
        *data = *m_itemData[i];
        return true;
      }
    }
    return false;
  }
  Atom got = None;
  int format = 0;
  if (!Convert(m_a.clipboard, XInternAtom(m_dpy, type.c_str(), False), CurrentTime, data, &got, &format)) {
    data->clear();
    return false;
  }
  return true;
}

std::vector<std::string> X11Selections::Types() {
  std::vector<std::string> types;
  if (StillOwner()) {
    for (const Item& item : m_items) types.push_back(item.type);
    return types;
  }
  std::vector<uint8_t> data;
  Atom type = None;
  int format = 0;
  if (!Convert(m_a.clipboard, m_a.targets, CurrentTime, &data, &type, &format) || format != 32) return types;
  const size_t n = std::min(data.size() / sizeof(Atom), kMaxTargets);
  std::vector<Atom> atoms;
  for (size_t i = 0; i < n; ++i) {
    Atom atom;
    std::memcpy(&atom, data.data() + i * sizeof(Atom), sizeof atom);
    if (atom == m_a.targets || atom == m_a.timestamp || atom == m_a.multiple) continue;
    atoms.push_back(atom);
  }
  for (std::string& name : AtomNames(atoms))
    if (!name.empty() && std::find(types.begin(), types.end(), name) == types.end())
      types.push_back(std::move(name));
  return types;
}

bool X11Selections::OnEvent(const XEvent& xe) {
  switch (xe.type) {
    case SelectionRequest:
      if (xe.xselectionrequest.owner != m_win) return false;
      OnSelectionRequest(xe.xselectionrequest);
      return true;
    case SelectionClear:
      if (xe.xselectionclear.window != m_win) return false;
      // A clear older than our latest taking belongs to an earlier one.
      if (xe.xselectionclear.selection == m_a.clipboard && xe.xselectionclear.time >= m_ownedSince) Forget();
      return true;
    case PropertyNotify:
      if (xe.xproperty.window == m_win) return true;
      if (xe.xproperty.state == PropertyDelete) OnPropertyDelete(xe.xproperty);
      return false;
    case SelectionNotify:
      return xe.xselection.requestor == m_win;
    case ClientMessage:
      return OnClientMessage(xe.xclient);
  }
  return false;
}

void X11Selections::OnSelectionRequest(const XSelectionRequestEvent& req) {
  // Clients of the old conventions name no property: the target is used.
  const Atom property = req.property == None ? req.target : req.property;
  const bool served = req.selection == m_a.clipboard && m_owned &&
                      (req.time == CurrentTime || req.time >= m_ownedSince) && Serve(req, property);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = m_dpy;
  reply.xselection.requestor = req.requestor;
  reply.xselection.selection = req.selection;
  reply.xselection.target = req.target;
  reply.xselection.property = served ? property : None;
  reply.xselection.time = req.time;
  X11ErrorTrap trap(m_dpy);
  XSendEvent(m_dpy, req.requestor, False, NoEventMask, &reply);
  trap.Failed();
}

bool X11Selections::Serve(const XSelectionRequestEvent& req, Atom property) {
  X11ErrorTrap trap(m_dpy);
  if (req.target == m_a.targets) {
    std::vector<Atom> list = {m_a.targets, m_a.timestamp};
    list.insert(list.end(), m_itemAtoms.begin(), m_itemAtoms.end());
    XChangeProperty(m_dpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
    return !trap.Failed();
  }
  if (req.target == m_a.timestamp) {
    const long t = static_cast<long>(m_ownedSince);
    XChangeProperty(m_dpy, req.requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&t), 1);
    return !trap.Failed();
  }
  const auto it = std::find(m_itemAtoms.begin(), m_itemAtoms.end(), req.target);
  if (it == m_itemAtoms.end()) return false;
  const auto& data = m_itemData[static_cast<size_t>(it - m_itemAtoms.begin())];
  if (data->size() <= m_chunk) {
    XChangeProperty(m_dpy, req.requestor, property, req.target, 8, PropModeReplace, data->data(),
                    static_cast<int>(data->size()));
    return !trap.Failed();
  }
  // Large data goes in pieces: each deletion of the property asks for the next.
  DropStaleTransfers();
  XSelectInput(m_dpy, req.requestor, PropertyChangeMask);
  const long size = static_cast<long>(std::min<size_t>(data->size(), LONG_MAX));
  XChangeProperty(m_dpy, req.requestor, property, m_a.incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  if (trap.Failed()) return false;
  m_outgoing.push_back(
      {req.requestor, property, req.target, data, 0, false, std::chrono::steady_clock::now()});
  return true;
}

void X11Selections::OnPropertyDelete(const XPropertyEvent& pe) {
  for (size_t i = 0; i < m_outgoing.size(); ++i) {
    Outgoing& t = m_outgoing[i];
    if (t.requestor != pe.window || t.property != pe.atom) continue;
    X11ErrorTrap trap(m_dpy);
    const size_t n = std::min(m_chunk, t.data->size() - t.offset);
    XChangeProperty(m_dpy, t.requestor, t.property, t.type, 8, PropModeReplace, t.data->data() + t.offset,
                    static_cast<int>(n));
    t.offset += n;
    // The empty piece after the last one ends the transfer.
    const bool done = n == 0 || trap.Failed();
    if (done) {
      XSelectInput(m_dpy, t.requestor, NoEventMask);
      trap.Failed();
      m_outgoing.erase(m_outgoing.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
}

void X11Selections::DropStaleTransfers() {
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(m_outgoing, [now](const Outgoing& t) { return now - t.started > kStaleTransfer; });
}

bool X11Selections::ReadProperty(std::vector<uint8_t>* data, Atom* type, int* format, size_t cap) {
  data->clear();
  long offset = 0;
  for (;;) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0, after = 0;
    unsigned char* bytes = nullptr;
    if (XGetWindowProperty(m_dpy, m_win, m_a.property, offset, 1 << 20, False, AnyPropertyType, &actualType,
                           &actualFormat, &items, &after, &bytes) != Success) {
      return false;
    }
    // Format 32 comes as longs, whatever their size on this machine.
    const size_t unit = actualFormat == 32 ? sizeof(long) : actualFormat == 16 ? sizeof(short) : 1;
    const size_t n = static_cast<size_t>(items) * unit;
    if (data->size() + n > cap) {
      if (bytes) XFree(bytes);
      return false;
    }
    if (bytes && n) data->insert(data->end(), bytes, bytes + n);
    if (bytes) XFree(bytes);
    *type = actualType;
    *format = actualFormat;
    if (after == 0 || actualType == None) break;
    // Offsets count 32-bit units of the server's copy.
    offset += static_cast<long>(items * static_cast<unsigned long>(actualFormat) / 32);
  }
  XDeleteProperty(m_dpy, m_win, m_a.property);
  return true;
}

bool X11Selections::Convert(Atom selection, Atom target, Time time, std::vector<uint8_t>* data, Atom* type,
                            int* format) {
  data->clear();
  // One transfer at a time: what the loop runs while one is read may ask for
  // another (a paste key, a paint that looks at the clipboard), which fails.
  if (m_converting) return false;
  const Window owner = XGetSelectionOwner(m_dpy, selection);
  if (owner == None) return false;
  const auto now = std::chrono::steady_clock::now();
  if (owner == m_badOwner && now - m_badSince < std::chrono::milliseconds(m_limits.deadlineMs)) return false;
  m_converting = true;
  const Outcome outcome = ConvertOnce(
      selection, target, time, now + std::chrono::milliseconds(m_limits.deadlineMs), data, type, format);
  m_converting = false;
  if (outcome == Outcome::kBroken) {
    // The other types it offers would go the same way: not asked now.
    m_badOwner = owner;
    m_badSince = std::chrono::steady_clock::now();
  }
  if (outcome != Outcome::kOk) data->clear();
  return outcome == Outcome::kOk;
}

X11Selections::Outcome X11Selections::ConvertOnce(Atom selection, Atom target, Time time,
                                                  std::chrono::steady_clock::time_point deadline,
                                                  std::vector<uint8_t>* data, Atom* type, int* format) {
  const size_t cap = m_limits.maxBytes;
  XDeleteProperty(m_dpy, m_win, m_a.property);
  XConvertSelection(m_dpy, selection, target, m_a.property, m_win, time);
  XEvent xe;
  const Window win = m_win;
  if (!m_owner->WaitForX(
          [win, selection](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == win &&
                   e.xselection.selection == selection;
          },
          MsUntil(deadline), &xe, true))
    return Outcome::kBroken;
  if (xe.xselection.property == None) return Outcome::kRefused;
  if (!ReadProperty(data, type, format, cap)) return Outcome::kBroken;
  if (*type != m_a.incr) return Outcome::kOk;

  // INCR: the size it announces is at least what comes.
  if (data->size() >= sizeof(long)) {
    long announced = 0;
    std::memcpy(&announced, data->data(), sizeof announced);
    if (announced < 0 || static_cast<unsigned long>(announced) > cap) return Outcome::kBroken;
  }
  // Our deletion above asked for the first piece; each piece read and
  // deleted asks for the next, and an empty piece ends it.
  data->clear();
  const Atom prop = m_a.property;
  std::vector<uint8_t> piece;
  for (;;) {
    if (!m_owner->WaitForX(
            [win, prop](const XEvent& e) {
              return e.type == PropertyNotify && e.xproperty.window == win && e.xproperty.atom == prop &&
                     e.xproperty.state == PropertyNewValue;
            },
            MsUntil(deadline), &xe, true))
      return Outcome::kBroken;
    if (!ReadProperty(&piece, type, format, cap - data->size())) return Outcome::kBroken;
    if (piece.empty()) return Outcome::kOk;
    if (data->empty()) data->reserve(std::min(piece.size() * 8, cap));
    data->insert(data->end(), piece.begin(), piece.end());
  }
}

}  // namespace wplat
