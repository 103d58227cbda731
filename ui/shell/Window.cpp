/*
 * Runs the shell's windows from creation to teardown, with a host platform window and a back
 * buffer behind each. Requests arrive as messages in Msg, which answers the short ones itself and
 * hands the rest to the On methods. Layout derives the rectangles and sizes the back buffer,
 * drawing fills it and refresh paints it out, so the three run in that order. The pgp slots, the
 * frame drag record and the mouse window are shared between windows, so the destructor clears
 * those that still point to the dying one. Both ways of closing end in Release and leave the
 * teardown to the destructor.
 */
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "shell/ShellSessionImpl.h"
#include "shell/WinAppImpl.h"
#include "shell/WindowImpl.h"
#include "tarnc/PackMgr.h"
#include "tarnw/PlatformIcon.h"
#include "tarnw/WinApp.h"
#include "tarnw/WinMgr.h"

namespace {

// The program's picture from the built-in pack, the one its desktop entry
// installs too, on the windows the desktop frames.
constexpr char16_t kProgramIcon[] = u"velmora.png";

// Both services are optional: without icon support in the host, or without a pack manager, the
// window's icon is left as it is.
void SetProgramIcon(wplat::IPlatform* host, wplat::WinId win) {
  auto* icons = dynamic_cast<wplat::IWindowIcons*>(host);
  auto* packs = GPObj<IPackMgr>(hPackMgr);
  if (!icons || !packs) return;
  // The reference keeps the image alive while the raster taken from it is read below.
  MRef<IImage> icon(packs->PackLoadImage(nullptr, kProgramIcon));
  const IMGRASTER* r = icon ? icon->ImgGetRaster() : nullptr;
  // The pixel bytes are handed over without conversion, so an image that is not four bytes a pixel
  // is skipped.
  if (!r || !r->pixels || r->bytesPerPixel != 4) return;
  icons->SetIcon(win, {reinterpret_cast<const uint8_t*>(r->pixels), r->width, r->height, r->rowBytes});
}

// Control ids of the windows: a counter from 1.
uint32_t g_nextWindowId = 1;
// The window whose destruction is under way; the window procedure leaves it alone.
CWindowM* g_destroying = nullptr;
// Set from mouse events other than the wheel, and emptied when that window is destroyed.
CWindowM* g_mouseWindow = nullptr;

// One frame drag or resize at a time for the whole program.
struct FrameDrag {
  // Null means that no drag is under way; the other fields count only while this is set.
  CWindowM* window = nullptr;
  // Bits: 1 top, 2 right, 4 bottom, 8 left. A corner is a sum, such as 9 for top left, and 15
  // moves all four sides, which moves the window.
  int32_t edges = 0;
  // Pointer position of the last packet, on the screen; each new packet applies the difference to
  // it.
  int32_t lastX = 0, lastY = 0;
  int32_t rect[4] = {};  // screen, inclusive
  // What the capture call returned when the drag began; it gets the capture back at the end.
  IControl* prevCapture = nullptr;
} g_drag;

// Layer, kind flags and frame of each window kind; own frames follow the
// session's untitled-windows setting for kinds 1 and 7.
struct KindRow {
  // Starting value of m_layer; MSG_WinSetLayer can change it for a single window.
  int32_t layer;
  // Goes to the window manager with the rollover candidate message at the end of Create.
  int32_t rolloverKind;
  // Such a window is shown without being activated, and OnSetFocus leaves it alone.
  bool noActivate;
  // The image is switched to layered, and Show draws the window at once instead of waiting for a
  // paint event.
  bool layeredPopup;
};
// Indexed by the kind number itself, so rows must not be reordered or left out.
constexpr KindRow kWindowKinds[8] = {
    {7, 0, false, false},  // 0: none of ours
    {6, 7, false, false},  // 1 document
    {2, 5, true, false},   // 2 popup without activation
    {1, 1, true, false},   // 3 tooltip
    {1, 3, true, false},   // 4 topmost popup
    {2, 5, true, true},    // 5 drop-down
    {2, 5, false, true},   // 6 dialog
    {3, 9, false, false},  // 7 dialog with embedded controls
};

// A kind outside 1 to 7, such as 9 or -1, gets row 0 and cannot read past the table.
const KindRow& WindowRow(int32_t kind) { return kWindowKinds[(kind >= 1 && kind <= 7) ? kind : 0]; }

IMObject* WinMgr() { return pgp[hWinMgr]; }

}  // namespace

namespace shell {
// Hands out a reference to one flag for the whole program; OnPaint reads it and clears it through
// the same call.
bool& ProgramFirstPaint() {
  static bool pending = true;
  return pending;
}
}  // namespace shell

CWindowM* CWindowM::MouseWindow() { return g_mouseWindow; }

void CWindowM::SetMouseWindow(CWindowM* w) { g_mouseWindow = w; }

// Turns the user value given to CreateWin back into its window. A window inside its destructor
// gives null, so events the host sends during DestroyWin do not reach a half-dismantled object.
// The pointer is compared but not followed.
CWindowM* CWindowM::FromUser(uintptr_t user) {
  auto* w = reinterpret_cast<CWindowM*>(user);
  return w == g_destroying ? nullptr : w;
}

// Makes no host window yet: Create does that, since it can fail and report it. A window is its own
// window, hence m_pWindow.
CWindowM::CWindowM(IMObject* parent, uint32_t id, int32_t kind)
    : CControl(AsControl(parent), id), m_kind(kind) {
  m_pWindow = this;
}

// The current canvas may be this window or an object in its sublist, which runs from m_pNext up to
// but not including m_pSLEnd. Either would leave a dangling pointer in the slot. A canvas found
// elsewhere keeps its place.
void CWindowM::ForgetCanvasSlot() {
  IMObject* canvas = pgp[hCurCanvas];
  if (!canvas) return;
  bool mine = canvas == static_cast<IMObject*>(this);
  for (IDbObject* p = m_pNext; !mine && p && m_pSLEnd && p != m_pSLEnd; p = p->DbNext())
    mine = static_cast<IMObject*>(p) == canvas;
  if (mine) pgp[hCurCanvas] = nullptr;
}

