// The string object: a reference-counted, growable buffer of UTF-16 code
// units, made by the factories below and used only through its messages.
//
// Writes that answer nothing else answer 1 when done and 0 when memory ran
// out; writes that answer the new length answer STR_NOMEM then. In both
// cases the string keeps its buffer and its text as they were.
#pragma once

#include "tarnc/ObjectModel.h"

class IStr;

// The answer of a length-answering write that could not get memory.
constexpr uint32_t STR_NOMEM = 0xFFFFFFFFu;

// Line-end styles of MSG_StrSetLineEnds.
enum : uint32_t {
  STR_LINEENDS_CRLF = 1,
  STR_LINEENDS_LF = 2,
  STR_LINEENDS_CR = 3,
  STR_LINEENDS_CRLF2 = 4,
};

// Keys of MSG_StrTypeChar that do more than append.
enum : uint32_t {
  STR_KEY_BACKSPACE = 8,
  STR_KEY_LF = 10,
  STR_KEY_ENTER = 13,
  STR_KEY_ESC = 27,
};

enum : MSGID {
  MSG_StrIsStr = 0x2100,
  MSG_StrDup = 0x2101,
  MSG_StrClear = 0x2102,
  MSG_StrLen = 0x2103,
  MSG_StrPtr = 0x2104,
  MSG_StrCopy = 0x2105,
  MSG_StrGetText = 0x2106,
  MSG_StrGetTextA = 0x2107,
  MSG_StrCopyOut = 0x2108,
  MSG_StrSetStr = 0x2109,
  MSG_StrSetA = 0x210A,
  MSG_StrSet = 0x210B,
  MSG_StrSetUntil = 0x210C,
  MSG_StrSetAN = 0x210D,
  MSG_StrSetN = 0x210E,
  MSG_StrCompareStr = 0x210F,
  MSG_StrCompare = 0x2110,
  MSG_StrCompareCase = 0x2111,
  MSG_StrCompareN = 0x2112,
  MSG_StrAppendStr = 0x2113,
  MSG_StrAppendA = 0x2114,
  MSG_StrAppend = 0x2115,
  MSG_StrInsertStr = 0x2116,
  MSG_StrInsert = 0x2117,
  MSG_StrInsertChar = 0x2118,
  MSG_StrDelete = 0x2119,
  MSG_StrReserve = 0x211A,
  MSG_StrSwapBytes = 0x211B,
  MSG_StrLineCount = 0x211C,
  MSG_StrIsWide = 0x211D,
  MSG_StrSetLineEnds = 0x211E,
  MSG_StrTypeChar = 0x211F,
  MSG_StrAddLength = 0x2120,
  MSG_StrSetLength = 0x2121,
  MSG_StrAppendChar = 0x2122,
  MSG_StrFind = 0x2123,
  MSG_StrByteSize = 0x2124,
  MSG_StrSetGrowBy = 0x2125,
  MSG_StrAppendCRLF = 0x2126,
  MSG_StrAppendN = 0x2128,
  MSG_StrAppendAN = 0x2129,
  MSG_StrCompact = 0x212A,
  MSG_StrDataSize = 0x212B,
  MSG_StrReplace = 0x212C,
  MSG_StrCharAt = 0x212D,
  MSG_StrSaveFile = 0x212E,
  MSG_StrDropLast = 0x212F,
  MSG_StrRemoveChar = 0x2179,
  MSG_StrLower = 0x2192,
  MSG_StrCutAtChar = 0x2195,
  MSG_StrUpper = 0x2196,
  MSG_StrLineStart = 0x2198,
  MSG_StrLineOfPos = 0x2199,
  MSG_StrTrimLeft = 0x21A6,
  MSG_StrTrimRight = 0x21A7,
  MSG_StrTrim = 0x21A8,
  MSG_StrAppendLF = 0x21A9,

  // Sent by the factories; answered by the value and path families.
  MSG_StrAppendValue = 0x2144,
  MSG_StrExpandPath = 0x217E,
};

