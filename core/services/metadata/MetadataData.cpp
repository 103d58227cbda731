// Reading and writing a field's value by its type.
#include <cstring>

#include "services/metadata/MdValueImpl.h"
#include "services/metadata/MdValueRecordsImpl.h"
#include "services/metadata/MetadataImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Str.h"

namespace {

// Bytes copied as they stand; 0 for types copied another way or not at all.
uint32_t PlainSize(int32_t type) {
  // The callers use 0 as the sign to go on to the special cases, so a type listed here never
  // reaches them. A text style can be copied as bytes because it holds no pointers, unlike a
  // dimension style.
  switch (type) {
    case ENTDATA_BOOL:
    case ENTDATA_CHAR:
    case ENTDATA_UCHAR:
      return 1;
    case ENTDATA_SHORT:
    case ENTDATA_USHORT:
      return 2;
    case ENTDATA_ENTID:
    case ENTDATA_INT:
    case ENTDATA_UINT:
    case ENTDATA_ENUM:
    case ENTDATA_FLOAT:
    case ENTDATA_COLOR:
    case ENTDATA_LWEIGHT:
    case ENTDATA_FONTID:
      return 4;
    case ENTDATA_INT64:
    case ENTDATA_UINT64:
    case ENTDATA_TIME:
    case ENTDATA_DBL:
    case ENTDATA_BRNG:
    case ENTDATA_AWID:
    case ENTDATA_DIST:
      return 8;
    case ENTDATA_GPOINT2D:
    case ENTDATA_GSIZE2:
      return 2 * sizeof(double);
    case ENTDATA_GPOINT3D:
    case ENTDATA_GSIZE3:
      return 3 * sizeof(double);
    case ENTDATA_TMATD:
      return 16 * sizeof(double);
    case ENTDATA_QROT:
      return 4 * sizeof(double);
    case ENTDATA_TSTY:
      return sizeof(MDTSTY);
    default:
      return 0;
  }
}

// The field holds a pointer to a counted object, so writing it has to release the object it held
// before.
bool IsObjectPointer(int32_t type) {
  return type == ENTDATA_IMAGE || type == ENTDATA_NLIST2 || type == ENTDATA_NLIST3 || type == ENTDATA_OBJREF;
}

bool IsText(int32_t type) { return type == ENTDATA_STG || type == ENTDATA_FNAME; }

// Sorts out the types that neither copy function handles, a lone arrow style among them; both
// report success for these and leave the memory alone.
bool HasCopy(int32_t type) {
  return PlainSize(type) || IsObjectPointer(type) || IsText(type) || type == ENTDATA_BITFLAG ||
         type == ENTDATA_WCHARZ || type == ENTDATA_DSTY;
}

// The field takes the given object; the caller's reference passes to it.
void TakeObject(IMObject** field, IMObject* given) {
  // Without this test the object would be released while the field still points to it.
  if (*field == given) return;
  IMObject* old = *field;
  *field = given;
  // Released only after the new pointer is stored, so the field never names an object that may
  // already be gone.
  if (old) old->Release();
}

// The field's string takes a copy of the given string's text.
bool CopyString(IStr** field, IStr* given) {
  if (*field == given) return true;
  if (!*field) *field = MakeStr();
  if (!*field) return false;
  (*field)->StrSetStr(given);
  return true;
}

// What src points to depends on the type: the plain bytes, an object or string pointer, a single
// byte for a bit flag, or the characters of a text in place. A false result keeps OnObjSetData
// from announcing a change.
bool CopyIn(const MDFIND& f, void* src) {
  if (!HasCopy(f.type)) return true;  // nothing to copy
  if (!f.value || !src) return false;
  // memmove allows the source to overlap the field, for instance when it is the field itself.
  if (uint32_t n = PlainSize(f.type)) {
    std::memmove(f.value, src, n);
    return true;
  }
  if (IsObjectPointer(f.type)) {
    TakeObject(static_cast<IMObject**>(f.value), *static_cast<IMObject**>(src));
    return true;
  }
  if (IsText(f.type)) return CopyString(static_cast<IStr**>(f.value), *static_cast<IStr**>(src));
  switch (f.type) {
    case ENTDATA_BITFLAG: {
      auto* word = static_cast<uint32_t*>(f.value);
      // The caller's side is one byte, the field's side a masked bit in a 32-bit word. With word 3
      // and mask 8, a non-zero byte gives 11 and a zero byte leaves 3.
      if (*static_cast<uint8_t*>(src))
        *word |= MdMask(f.values);
      else
        *word &= ~MdMask(f.values);
      return true;
    }
    case ENTDATA_WCHARZ:
      return MdCopyInPlace(static_cast<char16_t*>(f.value), MdTextCap(f.values),
                           static_cast<const char16_t*>(src));
    case ENTDATA_DSTY: {
      // The record's template text is a string the holder owns: it keeps its
      // own and takes the text, so that the two records never share one.
      auto* d = static_cast<MDDSTY*>(f.value);
      const auto* s = static_cast<const MDDSTY*>(src);
      IStr* own = d->fmttext;
      IStr* given = s->fmttext;
      // Stops at byte 56, where fmttext begins, so everything before the pointer is replaced as a
      // block.
      std::memmove(d, s, offsetof(MDDSTY, fmttext));
      d->fmttext = own;
      return CopyString(&d->fmttext, given);
    }
    default:
      return true;
  }
}

// The mirror of CopyIn: out needs room for the whole value of the field's type.
bool CopyOut(const MDFIND& f, void* out) {
  if (!HasCopy(f.type)) return true;
  if (!f.value || !out) return false;
  if (uint32_t n = PlainSize(f.type)) {
    std::memmove(out, f.value, n);
    return true;
  }
  // The pointer is handed out without adding a reference, so it remains the field's and the caller
  // must not release it.
  if (IsObjectPointer(f.type) || IsText(f.type)) {
    *static_cast<void**>(out) = *static_cast<void**>(f.value);
    return true;
  }
  switch (f.type) {
    case ENTDATA_BITFLAG:
      *static_cast<uint8_t*>(out) = (*static_cast<uint32_t*>(f.value) & MdMask(f.values)) ? 1 : 0;
      return true;
    case ENTDATA_WCHARZ:
      // The length is not limited here, so out must have room for the field's current text and its
      // terminator.
      svc::StrCopy(static_cast<char16_t*>(out), static_cast<const char16_t*>(f.value));
      return true;
    case ENTDATA_DSTY:
      // The copy includes the fmttext pointer, so both records name the same string, which still
      // belongs to the field's holder.
      std::memmove(out, f.value, sizeof(MDDSTY));
      return true;
    default:
      return true;
  }
}

}  // namespace

