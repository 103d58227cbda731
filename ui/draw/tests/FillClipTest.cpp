// Every fill honours the clip as strokes do: whatever the shape's size or
// colour, and whichever path draws it, no pixel the clip refuses changes,
// and every pixel it passes gets what the same fill gives without a clip.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "draw/DrawIImpl.h"
#include "tarnw.h"

namespace fill_clip_test {
namespace {

// The view spans columns 9 to 50 and rows 7 to 36 of this 64 by 48 surface, so refused pixels lie
// on all four sides and a fill that leaks past any edge leaves a visible mark.
constexpr int32_t kW = 64, kH = 48;
// Red and blue are equal, so this grey reads back from the raster as the same number whichever
// order the two channels are stored in.
constexpr uint32_t kGround = 0xFF404040;
// The canvas's window on the surface, as a view in a larger window clips it.
constexpr RECT kView{9, 7, 50, 36};
// A part of the view the second clip form takes out again.
constexpr RECT kHole{20, 15, 31, 24};

struct Canvas {
  MRef<IBkImage> img;
  MRef<IDraw> d;
  // `img` must stay declared before `d`, whose initialiser uses it. The ground is painted here,
  // before a test sets a clip, so it reaches every pixel.
  Canvas() : img(MakeMemDrawImage(kW, kH, nullptr)), d(MakeDraw(img.get())) {
    img->ImgSetDraw(d.get());
    d->SetFillColor(kGround);
    d->FillRect(0, 0, kW - 1, kH - 1);
  }
  ~Canvas() {
    // Members die in reverse order, `d` first, so the image is detached while both still exist.
    if (img) img->ImgSetDraw(nullptr);
  }
  uint32_t At(int32_t x, int32_t y) {
    IMGRASTER* r = img->ImgGetRaster();
    // Rows are stored bottom up: (9, 7) is at index 9 + (48 - 1 - 7) * 64 = 2569.
    return r->pixels[x + size_t(r->height - 1 - y) * r->width];
  }
};

// Rect and Polygon pass the same 42 * 30 = 1260 pixels by different clip messages; RectWithHole
// passes 12 * 10 = 120 fewer.
enum class Clip { Rect, RectWithHole, Polygon };

// The expected answer, worked out apart from the drawing code. All bounds are inclusive: with the
// hole, (19, 15) passes and (20, 15) does not. It must agree with what SetClip sets up.
bool Passes(Clip clip, int32_t x, int32_t y) {
  const bool inView = x >= kView.left && x <= kView.right && y >= kView.top && y <= kView.bottom;
  const bool inHole = x >= kHole.left && x <= kHole.right && y >= kHole.top && y <= kHole.bottom;
  switch (clip) {
    case Clip::Rect:
      return inView;
    case Clip::RectWithHole:
      return inView && !inHole;
    case Clip::Polygon:
      return inView;  // the polygon below is the view's rectangle, as a stencil
  }
  return false;
}

// Pushes before it narrows the clip, so the caller owes one MSG_DrawClipPop.
void SetClip(IDraw* d, Clip clip) {
  d->Msg(MSG_DrawClipPush, 0);
  if (clip == Clip::Polygon) {
    // The stencil's rule: both ends of a row's pair inclusive.
    POINT corners[4] = {{kView.left, kView.top},
                        {kView.right, kView.top},
                        {kView.right, kView.bottom},
                        {kView.left, kView.bottom}};
    MSGS_DrawPoints p{corners, 4};
    d->Msg(MSG_DrawClipPolygon, MpPtr(&p));
    return;
  }
  d->Msg(MSG_DrawClipRect, MpPtr(&kView));
  if (clip == Clip::RectWithHole) d->Msg(MSG_DrawClipExcludeRect, MpPtr(&kHole));
}

struct Fill {
  const char* name;
  std::function<void(IDraw*)> draw;
};

template <class T>
void Send(IDraw* d, MSGID id, T rec) {
  // `rec` is this call's own copy, so its address holds until Msg returns. Arrays it points to are
  // not copied and must outlive the call, as the locals in the fills below do.
  d->Msg(id, MpPtr(&rec));
}

const Fill kFills[] = {
    {"circle holding the surface",
     [](IDraw* d) {
       // The surface's farthest corner is about 41 pixels from this centre, so radius 400 covers
       // every pixel.
       Send(d, MSG_DrawFillCircle, MSGS_DrawCircle{30, 22, 400});
     }},
    {"circle across the left edge",
     [](IDraw* d) {
       Send(d, MSG_DrawFillCircle, MSGS_DrawCircle{kView.left, 20, 12});
     }},
    {"circle across the right edge",
     [](IDraw* d) {
       Send(d, MSG_DrawFillCircle, MSGS_DrawCircle{kView.right, 20, 12});
     }},
    {"circle across the top edge",
     [](IDraw* d) {
       Send(d, MSG_DrawFillCircle, MSGS_DrawCircle{30, kView.top, 12});
     }},
    {"circle across the bottom edge",
     [](IDraw* d) {
       Send(d, MSG_DrawFillCircle, MSGS_DrawCircle{30, kView.bottom, 12});
     }},
    {"anti-aliased circle holding the surface",
     [](IDraw* d) {
       Send(d, MSG_DrawFillCircleAA, MSGS_DrawCircle{30, 22, 400});
     }},
    {"anti-aliased circle across a corner",
     [](IDraw* d) {
       Send(d, MSG_DrawFillCircleAA, MSGS_DrawCircle{kView.right, kView.bottom, 14});
     }},
    {"polygon far larger than the surface",
     [](IDraw* d) {
       POINT p[4] = {{-5000, -3000}, {9000, -2000}, {8000, 7000}, {-4000, 6000}};
       Send(d, MSG_DrawFillPolygon, MSGS_DrawPoints{p, 4});
     }},
    {"two polygons with a hole, over every edge",
     [](IDraw* d) {
       // Even-odd filling leaves the inner rectangle empty. It overlaps kHole only in part, so
       // some pixels are refused by the clip alone.
       POINT p[8] = {{-40, -30}, {110, -30}, {110, 90}, {-40, 90}, {25, 10}, {40, 10}, {40, 30}, {25, 30}};
       int32_t counts[2] = {4, 4};
       Send(d, MSG_DrawFillPolyPolygon, MSGS_DrawPolyPoly{p, counts, 2});
     }},
    {"pie holding the surface",
     [](IDraw* d) {
       // Angles are in tenths of a degree: a sweep of 3000 is 300 degrees and leaves a 60 degree
       // wedge undrawn.
       Send(d, MSG_DrawPie, MSGS_DrawArc{30, 22, 500, 100, 3000});
     }},
    {"rectangle", [](IDraw* d) { d->FillRect(-100, -100, 200, 200); }},
    {"pattern",
     [](IDraw* d) {
       RECT r{-100, -100, 200, 200};
       uint8_t pat[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
       Send(d, MSG_DrawPatternRect, MSGS_DrawPatternRect{&r, pat});
     }},
    {"rounded rectangle",
     [](IDraw* d) {
       Send(d, MSG_DrawFillRoundRect, MSGS_DrawRoundRect{-30, -20, 90, 70, 25});
     }},
    {"anti-aliased rounded rectangle",
     [](IDraw* d) {
       Send(d, MSG_DrawFillRoundRectEx, MSGS_DrawFillRoundRectEx{-30, -20, 90, 70, 25, 0, 1});
     }},
    {"triangles",
     [](IDraw* d) {
       // The first triangle covers the whole surface and the second lies over it, so some pixels
       // are drawn twice.
       POINT t[6] = {{-200, -100}, {300, -50}, {0, 300}, {5, 40}, {70, 10}, {60, 60}};
       Send(d, MSG_DrawFillTriangles, MSGS_DrawTriangles{2, t});
     }},
};

}  // namespace

// Draws each fill on two fresh canvases, one unclipped as the reference, then compares them pixel
// by pixel. Refused pixels must still be ground and passed ones must equal the reference, so no
// shape needs an expected picture of its own.
TEST(FillClip, NoFillInksOutsideTheClip) {
  for (const Fill& f : kFills)
    for (uint32_t colour : {0xFF8020C0u, 0x808020C0u})
      for (Clip clip : {Clip::Rect, Clip::RectWithHole, Clip::Polygon}) {
        SCOPED_TRACE(testing::Message()
                     << f.name << ", colour " << std::hex << colour << ", clip " << static_cast<int>(clip));
        Canvas free, cut;
        for (Canvas* c : {&free, &cut}) {
          c->d->SetFillColor(colour);
          c->d->SetPenColor(colour);
        }
        f.draw(free.d.get());
        SetClip(cut.d.get(), clip);
        f.draw(cut.d.get());
        cut.d->Msg(MSG_DrawClipPop, 0);
        int outside = 0, wrong = 0, inked = 0;
        for (int32_t y = 0; y < kH; ++y)
          for (int32_t x = 0; x < kW; ++x) {
            const bool passes = Passes(clip, x, y);
            const uint32_t got = cut.At(x, y);
            // The count goes up for every bad pixel, but only the first three are reported one by
            // one.
            if (!passes && got != kGround && outside++ < 3)
              ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside the clip changed";
            if (passes && got != free.At(x, y) && wrong++ < 3)
              ADD_FAILURE() << "pixel (" << x << ", " << y
                            << ") inside the clip differs from the unclipped fill";
            inked += passes && got != kGround;
          }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(wrong, 0);
        // Without this, a fill that draws nothing on either canvas would pass both checks above.
        EXPECT_GT(inked, 0) << "the fill drew nothing inside the clip";
      }
}

}  // namespace fill_clip_test
