// Clipboard formats: the process's numbers for format names, and the one
// translation between a format's data (the layout the system's clipboard
// gives it) and the MIME types the platform's clipboards and drags carry.
//
// Invariants:
// - A name has one number for the life of the process; names compare without
//   ASCII case, numbers of names start at kFirstNamedFormat.
// - Every reader takes outside bytes of any length and content: it answers
//   false and leaves *out empty rather than a partial result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarnw/Clipboard.h"
#include "tarnw/Platform.h"

namespace shell::clip {

constexpr uint32_t kFirstNamedFormat = 0xC000;

// The number of a format name (registered on first use); 0 for an empty or
// over-long name or when no numbers are left.
uint32_t RegisterFormatName(const std::u16string& name);
// The name of a registered number, empty for the unnamed formats.
std::u16string FormatName(uint32_t format);

// The format's data read from the offer, in the format's own layout.
bool ReadFormat(wplat::IDataOffer* offer, const std::vector<std::string>& types, uint32_t format,
                std::vector<uint8_t>* out);
// Whether the offer's types can give the format.
bool CanReadFormat(const std::vector<std::string>& types, uint32_t format);
// The clipboard items that carry the format's data; a type already in items
// is left as it is.
void AddItems(uint32_t format, const uint8_t* data, size_t size, std::vector<wplat::IClipboard::Item>* items);

// Text helpers shared by the readers.
std::string ToUtf8(const char16_t* text, size_t n);
// Well-formed UTF-8 only; false on a bad sequence.
bool FromUtf8(const uint8_t* data, size_t n, std::u16string* out);
// "file://" and the path with every byte outside the unreserved set escaped.
std::string FileUri(const std::string& path);
// The local path of a file: URI without a host (or "localhost"); false for
// other URIs and bad escapes.
bool PathOfFileUri(const std::string& uri, std::string* path);

}  // namespace shell::clip
