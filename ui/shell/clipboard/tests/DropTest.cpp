// Drops on the headless back end: the drop target's effects, the hand-over
// to the control under the point, and the readers of dropped data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/MemClipboardImpl.h"
#include "shell/clipboard/DataObjectImpl.h"
#include "shell/clipboard/DropTargetImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace drop_test {

namespace {

using shelltest::Recorder;
using shelltest::ShellTest;
using shelltest::TestControl;
using wplat::kDropCopy;
using wplat::kDropLink;
using wplat::kDropMove;
using wplat::kDropNone;

// Calls ChooseEffect directly with the held keys and the effects the source allows, with no window
// involved. Without a key, move is preferred and copy is the fallback; a link is not chosen even
// when it is the sole offer.
TEST(DropEffect, KeysChooseAmongWhatTheSourceAllows) {
  struct Case {
    uint32_t mods, allowed, want;
  };
  const uint32_t ctrl = wplat::kModCtrl, shift = wplat::kModShift;
  // A key states a wish, not a demand: Ctrl with only a move allowed still gives a move, and Shift
  // with only a copy gives a copy. With both keys down Ctrl wins, and Alt leaves the choice as if
  // no key were held.
  const Case cases[] = {
      {0, kDropCopy | kDropMove, kDropMove},
      {0, kDropCopy, kDropCopy},
      {0, kDropLink, kDropNone},
      {0, 0, kDropNone},
      {ctrl, kDropCopy | kDropMove, kDropCopy},
      {ctrl, kDropMove, kDropMove},
      {shift, kDropCopy | kDropMove, kDropMove},
      {shift, kDropCopy, kDropCopy},
      {ctrl | shift, kDropCopy | kDropMove, kDropCopy},
      {wplat::kModAlt, kDropCopy | kDropMove | kDropLink, kDropMove},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CDropTarget::ChooseEffect(c.mods, c.allowed), c.want) << c.mods << " " << c.allowed;
}

// Reads what a drop brings while the drop is handled, as a control would.
class DropControl : public TestControl {
 public:
  using TestControl::TestControl;
  // One handled drop: the point as MSG_WinDrop reported it and the text read at that moment, or
  // "(null)" when the reader gave none.
  struct Got {
    int32_t x, y;
    std::u16string text;
  };
  std::vector<Got> drops;
  // The data object comes with the message, so the text is fetched here, inside the handling, and
  // only a copy of it is kept for the test to inspect later. Messages other than MSG_WinDrop go on
  // to TestControl.
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_WinDrop) {
      const auto* d = reinterpret_cast<const MSGS_WinDrop*>(mp);
      MSGS_WMgrDropGet r{d->data, CLIPIDX_UNICODETEXT};
      MRef<IStr> text(static_cast<IStr*>(pgp[hWinMgr]->Msg(MSG_WMgrDropGetText, MpPtr(&r))));
      // The marker keeps a missing text apart from an empty one, which would be recorded as a
      // string of length 0.
      drops.push_back({d->x, d->y, text ? std::u16string(text->StrPtr(), text->StrLen()) : u"(null)"});
      return RtnBool(true);
    }
    return TestControl::Msg(idMsg, mp);
  }
};

// A window with one control that records its drops. The tests fill offer, let the window accept
// drops with MSG_WinEnableDrop, then steer the drag through Move and DropHere. SetUp leaves drops
// disabled, so each test decides when to enable them.
class Drop : public ShellTest {
 protected:
  CWindowM* win = nullptr;
  DropControl* ctl = nullptr;
  wplat::MemClipboard offer;

  void SetUp() override {
    ShellTest::SetUp();
    win = Make(WINTYPE_DOCUMENT, 100, 100, 300, 200);
    ASSERT_NE(win, nullptr);
    // The control spans 10 to 110 in both directions inside a window placed at (100, 100), so the
    // screen points (150, 150) and (160, 170) used by the tests fall on it.
    ctl = new DropControl(AsControl(win), 3, {10, 10, 110, 110});
    win->Msg(MSG_WinLayout, 0);
    Pump();
  }
  // Gives the effect last answered to the drag, but only if this window gave it. 0xDEAD means that
  // no answer came from this window, which differs from kDropNone, where the window was asked and
  // refused.
  uint32_t Answer() {
    wplat::WinId w = 0;
    const uint32_t a = plat->LastDragAnswer(&w);
    return w == win->Handle() ? a : 0xDEAD;
  }
  // Takes screen coordinates. The queue is pumped before the answer is read, so that the injected
  // event has been handled by then.
  uint32_t Move(int32_t x, int32_t y, uint32_t allowed = kDropCopy | kDropMove) {
    plat->InjectDragMove(x, y, &offer, allowed);
    Pump();
    return Answer();
  }
  // Drops at the point of the last injected move, so a move has to come first.
  uint32_t DropHere() {
    plat->InjectDrop();
    Pump();
    return Answer();
  }
};

