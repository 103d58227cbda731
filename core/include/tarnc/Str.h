// The string object: a reference-counted, growable buffer of UTF-16 code
// units, made by the factories below and used only through its messages.
//
// Writes that answer nothing else answer 1 when done and 0 when memory ran
// out; writes that answer the new length answer STR_NOMEM then. In both
// cases the string keeps its buffer and its text as they were.
#pragma once

#include "tarnc/Export.h"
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
  MSG_StrCurDocFolder = 0x2127,  // to the document manager: the current document's folder, a new IStr*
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

// ---------------------------------------------------------------------------
// The parse cursor and token readers.

// A file name read by MSG_StrParsePath, and a field read by
// MSG_StrParseField, hold at most this many units, terminator included;
// longer ones are refused.
constexpr uint32_t STR_MAX_PATHNAME = 264;
constexpr uint32_t STR_MAX_FIELD = 264;

enum : MSGID {
  MSG_StrRewind = 0x2146,
  MSG_StrPosPtr = 0x2147,
  MSG_StrGetPos = 0x2148,
  MSG_StrSetPos = 0x2149,
  MSG_StrParseChar = 0x214A,
  MSG_StrParseWordI = 0x214B,
  MSG_StrSkipSpaces = 0x214C,
  MSG_StrSkipLine = 0x214D,
  MSG_StrSeek = 0x214E,
  MSG_StrReadUntil = 0x214F,
  MSG_StrGetChar = 0x2150,
  MSG_StrPeekChar = 0x2151,
  MSG_StrAtEnd = 0x2153,
  MSG_StrSetSkipLines = 0x2154,
  MSG_StrParseIdent = 0x216E,
  MSG_StrParsePath = 0x216F,
  MSG_StrParseQuoted = 0x2170,
  MSG_StrParseKeyword = 0x2171,
  MSG_StrParseBool = 0x2172,
  MSG_StrParseField = 0x2174,
  MSG_StrReadLine = 0x2175,
  MSG_StrReadKey = 0x2176,
  MSG_StrParseArg = 0x219A,
};

struct MSGS_StrReadUntil {
  const char16_t* end;
  IStr** out;
};
struct MSGS_StrReadKey {
  const char16_t* key;
  IStr** out;
  uint32_t rewind;
};
static_assert(sizeof(MSGS_StrReadUntil) == 16 && offsetof(MSGS_StrReadUntil, out) == 8);
static_assert(sizeof(MSGS_StrReadKey) == 24 && offsetof(MSGS_StrReadKey, out) == 8 &&
              offsetof(MSGS_StrReadKey, rewind) == 16);

// ---------------------------------------------------------------------------
// Numbers and typed values.

struct GPOINT2D;  // two doubles, x first
struct GPOINT3D;  // three doubles

// The writers answer 1 when done and 0, with nothing written, when refused
// or out of memory. Numbers are written through a work buffer of this many
// characters; a fixed-point text that would not fit (a width or value too
// large) is refused.
constexpr uint32_t STR_MAX_NUMBER = 256;

enum : MSGID {
  MSG_StrAppendInt = 0x2131,
  MSG_StrAppendInt64 = 0x2132,
  MSG_StrAppendUInt = 0x2133,
  MSG_StrAppendUInt64 = 0x2134,
  MSG_StrAppendHexByte = 0x2135,
  MSG_StrAppendHex = 0x2136,
  MSG_StrAppendHex64 = 0x2137,
  MSG_StrAppendDouble = 0x2138,
  MSG_StrAppendFixed = 0x2139,
  MSG_StrAppendPoint2 = 0x213A,
  MSG_StrAppendPoint3 = 0x213B,
  MSG_StrAppendIPv4 = 0x213C,
  MSG_StrAppendAngle = 0x213E,
  MSG_StrAppendAngle2 = 0x213F,
  MSG_StrTimeText = 0x2140,
  MSG_StrDateText = 0x2141,
  MSG_StrDateTimeText = 0x2142,
  MSG_StrAppendNum = 0x2143,
  MSG_StrAppendQuoted = 0x2145,
  MSG_StrAppend2Digits = 0x2155,
  MSG_StrAppendFloat = 0x21A0,
  MSG_StrAppendNumF = 0x21A1,
  MSG_StrAppendPoint2F = 0x21A2,
  MSG_StrAppendPoint3F = 0x21A3,
  MSG_StrAppendAngleF = 0x21A4,
  MSG_StrAppendAngleF2 = 0x21A5,

