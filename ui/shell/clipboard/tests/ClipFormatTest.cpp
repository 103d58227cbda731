// The translation between clipboard formats and MIME types, and the window
// manager's format table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MemClipboardImpl.h"
#include "shell/clipboard/ClipFormatsImpl.h"
#include "shell/clipboard/WMgrClipImpl.h"

namespace clip_format_test {

namespace {

using shell::clip::RegisterFormatName;
using Bytes = std::vector<uint8_t>;

// The bytes as they are, with no terminator, as MIME types carry them.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
// UTF-16 with the low byte first: u"a€" gives 61 00 AC 20 and then the terminator 00 00. Types
// that carry no terminator, such as text/x-moz-url, pass false.
Bytes W(const std::u16string& s, bool terminator = true) {
  Bytes out;
  for (char16_t c : s) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (terminator) out.insert(out.end(), {0, 0});
  return out;
}
// 8-bit data with the closing zero that CF_TEXT and the 8-bit names use.
Bytes Z(const std::string& s) {
  Bytes out = B(s);
  out.push_back(0);
  return out;
}

uint32_t Named(const char16_t* name) { return RegisterFormatName(name); }

// Puts the items on a clipboard of its own, so the cases cannot affect each other and the type
// list is the one a real offer would show.
bool Read(const std::vector<wplat::IClipboard::Item>& items, uint32_t format, Bytes* out) {
  wplat::MemClipboard offer;
  EXPECT_TRUE(offer.SetItems(items));
  return shell::clip::ReadFormat(&offer, offer.Types(), format, out);
}

// A small bitmap's device-independent form: a 40-byte header and one 24-bit
// pixel row padded to 4 bytes.
Bytes OnePixelDib() {
  // 40 header bytes plus one row: 3 bytes of pixel and 1 of padding. The fields are little-endian
  // and below 256, so setting the low byte is enough.
  Bytes dib(44, 0);
  dib[0] = 40;
  dib[4] = 1;   // width
  dib[8] = 1;   // height
  dib[12] = 1;  // planes
  // Bits per pixel.
  dib[14] = 24;
  dib[40] = 0x11, dib[41] = 0x22, dib[42] = 0x33;
  return dib;
}

TEST(ClipFormats, MimeTypesReadAsFormats) {
  // One offer read as one format. For a read that must fail, "want" stays empty.
  struct Case {
    const char* what;
    std::vector<wplat::IClipboard::Item> items;
    uint32_t format;
    bool ok;
    Bytes want;
  };
  // The 14-byte file header: the size 58 is 14 + 44, and the pixel offset 54 is 14 + 40. The DIB
  // appended below completes the file, and reading it must strip exactly these 14 bytes.
  Bytes bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
  const Bytes dib = OnePixelDib();
  bmp.insert(bmp.end(), dib.begin(), dib.end());
  // The URI list rows show that comments, web addresses and other hosts are passed over for a file
  // name, and that escapes are decoded: a%20b becomes "a b", while %00 and the cut %4 are refused.
  // Where a format is offered under its own name as well, that item is preferred to the list. The
  // cut bitmap keeps 20 bytes, the file header and 6 more, too few for a 40-byte DIB header.
  const Case cases[] = {
      {"UTF-8 text",
       {{"UTF8_STRING", B("Gr\xC3\xBC\xC3\x9F"
                          "e")}},
       CF_UNICODETEXT,
       true,
       W(u"Grüße")},
      {"charset type", {{"text/plain;charset=utf-8", B("a\xE2\x82\xAC")}}, CF_UNICODETEXT, true, W(u"a€")},
      {"bad UTF-8 shown, not refused",
       {{"UTF8_STRING", B("a\xFF"
                          "b")}},
       CF_UNICODETEXT,
       true,
       W(u"a\uFFFDb")},
      {"stops at a zero byte", {{"UTF8_STRING", Bytes{'a', 0, 'b'}}}, CF_UNICODETEXT, true, W(u"a")},
      {"Latin-1 text", {{"STRING", B("caf\xE9")}}, CF_TEXT, true, Z("caf\xE9")},
      {"no 8-bit text in UTF-8 only", {{"UTF8_STRING", B("x")}}, CF_TEXT, false, {}},
      {"first local file of a list",
       {{"text/uri-list", B("# from a file manager\r\nhttp://a/\r\nfile:///tmp/a%20b.txt\r\nfile:///c\r\n")}},
       Named(u"FileNameW"),
       true,
       W(u"/tmp/a b.txt")},
      {"localhost is local",
       {{"text/uri-list", B("file://localhost/x/y\n")}},
       Named(u"FileNameW"),
       true,
       W(u"/x/y")},
      {"other hosts are not local",
       {{"text/uri-list", B("file://far/x\r\n")}},
       Named(u"FileNameW"),
       false,
       {}},
      {"an escaped zero is refused",
       {{"text/uri-list", B("file:///a%00b\r\n")}},
       Named(u"FileNameW"),
       false,
       {}},
      {"a cut escape is refused", {{"text/uri-list", B("file:///a%4\r\n")}}, Named(u"FileNameW"), false, {}},
      {"8-bit file name", {{"text/uri-list", B("file:///t/x\r\n")}}, Named(u"FileName"), true, Z("/t/x")},
      {"own name wins",
       {{"FileNameW", W(u"/own")}, {"text/uri-list", B("file:///list\r\n")}},
       Named(u"FileNameW"),
       true,
       W(u"/own")},
      {"URL line of a moz URL",
       {{"text/x-moz-url", W(u"http://a/b\nA title", false)}},
       Named(u"UniformResourceLocatorW"),
       true,
       W(u"http://a/b")},
      {"URL of a URI list",
       {{"text/uri-list", B("https://x/\r\n")}},
       Named(u"UniformResourceLocator"),
       true,
       Z("https://x/")},
      {"an empty list gives no URL",
       {{"text/uri-list", B("# nothing\r\n")}},
       Named(u"UniformResourceLocatorW"),
       false,
       {}},
      {"bitmap file to its DIB", {{"image/bmp", bmp}}, CF_DIB, true, dib},
      {"a cut bitmap is refused", {{"image/bmp", Bytes(bmp.begin(), bmp.begin() + 20)}}, CF_DIB, false, {}},
      {"not a bitmap", {{"image/bmp", Bytes(60, 'x')}}, CF_DIB, false, {}},
      {"UTF-16 HTML with its mark",
       {{"text/html", Bytes{0xFF, 0xFE, '<', 0, 'b', 0, '>', 0}}},
       Named(u"text/html"),
       true,
       W(u"<b>")},
      {"UTF-16 HTML without a mark",
       {{"text/html", W(u"<i>é", false)}},
       Named(u"text/html"),
       true,
       W(u"<i>é")},
      {"UTF-8 HTML to the HTML format",
       {{"text/html", B("<p>\xC3\xA9")}},
       Named(u"HTML Format"),
       true,
       Z("<p>\xC3\xA9")},
      {"PNG by MIME type", {{"image/png", B("\x89PNG")}}, Named(u"PNG"), true, B("\x89PNG")},
      {"a registered name is its type",
       {{"application/x-velmora", B("raw")}},
       Named(u"application/x-velmora"),
       true,
       B("raw")},
      {"nothing of the kind", {{"image/png", B("x")}}, CF_UNICODETEXT, false, {}},
  };
  for (const Case& c : cases) {
    Bytes got;
    EXPECT_EQ(Read(c.items, c.format, &got), c.ok) << c.what;
    // Checked for failed reads too: they must leave the output empty.
    EXPECT_EQ(got, c.want) << c.what;
    std::vector<std::string> types;
    for (const auto& item : c.items) types.push_back(item.type);
    // CanReadFormat sees the type names and not the data, so it may say yes where the read fails,
    // as with a list naming another host. Only the other direction is checked: what was read must
    // have been announced.
    if (c.ok) {
      EXPECT_TRUE(shell::clip::CanReadFormat(types, c.format)) << c.what;
    }
  }
}

TEST(ClipFormats, FormatsWrittenAsMimeTypes) {
  using Items = std::vector<std::pair<std::string, Bytes>>;
  // The offsets count bytes from the start of the text. The three header lines take 13, 22 and 20
  // bytes, so the fragment starts at 55; its 11 bytes end at 66.
  const std::string html = "Version:0.9\r\nStartHTML:0000000055\r\nEndHTML:0000000066\r\n<b>bold</b>";
  struct Case {
    const char* what;
    uint32_t format;
    Bytes data;
    Items want;
  };
  // Latin-1 has ñ as F1 but no €, which turns into "?"; a surrogate pair gives one "?" and not
  // two. In a URI the space becomes %20 and # becomes %23. The moz type repeats the URL as its
  // title. An EndHTML of 900 lies past the end of the text, so the text/html item gets the whole
  // of it. The DIB rows leave "want" empty because the loop checks them separately.
  const Case cases[] = {
      {"text in three encodings",
       CF_UNICODETEXT,
       W(u"añ€"),
       {{"UTF8_STRING", B("a\xC3\xB1\xE2\x82\xAC")},
        {"text/plain;charset=utf-8", B("a\xC3\xB1\xE2\x82\xAC")},
        {"STRING", B("a\xF1?")}}},
      {"a pair is one unknown character",
       CF_UNICODETEXT,
       W(u"x\U0001F600"),
       {{"UTF8_STRING", B("x\xF0\x9F\x98\x80")},
        {"text/plain;charset=utf-8", B("x\xF0\x9F\x98\x80")},
        {"STRING", B("x?")}}},
      {"a file name and its URI",
       Named(u"FileNameW"),
       W(u"/tmp/a b#1"),
       {{"FileNameW", W(u"/tmp/a b#1")}, {"text/uri-list", B("file:///tmp/a%20b%231\r\n")}}},
      {"a URL three ways",
       Named(u"UniformResourceLocatorW"),
       W(u"http://a/"),
       {{"UniformResourceLocatorW", W(u"http://a/")},
        {"text/x-moz-url", W(u"http://a/\nhttp://a/", false)},
        {"text/uri-list", B("http://a/\r\n")}}},
      {"the HTML format's fragment",
       Named(u"HTML Format"),
       Z(html),
       {{"HTML Format", Z(html)}, {"text/html", B(html.substr(55, 11))}}},
      {"offsets outside give the whole text",
       Named(u"HTML Format"),
       Z("StartHTML:5\r\nEndHTML:900\r\n<i>"),
       {{"HTML Format", Z("StartHTML:5\r\nEndHTML:900\r\n<i>")},
        {"text/html", B("StartHTML:5\r\nEndHTML:900\r\n<i>")}}},
      {"a DIB gets its file header", CF_DIB, OnePixelDib(), {}},
      {"a bad DIB gives no bitmap", CF_DIB, Bytes(8, 1), {}},
  };
  for (const Case& c : cases) {
    std::vector<wplat::IClipboard::Item> items;
    shell::clip::AddItems(c.format, c.data.data(), c.data.size(), &items);
    if (c.format == CF_DIB) {
      // 8 bytes cannot hold the 40-byte header, so no item may be added.
      if (c.data.size() < 40) {
        EXPECT_TRUE(items.empty()) << c.what;
        continue;
      }
      ASSERT_EQ(items.size(), 1u) << c.what;
      EXPECT_EQ(items[0].type, "image/bmp");
      // The file header adds 14 bytes: 44 become 58.
      ASSERT_EQ(items[0].data.size(), c.data.size() + 14);
      // Byte 10 is the low byte of the pixel offset, 14 + 40.
      EXPECT_EQ(items[0].data[10], 54) << "pixels right after the 40-byte header";
      continue;
    }
    Items got;
    for (const auto& item : items) got.emplace_back(item.type, item.data);
    // Compares the order as well as the content: the items must come out in the order listed.
    EXPECT_EQ(got, c.want) << c.what;
  }
}

// What one side writes, the other reads back the same.
TEST(ClipFormats, WrittenFormatsReadBack) {
  const std::string html = "Version:0.9\r\nStartHTML:0000000055\r\nEndHTML:0000000066\r\n<b>bold</b>";
  struct Case {
    uint32_t format;
    Bytes data;
  };
  // The data is in the form a read produces, with a terminator for text, names and URLs and none
  // for PNG or private bytes; otherwise the comparison would fail on the ending alone.
  const Case cases[] = {
      {CF_UNICODETEXT, W(u"line 1\r\nΩ \U0001F600")},
      {CF_TEXT, Z("caf\xE9")},
      {CF_DIB, OnePixelDib()},
      {Named(u"FileNameW"), W(u"/home/u/dr awing.vmdwg")},
      {Named(u"FileName"), Z("/home/u/x.vmdwg")},
      {Named(u"UniformResourceLocatorW"), W(u"https://example.com/a?b=c")},
      {Named(u"HTML Format"), Z(html)},
      {Named(u"text/html"), W(u"<p>ü</p>")},
      {Named(u"PNG"), B("\x89PNG\r\n")},
      {Named(u"x-velmora/private"), Bytes{0, 1, 2, 255}},
  };
  for (const Case& c : cases) {
    std::vector<wplat::IClipboard::Item> items;
    shell::clip::AddItems(c.format, c.data.data(), c.data.size(), &items);
    Bytes got;
    // Reads the same format number that was written, from the items that AddItems made.
    EXPECT_TRUE(Read(items, c.format, &got)) << c.format;
    EXPECT_EQ(got, c.data) << c.format;
  }
}

TEST(ClipFormats, TableRegistersNamesOnce) {
  // The table works without a platform: registering and looking up never touch the clipboard.
  CWMgrClip clip;
  auto reg = [&](const char16_t* name) {
    // The index comes back as a pointer value, so null reads as 0.
    return static_cast<int32_t>(
        reinterpret_cast<intptr_t>(clip.Msg(MSG_WMgrRegisterClipFormat, MpPtr(name))));
  };
  struct Case {
    const char16_t* name;
    int32_t index;
  };
  // 256 characters are too many for a name, and the answer must be 0.
  const std::u16string tooLong(256, u'x');
  // The rows run in order on one table. "png" finds PNG at 13, so case does not count; "TableTest
  // A" takes 14 and keeps it the second time, and B gets 15. The refused names must not use up an
  // entry.
  const Case cases[] = {
      {u"PNG", 13},         {u"png", 13}, {u"HTML Format", 10}, {u"TableTest A", 14}, {u"TableTest A", 14},
      {u"TableTest B", 15}, {u"", 0},     {nullptr, 0},         {tooLong.c_str(), 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(reg(cases[i].name), cases[i].index) << i;

  struct Fmt {
    int32_t index;
    uint32_t number;
  };
  // Relies on the registrations above: 14 and 15 are taken, so 16 is the closing 0. The others lie
  // outside the usable range, on both sides.
  const Fmt formats[] = {
      {5, CF_UNICODETEXT}, {6, CF_TEXT}, {7, CF_DIB}, {0, 0}, {-1, 0}, {16, 0}, {199, 0}, {5000, 0}};
  for (const Fmt& f : formats)
    EXPECT_EQ(reinterpret_cast<uintptr_t>(clip.Msg(MSG_WMgrGetClipFormat, static_cast<MPPTR>(f.index))),
              f.number)
        << f.index;
  EXPECT_EQ(clip.Format(13), RegisterFormatName(u"PNG"));
  // Numbers of registered names start at kFirstNamedFormat.
  EXPECT_GE(clip.Format(14), shell::clip::kFirstNamedFormat);
}

TEST(ClipFormats, FullTableAnswersZero) {
  // A new object has its own table, so it starts again at 14 whatever names other tests
  // registered.
  CWMgrClip clip;
  int32_t last = 0;
  // 185 names fill entries 14 to 198 exactly. The two letters count in base 26, from "Full Aa" for
  // 0 to "Full Hc" for 184 (7 * 26 + 2), so no name repeats.
  for (int i = 0; i < 185; ++i) {
    const std::u16string name = u"Full " + std::u16string(1, static_cast<char16_t>(u'A' + i / 26)) +
                                std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    last = static_cast<int32_t>(
        reinterpret_cast<intptr_t>(clip.Msg(MSG_WMgrRegisterClipFormat, MpPtr(name.c_str()))));
  }
  // The last name still fits, in the entry before the closing 0.
  EXPECT_EQ(last, 198);
  // The next new name finds no free entry and must not overwrite the closing 0.
  EXPECT_EQ(reinterpret_cast<intptr_t>(clip.Msg(MSG_WMgrRegisterClipFormat, MpPtr(u"One too many"))), 0);
  // Names already in the table are still found.
  EXPECT_EQ(reinterpret_cast<intptr_t>(clip.Msg(MSG_WMgrRegisterClipFormat, MpPtr(u"Full Aa"))), 14);
}

}  // namespace

}  // namespace clip_format_test
