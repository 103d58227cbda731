// The window animator: the rectangle and picture part of every effect's
// frames, the frame count, the timer and the notify object, and a framework
// window opening and closing through it.
#include <optional>

#include "shell/AniMgrImpl.h"
#include "shell/ShellSessionImpl.h"
#include "tarnc/TimeMgr.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace ani_mgr_test {

using namespace shelltest;

namespace {

// Pixels say where they came from: picture tag, row and column.
uint32_t Code(uint32_t tag, int32_t x, int32_t y) {
  // The tag starts at bit 20, the row at bit 10 and the column at bit 0, so rows and columns must
  // stay below 1024 or they run into the next field. Code(1, 75, 0) is 0xFF10004B. The set alpha
  // byte keeps every code non-zero, which Painted() needs to tell a drawn pixel from an empty one.
  return 0xFF000000u | (tag << 20) | (static_cast<uint32_t>(y) << 10) | static_cast<uint32_t>(x);
}

struct Image {
  IBkImage* img = nullptr;
  explicit Image(int32_t w, int32_t h) {
    uintptr_t dc = 0;
    // The device context handed back through dc is not kept; the tests reach the pixels through
    // the raster instead.
    img = MakeMemDrawImage(static_cast<uint32_t>(w), static_cast<uint32_t>(h), &dc);
  }
  ~Image() {
    if (img) img->Release();
  }
  IMGRASTER* Raster() const { return static_cast<IMGRASTER*>(img->Msg(MSG_ImgGetRaster, 0)); }
  uint32_t& At(int32_t x, int32_t y) const {
    IMGRASTER* r = Raster();
    // Rows are stored bottom-up, so y = 0 at the top is the last row in memory: in a 50 row
    // picture it is row 49. The row length comes from rowBytes, four bytes to a pixel, and not
    // from the width.
    return r->pixels[static_cast<size_t>(r->height - 1 - y) * static_cast<size_t>(r->rowBytes / 4) +
                     static_cast<size_t>(x)];
  }
  void Fill(uint32_t tag) const {
    for (int32_t y = 0; y < Raster()->height; ++y)
      for (int32_t x = 0; x < Raster()->width; ++x) At(x, y) = Code(tag, x, y);
  }
  // The smallest rectangle holding every non-zero pixel; none when all are 0.
  std::optional<RECT> Painted() const {
    // The bounds start inside out, so the first painted pixel replaces all four. If left is still
    // INT32_MAX afterwards, nothing was painted. Right and bottom are inclusive, as in the window
    // rectangle: a full 100 x 50 picture gives {0, 0, 99, 49}.
    RECT b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = 0; y < Raster()->height; ++y)
      for (int32_t x = 0; x < Raster()->width; ++x)
        if (At(x, y))
          b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
    if (b.left == INT32_MAX) return std::nullopt;
    return b;
  }
};

// A window as the animator sees it: a drawing interface over a back buffer and a rectangle.
class FakeWindow : public IMObject {
 public:
  // back has to stay declared before draw, because the constructor makes draw from back.img and
  // members are initialised in declaration order. The destructor releases draw first, while the
  // image is still there.
  Image back;
  IDraw* draw;
  RECT rect;
  int paints = 0;
  FakeWindow(int32_t w, int32_t h) : back(w, h), draw(MakeDraw(back.img)), rect{0, 0, w - 1, h - 1} {}
  ~FakeWindow() override { draw->Release(); }
  // The tests keep this window on the stack, so a release through the interface must not delete
  // it.
  void Release() override {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CtlGetDraw) return draw;
    // The answer is the address of the member, not a copy, so a test can change rect before Start
    // and the animator sees the new size.
    if (idMsg == MSG_CtlGetRect) return &rect;
    return nullptr;
  }
};