// The order matters: the sublist hears of the closing first, then the shared slots are emptied,
// then the drawing objects go, then the host window. Focus and activation are passed on last, when
// nothing leads back here.
CWindowM::~CWindowM() {
  DbSendAll(MSG_CtlSetClosing, nullptr);
  ForgetCanvasSlot();
  g_destroying = this;
  m_userData = false;
  IMObject* wm = WinMgr();
  if (wm) {
    // Only a capture inside this window ends with it.
    auto* cap = static_cast<IControl*>(wm->Msg(MSG_WMgrGetCaptureCtl, 0));
    if (cap && cap->CtlGetWindow() == AsWindow()) wm->Msg(MSG_WMgrCaptureCtl, 0);
  }
  // The cursor's window too: a dialog opened after this window went (an
  // alert for a typed line, a save question at the end) takes its owner from
  // these slots.
  for (uint32_t slot : {hActiveWin, hCsrWin, hCsrGDraw, hHoverWin})
    if (pgp[slot] == this) pgp[slot] = nullptr;
  if (g_mouseWindow == this) g_mouseWindow = nullptr;
  // A record left pointing here would also make OnFrameMouse refuse a drag to the other windows.
  if (g_drag.window == this) g_drag = FrameDrag{};
  const bool wasClosed = m_closed;
  // Set ahead of the calls below, so a close, a frame drawing or a drop request that they lead
  // back to finds the window closed and does nothing.
  m_closed = true;
  if (m_subscribe) {
    // Msg relays through this pointer whenever it is not null, and messages can still arrive
    // during the teardown, so it is nulled as well as released.
    m_subscribe->Release();
    m_subscribe = nullptr;
  }
  if (wm) wm->Msg(MSG_WMgrWindowGone, MpPtr(this));
  EndAnimation();
  // The image lets go of the drawing interface before that is released, so it does not keep a
  // pointer to it.
  if (m_image) m_image->ImgSetDraw(nullptr);
  if (m_draw) m_draw->Release();
  if (m_image) m_image->Release();
  m_draw = nullptr;
  m_image = nullptr;
  // Made with the host window's handle, so it goes before that window does.
  m_dropTarget.reset();
  if (!wasClosed || m_hwnd) {
    if (wplat::IPlatform* host = shell::Host(); host && m_hwnd) host->DestroyWin(m_hwnd);
    m_hwnd = 0;
  }
  IMObject* sys = pgp[hSystemM];
  const bool shuttingDown = sys && AsBool(sys->Msg(MSG_SysIsShuttingDown, 0));
  // OnClose sets m_quitRequested once the quit was accepted, which keeps the program from being
  // asked twice.
  if (m_quitOnClose && !shuttingDown) {
    // Gone without its close box (another client destroyed it): the same
    // quit path, so documents are asked and the document set is kept.
    if (!m_quitRequested) WinAppRequestQuit();
  } else if (!shuttingDown) {
    if (IMObject* cmds = pgp[hCmdMgr]) cmds->Msg(MSG_CmdMgrFocus, 0);
    if (wm) wm->Msg(MSG_WMgrActivate, 0);
  }
  // A later window may be allocated at this same address, and FromUser would refuse it if the
  // pointer stayed.
  g_destroying = nullptr;
}

// ---------------------------------------------------------------------------
// Creation

IWindow* MakeWindowOf(WINTYPE kind, IControl* owner, int32_t x, int32_t y, int32_t w, int32_t h, bool show,
                      bool maximised, bool gel) {
  IMObject* list = pgp[hControlList];
  // Create uses the host without testing it, so its presence is settled here.
  if (!shell::Host() || !list) return nullptr;
  // The id is used up even when Create fails, so ids can have gaps.
  auto* win = new (std::nothrow) CWindowM(list, g_nextWindowId++, kind);
  if (!win) return nullptr;
  // Emptied for each new window, tooltips included, so whoever makes a tooltip has to fill the
  // slot after this returns.
  pgp[hTooltipWin] = nullptr;
  win->DbMoveToFirst();
  // The destructor copes with a window that got no host handle, image or drawing interface, so
  // Release is enough after a failure.
  if (!win->Create(owner, x, y, w, h, gel)) {
    win->Release();
    return nullptr;
  }
  if (show) win->Show(maximised);
  return win->AsWindow();
}

IWindow* MakeWindow(WINTYPE kind, IControl* owner, int32_t x, int32_t y, int32_t w, int32_t h, bool show,
                    bool maximised) {
  return MakeWindowOf(kind, owner, x, y, w, h, show, maximised, false);
}

// Differs from MakeWindow in the gel flag alone, which Create turns into a click-through, topmost
// host window.
IWindow* MakeGelWindow(WINTYPE kind, IControl* owner, int32_t x, int32_t y, int32_t w, int32_t h, bool show,
                       bool maximised) {
  return MakeWindowOf(kind, owner, x, y, w, h, show, maximised, true);
}

