// The messages of the services object (slot 2) that the string families send.
// Without a services object, paths stay as they are written and lookups
// find nothing.
#pragma once

#include <cstdint>

class IStr;

// Units of a path buffer, terminator included.
constexpr uint32_t STR_SVC_PATH = 260;

// Expands the path macros of in into out (STR_SVC_PATH units); false when
// the result does not fit.
bool StrSvcExpandPath(char16_t* out, const char16_t* in);
// The file-name part of a path (after the last '/', '\' or ':'), and its
// extension's '.' (the terminator when it has none); null without services.
const char16_t* StrSvcFindFileName(const char16_t* path);
const char16_t* StrSvcFindExt(const char16_t* path);
// The name of an enumeration value, or null.
const char16_t* StrSvcEnumText(int32_t value, const int32_t* values, const char16_t* names);
// The 1-based index of text in a list of names, letter case ignored; 0 when absent.
uint32_t StrSvcMultiStrFind(const char16_t* list, const char16_t* text);

// Sets out to the local date, time, or date and time text of a 64-bit time;
// answers out's text, or null without services.
enum class StrTimeForm { Date, Time, DateTime };
char16_t* StrSvcTimeText(StrTimeForm form, IStr* out, const int64_t* time);
