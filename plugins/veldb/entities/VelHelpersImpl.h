// The layer's data record as the drawing entities read it, and their
// null-safe send.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/DocMgr.h"  // the document ids the framework declares

class IStr;

namespace velpeer {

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
static_assert(offsetof(LAYERDATA, number) == 32 && offsetof(LAYERDATA, hidden) == 56 &&
              offsetof(LAYERDATA, locked) == 58 && offsetof(LAYERDATA, noPrint) == 59 &&
              offsetof(LAYERDATA, objectId) == 64 && sizeof(LAYERDATA) == 72);

}  // namespace velpeer