// Argument records.
struct MSGS_StrSetUntil {
  const char16_t* text;
  char16_t stop;
};
struct MSGS_StrSetAN {
  const char* text;
  uint32_t max;
};
struct MSGS_StrSetN {
  const char16_t* text;
  uint32_t max;
};
struct MSGS_StrCompareN {
  const char16_t* text;
  uint32_t n;  // 0 is replaced here by the length of text
};
struct MSGS_StrInsertStr {
  IStr* text;
  int32_t pos;
  uint32_t n;
};
struct MSGS_StrInsert {
  const char16_t* text;
  int32_t pos;
  uint32_t n;
};
struct MSGS_StrInsertChar {
  char16_t ch;
  int32_t pos;
};
struct MSGS_StrDelete {
  uint32_t pos;
  uint32_t n;
};
struct MSGS_StrFind {
  const char16_t* text;
  uint32_t start;
};
struct MSGS_StrAppendN {
  const char16_t* text;
  uint32_t n;
};
struct MSGS_StrAppendAN {
  const char* text;
  uint32_t n;
};
struct MSGS_StrReplace {
  const char16_t* find;
  const char16_t* with;
  uint32_t start;
  uint32_t times;
};
// A typed value: kind (a metadata type code), the field's address, the
// names of an enumeration and its values or the flag mask.
struct MSGS_StrAppendValue {
  int32_t kind;
  void* value;
  const char16_t* names;
  uintptr_t valuesOrMask;
};
static_assert(sizeof(MSGS_StrSetUntil) == 16 && offsetof(MSGS_StrSetUntil, stop) == 8);
static_assert(sizeof(MSGS_StrSetAN) == 16 && offsetof(MSGS_StrSetAN, max) == 8);
static_assert(sizeof(MSGS_StrSetN) == 16 && offsetof(MSGS_StrSetN, max) == 8);
static_assert(sizeof(MSGS_StrCompareN) == 16 && offsetof(MSGS_StrCompareN, n) == 8);
static_assert(sizeof(MSGS_StrInsertStr) == 16 && offsetof(MSGS_StrInsertStr, pos) == 8 &&
              offsetof(MSGS_StrInsertStr, n) == 12);
static_assert(sizeof(MSGS_StrInsert) == 16 && offsetof(MSGS_StrInsert, pos) == 8 &&
              offsetof(MSGS_StrInsert, n) == 12);
static_assert(sizeof(MSGS_StrInsertChar) == 8 && offsetof(MSGS_StrInsertChar, pos) == 4);
static_assert(sizeof(MSGS_StrDelete) == 8 && offsetof(MSGS_StrDelete, n) == 4);
static_assert(sizeof(MSGS_StrFind) == 16 && offsetof(MSGS_StrFind, start) == 8);
static_assert(sizeof(MSGS_StrAppendN) == 16 && offsetof(MSGS_StrAppendN, n) == 8);
static_assert(sizeof(MSGS_StrAppendAN) == 16 && offsetof(MSGS_StrAppendAN, n) == 8);
static_assert(sizeof(MSGS_StrReplace) == 24 && offsetof(MSGS_StrReplace, start) == 16 &&
              offsetof(MSGS_StrReplace, times) == 20);
static_assert(sizeof(MSGS_StrAppendValue) == 32 && offsetof(MSGS_StrAppendValue, value) == 8 &&
              offsetof(MSGS_StrAppendValue, valuesOrMask) == 24);

