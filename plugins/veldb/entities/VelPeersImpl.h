// What the drawing entities ask of their neighbours that no public header
// declares yet: the drawing document's block, its header, tables and grids,
// the command system's dynamic edit and the subscription notices. Ids and
// records as the neighbours answer them; when a neighbour's header arrives,
// its names replace these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/DocMgr.h"  // the document ids the framework declares

class IStr;

namespace velpeer {

enum : MSGID {
  // The drawing header and the document.
  MSG_HdrGetCurAttrs = 4888,  // ENTPROPS* to fill
  MSG_DragIdOffset = 5121,
  MSG_DocFileMakeEntity = 26399,  // MSGS_DocFileMakeEntity*
  MSG_DocFileAssignId = 26400,    // the object: gives it the next id, answers the id
  MSG_DocFileRaiseIdCounter = 26401,
  MSG_DocFileIsPrinting = 26440,
  MSG_DocFileRedrawEnt = 26451,  // MSGS_DocFileRedrawEnt*
  MSG_DocFileSetBkColor = 26471,
  MSG_DocFileGetBkColor = 26472,
  // Tables.
  MSG_LayerIsLocked = 13571,
  MSG_LayerGetData = 13579,
  MSG_LayerFindOrAdd = 13589,
  // Grids.
  MSG_GridSnap = 13353,      // GPOINT2D* rounded in place
  MSG_GridSnapPt3 = 13354,   // GPOINT3D* rounded in place
  MSG_GridSnapDist = 13357,  // MSGS_GridSnapDist*
  // The command system.
  MSG_CmdDynEditStart = 3422,  // MSGS_CmdDynEditStart*
  // Subscription notices.
  MSG_EvtObjReplaced = 6402,  // MSGS_EvtObjReplaced*
};

struct MSGS_DocFileMakeEntity {
  uint32_t classCode;
  IMObject* parent;  // null: the document's insertion list
};
struct MSGS_DocFileRedrawEnt {
  IMObject* entity;
  uint32_t redraw;
};
struct MSGS_GridSnapDist {
  double* value;
  int32_t mode;
};
struct MSGS_CmdDynEditStart {
  IMObject* entity;
  GPOINT3D* point;
};
struct MSGS_EvtObjReplaced {
  IMObject* doc;
  uint32_t id;
};
// The layer's data record.
struct LAYERDATA {
  void* reserved;
  IStr* name;
  IStr* text2;
  IStr* text3;
  int32_t number;
  int32_t kept[4];
  int32_t level;
  uint8_t hidden;
  uint8_t spare;
  uint8_t locked;
  uint8_t noPrint;
  uint8_t isProtected;
  uint8_t used;
  uint32_t objectId;
};
static_assert(sizeof(MSGS_DocFileMakeEntity) == 16 && offsetof(MSGS_DocFileMakeEntity, parent) == 8);
static_assert(sizeof(MSGS_DocFileRedrawEnt) == 16 && offsetof(MSGS_DocFileRedrawEnt, redraw) == 8);
static_assert(sizeof(MSGS_GridSnapDist) == 16 && offsetof(MSGS_GridSnapDist, mode) == 8);
static_assert(sizeof(MSGS_CmdDynEditStart) == 16 && sizeof(MSGS_EvtObjReplaced) == 16);
static_assert(offsetof(LAYERDATA, number) == 32 && offsetof(LAYERDATA, hidden) == 56 &&
              offsetof(LAYERDATA, locked) == 58 && offsetof(LAYERDATA, noPrint) == 59 &&
              offsetof(LAYERDATA, objectId) == 64 && sizeof(LAYERDATA) == 72);

inline void* ToObj(IMObject* o, MSGID id, MPPTR mp = 0) { return o ? o->Msg(id, mp) : nullptr; }

}  // namespace velpeer
