// The zoom keywords ("ZEXT", "ZIN", "ZOUT", "ZSTD", "ZCEN", "ZWIN", "ZOBJ",
// "ZOBJOVR"), dragging a window ("MOVEWIN", "MOVEOBJWIN") and the
// registration of the view commands.
#include <new>

#include "commands/CmdSettingsImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "commands/view/ViewImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"

using viewcmd::KeepView;

// Holds the starters behind the zoom and window-moving keywords and enters them in the two command
// tables. A starter either does its work at once and returns a run code in place of an object, or
// returns a new command that waits for a pick or a drag. The zooms share one path: find the
// current canvas and its processor, change the processor's view, then let Show copy that view to
// the canvas's view, raise the window and draw. The window-moving commands leave the view alone
// and send messages to the window itself.
IMObject* StartDynPan();
IMObject* StartRtPan();

namespace {

// The window's dim modes while it is dragged: translucent, then opaque.
constexpr int32_t kDimTranslucentDrag = 2, kDimNone = 0;

// A starter has one return type for commands and results, so a run code travels as a pointer
// value. It must never be followed as an object.
IMObject* ZoomCode(uintptr_t c) { return reinterpret_cast<IMObject*>(c); }

IMObject* CurCanvas() { return static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetCurCanvas)); }
IMObject* ViewOf(IMObject* canvas) { return static_cast<IMObject*>(MsgTo(canvas, MSG_CnvGetView)); }
IGeoProc* ZoomProcOf(IMObject* canvas) {
  if (auto* gp = static_cast<IGeoProc*>(MsgTo(ViewOf(canvas), MSG_ViewGetGDraw))) return gp;
  return static_cast<IGeoProc*>(MsgTo(canvas, MSG_CnvGetGDraw));
}

// The canvas's window forward, the canvas drawn again.
void Show(IMObject* canvas) {
  // The zoom messages reach only the processor, so the view must take over the new record before
  // the canvas is drawn.
  KeepView(canvas, ZoomProcOf(canvas));
  MSGS_WMgrWinInt raise{static_cast<IWindow*>(MsgTo(canvas, MSG_CtlGetWindow)), RAISE_CAPTION_DRAG};
  MsgSlot(hWinMgr, MSG_WMgrRaiseWindow, MpPtr(&raise));
  MsgTo(canvas, MSG_CtlDraw);
}

// "ZEXT": everything the view holds.
IMObject* ZoomExtents() {
  IMObject* canvas = CurCanvas();
  IMObject* view = ViewOf(canvas);
  if (!view) return ZoomCode(CMDRUN_DONE);
  IGeoProc* gp = ZoomProcOf(canvas);
  GEXT3 b{};
  // The order of the tests matters: b is looked at only after the view has answered. An empty view
  // is refused, which leaves the present view alone.
  if (!gp || !MsgTo(view, MSG_ViewGetExtents, MpPtr(&b)) || !b.valid) return ZoomCode(CMDRUN_REFUSED);
  gp->Msg(MSG_GPZoomExt, MpPtr(&b));
  Show(canvas);
  return ZoomCode(CMDRUN_DONE);
}

// "ZIN" and "ZOUT": width, height and depth halved or doubled.
IMObject* ZoomBy(double factor) {
  IMObject* canvas = CurCanvas();
  if (!ViewOf(canvas)) return ZoomCode(CMDRUN_DONE);
  IGeoProc* gp = ZoomProcOf(canvas);
  const auto* cur = gp ? static_cast<const GVIEW*>(gp->Msg(MSG_GPGetView, 0)) : nullptr;
  if (!cur) return ZoomCode(CMDRUN_REFUSED);
  // Works on a copy, and the processor gets the change only through the message below.
  GVIEW v = *cur;
  // With 0.5 a width of 40 becomes 20, so half as much is shown, twice as large. One factor for
  // all three keeps the proportions, and the centre stays.
  v.width *= factor;
  v.height *= factor;
  v.depth *= factor;
  gp->Msg(MSG_GPSetView, MpPtr(&v));
  Show(canvas);
  return ZoomCode(CMDRUN_DONE);
}

