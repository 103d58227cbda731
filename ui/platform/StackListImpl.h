// The stacking order of a back end's top-level windows, topmost first.
//
// Invariants after every call: the topmost windows come before all others,
// each band keeping its order; an owned window of the same band lies above
// its owner (raising an owner lifts its owned windows directly above it).
#pragma once

#include <vector>

#include "tarnw/Platform.h"

namespace wplat {

class StackList {
 public:
  void Add(WinId win, WinId owner, bool topmost);  // at the bottom of its band
  void Remove(WinId win);
  void Raise(WinId win);  // to the top of its band
  bool PlaceBelow(WinId win, WinId above);
  void SetTopmost(WinId win, bool topmost);
  bool Topmost(WinId win) const;
  WinId Owner(WinId win) const;
  const std::vector<WinId>& Order() const { return m_order; }

 private:
  struct Entry {
    WinId win;
    WinId owner;
    bool topmost;
  };
  const Entry* Find(WinId win) const;
  void Normalise();

  std::vector<Entry> m_entries;
  std::vector<WinId> m_order;
};

}  // namespace wplat
