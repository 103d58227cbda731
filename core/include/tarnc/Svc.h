// The services object: paths, text helpers, the tokenizer, value writers and
// date and time, all answered through one object registered in slot 2
// (hServices), and SvcStFormat, the formatter of information texts.
//
// Fixed sizes that callers provide, terminator included: a path buffer holds
// SVC_MAX_PATH units, a token or quoted-string buffer SVC_MAX_TOKEN units.
// Input whose result would not fit is refused (the message answers 0 or
// writes an empty text), never cut.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

// Gives C++ callers typed functions over an object that is reached by messages. A wrapper in
// IServices packs its arguments into a record on its own stack, or passes a lone pointer as it is,
// sends one id through Msg and casts the untyped answer back. The id, the record and the cast must
// therefore agree with the handler of that id, and the static_asserts hold record layouts still.
// Many results come back through pointers in the record, among them the caller's cursor, which a
// run of scan or put calls carries along a text. An object from MakeCServices is needed before a
// wrapper can be called.
class IArray;
class IStr;

// Both limits count char16_t units, not bytes. A path buffer of 260 units takes 520 bytes and
// leaves room for 259 units of text, so sizeof of a path buffer happens to equal SVC_MAX_TOKEN and
// must not be mistaken for a token buffer's length.
constexpr uint32_t SVC_MAX_PATH = 260;
constexpr uint32_t SVC_MAX_TOKEN = 520;

// 100-ns ticks: the wall clock is a count of them since 1601-01-01 UTC.
constexpr int64_t SVC_TICKS_PER_SECOND = 10000000;
// The distance from 1601-01-01 to 1970-01-01: 369 years with 89 leap days are 134774 days, times
// 86400 is 11644473600 seconds, times 10000000 gives this value. Adding it turns Unix ticks into
// wall clock ticks, so Unix second 1 is 116444736010000000.
constexpr int64_t SVC_UNIX_EPOCH_TICKS = 116444736000000000;

// Units of MSG_SvcTimeUnit.
enum : int32_t {
  SVC_UNIT_SECOND = 0,
  SVC_UNIT_MINUTE = 1,
  SVC_UNIT_HOUR = 2,
  SVC_UNIT_DAY = 3,
  SVC_UNIT_WEEK = 4,
  SVC_UNIT_UNIX_EPOCH = 5,
};

// Answers of MSG_SvcFileKind.
enum : uint32_t {
  // The answers start at 1, which keeps them apart from 0, the answer of a refused message. A
  // caller has to allow for 0 beside these three.
  SVC_FILE_TEXT = 1,
  SVC_FILE_IMAGE = 2,
  SVC_FILE_OTHER = 3,
};

// Answers of MSG_SvcScanSide.
enum : int32_t {
  // The sides 1 to 4 carry the same numbers as CTRLLOC_LEFT to CTRLLOC_BOTTOM, but 0 differs: here
  // it is outside, there it is CTRLLOC_ALL. A side can't be used as an anchor mode without
  // treating 0 apart.
  SVC_SIDE_OUTSIDE = 0,
  SVC_SIDE_LEFT = 1,
  SVC_SIDE_TOP = 2,
  SVC_SIDE_RIGHT = 3,
  SVC_SIDE_BOTTOM = 4,
};

// Where a control sits in its parent: an anchor mode, four edges and a size.
// An edge of -1.0 is derived from the other edge and the size; a size of 0
// means one text line.
struct CTRLLOC {
  int32_t mode;
  // Because -1.0 marks an edge as derived, it can't also be a real position. The value is exact in
  // a float, so a plain comparison finds it. With left at 0 and right at -1.0, the right edge
  // follows from left and size; marking both edges of one direction leaves nothing to derive from.
  float left, top, right, bottom;
  int32_t size;
};
// Six fields of four bytes each, so the record has no padding. A field of another width would move
// those behind it, and this line would stop the build.
static_assert(sizeof(CTRLLOC) == 24 && offsetof(CTRLLOC, left) == 4 && offsetof(CTRLLOC, size) == 20);

// Anchor modes of CTRLLOC as dialog templates name them.
enum : int32_t {
  CTRLLOC_ALL = 0,
  CTRLLOC_LEFT = 1,
  CTRLLOC_TOP = 2,
  CTRLLOC_RIGHT = 3,
  CTRLLOC_BOTTOM = 4,
  CTRLLOC_CENTERED = 5,
  // The numbers jump from 5 to 16 and leave out 18, so a table indexed by mode would have holes.
  // Map modes to texts by value, as the values array of MSGS_SvcEnumText allows, and not by
  // position.
  CTRLLOC_PARENT = 16,
  CTRLLOC_SCALED = 17,
  CTRLLOC_ARECT = 19,
};

// A point in time broken into calendar fields.
struct DATEREC {
  int16_t year;
  int8_t month;         // 1 to 12
  int8_t day;           // 1 to 31
  int8_t weekday;       // 0 Sunday to 6 Saturday
  // Follows from weekday and day: go back day - 1 days, modulo 7. For Thursday 2024-02-15 that is
  // 14 days back from 4, which is again 4, since 1 February 2024 was a Thursday as well. Code that
  // changes day or month by hand leaves this field stale.
  int8_t firstWeekday;  // weekday of the 1st of the month
  int8_t daysInMonth;   // 28 to 31
  int8_t today;         // the current day when the current date is in this month, else 0
  int8_t hour;
  int8_t minute;
  int8_t second;
  int8_t leap;  // 1 in a leap year
  int16_t milliseconds;
  // Needs 16 bits, because 366 doesn't fit the int8_t used for the smaller fields. 2024-02-15 is
  // day 46: 31 days of January and 15 of February.
  int16_t dayOfYear;  // 1 to 366
  // Day 0 is 1601-01-01, a Monday, so (dayNumber + 1) % 7 gives the weekday with Sunday as 0.
  // 1970-01-01 is day 134774, and 134775 % 7 is 4, a Thursday.
  int32_t dayNumber;  // days since 1601-01-01
};
// The narrow fields are ordered so that each falls on its natural boundary: the bytes fill 2 to
// 11, the two 16-bit fields 12 to 15, and dayNumber starts at 16. Inserting a single byte would
// bring in padding and break the size.
static_assert(sizeof(DATEREC) == 20);
static_assert(offsetof(DATEREC, month) == 2 && offsetof(DATEREC, today) == 7 &&
              offsetof(DATEREC, hour) == 8 && offsetof(DATEREC, leap) == 11 &&
              offsetof(DATEREC, milliseconds) == 12 && offsetof(DATEREC, dayOfYear) == 14 &&
              offsetof(DATEREC, dayNumber) == 16);

// These ids and those of the files section further down go to the same object and share one number
// range. The two enums interleave: 0x629 and 0x62A stand here, 0x628 and 0x62B there. Look through
// both before giving out a number, since the compiler accepts two names with the same value.
enum : MSGID {
  // Paths.
  MSG_SvcExpandPath = 0x601,
  MSG_SvcFindExt = 0x602,
  MSG_SvcFindFileName = 0x603,
  MSG_SvcStripFileName = 0x604,
  MSG_SvcMakeAppPath = 0x605,
  MSG_SvcNormPath = 0x606,
  MSG_SvcProgramFile = 0x607,
  MSG_SvcSetExt = 0x608,
  MSG_SvcMatchAny = 0x609,
  MSG_SvcSamePath = 0x60A,
  MSG_SvcMakeRelPath = 0x60B,
  MSG_SvcFileKind = 0x629,
  MSG_SvcSetBasePathA = 0x62C,
  MSG_SvcSetBasePath = 0x62D,

