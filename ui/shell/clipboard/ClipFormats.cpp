/*
 * Translates clipboard and drag data between Windows-style format numbers and the platform's MIME
 * types, in both directions, from one table. A read finds the format's row by number or registered
 * name, then tries the row's sources in order until one is offered and converts. A write uses the
 * same row to pick which MIME items to add. Formats without a row travel as raw bytes under their
 * own name in UTF-8. The name table is shared by the whole process behind a mutex; the conversions
 * themselves keep no state between calls.
 */
#include <algorithm>
#include <cstring>
#include <mutex>

#include "shell/clipboard/ClipFormatsImpl.h"
#include "tarnc/Ascii.h"
#include "tarnc/Utf.h"

namespace shell::clip {

namespace {

// How a MIME type's bytes become a format's data.
enum Conv : uint8_t {
  kNone,  // past a row's last source
  kRaw,
  kUtf8Wide,   // UTF-8 text to UTF-16 with a terminator
  kTextWide,   // UTF-8 or UTF-16 (by its byte-order mark or layout) to UTF-16
  kTextUtf8,   // the same to UTF-8 with a terminator
  kLatin1Nul,  // 8-bit text with a terminator
  kBmpDib,     // a BMP file to its device-independent form
  kUriPathW,   // the first local file of a URI list, UTF-16
  kUriPath8,   // the same, 8-bit
  kMozUrlW,    // the URL line of a text/x-moz-url (UTF-16: URL, LF, title)
  kUriUrlW,    // the first URI of a list, UTF-16
  kUriUrl8,    // the same, 8-bit
};

// How a format's data becomes clipboard items besides its own name.
enum Out : uint8_t {
  kOutName,  // the registered name as the type, the bytes as they are
  kOutWide,  // UTF-16 text
  kOutAnsi,  // 8-bit text
  kOutDib,   // a device-independent bitmap
  kOutPng,
  kOutUrlW,
  kOutUrl8,
  kOutFileW,
  kOutFile8,
  kOutCfHtml,  // the framework's HTML with its offset header
  kOutHtmlW,   // UTF-16 HTML
};

struct Source {
  const char* mime;  // null: the format's own name
  Conv conv;
};

struct FormatRow {
  const char16_t* name;  // null for the unnamed formats
  uint32_t number;       // the unnamed formats' numbers
  // In order of preference. Entries a row leaves out are zero-initialised, and zero is kNone,
  // which ends the loops over this array; kNone must therefore stay the first enumerator.
  Source reads[3];
  Out out;
};

// A null first source does two jobs: a read prefers data stored under the format's own name, which
// needs no translation, and AddItems also writes the raw bytes under that name. The text/html row
// has no such source because its own name is also the MIME type of the translated form.
constexpr FormatRow kClipFormatsRows[] = {
    {nullptr,
     CF_UNICODETEXT,
     {{"UTF8_STRING", kUtf8Wide}, {"text/plain;charset=utf-8", kUtf8Wide}, {"text/plain", kUtf8Wide}},
     kOutWide},
    {nullptr, CF_TEXT, {{"STRING", kLatin1Nul}}, kOutAnsi},
    {nullptr, CF_DIB, {{"image/bmp", kBmpDib}}, kOutDib},
    {u"UniformResourceLocatorW",
     0,
     {{nullptr, kRaw}, {"text/x-moz-url", kMozUrlW}, {"text/uri-list", kUriUrlW}},
     kOutUrlW},
    {u"UniformResourceLocator", 0, {{nullptr, kRaw}, {"text/uri-list", kUriUrl8}}, kOutUrl8},
    {u"FileNameW", 0, {{nullptr, kRaw}, {"text/uri-list", kUriPathW}}, kOutFileW},
    {u"FileName", 0, {{nullptr, kRaw}, {"text/uri-list", kUriPath8}}, kOutFile8},
    {u"HTML Format", 0, {{nullptr, kRaw}, {"text/html", kTextUtf8}}, kOutCfHtml},
    {u"text/html", 0, {{"text/html", kTextWide}}, kOutHtmlW},
    {u"PNG", 0, {{nullptr, kRaw}, {"image/png", kRaw}}, kOutPng},
};

// Windows refuses longer names; the table keeps the same limit.
constexpr size_t kMaxNameLength = 255;

// Names are only appended, so an index, and the number made from it, stays good for the life of
// the process.
struct NameTable {
  std::mutex lock;
  std::vector<std::u16string> names;  // number kFirstNamedFormat + index
};
NameTable& Names() {
  static NameTable table;
  return table;
}

// Both must end together: the final test refuses a name that is merely a prefix of the other.
bool SameName(const std::u16string& a, const char16_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return i == a.size() && !b[i];
}

// A number below kFirstNamedFormat can match only the unnamed rows, a higher one only the named
// rows, and then through its registered name. FormatName takes the table's lock, which is not
// recursive, so this must not be called with that lock held.
const FormatRow* RowOf(uint32_t format) {
  if (format < kFirstNamedFormat) {
    for (const FormatRow& row : kClipFormatsRows)
      if (!row.name && row.number == format) return &row;
    return nullptr;
  }
  const std::u16string name = FormatName(format);
  if (name.empty()) return nullptr;
  for (const FormatRow& row : kClipFormatsRows)
    if (row.name && SameName(name, row.name)) return &row;
  return nullptr;
}

bool HasType(const std::vector<std::string>& types, const std::string& type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// The size counts the terminator: "ab" gives (2 + 1) * 2 = 6 bytes, the last two zero. Empty text
// still gives the two zero bytes.
void PutWide(const std::u16string& text, std::vector<uint8_t>* out) {
  out->resize((text.size() + 1) * 2);
  if (!text.empty()) std::memcpy(out->data(), text.data(), text.size() * 2);
  (*out)[out->size() - 2] = 0;
  (*out)[out->size() - 1] = 0;
}

void PutBytes(const std::string& text, std::vector<uint8_t>* out) {
  out->assign(text.begin(), text.end());
  out->push_back(0);
}

size_t Strnlen(const uint8_t* p, size_t n) {
  // An empty vector's data() may be null, and memchr must not get a null pointer even for a length
  // of zero.
  if (!n) return 0;
  const void* z = std::memchr(p, 0, n);
  return z ? static_cast<size_t>(static_cast<const uint8_t*>(z) - p) : n;
}

// UTF-16 units up to the first zero unit; an odd last byte is no unit.
std::u16string WideOf(const uint8_t* p, size_t n) {
  std::u16string s;
  for (size_t i = 0; i + 1 < n; i += 2) {
    const char16_t c = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

// Text that may be UTF-16 (with or without its mark) or UTF-8.
std::u16string DecodeText(const uint8_t* p, size_t n) {
  // The marks are tested first because they are certain; the layout test further down is a guess
  // from two bytes.
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return WideOf(p + 2, n - 2);
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    std::u16string s;
    for (size_t i = 2; i + 1 < n; i += 2) {
      const char16_t c = static_cast<char16_t>((p[i] << 8) | p[i + 1]);
      if (!c) break;
      s.push_back(c);
    }
    return s;
  }
  // A zero second byte after a nonzero first one is how UTF-16 with the low byte first looks when
  // it starts with a Latin letter: "h" is 68 00. One-letter UTF-8 text with its terminator has the
  // same two bytes, and WideOf reads the same letter from them.
  if (n >= 2 && p[0] != 0 && p[1] == 0) return WideOf(p, n);
  return Utf8ToUtf16Lenient(p, Strnlen(p, n));
}

// The lines of a URI list without comments and line ends.
std::vector<std::string> UriLines(const uint8_t* p, size_t n) {
  std::vector<std::string> lines;
  const std::string text(reinterpret_cast<const char*>(p), Strnlen(p, n));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its line feed; it then runs to the end of the text, and start moves
    // past the end and stops the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && line[0] != '#') lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The 14-byte file header's offset of the pixels, 0 when the block is no
// bitmap this reader takes.
uint32_t DibPixelOffset(const uint8_t* p, size_t n) {
  auto u16 = [p](size_t off) { return static_cast<uint32_t>(p[off] | (p[off + 1] << 8)); };
  auto u32 = [p](size_t off) {
    return static_cast<uint32_t>(p[off] | (p[off + 1] << 8) | (p[off + 2] << 16)) |
           (uint32_t(p[off + 3]) << 24);
  };
  // Twelve bytes are the smallest header, and the check of headerSize against n keeps the field
  // reads below inside the block.
  if (n < 12) return 0;
  const uint32_t headerSize = u32(0);
  if (headerSize < 12 || headerSize > n) return 0;
  // 64 bits wide because the colour count comes from the data: a 32-bit count times four would
  // overflow 32 bits and could slip past the size check.
  uint64_t colours = 0, entry = 4, masks = 0;
  // The 12-byte header has 16-bit fields and three-byte palette entries; the later ones use four
  // bytes for each entry.
  if (headerSize == 12) {
    const uint32_t bits = u16(10);
    colours = bits <= 8 ? (1u << bits) : 0;
    entry = 3;
  } else {
    if (headerSize < 36) return 0;
    const uint32_t bits = u16(14), compression = u32(16), used = u32(32);
    // A stated count wins; zero means the full palette for up to 8 bits a pixel and none above
    // that.
    colours = used ? used : (bits <= 8 ? (1u << bits) : 0);
    // Only with the 40-byte header do the colour masks follow as separate data, three or four of 4
    // bytes each; they lie between header and pixels and must be counted.
    if (headerSize == 40 && (compression == 3 || compression == 6)) masks = compression == 3 ? 12 : 16;
  }
  // For a 40-byte header with 8 bits and no stated count this is 14 + 40 + 256 * 4 = 1078; with 24
  // bits, uncompressed, it is 54. Subtracting 14 again compares against n, which does not include
  // the file header.
  const uint64_t offset = 14 + uint64_t(headerSize) + masks + colours * entry;
  if (offset - 14 > n) return 0;
  return static_cast<uint32_t>(offset);
}

// Turns one source's bytes into the format's layout. False means the bytes don't fit the
// conversion, and ReadFormat then goes on to the row's next source.
bool ClipFormatsConvert(Conv conv, const std::vector<uint8_t>& raw, std::vector<uint8_t>* out) {
  const uint8_t* p = raw.data();
  const size_t n = raw.size();
  switch (conv) {
    case kNone:
      return false;
    case kRaw:
      *out = raw;
      return true;
    case kUtf8Wide:
      PutWide(Utf8ToUtf16Lenient(p, Strnlen(p, n)), out);
      return true;
    case kTextWide:
      PutWide(DecodeText(p, n), out);
      return true;
    case kTextUtf8: {
      const std::u16string text = DecodeText(p, n);
      PutBytes(ToUtf8(text.data(), text.size()), out);
      return true;
    }
    case kLatin1Nul:
      out->assign(p, p + Strnlen(p, n));
      out->push_back(0);
      return true;
    case kBmpDib:
      // 14 bytes of file header plus the smallest bitmap header, 12 bytes. Only the file header is
      // cut off; the rest is already the device-independent form.
      if (n < 14 + 12 || p[0] != 'B' || p[1] != 'M' || !DibPixelOffset(p + 14, n - 14)) return false;
      out->assign(p + 14, p + n);
      return true;
    case kUriPathW:
    case kUriPath8:
      for (const std::string& line : UriLines(p, n)) {
        std::string path;
        // A list may mix web and file URIs, so lines that name no local file are passed over, not
        // treated as an error.
        if (!PathOfFileUri(line, &path)) continue;
        if (conv == kUriPath8) {
          PutBytes(path, out);
          return true;
        }
        // A name that is no UTF-8 has no UTF-16 form that names the same
        // file: the wide form is not given (the 8-bit one keeps its bytes).
        std::u16string wide;
        if (!FromUtf8(reinterpret_cast<const uint8_t*>(path.data()), path.size(), &wide)) continue;
        PutWide(wide, out);
        return true;
      }
      return false;
    case kMozUrlW: {
      std::u16string text = DecodeText(p, n);
      // Without a line feed find gives npos, the largest value, and min then keeps the whole text.
      text.resize(std::min(text.find(u'\n'), text.size()));
      if (!text.empty() && text.back() == u'\r') text.pop_back();
      if (text.empty()) return false;
      PutWide(text, out);
      return true;
    }
    case kUriUrlW:
    case kUriUrl8: {
      const std::vector<std::string> lines = UriLines(p, n);
      if (lines.empty()) return false;
      if (conv == kUriUrl8) {
        PutBytes(lines[0], out);
      } else {
        PutWide(Utf8ToUtf16Lenient(reinterpret_cast<const uint8_t*>(lines[0].data()), lines[0].size()), out);
      }
      return true;
    }
  }
  return false;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Units above 0xFF have no 8-bit form and become '?', so the result may be shorter than the text
// but never longer.
std::string Latin1Lossy(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) ++i;  // one '?' for a pair
    out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  }
  return out;
}

std::string Utf8OfLatin1(const std::string& text) {
  std::u16string wide(text.begin(), text.end());
  // The copy above may have sign-extended bytes from 0x80 up, so each unit is set again from the
  // unsigned value: 0xE9 must become U+00E9, not U+FFE9.
  for (size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<uint8_t>(text[i]);
  return ToUtf8(wide.data(), wide.size());
}

// The HTML that an offset header ("StartHTML:..." to "EndHTML:...") points
// at, or the whole text when the header is missing or points outside.
std::string HtmlOfCfHtml(const std::string& text) {
  // Finds the first place of the key and reads up to ten decimal digits after it; false when the
  // key or its digits are missing.
  auto number = [&text](const char* key, size_t* value) {
    const size_t at = text.find(key);
    if (at == std::string::npos) return false;
    size_t i = at + std::strlen(key), v = 0, digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 10; ++i, ++digits)
      v = v * 10 + static_cast<size_t>(text[i] - '0');
    *value = v;
    return digits > 0;
  };
  size_t start = 0, end = 0;
  // The offsets count bytes from the start of the whole text, header included, so they index text
  // directly.
  if (number("StartHTML:", &start) && number("EndHTML:", &end) && start < end && end <= text.size())
    return text.substr(start, end - start);
  return text;
}

// The first item of a type wins, so the order of calls decides: what AddItems puts in first is not
// replaced by a later, perhaps lossy, translation.
void ClipFormatsAdd(std::vector<wplat::IClipboard::Item>* items, std::string type,
                    std::vector<uint8_t> data) {
  for (const auto& item : *items)
    if (item.type == type) return;
  items->push_back({std::move(type), std::move(data)});
}

}  // namespace

// A known name gives its old number whatever its ASCII case, and the spelling first registered is
// kept. Search and append share one hold of the lock, so two threads can't give one name two
// numbers.
uint32_t RegisterFormatName(const std::u16string& name) {
  if (name.empty() || name.size() > kMaxNameLength) return 0;
  NameTable& t = Names();
  std::lock_guard<std::mutex> hold(t.lock);
  for (size_t i = 0; i < t.names.size(); ++i)
    if (SameName(t.names[i], name.c_str())) return kFirstNamedFormat + static_cast<uint32_t>(i);
  // The cap keeps numbers within 16 bits: the last index is 0x3FFE, giving 0xC000 + 0x3FFE =
  // 0xFFFE.
  if (t.names.size() >= 0x3FFF) return 0;
  t.names.push_back(name);
  return kFirstNamedFormat + static_cast<uint32_t>(t.names.size() - 1);
}

// Gives a copy, since another thread's registration may move the stored strings once the lock is
// released.
std::u16string FormatName(uint32_t format) {
  if (format < kFirstNamedFormat) return {};
  NameTable& t = Names();
  std::lock_guard<std::mutex> hold(t.lock);
  const size_t i = format - kFirstNamedFormat;
  return i < t.names.size() ? t.names[i] : std::u16string();
}

std::string ToUtf8(const char16_t* text, size_t n) {
  // Three bytes for each unit is the worst case; a surrogate pair needs four for its two units.
  // The string is then cut to where dst stopped.
  std::string out(n * 3, '\0');
  const char16_t* src = text;
  uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
  Utf16ToUtf8(&src, text + n, &dst, dst + out.size());
  out.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

bool FromUtf8(const uint8_t* data, size_t n, std::u16string* out) {
  // No UTF-8 sequence gives more UTF-16 units than it has bytes, so n units are enough.
  out->assign(n, u'\0');
  const uint8_t* src = data;
  char16_t* dst = out->data();
  if (Utf8ToUtf16(&src, data + n, &dst, out->data() + out->size()) != UTF_OK) {
    out->clear();
    return false;
  }
  out->resize(static_cast<size_t>(dst - out->data()));
  return true;
}

std::string FileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    if (IsAsciiLetter(c) || (c >= '0' && c <= '9') || std::strchr("/-._~", c)) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

bool PathOfFileUri(const std::string& uri, std::string* path) {
  if (uri.size() < 5) return false;
  for (size_t i = 0; i < 5; ++i)
    if (AsciiLower(uri[i]) != "file:"[i]) return false;
  std::string rest = uri.substr(5);
  if (rest.compare(0, 2, "//") == 0) {
    const size_t slash = rest.find('/', 2);
    if (slash == std::string::npos) return false;
    std::string host = rest.substr(2, slash - 2);
    for (char& c : host) c = AsciiLower(c);
    if (!host.empty() && host != "localhost") return false;
    rest.erase(0, slash);
  }
  auto hex = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  std::string decoded;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      decoded.push_back(rest[i]);
      continue;
    }
    const int hi = i + 2 < rest.size() ? hex(rest[i + 1]) : -1;
    const int lo = i + 2 < rest.size() ? hex(rest[i + 2]) : -1;
    // Refuses a cut-off or non-hex escape, and also %00, since a zero byte would end the path
    // early wherever it is used as a C string.
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    decoded.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  if (decoded.empty() || decoded[0] != '/') return false;
  *path = std::move(decoded);
  return true;
}

// Looks at the type names only, so a later ReadFormat can still fail when the bytes don't convert.
bool CanReadFormat(const std::vector<std::string>& types, uint32_t format) {
  const FormatRow* row = RowOf(format);
  const std::u16string name = FormatName(format);
  if (!row) return !name.empty() && HasType(types, ToUtf8(name.data(), name.size()));
  for (const Source& s : row->reads) {
    if (s.conv == kNone) break;
    if (s.mime && HasType(types, s.mime)) return true;
    if (!s.mime && s.conv == kRaw && !name.empty() && HasType(types, ToUtf8(name.data(), name.size())))
      return true;
  }
  return false;
}

bool ReadFormat(wplat::IDataOffer* offer, const std::vector<std::string>& types, uint32_t format,
                std::vector<uint8_t>* out) {
  out->clear();
  if (!offer) return false;
  const FormatRow* row = RowOf(format);
  const std::u16string name = FormatName(format);
  const std::string own = ToUtf8(name.data(), name.size());
  std::vector<uint8_t> raw;
  if (!row) return !own.empty() && HasType(types, own) && offer->GetItem(own, out);
  for (const Source& s : row->reads) {
    if (s.conv == kNone) break;
    const std::string type = s.mime ? std::string(s.mime) : own;
    // A source that is offered but can't be fetched is skipped like a missing one, so a later
    // source still gets its turn.
    if (type.empty() || !HasType(types, type) || !offer->GetItem(type, &raw)) continue;
    if (ClipFormatsConvert(s.conv, raw, out)) return true;
    out->clear();
  }
  return false;
}

void AddItems(uint32_t format, const uint8_t* data, size_t size,
              std::vector<wplat::IClipboard::Item>* items) {
  const FormatRow* row = RowOf(format);
  const std::u16string name = FormatName(format);
  const std::string own = ToUtf8(name.data(), name.size());
  const std::vector<uint8_t> bytes(data, data + size);
  // For text/html the raw UTF-16 bytes must not go in here: they would take the type's place, and
  // the UTF-8 form made below would then be dropped as a duplicate.
  if (!own.empty() && (!row || row->reads[0].mime == nullptr)) ClipFormatsAdd(items, own, bytes);
  if (!row) return;
  // Both readings of the same bytes are made up front, each ending at its first zero; the row's
  // output kind decides which one is used.
  const std::string ansi(reinterpret_cast<const char*>(data), Strnlen(data, size));
  const std::u16string wide = WideOf(data, size);
  switch (row->out) {
    case kOutName:
      break;
    case kOutWide: {
      const std::vector<uint8_t> utf8 = Bytes(ToUtf8(wide.data(), wide.size()));
      ClipFormatsAdd(items, "UTF8_STRING", utf8);
      ClipFormatsAdd(items, "text/plain;charset=utf-8", utf8);
      ClipFormatsAdd(items, "STRING", Bytes(Latin1Lossy(wide)));
      break;
    }
    case kOutAnsi: {
      const std::vector<uint8_t> utf8 = Bytes(Utf8OfLatin1(ansi));
      ClipFormatsAdd(items, "STRING", Bytes(ansi));
      ClipFormatsAdd(items, "UTF8_STRING", utf8);
      ClipFormatsAdd(items, "text/plain;charset=utf-8", utf8);
      break;
    }
    case kOutDib:
      // The reverse of kBmpDib: puts back a 14-byte file header of "BM", the file size, four zero
      // bytes and the pixel offset, numbers with the low byte first. A block whose offset can't be
      // worked out adds no item.
      if (const uint32_t offset = DibPixelOffset(data, size)) {
        const uint32_t fileSize = static_cast<uint32_t>(std::min<size_t>(size + 14, 0xFFFFFFFFu));
        std::vector<uint8_t> bmp = {'B',
                                    'M',
                                    static_cast<uint8_t>(fileSize),
                                    static_cast<uint8_t>(fileSize >> 8),
                                    static_cast<uint8_t>(fileSize >> 16),
                                    static_cast<uint8_t>(fileSize >> 24),
                                    0,
                                    0,
                                    0,
                                    0,
                                    static_cast<uint8_t>(offset),
                                    static_cast<uint8_t>(offset >> 8),
                                    static_cast<uint8_t>(offset >> 16),
                                    static_cast<uint8_t>(offset >> 24)};
        bmp.insert(bmp.end(), data, data + size);
        ClipFormatsAdd(items, "image/bmp", std::move(bmp));
      }
      break;
    case kOutPng:
      ClipFormatsAdd(items, "image/png", bytes);
      break;
    case kOutUrlW: {
      // The type wants a URL line and a title line; no title is known here, so the URL serves as
      // both.
      std::u16string moz = wide + u"\n" + wide;
      std::vector<uint8_t> mozBytes(moz.size() * 2);
      std::memcpy(mozBytes.data(), moz.data(), mozBytes.size());
      ClipFormatsAdd(items, "text/x-moz-url", std::move(mozBytes));
      ClipFormatsAdd(items, "text/uri-list", Bytes(ToUtf8(wide.data(), wide.size()) + "\r\n"));
      break;
    }
    case kOutUrl8:
      ClipFormatsAdd(items, "text/uri-list", Bytes(ansi + "\r\n"));
      break;
    case kOutFileW:
      ClipFormatsAdd(items, "text/uri-list", Bytes(FileUri(ToUtf8(wide.data(), wide.size())) + "\r\n"));
      break;
    case kOutFile8:
      // The path's bytes are escaped as they are, with no change of encoding, so a name that is
      // not UTF-8 survives the round trip through kUriPath8.
      ClipFormatsAdd(items, "text/uri-list", Bytes(FileUri(ansi) + "\r\n"));
      break;
    case kOutCfHtml:
      ClipFormatsAdd(items, "text/html", Bytes(HtmlOfCfHtml(ansi)));
      break;
    case kOutHtmlW:
      ClipFormatsAdd(items, "text/html", Bytes(ToUtf8(wide.data(), wide.size())));
      break;
  }
}

}  // namespace shell::clip
