// The Tag/Value rows of the metadata service's fields, as the entity editor
// and the drawing pages show and edit them.
// Invariants:
// - A secret field's cell never holds its value: it shows a mask while the
//   field is not empty; a typed text other than the mask replaces it.
// - A fixed character buffer (ENTDATA_WCHARZ) takes a typed text only when
//   it fits, terminator included; otherwise the field keeps its text.
#pragma once

#include <string>

#include "dialogs/DlgHelpersImpl.h"

namespace dlgpeer {

constexpr const char16_t* kSecretMask = u"********";
constexpr uint32_t kFieldPopupId = 999;

bool IsSecret(const MDFIELD& f);
// The tag cell: the display name, the name, or the running number of an
// unnamed field (counted in *unnamed, reset by each named field).
std::u16string FieldTag(const MDFIELD& f, int32_t* unnamed);
// The value cell's text. Layer, style and font ids show the name of the
// document's object (doc may be null).
std::u16string FieldText(IStr* work, const MDFIELD& f, IMObject* doc);
// Parses text into the field by its type; false when it was refused.
bool FieldParse(IStr* work, const MDFIELD& f, const char16_t* text);
// Builds the two-column Tag/Value rows in a grid whose title row exists.
void FieldFillRows(Grid& grid, IArray* fields, IStr* work, IMObject* doc);
const MDFIELD* FieldAt(IArray* fields, int32_t row);

// A click on, or an edit of, a row's value cell: a boolean is inverted, an
// enumeration opens a popup of its names (id 999, at the mouse position,
// answered to answer; titled with the current value when titled), a list
// of points does nothing, any other value is parsed from the cell (and
// shown again when refused). True when the field was edited.
bool FieldCellEdit(Grid& grid, IArray* fields, IStr* work, IMObject* doc, IMObject* answer, int32_t row,
                   bool titled);
// The answer of that popup: true when the field took the chosen name.
bool FieldPopupChosen(Grid& grid, IArray* fields, IStr* work, const MSGS_CtlPopupSelDone* r);

}  // namespace dlgpeer
