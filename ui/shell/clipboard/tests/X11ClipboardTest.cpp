// The X11 clipboard with xclip as the other program, both ways: what we copy
// xclip reads, what xclip copies we paste; large data goes by INCR.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "PeakMemory.h"
#include "PythonPeer.h"
#include "XclipPeerImpl.h"
#include "platform/X11ClipboardImpl.h"
#include "shell/WinAppImpl.h"

namespace x11_clipboard_test {

namespace {

using cliptest::Utf8;
using cliptest::X11Shell;

// Text of n bytes that is not one byte repeated, so that a lost or doubled
// piece shows.
std::string LargeText(size_t n) {
  std::string s;
  s.reserve(n);
  for (size_t i = 0; s.size() < n; ++i) s += "line " + std::to_string(i) + " of the drawing notes\n";
  s.resize(n);
  return s;
}

class X11Clipboard : public X11Shell {
 protected:
  void CopyStr(MSGID id, const std::u16string& text) {
    MRef<IStr> s(MakeStr(text.c_str()));
    Send(id, MpPtr(s.get()));
  }
  std::u16string PasteStr(MSGID id) {
    MRef<IStr> s(static_cast<IStr*>(Send(id)));
    return s ? std::u16string(s->StrPtr(), s->StrLen()) : u"(null)";
  }
  void CopyData(int32_t index, const std::u16string& text) {
    MSGS_WMgrCopyData r{index, text.c_str(), static_cast<uint32_t>((text.size() + 1) * 2)};
    Send(MSG_WMgrCopyData, MpPtr(&r));
  }
};

TEST_F(X11Clipboard, XclipReadsWhatWeCopy) {
  struct Case {
    const char* what;
    MSGID copy;  // 0: CopyData of text/html
    std::u16string text;
    const char* type;  // "" : xclip's default target
    std::string want;
  };
  const Case cases[] = {
      {"text", MSG_WMgrCopyText, u"Grüße € \u2713", "", Utf8(u"Grüße € \u2713")},
      {"text as UTF8_STRING", MSG_WMgrCopyText, u"Grüße", "UTF8_STRING", Utf8(u"Grüße")},
      {"text as STRING", MSG_WMgrCopyText, u"Grüße €", "STRING",
       "Gr\xFC\xDF"
       "e ?"},
      {"text by its MIME type", MSG_WMgrCopyText, u"ok ü", "text/plain;charset=utf-8", Utf8(u"ok ü")},
      {"a file list", MSG_WMgrCopyFileName, u"/tmp/a b.vmdwg", "text/uri-list",
       "file:///tmp/a%20b.vmdwg\r\n"},
      {"a URL", MSG_WMgrCopyUrl, u"https://example.com/x", "text/uri-list", "https://example.com/x\r\n"},
      {"HTML", 0, u"<p>fett <b>ü</b></p>", "text/html", Utf8(u"<p>fett <b>ü</b></p>")},
  };
  for (const Case& c : cases) {
    if (c.copy) {
      CopyStr(c.copy, c.text);
    } else {
      CopyData(CLIPIDX_TEXTHTML, c.text);
    }
    std::string out;
    ASSERT_TRUE(XclipOut(c.type, &out)) << c.what;
    EXPECT_EQ(out, c.want) << c.what;
  }
  CopyStr(MSG_WMgrCopyText, u"x");
  std::string targets;
  ASSERT_TRUE(XclipOut("TARGETS", &targets));
  for (const char* t : {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "STRING"})
    EXPECT_NE(targets.find(t), std::string::npos) << t << " in " << targets;
  std::string refused;
  EXPECT_FALSE(XclipOut("image/png", &refused)) << "a type we do not hold is refused";
}

TEST_F(X11Clipboard, XclipReadsOurImageAsPng) {
  MRef<IImage> img(MakeImage(40, 30));
  ASSERT_TRUE(img);
  IMGRASTER* r = img->ImgGetRaster();
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x)  // rows bottom-up: row 29 is the top one
      r->pixels[y * 40 + x] = 0xFF000000u | (uint32_t(x * 6) << 16) | (uint32_t(y * 8) << 8) | 0x40;
  Send(MSG_WMgrCopyImage, MpPtr(img.get()));
  std::string png;
  ASSERT_TRUE(XclipOut("image/png", &png));
  std::string out, err;
  ASSERT_TRUE(
      vtest::RunPython("import sys, io\nfrom PIL import Image\n"
                       "im = Image.open(io.BytesIO(sys.stdin.buffer.read()))\n"
                       "print(im.format, im.size, im.convert('RGBA').getpixel((5, 0)))\n",
                       png, &out, &err, "PIL reads the PNG xclip got from us"))
      << err;
  EXPECT_EQ(out, "PNG (40, 30) (30, 232, 64, 255)\n");
  std::string bmp;
  ASSERT_TRUE(XclipOut("image/bmp", &bmp));
  EXPECT_EQ(bmp.substr(0, 2), "BM");
}

TEST_F(X11Clipboard, WePasteWhatXclipCopies) {
  struct Case {
    const char* what;
    const char* type;
    std::string bytes;
    MSGID paste;
    std::u16string want;
  };
  const Case cases[] = {
      {"UTF-8 text", "UTF8_STRING", Utf8(u"héllo wörld €"), MSG_WMgrPasteText, u"héllo wörld €"},
      {"8-bit text alone", "STRING", "caf\xE9", MSG_WMgrPasteText, u"café"},
      {"a file list", "text/uri-list", "# copied\r\nfile:///tmp/x%20y.vmdwg\r\n", MSG_WMgrPasteFileName,
       u"/tmp/x y.vmdwg"},
      {"a URL from a list", "text/uri-list", "https://example.com/a\r\n", MSG_WMgrPasteUrl,
       u"https://example.com/a"},
      {"no text in a file list", "text/uri-list", "file:///x\r\n", MSG_WMgrPasteText, u"(null)"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(XclipIn(c.type, c.bytes)) << c.what;
    EXPECT_EQ(PasteStr(c.paste), c.want) << c.what;
    StopOwners();
  }

  ASSERT_TRUE(XclipIn("text/html", Utf8(u"<i>ü</i>")));
  MRef<IArray> html(static_cast<IArray*>(Send(MSG_WMgrPasteData, static_cast<MPPTR>(CLIPIDX_TEXTHTML))));
  ASSERT_TRUE(html);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(html->ArData())), u"<i>ü</i>");
  EXPECT_TRUE(AsBool(Send(MSG_WMgrIsClipFormatAvailable, static_cast<MPPTR>(CLIPIDX_HTML))));
  EXPECT_FALSE(AsBool(Send(MSG_WMgrIsClipFormatAvailable, static_cast<MPPTR>(CLIPIDX_PNG))));
  StopOwners();
}