  // Text and lists.
  MSG_SvcStrLen = 0x60D,
  MSG_SvcStrLenA = 0x60E,
  MSG_SvcStrCopy = 0x60F,
  MSG_SvcStrCopyA = 0x610,
  MSG_SvcStrCopyN = 0x611,
  MSG_SvcStrCopyTo = 0x612,
  MSG_SvcStrCat = 0x613,
  MSG_SvcMatchWild = 0x614,
  MSG_SvcStrFind = 0x615,
  MSG_SvcHasWildcard = 0x616,
  MSG_SvcMatchPrefix = 0x617,
  MSG_SvcSubStr = 0x618,
  MSG_SvcNextLine = 0x619,
  MSG_SvcCopyLine = 0x61A,
  MSG_SvcWidenA = 0x61B,
  MSG_SvcNarrowW = 0x61C,
  MSG_SvcStrICmp = 0x61D,
  MSG_SvcStrCmp = 0x61E,
  MSG_SvcStrNICmp = 0x61F,
  MSG_SvcStrICmpA = 0x620,
  MSG_SvcStrCmpA = 0x621,
  MSG_SvcMatchWildA = 0x622,
  MSG_SvcFindWildA = 0x62A,
  MSG_SvcPtInRect = 0x62E,
  MSG_SvcRectInRect = 0x62F,
  MSG_SvcRectsOverlap = 0x630,
  MSG_SvcAtLineStart = 0x655,
  MSG_SvcMultiStrCopy = 0x65A,
  MSG_SvcMultiStrNth = 0x65B,
  MSG_SvcMultiStrFind = 0x65C,
  MSG_SvcMultiStrAppend = 0x65D,
  MSG_SvcMultiStrExtendLast = 0x65E,
  MSG_SvcMultiStrNext = 0x65F,
  MSG_SvcMultiStrCount = 0x660,
  MSG_SvcMultiStrFindPrefix = 0x661,
  MSG_SvcMultiStrSize = 0x662,
  MSG_SvcEnumText = 0x663,
  // The Alt comparisons have ids of their own but take the same record as MSG_SvcStrICmpA and
  // MSG_SvcStrCmpA, so all four go through SendCmpA. A change to that record reaches all of them.
  MSG_SvcStrICmpAAlt = 0x678,
  MSG_SvcStrCmpAAlt = 0x679,
  MSG_SvcStrNICmpA = 0x67A,
  MSG_SvcDigitCode = 0x6A3,
  MSG_SvcAppendDigits = 0x6A4,

  // Value writers.
  MSG_SvcPutInt = 0x632,
  MSG_SvcPutInt64 = 0x633,
  MSG_SvcPutUInt = 0x634,
  MSG_SvcPutUInt64 = 0x635,
  MSG_SvcPutHexBare = 0x636,
  MSG_SvcPutHex = 0x637,
  MSG_SvcPutHex64 = 0x638,
  MSG_SvcPutDouble = 0x639,
  MSG_SvcPutDoubleFmt = 0x63A,
  MSG_SvcPutPoint2 = 0x63B,
  MSG_SvcPutPoint3 = 0x63C,
  MSG_SvcPutIPv4 = 0x63D,
  MSG_SvcPutAngle = 0x63F,
  MSG_SvcPutDate = 0x640,
  MSG_SvcPutTime = 0x641,
  MSG_SvcPutDateTime = 0x642,
  MSG_SvcPutAngleAlt = 0x643,
  MSG_SvcPutTwoDigits = 0x644,

  // Tokenizer and value scanning.
  MSG_SvcScanInt = 0x646,
  MSG_SvcScanInt64 = 0x647,
  MSG_SvcScanDouble = 0x648,
  MSG_SvcScanToken = 0x649,
  MSG_SvcScanQuoted = 0x64A,
  MSG_SvcScanKeyword = 0x64B,
  MSG_SvcScanBool = 0x64C,
  MSG_SvcSkipToken = 0x64D,
  MSG_SvcTokenStartsWith = 0x64E,
  MSG_SvcScanCtrlLoc = 0x64F,
  MSG_SvcScanSide = 0x650,
  MSG_SvcScanPath = 0x651,
  MSG_SvcScanPoint2 = 0x652,
  MSG_SvcScanPoint3 = 0x653,
  MSG_SvcSkipSpace = 0x654,
  MSG_SvcScanIPv4 = 0x656,
  MSG_SvcScanAngle = 0x657,
  MSG_SvcScanAngleAlt = 0x658,

  // Date and time.
  MSG_SvcDateText = 0x664,
  MSG_SvcTimeText = 0x665,
  MSG_SvcDateTimeText = 0x666,
  MSG_SvcTimeToDate = 0x667,
  MSG_SvcDateToTime = 0x668,
  MSG_SvcTimeUnit = 0x669,
  MSG_SvcDayName = 0x66A,
  MSG_SvcMonthName = 0x66B,
  MSG_SvcYearText = 0x66C,
  MSG_SvcAddYears = 0x66D,
  MSG_SvcAddMonths = 0x66E,
  MSG_SvcAddDays = 0x66F,
  MSG_SvcAddHours = 0x670,
  MSG_SvcAddMinutes = 0x671,
  MSG_SvcAddSeconds = 0x672,
  MSG_SvcTruncToDay = 0x673,
  MSG_SvcLocalToUtc = 0x675,
  MSG_SvcUtcToLocal = 0x676,
};

// ---------------------------------------------------------------------------
// Argument records

// Paths.
struct MSGS_SvcExpandPath {
  // Sharing one buffer for both works only if that buffer has the full SVC_MAX_PATH units, because
  // the expanded path can be longer than the text it replaces.
  char16_t* out;  // SVC_MAX_PATH units; may be the same buffer as in
  const char16_t* in;
};
struct MSGS_SvcMakeAppPath {
  char16_t* out;              // SVC_MAX_PATH units
  const char16_t* subfolder;  // or null
  const char16_t* name;
};
struct MSGS_SvcProgramFile {
  char16_t* out;        // SVC_MAX_PATH units
  const char16_t* ext;  // with its '.'
};
struct MSGS_SvcSetExt {
  // Both input and output: the path is edited where it stands. The buffer therefore needs its full
  // size even when the present path is short, as a longer extension makes the text grow.
  char16_t* path;  // SVC_MAX_PATH units
  const char16_t* ext;
};
struct MSGS_SvcMatchAny {
  const char16_t* masks;  // separated by ';'
  const char16_t* name;
};
struct MSGS_SvcSamePath {
  const char16_t* a;
  const char16_t* b;
};
struct MSGS_SvcMakeRelPath {
  const char16_t* path;
  const char16_t* base;  // or null for the logical program folder
  // Stands last here, while the other path records with an out field start with it. Records are
  // filled by position, so the order of the braces in SvcMakeRelPath has to follow this one.
  char16_t* out;         // SVC_MAX_PATH units
};
// The sizes hold only with 8-byte pointers: two pointers make 16 bytes, three make 24. A build for
// a 32-bit target stops here instead of running with records laid out in another way.
static_assert(sizeof(MSGS_SvcExpandPath) == 16 && offsetof(MSGS_SvcExpandPath, in) == 8);
static_assert(sizeof(MSGS_SvcMakeAppPath) == 24 && offsetof(MSGS_SvcMakeAppPath, name) == 16);
static_assert(sizeof(MSGS_SvcProgramFile) == 16 && sizeof(MSGS_SvcSetExt) == 16);
static_assert(sizeof(MSGS_SvcMatchAny) == 16 && sizeof(MSGS_SvcSamePath) == 16);
static_assert(sizeof(MSGS_SvcMakeRelPath) == 24 && offsetof(MSGS_SvcMakeRelPath, out) == 16);

