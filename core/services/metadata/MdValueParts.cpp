// Breaking compound values into named parts, so that they can be listed,
// edited and exported part by part.
#include <cstddef>

#include "services/metadata/MdValueRecordsImpl.h"
#include "services/metadata/MetadataImpl.h"
#include "tarnc/Array.h"
#include "tarnc/GTypes.h"

namespace {

// One part: its name, its type and where it lies in the compound value.
struct Part {
  const char16_t* name;
  int32_t type;
  // Counted in bytes from the start of the compound value, because Parts adds it to a char
  // pointer.
  size_t offset;
  // Stays null unless the table gives one; the report then carries no label.
  const char16_t* label = nullptr;
};

// Turns an element number into a byte offset: element 6 of the matrix lies at byte 48.
constexpr size_t D = sizeof(double);

// The matrix is stored row by row, so part [r,c] is element 4 * (r - 1) + (c - 1). For [3,2] that
// is 4 * 2 + 1 = 9, at byte 72. The text form writes its four rows in the same order.
constexpr Part kMatrix[] = {
    {u"[1,1]", ENTDATA_DBL, 0 * D},  {u"[1,2]", ENTDATA_DBL, 1 * D},  {u"[1,3]", ENTDATA_DBL, 2 * D},
    {u"[1,4]", ENTDATA_DBL, 3 * D},  {u"[2,1]", ENTDATA_DBL, 4 * D},  {u"[2,2]", ENTDATA_DBL, 5 * D},
    {u"[2,3]", ENTDATA_DBL, 6 * D},  {u"[2,4]", ENTDATA_DBL, 7 * D},  {u"[3,1]", ENTDATA_DBL, 8 * D},
    {u"[3,2]", ENTDATA_DBL, 9 * D},  {u"[3,3]", ENTDATA_DBL, 10 * D}, {u"[3,4]", ENTDATA_DBL, 11 * D},
    {u"[4,1]", ENTDATA_DBL, 12 * D}, {u"[4,2]", ENTDATA_DBL, 13 * D}, {u"[4,3]", ENTDATA_DBL, 14 * D},
    {u"[4,4]", ENTDATA_DBL, 15 * D},
};

// The quaternion stores w first.
constexpr Part kQuat[] = {
    {u"x", ENTDATA_DBL, offsetof(QROT, x)},
    {u"y", ENTDATA_DBL, offsetof(QROT, y)},
    {u"z", ENTDATA_DBL, offsetof(QROT, z)},
    {u"w", ENTDATA_DBL, offsetof(QROT, w)},
};

// The order of the entries is the order of the reports, not that of the memory: lweight lies at
// offset 0 but is reported last.
constexpr Part kEProps[] = {
    {u"lcolor", ENTDATA_COLOR, offsetof(MDEPROPS, lcolor), u"line color"},
    {u"layer", ENTDATA_LAYER, offsetof(MDEPROPS, layer), u"layer"},
    {u"lstyle", ENTDATA_LSTYLE, offsetof(MDEPROPS, lstyle), u"line style"},
    {u"lweight", ENTDATA_LWEIGHT, offsetof(MDEPROPS, lweight), u"line weight"},
};

constexpr Part kEFProps[] = {
    {u"fcolor", ENTDATA_COLOR, offsetof(MDEFPROPS, fcolor), u"fill color"},
    {u"fstyle", ENTDATA_FSTYLE, offsetof(MDEFPROPS, fstyle), u"fill style"},
    {u"material", ENTDATA_MATERIAL, offsetof(MDEFPROPS, material), u"material"},
};

// The justification follows these parts; it carries names and flags 0.
constexpr Part kTextStyle[] = {
    {u"height", ENTDATA_DIST, offsetof(MDTSTY, height)},
    {u"stretch", ENTDATA_DBL, offsetof(MDTSTY, stretch)},
    {u"line_spacing", ENTDATA_DBL, offsetof(MDTSTY, lineSpacing)},
    {u"bearing", ENTDATA_BRNG, offsetof(MDTSTY, bearing)},
    {u"flags", ENTDATA_HEX, offsetof(MDTSTY, flags)},
    {u"styleid", ENTDATA_USHORT, offsetof(MDTSTY, styleId)},
};

// Each name ends with its own zero, and the zero that closes the literal adds an empty name, which
// ends the list. A name and its value are paired by position alone, so an insertion here needs one
// at the same place in kJustValues.
constexpr char16_t kJustNames[] =
    u"Bottom Left\0Bottom Center\0Bottom Right\0Mid Far Left\0Mid Left\0Mid Center\0Mid Right\0"
    u"Mid Far Right\0Top Left\0Top Center\0Top Right\0Below Far Left\0Below Left\0Below Center\0"
    u"Below Right\0Below Far Right\0Above Far Left\0Above Left\0Above Center\0Above Right\0"
    u"Above Far Right\0";
// There is one value for each of the 21 names, then -1, which MdEnumValue takes as the end. "Mid
// Left" is the fifth name and so has values[4] = 3; the numbers do not rise along the list, as
// "Mid Far Left" just before it has 9.
constexpr int32_t kJustValues[] = {0,  1,  2,  9,  3,  4,  5,  10, 6,  7,  8,
                                   11, 12, 13, 14, 15, 16, 17, 18, 19, 20, -1};

// Two entries are more than plain numbers. arrowstyle is itself a compound value, so a collecting
// walk breaks it up again through kArrowStyle, and fmttext is reported as the address of the
// string pointer, not of the string.
constexpr Part kDimStyle[] = {
    {u"styleid", ENTDATA_USHORT, offsetof(MDDSTY, styleId)},
    {u"dflags", ENTDATA_USHORT, offsetof(MDDSTY, dflags)},
    {u"ldrext", ENTDATA_FLOAT, offsetof(MDDSTY, ldrext)},
    {u"ldrofst", ENTDATA_FLOAT, offsetof(MDDSTY, ldrofst)},
    {u"tolplus", ENTDATA_FLOAT, offsetof(MDDSTY, tolplus)},
    {u"tolminus", ENTDATA_FLOAT, offsetof(MDDSTY, tolminus)},
    {u"spacing", ENTDATA_FLOAT, offsetof(MDDSTY, spacing)},
    {u"valscale", ENTDATA_FLOAT, offsetof(MDDSTY, valscale)},
    {u"arrowstyle", ENTDATA_ASTY, offsetof(MDDSTY, arrowStyle)},
    {u"dtdecp", ENTDATA_UCHAR, offsetof(MDDSTY, dtdecp)},
    {u"lnthick", ENTDATA_UCHAR, offsetof(MDDSTY, lnthick)},
    {u"txheight", ENTDATA_FLOAT, offsetof(MDDSTY, txheight)},
    {u"fontid", ENTDATA_USHORT, offsetof(MDDSTY, fontId)},
    {u"txlnthick", ENTDATA_UCHAR, offsetof(MDDSTY, txlnthick)},
    {u"vpos", ENTDATA_UCHAR, offsetof(MDDSTY, vpos)},
    {u"hpos", ENTDATA_UCHAR, offsetof(MDDSTY, hpos)},
    {u"tolfmt", ENTDATA_UCHAR, offsetof(MDDSTY, tolfmt)},
    {u"fmttext", ENTDATA_STG, offsetof(MDDSTY, fmttext)},
};

// Offsets count from the arrow style itself, so the table serves both a field of that type and the
// one embedded in a dimension style.
constexpr Part kArrowStyle[] = {
    {u"length", ENTDATA_FLOAT, offsetof(MDASTY, length)},
    {u"height", ENTDATA_FLOAT, offsetof(MDASTY, height)},
    {u"astyle", ENTDATA_UCHAR, offsetof(MDASTY, astyle)},
    {u"thick", ENTDATA_UCHAR, offsetof(MDASTY, thick)},
};

// The last four members are single bytes, which is the width that ENTDATA_BOOL is read and written
// with.
constexpr Part kView[] = {
    {u"center", ENTDATA_GPOINT3D, offsetof(MDGVIEW, center)},
    {u"size", ENTDATA_GSIZE3, offsetof(MDGVIEW, size)},
    {u"fwd_dv", ENTDATA_GPOINT3D, offsetof(MDGVIEW, fwd)},
    {u"up_dv", ENTDATA_GPOINT3D, offsetof(MDGVIEW, up)},
    {u"fwd_offset", ENTDATA_DIST, offsetof(MDGVIEW, fwdOffset)},
    {u"field_of_view", ENTDATA_AWID, offsetof(MDGVIEW, fieldOfView)},
    {u"perspective", ENTDATA_BOOL, offsetof(MDGVIEW, perspective)},
    {u"render", ENTDATA_BOOL, offsetof(MDGVIEW, render)},
    {u"wireframe", ENTDATA_BOOL, offsetof(MDGVIEW, wireframe)},
    {u"view_valid", ENTDATA_BOOL, offsetof(MDGVIEW, valid)},
};

constexpr Part kRect[] = {
    {u"left", ENTDATA_INT, offsetof(MDRECT, left)},
    {u"top", ENTDATA_INT, offsetof(MDRECT, top)},
    {u"right", ENTDATA_INT, offsetof(MDRECT, right)},
    {u"bottom", ENTDATA_INT, offsetof(MDRECT, bottom)},
};

// Turns the parts of one compound value into ordinary field reports in the context of the request.
// It holds borrowed pointers only and must not outlive the OnExplode call that made it.
class Reporter {
 public:
  Reporter(const MSGS_MDMExplode* r, IMetadata* svc) : m_r(r), m_svc(svc) {}