// With no key held and both copy and move allowed, hovering answers move, yet the drop itself
// reports copy. The two answers are therefore checked separately.
TEST_F(Drop, MoveIsShownButTheDropCopies) {
  ASSERT_TRUE(offer.SetItems({{"UTF8_STRING", {'d', 'r', 'o', 'p'}}}));
  win->Msg(MSG_WinEnableDrop, 0);
  EXPECT_EQ(Move(150, 150), kDropMove);
  EXPECT_EQ(Move(160, 170), kDropMove);
  EXPECT_EQ(DropHere(), kDropCopy);
  ASSERT_EQ(ctl->drops.size(), 1u);
  // The point is relative to the window, not to the control: 160 - 100 = 60 and 170 - 100 = 70.
  // Measured from the control's corner it would be (50, 60).
  EXPECT_EQ(ctl->drops[0].x, 60);
  EXPECT_EQ(ctl->drops[0].y, 70);
  EXPECT_EQ(ctl->drops[0].text, u"drop");
}

TEST_F(Drop, CtrlAsksForACopy) {
  ASSERT_TRUE(offer.SetItems({{"text/uri-list", {'f', 'i', 'l', 'e', ':', '/', '/', '/', 'a', '\r', '\n'}}}));
  win->Msg(MSG_WinEnableDrop, 0);
  // The key must be down before the move is injected, since the effect is chosen while the move is
  // handled. It is released again at the end of the test.
  plat->InjectKey(wplat::kVkControl, true);
  EXPECT_EQ(Move(150, 150), kDropCopy);
  EXPECT_EQ(Move(150, 150, kDropMove), kDropMove);
  plat->InjectKey(wplat::kVkControl, false);
}

TEST_F(Drop, UnknownDataIsRefusedAndNeverHandedOn) {
  ASSERT_TRUE(offer.SetItems({{"application/x-unknown", {1, 2, 3}}}));
  win->Msg(MSG_WinEnableDrop, 0);
  // kDropNone rather than 0xDEAD: the window takes drops and was asked, but holds no use for this
  // type. Dropping regardless must not reach the control.
  EXPECT_EQ(Move(150, 150), kDropNone);
  EXPECT_EQ(DropHere(), kDropNone);
  EXPECT_TRUE(ctl->drops.empty());
}

TEST_F(Drop, OnlyWindowsThatAskTakeDrops) {
  ASSERT_TRUE(offer.SetItems({{"UTF8_STRING", {'x'}}}));
  // MSG_WinEnableDrop has not been sent yet, so the window gives no answer at all, neither for the
  // move nor for the drop.
  EXPECT_EQ(Move(150, 150), 0xDEADu);
  EXPECT_EQ(DropHere(), 0xDEADu);
  EXPECT_TRUE(ctl->drops.empty());

  // A drag that left the window drops nothing there.
  win->Msg(MSG_WinEnableDrop, 0);
  win->Msg(MSG_WinEnableDrop, 0);  // a second time changes nothing
  EXPECT_EQ(Move(150, 150), kDropMove);
  // The last move decides where a drop lands: the window accepted at (150, 150), but the drag is
  // now outside it.
  plat->InjectDragMove(900, 900, &offer, kDropMove);
  plat->InjectDrop();
  Pump();
  EXPECT_TRUE(ctl->drops.empty());

  // A closed window's target is gone with it.
  Recorder app;
  // After the close the test touches neither win nor ctl, so a Recorder in the application's place
  // counts a stray MSG_WinDrop instead. For the same reason the drag is injected directly: Move
  // would end in Answer, which reads win->Handle().
  Put(hApplication, &app);
  win->Msg(MSG_WinClose, 0);
  Pump();
  plat->InjectDragMove(150, 150, &offer, kDropMove);
  plat->InjectDrop();
  Pump();
  EXPECT_EQ(app.Count(MSG_WinDrop), 0);
}

