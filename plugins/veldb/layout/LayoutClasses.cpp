/*
 * Holds the class rows of the layout family and the small services its objects share: finding a
 * row by class code, case-blind text comparison, parsing of object commands, and tooltips. A
 * command text goes through SplitObjCommand first, and FindKeyword then turns its keyword into an
 * index the caller can switch on.
 */
#include "layout/LayoutClasses.h"

#include <algorithm>

#include "tarnw/Tooltip.h"

namespace veldb {
namespace {

// A class code is the record type added to a fixed base, so type 72 gives 0x60048.
constexpr uint32_t LayoutC(uint16_t type) { return 0x60000u + type; }

// Sorted by record type.
constexpr VelClassInfo kLayoutClasses[] = {
    {60, LayoutC(60), "CVelGShape", u"Graphic_Shape", 189, u"Graphic Shape", 110, kVel2D, 1, 0},
    {61, LayoutC(61), "CVelGSLink", u"GShape_Link", 191, u"Shape Connector", 109, kVel2D, 0, 0},
    {71, LayoutC(71), "CVelXLink", u"External_Link", 197, u"External Link", 112, kVel2D, 1, 0},
    {72, LayoutC(72), "CVelPage", u"Page", 203, u"Page", 115, kVel2D, 1, 0},
    {73, LayoutC(73), "CVelBook", u"Book", 205, u"Book", 114, kVel2D, 1, 0},
    {74, LayoutC(74), "CVelDGrid", u"Data_Grid", 215, u"Data Grid", 120, kVel2D, 1, 1},
    {75, LayoutC(75), "CVelIndex", u"Index_Text", 195, u"Sheet Index", 121, kVel2D, 1, 0},
    {220, LayoutC(220), "CVelImageObj", u"IMAGE", 159, u"Image", 122, kVel3D, 0, 0},
    {224, LayoutC(224), "CVelToolPalette", u"Tool Palette", 199, u"Tool Palette", 101, kVel3D, 1, 0},
    {225, LayoutC(225), "CVelFactory", u"Object_Factory", 180, u"Object Factory", 101, kVel2D, 0, 0},
    {226, LayoutC(226), "CVelCalendar", u"Calendar", 182, u"Calendar", 118, kVel2D, 1, 0},
    {227, LayoutC(227), "CVelDayData", u"Day data", 201, u"Day Entry", 107, kVel2D, 0, 0},
};

char16_t Fold(char16_t c) {
  // Both ranges lie 32 below their small letters, so 0xC9 becomes 0xE9. 0xD7 is the multiplication
  // sign and has no case.
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
  return c;
}

struct DocSetter : CDbEntity {
  // Naming the member through the derived struct gives access to it on an entity that need not be
  // a DocSetter.
  static void Set(CDbEntity* e, IDocFile* doc) { e->*(&DocSetter::m_pDoc) = doc; }
};

}  // namespace

void TakeDoc(IMObject* o, IDocFile* doc) {
  if (auto* e = dynamic_cast<CDbEntity*>(o)) DocSetter::Set(e, doc);
}

const VelClassInfo* FindLayoutClass(uint32_t code) {
  for (const VelClassInfo& c : kLayoutClasses)
    if (c.code == code) return &c;
  return nullptr;
}

bool SameTextNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

int FindKeyword(std::u16string_view keyword, std::initializer_list<const char16_t*> list) {
  int i = 0;
  for (const char16_t* k : list) {
    if (SameTextNoCase(keyword, k)) return i;
    ++i;
  }
  return -1;
}

ObjCommand SplitObjCommand(const char16_t* text) {
  ObjCommand c;
  if (!text) return c;
  std::u16string_view t(text);
  const size_t semi = t.find(u';');
  if (semi == std::u16string_view::npos) {
    // Without a ';' the whole text is the keyword, so it cannot match a list entry that ends in
    // ';'.
    c.keyword = t;
    return c;
  }
  c.keyword = t.substr(0, semi + 1);
  std::u16string_view rest = t.substr(semi + 1);
  // With no second ';' find answers npos and substr runs to the end, so "NAMEDPAGE;Plan" and
  // "NAMEDPAGE;Plan;x" both give "Plan".
  c.argument = rest.substr(0, rest.find(u';'));
  return c;
}

IControl* ShowTooltipAt(const CTLHOVER* hover, const std::u16string& text) {
  if (!hover || text.empty()) return nullptr;
  return MakeTooltip(hover->target, hover->x + 12, hover->y + 23, text.c_str());
}

}  // namespace veldb