// Fits the rectangle, takes over the traits of the kind, makes the host window and then the back
// buffer at its real size. False means that the host gave no window; a missing image or drawing
// interface is no failure, and later code tests for null.
bool CWindowM::Create(IControl* owner, int32_t x, int32_t y, int32_t w, int32_t h, bool gel) {
  wplat::IPlatform* host = shell::Host();
  if (IMObject* wm = WinMgr()) {
    // The manager gets the addresses of the arguments, so it can change them in place; all that
    // follows uses the fitted values.
    MSGS_WMgrFitToMonitor fit{&x, &y, &w, &h};
    wm->Msg(MSG_WMgrFitToMonitor, MpPtr(&fit));
  }
  // Inclusive corners: x 100 with width 300 gives a right edge of 399.
  m_restore[0] = x, m_restore[1] = y, m_restore[2] = x + w - 1, m_restore[3] = y + h - 1;
  m_subscribe = MakeSubscribe(this);
  IMObject* sys = pgp[hSystemM];
  // Both ways out of Create from here on put the state back to 0; a new early return has to do the
  // same.
  if (sys) sys->Msg(MSG_SysSetStartState, 2);

  const KindRow& row = WindowRow(m_kind);
  const bool untitled = shell::Session().untitledDocWins != 0;
  m_layer = row.layer;
  m_noActivate = row.noActivate;
  m_layeredPopup = row.layeredPopup;
  // A range test, so it depends on the numeric order of the kind constants. Document and embedded
  // windows are decided below by the session setting.
  m_ownFrame = m_kind >= WINTYPE_POPUP && m_kind <= WINTYPE_DIALOG;
  if (m_kind == WINTYPE_DOCUMENT || m_kind == WINTYPE_EMBEDDED) {
    m_ownFrame = untitled;
    // With no system frame to take hold of, moving and sizing fall to OnFrameMouse, which refuses
    // windows that are not m_resizable.
    m_dimWhileDragging = m_resizable = untitled;
    m_captionButtons = untitled && m_kind == WINTYPE_DOCUMENT;
  }

  wplat::WinDesc desc;
  desc.kind = m_kind;
  // Host rectangles exclude their right and bottom edge: x 100 with width 300 ends at 400 here,
  // against 399 in m_restore.
  desc.rect = {x, y, x + w, y + h};
  if (owner && m_kind != WINTYPE_TOPMOST)
    if (IControl* ownerWin = owner->CtlGetWindow())
      desc.owner = static_cast<wplat::WinId>(reinterpret_cast<IWindow*>(ownerWin)->WinGetHwnd());
  if (gel) desc.flags = wplat::kWinFlagClickThrough | wplat::kWinFlagTopmost;
  // The value that FromUser turns back into this object.
  desc.user = reinterpret_cast<uintptr_t>(this);
  m_hwnd = host->CreateWin(desc);
  if (!m_hwnd) {
    if (sys) sys->Msg(MSG_SysSetStartState, 0);
    return false;
  }
  m_userData = true;
  if (m_kind == WINTYPE_DOCUMENT || m_kind == WINTYPE_DIALOG || m_kind == WINTYPE_EMBEDDED)
    SetProgramIcon(host, m_hwnd);
  // The back buffer follows the device record; its drawing interface draws on it.
  wplat::Rect r;
  // Read back from the host, which need not have granted the size asked for.
  host->GetRect(m_hwnd, &r);
  m_dev.owner = this;
  m_dev.window = static_cast<uintptr_t>(m_hwnd);
  // Inclusive again: an 800 by 600 window gives 0, 0, 799, 599, and rect2 holds the same area in
  // screen coordinates.
  m_dev.rect = {0, 0, r.Width() - 1, r.Height() - 1};
  m_dev.rect2 = {r.left, r.top, r.right - 1, r.bottom - 1};
  m_dev.dpiX = m_dev.dpiY = 96;
  m_dev.kind = DEVICE_SCREEN;
  m_image = MakeBkImage(&m_dev);
  if (m_image) {
    m_image->ImgResize(&m_dev.rect);
    // Attached, the context re-reads the raster whenever a layout remakes it.
    m_draw = MakeDraw(m_image);
    if (m_draw) m_image->ImgSetDraw(m_draw);
    // The setting goes through the drawing interface when there is one, and straight to the image
    // when that could not be made.
    if (m_layeredPopup) {
      if (m_draw)
        m_draw->Msg(MSG_DrawSetLayered, MpBool(true));
      else
        m_image->ImgSetLayered(true);
    }
  }
  if (IMObject* wm = WinMgr()) {
    MSGS_WMgrWinInt r{AsWindow(), row.rolloverKind};
    wm->Msg(MSG_WMgrRolloverCandidate, MpPtr(&r));
  }
  if (sys) sys->Msg(MSG_SysSetStartState, 0);
  return true;
}

// Only layered popups are laid out and drawn here; the other kinds get their content from
// MSG_WinOpen or from paint events.
void CWindowM::Show(bool maximised) {
  wplat::IPlatform* host = shell::Host();
  if (!host || !m_hwnd) return;
  host->Show(m_hwnd, !m_noActivate);
  // Takes the rectangle the window has at this point as the one to restore later.
  if (maximised) OnSetMaximized(true);
  if (m_layeredPopup) {
    OnLayout();
    OnDraw();
    OnRefresh();
  }
}

// ---------------------------------------------------------------------------
// Messages

