// The canvas: a control that shows a document's view. The mouse over it
// sets the cursor context of the global pointer table and goes on to the
// running command; hovering shows the tooltip of the entity under the
// cursor; drops go to the document.
#include "tarne/Canvas.h"

#include <new>

#include "graphics/entity/EntSendImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"
#include "tarnw.h"

using namespace entpeer;

namespace {

constexpr uint32_t kCanvasBkColor = 49;
constexpr int32_t kCanvasCursor = 31;

// The cursor points that every canvas writes and the commands read, one set
// for the module (user-interface thread only).
GPOINT3D g_csr{}, g_csrGrid{}, g_csrNoGrid{}, g_csrRaw{};

// Table entries are typed IMObject*, yet the ppt3 slots hold addresses of GPOINT3D values, so
// those may only be read as points and never sent a message.
void SetSlot(uint32_t slot, void* p) { pgp[slot] = static_cast<IMObject*>(p); }

// Msg sorts the messages out to the handlers below, which mostly pass the work on as messages to
// the document, the view or objects in the global table. m_pDoc and m_pView start as null and are
// set by messages, so the handlers have to cope without them.
class CCanvas final : public CControl {
 public:
  CCanvas(IControl* parent, uint32_t id) : CControl(parent, id) {
    if (m_pParent) MsgTo(static_cast<IMObject*>(Ctl()->CtlGetWindow()), MSG_WinEnableDrop);
    SetSlot(ppt3Csr, &g_csr);
    SetSlot(ppt3CsrGrid, &g_csrGrid);
    SetSlot(ppt3CsrNoGrid, &g_csrNoGrid);
    SetSlot(ppt3CsrRaw, &g_csrRaw);
    m_clr4 = kCanvasBkColor;
    MsgSlot(hDocMgr, MSG_DMgrSetCurCanvas, MpPtr(static_cast<IMObject*>(this)));
  }

  ~CCanvas() override {
    // The flag and the null pointer come before MSG_ViewClose, so messages that reach the canvas
    // while the view closes find no view, and OnDrawCanvas draws nothing.
    m_fClosing = 1;
    if (IMObject* view = m_pView) {
      m_pView = nullptr;
      view->Msg(MSG_ViewClose, 0);
    }
    if (pgp[hCurCanvas] == static_cast<IMObject*>(this)) pgp[hCurCanvas] = nullptr;
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(CTLTYPE_CANVAS);
      case MSG_WinDrop:
        return OnDrop(MPARMPTR(const MSGS_WinDrop*));
      case MSG_GPSaveUnder:
        MsgTo(Draw(), MSG_DrawSaveAll);
        return IM_RTN_NOTHING;
      case MSG_GPRestoreUnder:
        MsgTo(Draw(), MSG_DrawRestoreAll);
        return IM_RTN_NOTHING;
      case MSG_CtlResize:
        return OnResizeCanvas(mp);
      case MSG_CtlFindXY:
        return OnFindXYCanvas(MPARMPTR(const int32_t*));
      case MSG_CtlMouse:
        return OnMouse(MPARMPTR(const MOUSEPKT*));
      case MSG_CtlKey:
        return IM_RTN_IGNORED;  // keys are not taken, so Esc does not close the program here
      case MSG_CtlDraw:
        return OnDrawCanvas();
      case MSG_CtlTooltip:
        return OnHover(MPARMPTR(const CTLHOVER*));
      case MSG_CtlSetDoc:
        return OnSetDoc(MPARMPTR(IMObject*));
      case MSG_CtlGetDoc:
        return m_pDoc;
      case MSG_CnvSetView:
        m_pView = MPARMPTR(IMObject*);
        return IM_RTN_NOTHING;
      case MSG_CnvGetView:
        return m_pView;
      case MSG_CnvGetGDraw:
        return MsgTo(m_pView, MSG_ViewGetGDraw);
      case MSG_DocFileViewClosed:
        m_pView = nullptr;
        return IM_RTN_NOTHING;
      case MSG_DocFileGetRCMenu:
      case MSG_DocFileGetPopupMenu:
      case MSG_DocFileMenuNote:
        return MsgTo(m_pDoc, idMsg, mp);
      case MSG_ViewGetObjId:
        return RtnU32(AsU32(MsgTo(m_pView, MSG_ViewGetObjId)));
      case MSG_ViewGetObj:
        return MsgTo(m_pView, MSG_ViewGetObj);
    }
    MSGFWDBASE(CControl);
  }

 private:
  IMObject* Draw() { return static_cast<IMObject*>(Ctl()->CtlGetDraw()); }

  void* OnSetDoc(IMObject* doc) {
    m_pDoc = doc;
    if (auto* win = static_cast<IMObject*>(Ctl()->CtlGetWindow())) {
      win->Msg(MSG_CtlSetDoc, MpPtr(doc));
      if (auto* path = static_cast<const char16_t*>(MsgTo(doc, MSG_DocFileGetPath)))
        win->Msg(MSG_WinSetTitle, MpPtr(path));
    }
    return IM_RTN_NOTHING;
  }