// Text and lists.
struct MSGS_SvcStrCopy {
  // No capacity travels with dst, so the caller has to provide the room. The same record serves
  // MSG_SvcStrCat, where dst already holds a text: adding "cde" to "ab" takes 2 + 3 + 1 = 6 units.
  char16_t* dst;
  const char16_t* src;
};
using MSGS_SvcStrCat = MSGS_SvcStrCopy;
using MSGS_SvcCopyLine = MSGS_SvcStrCopy;
struct MSGS_SvcStrCopyA {
  char* dst;
  const char* src;
};
struct MSGS_SvcStrCopyN {
  char16_t* dst;
  const char16_t* src;
  uint32_t n;
};
struct MSGS_SvcStrCopyTo {
  char16_t* dst;
  const char16_t* src;
  // A single unit compared by value. It lies at offset 16 behind the two pointers, and the record
  // is padded to 24 bytes.
  char16_t stop;
};
struct MSGS_SvcSubStr {
  char16_t* dst;
  const char16_t* src;
  uint32_t start;
  // Counts units, like start. The caller sizes dst for count units and a terminator, so a count of
  // 5 calls for 6 units.
  uint32_t count;
};
struct MSGS_SvcWidenA {
  char16_t* dst;
  const char* src;
  uint32_t n;
};
struct MSGS_SvcNarrowW {
  char* dst;
  const char16_t* src;
  uint32_t n;
};
struct MSGS_SvcStrICmp {
  const char16_t* a;
  const char16_t* b;
};
using MSGS_SvcStrCmp = MSGS_SvcStrICmp;
struct MSGS_SvcStrNICmp {
  const char16_t* a;
  const char16_t* b;
  uint32_t n;
};
struct MSGS_SvcStrICmpA {
  const char* a;
  const char* b;
};
using MSGS_SvcStrCmpA = MSGS_SvcStrICmpA;
struct MSGS_SvcStrNICmpA {
  const char* a;
  const char* b;
  // Signed, unlike the n of MSGS_SvcStrNICmp. The two records have the same size and offsets, so
  // only the types of the wrappers keep them apart.
  int32_t n;
};
struct MSGS_SvcStrFind {
  // The text looked for comes first and the text searched second, the reverse of strstr. Both have
  // the same type, so swapped arguments still compile.
  const char16_t* needle;
  const char16_t* text;
  uint32_t start;
};
struct MSGS_SvcMatchWild {
  const char16_t* pattern;
  const char16_t* name;
};
struct MSGS_SvcMatchWildA {
  const char16_t* pattern;
  // The pattern is UTF-16 while the name is UTF-8, so the two can't be compared unit by unit: a
  // character above 127 is one or two units in the pattern but two to four bytes here.
  const char* name;  // UTF-8
};
struct MSGS_SvcMatchPrefix {
  const char16_t* prefix;
  const char16_t* text;
  uint32_t offset;
};
struct MSGS_SvcFindWildA {
  const char* text;
  // Each length stands behind its own pointer, which leaves four bytes of padding after both. That
  // is why pattern is at 16 and the record takes 32 bytes where the fields alone need 24.
  int32_t length;
  const char* pattern;
  int32_t patternLength;
};
struct MSGS_SvcMultiStrCopy {
  char16_t* dst;
  const char16_t* list;
};
struct MSGS_SvcMultiStrNth {
  const char16_t* list;
  int32_t n;
};
struct MSGS_SvcMultiStrFind {
  const char16_t* list;
  const char16_t* text;
};
struct MSGS_SvcMultiStrAppend {
  // The list is extended in its own buffer, and the record has no field for the buffer's size. A
  // list of "a" and "bc" takes 2 + 3 units and 1 for the end, 6 in all; appending "de" adds 3, so
  // the buffer must hold 9.
  char16_t* list;
  const char16_t* text;
};
using MSGS_SvcMultiStrExtendLast = MSGS_SvcMultiStrAppend;
struct MSGS_SvcMultiStrFindPrefix {
  const char16_t* list;
  const char16_t* prefix;
  // A 32-bit 0 or 1 instead of a bool, which gives the field a fixed width in the record. The
  // wrapper does the conversion.
  uint32_t oddOnly;
};
struct MSGS_SvcEnumText {
  int32_t value;
  // The end is marked by a negative entry, so a negative value can't be listed. The entries pair
  // with names by position, and both lists must be kept in the same order: with values 0, 5, 16,
  // -1 the third name belongs to 16.
  const int32_t* values;  // ends with a negative entry; or null
  const char16_t* names;  // a multi-string list
};
struct MSGS_SvcPtInRect {
  int32_t x;
  int32_t y;
  // Points to four consecutive int32_t in the order given. The pointer doesn't carry the length,
  // so the caller answers for all four being there.
  const int32_t* rect;  // left, top, right, bottom
};
struct MSGS_SvcRectInRect {
  const int32_t* outer;
  const int32_t* inner;
};
struct MSGS_SvcRectsOverlap {
  const int32_t* a;
  const int32_t* b;
};
struct MSGS_SvcAtLineStart {
  // A pointer into a text doesn't tell where the text begins, which is why start is passed along.
  // pos has to lie in the same text, at start or behind it.
  const char16_t* start;
  const char16_t* pos;
};
struct MSGS_SvcDigitCode {
  char c;
  uint32_t value;
};
struct MSGS_SvcAppendDigits {
  char16_t* dst;
  const char16_t* prefix;
  uint32_t value;
  int32_t count;
};
// Further layouts are pinned one by one below. The aliases need no line of their own, since an
// alias is the same type as the record it names.
static_assert(sizeof(MSGS_SvcStrCopy) == 16 && sizeof(MSGS_SvcStrCopyA) == 16);
static_assert(sizeof(MSGS_SvcStrCopyN) == 24 && offsetof(MSGS_SvcStrCopyN, n) == 16);
static_assert(sizeof(MSGS_SvcStrCopyTo) == 24 && offsetof(MSGS_SvcStrCopyTo, stop) == 16);
static_assert(sizeof(MSGS_SvcSubStr) == 24 && offsetof(MSGS_SvcSubStr, count) == 20);
static_assert(sizeof(MSGS_SvcWidenA) == 24 && offsetof(MSGS_SvcWidenA, n) == 16);
static_assert(sizeof(MSGS_SvcNarrowW) == 24 && offsetof(MSGS_SvcNarrowW, n) == 16);
static_assert(sizeof(MSGS_SvcStrNICmp) == 24 && offsetof(MSGS_SvcStrNICmp, n) == 16);
static_assert(sizeof(MSGS_SvcStrNICmpA) == 24 && offsetof(MSGS_SvcStrNICmpA, n) == 16);
static_assert(sizeof(MSGS_SvcStrFind) == 24 && offsetof(MSGS_SvcStrFind, start) == 16);
static_assert(sizeof(MSGS_SvcMatchPrefix) == 24 && offsetof(MSGS_SvcMatchPrefix, offset) == 16);
static_assert(sizeof(MSGS_SvcFindWildA) == 32 && offsetof(MSGS_SvcFindWildA, length) == 8 &&
              offsetof(MSGS_SvcFindWildA, pattern) == 16 && offsetof(MSGS_SvcFindWildA, patternLength) == 24);
static_assert(sizeof(MSGS_SvcMultiStrNth) == 16 && offsetof(MSGS_SvcMultiStrNth, n) == 8);
static_assert(sizeof(MSGS_SvcMultiStrFindPrefix) == 24 &&
              offsetof(MSGS_SvcMultiStrFindPrefix, oddOnly) == 16);
static_assert(sizeof(MSGS_SvcEnumText) == 24 && offsetof(MSGS_SvcEnumText, values) == 8 &&
              offsetof(MSGS_SvcEnumText, names) == 16);
static_assert(sizeof(MSGS_SvcPtInRect) == 16 && offsetof(MSGS_SvcPtInRect, y) == 4 &&
              offsetof(MSGS_SvcPtInRect, rect) == 8);
static_assert(sizeof(MSGS_SvcDigitCode) == 8 && offsetof(MSGS_SvcDigitCode, value) == 4);
static_assert(sizeof(MSGS_SvcAppendDigits) == 24 && offsetof(MSGS_SvcAppendDigits, value) == 16 &&
              offsetof(MSGS_SvcAppendDigits, count) == 20);

// Tokenizer. Every scan record starts with the address of the caller's cursor.
template <class T>
struct MSGS_SvcScan {
  // The address of the caller's pointer, not the text itself: this is how a scan can move the
  // caller on, so that the next scan starts where this one ended. The cursor variable must
  // therefore be the same one through a run of scans.
  const char16_t** cursor;
  // T is itself a pointer type, such as int32_t* or CTRLLOC*, so the record has one layout for all
  // the aliases below. The handler sees an untyped address and relies on the id to know what out
  // points to; for the two point scans it's an array of two or three doubles.
  T out;
  char16_t* stop;  // the character that ended the item
};
using MSGS_SvcScanInt = MSGS_SvcScan<int32_t*>;
using MSGS_SvcScanInt64 = MSGS_SvcScan<int64_t*>;
using MSGS_SvcScanDouble = MSGS_SvcScan<double*>;
using MSGS_SvcScanToken = MSGS_SvcScan<char16_t*>;   // SVC_MAX_TOKEN units
using MSGS_SvcScanQuoted = MSGS_SvcScan<char16_t*>;  // SVC_MAX_TOKEN units
using MSGS_SvcScanPath = MSGS_SvcScan<char16_t*>;    // SVC_MAX_PATH units
using MSGS_SvcScanBool = MSGS_SvcScan<uint8_t*>;
using MSGS_SvcScanCtrlLoc = MSGS_SvcScan<CTRLLOC*>;
using MSGS_SvcScanSide = MSGS_SvcScan<int32_t*>;
using MSGS_SvcScanPoint2 = MSGS_SvcScan<double*>;
using MSGS_SvcScanPoint3 = MSGS_SvcScan<double*>;
using MSGS_SvcScanIPv4 = MSGS_SvcScan<uint32_t*>;
using MSGS_SvcScanAngle = MSGS_SvcScan<double*>;
struct MSGS_SvcScanKeyword {
  const char16_t** cursor;
  int32_t* index;  // 1-based
  char16_t* stop;
  // Comes behind the three fields the scan records share, so cursor, index and stop keep the
  // offsets 0, 8 and 16.
  const char16_t* list;  // a multi-string list
};
struct MSGS_SvcSkipToken {
  const char16_t** cursor;
  // There is no out field, so stop lies at 8, where a scan record has out. This record can't stand
  // in for MSGS_SvcScan.
  char16_t* stop;
};
// One instance is enough for the whole family: the aliases differ only in the pointer type of out,
// and these object pointers are equally wide.
static_assert(sizeof(MSGS_SvcScanInt) == 24 && offsetof(MSGS_SvcScanInt, out) == 8 &&
              offsetof(MSGS_SvcScanInt, stop) == 16);