  // The length comes from the array's type, so a table needs neither a count nor an end mark.
  template <size_t N>
  void Parts(const Part (&parts)[N]) {
    // The reported address lies inside the compound value, so writing to a part changes the value
    // itself, and the address is good only as long as that value stays in place.
    for (const Part& p : parts) Report(p.name, static_cast<char*>(m_r->value) + p.offset, p.type, p.label);
  }

  // Negative flags mean that the part inherits those of the compound value, so the parts of a
  // secret field are reported as secret too. Zero can't serve as that mark, since it is a valid
  // set of flags.
  void Report(const char16_t* name, void* value, int32_t type, const char16_t* label = nullptr,
              const char16_t* names = nullptr, const int32_t* values = nullptr, int32_t flags = -1) {
    // The report lives on the stack for this one call; a receiver that needs it longer must copy
    // it, as OnCollect does.
    MDPARM p{m_r->ctx, name, value, type, names, values, label, flags < 0 ? m_r->flags : flags};
    m_svc->MDMReportField(&p);
  }

  // Every point of a point list, without a name.
  void Points(int32_t pointType, uint32_t pointSize) {
    // The value is the address of the field's array pointer, hence the extra step; a field without
    // an array has no points.
    IArray* list = *static_cast<IArray**>(m_r->value);
    // A reader of the report takes pointSize bytes from the element's address. Smaller elements
    // would make it read past them; larger ones pass, with the point taken from their start.
    if (!list || list->ArElemSize() < pointSize) return;
    const uint32_t n = list->ArCount();
    for (uint32_t i = 0; i < n; ++i) Report(nullptr, list->ArAt(i), pointType);
  }

