// Writing a whole file so that it is either replaced completely or left as
// it was: a temporary file in the same folder, flushed, then renamed over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cipherbox {

bool WriteFileReplacing(const std::string& path, const uint8_t* data, size_t size);

}  // namespace cipherbox
