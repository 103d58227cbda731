// The Base64 coders over a caller's buffer, under MakeArrayToBase64 and
// MakeArrayFromBase64.
#pragma once

#include <cstddef>
#include <cstdint>

// Room that decoding len characters may need.
constexpr uint64_t Base64DecodedRoom(uint64_t len) { return 3 * ((len + 3) / 4); }

// Decodes len characters into out, which holds Base64DecodedRoom(len)
// bytes, with the rules of MakeArrayFromBase64; false for a character
// outside the alphabet and the skipped blanks.
bool Base64DecodeInto(const uint8_t* text, size_t len, uint8_t* out, size_t* outLen);

// Bytes that encoding len bytes writes, line ends and the zero included.
size_t Base64EncodedRoom(size_t len);

// Encodes len bytes into out, which holds Base64EncodedRoom(len) bytes, as
// MakeArrayToBase64 does; answers the bytes written.
size_t Base64EncodeInto(const uint8_t* data, size_t len, uint8_t* out);