void* CWindowM::Msg(MSGDISPATCH) {
  // Subscribers hear a message before the window acts on it. MSG_SubRelay is held back, so that a
  // relay is not itself relayed.
  if (m_subscribe && idMsg != MSG_SubRelay) m_subscribe->SubRelay(idMsg, reinterpret_cast<void*>(mp));
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_WINDOW);
    case MSG_CtlGetWindow:
      return this;
    case MSG_ImgGetDevice:
      return &m_dev;
    case MSG_DrawGetImage:
      return m_image;
    case MSG_CtlGetDraw:
      return m_draw;
    case MSG_WinEvent:
      return OnEvent(MPARMPTR(const wplat::Event*));
    case MSG_WinClose:
      return OnClose();
    case MSG_WinMove:
      return OnMove(MPARMPTR(const int32_t*));
    case MSG_WinOpen:
      return OnOpen();
    case MSG_WinSetMaximized:
      return OnSetMaximized(MPARMBOOL);
    case MSG_WinIsMaximized:
      // A minimised window answers no, although m_maximised stays set.
      return RtnBool(m_maximised && !m_minimised);
    case MSG_WinSetDim:
      return OnSetDim(MPARMINT);
    case MSG_WinPlaceAfter:
      return OnPlaceAfter(static_cast<wplat::WinId>(mp));
    case MSG_WinGetPlacement:
      return OnGetPlacement();
    case MSG_WinSetTitle:
      return OnSetTitle(MPARMPTR(const char16_t*));
    case MSG_WinSetFrameFlags:
      // Stored only; OnDrawFrame passes it to the window manager the next time the frame is drawn.
      m_frameColour = MPARMINT;
      return IM_RTN_NOTHING;
    case MSG_WinShowNoActivate:
      // False overrides the kind: even a window that normally activates is shown here without it.
      if (wplat::IPlatform* host = shell::Host(); host && m_hwnd) host->Show(m_hwnd, false);
      return IM_RTN_NOTHING;
    case MSG_WinHide:
      if (wplat::IPlatform* host = shell::Host(); host && m_hwnd) host->Hide(m_hwnd);
      return IM_RTN_NOTHING;
    case MSG_WinSetMenuBar:
      m_menuBar = MPARMPTR(IControl*);
      return IM_RTN_NOTHING;
    case MSG_WinGetMenuBar:
      return m_menuBar;
    case MSG_WinGetKind:
      return RtnInt(m_kind);
    case MSG_WinSetQuitOnClose:
      // No message takes this back. Closing the window then asks the program to quit.
      m_quitOnClose = true;
      return IM_RTN_NOTHING;
    case MSG_WinSetLayer:
      m_layer = MPARMINT;
      return IM_RTN_NOTHING;
    case MSG_WinGetLayer:
      return RtnInt(m_layer);
    case MSG_WinSetPlacement: {
      auto* after = MPARMPTR(IWindow*);
      return OnPlaceAfter(after ? static_cast<wplat::WinId>(after->WinGetHwnd()) : 0);
    }
    case MSG_WinSetAnimation:
      // For other kinds the request is ignored and the effect stays as it was.
      if (m_kind == WINTYPE_DROPDOWN || m_kind == WINTYPE_DIALOG) m_openEffect = MPARMINT;
      return IM_RTN_NOTHING;
    case MSG_WinDrawFrame:
      return OnDrawFrame();
    case MSG_WinEscPending:
      return OnEscPending();
    case MSG_WinSetFocus:
      return OnSetFocus();
    case MSG_WinMinimize:
      return OnMinimize();
    case MSG_WinIsMinimized:
      return RtnBool(m_minimised);
    case MSG_WinIsClosed:
      return RtnBool(m_closed);
    case MSG_WinGetOrigin:
      return OnGetOrigin(MPARMPTR(int32_t*));
    case MSG_WinHasSysFrame:
    case MSG_WinIsSysFramed:
      return RtnBool(!m_ownFrame);
    case MSG_WinHasCaptionButtons:
      return RtnBool(m_captionButtons);
    case MSG_WinIsLayeredPopup:
      return RtnBool(m_layeredPopup);
    case MSG_WinEnableFrameDrag:
      // Gives a popup that draws its own frame the drag and resize of OnFrameMouse; a window with
      // a system frame ignores the request.
      if (m_ownFrame) m_dimWhileDragging = m_resizable = true;
      return IM_RTN_NOTHING;
    case MSG_WinGetScreenRect:
      return OnGetScreenRect(MPARMPTR(int32_t*));
    case MSG_WinLayout:
      return OnLayout();
    case MSG_WinDraw:
      return OnDraw();
    case MSG_WinRefresh:
      return OnRefresh();
    case MSG_WinGetCaptionInset:
      return RtnInt(m_captionInset);
    case MSG_WinGetTitleInset:
      return RtnInt(m_titleInset);
    case MSG_WinSetCaptionInset:
      m_captionInset = MPARMINT;
      return IM_RTN_NOTHING;
    case MSG_WinSetTitleInset:
      m_titleInset = MPARMINT;
      return IM_RTN_NOTHING;
    case MSG_WinFrameMouse:
      return OnFrameMouse(MPARMPTR(const MSGS_WinFrameMouse*));
    case MSG_WinCloseAnimated:
      return OnCloseAnimated(MPARMPTR(IMObject*));
    case MSG_WinSnapshot:
      return OnSnapshot();
    case MSG_AniDone:
      return OnAniDone();
    case MSG_AniSetup:
      return IM_RTN_NOTHING;
    case MSG_WinDrop:
      return OnDrop(MPARMPTR(const MSGS_WinDrop*));
    case MSG_WinEnableDrop:
      // A second request does nothing while a target exists. A failed registration drops the
      // target, so a later request can try again.
      if (!m_dropTarget && m_hwnd && !m_closed) {
        m_dropTarget = std::make_unique<CDropTarget>(AsWindow(), m_hwnd);
        if (!m_dropTarget->Register()) m_dropTarget.reset();
      }
      return IM_RTN_NOTHING;
    case MSG_LogObject:
      return OnLogObject(MPARMPTR(const MSGS_LogObject*));
    case MSG_WinGetHwnd:
      return reinterpret_cast<void*>(static_cast<uintptr_t>(m_hwnd));
    case MSG_CtlSetDoc:
      m_document = MPARMPTR(IMObject*);
      return IM_RTN_NOTHING;
    case MSG_CtlGetDoc:
      return m_document;
    case MSG_CtlCanDraw:
      return OnCanDraw(MPARMBOOL);
    case MSG_CtlIsDrawable:
      return RtnBool(m_drawLock < 1);
  }
  MSGFWDBASE(CControl);
}

// ---------------------------------------------------------------------------

