// The display controls. Invariants: each owns its text or title (an IStr
// made at construction, never null unless memory ran out) and its image (a
// copy, or null); the icon's paint state stays within 0..2.
#pragma once

#include "tarnw/Label.h"

class IServices;

// What the labels share: the owned text and its three messages.
class CLabelBase : public CControl {
 public:
  CLabelBase(IControl* parent, uint32_t id, const char16_t* text);
  ~CLabelBase() override;
  ILabelCtl* Lbl() noexcept { return static_cast<ILabelCtl*>(Ctl()); }
  const char16_t* Text() const noexcept;
  // The label type, and the text read and set (setting repaints).
  void* Msg(MSGDISPATCH) override;

 protected:
  // MSG_LblSetText: copies the text and, when asked, repaints.
  void* OnSetText(const char16_t* text, bool repaint);
  // Paints each direct child.
  void DrawChildren() { DbSendImmediate(MSG_CtlDraw, nullptr); }

  IStr* m_pText = nullptr;
};

// What the plain and the styled label share: the frame and wrap switches.
class CTextLabel : public CLabelBase {
 public:
  CTextLabel(IControl* parent, uint32_t id, const char16_t* text, bool frame, bool wrap);
  void* Msg(MSGDISPATCH) override;

 protected:
  bool m_fFrame, m_fWrap;
};

class CLabelCtl final : public CTextLabel {
 public:
  CLabelCtl(IControl* parent, uint32_t id, const char16_t* text, bool group, bool frame, bool wrap);
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnLabelDraw();
  bool m_fGroup;
};

class CLabelCtl2 final : public CTextLabel {
 public:
  CLabelCtl2(IControl* parent, uint32_t id, const char16_t* text, bool frame, bool wrap);
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnLabelDraw();
};

class CGroupBox final : public CLabelBase {
 public:
  CGroupBox(IControl* parent, uint32_t id, const char16_t* title);
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnGroupDraw();
};

// What the icon and the image view share: the owned image.
class CImageHolder : public CControl {
 public:
  CImageHolder(IControl* parent, uint32_t id, const char16_t* path);
  ~CImageHolder() override;
  IButtonCtl* Btn() noexcept { return static_cast<IButtonCtl*>(Ctl()); }
  IImage* Image() const noexcept { return m_pImage; }

 protected:
  // MSG_BtnSetImage: keeps a copy; a null image changes nothing.
  void* OnSetImage(IImage* image);
  IImage* m_pImage = nullptr;
};

class CIconCtl final : public CImageHolder {
 public:
  CIconCtl(IControl* parent, uint32_t id, const char16_t* path, bool switchMode);
  void* Msg(MSGDISPATCH) override;
  int32_t State() const noexcept { return m_nState; }
  bool On() const noexcept { return m_fOn; }

 private:
  void* OnIconMouse(const MOUSEPKT* pkt);
  void* OnIconDraw();
  void SetState(int32_t state);
  void Notify(uint8_t state);
  bool m_fSwitch;
  int32_t m_nState = 0;  // 0 normal, 1 hot, 2 pressed
  bool m_fOn = false;
};

class CImageCtl final : public CImageHolder {
 public:
  CImageCtl(IControl* parent, uint32_t id, const char16_t* path, bool frame, bool rounded);
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnImageDraw();
  bool m_fFrame, m_fRounded;
};

// Reads the flag token of a template line and sets bit i for each words[i]
// the token begins with; false when there is no token.
bool ScanFlagToken(IServices* svc, const char16_t** p, const char16_t* const* words, uint32_t count,
                   uint32_t* bits);

IControl* MakeLabelFromTemplate(const char16_t** cursor, IControl** parent);
IControl* MakeLabel2FromTemplate(const char16_t** cursor, IControl** parent);
IControl* MakeGroupBoxFromTemplate(const char16_t** cursor, IControl** parent);
IControl* MakeIconFromTemplate(const char16_t** cursor, IControl** parent);
IControl* MakeImageFromTemplate(const char16_t** cursor, IControl** parent);