// Sends the reader messages straight to the window manager's side, without a window or a drag.
// Since data is made from the address of offer and declared after it, it is released first.
class DropData : public ShellTest {
 protected:
  wplat::MemClipboard offer;
  MRef<IDataObject> data;

  void SetUp() override {
    ShellTest::SetUp();
    data = MRef<IDataObject>(MakeDataObject(&offer));
  }
  // Replaces the offer and makes a new data object for it, so that nothing read from the previous
  // case carries over. It returns void because ASSERT_TRUE leaves the function without a value.
  void Html(const std::string& html) {
    std::vector<uint8_t> bytes(html.begin(), html.end());
    ASSERT_TRUE(offer.SetItems({{"HTML Format", bytes}}));
    data = MRef<IDataObject>(MakeDataObject(&offer));
  }
  // Serves both kinds of reader: mp is the data object itself for the URL and description
  // messages, and a MSGS_WMgrDropGet record for MSG_WMgrDropGetText.
  std::u16string Str(MSGID id, MPPTR mp) {
    MRef<IStr> s(static_cast<IStr*>(Send(id, mp)));
    return s ? std::u16string(s->StrPtr(), s->StrLen()) : u"(null)";
  }
  std::u16string Text(int32_t index) {
    MSGS_WMgrDropGet r{data.get(), index};
    return Str(MSG_WMgrDropGetText, MpPtr(&r));
  }
};

TEST_F(DropData, HtmlReaders) {
  char tmpl[] = "/tmp/velmora-drop-XXXXXX";
  // A file URL is accepted as a source only if its file exists, so one is created. mkstemp writes
  // the final name into tmpl, which must therefore be a writable array; only the name is needed,
  // so the descriptor is closed at once.
  const int fd = ::mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string local = tmpl;
  const std::u16string local16(local.begin(), local.end());
  struct Case {
    std::string html;
    std::u16string source, image, description;
  };
  const Case cases[] = {
      {"Version:0.9\r\nSourceURL: https://example.com/cats\r\n<img src=\"http://example.com/c.png\" alt=\"A "
       "cat\">",
       u"https://example.com/cats", u"http://example.com/c.png", u"A cat"},
      {"SourceURL:HTTP://Example.com/x  \r\n", u"HTTP://Example.com/x", u"(null)", u"(null)"},
      {"SourceURL:chrome://settings\r\n", u"(null)", u"(null)", u"(null)"},
      {"SourceURL:javascript:alert(1)\r\n", u"(null)", u"(null)", u"(null)"},
      {"SourceURL:mailto:a@b.c\r\n", u"(null)", u"(null)", u"(null)"},
      {"SourceURL:ftp://example.com/f\r\n", u"(null)", u"(null)", u"(null)"},
      {"SourceURL:file://" + local + "\r\n", local16, u"(null)", u"(null)"},
      {"SourceURL:file:///no/such/velmora/file.html\r\n", u"(null)", u"(null)", u"(null)"},
      {"SourceURL:file://elsewhere/share/x.html\r\n", u"(null)", u"(null)", u"(null)"},
      {"SourceURL:" + local + "\r\n", u"(null)", u"(null)", u"(null)"},
      {"<img src=\"  a.png\" alt=\"x\"><span class=\"desc\">Big \"red\" dog</span>", u"(null)", u"(null)",
       u"Big "},
      {"<img src=\"javascript:alert(1)\">", u"(null)", u"(null)", u"(null)"},
      {"<img src=\"file://far/share/c.png\">", u"(null)", u"(null)", u"(null)"},
      {"<img src=\"http://e.com/a\x1B[2Jb.png\">", u"(null)", u"(null)", u"(null)"},
      {"<img src=\"file:///srv/c.png\">", u"(null)", u"file:///srv/c.png", u"(null)"},
      {"<span class=\"desc\"> Plain</span>", u"(null)", u"(null)", u"Plain"},
      {"<img src=\"cut.png alt=\"never closed", u"(null)", u"(null)", u"(null)"},
      {"<img src=\"http://e.com/cut.png alt=\"never closed", u"(null)", u"http://e.com/cut.png alt=",
       u"(null)"},
      {"<img src=\"open", u"(null)", u"(null)", u"(null)"},
      {"no markers at all", u"(null)", u"(null)", u"(null)"},
      {"SourceURL: https://e.com/\xC3\xBC\r\n", u"https://e.com/ü", u"(null)", u"(null)"},
  };
  for (const Case& c : cases) {
    Html(c.html);
    EXPECT_EQ(Str(MSG_WMgrDropGetSourceUrl, MpPtr(data.get())), c.source) << c.html;
    EXPECT_EQ(Str(MSG_WMgrDropGetImageUrl, MpPtr(data.get())), c.image) << c.html;
    EXPECT_EQ(Str(MSG_WMgrDropGetDescription, MpPtr(data.get())), c.description) << c.html;
  }
  ::unlink(tmpl);
}

