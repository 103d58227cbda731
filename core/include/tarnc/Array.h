// The growable array: of bytes, of fixed-size records or of object pointers
// it may own. A byte cursor with typed put and get messages makes a byte
// array the target of Serialize and the source of Deserialize.
//
// Writes that answer nothing else answer 1 when done and 0 when memory ran
// out, leaving the array as it was. A get that would read past the elements
// in use reads nothing, zeroes the caller's value, answers 0 and marks the
// array (MSG_ArGetFailed) until the cursor is set again.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

class IStr;
class IBDScan;
struct GPOINT2D;  // two doubles, x first
struct GPOINT3D;  // three doubles

enum : MSGID {
  MSG_ArIsArray = 0x2000,
  MSG_ArDup = 0x2001,
  MSG_ArClear = 0x2002,
  MSG_ArCount = 0x2003,
  MSG_ArSetCount = 0x2004,
  MSG_ArReserve = 0x2005,
  MSG_ArGrow = 0x2006,
  MSG_ArData = 0x2007,
  MSG_ArDataEnd = 0x2008,
  MSG_ArAt = 0x2009,
  MSG_ArCompact = 0x200A,
  MSG_ArAppend = 0x200B,
  MSG_ArInsert = 0x200C,
  MSG_ArInsertSpace = 0x200D,
  MSG_ArDelete = 0x200E,
  MSG_ArAppendArray = 0x200F,
  MSG_ArLoadPacked = 0x2010,
  MSG_ArSavePacked = 0x2011,
  MSG_ArPackedSize = 0x2012,
  MSG_ArElemSize = 0x2013,
  MSG_ArByteCount = 0x2014,
  MSG_ArCapacity = 0x2016,
  MSG_ArGetPtrAt = 0x201E,
  MSG_ArSetPtrAt = 0x201F,
  MSG_ArGetPtrAt2 = 0x2020,
  MSG_ArSetPtrAt2 = 0x2021,
  MSG_ArGetU32At = 0x2022,
  MSG_ArSetU32At = 0x2023,
  MSG_ArLoadFile = 0x2028,
  MSG_ArSaveFile = 0x2029,
  MSG_ArGetPos = 0x202A,
  MSG_ArSetPos = 0x202B,
  MSG_ArPosToEnd = 0x202C,
  MSG_ArPosPtr = 0x202D,
  MSG_ArSetPosPtr = 0x202E,
  MSG_ArWriteSizePrefix = 0x202F,
  MSG_ArPutU8 = 0x203C,
  MSG_ArGetU8 = 0x203D,
  MSG_ArPutU16 = 0x203E,
  MSG_ArGetU16 = 0x203F,
  MSG_ArPutU32 = 0x2040,
  MSG_ArGetU32 = 0x2041,
  MSG_ArPutU64 = 0x2042,
  MSG_ArGetU64 = 0x2043,
  MSG_ArPutFloat = 0x2044,
  MSG_ArGetFloat = 0x2045,
  MSG_ArPutDouble = 0x2046,
  MSG_ArGetDouble = 0x2047,
  MSG_ArPutPoint2 = 0x2048,
  MSG_ArGetPoint2 = 0x2049,
  MSG_ArPutPoint3 = 0x204A,
  MSG_ArGetPoint3 = 0x204B,
  MSG_ArMoveElem = 0x2050,
  MSG_ArSwap = 0x2051,
  MSG_ArPutStrA = 0x2052,
  MSG_ArPutStr = 0x2053,
  MSG_ArPatchSize = 0x2054,
  MSG_ArGetFailed = 0x2055,
  MSG_ArLoadPackedScan = 0x2056,
};

