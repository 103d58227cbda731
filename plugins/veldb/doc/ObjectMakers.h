// The makers of a drawing's objects, by class code (0x60000 plus the record
// type) and by table kind. The classes of drawing objects, tables, sheets
// and views register their makers when the plug-in binds; whatever has no
// maker is kept by a record keeper, so a drawing never loses a record.
#pragma once

#include <cstdint>

#include "tarnc.h"

namespace veldb {

// Makes an object of the class under parent (which it joins), or null.
using EntityMaker = IMObject* (*)(IMObject* document, IMObject* parent);
// Makes a table block of the kind in the "IBlocks" list; fromFile false
// makes its default entries.
using BlockMaker = IMObject* (*)(IMObject* document, IMObject* blocks, bool fromFile);
// Makes the view of a document on a canvas, showing object (null: the whole
// drawing); it joins the document's "Views" list.
using ViewMaker = IMObject* (*)(IMObject* document, IMObject* canvas, IMObject* object);

void RegisterEntityMaker(uint32_t classCode, EntityMaker maker);
EntityMaker FindEntityMaker(uint32_t classCode);
void RegisterBlockMaker(uint32_t kind, BlockMaker maker);
BlockMaker FindBlockMaker(uint32_t kind);
// Null restores the document's own plain view.
void RegisterViewMaker(ViewMaker maker);
ViewMaker FindViewMaker();
// The view of a document on a canvas, made by the registered view maker or,
// without one, as the document's own view.
IMObject* MakeDocView(IMObject* document, IMObject* canvas, IMObject* object);

}  // namespace veldb