class Animator : public ShellTest {
 protected:
  Recorder timeMgr, winMgr, notify;
  MSGS_TimeAdd lastAdd{};
  void SetUp() override {
    ShellTest::SetUp();
    // Stands in for the time manager: no timer ever fires, the tests send MSG_AniStep themselves.
    // The request is copied into lastAdd so that it can be read after the call, and 0xF123 is the
    // timer id the animator must use from then on.
    timeMgr.answer = [this](MSGID id, MPPTR mp) -> void* {
      if (id != MSG_TimeAdd) return nullptr;
      lastAdd = *reinterpret_cast<const MSGS_TimeAdd*>(mp);
      return RtnU32(0xF123);
    };
    Put(hTimeMgr, &timeMgr);
    Put(hWinMgr, &winMgr);
  }
  // The caller owns the returned animator and must release it. All animators of a test report to
  // the one notify recorder, so tests that loop over cases clear it before each start.
  IAniMgr* Start(FakeWindow& win, int32_t effect, bool forward, IImage* pic, IImage* second = nullptr) {
    IAniMgr* a = MakeWinAnimator();
    MSGS_AniStart s{effect, forward, AsControl(&win), pic, second, &notify};
    a->Msg(MSG_AniStart, MpPtr(&s));
    return a;
  }
  // Frames until the animator answers 0, which ends it.
  static int RunOut(IAniMgr* a) {
    // The last step, the one answered with 0, is not counted. An animator that never ended would
    // keep this loop running for ever.
    int frames = 0;
    while (a->Msg(MSG_AniStep, 0xF123)) ++frames;
    return frames;
  }
};

// Each case plays an effect up to one frame and compares the painted rectangle, then a single
// pixel in its corner, which tells both the picture and the part of it that is shown.
TEST_F(Animator, FramesPutThePictureWhereTheEffectSays) {
  // A 100 x 50 window: 4 steps; growing starts at 44 x 22 and moves 14 x 7 a frame.
  struct Case {
    int32_t effect;
    bool forward;
    int32_t frame;
    std::optional<RECT> where;  // none: the frame shows nothing
    int32_t srcX, srcY;         // the picture's pixel at the frame's top-left corner
    uint32_t tag;               // which picture shows
  };
  // Effects 1 to 4 keep one corner of the window fixed and 9 the centre: for 2 the left edge is
  // 100 - 44 = 56, for 9 it is (100 - 44) / 2 = 28. Closing drops the starting size and counts
  // down: 56 x 28 at frame 0, 14 x 7 at frame 3, nothing at frame 4. In the flip the first picture
  // is 100 - 12 = 88 columns wide at frame 0 and 4 at frame 7; the second grows from 4 at frame 9
  // to 100 at frame 17.
  const Case cases[] = {
      {1, true, 0, RECT{0, 0, 43, 21}, 0, 0, 1},
      {1, true, 1, RECT{0, 0, 57, 28}, 0, 0, 1},
      {1, true, 4, RECT{0, 0, 99, 49}, 0, 0, 1},
      {2, true, 0, RECT{56, 0, 99, 21}, 0, 0, 1},
      {3, true, 0, RECT{0, 28, 43, 49}, 0, 0, 1},
      {4, true, 0, RECT{56, 28, 99, 49}, 0, 0, 1},
      {9, true, 0, RECT{28, 14, 71, 35}, 0, 0, 1},
      {9, true, 4, RECT{0, 0, 99, 49}, 0, 0, 1},
      {1, false, 0, RECT{0, 0, 55, 27}, 0, 0, 1},
      {4, false, 3, RECT{86, 43, 99, 49}, 0, 0, 1},
      {1, false, 4, std::nullopt, 0, 0, 0},
      // Slides: 50 rows in 4 steps of 12 from 50 mod 4 = 2; 100 columns in steps of 25 from 0.
      {5, true, 0, RECT{0, 0, 99, 1}, 0, 48, 1},
      {5, true, 1, RECT{0, 0, 99, 13}, 0, 36, 1},
      {5, true, 4, RECT{0, 0, 99, 49}, 0, 0, 1},
      {6, true, 1, RECT{0, 36, 99, 49}, 0, 0, 1},
      {7, true, 0, std::nullopt, 0, 0, 0},
      {7, true, 1, RECT{0, 0, 24, 49}, 75, 0, 1},
      {8, true, 1, RECT{75, 0, 99, 49}, 0, 0, 1},
      {5, false, 0, RECT{0, 0, 99, 47}, 0, 2, 1},
      {8, false, 4, std::nullopt, 0, 0, 0},
      // The flip: 17 steps of 100 / 8 = 12 columns; the first picture narrows, the second widens.
      {10, true, 0, RECT{6, 0, 93, 49}, 0, 0, 1},
      {10, true, 7, RECT{48, 0, 51, 49}, 0, 0, 1},
      {10, true, 8, std::nullopt, 0, 0, 0},
      {10, true, 9, RECT{48, 0, 51, 49}, 0, 0, 2},
      {10, true, 17, RECT{0, 0, 99, 49}, 0, 0, 2},
      {10, false, 0, RECT{6, 0, 93, 49}, 0, 0, 2},
      {10, false, 17, RECT{0, 0, 99, 49}, 0, 0, 1},
  };
  Image first(100, 50), second(100, 50);
  first.Fill(1);
  second.Fill(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << (c.forward ? " opening" : " closing")
                                    << " frame " << c.frame);
    // A new window for each case, so that pixels left by the case before cannot widen the painted
    // rectangle.
    FakeWindow win(100, 50);
    IAniMgr* a = Start(win, c.effect, c.forward, first.img, c.effect == 10 ? second.img : nullptr);
    // Frame 0 is the first step after the start, hence i <= c.frame. The closing cases also show
    // that a frame clears what the one before drew: effect 4 covers 56 x 28 at frame 0 but only 14
    // x 7 may be left at frame 3.
    for (int32_t i = 0; i <= c.frame; ++i) ASSERT_TRUE(AsBool(a->Msg(MSG_AniStep, 0xF123)));
    const std::optional<RECT> got = win.back.Painted();
    // This has to stop the test on a mismatch, since c.where is dereferenced below whenever got
    // holds a value.
    ASSERT_EQ(got.has_value(), c.where.has_value());
    if (got) {
      EXPECT_EQ(got->left, c.where->left);
      EXPECT_EQ(got->top, c.where->top);
      EXPECT_EQ(got->right, c.where->right);
      EXPECT_EQ(got->bottom, c.where->bottom);
      EXPECT_EQ(win.back.At(got->left, got->top), Code(c.tag, c.srcX, c.srcY));
    }
    a->Release();
  }
}