// xclip takes the clipboard from us while our loop does not run, so that
// the SelectionClear waits unread: a paste then is xclip's text, not our
// own earlier copy.
TEST_F(X11Clipboard, APasteRightAfterAnotherProgramTookTheClipboardIsTheirs) {
  CopyStr(MSG_WMgrCopyText, u"ours");
  Display* dpy = x11->Dpy();
  const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  const Window ours = static_cast<wplat::X11Selections*>(x11->Clipboard())->SelectionWindow();
  ASSERT_EQ(XGetSelectionOwner(dpy, clipboard), ours);
  const pid_t pid = vtest::SpawnTool(
      {"xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i", TempFile("theirs")},
      xvfb->Display());
  ASSERT_NE(pid, 0);
  owners.push_back(pid);
  Window owner = ours;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       (owner == ours || owner == None) && std::chrono::steady_clock::now() < until;)
    if ((owner = XGetSelectionOwner(dpy, clipboard)) == ours || owner == None)  // dispatches nothing
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(owner != ours && owner != None) << "xclip did not take the clipboard";
  EXPECT_EQ(PasteStr(MSG_WMgrPasteText), u"theirs");
}

TEST_F(X11Clipboard, WePasteAPngMadeByPython) {
  std::string png, err;
  ASSERT_TRUE(vtest::RunPython(
      "import sys, io\nfrom PIL import Image\n"
      "im = Image.new('RGBA', (3, 2))\n"
      "im.putdata([(255,0,0,255),(0,255,0,255),(0,0,255,128),(1,2,3,255),(9,8,7,255),(0,0,0,0)])\n"
      "b = io.BytesIO(); im.save(b, 'PNG'); sys.stdout.buffer.write(b.getvalue())\n",
      "", &png, &err, "PIL makes the PNG that xclip offers"))
      << err;
  ASSERT_TRUE(XclipIn("image/png", png));
  MRef<IImage> img(static_cast<IImage*>(Send(MSG_WMgrPasteImage)));
  ASSERT_TRUE(img);
  IMGRASTER* r = img->ImgGetRaster();
  ASSERT_EQ(r->width, 3);
  ASSERT_EQ(r->height, 2);
  // Bottom row first; 0xAARRGGBB words.
  EXPECT_EQ(r->pixels[3], 0xFFFF0000u);
  EXPECT_EQ(r->pixels[5], 0x800000FFu);
  EXPECT_EQ(r->pixels[0], 0xFF010203u);
}

