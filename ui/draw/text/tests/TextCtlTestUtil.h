// Shared pieces of the text control tests: a window manager that answers
// Shift, Ctrl, focus, capture, cursor, the clipboard and drops; a record of
// the colours and shapes drawn, and on it a drawing interface with 6-pixel
// characters that logs what is drawn; a print manager and an owner that
// record what they are sent; and a fixture that puts them in their slots
// for a control in a window.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/tests/ControlTestUtil.h"
#include "tarnw/PrintMgr.h"
#include "tarnw/TextControls.h"

namespace textctltest {

inline std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// A key code with this bit is pressed with Shift.
constexpr uint32_t S = 0x10000;

// The clipboard starts empty; a copy fills it. Drops read the clipboard's
// text, at `dropIndex` only.
class WMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_WMgrIsShiftDown:
        return RtnBool(shift);
      case MSG_WMgrIsCtrlDown:
        return RtnBool(ctrl);
      case MSG_WMgrSetFocusCtl:
        focus = reinterpret_cast<IMObject*>(mp);
        return nullptr;
      case MSG_WMgrGetFocusCtl:
        return focus;
      case MSG_WMgrCaptureCtl:
        capture = reinterpret_cast<IMObject*>(mp);
        return nullptr;
      case MSG_WMgrSetBusy:
        busy.push_back(mp != 0);
        return nullptr;
      case MSG_WMgrSetCursor:
        cursors.push_back(static_cast<int32_t>(mp));
        return nullptr;
      case MSG_WMgrCopyText:
        clip = reinterpret_cast<IStr*>(mp)->StrPtr();
        hasClip = true;
        ++copies;
        return nullptr;
      case MSG_WMgrPasteText:
      case MSG_WMgrDropGetText: {
        if (idMsg == MSG_WMgrDropGetText) {
          const auto* g = reinterpret_cast<const MSGS_WMgrDropGet*>(mp);
          dropIndexes.push_back(g->index);
          if (g->index != dropIndex) return nullptr;
        }
        if (!hasClip) return nullptr;
        return MakeStr(clip.c_str());
      }
    }
    return nullptr;
  }
  bool shift = false, ctrl = false, hasClip = false;
  int copies = 0;
  int32_t dropIndex = CLIPIDX_UNICODETEXT;
  std::vector<int32_t> dropIndexes;
  IMObject* focus = nullptr;
  IMObject* capture = nullptr;
  std::vector<bool> busy;
  std::vector<int32_t> cursors;
  std::u16string clip;
};

// Sends each key to `target` with Shift down for a key that carries S;
// answers how many of them it took (answered 1).
inline size_t PressKeys(WMgr& wm, IMObject* target, const std::vector<uint32_t>& keys) {
  size_t taken = 0;
  for (uint32_t k : keys) {
    wm.shift = (k & S) != 0;
    taken += AsInt(target->Msg(MSG_CtlKey, MpU32(k & 0xFFFF))) == 1;
  }
  wm.shift = false;
  return taken;
}

// What a drawing interface is told of colours and shapes: the colours set
// last, and every rectangle filled, outlined or drawn as a line with the
// colour it was drawn in.
class DrawLog : public IMObject {
 public:
  struct Shape {
    RECT r;
    uint32_t colour;
    bool operator==(const Shape& o) const { return r == o.r && colour == o.colour; }
  };
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DrawSetFillColor:
        fill = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_DrawSetTextColor:
        text = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_DrawSetPenColor:
        pen = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_DrawFillRect:
        fills.push_back({*reinterpret_cast<const RECT*>(mp), fill});
        return nullptr;
      case MSG_DrawRect:
        outlines.push_back({*reinterpret_cast<const RECT*>(mp), pen});
        return nullptr;
      case MSG_DrawLine:
        lines.push_back({*reinterpret_cast<const RECT*>(mp), pen});
        return nullptr;
    }
    return nullptr;
  }
  void Clear() {
    fills.clear();
    outlines.clear();
    lines.clear();
  }
  // The fills of one colour.
  std::vector<RECT> FillsOf(uint32_t c) const {
    std::vector<RECT> out;
    for (const Shape& f : fills)
      if (f.colour == c) out.push_back(f.r);
    return out;
  }
  uint32_t fill = 0, text = 0, pen = 0;
  std::vector<Shape> fills, outlines, lines;
};

