// The identity table of the drawing entities: record type, class code
// (0x60000 plus the type), attribute-list name, label text, popup-menu
// number, space and whether the class keeps a fill record, one row per
// class, all 32 classes. The rows are fixed here; the creators come from
// the entity families.
//
// A family is one file of entity classes (points and lines, paths and
// polygons, circles and arcs, ...). It defines a VelFamily that lists a
// creator for each of its class codes, and one line in VelFamilies.cpp
// names it. The document makes every entity through VelMakeEntity, so that
// a family added later is reached without any other change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

#include "tarne/DbEntity.h"
#include "veldb/DrawingIds.h"

namespace veldb {

class CVelEntity;

enum VelSpace : uint8_t { kVel2D = 2, kVel3D = 3 };

// A row of the identity table.
struct VelClassInfo {
  uint16_t type;              // record type
  uint32_t code;              // class code: 0x60000 + type
  const char* className;      // CVelLine2 ...
  const char16_t* listName;   // attribute-list name; null: the label text
  int32_t label;              // label text: resource base + label; 0: no label
  const char16_t* labelText;  // the label when the resource script has none
  int32_t menu;               // answer of MSG_EntGetClassNum
  VelSpace space;
  uint8_t hasFill;         // keeps a fill record
  uint8_t madeByDocument;  // no exported creator: the document constructs it
};

// The row of a class code or of a record type (versions 25 and up); null
// for codes no drawing entity has.
const VelClassInfo* FindVelClass(uint32_t code);
const VelClassInfo* FindVelRecType(uint32_t type);
std::span<const VelClassInfo> VelClassTable();

// The class code of a record of a file below version 25, whose record
// types are numbered otherwise: the polyline family (old type 3) is told
// apart by record byte 28 (nonzero: a spline) and bit 7 of record byte 40
// (a closed shape); a byte beyond the record counts as 0. 0 for an old type
// that holds no drawing entity (the loader keeps or places it otherwise).
uint32_t VelOldClassCode(uint32_t oldType, const uint8_t* record, size_t size);

// The creator of a class: a bare object under the parent, with the
// document's current attributes; null when out of memory.
using VelMaker = CVelEntity* (*)(IDocFile* doc, IEntity* parent);

// The creator of one class, for the families' tables.
template <class T>
CVelEntity* MakeVel(IDocFile* doc, IEntity* parent) {
  return new (std::nothrow) T(doc, parent);
}

// A class's row of the identity table, looked up once.
template <uint32_t Code>
const VelClassInfo* VelClassOf() {
  static const VelClassInfo* const info = FindVelClass(Code);
  return info;
}

struct VelMakerRow {
  uint32_t code;
  VelMaker make;
};
struct VelFamily {
  const char* name;
  std::span<const VelMakerRow> makers;
};

// The families built into the plug-in (VelFamilies.cpp).
std::span<const VelFamily* const> VelFamilies();

// The creator of a class code; null when no family builds the class yet.
VelMaker FindVelMaker(uint32_t code);
// Makes an entity of a class code under the parent (the document's
// creation routine); null for a code no family builds, or out of memory.
CVelEntity* VelMakeEntity(uint32_t code, IDocFile* doc, IEntity* parent);

}  // namespace veldb