// Argument records.
struct MSGS_ArAppend {
  const void* src;
  uint32_t n;
};
struct MSGS_ArInsert {
  const void* src;
  uint32_t n;
  uint32_t index;
};
struct MSGS_ArInsertSpace {
  uint32_t n;
  uint32_t index;
};
struct MSGS_ArDelete {
  uint32_t n;
  uint32_t index;
};
struct MSGS_ArGetPtrAt {
  int32_t index;
  void** out;
};
struct MSGS_ArSetPtrAt {
  int32_t index;
  void* value;
};
struct MSGS_ArGetU32At {
  int32_t index;
  int32_t* out;
};
struct MSGS_ArSetU32At {
  int32_t index;
  int32_t value;
};
struct MSGS_ArMoveElem {
  uint32_t from;
  uint32_t to;
};
struct MSGS_ArSwap {
  uint32_t a;
  uint32_t b;
};
static_assert(sizeof(MSGS_ArAppend) == 16 && offsetof(MSGS_ArAppend, n) == 8);
static_assert(sizeof(MSGS_ArInsert) == 16 && offsetof(MSGS_ArInsert, n) == 8 &&
              offsetof(MSGS_ArInsert, index) == 12);
static_assert(sizeof(MSGS_ArInsertSpace) == 8 && offsetof(MSGS_ArInsertSpace, index) == 4);
static_assert(sizeof(MSGS_ArDelete) == 8 && offsetof(MSGS_ArDelete, index) == 4);
static_assert(sizeof(MSGS_ArGetPtrAt) == 16 && offsetof(MSGS_ArGetPtrAt, out) == 8);
static_assert(sizeof(MSGS_ArSetPtrAt) == 16 && offsetof(MSGS_ArSetPtrAt, value) == 8);
static_assert(sizeof(MSGS_ArGetU32At) == 16 && offsetof(MSGS_ArGetU32At, out) == 8);
static_assert(sizeof(MSGS_ArSetU32At) == 8 && offsetof(MSGS_ArSetU32At, value) == 4);
static_assert(sizeof(MSGS_ArMoveElem) == 8 && offsetof(MSGS_ArMoveElem, to) == 4);
static_assert(sizeof(MSGS_ArSwap) == 8 && offsetof(MSGS_ArSwap, b) == 4);

// The packed form: a 2-byte zero, count, element size, grow step and
// alignment as 32-bit values, then the elements without stride padding.
constexpr uint32_t AR_PACKED_HEADER = 18;