static_assert(sizeof(MSGS_SvcScanKeyword) == 32 && offsetof(MSGS_SvcScanKeyword, list) == 24);
static_assert(sizeof(MSGS_SvcSkipToken) == 16 && offsetof(MSGS_SvcSkipToken, stop) == 8);

// Value writers. Every writer record starts with the address of the caller's
// write position, which the writer moves to the terminator it writes.
template <class T>
struct MSGS_SvcPut {
  // Ending on the terminator lets calls be chained: the next writer overwrites that zero and the
  // text grows without a gap. If a first value takes two units, the cursor ends at unit 2, where
  // the zero stands, and the next value starts there. A separator has to be written by the caller,
  // who then moves the cursor past it. No size is passed, so the buffer must have room for the
  // whole run.
  char16_t** cursor;
  // Lies at offset 8 whether T has 4 or 8 bytes; a 4-byte value leaves four bytes of padding at
  // the end. Both kinds are 16 bytes, so the size doesn't reveal a wrong T, and the id alone
  // decides how many bytes are read.
  T value;
};
using MSGS_SvcPutInt = MSGS_SvcPut<int32_t>;
using MSGS_SvcPutInt64 = MSGS_SvcPut<int64_t>;
using MSGS_SvcPutUInt = MSGS_SvcPut<uint32_t>;
using MSGS_SvcPutUInt64 = MSGS_SvcPut<uint64_t>;
using MSGS_SvcPutHexBare = MSGS_SvcPut<uint32_t>;
using MSGS_SvcPutDouble = MSGS_SvcPut<double>;
using MSGS_SvcPutPoint2 = MSGS_SvcPut<const double*>;
using MSGS_SvcPutPoint3 = MSGS_SvcPut<const double*>;
using MSGS_SvcPutIPv4 = MSGS_SvcPut<uint32_t>;
using MSGS_SvcPutAngle = MSGS_SvcPut<double>;
using MSGS_SvcPutDate = MSGS_SvcPut<int64_t>;
using MSGS_SvcPutTwoDigits = MSGS_SvcPut<uint32_t>;
struct MSGS_SvcPutHex {
  char16_t** cursor;
  uint32_t value;
  // In the 64-bit record the width moves from offset 12 to 16, because the value in front of it is
  // twice as wide. The two hex records aren't interchangeable.
  int32_t width;
};
struct MSGS_SvcPutHex64 {
  char16_t** cursor;
  uint64_t value;
  int32_t width;
};
struct MSGS_SvcPutDoubleFmt {
  char16_t** cursor;
  double value;
  int32_t width;
  int32_t precision;
};
static_assert(sizeof(MSGS_SvcPutInt) == 16 && offsetof(MSGS_SvcPutInt, value) == 8);
static_assert(sizeof(MSGS_SvcPutDouble) == 16 && offsetof(MSGS_SvcPutDouble, value) == 8);
static_assert(sizeof(MSGS_SvcPutHex) == 16 && offsetof(MSGS_SvcPutHex, width) == 12);
static_assert(sizeof(MSGS_SvcPutHex64) == 24 && offsetof(MSGS_SvcPutHex64, width) == 16);
static_assert(sizeof(MSGS_SvcPutDoubleFmt) == 24 && offsetof(MSGS_SvcPutDoubleFmt, width) == 16 &&
              offsetof(MSGS_SvcPutDoubleFmt, precision) == 20);

// Date and time.
struct MSGS_SvcDateText {
  IStr* out;
  const int64_t* time;
};
using MSGS_SvcTimeText = MSGS_SvcDateText;
using MSGS_SvcDateTimeText = MSGS_SvcDateText;
struct MSGS_SvcTimeToDate {
  const int64_t* time;
  DATEREC* out;
  // Nonzero asks for local time, 0 for the time as it stands. It's the 32-bit form of the bool
  // that SvcTimeToDate takes.
  uint32_t local;
};
struct MSGS_SvcDateToTime {
  const DATEREC* date;
  int64_t* out;
};
struct MSGS_SvcTimeUnit {
  int64_t* out;
  int32_t unit;
};
struct MSGS_SvcDayName {
  IStr* out;
  uint32_t weekday;
  int32_t form;
};
struct MSGS_SvcMonthName {
  IStr* out;
  int32_t month;
  int32_t form;
};
struct MSGS_SvcYearText {
  IStr* out;
  uint32_t year;
  int32_t form;
};
struct MSGS_SvcAddTime {
  // Read and written in place, so a caller who still needs the old time has to copy it first.
  int64_t* time;
  int32_t n;
};
static_assert(sizeof(MSGS_SvcDateText) == 16 && offsetof(MSGS_SvcDateText, time) == 8);
static_assert(sizeof(MSGS_SvcTimeToDate) == 24 && offsetof(MSGS_SvcTimeToDate, local) == 16);
static_assert(sizeof(MSGS_SvcDateToTime) == 16 && sizeof(MSGS_SvcTimeUnit) == 16);
static_assert(sizeof(MSGS_SvcDayName) == 16 && offsetof(MSGS_SvcDayName, weekday) == 8 &&
              offsetof(MSGS_SvcDayName, form) == 12);
static_assert(sizeof(MSGS_SvcAddTime) == 16 && offsetof(MSGS_SvcAddTime, n) == 8);

// ---------------------------------------------------------------------------
// Files, text files and encodings
//
// Every path is expanded (MSG_SvcExpandPath) before it is used. A file block
// is the whole file in one block from malloc followed by three zero bytes
// that its size does not count, so that 8-bit and UTF-16 text read this way
// is terminated whatever its length; the receiver frees it with free().
// Files are saved atomically: a temporary file in the same folder, flushed
// and renamed over the target, so a failed write leaves the old file.
// Text files are UTF-16 little-endian after the mark FF FE when some unit is
// above 255, else one byte a character; FE FF marks byte-swapped UTF-16.

enum : MSGID {
  // Continues the number range of the first enum, and the messages go to the same object.
  MSG_SvcReadFile = 0x623,
  MSG_SvcWriteFile = 0x624,
  MSG_SvcCopyFile = 0x625,
  MSG_SvcTextToStr = 0x626,
  MSG_SvcReadTextFile = 0x627,
  MSG_SvcWriteTextFile = 0x628,
  MSG_SvcReplace = 0x62B,
  MSG_SvcStrToUtf8 = 0x696,
  MSG_SvcUtf8ArrayToStr = 0x697,
  MSG_SvcUtf8ToStr = 0x698,
  MSG_SvcToUtf8Buf = 0x699,
  MSG_SvcFromUtf8Buf = 0x69A,
  MSG_SvcHexDump = 0x6A0,
  MSG_SvcDeleteTree = 0x6A1,
  MSG_SvcDeleteTreeItem = 0x6A2,
};

// Flags of MSG_SvcDeleteTreeItem.
enum : int32_t {
  SVC_TREE_FILE = 0x8,
  // A folder can be removed only when it is empty, so its own report has to come after those of
  // its contents. Acting on a folder before that would fail as long as a file is left in it.
  SVC_TREE_FOLDER_DONE = 0x20,  // a folder, reported after its contents
};

