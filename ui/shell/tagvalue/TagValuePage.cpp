/*
 * Shows an object's metadata fields as a grid of tags and values and writes edits back. The
 * constructor adds the page to the sheet, collects the field descriptors and builds the controls;
 * the grid is filled at the first activation that finds it. Grid row 0 is the title and row r
 * stands for descriptor r - 1, a mapping kept in RowField. Edits arrive in OnCellNotify, or for
 * enumerations later in OnPopupSelDone. Both write straight into the memory the descriptor points
 * to, then tell the data's owner through Changed.
 */
#include <cstdio>
#include <cstring>

#include "shell/tagvalue/TagValuePageImpl.h"
#include "tarnc/Array.h"
#include "tarnc/Metadata.h"
#include "tarnc/MsgSend.h"
#include "tarnc/RscMgr.h"
#include "tarnc/Str.h"
#include "tarnc/Svc.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/Popups.h"
#include "tarnw/WinMgr.h"

using namespace tvpeer;

namespace tvpeer {
// Answers a reference, so the function that opens choice lists can be exchanged. With a null one,
// OnCellNotify opens no list.
CHOICELISTFN& ChoiceListMaker() {
  static CHOICELISTFN make = &MakePopupSelR;
  return make;
}
}  // namespace tvpeer

namespace {
// The grid's colours: background and text background, palette entry 61.
constexpr uint32_t kGridColour = 61;
constexpr int32_t kTagWidth = 120;
constexpr int32_t kValueWidth = 300;
constexpr uint32_t kChoiceListId = 999;

// The longest number, -2147483648, has 11 characters, which leaves one place for the end. No
// terminator is written here, so the caller must pass a zeroed buffer.
void FormatNumber(int32_t n, char16_t (&out)[12]) {
  char digits[12];
  int len = std::snprintf(digits, sizeof digits, "%d", n);
  for (int i = 0; i < len && i < 11; ++i) out[i] = static_cast<char16_t>(digits[i]);
}
}  // namespace

CTagValuePage::CTagValuePage(IPSheetCtl* sheet, IMObject* source, const char16_t* title, uint32_t templateId)
    : CControl(AsControl(reinterpret_cast<IMObject*>(sheet)), 1),
      m_sheet(reinterpret_cast<IMObject*>(sheet)) {
  // The record is filled in before its address goes to the sheet.
  m_rec.page = AsPage();
  m_rec.title = title;
  if (m_sheet) m_sheet->Msg(MSG_PSAddPage, MpPtr(&m_rec));
  m_scratch = MakeStr();
  // Without the metadata service or a source the row list stays null, and the grid later shows its
  // title row alone.
  if (auto* md = GPObj<IMetadata>(hMetadata); md && source)
    m_rec.rows = md->MDMGetFields(source, true, false, false, false);
  IMObject* rsc = pgp[hRscMgr];
  IMObject* maker = pgp[hMakeMgr];
  const auto* text =
      rsc ? static_cast<const char16_t*>(rsc->Msg(MSG_RscGetText, MpU32(templateId))) : nullptr;
  if (!RscTextMissing(text) && maker) {
    MSGS_MakeFromTemplate r{Ctl(), text};
    maker->Msg(MSG_MakeFromTemplate, MpPtr(&r));
  }
}

CTagValuePage::~CTagValuePage() {
  // The page holds the list of descriptors and gives it back here.
  if (m_rec.rows) m_rec.rows->Release();
  if (m_scratch) m_scratch->Release();
}

void* CTagValuePage::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_PSPAGE);
    case MSG_CtlPopupSelDone:
      return OnPopupSelDone(MPARMPTR(const MSGS_CtlPopupSelDone*));
    case MSG_GrdCellNotify:
      return OnCellNotify(MPARMPTR(const MSGS_GrdCellNotify*));
    case MSG_PSGetPageRec:
      return &m_rec;
    case MSG_PSActivate:
      return OnActivate(MPARMPTR(IMObject*));
    case MSG_PSDeactivate:
      return IM_RTN_NOTHING;
  }
  // The cases above come first, so the page can answer some of these messages itself. The rest of
  // the two classes go to the base control, and other messages are reported as ignored.
  if ((idMsg & MSGC_MASK) == MSGC_DBOBJ || (idMsg & MSGC_MASK) == MSGC_CTL) return CControl::Msg(idMsg, mp);
  return IM_RTN_IGNORED;
}