// For 300 x 200 the formula gives 3600 / 260 = 13, cut to 12 steps and so 13 frames; for 50 x 20
// it gives 2, raised to 4 and so 5 frames.
TEST_F(Animator, StepCountFollowsTheWindowSize) {
  struct Case {
    int32_t w, h, effect, frames;
  };
  // n = max(W, H) * 12 / 260 within 4..12, shown as n + 1 frames; the flip always shows 18.
  const Case cases[] = {{100, 50, 1, 5},   {300, 200, 1, 13}, {50, 20, 5, 5},
                        {800, 600, 9, 13}, {260, 40, 7, 13},  {100, 50, 10, 18}};
  // One picture serves every size and both sides of the flip, because only frames and messages are
  // counted here.
  Image pic(800, 600);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " effect " << c.effect);
    FakeWindow win(c.w, c.h);
    notify.got.clear();
    IAniMgr* a = Start(win, c.effect, true, pic.img, pic.img);
    EXPECT_EQ(notify.Count(MSG_AniSetup), 1);
    EXPECT_EQ(RunOut(a), c.frames);
    EXPECT_EQ(notify.Count(MSG_AniDone), 1);
    // A late timer message after the end must do nothing: it is answered with 0 and the notify
    // object is not told a second time.
    EXPECT_FALSE(AsBool(a->Msg(MSG_AniStep, 0xF123)));
    EXPECT_EQ(notify.Count(MSG_AniDone), 1);
    a->Release();
  }
}

