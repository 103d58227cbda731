/*
 * Splits a URL text into its parts and serves them through messages. SplitUrl does the cutting on
 * plain strings; the constructor turns each part that is present into a string object, which the
 * accessors lend out and the destructor releases.
 */
#include "UrlObjImpl.h"

namespace {

// Cuts s at the first sep: s keeps what stands before it, the answer is what
// follows; nothing when sep is absent.
std::optional<std::u16string> SplitAt(std::u16string& s, std::u16string_view sep) {
  size_t at = s.find(sep);
  if (at == std::u16string::npos) return std::nullopt;
  // Copied before the resize, which throws the tail away.
  std::u16string rest = s.substr(at + sep.size());
  s.resize(at);
  return rest;
}

IStr* StrOf(const std::optional<std::u16string>& s) {
  if (!s) return nullptr;
  return MakeStr(s->c_str(), static_cast<uint32_t>(s->size()));
}

}  // namespace

UrlParts SplitUrl(std::u16string_view url) {
  UrlParts p;
  std::u16string rest(url);
  std::u16string head = rest;
  if (auto after = SplitAt(head, u"://")) {
    p.scheme = head;
    rest = *after;
  }
  p.query = SplitAt(rest, u"?");
  p.path = SplitAt(rest, u"/");
  std::u16string host = rest;
  std::optional<std::u16string> userInfo;
  if (auto after = SplitAt(host, u"@")) {
    userInfo = host;
    host = *after;
  }
  p.port = SplitAt(host, u":");
  p.host = host;
  if (userInfo) {
    p.password = SplitAt(*userInfo, u":");
    p.user = *userInfo;
  }
  if (p.path) p.path->insert(p.path->begin(), u'/');
  return p;
}

uint32_t UrlPortNumber(std::u16string_view port) {
  uint64_t v = 0;
  size_t i = 0;
  for (; i < port.size() && port[i] >= u'0' && port[i] <= u'9'; ++i) {
    v = v * 10 + (port[i] - u'0');
    // Tested after each digit, so the 64-bit value cannot wrap however long the text is. Reading
    // stops at the first other character: "80a" gives 80.
    if (v > 0xFFFFFFFFu) return 0;
  }
  return static_cast<uint32_t>(v);
}

CURLObj::CURLObj(const char16_t* url) {
  std::u16string_view text = url ? std::u16string_view(url) : std::u16string_view();
  UrlParts p = SplitUrl(text);
  m_text = MakeStr(text.data(), static_cast<uint32_t>(text.size()));
  m_scheme = StrOf(p.scheme);
  m_user = StrOf(p.user);
  m_password = StrOf(p.password);
  m_host = StrOf(p.host);
  m_portText = StrOf(p.port);
  m_path = StrOf(p.path);
  m_query = StrOf(p.query);
  // Without a port text the number stays 0; no default is taken from the scheme.
  if (p.port) m_port = UrlPortNumber(*p.port);
}

CURLObj::~CURLObj() {
  for (IStr* s : {m_text, m_scheme, m_user, m_password, m_host, m_portText, m_path, m_query})
    if (s) s->Release();
}

void* CURLObj::Msg(MSGDISPATCH) {
  (void)mp;
  switch (idMsg) {
    case MSG_NetUrlScheme:
      return const_cast<char16_t*>(Scheme());
    case MSG_NetUrlUser:
      return const_cast<char16_t*>(User());
    case MSG_NetUrlPassword:
      return const_cast<char16_t*>(Password());
    case MSG_NetUrlHost:
      return const_cast<char16_t*>(Host());
    case MSG_NetUrlPort:
      return RtnU32(m_port);
    case MSG_NetUrlPath:
      return const_cast<char16_t*>(Path());
    case MSG_NetUrlQuery:
      return const_cast<char16_t*>(Query());
    case MSG_NetUrlText:
      return const_cast<char16_t*>(Text());
    default:
      return IM_RTN_IGNORED;
  }
}