struct MSGS_SvcReadFile {
  const char16_t* path;
  // On success the caller owns the block and frees it with free(), not delete. Three zero bytes
  // are needed for an odd size: in a file of 5 bytes the last byte pairs with the first zero, and
  // the other two form the terminating unit. With two zeros that unit would be only half inside
  // the block.
  uint8_t** data;  // the file block, or null on failure
  // Leaves out the three zero bytes, so an empty file gives 0 together with a block that still has
  // to be freed. Judge success by the answer of the message and not by this size.
  uint32_t* size;
};
struct MSGS_SvcWriteFile {
  const char16_t* path;
  const void* data;
  uint32_t size;
  uint32_t flags;  // SVC_WRITE_ bits; 0 for a plain save
};
// Flags of MSG_SvcWriteFile.
enum : uint32_t {
  // Applies when the save creates the file. Flags are bits, so a further one takes the next free
  // bit, 0x2, and can be combined with this one.
  SVC_WRITE_PRIVATE = 0x1,  // a file the save creates is readable by the user alone (0600)
};
struct MSGS_SvcCopyFile {
  const char16_t* from;
  const char16_t* to;
};
struct MSGS_SvcWriteTextFile {
  const char16_t* path;
  IStr* text;
};
struct MSGS_SvcReplace {
  // The room needed is the length of text plus, for each replacement, the difference between with
  // and find, plus 1. Replacing "a" by "bcd" three times in "aaa" gives 3 + 3 * 2 + 1 = 10 units.
  // The record has no size for out, so the caller works this out beforehand.
  char16_t* out;  // must hold the result and its terminator
  const char16_t* text;
  const char16_t* find;
  const char16_t* with;
  uint32_t start;
  uint32_t times;
};
struct MSGS_SvcUtf8ToStr {
  const uint8_t* utf8;
  uint32_t count;
};
struct MSGS_SvcToUtf8Buf {
  const char16_t* text;
  char* out;
  // Counted in bytes here but in units in MSGS_SvcFromUtf8Buf. One UTF-16 unit becomes at most 3
  // bytes of UTF-8, as a surrogate pair takes 4 bytes for its two units, so 10 units fit in 31
  // bytes with the terminator.
  uint32_t outSize;  // bytes, terminator included
};
struct MSGS_SvcFromUtf8Buf {
  const char* utf8;  // zero-terminated
  char16_t* out;
  // A UTF-8 text never has more UTF-16 units than bytes, so its byte length plus 1 is enough: "é"
  // is two bytes and one unit, and a four-byte character gives two units.
  uint32_t outSize;  // units, terminator included
};
struct MSGS_SvcHexDump {
  IStr* out;
  const uint8_t* data;
  int32_t count;
  // Being signed, it can give start addresses only up to 0x7FFFFFFF; a larger number turns
  // negative and selects the data's own address.
  int32_t address;  // negative: the data's own address
  int32_t group;    // negative: no records; 0: the first length from the data; else the first record's size
};
struct MSGS_SvcDeleteTreeItem {
  const char16_t* path;  // a full path, as the folder walk reports it
  int32_t flags;
  int32_t depth;
};
static_assert(sizeof(MSGS_SvcReadFile) == 24 && offsetof(MSGS_SvcReadFile, size) == 16);
static_assert(sizeof(MSGS_SvcWriteFile) == 24 && offsetof(MSGS_SvcWriteFile, size) == 16 &&
              offsetof(MSGS_SvcWriteFile, flags) == 20);
static_assert(sizeof(MSGS_SvcCopyFile) == 16 && sizeof(MSGS_SvcWriteTextFile) == 16);
static_assert(sizeof(MSGS_SvcReplace) == 40 && offsetof(MSGS_SvcReplace, start) == 32 &&
              offsetof(MSGS_SvcReplace, times) == 36);
static_assert(sizeof(MSGS_SvcUtf8ToStr) == 16 && offsetof(MSGS_SvcUtf8ToStr, count) == 8);
static_assert(sizeof(MSGS_SvcToUtf8Buf) == 24 && offsetof(MSGS_SvcToUtf8Buf, outSize) == 16);
static_assert(sizeof(MSGS_SvcFromUtf8Buf) == 24 && offsetof(MSGS_SvcFromUtf8Buf, outSize) == 16);
static_assert(sizeof(MSGS_SvcHexDump) == 32 && offsetof(MSGS_SvcHexDump, count) == 16 &&
              offsetof(MSGS_SvcHexDump, address) == 20 && offsetof(MSGS_SvcHexDump, group) == 24);
static_assert(sizeof(MSGS_SvcDeleteTreeItem) == 16 && offsetof(MSGS_SvcDeleteTreeItem, flags) == 8 &&
              offsetof(MSGS_SvcDeleteTreeItem, depth) == 12);

// ---------------------------------------------------------------------------
// IServices: each wrapper sends its one message to the object.

class TARNC_API IServices : public IMObject {
 public:
  // Paths.
  char16_t* SvcExpandPath(char16_t* out, const char16_t* in) {
    MSGS_SvcExpandPath r{out, in};
    return static_cast<char16_t*>(Msg(MSG_SvcExpandPath, MpPtr(&r)));
  }
  // The text itself is the message argument, without a record, as with the other wrappers that go
  // through SendText.
  char16_t* SvcFindExt(const char16_t* path) { return SendText(MSG_SvcFindExt, path); }
  char16_t* SvcFindFileName(const char16_t* path) { return SendText(MSG_SvcFindFileName, path); }
  char16_t* SvcStripFileName(char16_t* path) { return SendText(MSG_SvcStripFileName, path); }
  void SvcMakeAppPath(char16_t* out, const char16_t* subfolder, const char16_t* name) {
    MSGS_SvcMakeAppPath r{out, subfolder, name};
    Msg(MSG_SvcMakeAppPath, MpPtr(&r));
  }
  void SvcNormPath(char16_t* path) { Msg(MSG_SvcNormPath, MpPtr(path)); }
  char16_t* SvcProgramFile(char16_t* out, const char16_t* ext) {
    MSGS_SvcProgramFile r{out, ext};
    return static_cast<char16_t*>(Msg(MSG_SvcProgramFile, MpPtr(&r)));
  }
  void SvcSetExt(char16_t* path, const char16_t* ext) {
    MSGS_SvcSetExt r{path, ext};
    Msg(MSG_SvcSetExt, MpPtr(&r));
  }
  bool SvcMatchAny(const char16_t* masks, const char16_t* name) {
    MSGS_SvcMatchAny r{masks, name};
    return AsBool(Msg(MSG_SvcMatchAny, MpPtr(&r)));
  }
  bool SvcSamePath(const char16_t* a, const char16_t* b) {
    MSGS_SvcSamePath r{a, b};
    return AsBool(Msg(MSG_SvcSamePath, MpPtr(&r)));
  }
  void SvcMakeRelPath(const char16_t* path, const char16_t* base, char16_t* out) {
    MSGS_SvcMakeRelPath r{path, base, out};
    Msg(MSG_SvcMakeRelPath, MpPtr(&r));
  }
  uint32_t SvcFileKind(const char16_t* path) { return AsU32(Msg(MSG_SvcFileKind, MpPtr(path))); }
  void SvcSetBasePathA(const char* path) { Msg(MSG_SvcSetBasePathA, MpPtr(path)); }
  void SvcSetBasePath(const char16_t* path) { Msg(MSG_SvcSetBasePath, MpPtr(path)); }

