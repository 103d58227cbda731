// The four button classes. Invariants: every caption buffer holds a
// terminated string of at most BTN_CAPTION_MAX - 1 units; a bound variable
// belongs to the caller and is never freed here; the capture a press takes
// is given back by the release (or a drag off a CButtonCtl).
#pragma once

#include "tarnw/Button.h"

// The shared answer of the four classes for ids they do not handle: the
// database and control protocols go to the base, everything else answers 0.
bool ButtonPassesToBase(MSGID id) noexcept;
// Copies at most BTN_CAPTION_MAX - 1 units; null gives an empty caption.
void CopyCaption(char16_t (&dst)[BTN_CAPTION_MAX], const char16_t* src) noexcept;
// Messages every button sends on its way.
void BtnNotify(IMObject* target, uint32_t id, IControl* button, bool state);
void BtnWMgr(MSGID id, MPPTR arg);
void BtnEndDialog(IMObject* parent, uint32_t id);
// The ring inside outer that shows the control the keys go to.
void DrawKeyRing(IMObject* draw, const RECT& outer);
// Places a new button (no place given: none) and sets whether it ends its
// dialog and is the default one.
IButtonCtl* BtnPlace(IButtonCtl* btn, const CTRLLOC* loc, bool endDlg, bool dflt);

class CButtonCtl final : public CControl {
 public:
  CButtonCtl(IControl* parent, uint32_t id, BUTTONTYPE kind, int32_t value);
  void* Msg(MSGDISPATCH) override;

  IButtonCtl* Btn() noexcept { return static_cast<IButtonCtl*>(Ctl()); }
  BUTTONTYPE Kind() const noexcept { return m_kind; }

 private:
  void* OnMouse(const MOUSEPKT* pkt);
  void* OnButtonKey();
  void* OnPaint();
  void OnLeftDown(const MOUSEPKT* pkt);
  void OnLeftUp();
  void ToggleAndRelease();
  void RepaintRadioGroup();
  void StoreBound(int32_t v) noexcept {
    if (m_pBound) *m_pBound = v;
  }

  BUTTONTYPE m_kind;
  int32_t m_nValue;
  int32_t* m_pBound = nullptr;
  bool m_fChecked = false;
  bool m_fPressed = false;
  bool m_fKeyActive = false;
  bool m_fTakesFocus;
  IImage* m_pImage = nullptr;
  RECT m_rcIndicator{};
  char16_t m_szCaption[BTN_CAPTION_MAX] = {};
  char16_t m_szCaption2[BTN_CAPTION_MAX] = {};
};

// What the three buttons painted by the UI style share: a caption, an image,
// a checked (or pressed) state, a bound variable, and the answers to the
// messages that set them. Each kind answers what differs before this one.
class CStyledButton : public CControl {
 public:
  using CControl::CControl;
  void* Msg(MSGDISPATCH) override;
  IButtonCtl* Btn() noexcept { return static_cast<IButtonCtl*>(Ctl()); }

 protected:
  virtual void* OnMouse(const MOUSEPKT* pkt) = 0;
  virtual void* OnPaint() = 0;

  int32_t* m_pBound = nullptr;
  bool m_fChecked = false;
  IImage* m_pImage = nullptr;
  char16_t m_szCaption[BTN_CAPTION_MAX] = {};
};

class CCheckBox final : public CStyledButton {
 public:
  CCheckBox(IControl* parent, uint32_t id) : CStyledButton(parent, id) {}
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnMouse(const MOUSEPKT* pkt) override;
  void* OnPaint() override;
};

class CRadioBtn final : public CStyledButton {
 public:
  CRadioBtn(IControl* parent, uint32_t id, int32_t value) : CStyledButton(parent, id), m_nValue(value) {}
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnMouse(const MOUSEPKT* pkt) override;
  void* OnPaint() override;

  int32_t m_nValue;
};

// Its checked state is whether it is pressed; it binds no variable.
class CPushButton final : public CStyledButton {
 public:
  CPushButton(IControl* parent, uint32_t id) : CStyledButton(parent, id) {}
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnMouse(const MOUSEPKT* pkt) override;
  void* OnPaint() override;
  void* OnPushKey(uint32_t key);

  bool m_fHover = false;
};

// Paints a styled check box or radio button through the UI-style manager.
void PaintStyledCheck(IControl* ctl, bool checked, uint32_t firstImage, const char16_t* caption,
                      const RECT* outer);

// Template factories.
IControl* MakeButtonFromTemplate(const char16_t** cursor, IControl** parent);
IControl* MakeCheckBoxFromTemplate(const char16_t** cursor, IControl** parent);
IControl* MakePushButtonFromTemplate(const char16_t** cursor, IControl** parent);
IControl* MakeRadioBtnFromTemplate(const char16_t** cursor, IControl** parent);