// Another program offers a PNG of 8192 x 8192 grey pixels in 65 KB of image
// data, padded to 1 MB with a private chunk: the paste answers nothing, says
// which limit refused it, and never takes the picture's 256 MB.
TEST_F(X11Clipboard, APngItsDataCannotHoldIsRefused) {
  std::string png, err;
  ASSERT_TRUE(vtest::RunPython(R"(
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
c = zlib.compressobj(9)
row = bytes(8193)
idat = b"".join(c.compress(row) for _ in range(8192)) + c.flush()
sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8192, 8192, 8, 0, 0, 0, 0))
                        + chunk(b"vpAd", bytes(1 << 20)) + chunk(b"IDAT", idat) + chunk(b"IEND", b""))
)",
                               "", &png, &err, "python's zlib makes the PNG that xclip offers"))
      << err;
  ASSERT_TRUE(XclipIn("image/png", png));
  vtest::ResetPeakMemory();
  const uint64_t before = vtest::PeakMemoryMiB();
  MRef<IImage> img(static_cast<IImage*>(Send(MSG_WMgrPasteImage)));
  EXPECT_FALSE(img);
  EXPECT_LT(vtest::PeakMemoryMiB() - before, 64u) << "MiB more at the peak";
  const std::u16string why = ImgLastRefusal();
  EXPECT_NE(why.find(u"PNG image refused: 8192 x 8192 pixels from only"), std::u16string::npos) << Utf8(why);
}

TEST_F(X11Clipboard, LargeDataGoesInPiecesBothWays) {
  const size_t n = (5u << 20) + 12345;
  const std::string big = LargeText(n);
  ASSERT_LT(static_cast<wplat::X11Selections*>(x11->Clipboard())->ChunkBytes(), n)
      << "the data must need pieces";
  ASSERT_TRUE(XclipIn("UTF8_STRING", big));
  const std::u16string pasted = PasteStr(MSG_WMgrPasteText);
  ASSERT_EQ(pasted.size(), big.size());
  EXPECT_TRUE(std::equal(big.begin(), big.end(), pasted.begin()));
  StopOwners();

  CopyStr(MSG_WMgrCopyText, std::u16string(big.begin(), big.end()));
  std::string out;
  ASSERT_TRUE(XclipOut("UTF8_STRING", &out));
  EXPECT_EQ(out.size(), big.size());
  EXPECT_TRUE(out == big);
}

