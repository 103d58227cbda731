/*
 * Holds a mail message in one of two forms. A composed one collects a subject, a body and part
 * texts that are finished when something is attached, and a write joins them with the recipients
 * into one MIME text. A fetched one is cut at its first blank line into header and body, and the
 * places of its boundary lines are noted so that a part can be taken out and decoded on request.
 * Text is kept in 16-bit units, but mail content uses one unit for one byte, which the mail jobs
 * rely on when they narrow it for sending.
 */
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EMailImpl.h"
#include "MailHeaderImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/Image.h"
#include "tarnc/Utf.h"

namespace {

constexpr char16_t kPlainType[] = u"Content-Type: text/plain; charset=ISO-8859-1; format=flowed";
constexpr char16_t kUtf8Type[] = u"Content-Type: text/plain; charset=UTF-8; format=flowed";

// Counts in ticks of 100 ns. The real-time clock steps in when there is no system object or it
// leaves t at 0: 2 s and 500 ns give 20,000,005 ticks before the fixed offset is added.
int64_t SystemClock() {
  int64_t t = 0;
  if (IMObject* sys = GPObj(hSystemM)) {
    sys->Msg(MSG_SysGetTime, MpPtr(&t));
    if (t) return t;
  }
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 + 116444736000000000LL;
}
int64_t (*g_clock)() = SystemClock;

// A missing string and one without a buffer both read as empty text, so callers need no null
// checks.
std::u16string MailText(IStr* s) {
  if (!s) return std::u16string();
  const char16_t* p = s->StrPtr();
  return p ? std::u16string(p, s->StrLen()) : std::u16string();
}

std::u16string WidenBytes(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The Base64 text of the bytes in lines of 72, without the terminator.
std::u16string Base64Text(const uint8_t* p, uint32_t n) {
  MRef<IArray> b64(MakeArrayToBase64(p, n));
  if (!b64) return std::u16string();
  const char* t = static_cast<const char*>(b64->ArData());
  uint32_t len = b64->ArByteCount();
  // A zero byte at the end would otherwise stand as a U+0000 unit inside the mail text.
  if (len && t[len - 1] == 0) --len;
  return std::u16string(t, t + len);
}

// A name as it stands in a part's quoted parameter: encoded words outside
// ASCII; quotes and backslashes would end or escape the quoted text.
bool NameSafe(const std::u16string& name) {
  if (!MailFieldSafe(name)) return false;
  // QuotedAt knows no escapes, so a name with a quote in it would be read back cut short.
  return name.find(u'"') == std::u16string::npos && name.find(u'\\') == std::u16string::npos;
}

// Case-insensitive search of an ASCII key.
size_t FindNoCase(const std::u16string& text, const std::u16string& key, size_t from) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  if (key.empty() || text.size() < key.size()) return std::u16string::npos;
  for (size_t i = from; i + key.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < key.size() && lower(text[i + j]) == lower(key[j])) ++j;
    if (j == key.size()) return i;
  }
  return std::u16string::npos;
}

// The double-quoted text at p (blanks skipped); false when there is none.
bool QuotedAt(const std::u16string& text, size_t p, std::u16string* out, size_t* end) {
  while (p < text.size() && (text[p] == u' ' || text[p] == u'\t')) ++p;
  if (p >= text.size() || text[p] != u'"') return false;
  // The next quote ends the value, whatever stands before it. On a failure *out and *end are left
  // as they were.
  size_t e = text.find(u'"', p + 1);
  if (e == std::u16string::npos) return false;
  std::u16string v = text.substr(p + 1, e - p - 1);
  if (!MailFieldSafe(v)) return false;
  *out = v;
  *end = e + 1;
  return true;
}

