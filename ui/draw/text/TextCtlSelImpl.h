// The selection of the simple text controls (the multi-line text and edit,
// the wrapping edit, the grid's cell editor). Invariant, after Clamp:
// 0 <= start <= end <= the text length and 0 <= anchor <= the length. The
// anchor is the end that stays while the mouse or Shift moves the other.
#pragma once

#include <algorithm>
#include <cstdint>

#include "tarnc/Str.h"

namespace textctl {

struct Sel {
  int32_t start = 0, end = 0, anchor = 0;

  // Back into a text of n characters, after it changed under the selection.
  void Clamp(int32_t n) {
    start = std::clamp(start, 0, n);
    end = std::clamp(end, start, n);
    anchor = std::clamp(anchor, 0, n);
  }
  void Collapse(int32_t at) { start = end = anchor = at; }
  void All(int32_t n) {
    start = anchor = 0;
    end = n;
  }
  // The mouse dragged to `hit`: the selection runs between it and the
  // anchor, and a drag back onto the anchor leaves a caret there.
  void DragTo(int32_t hit) {
    if (hit < anchor && hit != start) {
      start = hit;
      end = anchor;
    } else if (hit > anchor && hit != end) {
      start = anchor;
      end = hit;
    } else if (hit == anchor) {
      Collapse(hit);
    }
  }
  // From the anchor to `to`, whichever side of it `to` lies.
  void Span(int32_t to) {
    start = std::min(anchor, to);
    end = std::max(anchor, to);
  }
  // Shift+Left and Shift+Right: the end away from the anchor moves one
  // character, shrinking the selection before it grows the other way.
  void ShiftLeft() {
    if (anchor < end) {
      --end;
    } else if (start > 0) {
      --start;
    }
  }
  void ShiftRight(int32_t n) {
    if (start < anchor) {
      ++start;
    } else if (end < n) {
      ++end;
    }
  }
  // Deletes the selected characters of `text` and leaves a caret at the
  // start; answers false, changing nothing, when nothing is selected.
  bool DeleteFrom(IStr* text) {
    if (end <= start) return false;
    text->StrDelete(static_cast<uint32_t>(start), static_cast<uint32_t>(end - start));
    end = anchor = start;
    return true;
  }
};

}  // namespace textctl
