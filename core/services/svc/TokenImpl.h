// The tokenizer of the services object as functions. Every scanner skips
// leading blanks, reads one item, reports the character that ended it (the
// stop character) and moves the caller's cursor past that character, never
// past the terminator. On failure the cursor is left where it was.
#pragma once

#include <cstdint>

struct CTRLLOC;

namespace svc {

bool ScanInt(const char16_t** cursor, int32_t* out, char16_t* stop);
bool ScanInt64(const char16_t** cursor, int64_t* out, char16_t* stop);
bool ScanDouble(const char16_t** cursor, double* out, char16_t* stop);
bool ScanAngle(const char16_t** cursor, double* out, char16_t* stop);
// count values joined by ','; answers how many were read, 0 on failure.
uint32_t ScanPoint(const char16_t** cursor, double* v, uint32_t count, char16_t* stop);
bool ScanIPv4(const char16_t** cursor, uint32_t* out, char16_t* stop);

// A token too long for cap units (terminator included) is refused.
bool ScanToken(const char16_t** cursor, char16_t* out, uint32_t cap, char16_t* stop);
bool ScanQuoted(const char16_t** cursor, char16_t* out, uint32_t cap, char16_t* stop);
// out holds SVC_MAX_PATH units.
bool ScanPath(const char16_t** cursor, char16_t* out, char16_t* stop, const char16_t* basePath);
bool SkipSpace(const char16_t** cursor);

// These read their token into tok (cap units), which keeps it afterwards.
bool ScanKeyword(const char16_t** cursor, int32_t* index, char16_t* stop, const char16_t* list, char16_t* tok,
                 uint32_t cap);
bool ScanBool(const char16_t** cursor, uint8_t* out, char16_t* stop, char16_t* tok, uint32_t cap);
bool ScanSide(const char16_t** cursor, int32_t* out, char16_t* stop, char16_t* tok, uint32_t cap);
bool SkipToken(const char16_t** cursor, char16_t* stop, char16_t* tok, uint32_t cap);
bool ScanCtrlLoc(const char16_t** cursor, CTRLLOC* out, char16_t* stop, char16_t* tok, uint32_t cap);

}  // namespace svc
