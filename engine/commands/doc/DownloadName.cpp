// Names for what comes from outside: the download's file name chosen from
// its URL, the drawing types that may be opened, the URLs the desktop's
// opener may get.
#include <algorithm>

#include "commands/doc/DocImpl.h"

namespace doccmd {

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
// Only ASCII ranges pass, so an accented letter is dropped, not replaced: "été.vm7" becomes
// "t.vm7".
bool Kept(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
         c == u'_' || c == u'-';
}
// Only `s` is folded, so the prefix must be given in lower case.
bool StartsNoCase(const std::u16string& s, const char16_t* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= s.size() || Lower(s[i]) != prefix[i]) return false;
  return true;
}

constexpr const char16_t* kDrawingTypes[] = {u".vmdwg", u".vmtpl", u".vmlib", u".vmcat", u".vm7", u".vt7",
                                             u".vg7",   u".vs7",   u".vel",   u".vmt",   u".vsc"};

}  // namespace

std::u16string DownloadName(const std::u16string& url) {
  // Cut before the search for the last separator, or a slash inside the query would win:
  // "get.vmdwg?file=../../.bashrc" must give "get.vmdwg".
  std::u16string part = url.substr(0, url.find_first_of(u"?#"));
  const size_t cut = part.find_last_of(u"/\\:");
  if (cut != std::u16string::npos) part.erase(0, cut + 1);
  std::u16string name;
  for (char16_t c : part)
    if (Kept(c)) name.push_back(c);
  if (name.size() > kMaxDownloadName) {
    // An extension of more than 16 characters, dot included, is not kept apart and is cut with the
    // rest. 300 letters plus ".vmdwg" keep 90 letters and the 6 of the extension, 96 in all.
    const size_t dot = name.find_last_of(u'.');
    const std::u16string ext =
        dot != std::u16string::npos && name.size() - dot <= 16 ? name.substr(dot) : u"";
    name = name.substr(0, kMaxDownloadName - ext.size()) + ext;
  }
  // Checked after the filtering, which can itself leave bare dots, as from ". .".
  if (name == u"." || name == u"..") name.clear();
  return name;
}

bool IsDrawingName(const std::u16string& name) {
  const size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string::npos || dot == 0) return false;
  std::u16string ext = name.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), Lower);
  return std::any_of(std::begin(kDrawingTypes), std::end(kDrawingTypes),
                     [&](const char16_t* t) { return ext == t; });
}

bool IsWebUrl(const std::u16string& url) {
  // `rest` is both the length of the scheme and, as 0, the sign that none matched.
  const size_t rest = StartsNoCase(url, u"https://") ? 8 : StartsNoCase(url, u"http://") ? 7 : 0;
  if (!rest || url.size() == rest) return false;
  // No blanks or control characters: the opener gets one address.
  return std::none_of(url.begin(), url.end(), [](char16_t c) { return c <= u' ' || c == 0x7F; });
}

void* CReplyRelay::Msg(MSGDISPATCH) {
  if (idMsg != MSG_NetReply && idMsg != MSG_DlgResult) return IM_RTN_NOTHING;
  // Forwarded before Release, because the record the target reads goes with the relay.
  if (m_pTarget) m_pTarget->Msg(idMsg, mp);
  Release();
  return IM_RTN_NOTHING;
}

}  // namespace doccmd
