// The code editor on stand-ins: a window, a drawing interface whose font
// gives every glyph 10 pixels (so the gutter is 50 and the text starts at
// x = 54), the text controls' window manager, and a time manager that
// records its timers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextCtlTestUtil.h"
#include "controls/tests/ControlTestUtil.h"
#include "draw/text/TextEditImpl.h"

namespace tetest {

using textctltest::WMgr;

// SetUp puts wm and tm into the manager slots, makes an editor inside a fake window that paints
// into Draw, and sizes it. Tests act through Press, Mouse or messages and read back either the
// cells, through the buffer, or the painting, through the logs of Draw and its Font. No timer
// fires by itself: a test sends the ticks. With this advance, column n of a line without tabs
// starts at x = 54 + 10 * n.
constexpr int32_t kAdvance = 10;

struct Glyph {
  char16_t ch;
  int32_t x, y;
  uint32_t colour;
};

class Font : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case FTFontMsg::MSG_FontCharAdvance:
        return RtnInt(kAdvance);
      case FTFontMsg::MSG_FontDrawCharAt: {
        const auto* r = reinterpret_cast<const MSGS_FontDrawCharAt*>(mp);
        // The colour is read now, so a later change of the text colour leaves this entry as it
        // was. The pointer must be set before the first glyph is drawn.
        glyphs.push_back({static_cast<char16_t>(r->ch), r->x, r->y, *colour});
        return nullptr;
      }
    }
    return nullptr;
  }
  uint32_t* colour = nullptr;
  std::vector<Glyph> glyphs;
};

struct Text {
  std::u16string text;
  int32_t x, y, align;
  uint32_t colour;
};

class Draw : public textctltest::DrawLog {
 public:
  // The font points at this object's own text colour, so a copied Draw would still read the
  // original's.
  Draw() { font.colour = &text; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DrawSetFont:
        face = reinterpret_cast<const MSGS_DrawSetFont*>(mp)->face;
        height = reinterpret_cast<const MSGS_DrawSetFont*>(mp)->height;
        return nullptr;
      case MSG_DrawGetFont:
        return &font;
      case MSG_DrawTextAligned: {
        const auto* t = reinterpret_cast<const MSGS_DrawTextAligned*>(mp);
        texts.push_back({t->text, t->x, t->y, t->align, text});
        return nullptr;
      }
    }
    MSGFWDBASE(DrawLog);
  }
  // Load paints too, so a test clears the logs before the paint it wants to count; face and height
  // stay.
  void Clear() {
    DrawLog::Clear();
    font.glyphs.clear();
    texts.clear();
  }
  Font font;
  std::u16string face;
  int32_t height = 0;
  std::vector<Text> texts;
};

class TimeMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_TimeAdd) {
      const auto* t = reinterpret_cast<const MSGS_TimeAdd*>(mp);
      added.push_back(*t);
      running.push_back(t->id);
    } else if (idMsg == MSG_TimeRemove) {
      removed.push_back(static_cast<uint32_t>(mp));
      // An id added twice stands in running twice, and this drops both entries.
      std::erase(running, static_cast<uint32_t>(mp));
    }
    return nullptr;
  }
  bool Running(uint32_t id) const { return std::find(running.begin(), running.end(), id) != running.end(); }
  std::vector<MSGS_TimeAdd> added;
  std::vector<uint32_t> removed, running;
};

// Keys with their modifier state.
struct Key {
  uint32_t code;
  bool shift = false;
  bool ctrl = false;
};

class EditorTest : public ctltest::SystemFixture {
 protected:
  // The editor's rectangle: 9 rows of 20 pixels fit (row tops 2 to 162).
  static constexpr RECT kRect{0, 0, 399, 201};

  void SetUp() override {
    SystemFixture::SetUp();
    wm.hasClip = true;  // the editor's tests start with text on the clipboard
    wmSlot = std::make_unique<ctltest::SlotSwap>(hWinMgr, &wm);
    tmSlot = std::make_unique<ctltest::SlotSwap>(hTimeMgr, &tm);
    win = new ctltest::FakeWindow();
    win->SetOuter({0, 0, 799, 599});
    win->Ctl()->CtlSetDraw(&draw);
    static const CTRLLOC loc{CTRLLOC_ALL, 0, 0, 0, 0, 0};
    ed = MakeTextEdit(win->Ctl(), 3, &loc);
    ASSERT_NE(ed, nullptr);
    RECT r = kRect;
    ed->CtlResize(&r);
  }
  void TearDown() override {
    // The window goes first, while wm and tm are still in their slots for anything its release
    // calls; the slots follow in the reverse order of SetUp.
    win->Release();
    tmSlot.reset();
    wmSlot.reset();
    SystemFixture::TearDown();
  }

  CTextEdit* Ed() { return static_cast<CTextEdit*>(static_cast<IMObject*>(ed)); }
  ITxBfr* Bfr() { return Ed()->Buffer(); }
  void Load(std::u16string_view text) {
    MRef<IStr> s(MakeStr(std::u16string(text).c_str()));
    ed->MLLoadText(s.get());
    // Advances are measured while painting, so a hit test after Load depends on this call.
    ed->CtlDraw();
  }
  std::u16string Plain() {
    std::u16string s;
    uint32_t cursor = 0;
    while (auto* c = static_cast<TXECELL*>(Bfr()->TxNext(&cursor)))
      s.push_back(static_cast<char16_t>(c->unit));
    return s;
  }
  std::vector<int32_t> Lines() {
    std::vector<int32_t> v;
    uint32_t cursor = 0;
    while (auto* c = static_cast<TXECELL*>(Bfr()->TxNext(&cursor))) v.push_back(c->line);
    return v;
  }
  // The modifiers hold for this one key only. A control letter is already in the code, such as 3,
  // so the ctrl flag is for keys like Ctrl+End.
  void Press(const Key& k) {
    wm.shift = k.shift;
    wm.ctrl = k.ctrl;
    ed->CtlKey(k.code);
    wm.shift = wm.ctrl = false;
  }
  void Type(std::u16string_view s) {
    for (char16_t c : s) Press({c});
  }
  void Mouse(int32_t kind, int32_t x, int32_t y, int32_t extra = 0) {
    MOUSEPKT p{kind, x, y, extra, ed, win->Ctl(), 0, x, y};
    ed->CtlMouse(&p);
  }
  TXSEL Sel() { return *Bfr()->TxGetSel(); }
  // Writes straight into the buffer's selection without a check or a paint: the caller keeps start
  // <= end, both within the cell count.
  void SetSel(int32_t anchor, int32_t start, int32_t end) { *Bfr()->TxGetSel() = {anchor, start, end}; }

  WMgr wm;
  TimeMgr tm;
  Draw draw;
  ctltest::FakeWindow* win = nullptr;
  IMLTextCtl* ed = nullptr;
  std::unique_ptr<ctltest::SlotSwap> wmSlot, tmSlot;
};

// Units from 128 up become '?', so two different ones compare equal, and a real '|' looks like a
// line feed.
inline std::string A(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c == u'\n' ? '|' : c < 128 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace tetest