// Text content of a part: its 8-bit units, as UTF-8 when the part says so.
std::u16string DecodeText(const std::u16string& partText, const std::u16string& units) {
  // Without a UTF-8 charset the units pass unchanged, which suits Latin-1, whose byte values equal
  // the code points. With it, the units C3 A9 become two bytes and then the single letter é.
  if (FindNoCase(partText, u"charset=utf-8", 0) == std::u16string::npos &&
      FindNoCase(partText, u"charset=\"utf-8\"", 0) == std::u16string::npos)
    return units;
  std::string bytes;
  bytes.reserve(units.size());
  for (char16_t c : units) bytes.push_back(static_cast<char>(c & 0xFF));
  return Utf8ToUtf16Lenient(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// An encoded word of our own names decoded back; other text unchanged.
std::u16string DecodeName(const std::u16string& name) {
  // The prefix has 10 units and the ending 2, so in anything shorter than 12, such as =?UTF-8?B?=,
  // the two would overlap.
  if (name.rfind(u"=?UTF-8?B?", 0) != 0 || name.size() < 12 || name.compare(name.size() - 2, 2, u"?=") != 0)
    return name;
  std::string b64;
  // In =?UTF-8?B?w6k=?= the loop takes w6k=, which gives the bytes C3 A9 and so the name é. Base64
  // that cannot be decoded leaves the name as it came.
  for (size_t i = 10; i + 2 < name.size(); ++i) b64.push_back(static_cast<char>(name[i]));
  MRef<IArray> raw(MakeArrayFromBase64(reinterpret_cast<const uint8_t*>(b64.data()), uint32_t(b64.size())));
  if (!raw) return name;
  return Utf8ToUtf16Lenient(static_cast<const uint8_t*>(raw->ArData()), raw->ArByteCount());
}

// A file name in a part's header: Latin-1 as it stands, other names as one
// encoded word (a quoted parameter is not folded).
std::u16string PartName(const std::u16string& name) {
  return MailIsLatin1(name) ? name : MailEncodeWord(name);
}

// Every write gets a boundary of its own, also two in the same clock tick.
std::atomic<int64_t> g_lastBoundary{0};
int64_t NextBoundaryTime() {
  int64_t t = g_clock(), last = g_lastBoundary.load();
  for (;;) {
    // After 500, a clock reading of 500 gives 501 and one of 700 gives 700, so the numbers rise
    // even when the clock stands still or goes back. A failed exchange loads the current value
    // into last, and use is worked out again from it.
    int64_t use = t > last ? t : last + 1;
    if (g_lastBoundary.compare_exchange_weak(last, use)) return use;
  }
}

}  // namespace

// Null puts the system clock back, so a test can undo its change.
void CEMail::SetClockForTests(int64_t (*clock)()) { g_clock = clock ? clock : SystemClock; }

CEMail* CEMail::MakeComposed(const char16_t* subject, const char16_t* body) {
  auto* m = new CEMail();
  // The class makes these strings in its initializers. Giving up here when one is null lets the
  // other methods use them unchecked.
  if (!m->m_header || !m->m_subject || !m->m_body) {
    m->Release();
    return nullptr;
  }
  if (subject) m->m_subject->StrSet(subject);
  if (body) m->m_body->StrSet(body);
  return m;
}

CEMail* CEMail::MakeFetched(const uint8_t* data, size_t n) {
  auto* m = MakeComposed(nullptr, nullptr);
  if (!m) return nullptr;
  // The bytes as 8-bit text, one unit a byte.
  std::u16string text(data, data + n);

  size_t s = text.find(u"Subject:");
  if (s != std::u16string::npos) m->m_subject->StrSet(MailValueAfter(text, s + 8).c_str());

  // The blank line stays with the header. Without one the whole text is the body and the header is
  // empty, so no boundary is looked for.
  size_t hdrEnd = text.find(u"\r\n\r\n");
  std::u16string header, body;
  if (hdrEnd == std::u16string::npos) {
    body = text;
  } else {
    header = text.substr(0, hdrEnd + 4);
    body = text.substr(hdrEnd + 4);
  }
  m->m_header->StrSetN(header.c_str(), static_cast<uint32_t>(header.size()));
  m->m_body->StrSetN(body.c_str(), static_cast<uint32_t>(body.size()));

  size_t ct = header.find(u"Content-Type:");
  size_t mm = ct == std::u16string::npos ? ct : header.find(u"multipart/mixed", ct);
  size_t bd = mm == std::u16string::npos ? mm : header.find(u"boundary=", mm);
  std::u16string boundary;
  size_t end = 0;
  // Without a quoted, non-empty boundary m_positions stays empty and the message has no parts. An
  // empty one would make the delimiter "--" and match dashes all over the body.
  if (bd != std::u16string::npos && QuotedAt(header, bd + 9, &boundary, &end) && !boundary.empty()) {
    const std::u16string delim = u"--" + boundary;
    // The closing line "--boundary--" matches too, and it is needed: it marks where the last part
    // ends.
    for (size_t at = body.find(delim); at != std::u16string::npos; at = body.find(delim, at + delim.size()))
      m->m_positions.push_back(static_cast<uint32_t>(at));
  }
  return m;
}

void* CEMail::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_NetMailHeaders:
      // This hands out the message's own header object, while the header values, subject and body
      // are answered as newly made strings.
      return m_header.get();
    case MSG_NetMailFrom:
      return OnHeaderValue(u"From:");
    case MSG_NetMailTo:
      return OnHeaderValue(u"To:");
    case MSG_NetMailCc:
      return OnHeaderValue(u"CC:");
    case MSG_NetMailReplyTo:
      return OnHeaderValue(u"Reply-To:");
    case MSG_NetMailSubject:
      return MakeStr(m_subject.get());
    case MSG_NetMailBody:
      return MakeStr(m_body.get());
    case MSG_NetMailPart:
      return OnPart(static_cast<uint32_t>(mp));
    case MSG_NetMailPartCount:
      // Parts lie between boundaries, so three boundaries mean two parts, and none or one means no
      // complete part.
      return RtnU32(m_positions.size() > 1 ? static_cast<uint32_t>(m_positions.size() - 1) : 0);
    case MSG_NetMailSetSubject:
      m_subject->StrSet(MPARMPTR(const char16_t*) ? MPARMPTR(const char16_t*) : u"");
      return nullptr;
    case MSG_NetMailSetBody:
      m_body->StrSet(MPARMPTR(const char16_t*) ? MPARMPTR(const char16_t*) : u"");
      return nullptr;
    case MSG_NetMailAttach:
      return RtnU32(OnAttach(MPARMPTR(const MSGS_NetMailAttach*)));
    case MSG_NetMailWrite:
      return RtnU32(OnWrite(MPARMPTR(const MSGS_NetMailWrite*)));
  }
  return nullptr;
}

