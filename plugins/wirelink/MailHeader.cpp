/*
 * Turns UTF-16 text into mail header values and takes addresses and values back out of header
 * text. Text that is not printable ASCII goes through UTF-8 and Base64 into encoded words.
 * MailEncodeAddress builds on the check in MailAddressOf, so an address refused there gives an
 * empty field. The functions share no state.
 */
#include <string>

#include "MailHeaderImpl.h"
#include "NetTextImpl.h"
#include "tarnc.h"

namespace {

bool IsPrintableAscii(const std::u16string& t) {
  for (char16_t c : t)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::string Utf8(const std::u16string& t) { return NetUtf8(t); }

std::u16string Base64Line(const std::string& bytes) {
  MRef<IArray> b64(
      MakeArrayToBase64(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
  std::u16string out;
  if (!b64) return out;
  const char* p = static_cast<const char*>(b64->ArData());
  // The Base64 text may carry line ends and a closing zero; an encoded word must hold neither, so
  // both are left out wherever they stand.
  for (uint32_t i = 0, n = b64->ArByteCount(); i < n; ++i)
    if (p[i] && p[i] != '\r' && p[i] != '\n') out.push_back(static_cast<char16_t>(p[i]));
  return out;
}

std::u16string TrimText(const std::u16string& t) {
  size_t a = 0, b = t.size();
  while (a < b && (t[a] == u' ' || t[a] == u'\t')) ++a;
  while (b > a && (t[b - 1] == u' ' || t[b - 1] == u'\t')) --b;
  return t.substr(a, b - a);
}

}  // namespace

bool MailFieldSafe(const std::u16string& text) {
  for (char16_t c : text)
    if (c == u'\r' || c == u'\n' || c == 0) return false;
  return true;
}

bool MailIsLatin1(const std::u16string& text) {
  for (char16_t c : text)
    if (c > 0xFF) return false;
  return true;
}

std::u16string MailUtf8Units(const std::u16string& text) {
  std::string u = Utf8(text);
  std::u16string out;
  out.reserve(u.size());
  // Through uint8_t first: where char is signed, byte 0xC3 would otherwise widen to 0xFFC3 instead
  // of 0x00C3.
  for (char c : u) out.push_back(static_cast<uint8_t>(c));
  return out;
}

std::u16string MailEncodeText(const std::u16string& text) {
  if (IsPrintableAscii(text)) return text;
  // Encoded words of at most 45 bytes of UTF-8 each (60 Base64 characters,
  // 72 with the frame), cut between characters, never inside one.
  std::string u = Utf8(text);
  std::u16string out;
  size_t at = 0;
  while (at < u.size()) {
    // Thirty two-byte characters make 60 bytes: byte 45 is a continuation byte, so the first word
    // ends at 44 and the second takes the other 16.
    size_t end = at + 45 < u.size() ? at + 45 : u.size();
    while (end > at && end < u.size() && (static_cast<uint8_t>(u[end]) & 0xC0) == 0x80) --end;
    // A mail reader drops the blank between adjacent encoded words, so the fold adds nothing to
    // the text.
    if (!out.empty()) out += u"\r\n ";
    out += u"=?UTF-8?B?" + Base64Line(u.substr(at, end - at)) + u"?=";
    at = end;
  }
  return out;
}

std::u16string MailEncodeWord(const std::u16string& text) {
  return u"=?UTF-8?B?" + Base64Line(Utf8(text)) + u"?=";
}

std::u16string MailAddressOf(const std::u16string& text) {
  std::u16string addr;
  // The last '<' counts, so a display name may hold one itself.
  size_t lt = text.rfind(u'<');
  if (lt != std::u16string::npos) {
    size_t gt = text.find(u'>', lt);
    if (gt == std::u16string::npos) return std::u16string();
    addr = TrimText(text.substr(lt + 1, gt - lt - 1));
  } else {
    addr = TrimText(text);
  }
  for (char16_t c : addr)
    if (c <= 0x20 || c > 0x7E || c == u'<' || c == u'>' || c == u'"' || c == u'\\') return std::u16string();
  return addr;
}

std::u16string MailEncodeAddress(const std::u16string& text) {
  std::u16string addr = MailAddressOf(text);
  if (addr.empty()) return std::u16string();
  size_t lt = text.rfind(u'<');
  if (lt == std::u16string::npos) return addr;
  std::u16string name = TrimText(text.substr(0, lt));
  if (name.empty()) return u"<" + addr + u">";
  return MailEncodeText(name) + u" <" + addr + u">";
}

std::u16string MailValueAfter(const std::u16string& text, size_t keyEnd) {
  // With two blanks after "Subject:" and keyEnd 8, the value starts at 10. A keyEnd past the text
  // gives an empty answer, since p is checked before substr, which would throw.
  size_t p = keyEnd;
  while (p < text.size() && (text[p] == u' ' || text[p] == u'\t')) ++p;
  size_t e = p;
  while (e < text.size() && text[e] != u'\r' && text[e] != u'\n') ++e;
  return p < text.size() ? text.substr(p, e - p) : std::u16string();
}