void CTagValuePage::Grid(MSGID id, const void* record) {
  // Does nothing until FillGrid has set the grid.
  if (m_rec.grid) m_rec.grid->Msg(id, MpPtr(record));
}

void* CTagValuePage::OnActivate(IMObject* draw) {
  Ctl()->CtlSetDraw(draw);
  if (!m_firstActivation) return IM_RTN_NOTHING;
  IMObject* grid = DbFindChildId(TAGVALUE_GRID_ID);
  if (!grid) return IM_RTN_NOTHING;
  // Cleared only once the grid is found, so a page activated without one tries again next time,
  // while a filled grid is not filled twice.
  m_firstActivation = false;
  FillGrid(grid);
  return IM_RTN_NOTHING;
}

bool CTagValuePage::IsSecret(const MDFIELD& d) {
  // The name is tested too, so that a password reported without the flag is still masked.
  return (d.flags & MDF_SECRET) || (d.name && std::u16string_view(d.name) == u"POP3Password");
}

const MDFIELD* CTagValuePage::RowField(int32_t row) {
  // Row 1 is entry 0. The title row, rows past the end and a missing list give null, which the
  // message handlers take as nothing to do.
  if (!m_rec.rows || row < 1 || static_cast<uint32_t>(row) > m_rec.rows->ArCount()) return nullptr;
  return static_cast<const MDFIELD*>(m_rec.rows->ArAt(static_cast<uint32_t>(row - 1)));
}

const char16_t* CTagValuePage::CellText(const MDFIELD& d) {
  // Most answers point into the shared scratch string, so a result holds only until the next
  // CellText or ParseInto; use it at once.
  m_scratch->StrSet(u"");
  switch (d.type) {
    case ENTDATA_STG:
    case ENTDATA_FNAME: {
      IStr* s = d.value ? *static_cast<IStr**>(d.value) : nullptr;
      const char16_t* text = s ? s->StrPtr() : nullptr;
      // An empty secret shows as empty, so one can see that none is set. A filled one shows the
      // fixed mask, which does not give away its length.
      if (text && IsSecret(d)) return text[0] ? TAGVALUE_SECRET_MASK : u"";
      if (text) m_scratch->StrSet(text);
      break;
    }
    case ENTDATA_NLIST2:
    case ENTDATA_NLIST3:
      break;
    default:
      if (IsSecret(d)) return TAGVALUE_SECRET_MASK;
      if (d.value) m_scratch->StrAppendValue(d.type, d.value, d.names, reinterpret_cast<uintptr_t>(d.values));
  }
  const char16_t* text = m_scratch->StrPtr();
  return text ? text : u"";
}

void CTagValuePage::ShowValue(int32_t row, const MDFIELD& d) {
  MSGS_GrdText t{row, 1, CellText(d)};
  Grid(MSG_GrdSetCellText, &t);
}

