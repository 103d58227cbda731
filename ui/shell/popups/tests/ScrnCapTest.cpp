// The screen-capture popup: the rectangle from presses and moves, fixed
// sizes, cancelling, zoom keys, answers as image or rectangle, and the
// answer when no covering window can be made.
#include "PopupFixtureImpl.h"

namespace scrn_cap_test {

using namespace popuptest;

namespace {

// The tests drive the popup with mouse and key messages and read its answer from the fields below.
// The owner's message hook fills those fields while the answer record is still valid, so they can
// be checked after the popup has deleted itself.
class ScrnCap : public PopupTest {
 protected:
  // A still screen whose pixel (x, y) is 0xFF000000 | (y << 12) | x.
  static IImage* Screen(int32_t w, int32_t h) {
    IImage* img = MakeImage(uint32_t(w), uint32_t(h));
    IMGRASTER* r = img->ImgGetRaster();
    // Raster rows are stored bottom first, so screen row y goes to memory row h - 1 - y. On the
    // 400 by 300 screen, pixel (10, 20) lands at index 279 * 400 + 10 = 111610 and holds
    // 0xFF01400A. Coordinates below 4096 give each pixel its own value, so one pixel tells where a
    // cut-out came from.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        r->pixels[size_t(h - 1 - y) * size_t(w) + size_t(x)] = 0xFF000000u | uint32_t(y << 12) | uint32_t(x);
    return img;
  }
  CPopupScrnCap* Open(SCRNWINRTN kind, bool magnifier = false) {
    return Watch<CPopupScrnCap>(MakePopupScrnCap(kind, owner, magnifier, Screen(400, 300)));
  }
  // MSG_CtlScrnCapDone carries a record on the popup's stack: the fixture
  // keeps a copy of the image's size and corner pixel while it is valid.
  void SetUp() override {
    PopupTest::SetUp();
    owner->onMsg = [this](MSGID id, MPPTR mp) {
      if (id != MSG_CtlScrnCapDone) return;
      auto* d = reinterpret_cast<MSGS_CtlScrnCapDone*>(mp);
      result = d->result;
      if (d->result == SCRNCAP_IMAGE) {
        // What value points to depends on result: an image here, four integers for a rectangle.
        // For a cancelled capture it is not read.
        auto* img = static_cast<IImage*>(d->value);
        const IMGRASTER* r = img->ImgGetRaster();
        w = r->width;
        h = r->height;
        // The top row is the last one in memory. For a 101 by 51 image its first pixel is at index
        // 50 * 101 = 5050.
        topLeft = r->pixels[size_t(h - 1) * size_t(w)];
        // The receiver gives the image back, and only after the last read through r.
        img->Release();
      } else if (d->result == SCRNCAP_RECT) {
        const auto* rc = static_cast<const int32_t*>(d->value);
        rect = {rc[0], rc[1], rc[2], rc[3]};
      }
    };
  }
  int32_t result = -1, w = 0, h = 0;
  uint32_t topLeft = 0;
  RECT rect{};
};

TEST_F(ScrnCap, PressMovePress) {
  struct Case {
    const char* what;
    SCRNWINRTN kind;
    int32_t x0, y0, x1, y1;
    int32_t result, w, h;
  };
  // Both corners belong to the image: 110 - 10 + 1 = 101 wide and 70 - 20 + 1 = 51 high, whichever
  // corner is pressed first. A selection with no extent in either direction counts as cancelled,
  // so the line fails on its height although it spans 100 columns.
  const Case cases[] = {
      {"image", SCRNCAP_IMAGE, 10, 20, 110, 70, SCRNCAP_IMAGE, 101, 51},
      {"image dragged up and left", SCRNCAP_IMAGE, 110, 70, 10, 20, SCRNCAP_IMAGE, 101, 51},
      {"rectangle only", SCRNCAP_RECT, 10, 20, 110, 70, SCRNCAP_RECT, 0, 0},
      {"the same point twice", SCRNCAP_IMAGE, 50, 50, 50, 50, SCRNCAP_CANCELLED, 0, 0},
      {"a line", SCRNCAP_IMAGE, 50, 50, 150, 50, SCRNCAP_CANCELLED, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    owner->got.clear();
    // Without the reset, a missing answer could pass on the result of the case before.
    result = -1;
    CPopupScrnCap* s = Open(c.kind);
    ASSERT_NE(s, nullptr);
    Mouse(s->Ctl(), MOUSE_LDOWN, c.x0, c.y0);
    // The first press fixes one corner and starts the selection. A second press, not a button
    // release, finishes it.
    EXPECT_EQ(s->State(), 1);
    Mouse(s->Ctl(), MOUSE_MOVE, c.x1, c.y1);
    Mouse(s->Ctl(), MOUSE_LDOWN, c.x1, c.y1);
    // The popup is gone once it has answered, so s serves only as an address to look up.
    EXPECT_TRUE(owner->Deleted(s));
    EXPECT_EQ(owner->Count(MSG_CtlScrnCapDone), 1);
    EXPECT_EQ(result, c.result);
    if (c.result == SCRNCAP_IMAGE) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
      EXPECT_EQ(topLeft, 0xFF000000u | (20u << 12) | 10u) << "the selected part of the screen";
    }
    if (c.result == SCRNCAP_RECT) {
      EXPECT_EQ(rect.left, 10);
      EXPECT_EQ(rect.top, 20);
      EXPECT_EQ(rect.right, 110);
      EXPECT_EQ(rect.bottom, 70);
    }
  }
}

TEST_F(ScrnCap, FixedSizeFollowsThePointer) {
  struct Case {
    int32_t x, y;
  };
  // Inside the screen, and reaching past its right and bottom edges.
  const Case cases[] = {{30, 40}, {350, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    CPopupScrnCap* s = Open(SCRNCAP_IMAGE);
    ASSERT_NE(s, nullptr);
    // With a size set, the pointer marks the top left corner and a single press finishes. In the
    // second case the area would end at 550 by 350 on a 400 by 300 screen, yet the image keeps its
    // full size and still starts at (350, 250).
    MSGS_CtlScrnCapSize size{200, 100};
    s->Msg(MSG_CtlScrnCapSize, MpPtr(&size));
    Mouse(s->Ctl(), MOUSE_MOVE, c.x, c.y);
    Mouse(s->Ctl(), MOUSE_LDOWN, c.x + 5, c.y + 5);  // the press does not move it
    EXPECT_EQ(result, SCRNCAP_IMAGE);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(topLeft, 0xFF000000u | uint32_t(c.y << 12) | uint32_t(c.x));
  }
}

TEST_F(ScrnCap, CancelledByRightButtonEscOrAnEmptySelection) {
  struct Case {
    const char* what;
    int32_t kind;
    uint32_t key;
  };
  // A kind of 0 selects the key branch below.
  const Case cases[] = {{"right button", MOUSE_RDOWN, 0}, {"Esc", 0, KEY_ESC}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    owner->got.clear();
    result = -1;
    CPopupScrnCap* s = Open(SCRNCAP_IMAGE);
    ASSERT_NE(s, nullptr);
    // A selection of usable size is already under way, so the cancel must discard it rather than
    // answer with it.
    Mouse(s->Ctl(), MOUSE_LDOWN, 10, 10);
    Mouse(s->Ctl(), MOUSE_MOVE, 100, 100);
    if (c.kind)
      Mouse(s->Ctl(), c.kind, 100, 100);
    else
      s->Msg(MSG_CtlKey, c.key);
    EXPECT_EQ(owner->Count(MSG_CtlScrnCapDone), 1);
    EXPECT_EQ(result, SCRNCAP_CANCELLED);
    EXPECT_TRUE(owner->Deleted(s));
  }
}

TEST_F(ScrnCap, KeysMoveThePointerAndZoom) {
  CPopupScrnCap* s = Open(SCRNCAP_RECT, true);
  ASSERT_NE(s, nullptr);
  // Arrow keys wait for a first packet.
  s->Msg(MSG_CtlKey, KEY_RIGHT);
  Mouse(s->Ctl(), MOUSE_MOVE, 50, 60);
  s->Msg(MSG_CtlKey, KEY_ENTER);  // Enter presses at the pointer
  EXPECT_EQ(s->State(), 1);
  s->Msg(MSG_CtlKey, KEY_RIGHT);
  s->Msg(MSG_CtlKey, KEY_RIGHT);
  s->Msg(MSG_CtlKey, KEY_DOWN);
  // Two steps right from 50 and one down from 60, one pixel for each key.
  EXPECT_EQ(s->Selection().right, 52);
  EXPECT_EQ(s->Selection().bottom, 61);
  struct Zoom {
    uint32_t key;
    int32_t zoom;
  };
  // The order matters, since each key starts from the zoom left by the one before. Digits 1 to 9
  // set it, the page keys step it within that range, and '0' and F1 leave it alone but still count
  // as handled.
  const Zoom zooms[] = {{'3', 3}, {KEY_PAGEUP, 4},   {'9', 9}, {KEY_PAGEUP, 9},
                        {'1', 1}, {KEY_PAGEDOWN, 1}, {'0', 1}, {KEY_F1, 1}};
  for (const Zoom& z : zooms) {
    SCOPED_TRACE(z.key);
    EXPECT_TRUE(AsBool(s->Msg(MSG_CtlKey, z.key)));
    EXPECT_EQ(s->Zoom(), z.zoom);
    // The division drops the remainder: zoom 3 shows 16 source pixels to each side, zoom 9 shows
    // 5. The displayed half must be a multiple of the zoom so that source pixels are shown whole.
    EXPECT_EQ(s->SourceHalf(), 50 / z.zoom);
    EXPECT_EQ(s->DisplayHalf() % s->Zoom(), 0);
  }
  s->Msg(MSG_CtlKey, KEY_ENTER);
  EXPECT_EQ(result, SCRNCAP_RECT);
  // Zooming must leave the selection where the arrow keys put it.
  EXPECT_EQ(rect.right, 52);
}

TEST_F(ScrnCap, RetakeCapturesThroughThePlatform) {
  CPopupScrnCap* s = Open(SCRNCAP_IMAGE);
  ASSERT_NE(s, nullptr);
  // Ctrl+C alone is not the retake key.
  plat->InjectKey(wplat::kVkControl, true);
  s->Msg(MSG_CtlKey, 'C');
  EXPECT_EQ(s->Screen()->ImgGetRaster()->width, 400);
  // Ctrl+Shift+C and the message both take the whole (headless) screen anew.
  plat->InjectKey(wplat::kVkShift, true);
  s->Msg(MSG_CtlKey, 'C');
  // The first screen was 400 wide, so the new width proves that the image was replaced.
  EXPECT_EQ(s->Screen()->ImgGetRaster()->width, 1920);
  EXPECT_EQ(s->Screen()->ImgGetRaster()->height, 1080);
  plat->InjectKey(wplat::kVkShift, false);
  plat->InjectKey(wplat::kVkControl, false);
  s->Msg(MSG_CtlScrnCapRetake, 0);
  EXPECT_EQ(s->Screen()->ImgGetRaster()->width, 1920);
  s->Msg(MSG_CtlKey, KEY_ESC);
}

TEST_F(ScrnCap, WithoutAWindowTheOwnerHearsOnce) {
  shell::DropHost();  // no platform: no covering window
  // The cancelled answer arrives before the call returns null, so a caller must not send another
  // one for the null result.
  EXPECT_EQ(MakePopupScrnCap(SCRNCAP_IMAGE, owner, false, Screen(10, 10)), nullptr);
  EXPECT_EQ(owner->Count(MSG_CtlScrnCapDone), 1);
  EXPECT_EQ(result, SCRNCAP_CANCELLED);
}

}  // namespace

}  // namespace scrn_cap_test