TEST_F(DropData, ReadersOfTextBytesAndImages) {
  const std::string list = "file:///home/u/a%20b.vmdwg\r\n";
  std::vector<uint8_t> bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                              0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
  // Zeros fill the rest of the header up to 54 bytes, so that the pixel row inserted next starts
  // there. A row holds three colour bytes and one of padding, as BMP rows are multiples of four
  // bytes.
  bmp.resize(54, 0);
  bmp.insert(bmp.end(), {0x30, 0x20, 0x10, 0});
  ASSERT_TRUE(offer.SetItems({{"text/uri-list", std::vector<uint8_t>(list.begin(), list.end())},
                              {"STRING", {'c', 'a', 'f', 0xE9}},
                              {"image/bmp", bmp}}));
  data = MRef<IDataObject>(MakeDataObject(&offer));
  // The file name flavours decode the escape %20 to a space and drop the scheme, whereas the URL
  // flavour below returns the line with its escapes intact.
  EXPECT_EQ(Text(CLIPIDX_FILENAMEW), u"/home/u/a b.vmdwg");
  EXPECT_EQ(Text(CLIPIDX_FILENAME), u"/home/u/a b.vmdwg");
  EXPECT_EQ(Text(CLIPIDX_TEXT), u"café");
  // Only 8-bit text is offered, and the wide flavour is not made up from it.
  EXPECT_EQ(Text(CLIPIDX_UNICODETEXT), u"(null)");
  EXPECT_EQ(Text(CLIPIDX_URLW), u"file:///home/u/a%20b.vmdwg");

  MSGS_WMgrDropGet dib{data.get(), CLIPIDX_DIB};
  MRef<IImage> img(static_cast<IImage*>(Send(MSG_WMgrDropGetFile, MpPtr(&dib))));
  ASSERT_TRUE(img);
  // The file stores blue first: 0x30, 0x20, 0x10 becomes 0x102030 in the raster. The mask leaves
  // the top byte out of the comparison.
  EXPECT_EQ(img->ImgGetRaster()->pixels[0] & 0xFFFFFF, 0x102030u);
  MSGS_WMgrDropGet png{data.get(), CLIPIDX_PNG};
  EXPECT_EQ(Send(MSG_WMgrDropGetFile, MpPtr(&png)), nullptr) << "images come from bitmaps only";

  MSGS_WMgrDropGet bytes{data.get(), CLIPIDX_TEXT};
  MRef<IArray> raw(static_cast<IArray*>(Send(MSG_WMgrDropGetData, MpPtr(&bytes))));
  ASSERT_TRUE(raw);
  // One byte more than the four offered, so the array's size is not the length of the text.
  EXPECT_EQ(raw->ArByteCount(), 5u);

  // Nothing to read from: no record, no data object, an object of another
  // kind, an index without a format.
  Recorder other;
  const MSGS_WMgrDropGet bad[] = {
      {nullptr, CLIPIDX_TEXT}, {&other, CLIPIDX_TEXT}, {data.get(), 0}, {data.get(), 150}, {data.get(), -1}};
  // A zero mp stands for a missing record; the entries of bad are records whose object or index is
  // unusable. Each must give null from all three readers.
  EXPECT_EQ(Send(MSG_WMgrDropGetText, 0), nullptr);
  for (const MSGS_WMgrDropGet& b : bad) {
    EXPECT_EQ(Send(MSG_WMgrDropGetText, MpPtr(&b)), nullptr);
    EXPECT_EQ(Send(MSG_WMgrDropGetData, MpPtr(&b)), nullptr);
    EXPECT_EQ(Send(MSG_WMgrDropGetFile, MpPtr(&b)), nullptr);
  }
  for (MSGID id : {MSG_WMgrDropGetSourceUrl, MSG_WMgrDropGetImageUrl, MSG_WMgrDropGetDescription}) {
    EXPECT_EQ(Send(id, 0), nullptr);
    EXPECT_EQ(Send(id, MpPtr(&other)), nullptr);
  }
}

