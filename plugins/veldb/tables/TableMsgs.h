// The block kinds and class labels of the drawing's tables; their messages
// and records are the engine's, in tarne/Tables.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/ObjectModel.h"
#include "tarnc/PaletteMgr.h"
#include "tarne/ClassCodes.h"
#include "tarne/DbEntity.h"
#include "tarne/Tables.h"
#include "tarnw/Popups.h"

namespace veldb {

// Table blocks answer MSG_DbOType with this code; entries too.
inline constexpr uint32_t kTableOType = classcodes::kClassBase;

// Block kinds of table records and of their entries.
enum TableKind : uint32_t {
  kKindHeader = 0,
  kKindGridTbl = 2,
  kKindLayerTbl = 4,
  kKindFStyleTbl = 5,
  kKindLStyleTbl = 7,
  kKindFontTbl = 8,
  kKindColorTbl = 20,
  kKindLayer = 129,
  kKindFont = 130,
  kKindLStyle0 = 131,
  kKindLStyle1 = 132,
  kKindGrid0 = 145,
  kKindGrid1 = 146,
  kKindGrid2 = 147,
  kKindGrid3 = 148,
};

// Class labels, by kind.
struct TableLabel {
  uint32_t kind;
  const char16_t* label;
};
inline constexpr TableLabel kTableLabels[] = {
    {kKindGridTbl, u"Grid Table"},
    {kKindLayerTbl, u"Layer Table"},
    {kKindFStyleTbl, u"Fill Style Table"},
    {kKindLStyleTbl, u"Line Style Table"},
    {kKindFontTbl, u"Font Table"},
    {kKindColorTbl, u"Color Table"},
    {kKindGrid0, u"Rectangular Grid"},
    {kKindGrid1, u"Circular Grid"},
    {kKindGrid2, u"Angular Grid"},
    {kKindGrid3, u"Hexagonal Grid"},
    {kKindLayer, u"Layer"},
    {kKindFont, u"Font"},
    {kKindLStyle0, u"Bit Pattern Line Style"},
    {kKindLStyle1, u"Segment Length Line Style"},
    // The fill styles' kinds 0 to 7.
    {138, u"Hollow (No Fill)"},
    {139, u"Solid Fill"},
    {140, u"Brush Fill"},
    {141, u"Hatch Fill"},
    {142, u"Bitmap Fill"},
    {143, u"Symbol Fill"},
    {144, u"ACAD Hatch Fill"},
    {149, u"Gradient Fill"},
};
inline constexpr const char16_t* TableClassLabel(uint32_t kind) {
  for (const auto& l : kTableLabels)
    if (l.kind == kind) return l.label;
  return u"";
}

// The answer of a selection popup, as the style tables' new-style popup
// gives it (MSGS_CtlPopupSelDone: the item, the requester, the item list).
enum : MSGID { MSG_CtlItemSelected = MSG_CtlPopupSelDone };

}  // namespace veldb
