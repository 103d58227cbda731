// Field values from and to text: setting a field from a typed text, and
// formatting every reported field for the receiver of an export.
#include <charconv>
#include <cstdio>
#include <string>

#include "services/metadata/MdValueImpl.h"
#include "services/metadata/MetadataImpl.h"
#include "services/svc/TokenImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Str.h"

namespace {

// Views the field's memory as a T with no check, so the case that calls it must pair the type code
// with the right width: T also decides how many bytes a write touches.
template <class T>
T& At(void* value) {
  return *static_cast<T*>(value);
}

// The low bits of an integer read from the text; the reader stores 0 when
// no digit came.
template <class T>
void ScanIntInto(const char16_t* text, void* field) {
  int32_t v = 0;
  char16_t stop = 0;
  svc::ScanInt(&text, &v, &stop);
  // The cast keeps the low bits: 300 into a byte field stores 300 - 256 = 44. A -1 stores 0xFF,
  // which reads as -1 or 255 by the field's type, so one unsigned T serves both the signed and the
  // unsigned type of a width.
  At<T>(field) = static_cast<T>(v);
}

// Reads count numbers one after the other; a number that can't be read ends
// the reading and leaves the rest as it was.
void ScanDoubles(const char16_t* text, double* v, int count) {
  char16_t stop = 0;
  for (int i = 0; i < count; ++i) {
    // The scanner moves text, this function's own copy of the pointer, past each number. Values
    // are stored as they are read, so five numbers for a matrix replace the first five elements
    // and keep the other eleven.
    if (!svc::ScanDouble(&text, &v[i], &stop)) return;
  }
}

// The step through unsigned char keeps a char above 127 from being sign-extended into a wrong unit
// where char is signed.
void AppendAscii(std::u16string& out, const char* s) {
  for (; *s; ++s) out.push_back(static_cast<unsigned char>(*s));
}

// "%#.6f" in the C locale's form, whatever the value's size.
void AppendFixed6(std::u16string& out, double v) {
  // The longest finite double has 309 digits before the point; with a sign, the point and six
  // decimals that makes 317 characters.
  char buf[400];
  // std::to_chars ignores the locale and writes no terminator, so one byte is held back for it.
  // 1.5 becomes 1.500000.
  auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, 6);
  *r.ptr = 0;
  AppendAscii(out, buf);
}

// The separator goes between the numbers only: 1 and 2 with a comma give 1.000000,2.000000.
void AppendFixedList(std::u16string& out, const double* v, int n, char16_t sep) {
  for (int i = 0; i < n; ++i) {
    if (i) out.push_back(sep);
    AppendFixed6(out, v[i]);
  }
}

// Reads four doubles and ends the line even after the last row, so a matrix gives four full lines
// and a quaternion one.
void AppendRow(std::u16string& out, const double* v) {
  AppendFixedList(out, v, 4, u' ');
  out += u"\r\n";
}

// The format must hold exactly one conversion of long long size, since v is always passed as one.
// A 64-bit number needs at most 20 characters, which fits the buffer.
void AppendFormat(std::u16string& out, const char* fmt, int64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, static_cast<long long>(v));
  AppendAscii(out, buf);
}

// Markers bound a group of fields and carry no value to format.
bool IsMarker(int32_t type) {
  return type == ENTDATA_ENTSTART || type == ENTDATA_ENTEND || type == ENTDATA_SLSTART ||
         type == ENTDATA_SLEND;
}

