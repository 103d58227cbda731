/*
 * Turns metadata fields into grid rows and typed text back into field values. FieldFillRows builds
 * the rows through FieldTag and FieldText; FieldCellEdit later changes a value in place, parses
 * the cell with FieldParse or opens a popup, whose answer FieldPopupChosen completes. Values are
 * written straight through the field's value pointer, so the object that owns them must still
 * exist. The work string is shared scratch space, overwritten by each conversion that uses it.
 */
#include <cstring>

#include "dialogs/FieldRowsImpl.h"
#include "tarnc/Array.h"
#include "tarnc/Metadata.h"
#include "tarnc/Str.h"
#include "tarnc/Svc.h"
#include "tarnw/Popups.h"

namespace dlgpeer {

namespace {
// Callers only test the result against 0, to tell whether a type holds an id that is shown by its
// object's name.
MSGID NameQuery(int32_t type) {
  switch (type) {
    case ENTDATA_LAYER:
    case ENTDATA_LSTYLE:
    case ENTDATA_FSTYLE:
    case ENTDATA_FONTID:
      return MSG_EntGetNameStr;
    default:
      return 0;
  }
}
}  // namespace

bool IsSecret(const MDFIELD& f) { return (f.flags & MDF_SECRET) != 0; }

std::u16string FieldTag(const MDFIELD& f, int32_t* unnamed) {
  if (f.name) {
    *unnamed = 0;
    return f.label ? f.label : f.name;
  }
  std::u16string n;
  // The counter is raised once, in the initialiser, and the digits are then put in from the right:
  // 12 inserts 2, then 1 before it, giving "12" and leaving 13 for the next unnamed field. The
  // first unnamed field gets "0".
  for (int32_t v = (*unnamed)++;; v /= 10) {
    n.insert(n.begin(), static_cast<char16_t>(u'0' + v % 10));
    if (v < 10) break;
  }
  return n;
}

std::u16string FieldText(IStr* work, const MDFIELD& f, IMObject* doc) {
  if (!f.value) return {};
  switch (f.type) {
    case ENTDATA_STG:
    case ENTDATA_FNAME: {
      IStr* s = *static_cast<IStr**>(f.value);
      const char16_t* t = s ? s->StrPtr() : nullptr;
      // An empty secret shows an empty cell, so the user can tell it from one that is set.
      if (IsSecret(f)) return t && *t ? kSecretMask : u"";
      return t ? t : u"";
    }
    case ENTDATA_NLIST2:
    case ENTDATA_NLIST3:
      return {};
    default:
      break;
  }
  // Secrets of the remaining types show the mask whatever their value, zero included.
  if (IsSecret(f)) return kSecretMask;
  if (NameQuery(f.type)) {
    const char16_t* n = NameOfId(doc, *static_cast<uint32_t*>(f.value));
    return n ? n : u"";
  }
  // The append adds to what is there, so the text of the previous field must be cleared first.
  work->StrSet(u"");
  work->StrAppendValue(f.type, f.value, f.names, reinterpret_cast<uintptr_t>(f.values));
  const char16_t* t = work->StrPtr();
  return t ? t : u"";
}

bool FieldParse(IStr* work, const MDFIELD& f, const char16_t* text) {
  if (!f.value) return false;
  if (!text) text = u"";
  switch (f.type) {
    case ENTDATA_STG:
    case ENTDATA_FNAME: {
      // The mask coming back means that the cell was left as shown; storing it would replace the
      // real secret with asterisks.
      if (IsSecret(f) && std::u16string_view(text) == kSecretMask) return false;
      auto** s = static_cast<IStr**>(f.value);
      // The field's string may not exist yet; it is made on the first text and stays in the field.
      if (!*s) *s = MakeStr();
      if (!*s) return false;
      (*s)->StrSet(text);
      return true;
    }
    case ENTDATA_WCHARZ: {
      // The buffer's size travels in the values word; without it the field
      // takes no text longer than the one it holds.
      const size_t len = std::char_traits<char16_t>::length(text);
      const uint32_t cap = MdTextCap(f.values);
      // One unit is kept for the terminator: a capacity of 16 leaves room for 15 characters. With
      // no capacity given, a field holding "abc" takes at most 3.
      const size_t room = cap ? cap - 1 : std::char_traits<char16_t>::length(static_cast<char16_t*>(f.value));
      if (len > room) return false;
      // The extra unit copies the terminator along with the text.
      std::memcpy(f.value, text, (len + 1) * sizeof(char16_t));
      return true;
    }
    case ENTDATA_NLIST2:
    case ENTDATA_NLIST3:
      return false;
    default:
      break;
  }
  if (IsSecret(f) && std::u16string_view(text) == kSecretMask) return false;
  work->StrSet(text);
  work->StrRewind();
  return work->StrParseValue(f.type, f.value, f.names, reinterpret_cast<uintptr_t>(f.values));
}

// Row 0 is the title row, so row 1 is element 0. The title row and rows past the last field give
// null, which callers use as their range check.
const MDFIELD* FieldAt(IArray* fields, int32_t row) {
  if (!fields || row < 1 || static_cast<uint32_t>(row) > fields->ArCount()) return nullptr;
  return static_cast<const MDFIELD*>(fields->ArAt(static_cast<uint32_t>(row - 1)));
}

// Row r is taken to be the r-th appended row, so the grid may hold only its title row on entry;
// otherwise the texts would land in the wrong rows.
void FieldFillRows(Grid& grid, IArray* fields, IStr* work, IMObject* doc) {
  const int32_t count = fields ? static_cast<int32_t>(fields->ArCount()) : 0;
  int32_t unnamed = 0;
  for (int32_t r = 1; r <= count; ++r) {
    const MDFIELD& f = *FieldAt(fields, r);
    grid.Append();
    grid.Text(r, 0, FieldTag(f, &unnamed).c_str());
    grid.Header(r, 0);
    grid.Text(r, 1, FieldText(work, f, doc).c_str());
    switch (f.type) {
      case ENTDATA_ENTID:
      case ENTDATA_ENTTYPE:
        grid.Set(MSG_GrdSetCellReadOnly, r, 1);
        break;
      case ENTDATA_BOOL:
      case ENTDATA_ENUM:
      case ENTDATA_BITFLAG:
        grid.Set(MSG_GrdSetCellAction, r, 1);
        break;
      case ENTDATA_COLOR:
        grid.Set(MSG_GrdSetCellColor, r, 1);
        grid.Set(MSG_GrdSetCellSwatch, r, 1);
        break;
      case ENTDATA_LAYER:
      case ENTDATA_LSTYLE:
      case ENTDATA_FSTYLE:
      case ENTDATA_FONTID:
        grid.Set(MSG_GrdSetCellSwatch, r, 1);
        break;
      default:
        break;
    }
    grid.Span(MSG_GrdSetRowIndent, r, f.depth);
    grid.Span(MSG_GrdSetRowExpanded, r, 0);
    if (f.type > 199) grid.Set(MSG_GrdSetCellReadOnly, r, 1);
    if (f.flags & MDF_RO) {
      grid.Set(MSG_GrdSetCellReadOnly, r, 1);
      grid.Set(MSG_GrdSetCellShade, r, 1);
    }
    if (f.flags & MDF_DELATR) {
      grid.Set(MSG_GrdSetCellMark, r, 1);
      grid.Set(MSG_GrdSetCellAction, r, 1);
    }
  }
}

bool FieldCellEdit(Grid& grid, IArray* fields, IStr* work, IMObject* doc, IMObject* answer, int32_t row,
                   bool titled) {
  const MDFIELD* f = FieldAt(fields, row);
  if (!f || !f->value || (f->flags & MDF_RO)) return false;
  switch (f->type) {
    case ENTDATA_BOOL: {
      auto* b = static_cast<uint8_t*>(f->value);
      *b = *b ? 0 : 1;
      grid.Text(row, 1, FieldText(work, *f, doc).c_str());
      grid.Redraw();
      return true;
    }
    case ENTDATA_ENUM:
      if (f->names) {
        // The field pointer and the row travel with the popup and come back in its answer, where
        // FieldPopupChosen checks one against the other.
        IControl* p = OpenPopupAtMouse(kFieldPopupId, answer, grid.Ctl(), f->names, const_cast<MDFIELD*>(f),
                                       reinterpret_cast<void*>(static_cast<intptr_t>(row)));
        if (p && titled) {
          p->Msg(MSG_CtlSetPopupTitle, MpPtr(FieldText(work, *f, doc).c_str()));
          p->Msg(MSG_CtlUpdate, 0);
        }
      }
      return false;
    case ENTDATA_NLIST2:
    case ENTDATA_NLIST3:
      return false;
    default: {
      const std::u16string text = grid.Get(row, 1);
      // A refused text is replaced by the field's present value, so the cell does not keep showing
      // something the field does not hold.
      if (!FieldParse(work, *f, text.c_str())) grid.Text(row, 1, FieldText(work, *f, doc).c_str());
      return true;
    }
  }
}

bool FieldPopupChosen(Grid& grid, IArray* fields, IStr* work, const MSGS_CtlPopupSelDone* r) {
  if (!r || r->choice <= 0 || !grid) return false;
  const auto row = static_cast<int32_t>(reinterpret_cast<intptr_t>(r->data2));
  const MDFIELD* f = FieldAt(fields, row);
  // The list may have been released or changed while the popup was open; the answer counts only if
  // its row still leads to the same field.
  if (!f || f != r->data1 || !f->names) return false;
  auto* svc = GPObj<IServices>(hServices);
  // Choices count from 1 and names from 0, so choice 3 takes name 2; a choice of 0 or less was
  // turned away above.
  const char16_t* name = svc ? svc->SvcMultiStrNth(f->names, r->choice - 1) : nullptr;
  if (!name || !*name) return false;
  grid.Text(row, 1, name);
  FieldParse(work, *f, name);
  grid.Redraw();
  return true;
}

}  // namespace dlgpeer