IStr* CEMail::OnHeaderValue(const char16_t* key) {
  std::u16string text = MailText(m_header.get());
  size_t at = text.find(key);
  std::u16string v = at == std::u16string::npos
                         ? std::u16string()
                         : MailValueAfter(text, at + std::char_traits<char16_t>::length(key));
  return MakeStr(v.c_str());
}

IData* CEMail::OnPart(uint32_t n) {
  // The sum is made in 64 bits because 0xFFFFFFFF + 1 would wrap to 0 in 32 bits and pass the
  // test.
  if (uint64_t(n) + 1 >= m_positions.size()) return nullptr;
  const std::u16string body = MailText(m_body.get());
  const size_t from = m_positions[n], to = m_positions[n + 1];
  // The positions belong to the body as fetched, and MSG_NetMailSetBody does not renew them. A
  // body that has become shorter must be caught here, before substr is used on it.
  if (to > body.size() || from >= to) return nullptr;
  size_t lf = body.find(u'\n', from);
  if (lf == std::u16string::npos || lf >= to) return nullptr;
  const std::u16string part = body.substr(lf + 1, to - lf - 1);

  size_t ct = part.find(u"Content-Type:");
  if (ct == std::u16string::npos) return nullptr;
  const std::u16string type = MailValueAfter(part, ct + 13);
  enum { kText, kImage, kBytes } kind = kBytes;
  if (type.rfind(u"text/", 0) == 0) {
    kind = kText;
  } else {
    // These are prefix tests, so parameters after the type do no harm. A type not listed, such as
    // image/gif, is delivered as bytes.
    for (const char16_t* t : {u"image/png", u"image/jpg", u"image/jpeg", u"image/tiff"})
      if (type.rfind(t, 0) == 0) kind = kImage;
  }

  size_t te = part.find(u"Content-Transfer-Encoding:");
  if (te == std::u16string::npos) return nullptr;
  const bool base64 = FindNoCase(MailValueAfter(part, te + 26), u"base64", 0) == 0;

  std::u16string name;
  size_t after = 0;
  size_t fn = part.find(u"filename=");
  // The steps of 9 and 5 units go past the keys. name= is looked for second because it also
  // matches inside filename=. A part with neither gets an empty name, but one whose name is not
  // quoted is refused.
  size_t nm = fn != std::u16string::npos ? fn + 9 : part.find(u"name=");
  if (fn == std::u16string::npos && nm != std::u16string::npos) nm += 5;
  if (nm != std::u16string::npos && !QuotedAt(part, nm, &name, &after)) return nullptr;
  name = DecodeName(name);

  size_t blank = part.find(u"\r\n\r\n", after);
  std::u16string content = blank == std::u16string::npos ? std::u16string() : part.substr(blank + 4);

  MRef<IArray> bytes;
  if (base64) {
    std::string b64(content.begin(), content.end());
    bytes.reset(MakeArrayFromBase64(reinterpret_cast<const uint8_t*>(b64.data()), uint32_t(b64.size())));
    if (!bytes) return nullptr;
  }

  MRef<IData> d;
  if (kind == kText) {
    std::u16string units = content;
    // Decoded Base64 is put back into one unit a byte, the form of content that was never encoded,
    // so DecodeText can treat both alike.
    if (bytes) {
      const auto* p = static_cast<const uint8_t*>(bytes->ArData());
      units.assign(p, p + bytes->ArByteCount());
    }
    std::u16string text = DecodeText(part, units);
    d.reset(MakeStrData(text.c_str()));
  } else {
    if (!bytes) {
      // Bytes carried as they stand: the 8-bit units are the bytes.
      std::string raw(content.begin(), content.end());
      bytes.reset(MakeArray(256));
      if (!bytes || (!raw.empty() && !bytes->ArAppend(raw.data(), static_cast<uint32_t>(raw.size()))))
        return nullptr;
    }
    if (kind == kImage) {
      IImage* img = MakeImage(name.c_str(), bytes->ArData(), bytes->ArByteCount());
      if (!img) return nullptr;
      d.reset(MakeImgData(img));
    } else {
      d.reset(MakeAryData(bytes.detach()));
    }
  }
  if (!d) return nullptr;
  d->DataSetName(name.c_str());
  // The reference passes to the caller; d.get() would hand out an object that d releases on the
  // way out.
  return d.detach();
}