  MSG_StrParseValue = 0x2152,
  MSG_StrParseInt = 0x215A,
  MSG_StrParseInt64 = 0x215B,
  MSG_StrParseUInt = 0x215C,
  MSG_StrParseUInt64 = 0x215D,
  MSG_StrParseIPv4 = 0x215E,
  MSG_StrParseDouble = 0x215F,
  MSG_StrParseAngle = 0x2160,
  MSG_StrParseAngle2 = 0x2161,
  MSG_StrParseReal = 0x2162,
  MSG_StrParsePoint2 = 0x2163,
  MSG_StrParsePoint3 = 0x2164,
  MSG_StrParseTime = 0x2173,
};

struct MSGS_StrAppendHex {
  uint32_t value;
  uint32_t digits;  // "0x" included; the padding adds at most 8 digits
};
struct MSGS_StrAppendHex64 {
  uint64_t value;
  uint32_t digits;
};
struct MSGS_StrAppendFixed {
  double value;
  uint32_t width;
  uint32_t decimals;
};
// MSG_StrParseValue reads into the field that MSG_StrAppendValue writes from.
using MSGS_StrParseValue = MSGS_StrAppendValue;
static_assert(sizeof(MSGS_StrAppendHex) == 8 && offsetof(MSGS_StrAppendHex, digits) == 4);
static_assert(sizeof(MSGS_StrAppendHex64) == 16 && offsetof(MSGS_StrAppendHex64, digits) == 8);
static_assert(sizeof(MSGS_StrAppendFixed) == 16 && offsetof(MSGS_StrAppendFixed, width) == 8 &&
              offsetof(MSGS_StrAppendFixed, decimals) == 12);

// ---------------------------------------------------------------------------
// Escapes, path parts and INI-style text.

// References nested deeper than this, or more than STR_MAX_VAR_REFS of them in
// one text, are left as they stand by MSG_StrExpandVars, so that a variable
// that refers to itself ends.
constexpr uint32_t STR_MAX_VAR_DEPTH = 16;
constexpr uint32_t STR_MAX_VAR_REFS = 4096;

enum : MSGID {
  MSG_StrSetExt = 0x2130,
  MSG_StrDecodeEntities = 0x2157,
  MSG_StrUrlEncode = 0x2158,
  MSG_StrAppendLine = 0x2177,
  MSG_StrStripName = 0x2178,
  MSG_StrSplitAt = 0x217A,
  MSG_StrDecodeBase64 = 0x217B,
  MSG_StrUnescape = 0x217C,
  MSG_StrEscapeSpaces = 0x217D,
  MSG_StrGetSection = 0x217F,
  MSG_StrReadKeyValue = 0x2180,
  MSG_StrReadDataLine = 0x2181,
  MSG_StrExpandVars = 0x2182,
  MSG_StrGetVar = 0x2183,  // sent to the provider of MSG_StrExpandVars
  MSG_StrUnescapeLines = 0x2184,
  MSG_StrSetIniValue = 0x2185,
  MSG_StrFileName = 0x2190,
  MSG_StrExt = 0x2191,
  MSG_StrStripExt = 0x2193,
  MSG_StrSqueeze = 0x2194,
  MSG_StrSafeName = 0x2197,
};

