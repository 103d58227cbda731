/*
 * Answers who a drawing entity is and how to make one. Lookups by record type or class code end in
 * one constant table, whose order and codes are checked while compiling. Records of older files
 * first have their type turned into a present class code. Creation takes a class code, finds its
 * creator among the rows of the families and calls it. The creators are gathered into an array on
 * the first request, so VelFamilies must give its full list by then.
 */
#include "entities/VelClasses.h"

#include <array>

#include "entities/VelEntity.h"

namespace veldb {
namespace {

// Builds the code from the same number as the type column: C(50) is 0x60032.
constexpr uint32_t C(uint16_t type) { return 0x60000u + type; }

// Sorted by record type.
constexpr VelClassInfo kVelClassesClasses[] = {
    {1, C(1), "CVelPoint2", u"point2", 103, u"Point", 104, kVel2D, 0, 0},
    {2, C(2), "CVelLine2", u"line2", 101, u"Line", 104, kVel2D, 0, 0},
    {3, C(3), "CVelPath2", u"path2", 115, u"Path", 111, kVel2D, 0, 0},
    {4, C(4), "CVelPoly2", u"poly2", 113, u"Polygon", 111, kVel2D, 1, 0},
    {5, C(5), "CVelText2", u"text_2d", 121, u"Text", 113, kVel2D, 0, 0},
    {6, C(6), "CVelCir2", u"Circle_2D", 105, u"Circle", 104, kVel2D, 1, 0},
    {7, C(7), "CVelArc2", u"Arc_2D", 107, u"Arc", 104, kVel2D, 0, 0},
    {8, C(8), "CVelElp2", u"Ellipse_2D", 109, u"Ellipse", 104, kVel2D, 1, 1},
    {9, C(9), "CVelElA2", u"Elliptical_Arc_2D", 111, u"Elliptical Arc", 104, kVel2D, 0, 1},
    {10, C(10), "CVelGroup", u"group", 149, u"Group", 104, kVel2D, 0, 0},
    {11, C(11), "CVelSymDef", u"symdef", 157, u"Symbol Definition", 104, kVel2D, 0, 0},
    {12, C(12), "CVelSymRef", u"symref", 123, u"Symbol Reference", 117, kVel2D, 1, 0},
    {13, C(13), "CVelMPoly2", u"multipoly2", 145, u"Multi-Polygon", 104, kVel2D, 1, 1},
    {14, C(14), "CVelLine3", u"Line_3D", 125, u"3D Line", 104, kVel3D, 0, 1},
    {15, C(15), "CVelPath3", u"path3", 139, u"3D Path", 104, kVel3D, 0, 1},
    {16, C(16), "CVelPoly3", u"poly3", 137, u"3D Polygon", 104, kVel3D, 1, 1},
    {21, C(21), "CVelCir3", u"Circle_3D", 0, nullptr, 104, kVel3D, 0, 1},
    {22, C(22), "CVelArc3", u"Arc_3D", 0, nullptr, 104, kVel3D, 0, 1},
    {24, C(24), "CVelMPoly3", u"multipoly3", 147, u"3D Multi-Polygon", 104, kVel3D, 1, 1},
    {26, C(26), "CVelSpline2", u"spline2", 117, u"Spline", 111, kVel2D, 0, 0},
    {27, C(27), "CVelSPoly2", u"spoly2", 119, u"Spline Polygon", 111, kVel2D, 1, 0},
    {28, C(28), "CVelLDim2", u"linear_dim", 153, u"Linear Dimension", 104, kVel2D, 0, 0},
    {29, C(29), "CVelCDim2", u"circular_dim", 209, u"Circular Dimension", 104, kVel2D, 0, 0},
    {30, C(30), "CVelADim2", u"angular_dim", 211, u"Angular Dimension", 104, kVel2D, 0, 0},
    {31, C(31), "CVelODim2", u"ordinate_dim", 221, u"Ordinate Dimension", 104, kVel2D, 0, 0},
    {41, C(41), "CVelSpline3", u"spline3", 141, u"3D Spline", 104, kVel3D, 0, 1},
    {42, C(42), "CVelSPoly3", u"spoly3", 143, u"3D Spline Polygon", 104, kVel3D, 1, 1},
    {45, C(45), "CVelBezier2", u"bezier2", 219, u"Bezier Curve", 111, kVel2D, 0, 0},
    // The text field names its attribute list with its label text.
    {50, C(50), "CVelTxItem", nullptr, 207, u"Text Field", 104, kVel2D, 0, 0},
    {58, C(58), "CVelMText", u"mline_text_2d", 176, u"Multi-Line Text", 102, kVel2D, 0, 0},
    {70, C(70), "CVelPText", u"Paragraph_Text", 195, u"Paragraph Text", 107, kVel2D, 1, 0},
    // The arrow's list carries the 2-D path's name.
    {80, C(80), "CVelArrow", u"path2", 184, u"Arrow", 104, kVel2D, 0, 0},
};
// A row added or dropped by accident stops the build; change the count along with the table.
static_assert(std::size(kVelClassesClasses) == 32);

// Checks each row against its own type and against the row before it. The comparison is strict, so
// a type entered twice fails as well as one out of order.
constexpr bool TableHolds() {
  for (size_t i = 0; i < std::size(kVelClassesClasses); ++i) {
    if (kVelClassesClasses[i].code != 0x60000u + kVelClassesClasses[i].type) return false;
    // The first row has no predecessor, hence the test of i.
    if (i && kVelClassesClasses[i - 1].type >= kVelClassesClasses[i].type) return false;
  }
  return true;
}
static_assert(TableHolds(), "class codes are 0x60000 plus the type, rows sorted by type");

}  // namespace

// The span views static storage and stays valid as long as the plug-in is loaded.
std::span<const VelClassInfo> VelClassTable() { return kVelClassesClasses; }

// The type is not an index into the table, because the numbers have gaps (17 to 20 and 23, for
// example), so the rows are searched. The result points into the table and must not be freed.
const VelClassInfo* FindVelRecType(uint32_t type) {
  for (const VelClassInfo& c : kVelClassesClasses)
    if (c.type == type) return &c;
  return nullptr;
}

const VelClassInfo* FindVelClass(uint32_t code) {
  // The range is tested before the subtraction, which would wrap for a smaller code. 0x60006 gives
  // type 6, the circle; 0x60011 gives type 17, which has no row, so the answer is null.
  return code >= 0x60000u && code <= 0x600FFu ? FindVelRecType(code - 0x60000u) : nullptr;
}

// Old numbers must not go to FindVelRecType: old type 28 is a symbol definition, while 28 in the
// table is the linear dimension.
uint32_t VelOldClassCode(uint32_t oldType, const uint8_t* record, size_t size) {
  switch (oldType) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
      // These types have the same number in both schemes.
      return 0x60000u + oldType;
    case 17:
      return kClassMPoly2;
    case 18:
      return kClassGroup;
    case 28:
      return kClassSymDef;
    case 29:
      return kClassSymRef;
    case 3: {
      // A null or short record reads as zeros here, so an old type 3 without data becomes an open
      // path.
      auto at = [&](size_t i) -> uint8_t { return record && i < size ? record[i] : 0; };
      const bool closed = (at(40) & 0x80) != 0;
      // With byte 28 at 1 and byte 40 at 0x81 the shape is a closed spline, kClassSPoly2; with
      // byte 28 at 0 the same byte 40 gives kClassPoly2.
      if (at(28) != 0) return closed ? kClassSPoly2 : kClassSpline2;
      return closed ? kClassPoly2 : kClassPath2;
    }
    default:
      return 0;
  }
}

VelMaker FindVelMaker(uint32_t code) {
  // The loader asks once for each record: the families' rows are laid out
  // once by class code. The first row of a code wins, as in the families.
  static const std::array<VelMaker, 256> byType = [] {
    std::array<VelMaker, 256> t{};
    for (const VelFamily* f : VelFamilies())
      for (const VelMakerRow& r : f->makers)
        if (r.code - kClassBase < t.size() && !t[r.code - kClassBase]) t[r.code - kClassBase] = r.make;
    return t;
  }();
  // An empty slot answers null at once, without a search of the families.
  if (code - kClassBase < byType.size()) return byType[code - kClassBase];
  // Codes outside the array's range are searched row by row on each call, again with the first
  // match winning.
  for (const VelFamily* f : VelFamilies())
    for (const VelMakerRow& r : f->makers)
      if (r.code == code) return r.make;
  return nullptr;
}

CVelEntity* VelMakeEntity(uint32_t code, IDocFile* doc, IEntity* parent) {
  VelMaker make = FindVelMaker(code);
  // A null result does not tell an unknown code from a failed allocation.
  return make ? make(doc, parent) : nullptr;
}

}  // namespace veldb
