// The file services that strings and arrays use, kept here until the system
// object and the services object are joined to them. Paths are used as they
// are: their macros are expanded by the caller.
#pragma once

#include <cstdint>

class IStr;

// The size in bytes (low 32 bits) of a file, 0 when there is none.
uint32_t SysGetFileSize(const char16_t* path);
// Reads a whole file into a new block (StrMemAlloc) followed by two zero
// bytes that the size does not count. A missing, empty or unreadable file
// answers false with *data null.
bool SvcReadFile(const char16_t* path, uint8_t** data, uint32_t* size);
// Replaces the file with size bytes: written to a temporary file in the same
// folder, flushed and renamed over it, so a failure leaves the old file.
bool SvcWriteFile(const char16_t* path, const void* data, uint32_t size);
// A new string from a text file: UTF-16 after a byte-order mark (either byte
// order), else one unit per byte. Null when the file can't be read.
IStr* SvcReadTextFile(const char16_t* path);
// Writes UTF-16 little-endian after the mark FF FE when some unit is above
// 255, else one byte per unit; the string is unchanged.
bool SvcWriteTextFile(const char16_t* path, IStr* text);
