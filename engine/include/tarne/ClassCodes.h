// The class codes of the drawing's objects: 0x60000 plus the record type of
// the drawing file. The engine's commands that work on a class of entity and
// the drawing plug-in (veldb/DrawingIds.h, where every other module finds
// them) name them from here.
#pragma once

#include <cstdint>

namespace classcodes {

inline constexpr uint32_t kClassBase = 0x60000;

// The drawing entities.
inline constexpr uint32_t kClassPoint2 = 0x60001;
inline constexpr uint32_t kClassLine2 = 0x60002;
inline constexpr uint32_t kClassPath2 = 0x60003;
inline constexpr uint32_t kClassPoly2 = 0x60004;
inline constexpr uint32_t kClassText2 = 0x60005;
inline constexpr uint32_t kClassCir2 = 0x60006;
inline constexpr uint32_t kClassArc2 = 0x60007;
inline constexpr uint32_t kClassElp2 = 0x60008;
inline constexpr uint32_t kClassElA2 = 0x60009;
inline constexpr uint32_t kClassGroup = 0x6000A;
inline constexpr uint32_t kClassSymDef = 0x6000B;
inline constexpr uint32_t kClassSymRef = 0x6000C;
inline constexpr uint32_t kClassMPoly2 = 0x6000D;
inline constexpr uint32_t kClassLine3 = 0x6000E;
inline constexpr uint32_t kClassPath3 = 0x6000F;
inline constexpr uint32_t kClassPoly3 = 0x60010;
inline constexpr uint32_t kClassCir3 = 0x60015;
inline constexpr uint32_t kClassArc3 = 0x60016;
inline constexpr uint32_t kClassMPoly3 = 0x60018;
inline constexpr uint32_t kClassSpline2 = 0x6001A;
inline constexpr uint32_t kClassSPoly2 = 0x6001B;
inline constexpr uint32_t kClassLDim2 = 0x6001C;
inline constexpr uint32_t kClassCDim2 = 0x6001D;
inline constexpr uint32_t kClassADim2 = 0x6001E;
inline constexpr uint32_t kClassODim2 = 0x6001F;
inline constexpr uint32_t kClassSpline3 = 0x60029;
inline constexpr uint32_t kClassSPoly3 = 0x6002A;
inline constexpr uint32_t kClassBezier2 = 0x6002D;
inline constexpr uint32_t kClassTxItem = 0x60032;
inline constexpr uint32_t kClassMText = 0x6003A;
inline constexpr uint32_t kClassPText = 0x60046;
inline constexpr uint32_t kClassArrow = 0x60050;

// The sheet, and the page-layout objects, shapes and links.
inline constexpr uint32_t kClassSheet = 0x60024;
inline constexpr uint32_t kClassGShape = 0x6003C;
inline constexpr uint32_t kClassGSLink = 0x6003D;
inline constexpr uint32_t kClassXLink = 0x60047;
inline constexpr uint32_t kClassPage = 0x60048;
inline constexpr uint32_t kClassBook = 0x60049;
inline constexpr uint32_t kClassDGrid = 0x6004A;  // made, though not offered
inline constexpr uint32_t kClassIndex = 0x6004B;
inline constexpr uint32_t kClassImageObj = 0x600DC;
inline constexpr uint32_t kClassToolPalette = 0x600E0;
inline constexpr uint32_t kClassFactory = 0x600E1;
inline constexpr uint32_t kClassCalendar = 0x600E2;
inline constexpr uint32_t kClassDayData = 0x600E3;

// What the reader keeps of records it cannot read as a class of its own: a
// block of the file's header, a plug-in's entity and a record of an
// unknown type.
inline constexpr uint32_t kClassUnknownIB = kClassBase;
inline constexpr uint32_t kClassXPEnt = 0x60020;
inline constexpr uint32_t kClassUnknown = 0x600FF;

}  // namespace classcodes
