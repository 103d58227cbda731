// Typed values: a field of any metadata type written as text and read back.
#include <cstring>
#include <string>
#include <vector>

#include "object/StrParseImpl.h"
#include "object/StrPathSvcImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Array.h"
#include "tarnc/EntData.h"

namespace {

constexpr uint32_t kPoint2Bytes = 2 * sizeof(double);
constexpr uint32_t kPoint3Bytes = 3 * sizeof(double);

// The field's value; fields need not be aligned for their type.
template <class T>
T Field(const MSGS_StrAppendValue* r) {
  T v;
  std::memcpy(&v, r->value, sizeof v);
  return v;
}

// An object pointer field.
template <class T>
T* PtrField(const MSGS_StrAppendValue* r) {
  // The field holds the object's address, and no reference is taken here. It may be null, which
  // the callers test for.
  return *static_cast<T**>(r->value);
}

template <class T>
void SetField(const MSGS_StrAppendValue* r, T v) {
  std::memcpy(r->value, &v, sizeof v);
}

// The kinds held as a 32-bit unsigned number and written in decimal.
bool IsDecimalU32(int32_t kind) {
  switch (kind) {
    case ENTDATA_ENTID:
    case ENTDATA_UINT:
    case ENTDATA_LAYER:
    case ENTDATA_LSTYLE:
    case ENTDATA_FSTYLE:
    case ENTDATA_LWEIGHT:
    case ENTDATA_FONTID:
    case ENTDATA_MATERIAL:
      return true;
  }
  return false;
}

bool AppendYesNo(CStr& s, bool yes) { return s.StrAppend(yes ? u"yes" : u"no"); }

// Numbers joined by sep, each ended by end.
bool AppendNumbers(CStr& s, const double* v, int n, int perLine, const char16_t* end) {
  for (int i = 0; i < n; ++i) {
    // No comma goes before the first number of a line, as end has just closed the line before.
    // With n = 16 and perLine = 4 this gives four lines of "a,b,c,d"; with n = 4 and an empty end
    // it gives one such run.
    if (i % perLine && !s.StrAppend(u",")) return false;
    if (!s.StrAppendDouble(&v[i])) return false;
    if ((i + 1) % perLine == 0 && !s.StrAppend(end)) return false;
  }
  return true;
}

// The points of a point list, each ended by CR LF.
bool AppendPointList(CStr& s, IArray* a, bool threeD) {
  // A missing list is a valid value: it writes nothing and succeeds.
  if (!a) return true;
  uint32_t n = a->ArCount();
  // Elements may be larger than a point but not smaller, or reading one would run past its
  // element. An empty array passes whatever its element size.
  if (n && a->ArElemSize() < (threeD ? kPoint3Bytes : kPoint2Bytes)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    auto* p = static_cast<const GPOINT2D*>(a->ArAt(i));
    bool ok = threeD ? s.StrAppendPoint3(reinterpret_cast<const GPOINT3D*>(p)) : s.StrAppendPoint2(p);
    if (!ok || !s.StrAppendCRLF()) return false;
  }
  return true;
}

bool AppendTime(CStr& s, const int64_t* time) {
  // The service sets the whole text of the string it is given, so it gets a temporary one; passing
  // s would lose what s already holds. Without services the answer is null and s stays unchanged.
  MRef<IStr> t(MakeStr());
  return t && StrSvcTimeText(StrTimeForm::DateTime, t.get(), time) && s.StrAppendStr(t.get());
}

// Writes the value by its kind; false for a kind without a text form.
bool AppendValue(CStr& s, const MSGS_StrAppendValue* r) {
  // Handled ahead of the switch, which therefore has no cases for these kinds.
  if (IsDecimalU32(r->kind)) return s.StrAppendUInt(Field<uint32_t>(r));
  switch (r->kind) {
    case ENTDATA_ENTTYPE:
    case ENTDATA_WCHARZ:
      // For these kinds value points at the text itself, unlike the string object kinds below,
      // where it points at a field holding an object pointer.
      return s.StrAppend(static_cast<const char16_t*>(r->value));
    case ENTDATA_BOOL:
      return AppendYesNo(s, Field<uint8_t>(r) != 0);
    case ENTDATA_CHAR:
      return s.StrAppendInt(Field<int8_t>(r));
    case ENTDATA_UCHAR:
      return s.StrAppendUInt(Field<uint8_t>(r));
    case ENTDATA_SHORT:
      return s.StrAppendInt(Field<int16_t>(r));
    case ENTDATA_USHORT:
      return s.StrAppendUInt(Field<uint16_t>(r));
    case ENTDATA_INT:
      return s.StrAppendInt(Field<int32_t>(r));
    case ENTDATA_INT64:
    case ENTDATA_UINT64: {
      auto v = Field<uint64_t>(r);
      return s.StrAppendUInt64(&v);
    }
    case ENTDATA_ENUM: {
      // valuesOrMask has two uses: for an enumeration it carries the address of the values table,
      // for a bit flag the mask bits themselves.
      auto* values = reinterpret_cast<const int32_t*>(r->valuesOrMask);
      return s.StrAppend(StrSvcEnumText(Field<int32_t>(r), values, r->names));
    }
    case ENTDATA_IPADR:
      return s.StrAppendIPv4(Field<uint32_t>(r));
    case ENTDATA_HEX:
    case ENTDATA_COLOR:
      return s.StrAppendHex(Field<uint32_t>(r), 10);
    case ENTDATA_TIME: {
      auto t = Field<int64_t>(r);
      return AppendTime(s, &t);
    }
    case ENTDATA_BITFLAG:
      // One set bit of the mask is enough for "yes": with mask 6 and value 2, 2 & 6 is 2.
      return AppendYesNo(s, (Field<uint32_t>(r) & static_cast<uint32_t>(r->valuesOrMask)) != 0);
    case ENTDATA_FLOAT:
    case ENTDATA_LWIDTH: {
      auto v = Field<float>(r);
      return s.StrAppendFloat(&v);
    }
    case ENTDATA_DBL:
    case ENTDATA_DIST:
      return s.StrAppendDouble(static_cast<const double*>(r->value));
    case ENTDATA_BRNG:
      return s.StrAppendAngle(static_cast<const double*>(r->value));
    case ENTDATA_AWID:
      return s.StrAppendAngle2(static_cast<const double*>(r->value));
    case ENTDATA_GPOINT2D:
    case ENTDATA_GSIZE2:
      return s.StrAppendPoint2(static_cast<const GPOINT2D*>(r->value));
    case ENTDATA_GPOINT3D:
    case ENTDATA_GSIZE3:
      return s.StrAppendPoint3(static_cast<const GPOINT3D*>(r->value));
    case ENTDATA_STG:
    case ENTDATA_FNAME: {
      auto* t = PtrField<IStr>(r);
      // A null string object writes nothing and counts as success.
      return !t || s.StrAppendQuoted(t->StrPtr());
    }
    case ENTDATA_TMATD:
      // Sixteen doubles lie one after another in the field and come out as four lines of four.
      return AppendNumbers(s, static_cast<const double*>(r->value), 16, 4, u"\r\n");
    case ENTDATA_QROT:
      return AppendNumbers(s, static_cast<const double*>(r->value), 4, 4, u"");
    case ENTDATA_NLIST2:
    case ENTDATA_NLIST3:
      return AppendPointList(s, PtrField<IArray>(r), r->kind == ENTDATA_NLIST3);
  }
  return false;
}

void* OnAppendValue(CStr& s, const MSGS_StrAppendValue* r) {
  // A failure part way, as in a list of numbers, answers null but leaves in s the pieces that were
  // already appended.
  if (!r || !r->value || !AppendValue(s, r)) return nullptr;
  // Read after the append, because growing the string can move its text.
  return s.m_pText;
}

// ---------------------------------------------------------------------------
// Reading

// The token of the name kinds: from the cursor, blanks included, up to the
// next ',', CR, LF or the end; the cursor stays after it.
std::u16string ReadToken(CStr& s) {
  // The separator is not consumed: from "yes,5" the token is "yes" and the cursor rests on the
  // comma. Callers that then reject the token do not move the cursor back. Blanks are part of the
  // token, so " yes" is a different token from "yes".
  uint32_t p = s.m_nPos;
  while (p < s.m_nLen && s.m_pText[p] != u',' && s.m_pText[p] != u'\r' && s.m_pText[p] != u'\n') ++p;
  std::u16string t(s.m_pText + s.m_nPos, p - s.m_nPos);
  s.m_nPos = p;
  return t;
}

bool ParseYesNo(CStr& s, const MSGS_StrAppendValue* r) {
  std::u16string t = ReadToken(s);
  bool no = svc::StrICmp(t.c_str(), u"no") == 0;
  // Any other word fails before the field is written.
  if (!no && svc::StrICmp(t.c_str(), u"yes") != 0) return false;
  SetField<uint8_t>(r, no ? 0 : 1);
  return true;
}

// The name's value: its position in the values table (which ends with a
// negative entry), or the position itself without a table.
bool ParseEnum(CStr& s, const MSGS_StrAppendValue* r) {
  std::u16string t = ReadToken(s);
  // The place is 1-based, which leaves 0 for an unknown name, a missing name list or absent
  // services.
  uint32_t i = r->names ? StrSvcMultiStrFind(r->names, t.c_str()) : 0;
  if (i == 0) return false;
  auto* values = reinterpret_cast<const int32_t*>(r->valuesOrMask);
  if (!values) {
    SetField<int32_t>(r, static_cast<int32_t>(i - 1));
    return true;
  }
  // Checks each entry up to the wanted one, so the read below cannot pass the negative entry that
  // ends the table. With values 5, 9, 12, -1 the second name has i = 2, entries 0 and 1 are tested
  // and 9 is stored; without a table the same name stores 1.
  for (uint32_t k = 0; k < i; ++k)
    if (values[k] < 0) return false;  // the table is shorter than the names
  SetField<int32_t>(r, values[i - 1]);
  return true;
}

// The first name clears the mask bits, any later name sets them.
bool ParseFlag(CStr& s, const MSGS_StrAppendValue* r) {
  std::u16string t = ReadToken(s);
  uint32_t i = r->names ? StrSvcMultiStrFind(r->names, t.c_str()) : 0;
  if (i == 0) return false;
  auto mask = static_cast<uint32_t>(r->valuesOrMask);
  // The old value is needed because bits outside the mask must survive. With mask 6, the first
  // name turns 15 into 9, and a later name turns 9 into 15.
  auto v = Field<uint32_t>(r);
  SetField<uint32_t>(r, i == 1 ? v & ~mask : v | mask);
  return true;
}

// Reads through the given IStr method into its own wider type, so that the reader does not write
// past a one- or two-byte field. The cast keeps the low bits of a larger number: 300 read for a
// uint8_t field is stored as 44.
template <class T, class R>
bool ParseNarrow(CStr& s, const MSGS_StrAppendValue* r, bool (IStr::*read)(R*)) {
  R v;
  bool ok = (s.*read)(&v);
  SetField<T>(r, static_cast<T>(v));
  return ok;
}

// n numbers, each optionally followed by ','; the field changes only when
// all of them were read.
bool ParseNumbers(CStr& s, double* out, uint32_t n) {
  // Sets the upper limit for n; the callers pass 16 and 4.
  double v[16];
  for (uint32_t i = 0; i < n; ++i) {
    if (!s.StrParseDouble(&v[i])) return false;
    // The result is ignored because the comma is optional. StrParseChar skips no blanks, so only a
    // comma directly after the number is taken here.
    s.StrParseChar(u',');
  }
  std::memcpy(out, v, n * sizeof(double));
  return true;
}

// As many points as the array holds, each optionally followed by ','.
bool ParsePointList(CStr& s, IArray* a, bool threeD) {
  // The array's present count decides how many points are read; nothing is added to it, so the
  // caller must size it beforehand. A null or empty array fails.
  uint32_t n = a ? a->ArCount() : 0, dims = threeD ? 3 : 2;
  if (n == 0 || a->ArElemSize() < dims * sizeof(double)) return false;
  // Collects all the points first, so a bad one leaves the array as it was, although the cursor
  // has moved. The count is widened before multiplying to keep the product from wrapping at 32
  // bits.
  std::vector<double> v(static_cast<size_t>(n) * dims);
  for (uint32_t i = 0; i < n; ++i) {
    double* p = &v[static_cast<size_t>(i) * dims];
    // A point is laid out as consecutive doubles, so p, the start of its 2 or 3 slots, can be
    // filled as a point.
    bool ok = threeD ? s.StrParsePoint3(reinterpret_cast<GPOINT3D*>(p))
                     : s.StrParsePoint2(reinterpret_cast<GPOINT2D*>(p));
    if (!ok) return false;
    s.StrParseChar(u',');
  }
  for (uint32_t i = 0; i < n; ++i)
    std::memcpy(a->ArAt(i), &v[static_cast<size_t>(i) * dims], dims * sizeof(double));
  return true;
}

bool ParseText(CStr& s, const MSGS_StrAppendValue* r) {
  MRef<IStr> t(MakeStr());
  IStr* out = t.get();
  // Reading into a temporary string keeps the field unchanged when the quoted text is malformed.
  // The copy below includes the terminator: "Hi" has length 2 and copies 3 units.
  if (!t || !s.StrParseQuoted(&out)) return false;
  // The field's buffer must hold the text; its size is the field owner's.
  std::memcpy(r->value, t->StrPtr(), (t->StrLen() + 1) * sizeof(char16_t));
  return true;
}

// Reads back what AppendValue writes, kind by kind, but ENTDATA_ENTTYPE has no case here and so
// can be written, not read. The cursor is not restored when a reader fails.
bool ParseValue(CStr& s, const MSGS_StrAppendValue* r) {
  auto* d = static_cast<double*>(r->value);
  // Hexadecimal kinds read back as any number does.
  if (IsDecimalU32(r->kind) || r->kind == ENTDATA_HEX || r->kind == ENTDATA_COLOR)
    return s.StrParseUInt(static_cast<uint32_t*>(r->value));
  switch (r->kind) {
    case ENTDATA_WCHARZ:
      return ParseText(s, r);
    case ENTDATA_BOOL:
      return ParseYesNo(s, r);
    case ENTDATA_CHAR:
      return ParseNarrow<int8_t>(s, r, &IStr::StrParseInt);
    case ENTDATA_UCHAR:
      return ParseNarrow<uint8_t>(s, r, &IStr::StrParseUInt);
    case ENTDATA_SHORT:
      return ParseNarrow<int16_t>(s, r, &IStr::StrParseInt);
    case ENTDATA_USHORT:
      return ParseNarrow<uint16_t>(s, r, &IStr::StrParseUInt);
    case ENTDATA_INT:
      return s.StrParseInt(static_cast<int32_t*>(r->value));
    case ENTDATA_INT64:
      return s.StrParseInt64(static_cast<int64_t*>(r->value));
    case ENTDATA_UINT64:
      return s.StrParseUInt64(static_cast<uint64_t*>(r->value));
    case ENTDATA_ENUM:
      return ParseEnum(s, r);
    case ENTDATA_IPADR:
      return s.StrParseIPv4(static_cast<uint32_t*>(r->value));
    case ENTDATA_TIME:
      return s.StrParseTime(static_cast<int64_t*>(r->value));
    case ENTDATA_BITFLAG:
      return ParseFlag(s, r);
    case ENTDATA_FLOAT:
    case ENTDATA_LWIDTH: {
      // There is a double reader but the field is a float, so the number goes through a local;
      // writing a double straight into the field would overrun it.
      double v;
      if (!s.StrParseDouble(&v)) return false;
      SetField<float>(r, static_cast<float>(v));
      return true;
    }
    case ENTDATA_DBL:
      return s.StrParseDouble(d);
    case ENTDATA_BRNG:
      return s.StrParseAngle(d);
    case ENTDATA_AWID:
      return s.StrParseAngle2(d);
    case ENTDATA_DIST:
      return s.StrParseReal(d);
    case ENTDATA_GPOINT2D:
    case ENTDATA_GSIZE2:
      return s.StrParsePoint2(static_cast<GPOINT2D*>(r->value));
    case ENTDATA_GPOINT3D:
    case ENTDATA_GSIZE3:
      return s.StrParsePoint3(static_cast<GPOINT3D*>(r->value));
    case ENTDATA_STG:
    case ENTDATA_FNAME: {
      IStr* t = PtrField<IStr>(r);
      if (!t) return false;
      // The text goes into the object the field already points to; t is a local copy, so the
      // field's pointer is not replaced. A file name takes the path reader, which also accepts
      // unquoted names and expands macros. Both readers refuse s itself as the target.
      return r->kind == ENTDATA_STG ? s.StrParseQuoted(&t) : s.StrParsePath(&t);
    }
    case ENTDATA_TMATD:
      return ParseNumbers(s, d, 16);
    case ENTDATA_QROT:
      return ParseNumbers(s, d, 4);
    case ENTDATA_NLIST2:
    case ENTDATA_NLIST3:
      return ParsePointList(s, PtrField<IArray>(r), r->kind == ENTDATA_NLIST3);
  }
  return false;
}

}  // namespace

void* CStr::MsgValue(MSGID idMsg, MPPTR mp, bool* handled) {
  *handled = true;
  // Both messages share this request, so it is unpacked once; for other ids it is not looked at.
  auto* r = MPARMPTR(const MSGS_StrAppendValue*);
  switch (idMsg) {
    case MSG_StrAppendValue:
      return OnAppendValue(*this, r);
    case MSG_StrParseValue:
      // ParseValue and its helpers use r and value unchecked, so both are tested here, as
      // OnAppendValue does for writing.
      return RtnBool(r && r->value && ParseValue(*this, r));
  }
  *handled = false;
  return IM_RTN_IGNORED;
}
