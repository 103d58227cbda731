// Shared pieces of the control tests: a running core system, an object that
// records what it is sent, a drawing interface and a window that answer the
// few messages controls ask of them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FrozenClock.h"
#include "tarnw.h"
#include "tarnw/UIStyleMgr.h"

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace ctltest {

// The core system (services, queue, master list) for the length of a test.
class SystemFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GetGPAdr();
    InitGPPtrs();
    vtest::FreezeTimerClock();
    ASSERT_NE(InitConApp(), nullptr);
  }
  void TearDown() override {
    if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
    vtest::RealTimerClock();
  }
};

// Puts an object in a slot for the length of a scope and restores the slot.
class SlotSwap {
 public:
  SlotSwap(uint32_t slot, IMObject* p) : m_slot(slot), m_old(pgp[slot]) { pgp[slot] = p; }
  ~SlotSwap() { pgp[m_slot] = m_old; }
  SlotSwap(const SlotSwap&) = delete;
  SlotSwap& operator=(const SlotSwap&) = delete;

 private:
  uint32_t m_slot;
  IMObject* m_old;
};

struct Sent {
  MSGID id;
  MPPTR arg;
};

// Records every message of the thread that made it, with its argument;
// answers from a small table. Put in a slot that other threads reach (the
// window manager's, which the main queue's wake-up from any posting thread
// goes to), it leaves their messages unrecorded and unanswered.
class Recorder : public IMObject {
 public:
  const std::thread::id owner = std::this_thread::get_id();
  void* Msg(MSGDISPATCH) override {
    if (std::this_thread::get_id() != owner) return nullptr;
    log.push_back({idMsg, mp});
    if (idMsg == MSG_ScriptRunText && mp) texts.emplace_back(reinterpret_cast<const char16_t*>(mp));
    for (const auto& a : answers)
      if (a.id == idMsg) return reinterpret_cast<void*>(a.arg);
    return nullptr;
  }
  size_t Count(MSGID id) const {
    size_t n = 0;
    for (const Sent& s : log) n += s.id == id;
    return n;
  }
  std::vector<MSGID> Ids() const {
    std::vector<MSGID> ids;
    for (const Sent& s : log) ids.push_back(s.id);
    return ids;
  }
  std::vector<Sent> log;
  std::vector<Sent> answers;
  std::vector<std::u16string> texts;
};

// A drawing interface: a text height, a target image, and a record of calls
// with the rectangles and colours they carried.
class FakeDraw : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    ids.push_back(idMsg);
    switch (idMsg) {
      case MSG_DrawGetTextHeight:
        return RtnInt(textHeight);
      case MSG_DrawGetImage:
        return image;
      case MSG_DrawSetFillColor:
        fill = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_DrawFillRect:
      case MSG_DrawSaveRect:
      case MSG_DrawClipRect:
        rects.push_back(*reinterpret_cast<const RECT*>(mp));
        return nullptr;
      case MSG_DrawGradientRect: {
        const auto* r = reinterpret_cast<const MSGS_DrawGradientRect*>(mp);
        gradient = {r->kind, static_cast<int32_t>(r->c1), static_cast<int32_t>(r->c2), 0};
        rects.push_back(*r->rect);
        return nullptr;
      }
      case MSG_DrawImageTiled: {
        const auto* r = reinterpret_cast<const MSGS_DrawImageIn*>(mp);
        tiled = r->image;
        rects.push_back(*r->rect);
        return nullptr;
      }
    }
    return nullptr;
  }
  int32_t textHeight = 16;
  IMObject* image = nullptr;
  uint32_t fill = 0;
  RECT gradient{};
  IImage* tiled = nullptr;
  std::vector<MSGID> ids;
  std::vector<RECT> rects;
};

