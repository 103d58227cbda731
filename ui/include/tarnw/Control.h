// The control base: every visible element of the user interface is a
// CControl, a database object whose children are its child controls, so the
// control tree is the object tree. The base keeps the placement rule
// (CTRLLOC) and the rectangles computed from it, the window and drawing
// interface it draws with, the objects it notifies, four colours, a frame
// style, a tooltip text and its state flags, and answers the control
// protocol, the message class MSGC_CTL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnc/GTypes.h"
#include "tarnw/Export.h"

class IStr;

// Rectangles of controls (RECT) are in their window's client coordinates,
// both edges included.

// Ids of the control protocol.
enum : MSGID {
  MSG_CtlRelayout = 0x4100,
  MSG_CtlResize = 0x4101,  // int32[4] offered rectangle
  MSG_CtlLocate = 0x4102,  // int32[4] offered rectangle, updated
  MSG_CtlFindXY = 0x4103,  // int32[2] {x, y}: the control hit, or null
  MSG_CtlMouse = 0x4104,   // MOUSEPKT*
  MSG_CtlKey = 0x4105,     // key code in the low 16 bits
  MSG_CtlDraw = 0x4106,
  MSG_CtlShow = 0x4107,     // bool
  MSG_CtlSetLoc = 0x4108,   // CTRLLOC*
  MSG_CtlGetRect = 0x4109,  // answers the outer rectangle
  MSG_CtlGetScreenRect = 0x410A,
  MSG_CtlRefresh = 0x410B,
  MSG_CtlHighlight = 0x410C,
  MSG_CtlUnhighlight = 0x410D,
  MSG_CtlSetNotify = 0x410E,
  MSG_CtlGetNotify = 0x410F,
  MSG_CtlEndPopup = 0x4110,
  MSG_CtlPopupCancel = 0x4111,
  MSG_CtlMenuOpened = 0x4112,
  MSG_CtlSetContext = 0x4113,
  MSG_CtlEditSetRect = 0x4114,    // to an in-place editor: int32[4]
  MSG_CtlEditSelectAll = 0x4115,  // to an in-place editor
  MSG_CtlPushClip = 0x4116,
  MSG_CtlPopClip = 0x4117,
  MSG_CtlTooltip = 0x4118,  // CTLHOVER*
  MSG_CtlHideTooltip = 0x4119,
  MSG_CtlGetLoc = 0x411B,
  MSG_CtlAskClosing = 0x411C,
  MSG_CtlDetach = 0x411D,
  MSG_CtlAttach = 0x411E,
  MSG_CtlSetEndDlg = 0x411F,
  MSG_CtlSetDefault = 0x4120,
  MSG_CtlSetDelNotify = 0x4121,
  MSG_CtlDeleted = 0x4122,         // to the delete-notify target, with the control
  MSG_CtlContentChanged = 0x4123,  // from an editor: the editor
  MSG_CtlEditorDone = 0x4124,      // from an in-place editor: MSGS_CtlEditorDone*
  MSG_CtlGetWindow = 0x4128,
  MSG_CtlGetDraw = 0x4129,
  MSG_CtlSetDraw = 0x412A,
  MSG_CtlGetFrameStyle = 0x412B,
  MSG_CtlSetFrameStyle = 0x412C,
  MSG_CtlUpdate = 0x412D,
  MSG_CtlSetTooltip = 0x412F,
  MSG_CtlSetClosing = 0x4134,
  MSG_CtlIsHighlighted = 0x4135,
  MSG_CtlParentChanged = 0x4136,
  MSG_CtlSetColor = 0x413C,  // MSGS_CtlSetColor*
  MSG_CtlGetBkColor = 0x413D,
  MSG_CtlSetBkColor = 0x413E,
  MSG_CtlResetLayout = 0x4144,
  MSG_CtlSetBkImage = 0x4145,
  MSG_CtlChanged = 0x4147,
  MSG_CtlCanDraw = 0x4148,
  MSG_CtlIsDrawable = 0x4149,
  MSG_CtlGetInnerRect = 0x414A,
  MSG_CtlGetFrameRect = 0x414B,
  MSG_CtlReframe = 0x414C,
  MSG_CtlSetStylePanel = 0x414D,
  MSG_CtlSetStyled = 0x414E,
  MSG_CtlReqDlgEnd = 0x4155,
  MSG_CtlReqDlgTab = 0x4156,  // to a dialog: MSGS_CtlReqDlgTab*
};

