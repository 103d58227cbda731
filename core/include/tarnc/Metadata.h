// The metadata service (slot hMetadata): objects describe their data as
// named, typed fields, and the service reads and writes those fields by name
// without knowing the objects' classes.
//
// An object answers MSG_MDMEnumData by sending the service one
// MSG_MDMReportField per field: its name, the address of its value, its type
// (ENTDATA_) and, for some types, value names, a values table or bit mask,
// and a label. What the service does with a report depends on the purpose
// of the enumeration it started: collect a descriptor, find a field by name,
// or hand the value as text to a receiver. Field names are compared with
// case.
#pragma once

#include "tarnc/EntData.h"
#include "tarnc/Export.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/ObjectModel.h"

class IArray;
class IStr;
class IMetadata;

enum : MSGID {
  MSG_MDMGetFields = 0x1A01,
  MSG_MDMHasProps = 0x1A02,  // sent to objects: nonzero keeps their attributes out of field lists
  MSG_MDMObjReadText = 0x1A03,
  MSG_MDMObjWriteText = 0x1A04,
  MSG_MDMEnumData = 0x1A05,    // sent to objects with MSGS_MDMEnumData*
  MSG_MDMEnumDataEx = 0x1A06,  // the same for an alternative field list; 0 when there is none
  MSG_MDMReportField = 0x1A07,
  MSG_MDMObjSetText = 0x1A0A,
  MSG_MDMExportFields = 0x1A0B,
  MSG_MDMObjGetData = 0x1A0C,
  MSG_MDMObjSetData = 0x1A0D,
  MSG_MDMObjGetEnumText = 0x1A0E,
  MSG_MDMObjSetEnumText = 0x1A0F,
  MSG_MDMOnFieldText = 0x1A10,  // sent to the receiver of an export with MSGS_MDMOnFieldText*
  MSG_MDMCollect = 0x1A14,
  MSG_MDMExplode = 0x1A15,
  MSG_MDMFindField = 0x1A16,
  MSG_MDMFormatField = 0x1A17,
};

// Sent to an object after one of its fields was written, by the service or
// by a page that edits the field, with the field's address; entities drop
// what they derived from it. The answer is not used.
enum : MSGID { MSG_EntDataChanged = 0xA25 };

// Field flags.
enum : int32_t {
  MDF_RO = 1,
  MDF_ALIAS = 2,  // another name of a field; left out of field lists unless asked for
  MDF_DELATR = 4,
  MDF_NESTED = 0x10,  // added to descriptors collected while the context's nesting is not 0
  MDF_SECRET = 0x20,  // a password or key: text dumps and exports leave it out, pages mask it
};

// Purposes of an enumeration context.
enum : uint32_t {
  MDPURPOSE_COLLECT = MSG_MDMGetFields,
  MDPURPOSE_FIND = MSG_MDMFindField,
  MDPURPOSE_FORMAT = MSG_MDMFormatField,
};

// What a find enumeration fills: the last report whose name equals wanted.
// Type 0 afterwards means there is no such field.
struct MDFIND {
  void* value;
  int32_t type;
  const char16_t* names;
  const int32_t* values;  // or the bit mask of ENTDATA_BITFLAG
  const char16_t* wanted;
};

// One enumeration: what it collects into (a descriptor array or a find
// record), whether compound values are broken into parts, how deep the
// current report lies, and the object (the receiver for a format).
struct MDCONTEXT {
  union {
    IArray* fields;
    MDFIND* find;
  };
  uint32_t explode;
  int32_t depth;
  int32_t nesting;
  IMObject* obj;
  uint32_t purpose;
};

// One reported field, the argument of MSG_MDMReportField.
struct MDPARM {
  MDCONTEXT* ctx;
  const char16_t* name;
  void* value;
  int32_t type;
  const char16_t* names;  // value names, each terminated, ended by an empty one
  const int32_t* values;  // values of the names, ended by a negative entry; or the bit mask
  const char16_t* label;  // a longer display name, or null
  int32_t flags;
};