  // Text and lists.
  uint32_t SvcStrLen(const char16_t* s) { return AsU32(Msg(MSG_SvcStrLen, MpPtr(s))); }
  uint32_t SvcStrLenA(const char* s) { return AsU32(Msg(MSG_SvcStrLenA, MpPtr(s))); }
  char16_t* SvcStrCopy(char16_t* dst, const char16_t* src) {
    MSGS_SvcStrCopy r{dst, src};
    return static_cast<char16_t*>(Msg(MSG_SvcStrCopy, MpPtr(&r)));
  }
  char* SvcStrCopyA(char* dst, const char* src) {
    MSGS_SvcStrCopyA r{dst, src};
    return static_cast<char*>(Msg(MSG_SvcStrCopyA, MpPtr(&r)));
  }
  void SvcStrCopyN(char16_t* dst, const char16_t* src, uint32_t n) {
    MSGS_SvcStrCopyN r{dst, src, n};
    Msg(MSG_SvcStrCopyN, MpPtr(&r));
  }
  uint32_t SvcStrCopyTo(char16_t* dst, const char16_t* src, char16_t stop) {
    MSGS_SvcStrCopyTo r{dst, src, stop};
    return AsU32(Msg(MSG_SvcStrCopyTo, MpPtr(&r)));
  }
  void SvcStrCat(char16_t* dst, const char16_t* src) {
    MSGS_SvcStrCat r{dst, src};
    Msg(MSG_SvcStrCat, MpPtr(&r));
  }
  void SvcSubStr(char16_t* dst, const char16_t* src, uint32_t start, uint32_t count) {
    MSGS_SvcSubStr r{dst, src, start, count};
    Msg(MSG_SvcSubStr, MpPtr(&r));
  }
  // Passes the address of the cursor as the argument, without a record around it. Handing over the
  // text pointer itself would make the handler read characters as an address; the typed parameter
  // prevents that, a bare Msg call doesn't.
  uint32_t SvcNextLine(const char16_t** cursor) { return AsU32(Msg(MSG_SvcNextLine, MpPtr(cursor))); }
  char16_t* SvcCopyLine(char16_t* dst, const char16_t* src) {
    MSGS_SvcCopyLine r{dst, src};
    return static_cast<char16_t*>(Msg(MSG_SvcCopyLine, MpPtr(&r)));
  }
  uint32_t SvcWidenA(char16_t* dst, const char* src, uint32_t n) {
    MSGS_SvcWidenA r{dst, src, n};
    return AsU32(Msg(MSG_SvcWidenA, MpPtr(&r)));
  }
  uint32_t SvcNarrowW(char* dst, const char16_t* src, uint32_t n) {
    MSGS_SvcNarrowW r{dst, src, n};
    return AsU32(Msg(MSG_SvcNarrowW, MpPtr(&r)));
  }
  // The comparisons answer a signed number, read back with AsInt so that a negative one keeps its
  // sign. Test it against 0 and don't expect exactly -1 or 1.
  int32_t SvcStrICmp(const char16_t* a, const char16_t* b) { return SendCmp(MSG_SvcStrICmp, a, b); }
  int32_t SvcStrCmp(const char16_t* a, const char16_t* b) { return SendCmp(MSG_SvcStrCmp, a, b); }
  int32_t SvcStrNICmp(const char16_t* a, const char16_t* b, uint32_t n) {
    MSGS_SvcStrNICmp r{a, b, n};
    return AsInt(Msg(MSG_SvcStrNICmp, MpPtr(&r)));
  }
  int32_t SvcStrICmpA(const char* a, const char* b) { return SendCmpA(MSG_SvcStrICmpA, a, b); }
  int32_t SvcStrCmpA(const char* a, const char* b) { return SendCmpA(MSG_SvcStrCmpA, a, b); }
  int32_t SvcStrICmpAAlt(const char* a, const char* b) { return SendCmpA(MSG_SvcStrICmpAAlt, a, b); }
  int32_t SvcStrCmpAAlt(const char* a, const char* b) { return SendCmpA(MSG_SvcStrCmpAAlt, a, b); }
  int32_t SvcStrNICmpA(const char* a, const char* b, int32_t n) {
    MSGS_SvcStrNICmpA r{a, b, n};
    return AsInt(Msg(MSG_SvcStrNICmpA, MpPtr(&r)));
  }
  uint32_t SvcStrFind(const char16_t* needle, const char16_t* text, uint32_t start) {
    MSGS_SvcStrFind r{needle, text, start};
    return AsU32(Msg(MSG_SvcStrFind, MpPtr(&r)));
  }
  bool SvcMatchWild(const char16_t* pattern, const char16_t* name) {
    MSGS_SvcMatchWild r{pattern, name};
    return AsBool(Msg(MSG_SvcMatchWild, MpPtr(&r)));
  }
  bool SvcMatchWildA(const char16_t* pattern, const char* name) {
    MSGS_SvcMatchWildA r{pattern, name};
    return AsBool(Msg(MSG_SvcMatchWildA, MpPtr(&r)));
  }
  bool SvcHasWildcard(const char16_t* s) { return AsBool(Msg(MSG_SvcHasWildcard, MpPtr(s))); }
  bool SvcMatchPrefix(const char16_t* prefix, const char16_t* text, uint32_t offset) {
    MSGS_SvcMatchPrefix r{prefix, text, offset};
    return AsBool(Msg(MSG_SvcMatchPrefix, MpPtr(&r)));
  }
  const char* SvcFindWildA(const char* text, int32_t length, const char* pattern, int32_t patternLength) {
    MSGS_SvcFindWildA r{text, length, pattern, patternLength};
    return static_cast<const char*>(Msg(MSG_SvcFindWildA, MpPtr(&r)));
  }
  void SvcMultiStrCopy(char16_t* dst, const char16_t* list) {
    MSGS_SvcMultiStrCopy r{dst, list};
    Msg(MSG_SvcMultiStrCopy, MpPtr(&r));
  }
  char16_t* SvcMultiStrNth(const char16_t* list, int32_t n) {
    MSGS_SvcMultiStrNth r{list, n};
    return static_cast<char16_t*>(Msg(MSG_SvcMultiStrNth, MpPtr(&r)));
  }
  uint32_t SvcMultiStrFind(const char16_t* list, const char16_t* text) {
    MSGS_SvcMultiStrFind r{list, text};
    return AsU32(Msg(MSG_SvcMultiStrFind, MpPtr(&r)));
  }
  uint32_t SvcMultiStrAppend(char16_t* list, const char16_t* text) {
    MSGS_SvcMultiStrAppend r{list, text};
    return AsU32(Msg(MSG_SvcMultiStrAppend, MpPtr(&r)));
  }
  uint32_t SvcMultiStrExtendLast(char16_t* list, const char16_t* text) {
    MSGS_SvcMultiStrExtendLast r{list, text};
    return AsU32(Msg(MSG_SvcMultiStrExtendLast, MpPtr(&r)));
  }
  char16_t* SvcMultiStrNext(const char16_t* entry) { return SendText(MSG_SvcMultiStrNext, entry); }
  uint32_t SvcMultiStrCount(const char16_t* list) { return AsU32(Msg(MSG_SvcMultiStrCount, MpPtr(list))); }
  uint32_t SvcMultiStrFindPrefix(const char16_t* list, const char16_t* prefix, bool oddOnly) {
    // Stores the bool as 0 or 1 in the 32-bit field, the same way SvcTimeToDate fills local.
    MSGS_SvcMultiStrFindPrefix r{list, prefix, oddOnly ? 1u : 0u};
    return AsU32(Msg(MSG_SvcMultiStrFindPrefix, MpPtr(&r)));
  }
  uint32_t SvcMultiStrSize(const char16_t* list) { return AsU32(Msg(MSG_SvcMultiStrSize, MpPtr(list))); }
  char16_t* SvcEnumText(int32_t value, const int32_t* values, const char16_t* names) {
    MSGS_SvcEnumText r{value, values, names};
    return static_cast<char16_t*>(Msg(MSG_SvcEnumText, MpPtr(&r)));
  }
  bool SvcPtInRect(int32_t x, int32_t y, const int32_t* rect) {
    MSGS_SvcPtInRect r{x, y, rect};
    return AsBool(Msg(MSG_SvcPtInRect, MpPtr(&r)));
  }
  bool SvcRectInRect(const int32_t* outer, const int32_t* inner) {
    MSGS_SvcRectInRect r{outer, inner};
    return AsBool(Msg(MSG_SvcRectInRect, MpPtr(&r)));
  }
  bool SvcRectsOverlap(const int32_t* a, const int32_t* b) {
    MSGS_SvcRectsOverlap r{a, b};
    return AsBool(Msg(MSG_SvcRectsOverlap, MpPtr(&r)));
  }
  bool SvcAtLineStart(const char16_t* start, const char16_t* pos) {
    MSGS_SvcAtLineStart r{start, pos};
    return AsBool(Msg(MSG_SvcAtLineStart, MpPtr(&r)));
  }
  uint32_t SvcDigitCode(char c, uint32_t value) {
    MSGS_SvcDigitCode r{c, value};
    return AsU32(Msg(MSG_SvcDigitCode, MpPtr(&r)));
  }
  void SvcAppendDigits(char16_t* dst, const char16_t* prefix, uint32_t value, int32_t count) {
    MSGS_SvcAppendDigits r{dst, prefix, value, count};
    Msg(MSG_SvcAppendDigits, MpPtr(&r));
  }

