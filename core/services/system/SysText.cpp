/*
 * Converts text between the callers' UTF-16 and the system's UTF-8 and fills fixed buffers. The
 * converters size their result for the worst case, let the library routines advance the pointers,
 * then trim to what was written. Null text is treated as empty, and macro expansion depends on the
 * services object being registered.
 */
#include <cstring>

#include "services/svc/PathImpl.h"
#include "services/system/SysTextImpl.h"
#include "tarnc.h"
#include "tarnc/Utf.h"

namespace sys {

size_t Len16(const char16_t* text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

std::string Utf8(std::u16string_view text) {
  // Three bytes per unit always suffice: a single unit needs at most 3, and a surrogate pair needs
  // 4 for its 2 units.
  std::string out(text.size() * 3, '\0');
  const char16_t* src = text.data();
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  Utf16ToUtf8(&src, text.data() + text.size(), &dst, dst + out.size());
  out.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

std::string OsPath(const char16_t* path) {
  std::string out = Utf8(std::u16string_view(path ? path : u"", Len16(path)));
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::u16string Wide(std::string_view utf8) {
  // No UTF-8 sequence yields more units than it has bytes, so this size also covers the
  // byte-by-byte fallback.
  std::u16string out(utf8.size(), u'\0');
  const auto* src = reinterpret_cast<const uint8_t*>(utf8.data());
  const uint8_t* end = src + utf8.size();
  char16_t* dst = out.data();
  char16_t* dstEnd = dst + out.size();
  while (src < end) {
    if (Utf8ToUtf16(&src, end, &dst, dstEnd) == UTF_OK) break;
    *dst++ = *src++;  // not UTF-8: taken as one unit per byte
  }
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

bool CopyOut(char16_t* out, uint32_t cap, std::u16string_view text) {
  if (!out || cap == 0) return false;
  // The terminator needs a unit too: a cap of 4 takes at most 3 units of text.
  if (text.size() >= cap) {
    out[0] = 0;
    return false;
  }
  std::memmove(out, text.data(), text.size() * sizeof(char16_t));
  out[text.size()] = 0;
  return true;
}

std::u16string ExpandPath(const char16_t* path) {
  if (!path) return {};
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc) return std::u16string(path, Len16(path));
  char16_t out[SVC_MAX_PATH] = {};
  svc->SvcExpandPath(out, path);
  out[SVC_MAX_PATH - 1] = 0;
  return out;
}

bool MatchAny(const char16_t* masks, std::u16string_view name) {
  if (!masks) return false;
  // The view may lack a terminator, so a terminated copy is passed on.
  return svc::MatchAny(masks, std::u16string(name).c_str());
}

}  // namespace sys