class IStr : public IMObject {
 public:
  bool StrIsStr() { return AsBool(Msg(MSG_StrIsStr, 0)); }
  IStr* StrDup() { return static_cast<IStr*>(Msg(MSG_StrDup, 0)); }
  void StrClear() { Msg(MSG_StrClear, 0); }
  uint32_t StrLen() { return AsU32(Msg(MSG_StrLen, 0)); }
  char16_t* StrPtr() { return static_cast<char16_t*>(Msg(MSG_StrPtr, 0)); }
  uint32_t StrCopy(const char16_t* text) { return AsU32(Msg(MSG_StrCopy, MpPtr(text))); }
  uint32_t StrGetText(char16_t* buf) { return AsU32(Msg(MSG_StrGetText, MpPtr(buf))); }
  uint32_t StrGetTextA(char* buf) { return AsU32(Msg(MSG_StrGetTextA, MpPtr(buf))); }
  uint32_t StrCopyOut(char16_t* buf) { return AsU32(Msg(MSG_StrCopyOut, MpPtr(buf))); }
  uint32_t StrSetStr(IStr* s) { return AsU32(Msg(MSG_StrSetStr, MpPtr(s))); }
  uint32_t StrSetA(const char* text) { return AsU32(Msg(MSG_StrSetA, MpPtr(text))); }
  uint32_t StrSet(const char16_t* text) { return AsU32(Msg(MSG_StrSet, MpPtr(text))); }
  uint32_t StrSetUntil(const char16_t* text, char16_t stop) {
    MSGS_StrSetUntil r{text, stop};
    return AsU32(Msg(MSG_StrSetUntil, MpPtr(&r)));
  }
  uint32_t StrSetAN(const char* text, uint32_t max) {
    MSGS_StrSetAN r{text, max};
    return AsU32(Msg(MSG_StrSetAN, MpPtr(&r)));
  }
  uint32_t StrSetN(const char16_t* text, uint32_t max) {
    MSGS_StrSetN r{text, max};
    return AsU32(Msg(MSG_StrSetN, MpPtr(&r)));
  }
  int32_t StrCompareStr(IStr* s) { return AsInt(Msg(MSG_StrCompareStr, MpPtr(s))); }
  int32_t StrCompare(const char16_t* text) { return AsInt(Msg(MSG_StrCompare, MpPtr(text))); }
  int32_t StrCompareCase(const char16_t* text) { return AsInt(Msg(MSG_StrCompareCase, MpPtr(text))); }
  int32_t StrCompareN(const char16_t* text, uint32_t n) {
    MSGS_StrCompareN r{text, n};
    return AsInt(Msg(MSG_StrCompareN, MpPtr(&r)));
  }
  bool StrAppendStr(IStr* s) { return AsBool(Msg(MSG_StrAppendStr, MpPtr(s))); }
  bool StrAppendA(const char* text) { return AsBool(Msg(MSG_StrAppendA, MpPtr(text))); }
  bool StrAppend(const char16_t* text) { return AsBool(Msg(MSG_StrAppend, MpPtr(text))); }
  bool StrInsertStr(IStr* s, int32_t pos, uint32_t n) {
    MSGS_StrInsertStr r{s, pos, n};
    return AsBool(Msg(MSG_StrInsertStr, MpPtr(&r)));
  }
  bool StrInsert(const char16_t* text, int32_t pos, uint32_t n) {
    MSGS_StrInsert r{text, pos, n};
    return AsBool(Msg(MSG_StrInsert, MpPtr(&r)));
  }
  bool StrInsertChar(char16_t ch, int32_t pos) {
    MSGS_StrInsertChar r{ch, pos};
    return AsBool(Msg(MSG_StrInsertChar, MpPtr(&r)));
  }
  uint32_t StrDelete(uint32_t pos, uint32_t n) {
    MSGS_StrDelete r{pos, n};
    return AsU32(Msg(MSG_StrDelete, MpPtr(&r)));
  }
  bool StrReserve(uint32_t n) { return AsBool(Msg(MSG_StrReserve, MpU32(n))); }
  void StrSwapBytes() { Msg(MSG_StrSwapBytes, 0); }
  uint32_t StrLineCount() { return AsU32(Msg(MSG_StrLineCount, 0)); }
  bool StrIsWide() { return AsBool(Msg(MSG_StrIsWide, 0)); }
  bool StrSetLineEnds(uint32_t style) { return AsBool(Msg(MSG_StrSetLineEnds, MpU32(style))); }
  bool StrTypeChar(uint32_t key) { return AsBool(Msg(MSG_StrTypeChar, MpU32(key))); }
  bool StrAddLength(uint32_t n) { return AsBool(Msg(MSG_StrAddLength, MpU32(n))); }
  bool StrSetLength(uint32_t n) { return AsBool(Msg(MSG_StrSetLength, MpU32(n))); }
  uint32_t StrAppendChar(char16_t ch) { return AsU32(Msg(MSG_StrAppendChar, MpU32(ch))); }
  int32_t StrFind(const char16_t* text, uint32_t start) {
    MSGS_StrFind r{text, start};
    return AsInt(Msg(MSG_StrFind, MpPtr(&r)));
  }
  uint32_t StrByteSize() { return AsU32(Msg(MSG_StrByteSize, 0)); }
  void StrSetGrowBy(uint32_t step) { Msg(MSG_StrSetGrowBy, MpU32(step)); }
  bool StrAppendCRLF() { return AsBool(Msg(MSG_StrAppendCRLF, 0)); }
  bool StrAppendN(const char16_t* text, uint32_t n) {
    MSGS_StrAppendN r{text, n};
    return AsBool(Msg(MSG_StrAppendN, MpPtr(&r)));
  }
  bool StrAppendAN(const char* text, uint32_t n) {
    MSGS_StrAppendAN r{text, n};
    return AsBool(Msg(MSG_StrAppendAN, MpPtr(&r)));
  }
  bool StrCompact() { return AsBool(Msg(MSG_StrCompact, 0)); }
  uint32_t StrDataSize() { return AsU32(Msg(MSG_StrDataSize, 0)); }
  int32_t StrReplace(const char16_t* find, const char16_t* with, uint32_t start, uint32_t times) {
    MSGS_StrReplace r{find, with, start, times};
    return AsInt(Msg(MSG_StrReplace, MpPtr(&r)));
  }
  char16_t StrCharAt(uint32_t index) { return static_cast<char16_t>(AsU32(Msg(MSG_StrCharAt, MpU32(index)))); }
  bool StrSaveFile(const char16_t* path) { return AsBool(Msg(MSG_StrSaveFile, MpPtr(path))); }
  bool StrDropLast(char16_t ch) { return AsBool(Msg(MSG_StrDropLast, MpU32(ch))); }
  void StrRemoveChar(char16_t ch) { Msg(MSG_StrRemoveChar, MpU32(ch)); }
  char16_t* StrLower() { return static_cast<char16_t*>(Msg(MSG_StrLower, 0)); }
  bool StrCutAtChar(char16_t ch) { return AsBool(Msg(MSG_StrCutAtChar, MpU32(ch))); }
  char16_t* StrUpper() { return static_cast<char16_t*>(Msg(MSG_StrUpper, 0)); }
  uint32_t StrLineStart(uint32_t line) { return AsU32(Msg(MSG_StrLineStart, MpU32(line))); }
  uint32_t StrLineOfPos(uint32_t pos) { return AsU32(Msg(MSG_StrLineOfPos, MpU32(pos))); }
  void StrTrimLeft() { Msg(MSG_StrTrimLeft, 0); }
  void StrTrimRight() { Msg(MSG_StrTrimRight, 0); }
  void StrTrim() { Msg(MSG_StrTrim, 0); }
  bool StrAppendLF() { return AsBool(Msg(MSG_StrAppendLF, 0)); }
};

