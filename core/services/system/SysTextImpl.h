// Text at the system object's boundary: UTF-16 from the callers, UTF-8 for
// the operating system, and the fixed buffers the callers hand in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sys {

size_t Len16(const char16_t* text);  // 0 for null

// UTF-8 of the text; a lone surrogate is encoded as it stands.
std::string Utf8(std::u16string_view text);
// A path as the operating system takes it: UTF-8, a backslash read as '/'.
// Empty for null.
std::string OsPath(const char16_t* path);
// UTF-16 of UTF-8 text; a byte that does not start a well-formed sequence
// becomes one unit of the same value, so nothing is dropped.
std::u16string Wide(std::string_view utf8);

// Copies the text with its terminator into a buffer of cap units. Text that
// does not fit leaves the buffer empty and answers false.
bool CopyOut(char16_t* out, uint32_t cap, std::u16string_view text);

// Expands the path macros through the services object (slot hServices);
// without one the path stays as it is. Empty for null.
std::u16string ExpandPath(const char16_t* path);

// True when the name matches one of the ';'-separated masks (the services'
// wildcard rules), whether or not a services object exists; an empty list
// matches nothing.
bool MatchAny(const char16_t* masks, std::u16string_view name);

}  // namespace sys
