// The Tag/Value rows of the metadata service's fields, as the entity editor
// and the drawing pages show and edit them.
// Invariants:
// - A secret field's cell never holds its value: it shows a mask while the
//   field is not empty; a typed text other than the mask replaces it.
// - A fixed character buffer (ENTDATA_WCHARZ) takes a typed text only when
//   it fits, terminator included; otherwise the field keeps its text.
#pragma once

#include <string>

#include "dialogs/DlgPeersImpl.h"

namespace dlgpeer {

constexpr const char16_t* kSecretMask = u"********";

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

}  // namespace dlgpeer