// An entity's box, measured by drawing it into an extents processor.
bool ZoomToEntity(IMObject* canvas, IMObject* entity) {
  IGeoProc* gp = ZoomProcOf(canvas);
  if (!gp || !entity) return false;
  IGeoProc* ext = MakeGExtents();
  if (!ext) return false;
  // Clears the box first, so that it holds this entity alone.
  ext->Msg(MSG_GPResetExt, 0);
  entity->Msg(MSG_EntDraw, MpPtr(ext));
  GEXT3 box{};
  // The box belongs to the extents processor, so it is copied out before the release.
  if (const auto* b = static_cast<const GEXT3*>(ext->Msg(MSG_GPGetExt, 0))) box = *b;
  ext->Release();
  // An entity that draws nothing leaves no valid box, and the view stays as it is.
  if (!box.valid) return false;
  gp->Msg(MSG_GPZoomExt, MpPtr(&box));
  Show(canvas);
  return true;
}

// "ZCEN" and "ZWIN": a point or a window on the canvas current when they
// began; the canvas going first ends every command.
class CCmdZPick final : public CCmd {
 public:
  explicit CCmdZPick(bool window) : CCmd(CMDTYPE_VIEW), m_bWindow(window) {
    fRepeatable = true;
    m_pCanvas = CurCanvas();
    // Asks the canvas to tell this command when it goes, as the pick may come much later. This is
    // set up before the request starts.
    MsgTo(m_pCanvas, MSG_CtlSetDelNotify, MpPtr(this));
    // The request does the picking; its answer comes back to Msg as MSG_CmdGPoint3 or
    // MSG_CmdGWin3.
    CmdMgrRunCmd(window ? u"$REQWIN3" : u"$REQPT3");
  }
  // Withdraws the notice, so the canvas does not send to a command that no longer exists.
  ~CCmdZPick() override { MsgTo(m_pCanvas, MSG_CtlSetDelNotify, 0); }
  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        ReqPrompt(m_bWindow ? RscTextOr(407, u"Window corner:") : RscTextOr(406, u"New view center: "));
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        // The cross-hair is drawn for a point only, and only when both the processor and the point
        // are given.
        if (const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*); r && r->gdraw && r->pt && !m_bWindow)
          r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
        return IM_RTN_NOTHING;
      case MSG_CmdGPoint3:
        if (const auto* p = MPARMPTR(const GPOINT3D*); p && !m_bWindow) {
          if (IGeoProc* gp = ZoomProcOf(m_pCanvas)) {
            GPOINT3D c = *p;
            gp->Msg(MSG_GPSetCenter, MpPtr(&c));
            Show(m_pCanvas);
          }
        }
        // Reached with or without a usable point: a null answer or a lost processor ends the
        // command without changing the view.
        Release();
        return IM_RTN_NOTHING;
      case MSG_CmdGWin3:
        if (const auto* w = MPARMPTR(const GWIN3*); w && m_bWindow) {
          if (IGeoProc* gp = ZoomProcOf(m_pCanvas)) {
            GEXT3 box{};
            box.low = w->p1;
            box.high = w->p2;
            // Set by hand, since the box starts zeroed and would otherwise count as empty.
            box.valid = 1;
            gp->Msg(MSG_GPZoomExt, MpPtr(&box));
            Show(m_pCanvas);
          }
        }
        Release();
        return IM_RTN_NOTHING;
      case MSG_CtlDeleted:
        // Cleared before the commands are ended, so that the destructor does not address the
        // canvas that is going.
        m_pCanvas = nullptr;
        MsgSlot(hCmdMgr, MSG_CmdMgrToRoot);
        return IM_RTN_NOTHING;
      default:
        if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
        return IM_RTN_NOTHING;
    }
  }

 private:
  bool m_bWindow;
  IMObject* m_pCanvas = nullptr;
};

