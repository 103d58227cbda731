// Shared pieces of the text control tests: a window manager that answers
// Shift, focus, cursor and the clipboard; a drawing interface with 6-pixel
// characters that logs what is drawn; a print manager and an owner that
// record what they are sent.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/tests/ControlTestUtil.h"
#include "tarnw/PrintMgr.h"
#include "tarnw/TextControls.h"

namespace textctltest {

inline std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class WMgr : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_WMgrIsShiftDown:
        return RtnBool(shift);
      case MSG_WMgrSetFocusCtl:
        focus = reinterpret_cast<IMObject*>(mp);
        return nullptr;
      case MSG_WMgrSetCursor:
        cursors.push_back(static_cast<int32_t>(mp));
        return nullptr;
      case MSG_WMgrCopyText:
        clip = reinterpret_cast<IStr*>(mp)->StrPtr();
        hasClip = true;
        ++copies;
        return nullptr;
      case MSG_WMgrPasteText: {
        if (!hasClip) return nullptr;
        IStr* s = MakeStr();
        s->StrSet(clip.c_str());
        return s;
      }
    }
    return nullptr;
  }
  bool shift = false;
  bool hasClip = false;
  int copies = 0;
  IMObject* focus = nullptr;
  std::vector<int32_t> cursors;
  std::u16string clip;
};

// Characters are 6 pixels wide; the text height is 16.
class Draw : public IMObject {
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
      case MSG_DrawSetFillColor:
        fill = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_DrawSetTextColor:
        colour = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_DrawSetPenColor:
        pen = static_cast<uint32_t>(mp);
        return nullptr;
      case MSG_DrawRect:
        outlines.push_back({*reinterpret_cast<const RECT*>(mp), pen});
        return nullptr;
      case MSG_DrawFillRect:
        fills.push_back({*reinterpret_cast<const RECT*>(mp), fill});
        return nullptr;
      case MSG_DrawText: {
        const auto* t = reinterpret_cast<const MSGS_DrawText*>(mp);
        texts.push_back({t->x, t->y, colour, Narrow(t->text)});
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
    return nullptr;
  }
  void Clear() {
    texts.clear();
    fills.clear();
    frames.clear();
    outlines.clear();
  }
  // The fills of one colour.
  std::vector<RECT> FillsOf(uint32_t c) const {
    std::vector<RECT> out;
    for (const auto& f : fills)
      if (f.second == c) out.push_back(f.first);
    return out;
  }
  uint32_t fill = 0, colour = 0, pen = 0;
  int boxes = 0, depth = 0, painted = 0;
  std::vector<Text> texts;
  std::vector<std::pair<RECT, uint32_t>> fills;
  std::vector<std::pair<RECT, uint32_t>> outlines;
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

}  // namespace textctltest
