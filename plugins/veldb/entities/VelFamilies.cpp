// The entity families built into the plug-in, listed in VelFamilyList.inc
// one line each. A family's file defines its VelFamily; naming it there is
// all it takes for the document to make its classes.
#include "entities/VelClasses.h"

namespace veldb {

#define VEL_FAMILY(name) extern const VelFamily name;
#include "entities/VelFamilyList.inc"
#undef VEL_FAMILY

namespace {

const VelFamily* const kFamilies[] = {
#define VEL_FAMILY(name) &name,
#include "entities/VelFamilyList.inc"
#undef VEL_FAMILY
};

}  // namespace

std::span<const VelFamily* const> VelFamilies() { return kFamilies; }

}  // namespace veldb