struct MSGS_StrAppendLine {
  const char16_t* label;
  IStr* text;
};
struct MSGS_StrSplitAt {
  const char16_t* sep;
  IStr* rest;
};
struct MSGS_StrGetSection {
  const char16_t* name;
  IStr* out;
};
struct MSGS_StrReadKeyValue {
  IStr* key;
  IStr* value;
};
struct MSGS_StrGetVar {
  IStr* name;
  IStr* value;
};
struct MSGS_StrSetIniValue {
  const char16_t* section;
  const char16_t* key;
  const char16_t* value;
};
static_assert(sizeof(MSGS_StrAppendLine) == 16 && offsetof(MSGS_StrAppendLine, text) == 8);
static_assert(sizeof(MSGS_StrSplitAt) == 16 && offsetof(MSGS_StrSplitAt, rest) == 8);
static_assert(sizeof(MSGS_StrGetSection) == 16 && offsetof(MSGS_StrGetSection, out) == 8);
static_assert(sizeof(MSGS_StrReadKeyValue) == 16 && offsetof(MSGS_StrReadKeyValue, value) == 8);
static_assert(sizeof(MSGS_StrGetVar) == 16 && offsetof(MSGS_StrGetVar, value) == 8);
static_assert(sizeof(MSGS_StrSetIniValue) == 24 && offsetof(MSGS_StrSetIniValue, key) == 8 &&
              offsetof(MSGS_StrSetIniValue, value) == 16);

class TARNC_API IStr : public IMObject {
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
  char16_t StrCharAt(uint32_t index) {
    return static_cast<char16_t>(AsU32(Msg(MSG_StrCharAt, MpU32(index))));
  }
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

  // The parse cursor and token readers.
  void StrRewind() { Msg(MSG_StrRewind, 0); }
  char16_t* StrPosPtr() { return static_cast<char16_t*>(Msg(MSG_StrPosPtr, 0)); }
  uint32_t StrGetPos() { return AsU32(Msg(MSG_StrGetPos, 0)); }
  void StrSetPos(uint32_t pos) { Msg(MSG_StrSetPos, MpU32(pos)); }
  bool StrParseChar(char16_t ch) { return AsBool(Msg(MSG_StrParseChar, MpU32(ch))); }
  bool StrParseWordI(const char16_t* word) { return AsBool(Msg(MSG_StrParseWordI, MpPtr(word))); }
  void StrSkipSpaces() { Msg(MSG_StrSkipSpaces, 0); }
  void StrSkipLine() { Msg(MSG_StrSkipLine, 0); }
  bool StrSeek(const char16_t* text) { return AsBool(Msg(MSG_StrSeek, MpPtr(text))); }
  bool StrReadUntil(const char16_t* end, IStr** out) {
    MSGS_StrReadUntil r{end, out};
    return AsBool(Msg(MSG_StrReadUntil, MpPtr(&r)));
  }
  char16_t StrGetChar() { return static_cast<char16_t>(AsU32(Msg(MSG_StrGetChar, 0))); }
  char16_t StrPeekChar() { return static_cast<char16_t>(AsU32(Msg(MSG_StrPeekChar, 0))); }
  bool StrAtEnd(bool onlyBlanksLeft) { return AsBool(Msg(MSG_StrAtEnd, MpBool(onlyBlanksLeft))); }
  void StrSetSkipLines(bool on) { Msg(MSG_StrSetSkipLines, MpBool(on)); }
  bool StrParseIdent(IStr** out) { return AsBool(Msg(MSG_StrParseIdent, MpPtr(out))); }
  bool StrParsePath(IStr** out) { return AsBool(Msg(MSG_StrParsePath, MpPtr(out))); }
  bool StrParseQuoted(IStr** out) { return AsBool(Msg(MSG_StrParseQuoted, MpPtr(out))); }
  uint32_t StrParseKeyword(const char16_t* list) { return AsU32(Msg(MSG_StrParseKeyword, MpPtr(list))); }
  bool StrParseBool(uint8_t* out) { return AsBool(Msg(MSG_StrParseBool, MpPtr(out))); }
  // buf holds STR_MAX_FIELD units.
  uint32_t StrParseField(char16_t* buf) { return AsU32(Msg(MSG_StrParseField, MpPtr(buf))); }
  uint32_t StrReadLine(IStr* out) { return AsU32(Msg(MSG_StrReadLine, MpPtr(out))); }
  bool StrReadKey(const char16_t* key, IStr** out, bool rewind) {
    MSGS_StrReadKey r{key, out, rewind ? 1u : 0u};
    return AsBool(Msg(MSG_StrReadKey, MpPtr(&r)));
  }
  bool StrParseArg(IStr** out) { return AsBool(Msg(MSG_StrParseArg, MpPtr(out))); }

