// The dialog hosts. Invariants: a host is a child of its window from its
// construction on, so closing the window releases the host and its
// controls; the owner is the control's notify target and is forgotten when
// the dialog ends; after the end every unhandled message is dropped. A host
// never destroys itself inside one of its own messages: the window close at
// the end is posted, with a reference held until it is delivered.
#pragma once

#include <string>
#include <vector>

#include "tarnw/BkImage.h"
#include "tarnw/Dialog.h"
#include "tarnw/Draw.h"
#include "tarnw/Window.h"

// The private "close my window now" message a host posts to itself.
constexpr MSGID MSG_DlgCloseNow = 17172;

// What both hosts share: title and subtitle, the ended and closing states,
// the run and end steps.
class CDlgHostBase : public CControl {
 public:
  CDlgHostBase(uint32_t id, const char16_t* title, bool modal);
  ~CDlgHostBase() override;

  // The messages both hosts answer alike; the rest go to the control base
  // or the owner.
  void* Msg(MSGDISPATCH) override;

  IWindow* Win() noexcept { return m_pWin; }
  bool Ended() const noexcept { return m_fEnded; }
  // From the first step of the end on: the window is about to close.
  bool Ending() const noexcept { return m_fEnding || m_fEnded; }
  // The title and subtitle joined, cut to DLG_CAPTION_MAX - 1 units.
  std::u16string Caption() const;

 protected:
  void SetText(std::u16string* dst, const char16_t* src);
  void* OnWinClosing();
  void* OnReqDlgEndHost();
  void* OnGetPos(int32_t* out);
  void* OnRefreshHost();
  void* OnTab(const MSGS_CtlReqDlgTab* r);
  // A key heard while the host itself holds the focus: the dialog answers
  // it first.
  void* OnKeyHost(MPPTR key);
  void* OnCloseNow();
  // Drags, closes or sets the arrow by where the mouse is on the caption.
  void* OnMouse(MOUSEPKT* p);
  // The direct children in list order.
  std::vector<IDbObject*> DirectChildren();
  // The steps of the run shared by both hosts, up to telling the owner.
  void RunCommon();
  // Ends: tells the controls and the owner, forgets the owner and has the
  // window closed after the current message.
  void EndCommon(int32_t v, bool focusStep);
  void* ToOwner(MSGID id, MPPTR mp);
  void MakeWin(int32_t kind, IControl* owner, POINT at, int32_t w, int32_t h);
  // Gives the window the caption as its name, whoever draws the caption:
  // the window manager, the task list and the user's tools find it by it.
  void NameWindow(const std::u16string& caption);
  // What each host does its own way.
  virtual void* OnResize(const RECT* r) = 0;
  // Where the mouse is on the caption: UISHIT_CLOSE, UISHIT_DRAG or
  // anything else for neither.
  virtual int32_t HitTest(const MOUSEPKT* p) = 0;
  virtual void* OnDraw() = 0;
  virtual void* OnRun() = 0;
  virtual void* OnTitle(const char16_t* s, bool sub) = 0;
  // Whether ending moves the focus on first.
  virtual bool FocusStepOnEnd() const = 0;

  IWindow* m_pWin = nullptr;
  std::u16string m_title, m_subtitle;
  std::u16string m_named;  // the caption the window was last named with
  bool m_fModal = true;
  bool m_fOwnerDrawn = false;
  bool m_fEnded = false;
  bool m_fEnding = false;
  bool m_fClosePosted = false;
  bool m_fTooltipPending = true;
};

class CDialog2 final : public CDlgHostBase {
 public:
  CDialog2(uint32_t id, int32_t w, int32_t h, const char16_t* title, bool modal, const POINT* pos,
           bool embedded);
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnResize(const RECT* r) override;
  int32_t HitTest(const MOUSEPKT* p) override;
  void* OnDraw() override;
  void* OnRun() override;
  void* OnTitle(const char16_t* s, bool sub) override;
  bool FocusStepOnEnd() const override { return true; }
  void* OnReframe();
  void* OnRelayout();
  int32_t CaptionHeight() const;
  // The caption drawn here when the UI style draws none.
  void DrawOwnCaption(const std::u16string& text);

  bool m_fEmbedded = false;
  bool m_fStyleCaption = true;  // the UI style draws caption and close box
  int32_t m_nStyleKind = 11;
};

class CDialog final : public CDlgHostBase {
 public:
  CDialog(uint32_t id, int32_t w, int32_t h, const char16_t* title, bool modal, const POINT* pos);
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnResize(const RECT* r) override;
  int32_t HitTest(const MOUSEPKT* p) override;
  void* OnDraw() override;
  void* OnRun() override;
  void* OnTitle(const char16_t* s, bool sub) override;
  bool FocusStepOnEnd() const override { return false; }

  RECT m_rcCaption{};
  RECT m_rcClose{};
};

// The ids a host leaves to the control base; every other id it does not
// answer goes to its owner.
inline bool DlgBaseHandles(MSGID id) {
  const MSGID block = id & MSGC_MASK;
  return block == MSGC_OBJ || block == MSGC_DBOBJ || block == MSGC_DB2 || block == MSGC_CTL ||
         id == MSG_ImgPaint;
}

// Where a host without a given position opens: the mouse less 10; with
// fallback50, (50, 50) when the mouse is at (0, 0).
POINT DlgOpenPoint(const POINT* pos, bool fallback50);

// Template factories of "DIALOG2" and "DIALOG".
IControl* MakeDialog2FromTemplate(const char16_t** cursor, IControl** parent);
IControl* MakeDialogFromTemplate(const char16_t** cursor, IControl** parent);

// The first object a template made as a host; anything else is closed or
// released and null answered.
IDlgCtl* DlgHostOf(IMObject* first);

// The module-wide position of the next "DIALOG2" host, or null.
const POINT* DlgNextPos();

// Posts through the main queue; size 0 passes arg itself.
void DlgPost(IMObject* target, MSGID msg, uint32_t size, const void* arg);