// Every flavour of a dropped name or URL passes the same checks: URLs are
// http, https or file URLs of this host; names and URLs carry no control
// characters and are bounded; a name that is no UTF-8 keeps its bytes in
// the 8-bit flavour and has no wide one.
TEST_F(DropData, NamesAndUrlsOfEveryFlavourAreChecked) {
  struct Case {
    // Line breaks are added in the loop; the other fields are the expected answers for the four
    // flavours, in the order the loop checks them.
    std::string list;  // the text/uri-list line
    std::u16string urlW, url, nameW, name;
  };
  // 1,000,005 characters with the slash, beyond the accepted length. It serves twice: as a file
  // URL in the table and as a FileNameW name at the end of the test.
  const std::u16string longName = u"/" + std::u16string(1000004, u'a');
  // Control characters are looked for after decoding, and they refuse the URL flavours too:
  // bell%07 is printable as written but still gives nothing. For caf%E9 the lone byte 0xE9 is not
  // UTF-8, so there is no wide name, while the 8-bit one reads as U+00E9. A web URL has no file
  // name in either flavour.
  const Case cases[] = {
      {"https://example.com/x?y=1", u"https://example.com/x?y=1", u"https://example.com/x?y=1", u"(null)",
       u"(null)"},
      {"javascript:alert(1)", u"(null)", u"(null)", u"(null)", u"(null)"},
      {"file://far/etc/passwd", u"(null)", u"(null)", u"(null)", u"(null)"},
      {"file:///tmp/a%1Bb", u"(null)", u"(null)", u"(null)", u"(null)"},
      {"file:///tmp/bell%07", u"(null)", u"(null)", u"(null)", u"(null)"},
      {"file:///tmp/del%7F", u"(null)", u"(null)", u"(null)", u"(null)"},
      {"file:///tmp/two%0Alines", u"(null)", u"(null)", u"(null)", u"(null)"},
      {"file:///tmp/plan.vmdwg", u"file:///tmp/plan.vmdwg", u"file:///tmp/plan.vmdwg", u"/tmp/plan.vmdwg",
       u"/tmp/plan.vmdwg"},
      {"file://" + std::string(longName.begin(), longName.end()), u"(null)", u"(null)", u"(null)", u"(null)"},
      {"file:///tmp/caf%E9", u"file:///tmp/caf%E9", u"file:///tmp/caf%E9", u"(null)", u"/tmp/caf\u00E9"},
  };
  for (const Case& c : cases) {
    const std::string line = c.list + "\r\n";
    ASSERT_TRUE(offer.SetItems({{"text/uri-list", std::vector<uint8_t>(line.begin(), line.end())}}));
    data = MRef<IDataObject>(MakeDataObject(&offer));
    // Cut to 60 characters, since the long name would otherwise put a million of them into a
    // failure message.
    const std::string what = c.list.substr(0, 60);
    EXPECT_EQ(Text(CLIPIDX_URLW), c.urlW) << what;
    EXPECT_EQ(Text(CLIPIDX_URL), c.url) << what;
    EXPECT_EQ(Text(CLIPIDX_FILENAMEW), c.nameW) << what;
    EXPECT_EQ(Text(CLIPIDX_FILENAME), c.name) << what;
  }
  // The 8-bit name is the file's own bytes.
  const std::string line = "file:///tmp/caf%E9\r\n";
  ASSERT_TRUE(offer.SetItems({{"text/uri-list", std::vector<uint8_t>(line.begin(), line.end())}}));
  data = MRef<IDataObject>(MakeDataObject(&offer));
  MSGS_WMgrDropGet r{data.get(), CLIPIDX_FILENAME};
  MRef<IArray> raw(static_cast<IArray*>(Send(MSG_WMgrDropGetData, MpPtr(&r))));
  ASSERT_TRUE(raw);
  // Five bytes of "/tmp/" and four of the name make 9. The array may be longer than that, so only
  // its first 9 bytes are compared.
  const std::string want("/tmp/caf\xE9", 9);
  ASSERT_GE(raw->ArByteCount(), want.size());
  EXPECT_EQ(std::string(static_cast<const char*>(raw->ArData()), want.size()), want);

  // A name offered in the wide flavour of its own is checked the same way.
  for (const std::u16string& name : {std::u16string(u"/tmp/esc\x1B[2J"), longName}) {
    // One extra zero unit ends the name: the 12 characters of the escape name take (12 + 1) * 2 =
    // 26 bytes, and the copy leaves the last two at zero.
    std::vector<uint8_t> bytes((name.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), name.data(), name.size() * 2);
    ASSERT_TRUE(offer.SetItems({{"FileNameW", bytes}}));
    data = MRef<IDataObject>(MakeDataObject(&offer));
    EXPECT_EQ(Text(CLIPIDX_FILENAMEW), u"(null)") << name.size();
  }
}

