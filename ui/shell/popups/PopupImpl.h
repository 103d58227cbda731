// The popups' classes and the helpers they share. Invariants:
// - A popup is held only by its window's child list once the window exists;
//   every handler that may close the window holds a reference until it
//   returns (MRef::Share), so nothing of the popup is touched after release.
// - The item tables hold at most POPUP_MAX_ITEMS pointers into the menu
//   manager's bar; further records are not shown.
// - Nothing is sent to a missing owner, context or manager.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "tarnw/AppMsgs.h"
#include "tarnw/DocMgr.h"
#include "tarnw/Draw.h"
#include "tarnw/Popups.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"
#include "tarnw/Window.h"

// Ids the popups send to classes without a public header of their own here.

namespace popup {

IMObject* Wm();
void ToScreen(IControl* ctl, int32_t* pt);
void ToClient(IControl* ctl, int32_t* pt);
// (x, y) of the reference control's window on the screen; without reference
// the point is on the screen already.
void ScreenPoint(IControl* ref, int32_t x, int32_t y, int32_t* sx, int32_t* sy);
void FitToMonitor(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
// The owner's drawing interface, or the first control's; the UI font selected.
IMObject* MeasureDraw(IControl* owner);
SIZE Extent(IMObject* draw, const char16_t* text);
void SetCursor(int32_t index);
void Capture(IControl* ctl);
// Gives up the mouse capture when the control holds it.
void EndCaptureOf(IMObject* ctl);
void PushModal(IMObject* obj);
void EndTooltip();
IImage* RscImage(uint32_t id);
// The window of kind 5 that holds the popup: made, the popup its child,
// animation and layer set, hover control, shown without activation, opened.
// Null when the platform made no window.
IWindow* OpenWindow(IControl* popup, int32_t x, int32_t y, int32_t w, int32_t h, int32_t animation,
                    int32_t layer);
// Forgets the popup's window, then closes it; closing may release the popup.
void CloseWindow(IWindow*& window);
// The same with the keyboard focus held where it is while the window goes.
void CloseWindowKeepingFocus(IWindow*& window);
// A selection list's window goes as above; the pointer shows the arrow again.
void CloseListWindow(IWindow*& window);
// The document manager makes the canvas of the control's window current.
void CanvasOfCtl(IControl* ctl);
// The context runs the command; without context, or when it declines, the
// script manager does.
void RunCommand(IMObject* context, const char16_t* command);
// The link of the menu's first record, navigation items included; 0 when
// the menu has none.
int32_t FirstLink(uint32_t bar, uint32_t menu);
// The bar's records of the menu, up to POPUP_MAX_ITEMS, navigation items only
// when asked; their count.
int32_t CollectItems(int32_t bar, int32_t menu, bool withNavigation,
                     const MENUITEM* (&items)[POPUP_MAX_ITEMS]);
// Enter to the context and to the script manager: repeat or confirm.
void ScriptEnter(IMObject* context);

}  // namespace popup

// What the three menus share: owner, level, bar, menu, window and submenu,
// the shown item records, and the messages they answer alike.
class CPopupMenuBase : public CControl {
 public:
  CPopupMenuBase(IControl* owner, uint32_t bar, uint32_t menu, uint32_t level);
  ~CPopupMenuBase() override;

  void* Msg(MSGDISPATCH) override;

  int32_t ItemCount() const { return m_count; }
  const MENUITEM* ItemAt(int32_t i) const { return i >= 0 && i < m_count ? m_items[i] : nullptr; }
  int32_t HotRow() const { return m_hot; }
  int32_t RowHeight() const { return m_rowH; }
  IWindow* Window() const { return m_window; }
  IControl* Submenu() const { return m_submenu; }
  bool Closing() const { return m_fClosing; }
  // Where the window stands on the screen.
  int32_t X() const { return m_x; }
  int32_t Y() const { return m_y; }
  int32_t W() const { return m_w; }
  int32_t H() const { return m_h; }