// One element of the array that MSG_MDMGetFields answers. It points into
// the object's own data.
struct MDFIELD {
  const char16_t* name;
  void* value;
  int32_t type;
  const char16_t* names;
  const int32_t* values;
  int32_t depth;  // 0 for the object's own fields, more for parts of compound values
  const char16_t* label;
  int32_t flags;
};

// The bit mask of ENTDATA_BITFLAG travels in place of the values table.
inline const int32_t* MdMaskPtr(uint32_t mask) noexcept {
  return reinterpret_cast<const int32_t*>(static_cast<uintptr_t>(mask));
}
inline uint32_t MdMask(const int32_t* values) noexcept {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(values));
}
// So does the size of an ENTDATA_WCHARZ field's buffer, in units with the
// terminator: the longest text it takes is one unit shorter. A field
// reported without it takes no text longer than the one it holds.
inline const int32_t* MdTextCapPtr(uint32_t units) noexcept { return MdMaskPtr(units); }
inline uint32_t MdTextCap(const int32_t* values) noexcept { return MdMask(values); }

// Argument records.
struct MSGS_MDMEnumData {
  MDCONTEXT* ctx;
  IMetadata* svc;
};
struct MSGS_MDMGetFields {
  IMObject* obj;
  uint32_t explode;
  uint32_t altFirst;  // ask MSG_MDMEnumDataEx first
  uint32_t skipOwn;   // only the attributes' fields
  uint32_t aliases;   // include MDF_ALIAS fields
};
struct MSGS_MDMObjText {
  IMObject* obj;
  IStr* text;
};
struct MSGS_MDMObjSetText {
  IMObject* obj;
  const char16_t* name;
  const char16_t* text;
};
struct MSGS_MDMExportFields {
  IMObject* obj;
  IMObject* receiver;
};
struct MSGS_MDMObjData {
  IMObject* obj;
  const char16_t* name;
  void* data;
  int32_t type;
};
struct MSGS_MDMObjGetEnumText {
  IMObject* obj;
  const char16_t* name;
};
struct MSGS_MDMObjSetEnumText {
  IMObject* obj;
  const char16_t* name;
  const char16_t* valueName;
};
struct MSGS_MDMExplode {
  void* value;
  int32_t type;
  MDCONTEXT* ctx;
  int32_t flags;
  IMetadata* svc;
};
struct MSGS_MDMOnFieldText {
  const char16_t* name;
  const char16_t* text;
  int32_t type;
};
static_assert(sizeof(MDFIND) == 40 && offsetof(MDFIND, type) == 8 && offsetof(MDFIND, names) == 16 &&
              offsetof(MDFIND, wanted) == 32);
static_assert(sizeof(MDCONTEXT) == 40 && offsetof(MDCONTEXT, explode) == 8 &&
              offsetof(MDCONTEXT, depth) == 12 && offsetof(MDCONTEXT, nesting) == 16 &&
              offsetof(MDCONTEXT, obj) == 24 && offsetof(MDCONTEXT, purpose) == 32);
static_assert(sizeof(MDPARM) == 64 && offsetof(MDPARM, value) == 16 && offsetof(MDPARM, type) == 24 &&
              offsetof(MDPARM, names) == 32 && offsetof(MDPARM, values) == 40 &&
              offsetof(MDPARM, label) == 48 && offsetof(MDPARM, flags) == 56);
static_assert(sizeof(MDFIELD) == 64 && offsetof(MDFIELD, type) == 16 && offsetof(MDFIELD, values) == 32 &&
              offsetof(MDFIELD, depth) == 40 && offsetof(MDFIELD, label) == 48 &&
              offsetof(MDFIELD, flags) == 56);
static_assert(sizeof(MSGS_MDMEnumData) == 16 && offsetof(MSGS_MDMEnumData, svc) == 8);
static_assert(sizeof(MSGS_MDMGetFields) == 24 && offsetof(MSGS_MDMGetFields, explode) == 8 &&
              offsetof(MSGS_MDMGetFields, aliases) == 20);
