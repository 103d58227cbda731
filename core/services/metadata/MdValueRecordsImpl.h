// The layouts of the compound values that the metadata service breaks into
// parts. The records belong to the entities, styles and views that report
// them; the service knows only where each part lies.
#pragma once

#include <cstddef>
#include <cstdint>

class IStr;

// Entity properties (the record may go on; only these four are parts).
struct MDEPROPS {
  uint32_t lweight;
  uint32_t lcolor;
  uint32_t lstyle;
  uint32_t layer;
};

// Entity fill properties.
struct MDEFPROPS {
  uint32_t fstyle;
  uint32_t fcolor;
  uint32_t material;
};

// Text style.
struct MDTSTY {
  double height;
  double stretch;
  double lineSpacing;
  double bearing;
  uint32_t flags;
  uint16_t styleId;
  int32_t justification;
};

// Arrow style.
struct MDASTY {
  float length;
  float height;
  uint8_t astyle;
  uint8_t thick;
  uint8_t spare[2];
};

// Dimension style. fmttext is owned by the record's holder.
struct MDDSTY {
  uint16_t styleId;
  uint16_t dflags;
  float ldrext;
  float ldrofst;
  float tolplus;
  float tolminus;
  float spacing;
  float valscale;
  MDASTY arrowStyle;
  uint8_t dtdecp;
  uint8_t lnthick;
  float txheight;
  uint16_t fontId;
  uint8_t txlnthick;
  uint8_t vpos;
  uint8_t hpos;
  uint8_t unnamed;  // carried, not a part
  uint8_t tolfmt;
  IStr* fmttext;
};

// View.
struct MDGVIEW {
  double center[3];
  double size[3];
  double fwd[3];
  double up[3];
  double fieldOfView;
  double fwdOffset;
  uint8_t perspective;
  uint8_t render;
  uint8_t wireframe;
  uint8_t valid;
};

struct MDRECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

static_assert(sizeof(MDEPROPS) == 16 && sizeof(MDEFPROPS) == 12 && sizeof(MDRECT) == 16);
static_assert(sizeof(MDTSTY) == 6 * sizeof(void*) && offsetof(MDTSTY, flags) == 32 &&
              offsetof(MDTSTY, styleId) == 36 && offsetof(MDTSTY, justification) == 40);
static_assert(sizeof(MDASTY) == 12 && offsetof(MDASTY, astyle) == 8 && offsetof(MDASTY, thick) == 9);
static_assert(sizeof(MDDSTY) == 8 * sizeof(void*) && offsetof(MDDSTY, arrowStyle) == 28 &&
              offsetof(MDDSTY, dtdecp) == 40 && offsetof(MDDSTY, txheight) == 44 &&
              offsetof(MDDSTY, fontId) == 48 && offsetof(MDDSTY, hpos) == 52 &&
              offsetof(MDDSTY, tolfmt) == 54 && offsetof(MDDSTY, fmttext) == 56);
static_assert(offsetof(MDGVIEW, fieldOfView) == 96 && offsetof(MDGVIEW, fwdOffset) == 104 &&
              offsetof(MDGVIEW, perspective) == 112 && offsetof(MDGVIEW, valid) == 115);