class TARNC_API IArray : public IMObject {
 public:
  bool ArIsArray() { return AsBool(Msg(MSG_ArIsArray, 0)); }
  IArray* ArDup() { return static_cast<IArray*>(Msg(MSG_ArDup, 0)); }
  void ArClear() { Msg(MSG_ArClear, 0); }
  uint32_t ArCount() { return AsU32(Msg(MSG_ArCount, 0)); }
  bool ArSetCount(uint32_t n) { return AsBool(Msg(MSG_ArSetCount, MpU32(n))); }
  bool ArReserve(int32_t n) { return AsBool(Msg(MSG_ArReserve, MpI32(n))); }
  bool ArGrow(int32_t n) { return AsBool(Msg(MSG_ArGrow, MpI32(n))); }
  void* ArData() { return Msg(MSG_ArData, 0); }
  void* ArDataEnd() { return Msg(MSG_ArDataEnd, 0); }
  void* ArAt(uint32_t i) { return Msg(MSG_ArAt, MpU32(i)); }
  bool ArCompact() { return AsBool(Msg(MSG_ArCompact, 0)); }
  void* ArAppend(const void* src, uint32_t n) {
    MSGS_ArAppend r{src, n};
    return Msg(MSG_ArAppend, MpPtr(&r));
  }
  void* ArInsert(const void* src, uint32_t n, uint32_t index) {
    MSGS_ArInsert r{src, n, index};
    return Msg(MSG_ArInsert, MpPtr(&r));
  }
  void* ArInsertSpace(uint32_t n, uint32_t index) {
    MSGS_ArInsertSpace r{n, index};
    return Msg(MSG_ArInsertSpace, MpPtr(&r));
  }
  bool ArDelete(uint32_t n, uint32_t index) {
    MSGS_ArDelete r{n, index};
    return AsBool(Msg(MSG_ArDelete, MpPtr(&r)));
  }
  void* ArAppendArray(IArray* other) { return Msg(MSG_ArAppendArray, MpPtr(other)); }
  // Reads nothing and answers false, the array and *cursor unchanged: a bare
  // cursor tells nothing of where its block ends. Packed forms are read
  // through the scanner form below.
  bool ArLoadPacked(uint8_t** cursor) { return AsBool(Msg(MSG_ArLoadPacked, MpPtr(cursor))); }
  // Replaces the array from the packed form at the scanner's cursor and moves
  // the cursor past it. A form that does not fit the scanner's block or has a
  // bad header, or no memory, answers 0 with the array unchanged, the cursor
  // at the form's start and the scanner failed.
  bool ArLoadPackedScan(IBDScan* scan) { return AsBool(Msg(MSG_ArLoadPackedScan, MpPtr(scan))); }
  bool ArSavePacked(uint8_t** cursor) { return AsBool(Msg(MSG_ArSavePacked, MpPtr(cursor))); }
  uint32_t ArPackedSize() { return AsU32(Msg(MSG_ArPackedSize, 0)); }
  uint32_t ArElemSize() { return AsU32(Msg(MSG_ArElemSize, 0)); }
  uint32_t ArByteCount() { return AsU32(Msg(MSG_ArByteCount, 0)); }
  uint32_t ArCapacity() { return AsU32(Msg(MSG_ArCapacity, 0)); }
  bool ArGetPtrAt(int32_t index, void** out) {
    MSGS_ArGetPtrAt r{index, out};
    return AsBool(Msg(MSG_ArGetPtrAt, MpPtr(&r)));
  }
  bool ArSetPtrAt(int32_t index, void* value) {
    MSGS_ArSetPtrAt r{index, value};
    return AsBool(Msg(MSG_ArSetPtrAt, MpPtr(&r)));
  }
  bool ArGetPtrAt2(int32_t index, void** out) {
    MSGS_ArGetPtrAt r{index, out};
    return AsBool(Msg(MSG_ArGetPtrAt2, MpPtr(&r)));
  }
  bool ArSetPtrAt2(int32_t index, void* value) {
    MSGS_ArSetPtrAt r{index, value};
    return AsBool(Msg(MSG_ArSetPtrAt2, MpPtr(&r)));
  }
  bool ArGetU32At(int32_t index, int32_t* out) {
    MSGS_ArGetU32At r{index, out};
    return AsBool(Msg(MSG_ArGetU32At, MpPtr(&r)));
  }
  bool ArSetU32At(int32_t index, int32_t value) {
    MSGS_ArSetU32At r{index, value};
    return AsBool(Msg(MSG_ArSetU32At, MpPtr(&r)));
  }
  bool ArLoadFile(const char16_t* path) { return AsBool(Msg(MSG_ArLoadFile, MpPtr(path))); }
  bool ArSaveFile(const char16_t* path) { return AsBool(Msg(MSG_ArSaveFile, MpPtr(path))); }
  uint32_t ArGetPos() { return AsU32(Msg(MSG_ArGetPos, 0)); }
  void ArSetPos(uint32_t offset) { Msg(MSG_ArSetPos, MpU32(offset)); }
  void ArPosToEnd() { Msg(MSG_ArPosToEnd, 0); }
  void* ArPosPtr() { return Msg(MSG_ArPosPtr, 0); }
  void ArSetPosPtr(void* p) { Msg(MSG_ArSetPosPtr, MpPtr(p)); }
  bool ArWriteSizePrefix() { return AsBool(Msg(MSG_ArWriteSizePrefix, 0)); }
  bool ArPutU8(uint8_t v) { return AsBool(Msg(MSG_ArPutU8, MpU32(v))); }
  bool ArGetU8(uint8_t* out) { return AsBool(Msg(MSG_ArGetU8, MpPtr(out))); }
  bool ArPutU16(uint16_t v) { return AsBool(Msg(MSG_ArPutU16, MpU32(v))); }
  bool ArGetU16(uint16_t* out) { return AsBool(Msg(MSG_ArGetU16, MpPtr(out))); }
  bool ArPutU32(uint32_t v) { return AsBool(Msg(MSG_ArPutU32, MpU32(v))); }
  bool ArGetU32(uint32_t* out) { return AsBool(Msg(MSG_ArGetU32, MpPtr(out))); }
  bool ArPutU64(uint64_t v) { return AsBool(Msg(MSG_ArPutU64, MpPtr(&v))); }
  bool ArGetU64(uint64_t* out) { return AsBool(Msg(MSG_ArGetU64, MpPtr(out))); }
  bool ArPutFloat(float v) { return AsBool(Msg(MSG_ArPutFloat, MpPtr(&v))); }
  bool ArGetFloat(float* out) { return AsBool(Msg(MSG_ArGetFloat, MpPtr(out))); }
  bool ArPutDouble(double v) { return AsBool(Msg(MSG_ArPutDouble, MpPtr(&v))); }
  bool ArGetDouble(double* out) { return AsBool(Msg(MSG_ArGetDouble, MpPtr(out))); }
  bool ArPutPoint2(const GPOINT2D* p) { return AsBool(Msg(MSG_ArPutPoint2, MpPtr(p))); }
  bool ArGetPoint2(GPOINT2D* p) { return AsBool(Msg(MSG_ArGetPoint2, MpPtr(p))); }
  bool ArPutPoint3(const GPOINT3D* p) { return AsBool(Msg(MSG_ArPutPoint3, MpPtr(p))); }
  bool ArGetPoint3(GPOINT3D* p) { return AsBool(Msg(MSG_ArGetPoint3, MpPtr(p))); }
  bool ArMoveElem(uint32_t from, uint32_t to) {
    MSGS_ArMoveElem r{from, to};
    return AsBool(Msg(MSG_ArMoveElem, MpPtr(&r)));
  }
  bool ArSwap(uint32_t a, uint32_t b) {
    MSGS_ArSwap r{a, b};
    return AsBool(Msg(MSG_ArSwap, MpPtr(&r)));
  }
  bool ArPutStrA(IStr* s) { return AsBool(Msg(MSG_ArPutStrA, MpPtr(s))); }
  bool ArPutStr(IStr* s) { return AsBool(Msg(MSG_ArPutStr, MpPtr(s))); }
  bool ArPatchSize(uint32_t offset) { return AsBool(Msg(MSG_ArPatchSize, MpU32(offset))); }
  // True when a get ran past the elements since the cursor was last set.
  bool ArGetFailed() { return AsBool(Msg(MSG_ArGetFailed, 0)); }

 private:
  static MPPTR MpI32(int32_t v) noexcept { return static_cast<MPPTR>(static_cast<uint32_t>(v)); }
};

// Factories. Each answers a new array with one reference, or null when no
// memory was left.
// Elements of elemSize bytes; growBy 0 gives 256, align 0 gives 1.
TARNC_API IArray* MakeArray(uint32_t elemSize, uint32_t growBy, uint32_t align);
// Object pointers; with owns the array releases the objects it drops.
TARNC_API IArray* MakeObjArray(uint32_t growBy, bool owns);
// A byte array; growBy 0 gives 256.
TARNC_API IArray* MakeArray(uint32_t growBy);
// Takes over a malloc'd buffer of n bytes without copying.
TARNC_API IArray* MakeArray(uint8_t* data, uint32_t n);
// The units of a string or text, without the terminator, as 2-byte elements.
TARNC_API IArray* MakeArray(IStr* s);
TARNC_API IArray* MakeArray(const char16_t* text);
// n bytes copied to the start of an array of 4-byte strides.
TARNC_API IArray* MakeArrayCopy(const uint8_t* data, uint32_t n);
// The bytes of a file; null when it is empty or can't be read.
TARNC_API IArray* MakeArrayFromFile(const char16_t* path);