void CTagValuePage::FillGrid(IMObject* grid) {
  // Set first, because the Grid calls below send through this pointer.
  m_rec.grid = AsControl(grid);
  m_rec.grid->CtlSetNotify(this);
  m_rec.grid->CtlSetBkColor(kGridColour);
  m_rec.grid->CtlSetColor(kGridColour, 0);

  const MSGS_GrdSpan cols{0, 2}, titleRow{0, 1}, tagWidth{0, kTagWidth}, valueWidth{1, kValueWidth};
  Grid(MSG_GrdInsCols, &cols);
  Grid(MSG_GrdInsRows, &titleRow);
  Grid(MSG_GrdSetColWidth, &tagWidth);
  Grid(MSG_GrdSetColWidth, &valueWidth);
  for (int32_t c = 0; c < 2; ++c) {
    const MSGS_GrdText title{0, c, c == 0 ? u"Tag" : u"Value"};
    const MSGS_GrdInt on{0, c, 1};
    Grid(MSG_GrdSetCellText, &title);
    Grid(MSG_GrdSetCellReadOnly, &on);
    Grid(MSG_GrdSetCellHeader, &on);
  }

  const int32_t count = m_rec.rows ? static_cast<int32_t>(m_rec.rows->ArCount()) : 0;
  int32_t unnamed = 0;
  for (int32_t r = 1; r <= count; ++r) {
    const MDFIELD& d = *RowField(r);
    // Position -1 appends. With the title in row 0 and one row added per turn, the new row is
    // number r.
    const MSGS_GrdSpan append{-1, 1};
    Grid(MSG_GrdInsRows, &append);
    // Unnamed parts of a compound value are numbered from 0 after each named one.
    char16_t number[12] = {};
    // The label wins over the name. For an unnamed field the tag points at the buffer that is
    // filled just below: the fields A, unnamed, unnamed, B, unnamed show as A, 0, 1, B, 0.
    const char16_t* tag = d.name ? (d.label ? d.label : d.name) : number;
    if (d.name) {
      unnamed = 0;
    } else {
      FormatNumber(unnamed++, number);
    }
    const MSGS_GrdText tagText{r, 0, tag};
    const MSGS_GrdInt tagOn{r, 0, 1};
    Grid(MSG_GrdSetCellText, &tagText);
    Grid(MSG_GrdSetCellReadOnly, &tagOn);
    Grid(MSG_GrdSetCellHeader, &tagOn);

    ShowValue(r, d);
    const MSGS_GrdInt valueOn{r, 1, 1};
    const bool readOnly =
        d.type == ENTDATA_ENTID || d.type == ENTDATA_ENTTYPE || d.type > 199 || (d.flags & MDF_RO);
    if (readOnly) Grid(MSG_GrdSetCellReadOnly, &valueOn);
    // OnCellNotify answers these two types with a toggle or a choice list instead of reading typed
    // text.
    if (d.type == ENTDATA_BOOL || d.type == ENTDATA_ENUM) Grid(MSG_GrdSetCellAction, &valueOn);
    const MSGS_GrdSpan indent{r, d.depth}, collapsed{r, 0};
    Grid(MSG_GrdSetRowIndent, &indent);
    Grid(MSG_GrdSetRowExpanded, &collapsed);
    // Fields marked read-only are shaded as well; those that are read-only by their type are not.
    if (d.flags & MDF_RO) Grid(MSG_GrdSetCellShade, &valueOn);
  }
}

// False means that the text was not taken; the callers then show the field's value again.
bool CTagValuePage::ParseInto(const MDFIELD& d, const char16_t* text) {
  if (!d.value) return false;
  if (!text) text = u"";
  if (d.type == ENTDATA_WCHARZ) {
    // The buffer's size travels in the values word; without it the field
    // takes no text longer than the one it holds.
    const size_t len = std::char_traits<char16_t>::length(text);
    const uint32_t cap = MdTextCap(d.values);
    // The capacity counts the terminator: 32 allows 31 characters. With no capacity given, a field
    // holding "abc" takes three at most, since more room is not known to exist.
    const size_t room = cap ? cap - 1 : std::char_traits<char16_t>::length(static_cast<char16_t*>(d.value));
    if (len > room) return false;
    // The extra character copies the terminator along.
    std::memcpy(d.value, text, (len + 1) * sizeof(char16_t));
    return true;
  }
  m_scratch->StrSet(text);
  m_scratch->StrRewind();
  return m_scratch->StrParseValue(d.type, d.value, d.names, reinterpret_cast<uintptr_t>(d.values));
}

void CTagValuePage::Changed(const MDFIELD& d) {
  // The address of the value tells the owner which field changed.
  if (IMObject* owner = DataOwner()) owner->Msg(MSG_EntDataChanged, MpPtr(d.value));
}