// MultiStrFind counts from 1 and keeps 0 for a name it doesn't find. The fifth name thus gives
// values[4], or 4 when there is no table.
int32_t MdEnumValue(const char16_t* names, const int32_t* values, const char16_t* name) {
  if (!names || !name) return 0;
  const uint32_t i = svc::MultiStrFind(names, name);
  if (i == 0) return 0;
  if (!values) return static_cast<int32_t>(i - 1);
  // The table ends with a negative entry: names past it have no value.
  for (uint32_t k = 0; k < i; ++k) {
    // The loop also covers entry i - 1, the one returned below, so a negative value never gets
    // out.
    if (values[k] < 0) return 0;
  }
  return values[i - 1];
}

bool MdCopyInPlace(char16_t* field, uint32_t capacity, const char16_t* text) {
  if (!field) return false;
  if (!text) text = u"";
  // A capacity of 8 leaves room for 7 units. Without one the present text sets the limit, so the
  // field must already be terminated, and storing a shorter text lowers the limit for the next.
  const uint32_t room = capacity > 0 ? capacity - 1 : svc::StrLen(field);
  if (svc::StrLen(text) > room) return false;
  svc::StrCopy(field, text);
  return true;
}

void MdSetFieldText(IStr** field, const char16_t* text) {
  // If no string can be made, the field stays null and the text is dropped.
  if (!*field) *field = MakeStr();
  if (*field) (*field)->StrSet(text ? text : u"");
}

// The type asked for must equal the reported one exactly, because it tells how much is written to
// data; asking for ENTDATA_UINT on an ENTDATA_INT field fails.
void* CMetadata::OnObjGetData(const MSGS_MDMObjData* r) {
  if (!r) return RtnBool(false);
  MDFIND f;
  if (!FindField(r->obj, r->name, &f) || f.type != r->type) return RtnBool(false);
  return RtnBool(CopyOut(f, r->data));
}

void* CMetadata::OnObjSetData(const MSGS_MDMObjData* r) {
  if (!r) return RtnBool(false);
  MDFIND f;
  if (!FindField(r->obj, r->name, &f) || f.type != r->type) return RtnBool(false);
  if (!CopyIn(f, r->data)) return RtnBool(false);
  // Comes after the copy, so the object is told once the new value is in place, and not at all
  // when the copy was refused.
  MdNotifyChanged(r->obj, f.value);
  return RtnBool(true);
}

void* CMetadata::OnObjGetEnumText(const MSGS_MDMObjGetEnumText* r) {
  if (!r) return nullptr;
  MDFIND f;
  if (!FindField(r->obj, r->name, &f) || f.type != ENTDATA_ENUM || !f.value) return nullptr;
  // The cast drops const only to fit the return type; the caller must treat the name as read-only.
  return const_cast<char16_t*>(svc::EnumText(*static_cast<int32_t*>(f.value), f.values, f.names));
}

void* CMetadata::OnObjSetEnumText(const MSGS_MDMObjSetEnumText* r) {
  if (!r) return RtnBool(false);
  MDFIND f;
  if (!FindField(r->obj, r->name, &f) || f.type != ENTDATA_ENUM || !f.value) return RtnBool(false);
  *static_cast<int32_t*>(f.value) = MdEnumValue(f.names, f.values, r->valueName);
  return RtnBool(true);
}
