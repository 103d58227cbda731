// Texts of the drawing database at the operating-system boundary (file
// names in UTF-8) and the log.
#pragma once

#include <string>
#include <string_view>

#include "tarnc.h"

namespace veldb {

inline std::string ToUtf8(std::u16string_view text) {
  std::string out(text.size() * 3, '\0');
  const char16_t* src = text.data();
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  Utf16ToUtf8(&src, text.data() + text.size(), &dst, dst + out.size());
  out.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

inline std::u16string FromUtf8(std::string_view text) {
  return Utf8ToUtf16Lenient(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// One line in the log: a text and an optional second text.
inline void LogLine(const char16_t* text, const std::u16string& second) {
  if (IMObject* sys = pgp[hSystemM]) {
    MSGS_LogLine r{text, second.c_str()};
    sys->Msg(MSG_LogLine, MpPtr(&r));
  }
}
inline void LogLine(const char16_t* text, std::nullptr_t) {
  if (IMObject* sys = pgp[hSystemM]) {
    MSGS_LogLine r{text, nullptr};
    sys->Msg(MSG_LogLine, MpPtr(&r));
  }
}

}  // namespace veldb