  // Numbers and typed values.
  bool StrAppendInt(int32_t v) { return AsBool(Msg(MSG_StrAppendInt, MpU32(static_cast<uint32_t>(v)))); }
  bool StrAppendInt64(const int64_t* v) { return AsBool(Msg(MSG_StrAppendInt64, MpPtr(v))); }
  bool StrAppendUInt(uint32_t v) { return AsBool(Msg(MSG_StrAppendUInt, MpU32(v))); }
  bool StrAppendUInt64(const uint64_t* v) { return AsBool(Msg(MSG_StrAppendUInt64, MpPtr(v))); }
  bool StrAppendHexByte(uint32_t v) { return AsBool(Msg(MSG_StrAppendHexByte, MpU32(v))); }
  bool StrAppendHex(uint32_t value, uint32_t digits) {
    MSGS_StrAppendHex r{value, digits};
    return AsBool(Msg(MSG_StrAppendHex, MpPtr(&r)));
  }
  bool StrAppendHex64(uint64_t value, uint32_t digits) {
    MSGS_StrAppendHex64 r{value, digits};
    return AsBool(Msg(MSG_StrAppendHex64, MpPtr(&r)));
  }
  bool StrAppendDouble(const double* v) { return AsBool(Msg(MSG_StrAppendDouble, MpPtr(v))); }
  bool StrAppendFixed(double value, uint32_t width, uint32_t decimals) {
    MSGS_StrAppendFixed r{value, width, decimals};
    return AsBool(Msg(MSG_StrAppendFixed, MpPtr(&r)));
  }
  bool StrAppendPoint2(const GPOINT2D* p) { return AsBool(Msg(MSG_StrAppendPoint2, MpPtr(p))); }
  bool StrAppendPoint3(const GPOINT3D* p) { return AsBool(Msg(MSG_StrAppendPoint3, MpPtr(p))); }
  bool StrAppendIPv4(uint32_t address) { return AsBool(Msg(MSG_StrAppendIPv4, MpU32(address))); }
  bool StrAppendAngle(const double* radians) { return AsBool(Msg(MSG_StrAppendAngle, MpPtr(radians))); }
  bool StrAppendAngle2(const double* radians) { return AsBool(Msg(MSG_StrAppendAngle2, MpPtr(radians))); }
  char16_t* StrTimeText(const int64_t* time) {
    return static_cast<char16_t*>(Msg(MSG_StrTimeText, MpPtr(time)));
  }
  char16_t* StrDateText(const int64_t* time) {
    return static_cast<char16_t*>(Msg(MSG_StrDateText, MpPtr(time)));
  }
  char16_t* StrDateTimeText(const int64_t* time) {
    return static_cast<char16_t*>(Msg(MSG_StrDateTimeText, MpPtr(time)));
  }
  bool StrAppendNum(const double* v) { return AsBool(Msg(MSG_StrAppendNum, MpPtr(v))); }
  char16_t* StrAppendValue(int32_t kind, void* value, const char16_t* names, uintptr_t valuesOrMask) {
    MSGS_StrAppendValue r{kind, value, names, valuesOrMask};
    return static_cast<char16_t*>(Msg(MSG_StrAppendValue, MpPtr(&r)));
  }
  bool StrAppendQuoted(const char16_t* text) { return AsBool(Msg(MSG_StrAppendQuoted, MpPtr(text))); }
  bool StrAppend2Digits(uint32_t v) { return AsBool(Msg(MSG_StrAppend2Digits, MpU32(v))); }
  bool StrAppendFloat(const float* v) { return AsBool(Msg(MSG_StrAppendFloat, MpPtr(v))); }
  bool StrAppendNumF(const float* v) { return AsBool(Msg(MSG_StrAppendNumF, MpPtr(v))); }
  bool StrAppendPoint2F(const float* xy) { return AsBool(Msg(MSG_StrAppendPoint2F, MpPtr(xy))); }
  bool StrAppendPoint3F(const float* xyz) { return AsBool(Msg(MSG_StrAppendPoint3F, MpPtr(xyz))); }
  bool StrAppendAngleF(const float* radians) { return AsBool(Msg(MSG_StrAppendAngleF, MpPtr(radians))); }
  bool StrAppendAngleF2(const float* radians) { return AsBool(Msg(MSG_StrAppendAngleF2, MpPtr(radians))); }