  // The canvas becomes the cursor context for the device point.
  void UpdateCursorContext(int32_t x, int32_t y) {
    SetSlot(hCsrCanvasDoc, m_pDoc);
    SetSlot(hCsrDoc, m_pDoc);
    SetSlot(hCsrView, m_pView);
    SetSlot(hCsrWin, Ctl()->CtlGetWindow());
    if (m_pDoc && !MsgTo(m_pView, MSG_ViewGetObj)) SetSlot(hEditDoc, m_pDoc);
    const uint32_t shown = AsU32(MsgTo(m_pView, MSG_ViewGetObjId));
    // Cleared first, so that a view with no shown object does not keep the sheet of an earlier
    // one.
    SetSlot(hCsrSheet, nullptr);
    SetSlot(hCsrSheetView, nullptr);
    if (shown) {
      SetSlot(hCsrSheetView, m_pView);
      SetSlot(hCsrSheet, MsgTo(m_pDoc, MSG_IdxGet, MpU32(shown)));
    }
    auto* gp = static_cast<IMObject*>(MsgTo(m_pView, MSG_ViewGetGDraw));
    SetSlot(hCsrGDraw, gp);
    if (!gp) return;
    auto* grid = static_cast<IMObject*>(MsgTo(m_pView, MSG_ViewGetGrid));
    SetSlot(hCsrGrid, grid);
    const POINT dev{x, y};
    MSGS_GPDevToWorld3 w{&dev, &g_csr};
    gp->Msg(MSG_GPDevToWorld3, MpPtr(&w));
    IMObject* mod = pgp[hReqMod];
    // The modifier changes the point before the copies are made, so all four points take the
    // change in. Its presence also turns off the grid snap below.
    if (mod) mod->Msg(MSG_CmdModifyPt, MpPtr(&g_csr));
    // Rounding noise is flattened: a z of 4e-10 becomes 0, a z of 2e-9 stays.
    if (g_csr.z > -1e-9 && g_csr.z < 1e-9) g_csr.z = 0;
    // The order matters: these copies are made before g_csr is put on the XY plane, and
    // g_csrNoGrid is taken before the snap. With a grid and no modifier, g_csrGrid and g_csr are
    // snapped while g_csrNoGrid and g_csrRaw keep the free position; otherwise the three copies
    // stay equal.
    g_csrGrid = g_csr;
    g_csrRaw = g_csr;
    gp->Msg(MSG_GPToXYPlane, MpPtr(&g_csr));
    g_csrNoGrid = g_csrGrid;
    if (grid && !mod) {
      grid->Msg(MSG_GridSnap, MpPtr(&g_csrGrid));
      grid->Msg(MSG_GridSnapPt3, MpPtr(&g_csr));
    }
  }

  void* OnMouse(const MOUSEPKT* in) {
    if (!in) return IM_RTN_NOTHING;
    MOUSEPKT pkt = *in;
    if (!pkt.target) pkt.target = Ctl();
    MsgSlot(hWinMgr, MSG_WMgrSetCursor, MpU32(kCanvasCursor));
    SetSlot(hCurToolbar, nullptr);
    // Leaving returns before the cursor context is touched, so commands keep the last position
    // over the canvas.
    if (pkt.kind == MOUSE_LEAVE) {
      MsgTo(m_pDoc, MSG_DocFileEraseCsr, 1);
      MsgSlot(hApplication, MSG_CtlMouse, MpPtr(&pkt));
      MsgSlot(hCmdMgr, MSG_CmdMgrHideTip);
      return IM_RTN_NOTHING;
    }
    // A wheel turn keeps the context of the last mouse event. With a notify object it ends here;
    // without one it goes on to the prompt and hCmdMgr below.
    if (pkt.kind == MOUSE_WHEEL && m_pNotify) {
      m_pNotify->Msg(MSG_CtlMouse, MpPtr(&pkt));
      return IM_RTN_NOTHING;
    }
    if (pkt.kind != MOUSE_WHEEL) {
      UpdateCursorContext(pkt.x, pkt.y);
      // The context is already set here, so whatever the menu starts can read the clicked point. A
      // command that wants the right button gets the press like any other.
      if (pkt.kind == MOUSE_RDOWN && !MsgSlot(hCurCmd, MSG_CmdWantsRButton)) {
        MsgSlot(hCmdMgr, MSG_CmdMgrHideTip);
        MSGS_WMgrContextMenu menu{Ctl(), pkt.x, pkt.y, 0, 0};
        MsgSlot(hWinMgr, MSG_WMgrContextMenu, MpPtr(&menu));
        return IM_RTN_NOTHING;
      }
    }
    // For a pointer at 100,50 the prompt is placed at 112,73, clear of the point itself.
    MSGS_CmdMgrPlacePrompt prompt{Ctl(), pkt.x + 12, pkt.y + 23};
    MsgSlot(hCmdMgr, MSG_CmdMgrPlacePrompt, MpPtr(&prompt));
    if (m_pNotify)
      m_pNotify->Msg(MSG_CtlMouse, MpPtr(&pkt));
    else
      MsgSlot(hCmdMgr, MSG_CtlMouse, MpPtr(&pkt));
    return IM_RTN_NOTHING;
  }

