// The family of shapes and links: graphic shapes, shape connectors, image
// objects, external links, tool palettes and factories.
#include "layout/LayoutClasses.h"
#include "shapes/VelGSLink.h"
#include "shapes/VelGShape.h"
#include "shapes/VelImageObj.h"
#include "shapes/VelToolPalette.h"
#include "shapes/VelXLink.h"

namespace veldb {
namespace {

constexpr VelMakerRow kShapesFamilyMakers[] = {
    {kClassGShape, MakeVel<CVelGShape>},           {kClassGSLink, MakeVel<CVelGSLink>},
    {kClassImageObj, MakeVel<CVelImageObj>},       {kClassXLink, MakeVel<CVelXLink>},
    {kClassToolPalette, MakeVel<CVelToolPalette>}, {kClassFactory, MakeVel<CVelFactory>},
};

}  // namespace

extern const VelFamily kVelShapes;
const VelFamily kVelShapes{"shapes and links", kShapesFamilyMakers};

}  // namespace veldb