  bool StrParseValue(int32_t kind, void* value, const char16_t* names, uintptr_t valuesOrMask) {
    MSGS_StrParseValue r{kind, value, names, valuesOrMask};
    return AsBool(Msg(MSG_StrParseValue, MpPtr(&r)));
  }
  bool StrParseInt(int32_t* out) { return AsBool(Msg(MSG_StrParseInt, MpPtr(out))); }
  bool StrParseInt64(int64_t* out) { return AsBool(Msg(MSG_StrParseInt64, MpPtr(out))); }
  bool StrParseUInt(uint32_t* out) { return AsBool(Msg(MSG_StrParseUInt, MpPtr(out))); }
  bool StrParseUInt64(uint64_t* out) { return AsBool(Msg(MSG_StrParseUInt64, MpPtr(out))); }
  bool StrParseIPv4(uint32_t* out) { return AsBool(Msg(MSG_StrParseIPv4, MpPtr(out))); }
  bool StrParseDouble(double* out) { return AsBool(Msg(MSG_StrParseDouble, MpPtr(out))); }
  bool StrParseAngle(double* radians) { return AsBool(Msg(MSG_StrParseAngle, MpPtr(radians))); }
  bool StrParseAngle2(double* radians) { return AsBool(Msg(MSG_StrParseAngle2, MpPtr(radians))); }
  bool StrParseReal(double* out) { return AsBool(Msg(MSG_StrParseReal, MpPtr(out))); }
  bool StrParsePoint2(GPOINT2D* out) { return AsBool(Msg(MSG_StrParsePoint2, MpPtr(out))); }
  bool StrParsePoint3(GPOINT3D* out) { return AsBool(Msg(MSG_StrParsePoint3, MpPtr(out))); }
  bool StrParseTime(int64_t* out) { return AsBool(Msg(MSG_StrParseTime, MpPtr(out))); }

  // Escapes, path parts and INI-style text.
  char16_t* StrSetExt(const char16_t* ext) { return static_cast<char16_t*>(Msg(MSG_StrSetExt, MpPtr(ext))); }
  bool StrDecodeEntities() { return AsBool(Msg(MSG_StrDecodeEntities, 0)); }
  bool StrUrlEncode() { return AsBool(Msg(MSG_StrUrlEncode, 0)); }
  bool StrAppendLine(const char16_t* label, IStr* text) {
    MSGS_StrAppendLine r{label, text};
    return AsBool(Msg(MSG_StrAppendLine, MpPtr(&r)));
  }
  char16_t* StrStripName() { return static_cast<char16_t*>(Msg(MSG_StrStripName, 0)); }
  IStr* StrSplitAt(const char16_t* sep, IStr* rest) {
    MSGS_StrSplitAt r{sep, rest};
    return static_cast<IStr*>(Msg(MSG_StrSplitAt, MpPtr(&r)));
  }
  IArray* StrDecodeBase64() { return static_cast<IArray*>(Msg(MSG_StrDecodeBase64, 0)); }
  bool StrUnescape() { return AsBool(Msg(MSG_StrUnescape, 0)); }
  bool StrEscapeSpaces() { return AsBool(Msg(MSG_StrEscapeSpaces, 0)); }
  bool StrExpandPath() { return AsBool(Msg(MSG_StrExpandPath, 0)); }
  IStr* StrGetSection(const char16_t* name, IStr* out) {
    MSGS_StrGetSection r{name, out};
    return static_cast<IStr*>(Msg(MSG_StrGetSection, MpPtr(&r)));
  }
  bool StrReadKeyValue(IStr* key, IStr* value) {
    MSGS_StrReadKeyValue r{key, value};
    return AsBool(Msg(MSG_StrReadKeyValue, MpPtr(&r)));
  }
  uint32_t StrReadDataLine(IStr* out) { return AsU32(Msg(MSG_StrReadDataLine, MpPtr(out))); }
  bool StrExpandVars(IMObject* provider) { return AsBool(Msg(MSG_StrExpandVars, MpPtr(provider))); }
  bool StrUnescapeLines() { return AsBool(Msg(MSG_StrUnescapeLines, 0)); }
  bool StrSetIniValue(const char16_t* section, const char16_t* key, const char16_t* value) {
    MSGS_StrSetIniValue r{section, key, value};
    return AsBool(Msg(MSG_StrSetIniValue, MpPtr(&r)));
  }
  char16_t* StrFileName() { return static_cast<char16_t*>(Msg(MSG_StrFileName, 0)); }
  char16_t* StrExt() { return static_cast<char16_t*>(Msg(MSG_StrExt, 0)); }
  char16_t* StrStripExt() { return static_cast<char16_t*>(Msg(MSG_StrStripExt, 0)); }
  bool StrSqueeze() { return AsBool(Msg(MSG_StrSqueeze, 0)); }
  bool StrSafeName() { return AsBool(Msg(MSG_StrSafeName, 0)); }
};