// A framework window: answers its type, itself as window, its origin and
// the window messages a control sends, and keeps a log of them.
class FakeWindow : public CControl {
 public:
  FakeWindow() : CControl(nullptr, 1) { m_pWindow = this; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(CTLTYPE_WINDOW);
      case MSG_CtlGetWindow:
        return this;
      case MSG_CtlIsDrawable:
        return RtnBool(drawable);
      case MSG_WinIsClosed:
        return RtnBool(closed);
      case MSG_WinGetOrigin: {
        auto* p = reinterpret_cast<int32_t*>(mp);
        p[0] = origin[0];
        p[1] = origin[1];
        return nullptr;
      }
      case MSG_WinMove: {
        const auto* p = reinterpret_cast<const int32_t*>(mp);
        origin[0] = p[0];
        origin[1] = p[1];
        log.push_back({idMsg, 0});
        return nullptr;
      }
      case MSG_WinClose:
      case MSG_WinRefresh:
      case MSG_WinSetDim:
      case MSG_CtlCanDraw:
        log.push_back({idMsg, mp});
        return nullptr;
    }
    MSGFWDBASE(CControl);
  }
  void SetOuter(const RECT& r) { m_rcOuter = m_rcFrame = m_rcInner = r; }
  size_t Count(MSGID id) const {
    size_t n = 0;
    for (const Sent& s : log) n += s.id == id;
    return n;
  }
  bool drawable = true;
  bool closed = false;
  int32_t origin[2] = {0, 0};
  std::vector<Sent> log;
};

// A control kind of its own, to see what the base does for a derived class.
class TypedControl : public CControl {
 public:
  TypedControl(IControl* parent, uint32_t id, uint32_t type) : CControl(parent, id), m_type(type) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbOType) return RtnU32(m_type);
    MSGFWDBASE(CControl);
  }

 private:
  uint32_t m_type;
};

// A UI style whose every attribute is element * 100 + state * 10 +
// attribute, so that a test can tell which one a control asked for.
class AttrStyle : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_UIStyleGetAttr) {
      const auto* r = reinterpret_cast<const MSGS_UIStyleGetAttr*>(mp);
      return RtnU32(static_cast<uint32_t>(r->element * 100 + r->state * 10 + r->attribute));
    }
    return nullptr;
  }
};

// A plain control made under a parent; the parent's list holds it.
inline CControl* NewControl(IControl* parent, uint32_t id = 7) { return new CControl(parent, id); }

inline MOUSEPKT Pkt(int32_t kind, int32_t x, int32_t y, int32_t extra = 0) {
  MOUSEPKT p{};
  p.kind = kind;
  p.x = x;
  p.y = y;
  p.extra = extra;
  return p;
}

// Answers MSG_DrawTextExtent as a drawing interface of 6 x 12 per character.
inline void* TextExtent6x12(MPPTR mp) {
  const auto* r = reinterpret_cast<const MSGS_DrawTextExtent*>(mp);
  r->out->cx = static_cast<int32_t>(std::char_traits<char16_t>::length(r->text)) * 6;
  r->out->cy = 12;
  return nullptr;
}

// A 400 x 300 window on a drawing interface, with a window manager and a UI
// style in their slots for the length of a test.
template <class WMgrT, class StyleT, class DrawT = FakeDraw>
class WindowFixture : public SystemFixture {
 protected:
  void SetUp() override {
    SystemFixture::SetUp();
    wmgrSlot = std::make_unique<SlotSwap>(hWinMgr, &wmgr);
    styleSlot = std::make_unique<SlotSwap>(hUIStyleMgr, &style);
    win.Ctl()->CtlSetDraw(&draw);
    win.SetOuter({0, 0, 399, 299});
  }
  void TearDown() override {
    styleSlot.reset();
    wmgrSlot.reset();
    SystemFixture::TearDown();
  }

  WMgrT wmgr;
  StyleT style;
  DrawT draw;
  FakeWindow win;
  std::unique_ptr<SlotSwap> wmgrSlot, styleSlot;
};

}  // namespace ctltest