void* CWindowM::OnClose() {
  // A close after a closing animation (which marks the window closing) must
  // still release it; only a second close is ignored.
  if (m_closed || m_closeReleased) return IM_RTN_NOTHING;
  // A document with unsaved changes may ask first; the window then stays.
  if (m_document && AsBool(m_document->Msg(MSG_DocFileAskSave, 0))) return IM_RTN_NOTHING;
  // The main window's close box leaves the program the way EXIT and Esc do;
  // a document that asks keeps the window and the program.
  if (m_quitOnClose) {
    IMObject* sys = pgp[hSystemM];
    if (sys && !AsBool(sys->Msg(MSG_SysIsShuttingDown, 0))) {
      // A refused quit returns before any flag is set, so the window goes on working and can be
      // closed again later.
      if (!WinAppRequestQuit()) return IM_RTN_NOTHING;
      m_quitRequested = true;
    }
  }
  m_fClosing = true;
  // Set before the application is told, so a close that it sends back while handling MSG_WinClose
  // ends at the test on top.
  m_closeReleased = true;
  m_userData = false;
  IMObject* sys = pgp[hSystemM];
  if (!(sys && AsBool(sys->Msg(MSG_SysIsShuttingDown, 0))))
    if (IMObject* app = pgp[hApplication]) app->Msg(MSG_WinClose, MpPtr(this));
  // This may destroy the object, so no member may be touched after it.
  Release();
  return IM_RTN_NOTHING;
}

// Another program destroyed the window: it is gone whatever its document
// would say, and the main window so gone takes the quit path (in the
// destructor).
void* CWindowM::OnDestroyedByOther() {
  // The same guard as in OnClose: a destroy event that follows a close must not release the window
  // a second time.
  if (m_closed || m_closeReleased) return IM_RTN_NOTHING;
  m_fClosing = true;
  m_closeReleased = true;
  m_userData = false;
  IMObject* sys = pgp[hSystemM];
  if (!(sys && AsBool(sys->Msg(MSG_SysIsShuttingDown, 0))))
    if (IMObject* app = pgp[hApplication]) app->Msg(MSG_WinClose, MpPtr(this));
  Release();
  return IM_RTN_NOTHING;
}

// Takes the new top left corner and keeps the size: a 300 by 200 window moved to 50, 60 gets the
// rectangle 50, 60, 350, 260.
void* CWindowM::OnMove(const int32_t* xy) {
  wplat::IPlatform* host = shell::Host();
  wplat::Rect r;
  if (!xy || !host || !host->GetRect(m_hwnd, &r)) return IM_RTN_NOTHING;
  host->SetRect(m_hwnd, {xy[0], xy[1], xy[0] + r.Width(), xy[1] + r.Height()});
  return IM_RTN_NOTHING;
}

// The content has to be in the back buffer before the animation starts, because the snapshot is
// taken from it. Without an effect, or in a session that does not animate, the window is painted
// at once.
void* CWindowM::OnOpen() {
  OnLayout();
  OnDraw();
  // Lets go of an earlier run, whose animator and snapshot StartAnimation would otherwise
  // overwrite unreleased.
  EndAnimation();
  if (!m_openEffect || !shell::Session().canAnimate) return OnRefresh();
  StartAnimation(true);
  return IM_RTN_NOTHING;
}

void* CWindowM::OnSetMaximized(bool maximised) {
  wplat::IPlatform* host = shell::Host();
  if (!host || !m_hwnd) return IM_RTN_NOTHING;
  m_minimised = false;
  m_maximised = maximised;
  wplat::Rect now;
  host->GetRect(m_hwnd, &now);
  if (maximised) {
    // Inclusive corners; the restore below adds the 1 back.
    m_restore[0] = now.left, m_restore[1] = now.top, m_restore[2] = now.right - 1,
    m_restore[3] = now.bottom - 1;
    // The work area of the monitor that holds the window's centre.
    wplat::Monitor mons[WMGR_MAX_MONITORS];
    // Clamped to the array, so a host that reports more monitors than fit cannot lead the loop
    // past its end.
    const int32_t n = std::clamp(host->Monitors(mons, WMGR_MAX_MONITORS), 0, WMGR_MAX_MONITORS);
    if (n > 0) {
      // The first monitor is the fallback when the centre lies on none. A window from 1900 to 2100
      // has its centre at 2000, so it goes to a monitor that starts at 1920.
      const wplat::Monitor* m = &mons[0];
      for (int32_t i = 0; i < n; ++i)
        if (mons[i].area.Contains((now.left + now.right) / 2, (now.top + now.bottom) / 2)) m = &mons[i];
      host->SetRect(m_hwnd, m->work);
    }
  } else {
    host->SetRect(m_hwnd, {m_restore[0], m_restore[1], m_restore[2] + 1, m_restore[3] + 1});
  }
  // Makes the next OnPaint lay out and draw again at the new size.
  m_sizeChanged = true;
  if (IMObject* wm = WinMgr()) {
    MSGS_WMgrWinInt r{AsWindow(), maximised ? RAISE_MAXIMIZE : RAISE_RESTORE};
    wm->Msg(MSG_WMgrRaiseWindow, MpPtr(&r));
  }
  return IM_RTN_NOTHING;
}

// Mode 0 ends the dimming, 2 makes the window translucent at 180 of 255, about 71 percent, and 1
// and 3 just record that it is dimmed. The image hears the mode in each case.
void* CWindowM::OnSetDim(int32_t mode) {
  wplat::IPlatform* host = shell::Host();
  if (!host || !m_hwnd) return IM_RTN_NOTHING;
  if (m_image) m_image->Msg(MSG_WinSetDimmed, static_cast<MPPTR>(mode));
  // Layered popups show the dimming by a repaint of their image, not by host opacity.
  if (m_layeredPopup) return OnRefresh();
  switch (mode) {
    case 0:
      // Mouse events call this with 0 again and again, so the host is bothered only when there is
      // dimming to undo.
      if (m_dimmed) host->SetOpacity(m_hwnd, 255);
      m_dimmed = false;
      break;
    case 1:
    case 3:
      m_dimmed = true;
      break;
    case 2:
      host->SetOpacity(m_hwnd, 180);
      m_dimmed = true;
      break;
  }
  return IM_RTN_NOTHING;
}

