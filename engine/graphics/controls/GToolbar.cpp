// The drawing toolbar. On its first resize it asks the tools manager for
// the object that carries the named toolbar attribute and copies it into
// the holding document's no-save list, so the copy is drawn and clicked but
// never saved. The mouse over it becomes the cursor context, as over a
// canvas, and goes on to the running command.
#include "tarne/GToolbar.h"

#include <algorithm>
#include <new>

#include "graphics/entity/EntSendImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"
#include "tarnw.h"

using namespace entpeer;

namespace {

// What arrives with MSG_DocFileDrawCsr. The text editor fills a struct of its own for this
// message, so the field order here has to match it.
struct ToolbarDrawCsr {
  IMObject* cmd;
  void* extra;
};
// What OnDrawCsr passes on to the command, with the toolbar standing in the view field.
struct CmdDrawCsr {
  IMObject* view;
  IGeoProc* proc;
  void* extra;
};
static_assert(sizeof(ToolbarDrawCsr) == 16 && sizeof(CmdDrawCsr) == 24);

constexpr uint32_t kToolbarBkColor = 49;
constexpr uint32_t kToolbarObjType = 0x30028;
constexpr int32_t kInitialSize = 100;
constexpr int32_t kStyleKind = 9, kWholeControl = 4;
constexpr uint32_t kCursorColour = 33;

// Cursor points for a run whose canvas has not set them up.
GPOINT3D g_tbCsr{}, g_tbCsrGrid{}, g_tbCsrNoGrid{}, g_tbCsrRaw{};

// Returns the point a slot refers to, installing the fallback if the slot is empty. The fallback
// stays in the slot after the call, so it must be a global, not a local. These slots hold
// addresses of points and must not be sent messages.
GPOINT3D* Point(uint32_t slot, GPOINT3D* fallback) {
  if (!pgp[slot]) pgp[slot] = reinterpret_cast<IMObject*>(fallback);
  return reinterpret_cast<GPOINT3D*>(pgp[slot]);
}

// Nothing is drawn or clicked until Load has set m_pCopy; painting, mouse handling and resizing
// all return early without it. The copy belongs to the holder's no-save list, so the destructor
// leaves it alone.
class CGToolbar final : public CControl {
 public:
  CGToolbar(IControl* parent, uint32_t id, int32_t side, const char16_t* name) : CControl(parent, id) {
    m_clr4 = kToolbarBkColor;
    // A null name becomes an empty string, because Load takes the name's pointer without checking.
    m_pName = MakeStr(name ? name : u"");
    m_location = CTRLLOC{side, 0, 0, 0, 0, kInitialSize};
    Ctl()->CtlSetLoc(&m_location);
    m_pWin = static_cast<IMObject*>(Ctl()->CtlGetWindow());
    m_pDoc = m_pWin ? static_cast<IMObject*>(m_pWin->Msg(MSG_CtlGetDoc, 0)) : nullptr;
    m_pGDraw = MakeGDraw(Ctl());
    m_nBkFStyle = AsU32(MsgTo(m_pDoc, MSG_EntGetBkFStyle));
    m_nBkColor = AsU32(MsgTo(m_pDoc, MSG_DocFileGetBkColor));
  }

  ~CGToolbar() override {
    // Cleared only if this toolbar is still the current one; the mouse may have moved to another
    // since.
    if (pgp[hCurToolbar] == static_cast<IMObject*>(this)) pgp[hCurToolbar] = nullptr;
    if (m_pGDraw) m_pGDraw->Release();
    if (m_pName) m_pName->Release();
  }

