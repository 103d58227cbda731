// Stand-ins for the control kinds the dialogs' templates use that the
// framework does not make yet (labels, edits, images, multi-line texts,
// combo boxes, group boxes). Each keyword is registered only while the
// control factory cannot build a line of it, so a real control, once
// registered, always wins. A stand-in answers the few messages the dialogs
// send to that kind and paints its text plainly.
#pragma once

#include <string>
#include <vector>

#include "controls/dialogs/DlgPeersImpl.h"

class IStr;
class IImage;

enum STANDINKIND : int32_t {
  STANDIN_LABEL = 0,
  STANDIN_EDIT = 1,
  STANDIN_IMAGE = 2,
  STANDIN_MLTEXT = 3,
  STANDIN_COMBO = 4,
  STANDIN_GROUP = 5,
  STANDIN_SLIDER = 6,   // "SLIDER2": a vertical groove with a thumb
  STANDIN_SLIDER1 = 7,  // "SLIDER"
};

class CDlgStandIn final : public CControl {
 public:
  CDlgStandIn(IControl* parent, uint32_t id, STANDINKIND kind, const char16_t* text);
  ~CDlgStandIn() override;
  void* Msg(MSGDISPATCH) override;

 private:
  struct Item {
    std::u16string text;
    void* user;
  };
  void* OnKey(uint32_t key);
  void* OnMouse(const MOUSEPKT* p);
  void* OnDrawStandIn();
  void* OnAddItem(const MSGS_TreeAddItem* r);
  void* OnSetSel(int32_t index);
  void Commit();
  void* OnSliderMouse(const MOUSEPKT* p);
  void SliderFollow(int32_t y);
  void SliderTell(MSGID id);

  STANDINKIND m_kind;
  std::u16string m_text;
  IStr* m_pML = nullptr;  // MLTEXT's text, owned
  IImage* m_pImage = nullptr;
  std::vector<Item> m_items;
  int32_t m_nSel = -1;
  int32_t m_nPos = 128, m_nMax = 255;  // sliders
  uint32_t m_thumb = 0xFF808080u;
  bool m_fDragging = false;

 public:
  void SetRange(int32_t max, int32_t pos) {
    m_nMax = max;
    m_nPos = pos;
  }
};

// Registers a stand-in for each keyword the control factory cannot build.
void DlgEnsureStandIns();
