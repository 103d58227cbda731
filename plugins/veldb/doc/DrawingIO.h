// Reading a drawing file into a document and writing a document back: the
// record dispatcher, the list writer, the save with its refusals, and the
// default tables of a document.
//
// Invariants: a read that finds the file damaged (a stream that does not
// decode completely, a record chain that breaks) keeps what was read and
// leaves the document read-only with the reason; a save writes nothing and
// purges nothing when its version cannot be written; the modified flag is
// cleared only after the new file replaced the old one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file/DrawingFile.h"
#include "file/DrawingWriter.h"

class IDbObject;

namespace veldb {

class CVelFile;
struct VelRecCtx;

// Reads the file at the document's path. False when there was nothing to
// read (missing, unreadable, too short): the document is then unchanged.
bool ReadDrawingFile(CVelFile* doc);
// Writes the document under the path in the version, as kind says. True
// when the file was replaced; every refusal and failure is told to the user
// (and put in failure, when given).
bool WriteDrawingFile(CVelFile* doc, const std::u16string& path, uint32_t version, SaveKind kind,
                      std::string* failure = nullptr);
// Appends the records of a list with its sublists; false when the objects
// nest deeper than a file can hold. ctx: what the records are written with
// (null: numbers and colours as they stand).
bool WriteEntityList(DrawingWriter& w, IDbObject* list, const VelRecCtx* ctx = nullptr);
// The header block and the tables of kinds 2, 4, 5, 7 and 8 that the
// document lacks, made with their defaults (for the kinds whose table class
// registered its maker).
void EnsureDefaultTables(CVelFile* doc);

}  // namespace veldb
