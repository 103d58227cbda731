// The popup that makes a new line or fill style: a list of the table's
// kinds (and "Continue", which makes nothing), opened for a requester that
// hears the created message with the new style, or with null when the list
// was dismissed.
//
// Invariants: the item list handed to the popup is a buffer of the system
// allocator that lives until the popup's answer, the next popup of the
// table or the table's end, whichever comes first; an answer that does not
// carry the pending list (a stale popup) makes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "tarnc/ObjectModel.h"
#include "tarne/StyleIB.h"
#include "tarnw/Control.h"
#include "tarnw/Popups.h"

namespace veldb {

// One table's popup: its items as framework text ids, in order, the kind
// each adds (-1: "Continue"), the name the new style gets and the message
// that tells the requester.
struct NewStyleMenu {
  static constexpr size_t kMaxItems = 9;
  uint32_t items[kMaxItems];
  int32_t kinds[kMaxItems];
  size_t count;
  uint32_t nameText;
  MSGID created;
};

// Fill styles: kinds 0, 1, 2, 3, "Continue", 4, 5, 6, 7, named "(New Fill
// Style)".
inline constexpr NewStyleMenu kFStyleMenu{
    {477, 478, 470, 471, 467, 472, 473, 474, 475}, {0, 1, 2, 3, -1, 4, 5, 6, 7}, 9, 479, MSG_FSCreated};
// Line styles: a bit pattern, "Continue", segment lengths, named "(New Line
// Style)".
inline constexpr NewStyleMenu kLStyleMenu{{540, 467, 541}, {0, -1, 1}, 3, 480, MSG_LSCreated};

// The id the popup is made with, and its title's text.
inline constexpr uint32_t kNewStylePopupId = 999, kNewStyleTitleText = 467;

// Opens a selection popup (MakePopupSelR); tests put a recorder in its place.
using NewStylePopupFn = IControl* (*)(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y,
                                      const char16_t* texts, void* data1, void* data2);
NewStylePopupFn& NewStylePopupMaker();

class CNewStylePopup {
 public:
  explicit CNewStylePopup(const NewStyleMenu& menu) : m_menu(menu) {}
  // An open popup is ended (it answers no more) and its list freed.
  ~CNewStylePopup();
  CNewStylePopup(const CNewStylePopup&) = delete;
  CNewStylePopup& operator=(const CNewStylePopup&) = delete;

  // Opens the popup with owner as its answer object.
  void Open(IMObject* owner, const MSGS_NewStyle* request);
  // The popup's answer (MSG_CtlItemSelected): an item of a kind adds a style
  // through add (kind, name); the requester hears of it unless the item
  // was "Continue"; the list is freed.
  void Answer(const MSGS_CtlPopupSelDone* r, const std::function<IMObject*(int32_t, const char16_t*)>& add);
  // True while a list waits for its popup's answer.
  bool Pending() const { return m_items != nullptr; }

 private:
  void Drop();

  const NewStyleMenu& m_menu;
  char16_t* m_items = nullptr;      // the system allocator's
  IControl* m_popup = nullptr;      // with a reference of ours
  IMObject* m_requester = nullptr;  // with a reference of ours
};

}  // namespace veldb