  // Tokenizer.
  bool SvcScanInt(const char16_t** cursor, int32_t* out, char16_t* stop) {
    // The type of out chooses the record in SendScan, so the parameter type here must be the one
    // the handler of this id writes. With int64_t* in its place this line would still compile, and
    // the caller would get only half of its variable set.
    return SendScan(MSG_SvcScanInt, cursor, out, stop);
  }
  bool SvcScanInt64(const char16_t** cursor, int64_t* out, char16_t* stop) {
    return SendScan(MSG_SvcScanInt64, cursor, out, stop);
  }
  bool SvcScanDouble(const char16_t** cursor, double* out, char16_t* stop) {
    return SendScan(MSG_SvcScanDouble, cursor, out, stop);
  }
  bool SvcScanToken(const char16_t** cursor, char16_t* out, char16_t* stop) {
    return SendScan(MSG_SvcScanToken, cursor, out, stop);
  }
  bool SvcScanQuoted(const char16_t** cursor, char16_t* out, char16_t* stop) {
    return SendScan(MSG_SvcScanQuoted, cursor, out, stop);
  }
  bool SvcScanKeyword(const char16_t** cursor, int32_t* index, char16_t* stop, const char16_t* list) {
    // Filled by hand because of the fourth field, list, for which SendScan has no place.
    MSGS_SvcScanKeyword r{cursor, index, stop, list};
    return AsBool(Msg(MSG_SvcScanKeyword, MpPtr(&r)));
  }
  bool SvcScanBool(const char16_t** cursor, uint8_t* out, char16_t* stop) {
    return SendScan(MSG_SvcScanBool, cursor, out, stop);
  }
  bool SvcSkipToken(const char16_t** cursor, char16_t* stop) {
    MSGS_SvcSkipToken r{cursor, stop};
    return AsBool(Msg(MSG_SvcSkipToken, MpPtr(&r)));
  }
  bool SvcTokenStartsWith(const char16_t* text) { return AsBool(Msg(MSG_SvcTokenStartsWith, MpPtr(text))); }
  bool SvcScanCtrlLoc(const char16_t** cursor, CTRLLOC* out, char16_t* stop) {
    return SendScan(MSG_SvcScanCtrlLoc, cursor, out, stop);
  }
  bool SvcScanSide(const char16_t** cursor, int32_t* out, char16_t* stop) {
    return SendScan(MSG_SvcScanSide, cursor, out, stop);
  }
  bool SvcScanPath(const char16_t** cursor, char16_t* out, char16_t* stop) {
    return SendScan(MSG_SvcScanPath, cursor, out, stop);
  }
  uint32_t SvcScanPoint2(const char16_t** cursor, double* xy, char16_t* stop) {
    // Doesn't use SendScan, which turns the answer into a bool. The answer here is a number, and
    // the caller would lose all but zero or nonzero of it.
    MSGS_SvcScanPoint2 r{cursor, xy, stop};
    return AsU32(Msg(MSG_SvcScanPoint2, MpPtr(&r)));
  }
  uint32_t SvcScanPoint3(const char16_t** cursor, double* xyz, char16_t* stop) {
    MSGS_SvcScanPoint3 r{cursor, xyz, stop};
    return AsU32(Msg(MSG_SvcScanPoint3, MpPtr(&r)));
  }
  bool SvcSkipSpace(const char16_t** cursor) { return AsBool(Msg(MSG_SvcSkipSpace, MpPtr(cursor))); }
  bool SvcScanIPv4(const char16_t** cursor, uint32_t* out, char16_t* stop) {
    return SendScan(MSG_SvcScanIPv4, cursor, out, stop);
  }
  bool SvcScanAngle(const char16_t** cursor, double* out, char16_t* stop) {
    return SendScan(MSG_SvcScanAngle, cursor, out, stop);
  }

  // Value writers.
  void SvcPutInt(char16_t** cursor, int32_t v) { SendPut(MSG_SvcPutInt, cursor, v); }
  void SvcPutInt64(char16_t** cursor, int64_t v) { SendPut(MSG_SvcPutInt64, cursor, v); }
  void SvcPutUInt(char16_t** cursor, uint32_t v) { SendPut(MSG_SvcPutUInt, cursor, v); }
  void SvcPutUInt64(char16_t** cursor, uint64_t v) { SendPut(MSG_SvcPutUInt64, cursor, v); }
  void SvcPutHexBare(char16_t** cursor, uint32_t v) { SendPut(MSG_SvcPutHexBare, cursor, v); }
  void SvcPutHex(char16_t** cursor, uint32_t v, int32_t width) {
    // Carries a width as well, so it fills its own record instead of going through SendPut.
    MSGS_SvcPutHex r{cursor, v, width};
    Msg(MSG_SvcPutHex, MpPtr(&r));
  }
  void SvcPutHex64(char16_t** cursor, uint64_t v, int32_t width) {
    MSGS_SvcPutHex64 r{cursor, v, width};
    Msg(MSG_SvcPutHex64, MpPtr(&r));
  }
  void SvcPutDouble(char16_t** cursor, double v) { SendPut(MSG_SvcPutDouble, cursor, v); }
  void SvcPutDoubleFmt(char16_t** cursor, double v, int32_t width, int32_t precision) {
    MSGS_SvcPutDoubleFmt r{cursor, v, width, precision};
    Msg(MSG_SvcPutDoubleFmt, MpPtr(&r));
  }
  void SvcPutPoint2(char16_t** cursor, const double* xy) { SendPut(MSG_SvcPutPoint2, cursor, xy); }
  void SvcPutPoint3(char16_t** cursor, const double* xyz) { SendPut(MSG_SvcPutPoint3, cursor, xyz); }
  void SvcPutIPv4(char16_t** cursor, uint32_t v) { SendPut(MSG_SvcPutIPv4, cursor, v); }
  void SvcPutAngle(char16_t** cursor, double radians) { SendPut(MSG_SvcPutAngle, cursor, radians); }
  void SvcPutDate(char16_t** cursor, int64_t time) { SendPut(MSG_SvcPutDate, cursor, time); }
  void SvcPutTime(char16_t** cursor, int64_t time) { SendPut(MSG_SvcPutTime, cursor, time); }
  void SvcPutDateTime(char16_t** cursor, int64_t time) { SendPut(MSG_SvcPutDateTime, cursor, time); }
  void SvcPutTwoDigits(char16_t** cursor, uint32_t v) { SendPut(MSG_SvcPutTwoDigits, cursor, v); }

  // Date and time.
  char16_t* SvcDateText(IStr* out, const int64_t* time) { return SendTimeText(MSG_SvcDateText, out, time); }
  char16_t* SvcTimeText(IStr* out, const int64_t* time) { return SendTimeText(MSG_SvcTimeText, out, time); }
  char16_t* SvcDateTimeText(IStr* out, const int64_t* time) {
    return SendTimeText(MSG_SvcDateTimeText, out, time);
  }
  void SvcTimeToDate(const int64_t* time, DATEREC* out, bool local) {
    MSGS_SvcTimeToDate r{time, out, local ? 1u : 0u};
    Msg(MSG_SvcTimeToDate, MpPtr(&r));
  }
  void SvcDateToTime(const DATEREC* date, int64_t* out) {
    MSGS_SvcDateToTime r{date, out};
    Msg(MSG_SvcDateToTime, MpPtr(&r));
  }
  int64_t SvcTimeUnit(int32_t unit) {
    // Starts at 0 so that the wrapper returns 0, not an undefined value, if the handler leaves it
    // untouched, as it may for a unit it doesn't know. The result comes back through the record,
    // and its address is valid because v outlives the call to Msg.
    int64_t v = 0;
    MSGS_SvcTimeUnit r{&v, unit};
    Msg(MSG_SvcTimeUnit, MpPtr(&r));
    return v;
  }
  char16_t* SvcDayName(IStr* out, uint32_t weekday, int32_t form) {
    MSGS_SvcDayName r{out, weekday, form};
    return static_cast<char16_t*>(Msg(MSG_SvcDayName, MpPtr(&r)));
  }
  char16_t* SvcMonthName(IStr* out, int32_t month, int32_t form) {
    MSGS_SvcMonthName r{out, month, form};
    return static_cast<char16_t*>(Msg(MSG_SvcMonthName, MpPtr(&r)));
  }
  char16_t* SvcYearText(IStr* out, uint32_t year, int32_t form) {
    MSGS_SvcYearText r{out, year, form};
    return static_cast<char16_t*>(Msg(MSG_SvcYearText, MpPtr(&r)));
  }
  void SvcAddYears(int64_t* time, int32_t n) { SendAdd(MSG_SvcAddYears, time, n); }
  void SvcAddMonths(int64_t* time, int32_t n) { SendAdd(MSG_SvcAddMonths, time, n); }
  void SvcAddDays(int64_t* time, int32_t n) { SendAdd(MSG_SvcAddDays, time, n); }
  void SvcAddHours(int64_t* time, int32_t n) { SendAdd(MSG_SvcAddHours, time, n); }
  void SvcAddMinutes(int64_t* time, int32_t n) { SendAdd(MSG_SvcAddMinutes, time, n); }
  void SvcAddSeconds(int64_t* time, int32_t n) { SendAdd(MSG_SvcAddSeconds, time, n); }
  // Edits the caller's time directly and passes its address without a record.
  void SvcTruncToDay(int64_t* time) { Msg(MSG_SvcTruncToDay, MpPtr(time)); }
  // The shift is made in place, and a tick count doesn't show whether it's local or UTC. Calling
  // this twice shifts the time twice, so the caller has to keep track of which one it holds.
  void SvcLocalToUtc(int64_t* time) { Msg(MSG_SvcLocalToUtc, MpPtr(time)); }
  void SvcUtcToLocal(int64_t* time) { Msg(MSG_SvcUtcToLocal, MpPtr(time)); }

