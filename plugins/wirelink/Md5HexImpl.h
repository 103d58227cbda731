// MD5 as 32 lower-case hexadecimal digits, for the Digest answers of HTTP
// (and whatever else of the service needs the same text).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

std::string Md5Hex(const void* data, size_t n);
inline std::string Md5Hex(std::string_view s) { return Md5Hex(s.data(), s.size()); }