// What a control answers to MSG_DbOType: 0x30000 plus its kind.
enum : uint32_t {
  CTLTYPE_BASE = 0x30000,
  CTLTYPE_WINDOW = 0x30001,
  CTLTYPE_CONTAINER = 0x30003,
  CTLTYPE_POPUP = 0x30014,
  CTLTYPE_CANVAS = 0x3001A,
  CTLTYPE_DIALOG = 0x3001D,
  CTLTYPE_PSPAGE = 0x30024,
};

// Kinds of a mouse packet.
enum : int32_t {
  MOUSE_LDOWN = 2,
  MOUSE_LUP = 3,
  MOUSE_RDOWN = 4,
  MOUSE_RUP = 5,
  MOUSE_MOVE = 6,
  MOUSE_LDRAG = 7,
  MOUSE_RDRAG = 8,
  MOUSE_LEAVE = 9,
  MOUSE_MDOWN = 10,
  MOUSE_MUP = 11,
  MOUSE_MDRAG = 12,
  MOUSE_WHEEL = 13,
  MOUSE_LDBLCLK = 14,
  MOUSE_RDBLCLK = 15,
};

class IControl;

// A mouse event: position in the client area of `window`, the wheel delta in
// `extra`, the screen position last.
struct MOUSEPKT {
  int32_t kind;
  int32_t x, y;
  int32_t extra;
  IControl* target;
  IControl* window;
  uint32_t time;
  int32_t screenX, screenY;
};
static_assert(sizeof(MOUSEPKT) == 48);
static_assert(offsetof(MOUSEPKT, extra) == 12 && offsetof(MOUSEPKT, target) == 16 &&
              offsetof(MOUSEPKT, window) == 24 && offsetof(MOUSEPKT, time) == 32 &&
              offsetof(MOUSEPKT, screenX) == 36 && offsetof(MOUSEPKT, screenY) == 40);

struct MSGS_CtlSetColor {
  int32_t colour;
  int32_t which;  // 0, 1, 3 or 4
};
static_assert(sizeof(MSGS_CtlSetColor) == 8 && offsetof(MSGS_CtlSetColor, which) == 4);

// The hover record of MSG_CtlTooltip; the point is in window client coordinates.
struct CTLHOVER {
  IControl* target;
  int32_t x, y;
};
static_assert(sizeof(CTLHOVER) == 16 && offsetof(CTLHOVER, x) == 8 && offsetof(CTLHOVER, y) == 12);

struct MSGS_CtlReqDlgTab {
  int32_t id;
  IControl* control;
};
static_assert(sizeof(MSGS_CtlReqDlgTab) == 16 && offsetof(MSGS_CtlReqDlgTab, control) == 8);