  bool Ready() const { return m_pGDraw && m_pName; }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(kToolbarObjType);
      case MSG_CtlResize:
        return OnResizeBar(mp);
      case MSG_CtlMouse:
        return OnMouse(MPARMPTR(const MOUSEPKT*));
      case MSG_CtlDraw:
        return OnPaint();
      case MSG_CtlTooltip:
        return OnTooltip(mp);
      case MSG_CtlGetDoc:
        return m_pDoc;
      case MSG_CtlKey:
        return RtnBool(false);
      case MSG_DocFileDrawCsr:
        return OnDrawCsr(MPARMPTR(const ToolbarDrawCsr*));
      case MSG_DocFileEraseCsr:
        // A nonzero argument puts the saved picture back; zero only forgets it. Either way the
        // next cursor drawing saves afresh.
        if (m_fSaved && mp) {
          MsgTo(Draw(), MSG_DrawRestoreAll);
          m_pGDraw->Msg(MSG_GPRefresh, 0);
        }
        m_fSaved = 0;
        return IM_RTN_NOTHING;
      case MSG_DrawPaintRect:
        Ctl()->CtlRefresh();
        return IM_RTN_NOTHING;
      // Forwarded to the drawing surface under the same id, so code holding the toolbar as its
      // view can save and restore the picture through it.
      case MSG_DrawSaveAll:
      case MSG_DrawRestoreAll:
        return MsgTo(Draw(), idMsg, mp);
    }
    if ((idMsg >= 256 && idMsg <= 511) || (idMsg >= 16640 && idMsg <= 16895)) MSGFWDBASE(CControl);
    return IM_RTN_NOTHING;
  }

  IMObject* Copy() const { return m_pCopy; }
  int32_t Thickness() const { return m_location.size; }

 private:
  IMObject* Draw() { return Ctl()->CtlGetDraw(); }

  void Load() {
    // Cleared before the lookup, so a toolbar that is not found is not searched for again on every
    // resize.
    m_fLoadPending = 0;
    MSGS_CmdToolsGetSize q{m_pName->StrPtr(), &m_size};
    if (!AsBool(MsgSlot(hToolsMgr, MSG_CmdToolsGetSize, MpPtr(&q))) || m_size.none || !m_size.object) return;
    // The holder is the toolbar's own document if the object was found there, otherwise the
    // document the object lives in. The copy is made into that holder's no-save list.
    m_pHolder = m_size.inCurrent ? m_pDoc : static_cast<IMObject*>(m_size.object->Msg(MSG_EntGetDoc, 0));
    m_pNoSave = static_cast<IEntity*>(MsgTo(m_pHolder, MSG_DocFileGetNoSaveList));
    MSGS_EntCopy c{0, m_pNoSave};
    m_pCopy = static_cast<IMObject*>(m_size.object->Msg(MSG_EntCopy, MpPtr(&c)));
    if (!m_pCopy) return;
    // The copy and everything in it go to the merge layer.
    m_pCopy->Msg(MSG_EntToMergeLayer, 0);
    if (auto* self = static_cast<IDbObject*>(m_pCopy))
      for (IDbObject* o = self->DbFirstSL(); o && o != self->DbSLEnd(); o = o->DbNextMain())
        o->Msg(MSG_EntToMergeLayer, 0);
    if (const auto* fill = static_cast<const uint32_t*>(m_pCopy->Msg(MSG_FSGetFillAttr, 0))) {
      // Zero means the copy has no value of its own, and what the constructor read from the
      // document stays.
      if (fill[0]) m_nBkFStyle = fill[0];
      if (fill[1]) m_nBkColor = fill[1];
    }
    m_pPalette = m_pCopy->Msg(MSG_DocFilePaletteDrawMode, 0);
  }

  void* OnResizeBar(MPPTR mp) {
    // Loading comes first because the thickness below depends on the width it finds.
    if (m_fLoadPending) Load();
    if (!m_pCopy) return IM_RTN_NOTHING;
    if (const auto* offered = MPARMPTR(const RECT*)) {
      // The toolbar takes its natural width, but at most a sixth of what is offered. For 0..1199,
      // which is 1200 pixels, the limit is 200: a width of 150 stays 150 and one of 300 becomes
      // 200.
      m_location.size = std::min(m_size.width, (offered->right - offered->left + 1) / 6);
      Ctl()->CtlSetLoc(&m_location);
    }
    // The base class lays the control out after the new thickness is set; the device rectangle is
    // then taken from the result, one pixel in on each side to leave room for the border.
    CControl::Msg(MSG_CtlResize, mp);
    const RECT inner{m_rcOuter.left + 1, m_rcOuter.top + 1, m_rcOuter.right - 1, m_rcOuter.bottom - 1};
    m_rcDevice = inner;
    MSGS_GPSetDevice dev{static_cast<IDraw*>(Draw()), &m_rcDevice, 96, 96};
    m_pGDraw->Msg(MSG_GPSetDevice, MpPtr(&dev));
    return IM_RTN_NOTHING;
  }

  void* OnPaint() {
    if (!m_fShown || !m_fLocated || !m_pCopy) return IM_RTN_NOTHING;
    IMObject* draw = Draw();
    MsgTo(draw, MSG_DrawRestoreRect, MpPtr(&m_rcOuter));
    MSGS_UIStyleBeginBar bar{Ctl(), kStyleKind};
    // The layers go on in order: background, then the copy, then border and overlay, so the border
    // is not covered by the drawing.
    MsgSlot(hUIStyleMgr, MSG_UIStyleBeginBar, MpPtr(&bar));
    MsgSlot(hUIStyleMgr, MSG_UIStyleLayerBack, kWholeControl);
    MRef<IGeoProc> ext(MakeGExtents());
    if (ext) {
      m_pCopy->Msg(MSG_EntDraw, MpPtr(ext.get()));
      const auto* box = static_cast<const GEXT3*>(ext->Msg(MSG_GPGetExt, 0));
      // A copy without valid extents has nothing to fit the view to, so its drawing is skipped
      // while the border and overlay still appear.
      if (box && box->valid) {
        MSGS_GPStdView v{12, 0, box, 0, {}};
        m_pGDraw->Msg(MSG_GPStdView, MpPtr(&v));
        Ctl()->CtlPushClip();
        // Palette mode is on only while the copy is drawn; the call with 0 must follow so that it
        // does not carry over into later draws.
        m_pCopy->Msg(MSG_DocFilePaletteDrawMode, 1);
        m_pCopy->Msg(MSG_EntDraw, MpPtr(m_pGDraw));
        m_pCopy->Msg(MSG_DocFilePaletteDrawMode, 0);
        Ctl()->CtlPopClip();
      }
    }
    MsgSlot(hUIStyleMgr, MSG_UIStyleLayerBorder, kWholeControl);
    MsgSlot(hUIStyleMgr, MSG_UIStyleLayerOverlay, kWholeControl);
    Ctl()->CtlRefresh();
    return IM_RTN_NOTHING;
  }

  void* OnTooltip(MPPTR mp) {
    MSGS_CmdHitTest q{nullptr, 1, 0};
    // The running command finds the entity under the cursor, which then answers for its own
    // tooltip. With no entity the answer is false.
    auto* ent = static_cast<IMObject*>(MsgSlot(hCurCmd, MSG_CmdEntOpHitTest, MpPtr(&q)));
    return ent ? ent->Msg(MSG_CtlTooltip, mp) : RtnBool(false);
  }

  // The toolbar becomes the cursor context for the device point.
  void CursorContext(int32_t x, int32_t y) {
    pgp[hCsrDoc] = m_pDoc;
    // There is no view behind a toolbar, so the slot is emptied; one left over from a canvas would
    // make commands work on the wrong view.
    pgp[hCsrView] = nullptr;
    pgp[hCsrSheet] = m_pCopy;
    pgp[hCsrGDraw] = m_pGDraw;
    GPOINT3D w{};
    const POINT dev{x, y};
    MSGS_GPDevToWorld3 r{&dev, &w};
    m_pGDraw->Msg(MSG_GPDevToWorld3, MpPtr(&r));
    // Rounding noise in z is flattened, so 3e-10 becomes exactly 0.
    if (w.z > -1e-9 && w.z < 1e-9) w.z = 0;
    GPOINT3D* grid = Point(ppt3CsrGrid, &g_tbCsrGrid);
    GPOINT3D* raw = Point(ppt3CsrRaw, &g_tbCsrRaw);
    GPOINT3D* csr = Point(ppt3Csr, &g_tbCsr);
    *grid = w;
    *raw = w;
    *csr = w;
    // A toolbar has no grid, so all the cursor points start from the same world point; only this
    // one is also projected onto the XY plane.
    m_pGDraw->Msg(MSG_GPToXYPlane, MpPtr(csr));
    *Point(ppt3CsrNoGrid, &g_tbCsrNoGrid) = *grid;
  }

  void* OnMouse(const MOUSEPKT* in) {
    if (!in || !m_pCopy) return IM_RTN_NOTHING;
    pgp[hCurToolbar] = this;
    if (in->kind == MOUSE_LEAVE) {
      MsgTo(m_pDoc, MSG_DocFileEraseCsr, 1);
      return IM_RTN_NOTHING;
    }
    if (in->kind == MOUSE_WHEEL) return IM_RTN_NOTHING;
    // The incoming packet is read-only, so the target is filled in on a copy, and that copy is
    // what the command manager receives.
    MOUSEPKT pkt = *in;
    if (!pkt.target) pkt.target = Ctl();
    // Must come before anything reaches the command, which reads its cursor position from these
    // slots.
    CursorContext(pkt.x, pkt.y);
    // A right press opens the context menu unless the running command asks for the button; then it
    // goes on like any other press.
    if (pkt.kind == MOUSE_RDOWN && !MsgSlot(hCurCmd, MSG_CmdWantsRButton)) {
      MsgSlot(hCmdMgr, MSG_CmdMgrHideTip);
      MSGS_WMgrContextMenu menu{Ctl(), pkt.x, pkt.y, 0, 0};
      MsgSlot(hWinMgr, MSG_WMgrContextMenu, MpPtr(&menu));
      return IM_RTN_NOTHING;
    }
    // On a release the cursor drawing is erased before the command sees the packet, so whatever
    // the command draws starts from a clean picture.
    if (pkt.kind == MOUSE_LUP || pkt.kind == MOUSE_RUP) MsgTo(m_pDoc, MSG_DocFileEraseCsr, 1);
    MSGS_CmdMgrPlacePrompt prompt{Ctl(), pkt.x + 12, pkt.y + 23};
    MsgSlot(hCmdMgr, MSG_CmdMgrPlacePrompt, MpPtr(&prompt));
    MsgSlot(hCmdMgr, MSG_CtlMouse, MpPtr(&pkt));
    return IM_RTN_NOTHING;
  }

  void* OnDrawCsr(const ToolbarDrawCsr* r) {
    if (!r) return IM_RTN_NOTHING;
    IMObject* draw = Draw();
    Ctl()->CtlPushClip();
    // The first drawing saves the picture underneath; each later one restores it, which removes
    // the previous cursor before the new one is drawn. MSG_DocFileEraseCsr ends the cycle.
    if (!m_fSaved) {
      MsgTo(draw, MSG_DrawSaveAll);
      m_fSaved = 1;
    } else {
      MsgTo(draw, MSG_DrawRestoreAll);
    }
    m_pGDraw->Msg(MSG_GPSetLColor, kCursorColour);
    CmdDrawCsr c{this, m_pGDraw, r->extra};
    MsgTo(r->cmd, MSG_CmdDrawCsr, MpPtr(&c));
    Ctl()->CtlPopClip();
    m_pGDraw->Msg(MSG_GPRefresh, 0);
    return IM_RTN_NOTHING;
  }

  IStr* m_pName = nullptr;
  CTRLLOC m_location{};
  IMObject* m_pWin = nullptr;
  IMObject* m_pDoc = nullptr;
  IGeoProc* m_pGDraw = nullptr;
  IEntity* m_pNoSave = nullptr;
  IMObject* m_pHolder = nullptr;
  // Null until Load succeeds, and for good if it fails.
  IMObject* m_pCopy = nullptr;  // lives in the holder's no-save list
  uint32_t m_nBkFStyle = 0, m_nBkColor = 0;
  uint8_t m_fSaved = 0, m_fLoadPending = 1;
  void* m_pPalette = nullptr;
  TOOLBARSIZE m_size{};
  RECT m_rcDevice{};
};

}  // namespace

IControl* MakeGToolbar(IControl* parent, uint32_t id, int32_t side, const char16_t* name) {
  auto* t = new (std::nothrow) CGToolbar(parent, id, side, name);
  if (t && !t->Ready()) {
    t->Release();
    return nullptr;
  }
  return t ? t->Ctl() : nullptr;
}

IControl* MakeGToolbar(const char16_t** cursor, IControl** parent) {
  auto* svc = static_cast<IServices*>(pgp[hServices]);
  if (!svc || !cursor || !*cursor || !parent) return nullptr;
  const char16_t* p = *cursor;
  int32_t id = 0, side = 0;
  char16_t stop = 0;
  char16_t name[SVC_MAX_TOKEN] = {};
  // The fields are read in the order id, side, quoted name, through a local pointer. The caller's
  // cursor moves only after the toolbar has been made, so a failure leaves it where it was.
  if (!svc->SvcScanInt(&p, &id, &stop) || !svc->SvcScanSide(&p, &side, &stop) ||
      !svc->SvcScanQuoted(&p, name, &stop))
    return nullptr;
  IControl* c = MakeGToolbar(*parent, static_cast<uint32_t>(id), side, name);
  if (c) *cursor = p;
  return c;
}
