// Text helpers of the network service: UTF-8 at the system's edges and the
// user's configuration folder.
#pragma once

#include <cstddef>
#include <string>

// The UTF-8 bytes of UTF-16 text; a lone surrogate is written as it stands.
std::string NetUtf8(const char16_t* p, size_t n);
inline std::string NetUtf8(const std::u16string& s) { return NetUtf8(s.data(), s.size()); }

// UTF-16 text of UTF-8 bytes; ill-formed bytes become U+FFFD.
std::u16string NetFromUtf8(const std::string& s);

// "%UserAppData" expanded, without a trailing '/'.
std::u16string NetUserAppData();