  void* OnFindXYCanvas(const int32_t* pt) {
    if (!pt || !m_fShown) return nullptr;
    // The right and bottom edges are outside: with left 10 and right 20, an x from 10 to 19 hits.
    if (pt[0] < m_rcOuter.left || pt[0] >= m_rcOuter.right || pt[1] < m_rcOuter.top ||
        pt[1] >= m_rcOuter.bottom)
      return nullptr;
    // The search has a side effect: a point within the canvas makes it the current one, even when
    // a child is then returned.
    MsgSlot(hDocMgr, MSG_DMgrSetCurCanvas, MpPtr(static_cast<IMObject*>(this)));
    void* hit = nullptr;
    ForChildren([&](IMObject* child) {
      if (!hit) hit = child->Msg(MSG_CtlFindXY, MpPtr(pt));
    });
    return hit ? hit : static_cast<IMObject*>(this);
  }

  template <class F>
  void ForChildren(F&& f) {
    IDbObject* self = this;
    // The next link is read after f returns, so f must not remove or free the child it is given.
    for (IDbObject* c = self->DbFirstSL(); c && c != self->DbSLEnd(); c = c->DbNextMain()) f(c);
  }

  void* OnDrawCanvas() {
    if (!m_fShown || m_fClosing || !m_pView) return IM_RTN_NOTHING;
    IMObject* draw = Draw();
    MsgTo(draw, MSG_DrawClipPush);
    MsgTo(draw, MSG_DrawClipRect, MpPtr(&m_rcOuter));
    m_pView->Msg(MSG_ViewRegen, 0);
    if (!m_fClosing) ForChildren([](IMObject* child) { child->Msg(MSG_CtlDraw, 0); });
    MsgTo(draw, MSG_DrawClipPop);
    Ctl()->CtlRefresh();
    if (IMObject* editor = pgp[hTextEditPaint]) editor->Msg(MSG_CtlDraw, 0);
    return IM_RTN_NOTHING;
  }

  void* OnResizeCanvas(MPPTR mp) {
    if (m_pView) m_pView->Msg(MSG_CtlResize, mp);
    CControl::Msg(MSG_CtlResize, mp);
    // The inner rectangle is the whole outer one, copied after the base class has handled the
    // size. The view gets the address of the member, not of a local.
    m_rcInner = m_rcOuter;
    MSGS_CnvSetDevice d{Draw(), &m_rcInner};
    MsgTo(m_pView, MSG_CnvSetDevice, MpPtr(&d));
    return IM_RTN_NOTHING;
  }

  void* OnHover(const CTLHOVER* h) {
    if (!h || !MsgSlot(hCurCmd, MSG_CmdHoverTips)) return RtnBool(false);
    MSGS_CmdHitTest q{nullptr, 1, 0};
    auto* ent = static_cast<IMObject*>(MsgSlot(hCurCmd, MSG_CmdEntOpHitTest, MpPtr(&q)));
    return ent ? ent->Msg(MSG_CtlTooltip, MpPtr(h)) : RtnBool(false);
  }

  void* OnDrop(const MSGS_WinDrop* r) {
    if (!r) return RtnBool(false);
    // A drop need not follow a mouse message, so the context is set here for the document to find
    // the drop position.
    UpdateCursorContext(r->x, r->y);
    MSGS_WinDrop copy = *r;
    return RtnBool(AsBool(MsgTo(m_pDoc, MSG_WinDrop, MpPtr(&copy))));
  }

  IMObject* m_pDoc = nullptr;   // not owned
  IMObject* m_pView = nullptr;  // owned by the document's view list
  uint8_t m_fClosing = 0;
};

// The template line after "CANVAS": the control id.
IControl* CanvasFromTemplate(const char16_t** cursor, IControl** parent) {
  auto* svc = static_cast<IServices*>(pgp[hServices]);
  int32_t id = 0;
  char16_t stop = 0;
  // The scan comes last in the test, so the cursor is not moved when something is missing. If no
  // number can be read, no canvas is made.
  if (!svc || !cursor || !parent || !svc->SvcScanInt(cursor, &id, &stop)) return nullptr;
  return MakeCanvas(*parent, static_cast<uint32_t>(id));
}

}  // namespace

IControl* MakeCanvas(IControl* parent, uint32_t id) {
  auto* c = new (std::nothrow) CCanvas(parent, id);
  return c ? c->Ctl() : nullptr;
}

void RegisterCanvasTemplate() {
  // Has to run before the first template with a CANVAS line is read, and once hMakeMgr is filled.
  MSGS_MakeRegister r{CANVAS_TEMPLATE_KIND, u"CANVAS", CanvasFromTemplate};
  MsgSlot(hMakeMgr, MSG_MakeRegister, MpPtr(&r));
}