 protected:
  // Collects the bar's records of this menu, navigation items only when
  // asked; false when there is nothing to show. Until the window is taken the
  // popup counts as closing, so one that never opens tells its owner nothing
  // when it goes.
  bool BeginOpen(bool withNavigation);
  // The window made for the popup: from here it is open and modal, with the
  // mouse captured when asked. False without a window.
  bool TakeWindow(IWindow* win, bool capture);
  // First step of ending: false when the popup is closing already, else it
  // stops being modal and is closing from here.
  bool BeginEnd();
  // What every menu's Msg ends with: the messages the menus answer alike
  // (through the handlers below), the rest to the base. Kept out of the
  // base's own Msg, which a submenu may still reach while the base part
  // is destroyed.
  void* MenuMsg(MSGDISPATCH);
  void TellOwner(MSGID id, MPPTR mp);
  // Hands a packet to the open submenu in its window's coordinates.
  void ForwardToSubmenu(MOUSEPKT* p);
  // Ends and forgets the submenu.
  void EndSubmenu();
  void SetSubmenu(IControl* sub);
  // Ends the open submenu and opens the menu under the packet's point.
  void OpenSubmenu(uint32_t menu, const MOUSEPKT* p);
  // The same, the owner told the menu first.
  void OpenNotedMenu(int32_t menu, const MOUSEPKT* p);
  // An item chosen in the ring or the centred menu: the owner hears its link;
  // its submenu opens, or the menus close and its command runs.
  void Choose(const MENUITEM* it, const MOUSEPKT* p, IMObject* context);
  // The menus close for a chosen command, its canvas made current first.
  void CloseForCommand();
  // What every menu does first with a packet: nothing while closing, the
  // packet to the open submenu, else the arrow cursor. True when the packet
  // is dealt with.
  bool MouseTakenFirst(MOUSEPKT* p);
  virtual void* OnMouse(MOUSEPKT* p) = 0;
  virtual void* OnDraw() = 0;
  // Esc cancels.
  virtual void* OnKey(uint32_t key);
  // Cancel and done: a top menu ends, a submenu tells its parent.
  virtual void* OnEndPopup() = 0;
  virtual void* OnPopupCancel();
  virtual void* OnPopupDone();
  // The submenu of this kind at the packet's point, level one deeper.
  virtual IControl* MakeSubmenu(uint32_t menu, const MOUSEPKT* p) = 0;

  IControl* m_owner = nullptr;  // not referenced: it outlives its popups
  uint32_t m_level = 0;
  IWindow* m_window = nullptr;    // holds this popup in its child list
  IControl* m_submenu = nullptr;  // referenced while open
  IMObject* m_measure = nullptr;  // drawing interface used for measuring
  uint32_t m_bar = 0, m_menu = 0;
  int32_t m_x = 0, m_y = 0, m_w = 0, m_h = 0;
  const MENUITEM* m_items[POPUP_MAX_ITEMS] = {};
  int32_t m_count = 0;
  int32_t m_rowH = 0;
  int32_t m_hot = -1;
};

class CPopupMenuD final : public CPopupMenuBase {
 public:
  CPopupMenuD(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu, uint32_t level);
  void* Msg(MSGDISPATCH) override;
  // False when there is nothing to show or no window could be made.
  bool Open();

 private:
  void* OnMouse(MOUSEPKT* p) override;
  void* OnKey(uint32_t key) override;
  void* OnDraw() override;
  void* OnEndPopup() override;
  // A submenu was cancelled: the drop-down takes the mouse back.
  void* OnPopupCancel() override;
  void* OnPopupDone() override;
  void* OnCloseDone();
  IControl* MakeSubmenu(uint32_t menu, const MOUSEPKT* p) override;

  int32_t m_widest = 0, m_widestAccel = 0;
};

class CPopupMenuR final : public CPopupMenuBase {
 public:
  CPopupMenuR(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu, uint32_t level,
              bool continueVariant);
  ~CPopupMenuR() override;
  void* Msg(MSGDISPATCH) override;
  bool Open();

  int32_t MiddleRow() const { return m_middle; }
  int32_t Rows() const { return m_count + 1; }

 private:
  void* OnMouse(MOUSEPKT* p) override;
  void* OnDraw() override;
  void* OnEndPopup() override;
  void* OnSubmenuClosed();
  void* OnCloseDone();
  IControl* MakeSubmenu(uint32_t menu, const MOUSEPKT* p) override;
  // The item a row shows; null for the middle row.
  const MENUITEM* RowItem(int32_t row) const;

  int32_t m_widest = 0;
  int32_t m_middle = 0;
  bool m_continue = false;
};

class CPopupMenuC final : public CPopupMenuBase {
 public:
  CPopupMenuC(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu, uint32_t level);
  ~CPopupMenuC() override;
  void* Msg(MSGDISPATCH) override;
  bool Open();

  // The sector of a point of the window: 0 the centre, 1 to 16 a sector.
  static int32_t SectorAt(int32_t radius, int32_t x, int32_t y);
  int32_t HotSector() const { return m_hot; }
  int32_t Radius() const { return m_radius; }

 private:
  void* OnMouse(MOUSEPKT* p) override;
  void* OnDraw() override;
  void* OnEndPopup() override;
  void* OnSubmenuClosed();
  void* OnTooltip(const CTLHOVER* h);
  void* OnCloseDone();
  IControl* MakeSubmenu(uint32_t menu, const MOUSEPKT* p) override;
  void HideTooltip();
  void Geometry();