TEST_F(Animator, TimerCursorAndWindowCopyEveryFrame) {
  Image pic(100, 50);
  FakeWindow win(100, 50);
  IAniMgr* a = Start(win, 1, true, pic.img);
  EXPECT_EQ(timeMgr.Count(MSG_TimeAdd), 1);
  EXPECT_EQ(lastAdd.target, static_cast<IMObject*>(a));
  EXPECT_EQ(lastAdd.msg, static_cast<MSGID>(MSG_AniStep));
  EXPECT_EQ(lastAdd.interval, ANI_FRAME_MS);
  // The request carries id 0, and the time manager's answer names the timer.
  EXPECT_EQ(lastAdd.id, 0u);
  EXPECT_EQ(winMgr.Count(MSG_WMgrSetCursor), 1);
  RunOut(a);
  // One cursor message comes from the start and six from the steps: 100 x 50 gives five frames,
  // and the step that ends the animation sends one too.
  EXPECT_EQ(winMgr.Count(MSG_WMgrSetCursor), 1 + 6);
  EXPECT_EQ(timeMgr.Count(MSG_TimePause), 1);
  a->Release();
  // The timer ended with the animation: nothing is left to remove.
  EXPECT_EQ(timeMgr.Count(MSG_TimeRemove), 0);
}

// An animator that goes away while running has to remove the timer under the id it was given.
// Otherwise the time manager would go on sending steps to a freed object.
TEST_F(Animator, ReleasedMidwayRemovesItsTimer) {
  Image pic(100, 50);
  FakeWindow win(100, 50);
  IAniMgr* a = Start(win, 5, true, pic.img);
  a->Msg(MSG_AniStep, 0xF123);
  a->Release();
  const auto removed = timeMgr.Args(MSG_TimeRemove);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0], 0xF123u);
}

TEST_F(Animator, NoEffectTellsTheNotifyObjectAtOnce) {
  Image pic(100, 50);
  // The effects run from 1 to 10, so these are the values just outside on both sides and a
  // negative one. The notify object hears MSG_AniDone during the start itself, without a setup
  // message or a timer.
  for (int32_t effect : {0, 11, -1}) {
    SCOPED_TRACE(effect);
    FakeWindow win(100, 50);
    notify.got.clear();
    timeMgr.got.clear();
    IAniMgr* a = Start(win, effect, true, pic.img);
    EXPECT_EQ(notify.Count(MSG_AniDone), 1);
    EXPECT_EQ(notify.Count(MSG_AniSetup), 0);
    EXPECT_EQ(timeMgr.Count(MSG_TimeAdd), 0);
    EXPECT_FALSE(AsBool(a->Msg(MSG_AniStep, 0)));
    EXPECT_FALSE(win.back.Painted().has_value());
    a->Release();
  }
}

TEST_F(Animator, EmptyWindowRectangleRunsWithoutDividingByZero) {
  Image pic(100, 50);
  for (int32_t effect = 1; effect <= 10; ++effect) {
    SCOPED_TRACE(effect);
    FakeWindow win(100, 50);
    // Right and bottom are inclusive, so -1 makes width and height 0. The back buffer keeps its
    // 100 x 50 pixels; only the size the animator works with is empty.
    win.rect = {0, 0, -1, -1};
    notify.got.clear();
    IAniMgr* a = Start(win, effect, true, pic.img, pic.img);
    EXPECT_GT(RunOut(a), 0);
    EXPECT_EQ(notify.Count(MSG_AniDone), 1);
    a->Release();
  }
}

TEST_F(Animator, DoneLaterUsesTheFixedTimerAndReleasesTheAnimator) {
  IAniMgr* a = MakeWinAnimator();
  // The message gives up one reference of the animator. This extra one keeps the object alive so
  // that the count can be read afterwards.
  a->AddRef();
  MSGS_AniDoneLater later{&notify, 250};
  a->Msg(MSG_AniDoneLater, MpPtr(&later));
  EXPECT_EQ(a->RefCount(), 1);
  // The timer is aimed at the notify object and not at the animator, so MSG_AniDone still arrives
  // once the animator is gone.
  EXPECT_EQ(lastAdd.target, &notify);
  EXPECT_EQ(lastAdd.msg, static_cast<MSGID>(MSG_AniDone));
  EXPECT_EQ(lastAdd.interval, 250u);
  EXPECT_EQ(lastAdd.id, ANI_DONE_LATER_ID);
  a->Release();
}