// Owners that misbehave on purpose, written with python3-xlib
// (hostile_owner.py): every paste from them ends within one deadline or at
// the size cap, and the loop runs meanwhile.
class X11HostileOwner : public X11Clipboard {
 protected:
  void SetUp() override {
    X11Clipboard::SetUp();
    if (HasFatalFailure()) return;
    std::string out, err;
    ASSERT_TRUE(vtest::RunPython("import Xlib\n", "", &out, &err,
                                 "the hostile clipboard owner needs python3-xlib (scripts/deps.sh)"))
        << err;
    x11->SetTransferPump(&shell::PumpPending);
  }
  void Limits(int32_t ms, size_t bytes) {
    wplat::TransferLimits l;
    l.deadlineMs = ms;
    l.maxBytes = bytes;
    x11->SetTransferLimits(l);
  }
  // Starts the owner in the mode and waits until it owns the clipboard.
  bool StartOwner(const std::string& mode) {
    const std::string script = std::string(VELMORA_SOURCE_DIR) + "/ui/shell/clipboard/tests/hostile_owner.py";
    const pid_t pid = vtest::SpawnTool({"/usr/bin/python3", script, mode, xvfb->Display()}, xvfb->Display());
    if (pid == 0) return false;
    owners.push_back(pid);
    Display* dpy = x11->Dpy();
    const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      PumpFor(20);
      const Window owner = XGetSelectionOwner(dpy, clipboard);
      if (owner == None) continue;
      char* name = nullptr;
      wplat::X11ErrorTrap trap(dpy);
      XFetchName(dpy, owner, &name);
      const bool ours = name && std::string(name) == "hostile-" + mode;
      if (name) XFree(name);
      trap.Failed();
      if (ours) return true;
    }
    return false;
  }
  static double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  }
};

// Each refused paste comes back empty, and once the owner broke a limit the
// other text types are not asked for in turn: the whole paste takes about one
// deadline (the bounds here leave room for a loaded machine, far below what
// an unbounded read takes: pieces that never end never end).
TEST_F(X11HostileOwner, PastesEndAtTheDeadlineOrTheCap) {
  struct Case {
    const char* mode;
    int32_t deadlineMs;
    size_t cap;
    double under;  // seconds
  } cases[] = {
      {"endless", 1500, size_t{64} << 20, 15},
      {"huge", 10000, size_t{1} << 20, 8},
      {"flood", 10000, size_t{1} << 20, 8},
  };
  for (const Case& c : cases) {
    Limits(c.deadlineMs, c.cap);
    ASSERT_TRUE(StartOwner(c.mode)) << c.mode;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PasteStr(MSG_WMgrPasteText), u"(null)") << c.mode;
    EXPECT_LT(Seconds(start), c.under) << c.mode;
    StopOwners();
  }
}

// A TARGETS list of 60,000 atoms that do not exist is looked up in one
// round trip, and what failed is remembered: five availability checks are
// quick.
TEST_F(X11HostileOwner, TargetsOfUnknownAtomsAreCheap) {
  Limits(10000, size_t{64} << 20);
  ASSERT_TRUE(StartOwner("targets"));
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(AsBool(Send(MSG_WMgrIsClipFormatAvailable, static_cast<MPPTR>(CLIPIDX_PNG)))) << i;
  EXPECT_LT(Seconds(start), 5.0);
  EXPECT_TRUE(AsBool(Send(MSG_WMgrIsClipFormatAvailable, static_cast<MPPTR>(CLIPIDX_UNICODETEXT))))
      << "TARGETS";
  StopOwners();
}

// While a slow owner answers, posted work runs (the loop is not stopped),
// and a paste asked for from inside it fails at once instead of nesting.
TEST_F(X11HostileOwner, TheLoopRunsWhileAPasteIsRead) {
  Limits(10000, size_t{64} << 20);
  ASSERT_TRUE(StartOwner("slow"));
  bool inPaste = false, ranDuringPaste = false;
  std::u16string nested = u"(not asked)";
  shelltest::Recorder work;
  work.answer = [&](MSGID id, MPPTR) -> void* {
    if (id != 0x7005) return nullptr;
    ranDuringPaste = inPaste;
    MRef<IStr> s(static_cast<IStr*>(Send(MSG_WMgrPasteText)));
    nested = s ? std::u16string(s->StrPtr(), s->StrLen()) : u"(null)";
    return nullptr;
  };
  MSGS_MQPost r{&work, 0x7005, 0, nullptr};
  pgp[hMsgQueue]->Msg(MSG_MQPost, MpPtr(&r));
  inPaste = true;
  const std::u16string pasted = PasteStr(MSG_WMgrPasteText);
  inPaste = false;
  EXPECT_EQ(pasted, u"late text");
  EXPECT_TRUE(ranDuringPaste);
  EXPECT_EQ(nested, u"(null)");
  StopOwners();
}

}  // namespace

}  // namespace x11_clipboard_test