  // Files, text files and encodings.
  bool SvcReadFile(const char16_t* path, uint8_t** data, uint32_t* size) {
    MSGS_SvcReadFile r{path, data, size};
    return AsBool(Msg(MSG_SvcReadFile, MpPtr(&r)));
  }
  // With flags left out this is a plain save. The size is 32 bits wide, so a block of 4 GiB or
  // more can't be written in one call.
  bool SvcWriteFile(const char16_t* path, const void* data, uint32_t size, uint32_t flags = 0) {
    MSGS_SvcWriteFile r{path, data, size, flags};
    return AsBool(Msg(MSG_SvcWriteFile, MpPtr(&r)));
  }
  bool SvcCopyFile(const char16_t* from, const char16_t* to) {
    MSGS_SvcCopyFile r{from, to};
    return AsBool(Msg(MSG_SvcCopyFile, MpPtr(&r)));
  }
  IStr* SvcTextToStr(const uint8_t* text) { return static_cast<IStr*>(Msg(MSG_SvcTextToStr, MpPtr(text))); }
  IStr* SvcReadTextFile(const char16_t* path) {
    return static_cast<IStr*>(Msg(MSG_SvcReadTextFile, MpPtr(path)));
  }
  // The text itself decides the encoding: "Aé" has no unit above 255 and becomes the two bytes 41
  // E9, while "A€" holds 20AC and becomes FF FE 41 00 AC 20. One added character can thus change
  // the form of the whole file.
  bool SvcWriteTextFile(const char16_t* path, IStr* text) {
    MSGS_SvcWriteTextFile r{path, text};
    return AsBool(Msg(MSG_SvcWriteTextFile, MpPtr(&r)));
  }
  void SvcReplace(char16_t* out, const char16_t* text, const char16_t* find, const char16_t* with,
                  uint32_t start, uint32_t times) {
    // text, find and with have the same type and are taken by position, so a swapped pair compiles
    // without complaint. Keep this order equal to that of the record.
    MSGS_SvcReplace r{out, text, find, with, start, times};
    Msg(MSG_SvcReplace, MpPtr(&r));
  }
  IArray* SvcStrToUtf8(IStr* text) { return static_cast<IArray*>(Msg(MSG_SvcStrToUtf8, MpPtr(text))); }
  IStr* SvcUtf8ArrayToStr(IArray* bytes) {
    return static_cast<IStr*>(Msg(MSG_SvcUtf8ArrayToStr, MpPtr(bytes)));
  }
  IStr* SvcUtf8ToStr(const uint8_t* utf8, uint32_t count) {
    MSGS_SvcUtf8ToStr r{utf8, count};
    return static_cast<IStr*>(Msg(MSG_SvcUtf8ToStr, MpPtr(&r)));
  }
  uint32_t SvcToUtf8Buf(const char16_t* text, char* out, uint32_t outSize) {
    MSGS_SvcToUtf8Buf r{text, out, outSize};
    return AsU32(Msg(MSG_SvcToUtf8Buf, MpPtr(&r)));
  }
  uint32_t SvcFromUtf8Buf(const char* utf8, char16_t* out, uint32_t outSize) {
    MSGS_SvcFromUtf8Buf r{utf8, out, outSize};
    return AsU32(Msg(MSG_SvcFromUtf8Buf, MpPtr(&r)));
  }
  void SvcHexDump(IStr* out, const uint8_t* data, int32_t count, int32_t address, int32_t group) {
    MSGS_SvcHexDump r{out, data, count, address, group};
    Msg(MSG_SvcHexDump, MpPtr(&r));
  }
  // True when nothing of the tree is left.
  bool SvcDeleteTree(const char16_t* folder) { return AsBool(Msg(MSG_SvcDeleteTree, MpPtr(folder))); }
  // Handles one entry of a folder walk, while SvcDeleteTree takes a whole folder. path has to be a
  // full path already, and flags tells a file from a folder whose contents have been reported.
  void SvcDeleteTreeItem(const char16_t* path, int32_t flags, int32_t depth) {
    MSGS_SvcDeleteTreeItem r{path, flags, depth};
    Msg(MSG_SvcDeleteTreeItem, MpPtr(&r));
  }

 private:
  // Takes a const text but gives back a writable pointer. Where the answer points into the text
  // that was passed in, it's up to the caller not to write through it if that text is constant.
  char16_t* SendText(MSGID id, const char16_t* s) { return static_cast<char16_t*>(Msg(id, MpPtr(s))); }
  int32_t SendCmp(MSGID id, const char16_t* a, const char16_t* b) {
    // Serves both the case-sensitive and the case-ignoring message, which works because
    // MSGS_SvcStrCmp is an alias of this record. If the two ever part, this helper has to be
    // split.
    MSGS_SvcStrICmp r{a, b};
    return AsInt(Msg(id, MpPtr(&r)));
  }
  int32_t SendCmpA(MSGID id, const char* a, const char* b) {
    MSGS_SvcStrICmpA r{a, b};
    return AsInt(Msg(id, MpPtr(&r)));
  }
  template <class T>
  bool SendScan(MSGID id, const char16_t** cursor, T out, char16_t* stop) {
    // T is deduced from out, and Msg erases the type again. The match between id and T is
    // therefore made in the public wrappers and can't be checked here.
    MSGS_SvcScan<T> r{cursor, out, stop};
    return AsBool(Msg(id, MpPtr(&r)));
  }
  template <class T>
  void SendPut(MSGID id, char16_t** cursor, T v) {
    // T is deduced from v by value, so the record holds a copy of the value; for the points that
    // copy is the pointer, and the doubles stay with the caller.
    MSGS_SvcPut<T> r{cursor, v};
    Msg(id, MpPtr(&r));
  }
  char16_t* SendTimeText(MSGID id, IStr* out, const int64_t* time) {
    // One record for date, time and both together, as the other two are aliases of
    // MSGS_SvcDateText. The time is passed by address.
    MSGS_SvcDateText r{out, time};
    return static_cast<char16_t*>(Msg(id, MpPtr(&r)));
  }
  void SendAdd(MSGID id, int64_t* time, int32_t n) {
    // The one record for all six Add wrappers; the unit of n, from years to seconds, is told by
    // the id alone.
    MSGS_SvcAddTime r{time, n};
    Msg(id, MpPtr(&r));
  }
};

// Makes the services object and registers it in slot 2 (hServices); the
// object clears the slot when it is destroyed. Null when out of memory.
TARNC_API IServices* MakeCServices();

// Formats an information text: types names each variable argument by one
// letter (case-insensitive) with an optional width and '.' precision;
// format refers to the arguments by number ("%1" ...); the result and its
// terminator are copied to out.
TARNC_API void SvcStFormat(char16_t* out, const char16_t* types, const char16_t* format, ...);