// ---------------------------------------------------------------------------
// A framework window through the real time manager.

class AnimatedWindow : public ShellTest {
 protected:
  Recorder session;
  shell::SESSSETTINGS settings{};
  void AllowAnimation(bool on) {
    // The settings in force are copied before the recorder takes the session's slot, so fields
    // other than canAnimate keep their values. The copy is a member because the answer hands out
    // its address.
    settings = shell::Session();
    settings.canAnimate = on ? 1 : 0;
    session.answer = [this](MSGID id, MPPTR) -> void* {
      return id == MSG_SessGetSettings ? &settings : nullptr;
    };
    Put(hSessionMgr, &session);
  }
  // Ticks of the time manager until the window's animation is over.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) pgp[hTimeMgr]->Msg(MSG_TimeTick, 0);
  }
};

// Without animation, whether switched off in the session or by effect 0, MSG_WinCloseDone arrives
// within the call. With it the message waits for the last frame, and in neither case may it come
// twice.
TEST_F(AnimatedWindow, ClosingWaitsForTheLastFrame) {
  ASSERT_NE(pgp[hTimeMgr], nullptr) << "the shell fixture starts no time manager";
  struct Case {
    bool canAnimate;
    int32_t effect;
    bool waits;
  };
  const Case cases[] = {{true, 4, true}, {true, 0, false}, {false, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "can animate " << c.canAnimate << " effect " << c.effect);
    AllowAnimation(c.canAnimate);
    Recorder target;
    CWindowM* w = Make(WINTYPE_DIALOG, 100, 100, 300, 200);
    ASSERT_NE(w, nullptr);
    w->Msg(MSG_WinSetAnimation, static_cast<MPPTR>(c.effect));
    w->Msg(MSG_WinCloseAnimated, MpPtr(&target));
    EXPECT_EQ(target.Count(MSG_WinCloseDone), c.waits ? 0 : 1);
    // 13 frames of 16 ms on 10 ms ticks.
    Ticks(40);
    EXPECT_EQ(target.Count(MSG_WinCloseDone), 1);
    // The animated close only reports to the target; the window still exists and is closed here.
    w->Msg(MSG_WinClose, 0);
  }
}

// A 200 x 100 window takes 2400 / 260 = 9 steps, so 10 frames, which 40 ticks of 10 ms cover with
// room to spare.
TEST_F(AnimatedWindow, OpeningTellsTheChildrenWhenShown) {
  ASSERT_NE(pgp[hTimeMgr], nullptr) << "the shell fixture starts no time manager";
  AllowAnimation(true);
  CWindowM* w = Make(WINTYPE_DROPDOWN, 100, 100, 200, 100);
  ASSERT_NE(w, nullptr);
  // The window's children go with it: the count lives here.
  struct Child : TestControl {
    int* done;
    Child(IControl* parent, int* d) : TestControl(parent, 5, {10, 10, 60, 40}), done(d) {}
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_AniDone) ++*done;
      return TestControl::Msg(idMsg, mp);
    }
  };
  int done = 0;
  new Child(AsControl(w), &done);
  w->Msg(MSG_WinSetAnimation, 9);
  w->Msg(MSG_WinOpen, 0);
  EXPECT_EQ(done, 0);
  Ticks(40);
  EXPECT_EQ(done, 1);
  // Closing the window with its animation still running leaves no timer behind.
  w->Msg(MSG_WinOpen, 0);
  // w must not be used after this. The ticks that follow would reach a timer left behind, and the
  // count must stay at 1.
  w->Msg(MSG_WinClose, 0);
  Ticks(40);
  EXPECT_EQ(done, 1);
}

}  // namespace

}  // namespace ani_mgr_test