// Factories. Each answers a new string with one reference, or null when no
// memory was left.
TARNC_API IStr* MakeStr();
// The 8-bit text widened unit per byte; null gives an empty string.
TARNC_API IStr* MakeStr(const char* text);
// A copy of the text; null gives an empty string.
TARNC_API IStr* MakeStr(const char16_t* text);
// At most n bytes, stopping at a zero byte.
TARNC_API IStr* MakeStr(const char* text, uint32_t n);
// At most n units, stopping at a zero unit.
TARNC_API IStr* MakeStr(const char16_t* text, uint32_t n);
// At most n units from index start; a start past the end gives an empty string.
TARNC_API IStr* MakeSubStr(const char16_t* text, uint32_t start, uint32_t n);
TARNC_API IStr* MakeSubStr(IStr* s, uint32_t start, uint32_t n);
// A copy of the text of s; null gives an empty string.
TARNC_API IStr* MakeStr(IStr* s);
// Empty, with room for n units.
TARNC_API IStr* MakeStr(uint32_t n);
// Read from the array at its cursor in the serialised form; null when the
// array does not hold one there.
TARNC_API IStr* MakeStr(IArray* a);
// A typed value written as text.
TARNC_API IStr* MakeStr(int32_t kind, void* value, const char16_t* names, int32_t* values);
// Exactly n units, zero units included; n = 0 takes the units up to the first zero.
TARNC_API IStr* MakeStr16(const uint16_t* units, uint32_t n);
// The text of a file: UTF-16 after a byte-order mark, else 8-bit; null when it can't be read.
TARNC_API IStr* MakeStrFile(const char16_t* path);

// ---------------------------------------------------------------------------
// The formatter.

// At most this many type letters take arguments; letters after them take
// none and their placeholders write nothing.
constexpr uint32_t STR_FORMAT_MAX_ARGS = 63;

// Writes format into out, "%n" standing for the n-th argument as its type
// letter in types says; a '+' in types appends to out instead of replacing
// its text.
//
// Type letters (case ignored), each optionally followed by a width of up to
// two digits and '.' with a precision of up to two digits:
//   A, B  double radians, in degrees with the degree sign
//   C     char*, each byte one unit
//   D, V  double: "%*.*f" with a width or a precision, else "%g"
//   F     double (a promoted float), kept as a float, then as D
//   I     int, signed decimal          J  unsigned, two digits of value mod 100
//   K     int, through the 64-bit writer
//   L     int, widened with its sign and written unsigned
//   N     unsigned, decimal            P  GPOINT2D*       Q  unsigned IPv4 address
//   R     IStr*                        S  char16_t*
//   T, U, Y  int64_t* time: time, date and time, date text
//   W     unsigned, as a 64-bit hexadecimal value of the width's digits
//   X     unsigned, hexadecimal of the width's digits
//   Z     GPOINT3D*
//   E, G, H, M, O  int, nothing written
// In the format, "%n" is the n-th argument, "%%" a '%', and a backslash
// before '%', '\', n, r or t gives that unit, LF, CR or tab.
TARNC_API void StrFormat(IStr* out, const char16_t* types, const char16_t* format, ...);