void* CWindowM::OnPlaceAfter(wplat::WinId above) {
  if (wplat::IPlatform* host = shell::Host(); host && m_hwnd) host->PlaceBelow(m_hwnd, above);
  return IM_RTN_NOTHING;
}

// The answer holds until the next such message to any window, so callers read or copy it first.
// Without a rectangle from the host the record keeps its defaults.
void* CWindowM::OnGetPlacement() {
  static WINPLACEREC rec;  // one shared record, as callers expect
  wplat::Rect r;
  rec = WINPLACEREC{};
  if (wplat::IPlatform* host = shell::Host(); host && host->GetRect(m_hwnd, &r))
    rec = {r.left, r.top, r.Width(), r.Height(), m_maximised ? 1 : 0, 1};
  return &rec;
}

void* CWindowM::OnSetTitle(const char16_t* title) {
  if (wplat::IPlatform* host = shell::Host(); host && m_hwnd) host->SetTitle(m_hwnd, title ? title : u"");
  return IM_RTN_NOTHING;
}

// The flag keeps a second request from the host; OnSetMaximized clears it again.
void* CWindowM::OnMinimize() {
  if (m_minimised) return IM_RTN_NOTHING;
  m_minimised = true;
  if (wplat::IPlatform* host = shell::Host(); host && m_hwnd) host->Minimize(m_hwnd);
  return IM_RTN_NOTHING;
}

// Leaves out untouched when the host has no rectangle, so the caller should preset it.
void* CWindowM::OnGetOrigin(int32_t* out) {
  wplat::Rect r;
  if (!out) return IM_RTN_NOTHING;
  if (wplat::IPlatform* host = shell::Host(); host && host->GetRect(m_hwnd, &r)) {
    out[0] = r.left;
    out[1] = r.top;
  }
  return IM_RTN_NOTHING;
}

// Gives left, top, width and height, not corners. The result is 1 in every case and does not tell
// whether out was filled.
void* CWindowM::OnGetScreenRect(int32_t* out) {
  wplat::Rect r;
  if (!out) return RtnInt(1);
  if (wplat::IPlatform* host = shell::Host(); host && host->GetRect(m_hwnd, &r)) {
    out[0] = r.left, out[1] = r.top, out[2] = r.Width(), out[3] = r.Height();
  }
  return RtnInt(1);
}

// An opaque light grey under everything, so places that no child draws have a defined colour. Uses
// the rectangle of the last OnLayout.
void CWindowM::FillBack() {
  if (!m_draw) return;
  m_draw->SetFillColor(0xFFF0F0F0u);
  m_draw->FillRect(m_rcOuter.left, m_rcOuter.top, m_rcOuter.right, m_rcOuter.bottom);
}

// Derives all rectangles from the host's. A 400 by 300 window has the outer rectangle 0, 0, 399,
// 299, and a border of 3 leaves 3, 3, 396, 296 for the children.
void* CWindowM::OnLayout() {
  wplat::IPlatform* host = shell::Host();
  wplat::Rect r;
  if (!host || !host->GetRect(m_hwnd, &r)) return IM_RTN_NOTHING;
  m_screen[0] = r.left, m_screen[1] = r.top, m_screen[2] = r.right - 1, m_screen[3] = r.bottom - 1;
  m_rcOuter = {0, 0, r.Width() - 1, r.Height() - 1};
  m_rcFrame = m_rcOuter;
  // Border width: 3 for document and embedded windows with their own frame, 1 for the kinds from
  // popup to topmost, 0 for the rest.
  int32_t e = 0;
  if ((m_kind == WINTYPE_DOCUMENT || m_kind == WINTYPE_EMBEDDED) && m_ownFrame)
    e = 3;
  else if (m_kind >= WINTYPE_POPUP && m_kind <= WINTYPE_TOPMOST)
    e = 1;
  m_rcInner = {m_rcOuter.left + e, m_rcOuter.top + e, m_rcOuter.right - e, m_rcOuter.bottom - e};
  m_dev.rect = m_rcOuter;
  m_dev.rect2 = {m_screen[0], m_screen[1], m_screen[2], m_screen[3]};
  if (m_image) m_image->ImgResize(&m_dev.rect);
  // A window without children is laid out by the application, which gets the full rectangle and
  // not the one inside the border.
  if (DbSLEmpty()) {
    if (IMObject* app = pgp[hApplication]) app->Msg(MSG_CtlResize, MpPtr(&m_rcOuter));
  } else {
    // Docking children shrink the rectangle for the siblings after them.
    SendToChildren(MSG_CtlResize, MpPtr(&m_rcInner));
  }
  m_fLocated = m_fLaidOut = true;
  // Told last, when the rectangles and the children are settled.
  if (IMObject* cmd = pgp[hCurCmd]) cmd->Msg(MSG_WinResized, MpPtr(this));
  return IM_RTN_NOTHING;
}

// Works on the back buffer alone; OnRefresh brings the result to the screen. The paint lock spans
// the background and the children, so both messages have to stay paired on any path added here.
void* CWindowM::OnDraw() {
  if (m_image) m_image->Msg(MSG_ImgLockPaint, 0);
  FillBack();
  if (DbSLEmpty()) {
    if (IMObject* app = pgp[hApplication]) app->Msg(MSG_CtlDraw, 0);
  } else {
    SendToChildren(MSG_CtlDraw, 0);
  }
  if (m_image) m_image->Msg(MSG_ImgUnlockPaint, 0);
  m_sizeChanged = false;
  return IM_RTN_NOTHING;
}

