// The framework window. Invariants:
// - It is a child of the control list, which holds its one reference; closing
//   it releases that reference, and its destructor tells the window manager
//   before anything else can reach it.
// - The platform window carries the object's address as its user data until
//   the window is closed; events for a window whose object is gone are dropped.
// - The back buffer always has the client area's size after a layout: 32-bit
//   pixels, blue, green, red, alpha, bottom row first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/HostImpl.h"
#include "shell/clipboard/DropTargetImpl.h"
#include "tarnw/AniMgr.h"
#include "tarnw/BkImage.h"
#include "tarnw/Control.h"
#include "tarnw/Draw.h"
#include "tarnw/Window.h"

class CWindowM : public CControl {
 public:
  CWindowM(IMObject* parent, uint32_t id, int32_t kind);
  ~CWindowM() override;

  void* Msg(MSGDISPATCH) override;

  // Makes the platform window; false leaves the object without one.
  bool Create(IControl* owner, int32_t x, int32_t y, int32_t w, int32_t h, bool gel);
  void Show(bool maximised);

  IWindow* AsWindow() { return reinterpret_cast<IWindow*>(static_cast<IMObject*>(this)); }
  static CWindowM* FromUser(uintptr_t user);
  wplat::WinId Handle() const { return m_hwnd; }
  IBkImage* BackBuffer() const { return m_image; }

  // The window that last got a mouse event (keys and the wheel go to it).
  static CWindowM* MouseWindow();
  static void SetMouseWindow(CWindowM* w);

 private:
  // Events (WindowEvents.cpp).
  void* OnEvent(const wplat::Event* ev);
  void* OnMouseEvent(const wplat::Event& ev);
  void* OnPaint();

  // Window operations (Window.cpp).
  void* OnDestroyedByOther();
  void* OnClose();
  void* OnMove(const int32_t* xy);
  void* OnOpen();
  void* OnSetMaximized(bool maximised);
  void* OnSetDim(int32_t mode);
  void* OnPlaceAfter(wplat::WinId above);
  void* OnGetPlacement();
  void* OnSetTitle(const char16_t* title);
  void* OnMinimize();
  void* OnGetOrigin(int32_t* out);
  void* OnGetScreenRect(int32_t* out);
  void* OnLayout();
  void* OnDraw();
  void* OnRefresh();
  void* OnDrawFrame();
  void* OnFrameMouse(const MSGS_WinFrameMouse* p);
  void* OnEscPending();
  void* OnSetFocus();
  void* OnCanDraw(bool on);
  void* OnCloseAnimated(IMObject* target);
  void StartAnimation(bool forward);
  void EndAnimation();
  // Clears the current-canvas slot when it holds this window or a control
  // in it: the current document is read through that slot.
  void ForgetCanvasSlot();
  void* OnAniDone();
  void* OnSnapshot();
  void* OnDrop(const MSGS_WinDrop* p);
  void* OnLogObject(const MSGS_LogObject* p);
  void FillBack();

  int32_t m_kind;
  int32_t m_openEffect = 0;
  int32_t m_aniPhase = 0;  // 1 opening, 2 closing
  IBkImage* m_snapshot = nullptr;
  IAniMgr* m_animator = nullptr;
  IMObject* m_closeTarget = nullptr;
  wplat::WinId m_hwnd = 0;
  IMObject* m_document = nullptr;
  ISubscribe* m_subscribe = nullptr;
  IControl* m_menuBar = nullptr;
  int32_t m_frameColour = static_cast<int32_t>(0xFFBDF0FF);
  int32_t m_restore[4] = {};
  int32_t m_layer = 7;
  int32_t m_screen[4] = {};  // client area on the screen, inclusive
  DEVICE m_dev{};
  IBkImage* m_image = nullptr;
  std::unique_ptr<CDropTarget> m_dropTarget;  // from MSG_WinEnableDrop
  IDraw* m_draw = nullptr;
  int32_t m_lastMouseX = INT32_MIN;
  int32_t m_lastMouseY = INT32_MIN;
  int32_t m_drawLock = 0;
  int32_t m_captionInset = 0;
  int32_t m_titleInset = 78;
  bool m_firstPaint = true;
  bool m_sizeChanged = true;
  bool m_dimmed = false;
  bool m_noActivate = false;
  bool m_maximised = false;
  bool m_minimised = false;
  bool m_closed = false;
  bool m_closeReleased = false;  // MSG_WinClose has let the window go
  bool m_ownFrame = false;
  bool m_dimWhileDragging = false;
  bool m_resizable = false;
  bool m_quitOnClose = false;
  bool m_quitRequested = false;  // its close box took the quit path already
  bool m_captionButtons = false;
  bool m_layeredPopup = false;
  bool m_userData = false;
};

// The program-wide state of the window procedure and of frame drags.
namespace shell {
// Set while the first completed paint of the program is pending.
bool& ProgramFirstPaint();
}  // namespace shell
