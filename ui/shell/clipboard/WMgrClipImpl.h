// The window manager's clipboard and drop messages, and its format table.
//
// Invariants:
// - m_table[0] is 0xFFFFFFFF and never used; entries 1..198 are format
//   numbers up to the first 0; m_table[199] stays 0, so a walk always ends.
// - Copy and paste go through the platform's clipboard; without one every
//   message answers null or 0.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tarnw/Clipboard.h"

class CWMgrClip {
 public:
  CWMgrClip();
  void* Msg(MSGDISPATCH);
  // The format number of an index, 0 when the index holds none.
  uint32_t Format(int32_t index) const;

 private:
  // Copy and paste (WMgrClip.cpp).
  void* OnRegisterFormat(const char16_t* name);
  void* OnIsFormatAvailable(int32_t index);
  void* OnCopyText(IStr* text, int32_t index);
  void* OnPasteText(int32_t wide, int32_t narrow);
  void* OnCopyData(const MSGS_WMgrCopyData* p);
  void* OnPasteData(int32_t index);
  void* OnCopyImage(IImage* image);
  void* OnPasteImage();

  // Dropped data (WMgrDrop.cpp).
  void* OnDropGetData(const MSGS_WMgrDropGet* p);
  void* OnDropGetText(const MSGS_WMgrDropGet* p);
  void* OnDropGetFile(const MSGS_WMgrDropGet* p);
  void* OnDropGetSourceUrl(IMObject* data);
  void* OnDropGetImageUrl(IMObject* data);
  void* OnDropGetDescription(IMObject* data);
  // The format's data of a data object, false when absent.
  bool DropRead(IMObject* data, int32_t index, std::vector<uint8_t>* out);

  std::array<uint32_t, CLIP_TABLE_SIZE> m_table{};
};

namespace shell::clip {
// A string of a format's data: 8-bit text for the 8-bit indexes (UTF-8 for
// the HTML one), else UTF-16; both stop at the first terminator.
IStr* TextOfData(int32_t index, const std::vector<uint8_t>& data);
}  // namespace shell::clip