 private:
  const MSGS_MDMExplode* m_r;
  IMetadata* m_svc;
};

}  // namespace

// Picks the table by the value's type; a type without parts reports nothing and gets the same
// answer. OnCollect raises the depth around this call, so for a dimension style listed at depth 0
// arrowstyle comes at depth 1 and its length at depth 2.
void* CMetadata::OnExplode(const MSGS_MDMExplode* r) {
  if (!r || !r->value) return IM_RTN_NOTHING;
  // The service named in the request receives the parts, and this one only when none is named.
  Reporter rep(r, r->svc ? r->svc : this);
  switch (r->type) {
    case ENTDATA_TMATD:
      rep.Parts(kMatrix);
      break;
    case ENTDATA_QROT:
      rep.Parts(kQuat);
      break;
    case ENTDATA_EPROPS:
      rep.Parts(kEProps);
      break;
    case ENTDATA_EFPROPS:
      rep.Parts(kEFProps);
      break;
    case ENTDATA_TSTY:
      rep.Parts(kTextStyle);
      // Reported by hand because a Part has no place for names, values or flags of its own.
      rep.Report(u"justification", &static_cast<MDTSTY*>(r->value)->justification, ENTDATA_ENUM, nullptr,
                 kJustNames, kJustValues, 0);
      break;
    case ENTDATA_DSTY:
      rep.Parts(kDimStyle);
      break;
    case ENTDATA_ASTY:
      rep.Parts(kArrowStyle);
      break;
    case ENTDATA_NLIST2:
      rep.Points(ENTDATA_GPOINT2D, sizeof(GPOINT2D));
      break;
    case ENTDATA_NLIST3:
      rep.Points(ENTDATA_GPOINT3D, sizeof(GPOINT3D));
      break;
    case ENTDATA_GVIEW:
      rep.Parts(kView);
      break;
    case ENTDATA_RECT:
      rep.Parts(kRect);
      break;
    default:
      break;
  }
  return IM_RTN_NOTHING;
}
