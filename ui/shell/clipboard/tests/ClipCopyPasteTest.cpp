// Copy and paste through the window manager on the headless back end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/MemClipboardImpl.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace clip_copy_paste_test {

namespace {

using shelltest::ShellTest;
using Bytes = std::vector<uint8_t>;

// Sends messages as a program would, while Cb() reaches the platform's clipboard directly, so a
// test can check what other programs would see or plant what they would offer.
class ClipCopyPaste : public ShellTest {
 protected:
  wplat::IClipboard* Cb() { return plat->Clipboard(); }

  void Copy(MSGID id, const char16_t* text) {
    // The string is released when the helper returns, so a later paste can find the text only if
    // the copy took its own bytes.
    MRef<IStr> s(MakeStr(text));
    Send(id, MpPtr(s.get()));
  }
  // The pasted text, or "(null)" when the paste gave nothing.
  std::u16string Paste(MSGID id) {
    // Takes over the reference the paste returns, which releases the string at the end.
    MRef<IStr> s(static_cast<IStr*>(Send(id)));
    // Kept apart from an empty result, since pasting a copied empty text must give an empty string
    // and not null.
    if (!s) return u"(null)";
    return std::u16string(s->StrPtr(), s->StrLen());
  }
  Bytes Item(const std::string& type) {
    Bytes data;
    // A missing type and an item without bytes look the same here, so checks for presence need
    // content that is not empty.
    return Cb()->GetItem(type, &data) ? data : Bytes{};
  }
  bool Available(int32_t index) {
    return AsBool(Send(MSG_WMgrIsClipFormatAvailable, static_cast<MPPTR>(index)));
  }
};

TEST_F(ClipCopyPaste, TextFileNamesAndUrlsComeBackFromTheirOwnFormat) {
  struct Case {
    MSGID copy, paste;
    const char16_t* text;
    const char* type;  // a type the copy offers to other programs
    MSGID other;       // a paste that must find nothing
  };
  // The first text carries an accented letter, a surrogate pair and a CR LF, all of which must
  // come back unchanged. The empty text must still count as a copy.
  const Case cases[] = {
      {MSG_WMgrCopyText, MSG_WMgrPasteText, u"Grüße, € \U0001F600\r\nline 2", "UTF8_STRING",
       MSG_WMgrPasteFileName},
      {MSG_WMgrCopyText, MSG_WMgrPasteText, u"", "UTF8_STRING", MSG_WMgrPasteUrl},
      {MSG_WMgrCopyFileName, MSG_WMgrPasteFileName, u"/home/u/a drawing.vmdwg", "text/uri-list",
       MSG_WMgrPasteText},
      {MSG_WMgrCopyUrl, MSG_WMgrPasteUrl, u"https://example.com/?a=1&b=ü", "text/x-moz-url",
       MSG_WMgrPasteText},
  };
  // The cases share one clipboard, and each copy replaces the content before it; otherwise the
  // "other" paste could find leftovers.
  for (const Case& c : cases) {
    Copy(c.copy, c.text);
    EXPECT_EQ(Paste(c.paste), c.text);
    // An empty item is allowed only for the empty text, where c.text[0] is 0.
    EXPECT_FALSE(Item(c.type).empty() && c.text[0]) << c.type;
    EXPECT_EQ(Paste(c.other), u"(null)");
  }
}

TEST_F(ClipCopyPaste, EightBitTextAloneIsWidened) {
  // 0xE9 is "é" in Latin-1. With no UTF-16 source the paste must fall through to CF_TEXT, which
  // the two availability checks confirm.
  ASSERT_TRUE(Cb()->SetItems({{"STRING", {'c', 'a', 'f', 0xE9}}}));
  EXPECT_EQ(Paste(MSG_WMgrPasteText), u"café");
  EXPECT_TRUE(Available(CLIPIDX_TEXT));
  EXPECT_FALSE(Available(CLIPIDX_UNICODETEXT));
  // The closing zero byte must not become part of the pasted name.
  ASSERT_TRUE(Cb()->SetItems({{"FileName", {'/', 'a', 0}}}));
  EXPECT_EQ(Paste(MSG_WMgrPasteFileName), u"/a");
}

TEST_F(ClipCopyPaste, BytesOfARegisteredFormat) {
  const int32_t index = static_cast<int32_t>(
      reinterpret_cast<intptr_t>(Send(MSG_WMgrRegisterClipFormat, MpPtr(u"x-velmora/cells"))));
  // The 13 built-in entries come first, so the first name registered gets 14.
  ASSERT_EQ(index, 14);
  // Zero and high bytes show that the data is not treated as text: nothing is cut, widened or
  // terminated.
  const uint8_t bytes[] = {0, 1, 2, 3, 254, 255};
  MSGS_WMgrCopyData copy{index, bytes, sizeof bytes};
  Send(MSG_WMgrCopyData, MpPtr(&copy));
  EXPECT_TRUE(Available(index));
  EXPECT_FALSE(Available(CLIPIDX_PNG));
  EXPECT_EQ(Item("x-velmora/cells"), Bytes(bytes, bytes + sizeof bytes));
  MRef<IArray> got(static_cast<IArray*>(Send(MSG_WMgrPasteData, static_cast<MPPTR>(index))));
  ASSERT_TRUE(got);
  ASSERT_EQ(got->ArByteCount(), sizeof bytes);
  EXPECT_EQ(0, std::memcmp(got->ArData(), bytes, sizeof bytes));

  // Refused copies leave the clipboard as it was.
  const MSGS_WMgrCopyData bad[] = {{0, bytes, 1}, {199, bytes, 1}, {-3, bytes, 1}, {index, nullptr, 4}};
  // The bad copies cover the filler entry 0, the closing entry 199, a negative index, and null
  // data with a length.
  for (const MSGS_WMgrCopyData& b : bad) {
    Send(MSG_WMgrCopyData, MpPtr(&b));
    EXPECT_EQ(Item("x-velmora/cells"), Bytes(bytes, bytes + sizeof bytes));
  }
  // A known format that is not on the clipboard and an index without a format both answer null.
  EXPECT_EQ(Send(MSG_WMgrPasteData, static_cast<MPPTR>(CLIPIDX_PNG)), nullptr);
  EXPECT_EQ(Send(MSG_WMgrPasteData, static_cast<MPPTR>(0)), nullptr);
}

TEST_F(ClipCopyPaste, ImagesAsPngAndAsABitmapOnWhite) {
  MRef<IImage> img(MakeImage(3, 2));
  ASSERT_TRUE(img);
  IMGRASTER* r = img->ImgGetRaster();
  // The top byte is alpha: the second pixel is half transparent and the third fully so, which the
  // PNG must keep and the bitmap cannot.
  const uint32_t pixels[6] = {0xFF0000FFu, 0x80FF0000u, 0x00000000u, 0xFF00FF00u, 0xFF123456u, 0xFFFFFFFFu};
  std::memcpy(r->pixels, pixels, sizeof pixels);
  Send(MSG_WMgrCopyImage, MpPtr(img.get()));
  EXPECT_TRUE(Available(CLIPIDX_PNG));
  EXPECT_TRUE(Available(CLIPIDX_DIB));
  EXPECT_FALSE(Item("image/png").empty());
  EXPECT_FALSE(Item("image/bmp").empty());

  MRef<IImage> back(static_cast<IImage*>(Send(MSG_WMgrPasteImage)));
  ASSERT_TRUE(back);
  IMGRASTER* b = back->ImgGetRaster();
  ASSERT_EQ(b->width, 3);
  ASSERT_EQ(b->height, 2);
  // Comparing all 32 bits proves the PNG was taken, as the bitmap would bring the third pixel back
  // white.
  EXPECT_EQ(std::vector<uint32_t>(b->pixels, b->pixels + 6), std::vector<uint32_t>(pixels, pixels + 6));

  // Without the PNG the bitmap is taken: the same picture flattened on white.
  ASSERT_TRUE(Cb()->SetItems({{"image/bmp", Item("image/bmp")}}));
  MRef<IImage> flat(static_cast<IImage*>(Send(MSG_WMgrPasteImage)));
  ASSERT_TRUE(flat);
  IMGRASTER* f = flat->ImgGetRaster();
  ASSERT_EQ(f->width, 3);
  // The mask drops the top byte, so only the colours are compared.
  EXPECT_EQ(f->pixels[0] & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(f->pixels[2] & 0xFFFFFF, 0xFFFFFFu) << "transparent comes out white";

  // A broken PNG falls back to nothing when there is no bitmap.
  ASSERT_TRUE(Cb()->SetItems({{"image/png", {0x89, 'P', 'N', 'G', 1, 2}}}));
  EXPECT_EQ(Send(MSG_WMgrPasteImage), nullptr);
}

TEST_F(ClipCopyPaste, EmptyClipboardAndNoClipboardAnswerNothing) {
  ASSERT_TRUE(Cb()->SetItems({}));
  for (MSGID id : {MSG_WMgrPasteText, MSG_WMgrPasteFileName, MSG_WMgrPasteUrl, MSG_WMgrPasteImage})
    EXPECT_EQ(Send(id), nullptr) << id;
  // Walks the built-in indexes from the first to the last.
  for (int32_t i = CLIPIDX_URLW; i <= CLIPIDX_PNG; ++i) EXPECT_FALSE(Available(i)) << i;
  // A null argument must leave the clipboard empty, without even an empty item.
  Send(MSG_WMgrCopyText, 0);
  Send(MSG_WMgrCopyImage, 0);
  EXPECT_TRUE(Cb()->Types().empty());

  // From here shell::Host() has no platform to give, so the messages must cope with a null
  // clipboard.
  shell::DropHost();
  Copy(MSG_WMgrCopyText, u"nowhere");
  EXPECT_EQ(Send(MSG_WMgrPasteText), nullptr);
  EXPECT_FALSE(Available(CLIPIDX_UNICODETEXT));
}

}  // namespace

}  // namespace clip_copy_paste_test