// The value's text by its type into buf, or the text itself; false for a
// type without a text form.
bool FormatValue(const MDPARM* p, std::u16string& buf, const char16_t** text) {
  void* v = p->value;
  *text = nullptr;
  // Comes before the null test so that a marker is passed on even without a value; its text stays
  // null.
  if (IsMarker(p->type)) return true;
  if (!v) return false;
  // Cases that break have filled buf, and text is pointed at it after the switch. Cases that
  // return point text at characters stored elsewhere and leave buf empty.
  switch (p->type) {
    case ENTDATA_ENTTYPE:
    case ENTDATA_WCHARZ:
      *text = static_cast<const char16_t*>(v);
      return true;
    case ENTDATA_ENTID:
    case ENTDATA_LWEIGHT:
    case ENTDATA_FONTID:
      AppendFormat(buf, "%llu", At<uint32_t>(v));
      break;
    case ENTDATA_UCHAR:
      AppendFormat(buf, "%llu", At<uint8_t>(v));
      break;
    case ENTDATA_USHORT:
      AppendFormat(buf, "%llu", At<uint16_t>(v));
      break;
    case ENTDATA_CHAR:
      AppendFormat(buf, "%lli", At<int8_t>(v));
      break;
    case ENTDATA_SHORT:
      AppendFormat(buf, "%lli", At<int16_t>(v));
      break;
    case ENTDATA_INT:
    case ENTDATA_UINT:
      AppendFormat(buf, "%lli", At<int32_t>(v));
      break;
    case ENTDATA_BOOL:
      *text = At<uint8_t>(v) ? u"yes" : u"no";
      return true;
    // For a bit flag, values is no table of names' values: MdMask gets the bit mask from it.
    case ENTDATA_BITFLAG:
      *text = (At<uint32_t>(v) & MdMask(p->values)) ? u"yes" : u"no";
      return true;
    case ENTDATA_ENUM: {
      // A value without a name still gets exported, with an empty text.
      const char16_t* name = p->names ? svc::EnumText(At<int32_t>(v), p->values, p->names) : nullptr;
      *text = name ? name : u"";
      return true;
    }
    case ENTDATA_FLOAT:
      AppendFixed6(buf, At<float>(v));
      break;
    case ENTDATA_DBL:
    case ENTDATA_BRNG:
    case ENTDATA_AWID:
    case ENTDATA_DIST:
      AppendFixed6(buf, At<double>(v));
      break;
    case ENTDATA_GPOINT2D:
    case ENTDATA_GSIZE2:
      AppendFixedList(buf, static_cast<const double*>(v), 2, u',');
      break;
    case ENTDATA_GPOINT3D:
    case ENTDATA_GSIZE3:
      AppendFixedList(buf, static_cast<const double*>(v), 3, u',');
      break;
    case ENTDATA_TMATD:
      // Row number 2 starts at element 8, which is the part named [3,1].
      for (size_t row = 0; row < 4; ++row) AppendRow(buf, static_cast<const double*>(v) + 4 * row);
      break;
    case ENTDATA_QROT:
      // Written in storage order, so w comes first; OnObjSetText reads the four numbers back in
      // that same order.
      AppendRow(buf, static_cast<const double*>(v));
      break;
    case ENTDATA_STG:
    case ENTDATA_FNAME: {
      IStr* s = At<IStr*>(v);
      const char16_t* t = s ? s->StrPtr() : nullptr;
      *text = t ? t : u"";
      return true;
    }
    case ENTDATA_COLOR:
      // The # adds the 0x prefix except for zero: 255 gives 0xff and 0 gives 0.
      AppendFormat(buf, "%#llx", At<uint32_t>(v));
      break;
    default:
      return false;
  }
  *text = buf.c_str();
  return true;
}

}  // namespace