// A case that breaks out of the switch has changed the field and ends in Changed; one that returns
// reports nothing.
void* CTagValuePage::OnCellNotify(const MSGS_GrdCellNotify* r) {
  if (!r || !m_rec.grid) return IM_RTN_NOTHING;
  const MDFIELD* d = RowField(r->row);
  // Read-only is tested here as well as set on the cell, so a notification alone cannot alter such
  // a field.
  if (!d || !d->value || (d->flags & MDF_RO)) return IM_RTN_NOTHING;
  switch (d->type) {
    case ENTDATA_BOOL: {
      auto* b = static_cast<uint8_t*>(d->value);
      *b = *b == 0 ? 1 : 0;
      ShowValue(r->row, *d);
      m_rec.grid->CtlChanged(true);
      break;
    }
    case ENTDATA_ENUM: {
      CHOICELISTFN open = ChoiceListMaker();
      const auto* pkt = static_cast<const MOUSEPKT*>(MsgSlot(hWinMgr, MSG_WMgrGetMousePkt, 0));
      // Opening the list changes nothing yet. The descriptor and the row travel with it and come
      // back in OnPopupSelDone as data1 and data2. Without a mouse packet the list opens at 0, 0.
      IControl* list = open && d->names ? open(kChoiceListId, this, m_rec.grid, pkt ? pkt->x : 0,
                                               pkt ? pkt->y : 0, d->names, const_cast<MDFIELD*>(d),
                                               reinterpret_cast<void*>(static_cast<intptr_t>(r->row)))
                                        : nullptr;
      if (list) list->Msg(MSG_CtlSetPopupTitle, MpPtr(CellText(*d)));
      return IM_RTN_NOTHING;
    }
    case ENTDATA_STG:
    case ENTDATA_FNAME: {
      const MSGS_GrdCell cell{r->row, 1};
      const auto* text = static_cast<const char16_t*>(m_rec.grid->Msg(MSG_GrdGetCellText, MpPtr(&cell)));
      // The value is the address of a string pointer. The string it names is changed in place, and
      // a null one cannot be edited.
      IStr* s = *static_cast<IStr**>(d->value);
      if (!s) return IM_RTN_NOTHING;
      if (IsSecret(*d)) {
        // The mask itself is not a new password; the typed one leaves the cell.
        if (text && std::u16string_view(text) == TAGVALUE_SECRET_MASK) return IM_RTN_NOTHING;
        s->StrSet(text ? text : u"");
        // Puts the mask back over the password just typed, or clears the cell if it was emptied.
        ShowValue(r->row, *d);
      } else {
        s->StrSet(text ? text : u"");
      }
      break;
    }
    case ENTDATA_NLIST2:
    case ENTDATA_NLIST3:
      return IM_RTN_NOTHING;
    default: {
      const MSGS_GrdCell cell{r->row, 1};
      const auto* text = static_cast<const char16_t*>(m_rec.grid->Msg(MSG_GrdGetCellText, MpPtr(&cell)));
      if (!ParseInto(*d, text)) {
        ShowValue(r->row, *d);  // the cell shows what the field kept
        return IM_RTN_NOTHING;
      }
    }
  }
  Changed(*d);
  return IM_RTN_NOTHING;
}

void* CTagValuePage::OnPopupSelDone(const MSGS_CtlPopupSelDone* r) {
  // Choices count from 1, so zero or less means that nothing was picked; choice 1 is name 0 in the
  // list below.
  if (!r || r->choice <= 0 || !m_rec.grid) return IM_RTN_NOTHING;
  const auto row = static_cast<int32_t>(reinterpret_cast<intptr_t>(r->data2));
  const MDFIELD* d = RowField(row);
  // The answer names its row; it must still be the descriptor it was opened for.
  if (!d || d != r->data1 || !d->names || (d->flags & MDF_RO)) return IM_RTN_NOTHING;
  auto* svc = GPObj<IServices>(hServices);
  const char16_t* name = svc ? svc->SvcMultiStrNth(d->names, r->choice - 1) : nullptr;
  if (!name || !name[0]) return IM_RTN_NOTHING;
  const MSGS_GrdText t{row, 1, name};
  // The cell shows the chosen name first; if the field refuses it, ShowValue restores the old one.
  Grid(MSG_GrdSetCellText, &t);
  if (!ParseInto(*d, name)) {
    ShowValue(row, *d);
    return IM_RTN_NOTHING;
  }
  Changed(*d);
  m_rec.grid->CtlChanged(true);
  return IM_RTN_NOTHING;
}
