// The table blocks' messages as the document hands them on: the document
// forwards every id of the blocks 0x34 to 0x39 to the table of its kind,
// and these answer them from the table's state. Entries travel as their
// table objects' pointers (grids and the current layer as their objects,
// layers to the dialogs as their records (LAYERREC), CVelFont*, line and
// fill styles as their dash-source and fill-painter interfaces).
#pragma once

#include "tables/ColorDefTbl.h"
#include "tables/FStyleTbl.h"
#include "tables/FontTbl.h"
#include "tables/GridTbl.h"
#include "tables/LStyleTbl.h"
#include "tables/LayerTbl.h"

namespace veldb {

void* GridTblMsg(CVelGridTbl& t, MSGID id, MPPTR mp);
void* LayerTblMsg(CVelLayerTbl& t, MSGID id, MPPTR mp);
void* FontTblMsg(CVelFontTbl& t, MSGID id, MPPTR mp);
void* LStyleTblMsg(CVelLStyleTbl& t, MSGID id, MPPTR mp);
void* FStyleTblMsg(CVelFStyleTbl& t, MSGID id, MPPTR mp);
// The colour block: without a table (null) every id answers 0 except a
// set, which first makes the table in *table.
void* ColorTblMsg(std::unique_ptr<CVelColorDefTbl>* table, ITableDoc* doc, MSGID id, MPPTR mp);

}  // namespace veldb