uint32_t CEMail::OnAttach(const MSGS_NetMailAttach* r) {
  if (!r || !r->content) return 0;
  const std::u16string name = r->name ? std::u16string(r->name) : std::u16string();
  if (!NameSafe(name)) return 0;
  IMObject* c = r->content;
  // The object is asked what it is, and each cast rests on its yes. m_parts grows when a part text
  // is complete, so a refused attachment leaves the message as it was.
  if (c->Msg(MSG_StrIsStr, 0)) return AttachText(static_cast<IStr*>(c), name) ? 1 : 0;
  if (c->Msg(MSG_ArIsArray, 0)) return AttachBytes(static_cast<IArray*>(c), name) ? 1 : 0;
  if (c->Msg(MSG_ImgIsImage, 0)) return AttachImage(static_cast<IImage*>(c), name) ? 1 : 0;
  return 0;
}

bool CEMail::AttachText(IStr* text, const std::u16string& name) {
  std::u16string body = MailText(text);
  const bool latin1 = MailIsLatin1(body);
  std::u16string p = latin1 ? kPlainType : kUtf8Type;
  if (!name.empty()) p += u"; name=\"" + PartName(name) + u"\"";
  p += latin1 ? u"\r\nContent-Transfer-Encoding: 7bit" : u"\r\nContent-Transfer-Encoding: 8bit";
  p += u"\r\nContent-Disposition: inline";
  if (!name.empty()) p += u"; filename=\"" + PartName(name) + u"\"";
  // The mail job sends each unit as one byte and anything above 255 as a question mark, so text
  // outside Latin-1 must be in 8-bit units before it is stored.
  p += u"\r\n\r\n" + (latin1 ? body : MailUtf8Units(body)) + u"\r\n";
  MRef<IStr> s(MakeStr(p.c_str()));
  if (!s) return false;
  m_parts.push_back(std::move(s));
  return true;
}

