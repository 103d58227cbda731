// Selections of the X11 back end: the CLIPBOARD selection (owned with a
// TARGETS map, large data in INCR pieces both ways) and XDND drops onto our
// windows. Both read other programs' data through one converter, and both
// are served from the back end's loop: requests arrive as X events that
// X11Platform::Translate hands to OnEvent.
//
// Invariants:
// - One hidden window of ours owns the selection and receives what we ask
//   others for; m_items is what we own, empty when another program owns it.
// - Every outgoing INCR transfer is bounded in time; every incoming one has
//   one deadline and one size cap (m_limits) for the whole transfer, and one
//   transfer runs at a time: a paste or drop asked for while one is read
//   fails at once. An owner that broke a limit is not asked again until the
//   selection changes hands or the deadline's length has passed.
// - A drop that is being read keeps its drag: another source's XdndEnter
//   meanwhile is refused (its positions answered "no", its drop finished
//   unaccepted), so the first source gets its XdndFinished.
// - A drag is only tracked for windows that took drops (XdndAware), from the
//   XdndEnter of its source until the answer to its drop or its leave.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/TransferImpl.h"
#include "tarnw/Platform.h"

namespace wplat {

class X11Platform;

class X11Selections final : public IClipboard {
 public:
  explicit X11Selections(X11Platform* owner);
  ~X11Selections() override;

  // IClipboard over CLIPBOARD.
  bool SetItems(std::vector<Item> items) override;
  bool GetItem(const std::string& type, std::vector<uint8_t>* data) override;
  std::vector<std::string> Types() override;

  // Takes selection and XDND events; false for every other event.
  bool OnEvent(const XEvent& xe);

  // XDND (X11Dnd.cpp).
  bool EnableDrop(Window xid);
  IDataOffer* DragData();
  void DragAnswer(Window xid, uint32_t effect);
  void ForgetWindow(Window xid);

  void SetLimits(const TransferLimits& limits) { m_limits = limits; }

  // The largest piece written to a property at once; more goes by INCR.
  size_t ChunkBytes() const { return m_chunk; }
  // The window that owns and requests selections for us.
  Window SelectionWindow() const { return m_win; }

 private:
  struct Outgoing {
    Window requestor;
    Atom property;
    Atom type;
    std::shared_ptr<const std::vector<uint8_t>> data;
    size_t offset = 0;
    bool finished = false;  // the closing empty piece was written
    std::chrono::steady_clock::time_point started;
  };
  struct Drag {
    Window source = 0;
    Window target = 0;  // our window under the drag
    int version = 0;
    std::vector<std::string> types;
    int32_t rootX = 0, rootY = 0;
    Time dropTime = CurrentTime;
    bool dropped = false;
    bool entered = false;
  };
  // The data of the drag under way, read from its source on demand.
  class DragOffer final : public IDataOffer {
   public:
    explicit DragOffer(X11Selections* sel) : m_sel(sel) {}
    bool GetItem(const std::string& type, std::vector<uint8_t>* data) override;
    std::vector<std::string> Types() override;

   private:
    X11Selections* m_sel;
  };

  // X11Clipboard.cpp
  Time ServerTime();
  void OnSelectionRequest(const XSelectionRequestEvent& req);
  bool Serve(const XSelectionRequestEvent& req, Atom property);
  void OnPropertyDelete(const XPropertyEvent& pe);
  void DropStaleTransfers();
  std::string AtomName(Atom atom);
  // Converts the selection to target on our window and reads the answer,
  // INCR included; false when refused, too large or too slow.
  bool Convert(Atom selection, Atom target, Time time, std::vector<uint8_t>* data, Atom* type, int* format);
  enum class Outcome { kOk, kRefused, kBroken };  // kBroken: a limit or the protocol
  Outcome ConvertOnce(Atom selection, Atom target, Time time, std::chrono::steady_clock::time_point deadline,
                      std::vector<uint8_t>* data, Atom* type, int* format);
  bool ReadProperty(std::vector<uint8_t>* data, Atom* type, int* format, size_t cap);
  // Names of many atoms in one round trip; unknown ones come back empty and
  // are remembered as such.
  std::vector<std::string> AtomNames(const std::vector<Atom>& atoms);
  bool OwnsClipboard() const { return m_owned; }
  // Whether the clipboard is ours still, asked of the server; Forget drops
  // what we offered once it is not.
  bool StillOwner();
  void Forget();

  // X11Dnd.cpp
  bool OnClientMessage(const XClientMessageEvent& cm);
  void OnXdndEnter(const XClientMessageEvent& cm);
  void OnXdndPosition(const XClientMessageEvent& cm);
  void OnXdndDrop(const XClientMessageEvent& cm);
  void SendToSource(Atom type, long l1, long l2, long l3, long l4);
  void SendTo(Window source, Window target, Atom type, long l1, long l2, long l3, long l4);
  uint32_t EffectOf(Atom action) const;
  Atom ActionOf(uint32_t effect) const;
  uint32_t SourceActions();

  X11Platform* m_owner;
  Display* m_dpy;
  Window m_win = 0;
  size_t m_chunk = 0;
  struct Atoms {
    Atom clipboard, targets, timestamp, multiple, incr, atomPair, property, timeProbe;
    Atom xdndAware, xdndEnter, xdndPosition, xdndStatus, xdndLeave, xdndDrop, xdndFinished, xdndSelection,
        xdndTypeList, xdndActionCopy, xdndActionMove, xdndActionLink, xdndActionAsk, xdndActionPrivate,
        xdndActionList;
  } m_a{};

  std::vector<Item> m_items;
  std::vector<Atom> m_itemAtoms;  // the atom of each item's type
  std::vector<std::shared_ptr<const std::vector<uint8_t>>> m_itemData;
  bool m_owned = false;
  Time m_ownedSince = CurrentTime;
  std::vector<Outgoing> m_outgoing;
  std::map<Atom, std::string> m_atomNames;  // empty: no such atom
  TransferLimits m_limits;
  bool m_converting = false;
  Window m_badOwner = 0;
  std::chrono::steady_clock::time_point m_badSince;

  std::set<Window> m_dropWindows;
  Drag m_drag;
  std::unique_ptr<DragOffer> m_dragOffer;
};

}  // namespace wplat