// "ZOBJ": the object under the next press.
class CCmdZObj final : public CCmd {
 public:
  CCmdZObj() : CCmd(CMDTYPE_VIEW) { fRepeatable = true; }
  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        ReqPrompt(RscTextOr(441, u"Pick object:"));
        return IM_RTN_NOTHING;
      case MSG_CmdMouse: {
        const auto* p = MPARMPTR(const MOUSEPKT*);
        if (!p) return IM_RTN_NOTHING;
        if (p->kind == MOUSE_LDOWN) {
          m_bPressed = true;
          MSGS_CmdHitTest q{nullptr, 1, 0};
          auto* hit = static_cast<IMObject*>(Msg(MSG_CmdEntOpHitTest, MpPtr(&q)));
          // A miss stores null, so the slot does not keep an older entity.
          pgp[hCsrEnt] = hit;
          if (hit) ZoomToEntity(CurCanvas(), hit);
        } else if (p->kind == MOUSE_LUP && m_bPressed) {
          Release();
        }
        return IM_RTN_NOTHING;
      }
      default:
        if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
        return IM_RTN_NOTHING;
    }
  }

 private:
  bool m_bPressed = false;
};

// An entity already under the cursor is zoomed to at once, and the result is done even when it has
// no box to show. With none there, the command that waits for a press is started.
IMObject* ZoomObjectOver() {
  if (IMObject* ent = pgp[hCsrEnt]) {
    IMObject* canvas = CurCanvas();
    if (!ZoomProcOf(canvas)) return ZoomCode(CMDRUN_REFUSED);
    ZoomToEntity(canvas, ent);
    return ZoomCode(CMDRUN_DONE);
  }
  return new (std::nothrow) CCmdZObj();
}

// "MOVEWIN" and "MOVEOBJWIN": a window dragged across the screen.
bool g_moveEnded = false;

class CCmdMoveWin final : public CCmd {
 public:
  explicit CCmdMoveWin(bool objectWin) : CCmd(CMDTYPE_NORMAL), m_bObjWin(objectWin) { fRepeatable = true; }
  ~CCmdMoveWin() override {
    // Tells StartMoveObjWin that the command ended while its starter was still running.
    g_moveEnded = true;
    // The press hides the prompt, so it is shown again here, however the command ends.
    MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt);
  }
  void* Msg(MSGDISPATCH) override {
    if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        ReqPrompt(RscTextOr(469, u"Drag window from any point inside the window"));
        return IM_RTN_NOTHING;
      case MSG_CmdMouse:
        return OnMouse(MPARMPTR(const MOUSEPKT*));
      default:
        if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
        return IM_RTN_NOTHING;
    }
  }

 private:
  void* OnMouse(const MOUSEPKT* p) {
    if (!p) return IM_RTN_NOTHING;
    if (p->kind == MOUSE_LDOWN && p->window) {
      m_pWin = p->window;
      // Screen positions are used because the window itself moves under the mouse, which would
      // shift positions measured inside it.
      m_last = POINT{p->screenX, p->screenY};
      MsgSlot(hCmdMgr, MSG_CmdMgrHidePrompt);
      if (!m_bObjWin) {
        m_pWin->Msg(MSG_WinSetDim, kDimTranslucentDrag);
      }
      // With the capture the window goes on getting the mouse when the pointer leaves it. The
      // release gives back both this and the frame-hit setting below.
      MsgSlot(hWinMgr, MSG_WMgrCaptureCtl, MpPtr(m_pWin));
      MsgSlot(hWinMgr, MSG_WMgrSetNoFrameHit, MpBool(true));
    } else if (p->kind == MOUSE_LDRAG && m_pWin) {
      const POINT step{p->screenX - m_last.x, p->screenY - m_last.y};
      m_last = POINT{p->screenX, p->screenY};
      // An event without movement sends no move to the window.
      if (step.x || step.y) {
        int32_t pos[2] = {0, 0};
        m_pWin->Msg(MSG_WinGetOrigin, MpPtr(pos));
        // The step is added to the origin as it is now: from 100, 50 with the mouse going from
        // 300, 200 to 310, 195 the window moves to 110, 45.
        int32_t to[2] = {pos[0] + step.x, pos[1] + step.y};
        m_pWin->Msg(MSG_WinMove, MpPtr(to));
      }
    } else if (p->kind == MOUSE_LUP && m_pWin) {
      MsgSlot(hWinMgr, MSG_WMgrCaptureCtl, 0);
      if (!m_bObjWin) {
        m_pWin->Msg(MSG_WinSetDim, kDimNone);
      }
      MsgSlot(hWinMgr, MSG_WMgrSetNoFrameHit, MpBool(false));
      // Last, because the members may be gone after it.
      Release();
    }
    return IM_RTN_NOTHING;
  }

  bool m_bObjWin;
  IControl* m_pWin = nullptr;
  POINT m_last{};
};