// A dropped shortcut stands for its target only when that target passes the
// checks of a typed URL or path; a refused one makes the drop give nothing.
TEST_F(DropData, ShortcutTargetsAreCheckedLikeTypedOnes) {
  char tmpl[] = "/tmp/velmora-links-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string doc = dir + "/plan.vmdwg", tool = dir + "/tool.sh";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before anything reads it.
  std::ofstream(doc) << "drawing";
  std::ofstream(tool) << "#!/bin/sh\n";
  ::chmod(tool.c_str(), 0755);
  struct Case {
    const char* file;    // in dir
    std::string target;  // the shortcut's URL line, empty: no shortcut file
    std::string want;    // "" : the drop gives nothing; "=": the file itself
  };
  // A mailto target is accepted here, though the HTML source reader refuses one. The script
  // tool.sh exists but is refused as a target, as is its bare path without a scheme. When no
  // target can be read from the file, as in broken.URL and old.lnk, the drop gives the shortcut
  // file itself.
  const Case cases[] = {
      {"web.URL", "https://example.com/a?b=1", "https://example.com/a?b=1"},
      {"mail.url", "mailto:someone@example.com", "mailto:someone@example.com"},
      {"script.URL", "javascript:alert(1)", ""},
      {"share.URL", "smb://server/share", ""},
      {"local.URL", "file://" + doc, doc},
      {"runs.URL", "file://" + tool, ""},
      {"bare.URL", tool, ""},
      {"gone.URL", "file:///no/such/velmora/file", ""},
      {"other-host.URL", "file://far/x", ""},
      {"broken.URL", "", "="},
      {"old.lnk", "", "="},
      {"plan.vmdwg", "", "="},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.file;
    if (!c.target.empty()) {
      std::ofstream(path) << "[InternetShortcut]\r\nURL=" << c.target << "\r\n";
    } else if (std::string(c.file) != "plan.vmdwg") {
      // plan.vmdwg is left out because it was already written above and is also the target of
      // local.URL.
      std::ofstream(path) << "not a shortcut";
    }
    const std::string list = "file://" + path + "\r\n";
    ASSERT_TRUE(offer.SetItems({{"text/uri-list", std::vector<uint8_t>(list.begin(), list.end())}}));
    data = MRef<IDataObject>(MakeDataObject(&offer));
    // Turns the table's shorthand into the expected text: "=" becomes the dropped path, and an
    // empty entry becomes the "(null)" marker.
    const std::string want = c.want == "=" ? path : c.want;
    const std::u16string want16 = want.empty() ? u"(null)" : std::u16string(want.begin(), want.end());
    EXPECT_EQ(Text(CLIPIDX_FILENAMEW), want16) << c.file;
    EXPECT_EQ(Text(CLIPIDX_FILENAME), want16) << c.file;
  }
  // rmdir removes only an empty directory, so a file added to the cases has to be listed here as
  // well.
  const std::string cleanup[] = {"web.URL",  "mail.url",   "script.URL", "share.URL",      "local.URL",
                                 "runs.URL", "bare.URL",   "gone.URL",   "other-host.URL", "broken.URL",
                                 "old.lnk",  "plan.vmdwg", "tool.sh"};
  for (const std::string& f : cleanup) ::unlink((dir + "/" + f).c_str());
  ::rmdir(tmpl);
}

}  // namespace

}  // namespace drop_test