  int32_t m_radius = 70;
  int32_t m_cx = 71, m_cy = 71;
  int32_t m_labelH = 0;
  IImage* m_back = nullptr;  // a reference of the image cache
};

namespace popup {

// A new menu of class T opened: its control, or null (a menu whose window
// was never made is released here; one with a window goes with it).
template <class T, class... Args>
IControl* MakeOpened(Args... args) {
  auto* p = new (std::nothrow) T(args...);
  if (!p) return nullptr;
  if (!p->Open()) {
    if (!p->Window()) p->Release();
    return nullptr;
  }
  return p->Ctl();
}

}  // namespace popup

class CPopupSelR final : public CControl {
 public:
  CPopupSelR(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y, const char16_t* texts,
             void* data1, void* data2);
  ~CPopupSelR() override;
  void* Msg(MSGDISPATCH) override;
  void Open();

  int32_t RowCount() const { return m_count; }
  int32_t HotRow() const { return m_hot; }
  int32_t RowHeight() const { return m_rowH; }
  int32_t X() const { return m_x; }
  int32_t Y() const { return m_y; }
  int32_t W() const { return m_w; }
  int32_t H() const { return m_h; }
  const char16_t* Value() const { return m_value; }
  IWindow* Window() const { return m_window; }

 private:
  void* OnMouse(const MOUSEPKT* p);
  void* OnKey();
  void* OnDraw();
  void* OnEndPopup();
  void* OnSetTitle(const char16_t* text);
  void* OnCloseDone();
  void Answer(int32_t choice);
  const char16_t* Text(int32_t row) const;

  IMObject* m_answer;
  IWindow* m_window = nullptr;
  IMObject* m_measure = nullptr;
  std::vector<const char16_t*> m_texts;  // pointers into the caller's list
  void* m_data1;
  void* m_data2;
  int32_t m_x = 0, m_y = 0, m_w = 0, m_h = 0;
  int32_t m_widest = 0, m_rowH = 0, m_count = 0, m_hot = -1;
  char16_t m_value[POPUPSEL_VALUE_CHARS] = {};
};

class CPopupSelR2 final : public CControl {
 public:
  CPopupSelR2(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y);
  ~CPopupSelR2() override;
  void* Msg(MSGDISPATCH) override;

  int32_t ItemCount() const { return static_cast<int32_t>(m_items.size()); }
  int32_t HotRow() const { return m_hot; }
  int32_t RowHeight() const { return m_rowH; }
  int32_t X() const { return m_x; }
  int32_t Y() const { return m_y; }
  int32_t W() const { return m_w; }
  IWindow* Window() const { return m_window; }

 private:
  struct SelItem {
    std::u16string text, tooltip;
    IImage* image;
    void* value;
  };
  void* OnMouse(MOUSEPKT* p);
  void* OnKey();
  void* OnDraw();
  void* OnShow();
  void* OnEndPopup();
  void* OnTooltip(const CTLHOVER* h);
  void* OnAddItem(const MSGS_CtlSelAddItem* r);
  void* OnCloseDone();
  void CloseNow();

  IMObject* m_answer;
  IWindow* m_window = nullptr;
  IMObject* m_measure = nullptr;
  std::vector<SelItem> m_items;
  int32_t m_x = 0, m_y = 0, m_w = 0, m_h = 0;
  int32_t m_widest = 0, m_rowH = 0, m_hot = 0, m_tipRow = -1;
  bool m_imageColumn = false;
};

class CPopupScrnCap final : public CControl {
 public:
  CPopupScrnCap(SCRNWINRTN kind, IMObject* owner, bool magnifier, IImage* screen);
  ~CPopupScrnCap() override;
  void* Msg(MSGDISPATCH) override;
  // Makes the covering window; false when it could not be made.
  bool Open();
  // Answers the owner as cancelled without a window.
  void Cancel();

  const RECT& Selection() const;
  int32_t State() const { return m_state; }
  int32_t Zoom() const { return m_zoom; }
  int32_t SourceHalf() const { return m_srcHalf; }
  int32_t DisplayHalf() const { return m_dispHalf; }
  bool Valid() const { return m_valid; }
  IWindow* Window() const { return m_window; }
  IImage* Screen() const { return m_screen; }

 private:
  void* OnMouse(const MOUSEPKT* p);
  void* OnKey(uint32_t key);
  void* OnDraw();
  void* OnSize(const MSGS_CtlScrnCapSize* r);
  void* OnRetake();
  void Update(const MOUSEPKT& p);
  void Finish();
  void Redraw();
  void ZoomChanged();

  SCRNWINRTN m_kind;
  IMObject* m_owner;
  IWindow* m_window = nullptr;
  IMObject* m_prevCapture = nullptr;
  IImage* m_screen;
  int32_t m_ax = 0, m_ay = 0, m_px = 0, m_py = 0;
  bool m_valid = false, m_seen = false, m_magnifier;
  bool m_answered = false;
  int32_t m_zoom = 1, m_srcHalf = 50, m_dispHalf = 50, m_radius = 50;
  int32_t m_fixedW = 0, m_fixedH = 0;
  int32_t m_state = 0;
  MOUSEPKT m_last{};
};
