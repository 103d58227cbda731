/*
 * Converts text between UTF-16 and UTF-8 and finds the user's configuration folder. The folder
 * look-up asks the services object first and falls back on the platform's named folders, whose
 * UTF-8 answer goes through NetFromUtf8.
 */
#include <cstdint>

#include "NetTextImpl.h"
#include "tarnc.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/PlatNamedFolders.h"
#include "tarnc/Utf.h"

std::string NetUtf8(const char16_t* p, size_t n) {
  std::string out;
  if (!p || !n) return out;
  const char16_t* end = p + n;
  // A single unit takes at most three bytes and a surrogate pair takes four for its two units, so
  // n * 3 leaves room for the lone surrogate below too.
  out.resize(n * 3);
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  auto* dstEnd = dst + out.size();
  // A high surrogate as the last unit is written as it stands, as a lone
  // surrogate elsewhere is.
  if (Utf16ToUtf8(&p, end, &dst, dstEnd) == UTF_SOURCE_PARTIAL && p < end) {
    // 0xD83D, for instance, becomes the bytes ED A0 BD.
    const uint32_t u = *p;
    *dst++ = static_cast<uint8_t>(0xE0 | (u >> 12));
    *dst++ = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
    *dst++ = static_cast<uint8_t>(0x80 | (u & 0x3F));
  }
  out.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

std::u16string NetFromUtf8(const std::string& s) {
  return Utf8ToUtf16Lenient(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::u16string NetUserAppData() {
  if (auto* svc = static_cast<IServices*>(GPObj(hServices))) {
    char16_t buf[SVC_MAX_PATH] = {};
    // A failed or empty expansion also leads to the fallback below.
    if (svc->SvcExpandPath(buf, u"%UserAppData") && buf[0]) {
      std::u16string p(buf);
      while (p.size() > 1 && p.back() == u'/') p.pop_back();
      return p;
    }
  }
  return NetFromUtf8(vplat::ResolveNamedFolders(vplat::ProcessFolderEnv()).userAppData);
}