IMObject* StartMoveWin() {
  g_moveEnded = false;
  return new (std::nothrow) CCmdMoveWin(false);
}

IMObject* StartMoveObjWin() {
  // Cleared before the command is made, so that a true value below can only come from this run.
  g_moveEnded = false;
  auto* win = static_cast<IControl*>(pgp[hActiveWin]);
  // With no active window this becomes the plain form, which waits for a press on any window.
  if (!win) return new (std::nothrow) CCmdMoveWin(false);
  auto* cmd = new (std::nothrow) CCmdMoveWin(true);
  const auto* cur = static_cast<const MOUSEPKT*>(MsgSlot(hWinMgr, MSG_WMgrGetMousePkt));
  if (cmd && cur) {
    // A press is made up from the present mouse state and aimed at the active window, wherever the
    // pointer is, so the drag begins without a click. If there is no mouse packet, the command
    // waits for a real press.
    MOUSEPKT p = *cur;
    p.kind = MOUSE_LDOWN;
    p.target = win;
    p.window = win;
    cmd->Msg(MSG_CmdMouse, MpPtr(&p));
  }
  // If the command ended during that press, its pointer is dead and must not be returned, so the
  // run code goes back in its place. A failed allocation returns null.
  return g_moveEnded ? ZoomCode(CMDRUN_DONE) : cmd;
}

// The functions that make a command name IMObject* as their return type, since a lambda returning
// the derived class would not convert to the starter's type.
constexpr MSGS_CmdMgrAddCmd kZoomTransparent[] = {
    {u"ZWIN", []() -> IMObject* { return new (std::nothrow) CCmdZPick(true); }},
    {u"ZCEN", []() -> IMObject* { return new (std::nothrow) CCmdZPick(false); }},
    {u"DYNPAN", StartDynPan},
    {u"RTPAN", StartRtPan},
    {u"ZEXT", ZoomExtents},
    {u"ZIN", [] { return ZoomBy(0.5); }},
    {u"ZOUT", [] { return ZoomBy(2); }},
    {u"ZOBJ", []() -> IMObject* { return new (std::nothrow) CCmdZObj(); }},
    {u"ZOBJOVR", ZoomObjectOver},
    {u"ZSTD",
     [] {
       // The current canvas's view is handed to the document manager, and the result is done
       // whatever it answers.
       MsgSlot(hDocMgr, MSG_DMgrTileViews, MpPtr(ViewOf(CurCanvas())));
       return ZoomCode(CMDRUN_DONE);
     }},
};
constexpr MSGS_CmdMgrAddCmd kZoomCommands[] = {
    {u"MOVEWIN", StartMoveWin},
    {u"MOVEOBJWIN", StartMoveObjWin},
};

}  // namespace

// Starters are stored as plain pointers, so whoever looks up a keyword must cast back to the
// starter's own type before calling it.
void RegisterViewCommands(INameTree* commands, INameTree* transparent) {
  for (const MSGS_CmdMgrAddCmd& k : kZoomTransparent)
    transparent->NameAdd(k.keyword, reinterpret_cast<void*>(k.starter));
  for (const MSGS_CmdMgrAddCmd& k : kZoomCommands)
    commands->NameAdd(k.keyword, reinterpret_cast<void*>(k.starter));
}
