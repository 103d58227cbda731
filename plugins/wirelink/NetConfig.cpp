/*
 * Reads the service's settings into a NetConfig. The struct starts out with its defaults, and each
 * number's default also goes to the settings manager as the fallback, so a missing or unusable
 * number leaves the default. Texts that system calls need as bytes are turned into UTF-8 on the
 * way.
 */
#include <arpa/inet.h>

#include "NetConfigImpl.h"
#include "tarnc.h"
#include "tarnc/SettingsMgr.h"

namespace {

constexpr char16_t kSection[] = u"WireLink";

int32_t GetInt(IMObject* set, const char16_t* key, int32_t dflt, int32_t lo, int32_t hi) {
  std::u16string text;
  for (char c : std::to_string(dflt)) text += char16_t(c);
  int32_t v = dflt;
  MSGS_SetGetInt r{kSection, key, text.c_str(), &v};
  if (!set->Msg(MSG_SetGetInt, MpPtr(&r))) return dflt;
  // A value out of range is not clamped but replaced by the default: a ConnectTimeoutMs of 0 gives
  // 30000.
  if (v < lo || v > hi) return dflt;
  return v;
}

std::string NarrowText(const char16_t* s) {
  std::string out;
  if (!s) return out;
  std::u16string_view v(s);
  // Three bytes a unit is the most UTF-8 needs, as a surrogate pair takes 4 bytes for its two
  // units. The second resize cuts off what was not used.
  out.resize(v.size() * 3);
  const char16_t* src = v.data();
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  Utf16ToUtf8(&src, v.data() + v.size(), &dst, dst + out.size());
  out.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

const char16_t* GetText(IMObject* set, const char16_t* key, const char16_t* dflt) {
  MSGS_SetGet r{kSection, key, dflt};
  return static_cast<const char16_t*>(set->Msg(MSG_SetGet, MpPtr(&r)));
}

}  // namespace

NetConfig ReadNetConfig() {
  NetConfig c;
  IMObject* set = GPObj(hSettingsMgr);
  if (!set) return c;
  constexpr int32_t kMaxMs = 3600 * 1000;
  c.connectTimeoutMs = GetInt(set, u"ConnectTimeoutMs", c.connectTimeoutMs, 1, kMaxMs);
  c.receiveTimeoutMs = GetInt(set, u"ReceiveTimeoutMs", c.receiveTimeoutMs, 1, kMaxMs);
  c.jobTimeoutMs = GetInt(set, u"JobTimeoutMs", c.jobTimeoutMs, 1, 24 * kMaxMs);
  c.maxHeaderBytes = static_cast<uint32_t>(
      GetInt(set, u"MaxHeaderBytes", static_cast<int32_t>(c.maxHeaderBytes), 1024, 16 * 1024 * 1024));
  c.maxBodyBytes = static_cast<uint32_t>(
      GetInt(set, u"MaxBodyBytes", static_cast<int32_t>(c.maxBodyBytes), 1, 0x7FF00000));
  c.maxConnections =
      static_cast<uint32_t>(GetInt(set, u"MaxConnections", static_cast<int32_t>(c.maxConnections), 1, 4096));
  c.caFile = NarrowText(GetText(set, u"CAFile", u""));
  std::string listen = NarrowText(GetText(set, u"ListenAddress", u"127.0.0.1"));
  in_addr a{};
  // Only a dotted IPv4 address passes; other text, such as a host name, leaves the loopback
  // default.
  if (inet_pton(AF_INET, listen.c_str(), &a) == 1) c.listenAddr = ntohl(a.s_addr);
  c.publicIpEnabled = GetInt(set, u"PublicIpLookup", 0, 0, 1) == 1;
  if (const char16_t* url = GetText(set, u"PublicIpUrl", u"")) c.publicIpUrl = url;
  return c;
}