// Characters are 6 pixels wide; the text height is 16.
class Draw : public DrawLog {
 public:
  struct Text {
    int32_t x, y;
    uint32_t colour;
    std::string text;
  };
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DrawGetTextHeight:
        return RtnInt(16);
      case MSG_DrawTextBox: {
        const auto* r = reinterpret_cast<const MSGS_DrawTextBox*>(mp);
        for (int32_t i = 0; i <= r->n; ++i) r->out[i] = r->x0 + 6 * i;
        ++boxes;
        return nullptr;
      }
      case MSG_DrawText: {
        const auto* t = reinterpret_cast<const MSGS_DrawText*>(mp);
        texts.push_back({t->x, t->y, text, Narrow(t->text)});
        return nullptr;
      }
      case MSG_DrawFrame3D:
        frames.push_back(reinterpret_cast<const MSGS_DrawFrame3D*>(mp)->style);
        return nullptr;
      case MSG_DrawClipPush:
        ++depth;
        return nullptr;
      case MSG_DrawClipPop:
        --depth;
        return nullptr;
      case MSG_DrawPaintRect:
        ++painted;
        return nullptr;
    }
    MSGFWDBASE(DrawLog);
  }
  void Clear() {
    DrawLog::Clear();
    texts.clear();
    frames.clear();
  }
  int boxes = 0, depth = 0, painted = 0;
  std::vector<Text> texts;
  std::vector<int32_t> frames;
};

class PrintMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_PrnPrintTextJob) {
      const auto* j = reinterpret_cast<const MSGS_PrnPrintTextJob*>(mp);
      jobs.push_back({j->text ? Narrow(j->text->StrPtr()) : std::string(), Narrow(j->face), j->linesPerPage});
    }
    return nullptr;
  }
  struct Job {
    std::string text, face;
    int32_t lines;
  };
  std::vector<Job> jobs;
};

// Records notifications: content changes and commits with the text.
class Owner : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    ids.push_back(idMsg);
    if (idMsg == MSG_CtlContentChanged) ++changes;
    return nullptr;
  }
  size_t Count(MSGID id) const {
    size_t n = 0;
    for (MSGID i : ids) n += i == id;
    return n;
  }
  int changes = 0;
  std::vector<MSGID> ids;
};

// Mouse events (kind, x, y) and the selection they leave.
struct MouseCase {
  const char* name;
  std::vector<std::array<int32_t, 3>> events;
  int32_t wantStart, wantEnd;
};

// A text control in a window: the window manager, the print manager and no
// style manager in their slots, the window drawing on `draw`.
class TextCtlTest : public ctltest::SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    wmSlot = std::make_unique<ctltest::SlotSwap>(hWinMgr, &wmgr);
    styleSlot = std::make_unique<ctltest::SlotSwap>(hUIStyleMgr, nullptr);
    prnSlot = std::make_unique<ctltest::SlotSwap>(hPrintMgrM, &prn);
    win.Ctl()->CtlSetDraw(&draw);
  }
  void TearDown() override {
    prnSlot.reset();
    styleSlot.reset();
    wmSlot.reset();
    SystemFixture::TearDown();
  }
  void Keys(IMLTextCtl* c, const std::vector<uint32_t>& keys) { PressKeys(wmgr, c, keys); }
  void Mouse(IMLTextCtl* c, int32_t kind, int32_t x, int32_t y, int32_t extra = 0) {
    MOUSEPKT p{kind, x, y, extra, c, win.Ctl(), 0, x, y};
    c->CtlMouse(&p);
  }
  static std::string Text(IMLTextCtl* c) { return Narrow(c->MLGetText()->StrPtr()); }
  // Plays each case on a control `make` answers; Impl is its class.
  template <class Impl>
  void PlayMouse(const std::vector<MouseCase>& cases, const std::function<IMLTextCtl*()>& make) {
    for (const MouseCase& c : cases) {
      SCOPED_TRACE(c.name);
      IMLTextCtl* ctl = make();
      for (const auto& e : c.events) Mouse(ctl, e[0], e[1], e[2]);
      const auto* impl = static_cast<Impl*>(static_cast<IMObject*>(ctl));
      EXPECT_EQ(impl->SelStart(), c.wantStart);
      EXPECT_EQ(impl->SelEnd(), c.wantEnd);
      ctl->Release();
    }
  }

  WMgr wmgr;
  Draw draw;
  Owner owner;
  PrintMgr prn;
  ctltest::FakeWindow win;
  std::unique_ptr<ctltest::SlotSwap> wmSlot, styleSlot, prnSlot;
};

}  // namespace textctltest