// Does nothing while drawing is locked. Unlocking does not paint by itself, so the caller has to
// refresh again afterwards.
void* CWindowM::OnRefresh() {
  if (m_image && m_drawLock < 1) m_image->ImgPaintRect(nullptr);
  return IM_RTN_NOTHING;
}

// Before the first layout m_rcOuter has no size to frame, and a closed window gets no frame
// either. The window manager does the drawing, from the state passed here.
void* CWindowM::OnDrawFrame() {
  if (!m_fLaidOut || m_closed) return IM_RTN_NOTHING;
  if (IMObject* wm = WinMgr()) {
    MSGS_WMgrDrawFrame r{reinterpret_cast<IControl*>(AsWindow()),
                         m_draw,
                         m_document,
                         &m_rcOuter.left,
                         m_menuBar,
                         m_kind,
                         m_frameColour,
                         m_ownFrame ? 1u : 0u,
                         (m_maximised && !m_minimised) ? 1u : 0u};
    wm->Msg(MSG_WMgrDrawFrame, MpPtr(&r));
  }
  return IM_RTN_NOTHING;
}

// Looks at the one key event that PeekEvent gives: another key ahead of Esc answers false.
void* CWindowM::OnEscPending() {
  wplat::IPlatform* host = shell::Host();
  wplat::Event ev;
  if (!host || !m_hwnd || !host->PeekEvent(wplat::kEvKeyDown, m_hwnd, &ev)) return RtnBool(false);
  return RtnBool(ev.vk == wplat::kVkEscape);
}

// The window that is active already is not activated again.
void* CWindowM::OnSetFocus() {
  wplat::IPlatform* host = shell::Host();
  if (host && m_hwnd && !m_noActivate && host->ActiveWin() != m_hwnd) host->Activate(m_hwnd);
  return IM_RTN_NOTHING;
}

// A count, so locks nest: from 0, two calls with false give 2, and it takes two with true before
// OnRefresh paints again.
void* CWindowM::OnCanDraw(bool on) {
  m_drawLock += on ? -1 : 1;
  return RtnInt(m_drawLock);
}

// Does not release the window. The target hears MSG_WinCloseDone, at once without an animation and
// otherwise from OnAniDone, and a null target hears nothing.
void* CWindowM::OnCloseAnimated(IMObject* target) {
  m_closeTarget = target;
  m_fClosing = true;
  if (!m_openEffect || !shell::Session().canAnimate) {
    if (target) target->Msg(MSG_WinCloseDone, MpPtr(this));
    return IM_RTN_NOTHING;
  }
  EndAnimation();
  StartAnimation(false);
  return IM_RTN_NOTHING;
}

// The snapshot belongs to this window until EndAnimation. The phase, 1 for opening and 2 for
// closing, is set before the animator is made, because OnAniDone reads it on the path without one
// too.
void CWindowM::StartAnimation(bool forward) {
  m_snapshot = static_cast<IBkImage*>(OnSnapshot());
  m_aniPhase = forward ? 1 : 2;
  m_animator = MakeWinAnimator();
  if (!m_animator) {
    // Without an animator the window is shown, or let go, at once.
    OnAniDone();
    return;
  }
  // A local record, so its address is good only during the call.
  MSGS_AniStart start{m_openEffect, forward, Ctl(), m_snapshot, nullptr, this};
  m_animator->Msg(MSG_AniStart, MpPtr(&start));
}

// May be called with nothing running; the nulled pointers make a repeated call do nothing.
void CWindowM::EndAnimation() {
  if (m_animator) m_animator->Release();
  if (m_snapshot) m_snapshot->Release();
  m_animator = nullptr;
  m_snapshot = nullptr;
}

void* CWindowM::OnAniDone() {
  // Copied and cleared first, so a second done message finds 0 and neither draws nor tells the
  // target again.
  const int32_t phase = m_aniPhase;
  m_aniPhase = 0;
  EndAnimation();
  if (phase == 1) {
    // The snapshot wiped the back buffer, so the content has to be drawn again before it is shown.
    OnDraw();
    OnRefresh();
    DbSendImmediate(MSG_AniDone, nullptr);
  } else if (phase == 2 && m_closeTarget) {
    // The target may close this window: nothing of ours is touched after.
    m_closeTarget->Msg(MSG_WinCloseDone, MpPtr(this));
  }
  return IM_RTN_NOTHING;
}

// Adds the frame, copies the back buffer and then wipes it. Blending is off for the wipe, since a
// fully transparent fill would otherwise leave the pixels as they were. The caller owns the copy,
// which may be null, and has to draw again before the next refresh.
void* CWindowM::OnSnapshot() {
  OnDrawFrame();
  IBkImage* copy = m_image ? MakeBkImage(m_image) : nullptr;
  if (m_draw) {
    m_draw->Msg(MSG_DrawSetBlend, MpBool(false));
    m_draw->SetFillColor(0);
    m_draw->FillRect(m_rcOuter.left, m_rcOuter.top, m_rcOuter.right, m_rcOuter.bottom);
  }
  return copy;
}

// The control under the point is asked first, and the application gets the drop if that declines.
// True means that a control took it; the application's answer is not passed back.
void* CWindowM::OnDrop(const MSGS_WinDrop* p) {
  if (!p) return RtnBool(false);
  int32_t pt[2] = {p->x, p->y};
  if (IMObject* wm = WinMgr()) {
    MSGS_WMgrPoint r{Ctl(), pt};
    wm->Msg(MSG_WMgrToClient, MpPtr(&r));
  }
  MSGS_WinDrop local{pt[0], pt[1], p->data};
  // A hit on the window itself is left out, because sending it the drop would enter this method
  // again.
  if (IControl* hit = Ctl()->CtlFindXY(pt[0], pt[1]); hit && hit != Ctl())
    if (AsBool(hit->Msg(MSG_WinDrop, MpPtr(&local)))) return RtnBool(true);
  if (IMObject* app = pgp[hApplication]) app->Msg(MSG_WinDrop, MpPtr(&local));
  return RtnBool(false);
}