// Factories. Each answers a new string with one reference, or null when no
// memory was left.
IStr* MakeStr();
// The 8-bit text widened unit per byte; null gives an empty string.
IStr* MakeStr(const char* text);
// A copy of the text; null gives an empty string.
IStr* MakeStr(const char16_t* text);
// At most n bytes, stopping at a zero byte.
IStr* MakeStr(const char* text, uint32_t n);
// At most n units, stopping at a zero unit.
IStr* MakeStr(const char16_t* text, uint32_t n);
// At most n units from index start; a start past the end gives an empty string.
IStr* MakeSubStr(const char16_t* text, uint32_t start, uint32_t n);
IStr* MakeSubStr(IStr* s, uint32_t start, uint32_t n);
// A copy of the text of s; null gives an empty string.
IStr* MakeStr(IStr* s);
// Empty, with room for n units.
IStr* MakeStr(uint32_t n);
// Read from the array at its cursor in the serialised form; null when the
// array does not hold one there.
IStr* MakeStr(IArray* a);
// A typed value written as text.
IStr* MakeStr(int32_t kind, void* value, const char16_t* names, int32_t* values);
// Exactly n units, zero units included; n = 0 takes the units up to the first zero.
IStr* MakeStr16(const uint16_t* units, uint32_t n);
// The text of a file: UTF-16 after a byte-order mark, else 8-bit; null when it can't be read.
IStr* MakeStrFile(const char16_t* path);
