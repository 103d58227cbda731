// Tag/Value property pages: the fields of one object, listed by the
// metadata service, in a two-column grid ("Tag", "Value") whose value cells
// edit the fields in place. The e-mail account page is one of them; the
// account holder (slot hEMAcctMgr) is the shell's link to the network
// service's e-mail account.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"

class IArray;
class IDocFile;
class IPSheetCtl;
class IPSPage;

enum : MSGID {
  MSG_EMAcctGet = 0x1514,  // the account, fetched on first use; null without the network service
};

// The page record a page gives its sheet (MSG_PSAddPage) and answers to
// MSG_PSGetPageRec.
struct PSPAGEREC {
  IPSPage* page;
  void* reserved1;
  const char16_t* title;
  void* reserved2;
  IControl* grid;
  IArray* rows;  // MDFIELD rows, owned by the page
};
static_assert(sizeof(PSPAGEREC) == 48 && offsetof(PSPAGEREC, title) == 16 &&
              offsetof(PSPAGEREC, grid) == 32 && offsetof(PSPAGEREC, rows) == 40);

// The grid's id in a Tag/Value page's template.
constexpr uint32_t TAGVALUE_GRID_ID = 600;
// What a secret field's value cell shows while it holds a value.
constexpr const char16_t* TAGVALUE_SECRET_MASK = u"********";

// The "EMail Account" page of a property sheet; null when no memory is left.
TARNW_API IPSPage* MakeEMAcctPSPage(IDocFile* document, IPSheetCtl* sheet);
// The account holder; the window manager makes it for slot hEMAcctMgr.
TARNW_API IMObject* MakeEMAcctMgr();