static_assert(sizeof(MSGS_MDMObjText) == 16 && sizeof(MSGS_MDMExportFields) == 16);
static_assert(sizeof(MSGS_MDMObjSetText) == 24 && offsetof(MSGS_MDMObjSetText, text) == 16);
static_assert(sizeof(MSGS_MDMObjData) == 32 && offsetof(MSGS_MDMObjData, data) == 16 &&
              offsetof(MSGS_MDMObjData, type) == 24);
static_assert(sizeof(MSGS_MDMObjSetEnumText) == 24 && offsetof(MSGS_MDMObjSetEnumText, valueName) == 16);
static_assert(sizeof(MSGS_MDMExplode) == 40 && offsetof(MSGS_MDMExplode, type) == 8 &&
              offsetof(MSGS_MDMExplode, ctx) == 16 && offsetof(MSGS_MDMExplode, flags) == 24 &&
              offsetof(MSGS_MDMExplode, svc) == 32);
static_assert(sizeof(MSGS_MDMOnFieldText) == 24 && offsetof(MSGS_MDMOnFieldText, type) == 16);

class TARNC_API IMetadata : public IMObject {
 public:
  // A new array of MDFIELD; the caller releases it.
  IArray* MDMGetFields(IMObject* obj, bool explode, bool altFirst, bool skipOwn, bool aliases) {
    MSGS_MDMGetFields r{obj, explode ? 1u : 0u, altFirst ? 1u : 0u, skipOwn ? 1u : 0u, aliases ? 1u : 0u};
    return static_cast<IArray*>(Msg(MSG_MDMGetFields, MpPtr(&r)));
  }
  bool MDMObjReadText(IMObject* obj, IStr* text) {
    MSGS_MDMObjText r{obj, text};
    return AsBool(Msg(MSG_MDMObjReadText, MpPtr(&r)));
  }
  bool MDMObjWriteText(IMObject* obj, IStr* text) {
    MSGS_MDMObjText r{obj, text};
    return AsBool(Msg(MSG_MDMObjWriteText, MpPtr(&r)));
  }
  void MDMReportField(MDPARM* p) { Msg(MSG_MDMReportField, MpPtr(p)); }
  void MDMObjSetText(IMObject* obj, const char16_t* name, const char16_t* text) {
    MSGS_MDMObjSetText r{obj, name, text};
    Msg(MSG_MDMObjSetText, MpPtr(&r));
  }
  void MDMExportFields(IMObject* obj, IMObject* receiver) {
    MSGS_MDMExportFields r{obj, receiver};
    Msg(MSG_MDMExportFields, MpPtr(&r));
  }
  bool MDMObjGetData(IMObject* obj, const char16_t* name, void* out, int32_t type) {
    MSGS_MDMObjData r{obj, name, out, type};
    return AsBool(Msg(MSG_MDMObjGetData, MpPtr(&r)));
  }
  bool MDMObjSetData(IMObject* obj, const char16_t* name, void* value, int32_t type) {
    MSGS_MDMObjData r{obj, name, value, type};
    return AsBool(Msg(MSG_MDMObjSetData, MpPtr(&r)));
  }
  const char16_t* MDMObjGetEnumText(IMObject* obj, const char16_t* name) {
    MSGS_MDMObjGetEnumText r{obj, name};
    return static_cast<const char16_t*>(Msg(MSG_MDMObjGetEnumText, MpPtr(&r)));
  }
  bool MDMObjSetEnumText(IMObject* obj, const char16_t* name, const char16_t* valueName) {
    MSGS_MDMObjSetEnumText r{obj, name, valueName};
    return AsBool(Msg(MSG_MDMObjSetEnumText, MpPtr(&r)));
  }
};

// Sets a field of an object through the service in slot hMetadata; false
// when the service is absent, the field does not exist or its type differs.
inline bool MDMObjSetData(IMObject* obj, const char16_t* name, void* value, int32_t type) {
  IMetadata* svc = GPObj<IMetadata>(hMetadata);
  return svc && svc->MDMObjSetData(obj, name, value, type);
}

// Makes the service and registers it in slot hMetadata; its end clears the
// slot. Null when no memory was left.
TARNC_API IMetadata* MakeMetadata();