// Finds the field's address through the object's own reports, writes the parsed text straight into
// it by type, and then tells the object. A null text is handled as an empty one.
void* CMetadata::OnObjSetText(const MSGS_MDMObjSetText* r) {
  if (!r) return IM_RTN_NOTHING;
  // Needs no initial values: FindField fills it before anything else, even when it fails.
  MDFIND f;
  if (!FindField(r->obj, r->name, &f) || !f.value) return IM_RTN_NOTHING;
  const char16_t* text = r->text ? r->text : u"";
  const char16_t* cursor = text;
  char16_t stop = 0;
  void* v = f.value;
  switch (f.type) {
    case ENTDATA_BOOL:
      At<uint8_t>(v) = svc::StrCmp(text, u"yes") == 0 ? 1 : 0;
      break;
    case ENTDATA_CHAR:
    case ENTDATA_UCHAR:
      ScanIntInto<uint8_t>(text, v);
      break;
    case ENTDATA_SHORT:
    case ENTDATA_USHORT:
      ScanIntInto<uint16_t>(text, v);
      break;
    case ENTDATA_INT:
    case ENTDATA_UINT:
    case ENTDATA_COLOR:
    case ENTDATA_LWEIGHT:
    case ENTDATA_FONTID:
      ScanIntInto<uint32_t>(text, v);
      break;
    case ENTDATA_ENUM:
      At<int32_t>(v) = MdEnumValue(f.names, f.values, text);
      break;
    case ENTDATA_BITFLAG:
      // Only the bits of the mask change, since other flags may share the word: with word 5 and
      // mask 4, yes leaves 5 and any other text gives 1.
      if (svc::StrCmp(text, u"yes") == 0)
        At<uint32_t>(v) |= MdMask(f.values);
      else
        At<uint32_t>(v) &= ~MdMask(f.values);
      break;
    case ENTDATA_FLOAT: {
      // Read into a local first, because the scanner writes a double and the field has room for a
      // float only; the field keeps its value when no number is read.
      double d = 0;
      if (svc::ScanDouble(&cursor, &d, &stop)) At<float>(v) = static_cast<float>(d);
      break;
    }
    case ENTDATA_DBL:
    case ENTDATA_BRNG:
    case ENTDATA_AWID:
    case ENTDATA_DIST:
      svc::ScanDouble(&cursor, &At<double>(v), &stop);
      break;
    case ENTDATA_GPOINT2D:
    case ENTDATA_GSIZE2:
      svc::ScanPoint(&cursor, static_cast<double*>(v), 2, &stop);
      break;
    case ENTDATA_GPOINT3D:
    case ENTDATA_GSIZE3:
      svc::ScanPoint(&cursor, static_cast<double*>(v), 3, &stop);
      break;
    case ENTDATA_STG:
    case ENTDATA_FNAME:
      // Passes the address of the string pointer, so that a string can be made for a field that
      // has none.
      MdSetFieldText(static_cast<IStr**>(v), text);
      break;
    case ENTDATA_TMATD:
      ScanDoubles(text, static_cast<double*>(v), 16);
      break;
    case ENTDATA_QROT:
      ScanDoubles(text, static_cast<double*>(v), 4);
      break;
    case ENTDATA_WCHARZ:
      MdCopyInPlace(static_cast<char16_t*>(v), MdTextCap(f.values), text);
      break;
    default:
      break;
  }
  MdNotifyChanged(r->obj, v);
  return IM_RTN_NOTHING;
}

// Starts the same enumeration as a lookup, but puts the receiver, not the enumerated object, in
// ctx.obj, where OnFormatField finds it. Explode stays 0 in the cleared context, and only the
// formatting branch of the reports is used.
void* CMetadata::OnExportFields(const MSGS_MDMExportFields* r) {
  if (!r || !r->obj || !r->receiver) return IM_RTN_NOTHING;
  MDCONTEXT ctx{};
  ctx.obj = r->receiver;
  ctx.purpose = MDPURPOSE_FORMAT;
  MSGS_MDMEnumData e{&ctx, this};
  r->obj->Msg(MSG_MDMEnumData, MpPtr(&e));
  return IM_RTN_NOTHING;
}

void* CMetadata::OnFormatField(MDPARM* p) {
  if (!p || !p->ctx || p->ctx->purpose != MDPURPOSE_FORMAT || !p->ctx->obj) return IM_RTN_NOTHING;
  if (p->flags & MDF_SECRET) return IM_RTN_NOTHING;  // exports never carry a secret
  // Must live until the receiver's message returns, because text may point into it.
  std::u16string buf;
  const char16_t* text = nullptr;
  if (!FormatValue(p, buf, &text)) return IM_RTN_NOTHING;
  // The receiver gets a null text for markers and borrowed pointers otherwise; it must copy what
  // it wants to keep.
  MSGS_MDMOnFieldText t{p->name, text, p->type};
  p->ctx->obj->Msg(MSG_MDMOnFieldText, MpPtr(&t));
  return IM_RTN_NOTHING;
}