void* CWindowM::OnLogObject(const MSGS_LogObject* p) {
  IMObject* sys = pgp[hSystemM];
  if (!sys) return IM_RTN_NOTHING;
  wplat::Rect r;
  wplat::IPlatform* host = shell::Host();
  // A window the host no longer knows is logged with zeros.
  if (!host || !host->GetRect(m_hwnd, &r)) r = {};
  char line[160];
  // Fits with room to spare: 28 characters of fixed text, at most 20 digits for the handle and 11
  // characters for each of the four numbers make 92.
  std::snprintf(line, sizeof line, " hwin=%llu orgx=%d orgy=%d wid=%d hgt=%d",
                static_cast<unsigned long long>(m_hwnd), r.left, r.top, r.Width(), r.Height());
  std::u16string text = (p && p->text) ? std::u16string(p->text) : std::u16string();
  for (const char* c = line; *c; ++c) text.push_back(static_cast<char16_t>(*c));
  // Points into text, which has to live until the message returns.
  MSGS_LogText log{text.c_str()};
  sys->Msg(MSG_LogText, MpPtr(&log));
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Frame drag and resize

void* CWindowM::OnFrameMouse(const MSGS_WinFrameMouse* p) {
  // True means that the frame used the packet, false that it is for the content. A drag under way
  // is served first; otherwise the pointer is tested against the border.
  if (!p || !p->packet || !m_resizable) return RtnBool(false);
  wplat::IPlatform* host = shell::Host();
  IMObject* wm = WinMgr();
  if (!host || !wm) return RtnBool(false);
  MOUSEPKT* pkt = p->packet;
  if (g_drag.window == this) {
    // With edges 2, a pointer going from 500 to 512 pushes the right side out by 12. With 15 all
    // sides shift alike, so the size stays.
    const int32_t dx = pkt->screenX - g_drag.lastX, dy = pkt->screenY - g_drag.lastY;
    g_drag.lastX = pkt->screenX;
    g_drag.lastY = pkt->screenY;
    int32_t* r = g_drag.rect;
    if (g_drag.edges & 1) r[1] += dy;
    if (g_drag.edges & 2) r[2] += dx;
    if (g_drag.edges & 4) r[3] += dy;
    if (g_drag.edges & 8) r[0] += dx;
    // A step that would turn the rectangle inside out does not reach the host, but the record
    // keeps the sum, so the window follows again once the pointer comes back.
    if (r[2] > r[0] && r[3] > r[1]) {
      host->SetRect(m_hwnd, {r[0], r[1], r[2] + 1, r[3] + 1});
      OnLayout();
      OnDraw();
      OnRefresh();
    }
    // MOUSE_MOVE is motion with no button held, so it ends a drag whose button release never
    // arrived.
    if (pkt->kind == MOUSE_LUP || pkt->kind == MOUSE_MOVE) {
      // Read before the record is wiped, which would lose it.
      IControl* prev = g_drag.prevCapture;
      g_drag = FrameDrag{};
      wm->Msg(MSG_WMgrCaptureCtl, MpPtr(prev));
      if (m_dimWhileDragging) OnSetDim(0);
    }
    return RtnBool(true);
  }
  if (g_drag.window) return RtnBool(false);
  wplat::Rect wr;
  if (!host->GetRect(m_hwnd, &wr)) return RtnBool(false);
  const int32_t x = pkt->screenX, y = pkt->screenY, b = p->border;
  const int32_t right = wr.right - 1, bottom = wr.bottom - 1;
  // With a border of 4 and sides at 100 and 499, x from 105 to 494 is content, provided y is
  // inside as well.
  if (x > wr.left + b && x < right - b && y > wr.top + b && y < bottom - b) return RtnBool(false);
  if (auto* cap = static_cast<IMObject*>(wm->Msg(MSG_WMgrGetCaptureCtl, 0)))
    cap->Msg(MSG_WinCancelCapture, 0);
  int32_t edges = 0;
  // In the top strip the middle half moves the window and the outer quarters size it: at 400 wide
  // from 0, x from 100 to 298 moves.
  if (y - wr.top < 20) {
    const int32_t quarter = wr.Width() / 4;
    edges = (x >= wr.left + quarter && x < right - quarter) ? 15 : 1;
  } else if (bottom - y < 20) {
    edges = 4;
  }
  // Within 20 pixels of a side its bit is added, so the top strip near the left gives 1 + 8 = 9, a
  // corner.
  if (edges != 15) {
    if (x - wr.left < 20)
      edges += 8;
    else if (right - x < 20)
      edges += 2;
  }
  // The edge sum also serves as the number of the cursor.
  wm->Msg(MSG_WMgrSetCursor, static_cast<MPPTR>(edges));
  // Other packets over the border set the cursor and stop here; they still count as used, so the
  // content does not see them.
  if (pkt->kind == MOUSE_LDOWN) {
    MSGS_WMgrWinInt raise{AsWindow(), RAISE_ROLLOVER};
    wm->Msg(MSG_WMgrRaiseWindow, MpPtr(&raise));
    wm->Msg(MSG_WMgrWindowMoving, MpPtr(this));
    if (m_dimWhileDragging) OnSetDim(2);
    g_drag.window = this;
    g_drag.edges = edges;
    g_drag.lastX = x;
    g_drag.lastY = y;
    g_drag.rect[0] = wr.left, g_drag.rect[1] = wr.top, g_drag.rect[2] = right, g_drag.rect[3] = bottom;
    // The capture keeps packets coming to this window when the pointer runs ahead of the edge.
    g_drag.prevCapture = static_cast<IControl*>(wm->Msg(MSG_WMgrCaptureCtl, MpPtr(this)));
  }
  return RtnBool(true);
}
