// The named-object index and the object cache that a drawing document keeps
// beside its entities and saves as one file record each (record types 131
// and 130). The index gives objects names; the cache keeps numbered data
// items (texts, images, byte arrays) that entities refer to by number.
//
// Records are read through their own length word and checked against it: a
// record that does not fit is refused whole and the store keeps what it had.
// A save that cannot build its record answers size 0, so that the document
// fails the save rather than writing the drawing without the store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarne/Export.h"

enum : MSGID {
  MSG_NOILoad = 7169,       // const uint8_t* record; 0 read, OBJSTORE_DAMAGED refused
  MSG_NOISave = 7170,       // the record's size, 0 when it could not be built
  MSG_NOICopyOut = 7171,    // uint8_t* destination
  MSG_NOIAdd = 7172,        // MSGS_NOIAdd*
  MSG_NOIFindObj = 7173,    // const char16_t* name
  MSG_NOIFindId = 7174,     // const char16_t* name
  MSG_NOIRemoveId = 7175,   // object id by value
  MSG_OCLoad = 7425,        // const uint8_t* record; 0 read, OBJSTORE_DAMAGED refused
  MSG_OCSave = 7426,        // the record's size, 0 when it could not be built
  MSG_OCCopyOut = 7427,     // uint8_t* destination
  MSG_OCAdd = 7428,         // MSGS_OCAdd*
  MSG_OCFind = 7429,        // const char16_t* name
  MSG_OCGetData = 7430,     // entry number by value
  MSG_OCSetData = 7431,     // MSGS_OCSetData*
  MSG_OCGetName = 7432,     // const uint32_t* entry number
  MSG_OCSetName = 7433,     // MSGS_OCSetName*
  MSG_OCGet2ndName = 7434,  // entry number by value
  MSG_OCSet2ndName = 7435,  // MSGS_OCSetName*
  MSG_OCCollect = 7438,     // to every object of the document
  MSG_OCMarkUsed = 7439,    // const uint32_t* entry number
};
static_assert((MSG_NOILoad & MSGC_MASK) == MSGC_NOI && (MSG_OCMarkUsed & MSGC_MASK) == MSGC_OC);

constexpr uint16_t RECTYPE_OBJCACHE = 130;
constexpr uint16_t RECTYPE_NAMEDOBJIDX = 131;
// The answer of a load that refused a damaged record.
constexpr uintptr_t OBJSTORE_DAMAGED = 1;
// MSG_OCSetData's value that keeps the old value A or B.
constexpr int32_t OC_KEEP = 99;

struct MSGS_NOIAdd {
  uint32_t id;
  uint32_t pad;
  const char16_t* name;
};
struct MSGS_OCAdd {
  IMObject* payload;  // owned by the cache from now on
  const char16_t* name;
  const char16_t* name2;
  uint32_t a;
  uint32_t b;
};
struct MSGS_OCSetData {
  uint32_t number;
  uint32_t pad;
  IMObject* payload;  // owned by the cache from now on
  int32_t a;
  int32_t b;
};
struct MSGS_OCSetName {
  uint32_t number;
  uint32_t pad;
  const char16_t* text;
};
static_assert(sizeof(MSGS_NOIAdd) == 16 && offsetof(MSGS_NOIAdd, name) == 8);
static_assert(sizeof(MSGS_OCAdd) == 32 && offsetof(MSGS_OCAdd, name2) == 16 && offsetof(MSGS_OCAdd, b) == 28);
static_assert(sizeof(MSGS_OCSetData) == 24 && offsetof(MSGS_OCSetData, payload) == 8 &&
              offsetof(MSGS_OCSetData, b) == 20);
static_assert(sizeof(MSGS_OCSetName) == 16 && offsetof(MSGS_OCSetName, text) == 8);

class INamedObjIdx : public IMObject {};
// The cache also answers the document's MSG_DocFileLoaded (26413): every
// entry becomes unclaimed, then MSG_OCCollect goes to all its objects.
class IObjCache : public IMObject {};

// New stores of the document (not referenced) writing records of that type;
// null when memory ran out.
TARNE_API INamedObjIdx* MakeNamedObjIdx(IMObject* doc, uint32_t recType);
TARNE_API IObjCache* MakeObjCache(IDocFile* doc, uint32_t recType);