// The control interface: wrappers that each send one message. Like every
// interface of the object model it adds no data, so any object that answers
// the control protocol is reached through it (AsControl).
class IControl : public IDbObject {
 public:
  void CtlRelayout() { Msg(MSG_CtlRelayout, 0); }
  void CtlResize(RECT* offered) { Msg(MSG_CtlResize, MpPtr(offered)); }
  void CtlLocate(RECT* offered) { Msg(MSG_CtlLocate, MpPtr(offered)); }
  IControl* CtlFindXY(int32_t x, int32_t y) {
    int32_t pt[2] = {x, y};
    return static_cast<IControl*>(Msg(MSG_CtlFindXY, MpPtr(pt)));
  }
  void CtlMouse(MOUSEPKT* p) { Msg(MSG_CtlMouse, MpPtr(p)); }
  bool CtlKey(uint32_t key) { return AsBool(Msg(MSG_CtlKey, MpU32(key))); }
  void CtlDraw() { Msg(MSG_CtlDraw, 0); }
  void CtlShow(bool f) { Msg(MSG_CtlShow, MpBool(f)); }
  void CtlSetLoc(const CTRLLOC* loc) { Msg(MSG_CtlSetLoc, MpPtr(loc)); }
  RECT* CtlGetRect() { return static_cast<RECT*>(Msg(MSG_CtlGetRect, 0)); }
  void CtlGetScreenRect(RECT* out) { Msg(MSG_CtlGetScreenRect, MpPtr(out)); }
  void CtlRefresh() { Msg(MSG_CtlRefresh, 0); }
  void CtlHighlight() { Msg(MSG_CtlHighlight, 0); }
  void CtlUnhighlight() { Msg(MSG_CtlUnhighlight, 0); }
  IMObject* CtlSetNotify(IMObject* p) { return static_cast<IMObject*>(Msg(MSG_CtlSetNotify, MpPtr(p))); }
  IMObject* CtlGetNotify() { return static_cast<IMObject*>(Msg(MSG_CtlGetNotify, 0)); }
  void CtlSetContext(IMObject* p) { Msg(MSG_CtlSetContext, MpPtr(p)); }
  void CtlPushClip() { Msg(MSG_CtlPushClip, 0); }
  void CtlPopClip() { Msg(MSG_CtlPopClip, 0); }
  void CtlTooltip(CTLHOVER* h) { Msg(MSG_CtlTooltip, MpPtr(h)); }
  CTRLLOC* CtlGetLoc() { return static_cast<CTRLLOC*>(Msg(MSG_CtlGetLoc, 0)); }
  bool CtlAskClosing() { return AsBool(Msg(MSG_CtlAskClosing, 0)); }
  void CtlDetach() { Msg(MSG_CtlDetach, 0); }
  void CtlAttach(IControl* parent) { Msg(MSG_CtlAttach, MpPtr(parent)); }
  void CtlSetEndDlg(bool f) { Msg(MSG_CtlSetEndDlg, MpBool(f)); }
  void CtlSetDefault(bool f) { Msg(MSG_CtlSetDefault, MpBool(f)); }
  void CtlSetDelNotify(IMObject* p) { Msg(MSG_CtlSetDelNotify, MpPtr(p)); }
  IControl* CtlGetWindow() { return static_cast<IControl*>(Msg(MSG_CtlGetWindow, 0)); }
  IMObject* CtlGetDraw() { return static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0)); }
  void CtlSetDraw(IMObject* draw) { Msg(MSG_CtlSetDraw, MpPtr(draw)); }
  int32_t CtlGetFrameStyle() { return AsInt(Msg(MSG_CtlGetFrameStyle, 0)); }
  void CtlSetFrameStyle(int32_t s) {
    Msg(MSG_CtlSetFrameStyle, static_cast<MPPTR>(static_cast<uint32_t>(s)));
  }
  void CtlUpdate() { Msg(MSG_CtlUpdate, 0); }
  void CtlSetTooltip(const char16_t* text) { Msg(MSG_CtlSetTooltip, MpPtr(text)); }
  bool CtlSetClosing() { return AsBool(Msg(MSG_CtlSetClosing, 0)); }
  bool CtlIsHighlighted() { return AsBool(Msg(MSG_CtlIsHighlighted, 0)); }
  void CtlParentChanged() { Msg(MSG_CtlParentChanged, 0); }
  void CtlSetColor(int32_t colour, int32_t which) {
    MSGS_CtlSetColor r{colour, which};
    Msg(MSG_CtlSetColor, MpPtr(&r));
  }
  uint32_t CtlGetBkColor() { return AsU32(Msg(MSG_CtlGetBkColor, 0)); }
  void CtlSetBkColor(uint32_t c) { Msg(MSG_CtlSetBkColor, MpU32(c)); }
  void CtlResetLayout() { Msg(MSG_CtlResetLayout, 0); }
  void CtlChanged(bool redraw) { Msg(MSG_CtlChanged, MpBool(redraw)); }
  void CtlCanDraw(bool on) { Msg(MSG_CtlCanDraw, MpBool(on)); }
  bool CtlIsDrawable() { return AsBool(Msg(MSG_CtlIsDrawable, 0)); }
  RECT* CtlGetInnerRect() { return static_cast<RECT*>(Msg(MSG_CtlGetInnerRect, 0)); }
  RECT* CtlGetFrameRect() { return static_cast<RECT*>(Msg(MSG_CtlGetFrameRect, 0)); }
  void CtlReframe() { Msg(MSG_CtlReframe, 0); }
  void CtlSetStyled() { Msg(MSG_CtlSetStyled, 0); }
  void CtlReqDlgEnd() { Msg(MSG_CtlReqDlgEnd, 0); }
  void CtlReqDlgTab() { Msg(MSG_CtlReqDlgTab, 0); }
};

