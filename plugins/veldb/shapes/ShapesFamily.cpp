// The family of shapes and links: graphic shapes, shape connectors, image
// objects, external links, tool palettes and factories.
#include "layout/LayoutClasses.h"
#include "shapes/VelGSLink.h"
#include "shapes/VelGShape.h"

namespace veldb {
namespace {

constexpr VelMakerRow kMakers[] = {
    {kCodeGShape, MakeVel<CVelGShape>},
    {kCodeGSLink, MakeVel<CVelGSLink>},
};

}  // namespace

extern const VelFamily kVelShapes;
const VelFamily kVelShapes{"shapes and links", kMakers};

}  // namespace veldb
