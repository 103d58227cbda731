// File names cross to the operating system as UTF-8.
#pragma once

#include <string>

namespace cipherbox {

// Converts a zero-terminated UTF-16 path; false for an empty path or one with
// a lone surrogate, which names no file.
bool PathToUtf8(const char16_t* path, std::string* out);

}  // namespace cipherbox