// Any object as the control interface; null stays null.
inline IControl* AsControl(IMObject* p) noexcept { return reinterpret_cast<IControl*>(p); }

// The base class of every control. Derived classes answer their own ids
// first and hand the rest to CControl::Msg; its handlers are public so that
// derived classes in other deliverables can call them directly.
class TARNW_API CControl : public CDbObject {
 public:
  // Made as the parent's last child, with the parent's window, when a
  // parent is given.
  CControl(IControl* pParent, uint32_t id);
  ~CControl() override;

  void* Msg(MSGDISPATCH) override;

  // The control through its interface.
  IControl* Ctl() noexcept { return AsControl(this); }

  // Handlers that take the message argument.
  void* OnCtlCanDraw(void* arg);
  void* OnCtlChanged(void* arg);
  void* OnSetTooltip(void* arg);
  void* OnTooltip(void* arg);
  void* OnReqDlgTab(void* arg);
  void* OnSRect(void* arg);
  void* OnSetColor(void* arg);
  void* OnSetNotify(void* arg);
  void* OnSetDelNotify(void* arg);
  void* OnSetEndDlg(void* arg);
  void* OnSetDefault(void* arg);
  void* OnSetLoc(void* arg);
  void* OnLocate(void* arg);
  void* OnResize(void* arg);
  void* OnShow(void* arg);
  void* OnKey(void* arg);
  void* OnFindXY(void* arg);
  void* OnAttach(void* arg);
  // Handlers without argument.
  void* OnCtlReframeParent();
  void* OnReqDlgEnd();
  void* OnAskClosing();
  void* OnClose();
  void* OnDraw();
  void* OnRefresh();
  void* OnCtlWindow();
  void* OnCtlUpdate();
  void* OnDetach();
  void* OnParentChanged();

  // For controls that host an outside child window: moves it over the inner
  // rectangle (offset by dx, dy), or places it at the inner rectangle's
  // screen position.
  void ChildMove(void* hwnd, int32_t dx, int32_t dy);
  void ChildLocate(void* hwnd);
  // Moves the control's top-level window with the mouse: press, drag, release.
  void DoWinDrag(MOUSEPKT* pkt);

  // The parent as a control, or null.
  IControl* CtlParent() noexcept { return AsControl(m_pParent); }

 protected:
  // Sends a message to each direct child in list order.
  void SendToChildren(MSGID id, MPPTR mp);
  // Gives the keyboard focus up when this control holds it.
  void DropFocus();

  RECT m_rcOuter{};
  RECT m_rcFrame{};
  RECT m_rcInner{};
  IMObject* m_pDraw = nullptr;       // borrowed from the parent
  IMObject* m_pNotify = nullptr;     // not referenced
  IMObject* m_pDelNotify = nullptr;  // told MSG_CtlDeleted
  IMObject* m_pContext = nullptr;    // what a popup works for
  CTRLLOC m_loc{};
  int32_t m_nSub1 = 0, m_nSub2 = 0;  // free for derived classes
  IMObject* m_pWindow = nullptr;     // cached answer of MSG_CtlGetWindow
  int32_t m_nFrameStyle = 5;
  uint32_t m_clr4 = 48;  // background, a palette entry
  uint32_t m_clr3 = 0xFF000000u;
  uint32_t m_clr1 = 48;
  uint32_t m_clr0 = 0xFF000000u;
  bool m_fHighlighted = false;
  bool m_fShown = true;
  bool m_fLocated = false;
  bool m_fLaidOut = false;
  bool m_fSub1 = true, m_fSub2 = true;  // free for derived classes
  bool m_fEndDlg = false;
  bool m_fDefault = false;
  bool m_fDragging = false;
  bool m_fStyled = false;
  bool m_fClosing = false;
  IStr* m_pTooltip = nullptr;  // owned

  // The dialog host in the control's window, or null.
  IMObject* FindDialog();

 private:
  void* OnGetDraw();
  void* OnIsDrawable();
  // Esc in a control that does not handle keys.
  void RequestQuit();
  // The chain links of any database object, read without a message: the
  // hit test walks every child on each mouse move.
  static CDbObject* LinkPrior(CDbObject* p) noexcept;
  static CDbObject* LinkAfterSpan(CDbObject* p) noexcept;
  static CDbObject* LinkParent(CDbObject* p) noexcept;
};