bool CEMail::AttachImage(IImage* image, const std::u16string& name) {
  // The name decides the image format, so a name of no known type is refused before anything is
  // encoded.
  IMGFILETYPE kind = GetImageFileType(name.c_str());
  if (kind == IMGFILETYPE_UNKNOWN) return false;
  void* mem = nullptr;
  uint32_t n = SaveImgToMem(image, kind, &mem);
  if (!n || !mem) {
    std::free(mem);
    return false;
  }
  std::u16string b64 = Base64Text(static_cast<const uint8_t*>(mem), n);
  std::free(mem);
  size_t dot = name.rfind(u'.');
  // The text after the last dot becomes the subtype: photo.old.png gives image/png.
  std::u16string ext = dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
  std::u16string p = u"Content-Type: image/" + ext + u"; name=\"" + PartName(name) +
                     u"\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: inline; filename=\"" +
                     PartName(name) + u"\"\r\n\r\n" + b64 + u"\r\n";
  MRef<IStr> s(MakeStr(p.c_str()));
  if (!s) return false;
  m_parts.push_back(std::move(s));
  return true;
}

bool CEMail::AttachBytes(IArray* bytes, const std::u16string& name) {
  std::u16string b64 = Base64Text(static_cast<const uint8_t*>(bytes->ArData()), bytes->ArByteCount());
  std::u16string p =
      u"Content-Type: application/octet-stream; name=\"" + PartName(name) +
      u"\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" +
      PartName(name) + u"\"\r\n\r\n" + b64 + u"\r\n";
  MRef<IStr> s(MakeStr(p.c_str()));
  if (!s) return false;
  m_parts.push_back(std::move(s));
  return true;
}

uint32_t CEMail::OnWrite(const MSGS_NetMailWrite* r) {
  if (!r || !r->out) return kMailRefused;
  const std::u16string subject = MailText(m_subject.get()), to = MailText(r->to), cc = MailText(r->cc);
  // A line break in one of these would start a header field of its own.
  if (!MailFieldSafe(subject) || !MailFieldSafe(to) || !MailFieldSafe(cc)) return kMailRefused;
  const std::u16string toField = MailEncodeAddress(to);
  // A null cc means no CC line at all; one that is given must yield an address, or the write is
  // refused.
  const std::u16string ccField = r->cc ? MailEncodeAddress(cc) : std::u16string();
  if (toField.empty() || (r->cc && ccField.empty())) return kMailRefused;

  std::u16string body = MailText(m_body.get());
  const bool latin1 = MailIsLatin1(body);
  if (!latin1) body = MailUtf8Units(body);
  const std::u16string bodyHeaders =
      std::u16string(latin1 ? kPlainType : kUtf8Type) +
      (latin1 ? u"\r\nContent-Transfer-Encoding: 7bit\r\n" : u"\r\nContent-Transfer-Encoding: 8bit\r\n");

  // There is no From line here: the mail job puts it in front of this text.
  std::u16string t =
      u"MIME-Version: 1.0\r\nSubject: " + MailEncodeText(subject) + u"\r\nTo: " + toField + u"\r\n";
  if (r->cc) t += u"CC: " + ccField + u"\r\n";
  if (m_parts.empty()) {
    t += bodyHeaders + u"\r\n" + body;
  } else {
    // For the number 5 the boundary is twelve dashes and 5. Its lines in the text put two more
    // dashes in front, and the last one also two behind.
    const std::u16string b = u"------------" + WidenBytes(std::to_string(NextBoundaryTime()));
    t += u"Content-Type: multipart/mixed; boundary=\"" + b +
         u"\"\r\n\r\nThis is a multi-part message in MIME format.\r\n--" + b + u"\r\n" + bodyHeaders +
         u"\r\n" + body + u"\r\n\r\n";
    // A stored part has its own headers and ends in CR LF, so the next boundary starts a new line.
    // The parts are kept, so the message can be written again.
    for (const MRef<IStr>& part : m_parts) t += u"--" + b + u"\r\n" + MailText(part.get());
    t += u"--" + b + u"--";
  }
  // The line with a single dot ends the mail for SMTP. MailDotStuff takes it off, doubles the
  // other leading dots and puts it back.
  t += u"\r\n.\r\n";
  return r->out->StrAppendN(t.c_str(), static_cast<uint32_t>(t.size())) ? kMailWritten : kMailRefused;
}
