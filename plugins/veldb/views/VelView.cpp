/*
 * Turns view messages into drawing. Msg hands each request to a handler, and the handlers work
 * through one renderer, m_gp, which is fed the view record, the device and the shown object's id.
 * Two modes run through the code: with m_objId zero the document's entity list is walked,
 * otherwise the one object is looked up by id and drawn. A new renderer knows nothing of the old
 * one's state, so Bind and Apply must run again after a swap. Cursor drawing relies on m_saved,
 * which says whether the device holds a saved picture to restore.
 */
#include "views/VelView.h"

#include <string>

#include "tables/TableMsgs.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PaletteMgr.h"
#include "tarnc/Str.h"
#include "tarne/Cmd.h"
#include "tarne/DbEntity.h"
#include "tarnw/Draw.h"
#include "tarnw/Window.h"
#include "views/DocMsgs.h"

namespace veldb {

namespace {

constexpr uint32_t kCursorColour = 33;
constexpr int32_t kObjectWindowLayer = 5;

// The starting view looks along negative z with y up. GVIEW is value-initialised, so spare[0]
// starts at zero and the view begins with the renderer from m_make.
GVIEW NewView() {
  GVIEW v{};
  v.centre = {2.5, 2.5, 0};
  v.width = 10.625;
  v.height = 8.5;
  v.direction = {0, 0, -1};
  v.up = {0, 1, 0};
  v.angle = 0.785398163;
  v.valid = 1;
  return v;
}

}  // namespace

// The order matters: the canvas gets its document before the renderer is made from it, and gets
// this view only afterwards, so a message it sends back finds m_gp already set. If m_make gives
// null, Msg answers only the object and database-object blocks.
CVelView::CVelView(IMObject* doc, IControl* canvas, IMObject* shown, MakeRenderer make)
    : CDbObject(static_cast<IMObject*>(doc->Msg(MSG_DocFileGetViewList, 0)), kViewListId),
      m_doc(doc),
      m_canvas(canvas),
      m_make(make),
      m_view(NewView()) {
  if (m_canvas) m_canvas->Msg(MSG_CtlSetDoc, MpPtr(doc));
  if (shown) {
    m_obj = shown;
    m_objId = AsU32(shown->Msg(MSG_EntGetId, 0));
  } else {
    m_list = static_cast<IMObject*>(doc->Msg(MSG_DocFileGetEntList, 0));
  }
  m_gp = m_make(m_canvas);
  if (m_canvas) m_canvas->Msg(MSG_CnvSetView, MpPtr(static_cast<IMObject*>(this)));
  if (m_gp) m_gp->Msg(MSG_ViewSetObjId, MpU32(m_objId));
}

// Tells the others that the view is going while its members are still usable, and releases the
// renderer last.
CVelView::~CVelView() {
  if (m_obj)
    if (IMObject* cmd = GPObj(hCurCmd)) cmd->Msg(MSG_EntViewClosed, MpPtr(m_obj));
  if (m_canvas) m_canvas->Msg(MSG_DocFileViewClosed, 0);
  // The slot may by now hold another view, so it is cleared only when it still points here.
  if (pgp && pgp[hCsrView] == this) pgp[hCsrView] = nullptr;
  if (m_objId != 0) {
    IMObject* tools = GPObj(hToolsMgr);
    if (tools && m_obj) tools->Msg(MSG_CmdToolsClosed, MpPtr(m_obj));
  } else {
    m_doc->Msg(MSG_DocFileViewClosed, 0);
  }
  if (m_gp) m_gp->Release();
}

void* CVelView::Msg(MSGDISPATCH) {
  const bool dbBlock = (idMsg & MSGC_MASK) <= MSGC_DB2;  // the object and database-object blocks
  // The handlers below use m_gp without testing it; this check is what lets them.
  if (!m_gp && !dbBlock) return nullptr;                 // no renderer could be made
  switch (idMsg) {
    case MSG_ViewRegen:
      return OnRegen(mp != 0);
    case MSG_ViewGetGDraw:
      return m_gp;
    case MSG_ViewGetState:
      return &m_view;
    case MSG_ViewGetCanvas:
      return m_canvas;
    case MSG_ViewClose:
      Release();
      return nullptr;
    case MSG_ViewGetExtents:
      return OnGetExtents(MPARMPTR(GEXT3*));
    case MSG_ViewSetDispOpt1:
      m_view.flag = mp != 0;
      Apply();
      return nullptr;
    case MSG_ViewSetRenderer:
      return OnSetRenderer(mp != 0);
    case MSG_ViewSetZoomKind:
      // Only stored here. The next OnRegen carries it out, and zero means that no zoom is waiting.
      m_pendingZoom = static_cast<int32_t>(mp);
      return nullptr;
    case MSG_ViewSetDispOpt2:
      m_view.spare[1] = mp != 0;
      Apply();
      return nullptr;
    case MSG_ViewSetGrid:
      m_grid = MPARMPTR(IMObject*);
      return nullptr;
    case MSG_ViewGetGrid:
      return m_grid;
    case MSG_ViewGetDoc:
    case MSG_EntGetDoc:
      return m_doc;
    case MSG_ViewSetObjId:
      return OnSetObjId(static_cast<uint32_t>(mp));
    case MSG_ViewGetObjId:
      return RtnU32(m_objId);
    case MSG_ViewSetObj:
      m_obj = MPARMPTR(IMObject*);
      return nullptr;
    case MSG_ViewGetObj:
      return m_obj;
    case MSG_ViewDrawTo:
      return OnDrawTo(MPARMPTR(IGeoProc*));
    case MSG_ViewSetState:
      return OnSetState(MPARMPTR(const GVIEW*));
    case MSG_ViewSetKind:
      return OnZoomExt(MPARMPTR(const MSGS_ViewSetKind*));
    case MSG_DocFileGetEntList:
      return OnGetEntList();
    case MSG_DocFileRedraw:
      m_gp->Msg(MSG_GPRefresh, 0);
      return nullptr;
    case MSG_DocFileRedrawEnt:
      return OnRedrawEnt(MPARMPTR(const MSGS_DocFileRedrawEnt*));
    case MSG_DocFileDrawCsr:
      return OnDrawCsr(MPARMPTR(const MSGS_DocFileDrawCsr*));
    case MSG_DocFileEraseCsr:
      return OnEraseCsr(mp != 0);
    case MSG_DocFileSaveViews:
      return OnSaveViews(MPARMPTR(IStr*));
    case MSG_CnvSetDevice:
      return OnSetDevice(MPARMPTR(const MSGS_CnvSetDevice*));
    case MSG_CtlDraw:
      return MsgTo(m_canvas, MSG_CtlDraw, mp);
    case MSG_EntDataChanged:
      return OnDataChanged();
    case MSG_DbOType:
      return RtnU32(kOType);
  }
  if (dbBlock) MSGFWDBASE(CDbObject);
  return nullptr;
}

IMObject* CVelView::Window() { return m_canvas ? m_canvas->CtlGetWindow() : nullptr; }

IDbObject* CVelView::ShownList() { return static_cast<IDbObject*>(m_list); }

// Walks from the first object to the list's end marker, or does nothing without a list. The next
// object is read after f returns, so f must leave o linked in the list.
template <class F>
void CVelView::ForEachShown(F&& f) {
  IDbObject* list = ShownList();
  if (!list) return;
  const bool printing = AsBool(m_doc->Msg(MSG_DocFileIsPrinting, 0));
  IDbObject* end = list->DbSLEnd();
  for (IDbObject* o = list->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    if (o->DbIsTemp() || !AsBool(o->Msg(MSG_EntIsVisible, 0))) continue;
    // Sheets that are hidden, or do not print while printing, keep their
    // objects out.
    if (o->DbAskIsSheet() && (!o->DbAskSheetVis() || (printing && !AsBool(o->Msg(MSG_DbAskSheetPrint, 0)))))
      continue;
    f(o);
  }
}

// The palette manager is shared through a global slot and may hold another document's table, so
// OnRegen, OnDrawTo and OnDrawCsr call this before they draw.
void CVelView::UseDocColours() {
  if (IMObject* pal = GPObj(hPaletteMgr)) pal->Msg(MSG_PalSetColorTable, MpPtr(m_doc));
}

// Joins renderer and device. It runs when either side changes: from OnSetDevice for a new device
// and from OnSetRenderer for a new renderer.
void CVelView::Bind() {
  MSGS_GPSetDevice dev{reinterpret_cast<IDraw*>(m_device), &m_rect, 0, 0};
  m_gp->Msg(MSG_GPSetDevice, MpPtr(&dev));
}

void* CVelView::OnRegen(bool refresh) {
  if (m_pendingZoom) {
    const MSGS_ViewSetKind z{m_pendingZoom, 0, static_cast<uint8_t>(OutsideRenderer())};
    // Cleared before the zoom runs, so it is carried out once. The request names the renderer kind
    // already in use, which makes OnSetRenderer return at once.
    m_pendingZoom = 0;
    OnZoomExt(&z);
  }
  Apply();
  m_gp->Msg(MSG_CtlPushClip, 0);
  UseDocColours();
  if (m_objId != 0) {
    if (m_device) m_device->Msg(MSG_DrawClear, 0);
  } else {
    MSGS_GPClearFStyle clear{m_doc, AsU32(m_doc->Msg(MSG_DocFileGetBkColor, 0)),
                             AsU32(m_doc->Msg(MSG_EntGetBkFStyle, 0))};
    m_gp->Msg(MSG_GPClearFStyle, MpPtr(&clear));
  }
  if (m_objId != 0) {
    // Looked up by id on each redraw instead of through m_obj, so an object that has left the
    // index is noticed. One that is merely erased leaves the window open and blank.
    auto* obj = static_cast<IDbObject*>(m_doc->Msg(MSG_IdxGet, MpU32(m_objId)));
    if (!obj) {
      // The object went: its window closes.
      m_gp->Msg(MSG_CtlPopClip, 0);
      if (IMObject* win = Window()) win->Msg(MSG_WinClose, 0);
      return nullptr;
    }
    if (!obj->DbIsErased()) obj->Msg(MSG_EntDraw, MpPtr(m_gp));
    if (refresh) m_gp->Msg(MSG_GPRefresh, 0);
    m_gp->Msg(MSG_CtlPopClip, 0);
    return nullptr;
  }
  IGeoProc* gp = m_gp;
  ForEachShown([gp](IDbObject* o) { o->Msg(MSG_EntDraw, MpPtr(gp)); });
  m_gp->Msg(MSG_CtlPopClip, 0);
  // The entities may have left their own line style and width in the renderer; both are reset so
  // that the grid does not take them over.
  m_gp->Msg(MSG_GPSetLStyleIB, 0);
  m_gp->Msg(MSG_GPSetLWidth, 0);
  DrawGrid(m_gp);
  // An outside renderer is refreshed even when the caller did not ask for it.
  if (refresh || OutsideRenderer()) m_gp->Msg(MSG_GPRefresh, 0);
  return nullptr;
}

void CVelView::DrawGrid(IGeoProc* target) {
  if (!m_grid) return;
  MSGS_GridDraw d{target, 0, {}};
  m_grid->Msg(MSG_GridDraw, MpPtr(&d));
}

// Draws the whole list into a renderer the caller supplies, whatever m_objId says. The grid goes
// first here, while OnRegen draws it last, over the entities.
void* CVelView::OnDrawTo(IGeoProc* target) {
  if (!target) return nullptr;
  m_gp->Msg(MSG_CtlPushClip, 0);
  UseDocColours();
  target->Msg(MSG_GPClear, MpU32(AsU32(m_doc->Msg(MSG_DocFileGetBkColor, 0))));
  DrawGrid(target);  // under the drawing here
  ForEachShown([target](IDbObject* o) { o->Msg(MSG_EntDraw, MpPtr(target)); });
  m_gp->Msg(MSG_CtlPopClip, 0);
  return nullptr;
}

void* CVelView::OnRedrawEnt(const MSGS_DocFileRedrawEnt* r) {
  if (!m_device || !r || !r->entity) return nullptr;
  m_gp->Msg(MSG_CtlPushClip, 0);
  r->entity->Msg(MSG_EntDraw, MpPtr(m_gp));
  m_gp->Msg(MSG_CtlPopClip, 0);
  if (r->refresh) m_gp->Msg(MSG_GPRefresh, 0);
  return nullptr;
}

// Measures by drawing into a renderer that only gathers extents. The result is false, with an
// invalid box in out, when nothing was measured.
void* CVelView::OnGetExtents(GEXT3* out) {
  MRef<IGeoProc> ext(MakeGExtents());
  if (!ext || !out) return nullptr;
  if (m_objId != 0) {
    ext->Msg(MSG_ViewSetObjId, MpU32(m_objId));
    if (auto* obj = static_cast<IMObject*>(m_doc->Msg(MSG_IdxGet, MpU32(m_objId))))
      obj->Msg(MSG_EntDraw, MpPtr(ext.get()));
  } else {
    IGeoProc* e = ext.get();
    ForEachShown([e](IDbObject* o) {
      // A sheet's box is the one of its last drawing, kept for culling: the
      // entities added to it or moved since are not in it. Its children
      // are measured instead.
      const auto* box =
          o->DbAskIsSheet() ? nullptr : static_cast<const GEXT3*>(o->Msg(MSG_EntGetCachedGeo, 0));
      // A cached box saves drawing the entity: its two opposite corners stretch the extents as far
      // as the whole box would. They are copied because the message takes a pointer to non-const
      // data.
      if (box) {
        GPOINT3D lo = box->low, hi = box->high;
        e->Msg(MSG_GPPoint3, MpPtr(&lo));
        e->Msg(MSG_GPPoint3, MpPtr(&hi));
      } else {
        o->Msg(MSG_EntDraw, MpPtr(e));
      }
    });
  }
  const auto* box = static_cast<const GEXT3*>(ext->Msg(MSG_GPGetExt, 0));
  *out = box ? *box : GEXT3{};
  return RtnBool(out->valid != 0);
}

void* CVelView::OnZoomExt(const MSGS_ViewSetKind* r) {
  if (!r) return nullptr;
  OnSetRenderer(r->outside != 0);
  int32_t kind = r->kind;
  // Kinds from 100 up are object ids: 250 shows object 250 and then zooms with kind 1. The id is
  // set before measuring, so the box is that of the new object.
  if (kind >= 100) {
    OnSetObjId(static_cast<uint32_t>(kind));
    kind = 1;
  }
  GEXT3 box{};
  // With nothing to measure the view record stays as it was, but a renderer or object change made
  // above remains.
  if (!OnGetExtents(&box)) return nullptr;
  MSGS_GPStdView std{kind, 0, &box, r->flag, {}};
  m_gp->Msg(MSG_GPStdView, MpPtr(&std));
  return nullptr;
}

// Makes the replacement before releasing the old renderer, so a failure leaves the view able to
// draw. Without the service, or when it gives null, m_make is tried.
void* CVelView::OnSetRenderer(bool outside) {
  if (outside == OutsideRenderer()) return nullptr;
  m_view.spare[0] = outside;
  IGeoProc* made = nullptr;
  if (outside)
    if (IMObject* svc = GPObj(hGDrawSvc))
      made = static_cast<IGeoProc*>(svc->Msg(MSG_GDrawSvcMakeGDraw, MpPtr(m_canvas)));
  if (!made) made = m_make(m_canvas);
  if (!made) {  // keep the renderer there is rather than none
    m_view.spare[0] = !outside;
    return nullptr;
  }
  m_gp->Release();
  m_gp = made;
  // Makes the next cursor drawing save the picture afresh rather than restore one saved under the
  // old renderer.
  m_saved = false;
  Bind();
  Apply();
  m_gp->Msg(MSG_ViewSetObjId, MpU32(m_objId));
  return nullptr;
}

// Sets the id alone; m_obj has its own message, MSG_ViewSetObj. Drawing goes by the id, while the
// destructor uses both.
void* CVelView::OnSetObjId(uint32_t id) {
  m_objId = id;
  if (IMObject* win = Window()) win->Msg(MSG_WinSetLayer, MpU32(kObjectWindowLayer));
  m_gp->Msg(MSG_ViewSetObjId, MpU32(id));
  return nullptr;
}

void* CVelView::OnSetState(const GVIEW* v) {
  if (!v) return nullptr;
  m_view = *v;
  // An explicit view cancels a waiting zoom, which would otherwise replace it at the next OnRegen.
  m_pendingZoom = 0;
  Apply();
  return nullptr;
}

void* CVelView::OnSetDevice(const MSGS_CnvSetDevice* r) {
  if (!r) return nullptr;
  m_device = r->device;
  // Without a new rectangle the earlier one stays in force.
  if (r->rect) m_rect = *r->rect;
  Bind();
  Apply();
  return nullptr;
}

void* CVelView::OnDrawCsr(const MSGS_DocFileDrawCsr* r) {
  if (!r || !r->command) return nullptr;
  m_gp->Msg(MSG_CtlPushClip, 0);
  UseDocColours();
  MSGS_CmdDrawCsr csr{this, m_gp, r->extra};
  if (OutsideRenderer()) {
    // No picture is saved for an outside renderer, so the drawing is redone to remove the old
    // cursor before the new one is drawn over it.
    OnRegen(false);
    m_gp->Msg(MSG_GPSetLColor, MpU32(kCursorColour));
    r->command->Msg(MSG_CmdDrawCsr, MpPtr(&csr));
    m_gp->Msg(MSG_GPRefresh, 0);
    m_gp->Msg(MSG_CtlPopClip, 0);
    return nullptr;
  }
  if (m_device) {
    // The first cursor saves the clean picture, and later ones restore it before drawing. Draw,
    // draw, erase thus gives save, restore, restore, and the erase then clears m_saved.
    if (m_saved) {
      m_device->Msg(MSG_DrawRestoreAll, 0);
    } else {
      m_device->Msg(MSG_DrawSaveAll, 0);
      m_saved = true;
    }
  }
  m_gp->Msg(MSG_GPSetLColor, MpU32(kCursorColour));
  m_gp->Msg(MSG_GPSetLStyleIB, 0);
  m_gp->Msg(MSG_GPSetLWidth, 0);
  m_gp->Msg(MSG_GPSetObj, 0);
  m_gp->Msg(MSG_GPSetDoc, MpPtr(m_doc));
  r->command->Msg(MSG_CmdDrawCsr, MpPtr(&csr));
  m_gp->Msg(MSG_CtlPopClip, 0);
  m_gp->Msg(MSG_GPRefresh, 0);
  return nullptr;
}

void* CVelView::OnEraseCsr(bool refresh) {
  // The redraw itself removes the cursor, and it refreshes whatever the caller asked for.
  if (OutsideRenderer()) return OnRegen(true);
  if (!m_saved) return nullptr;
  if (m_device) m_device->Msg(MSG_DrawRestoreAll, 0);
  if (refresh) m_gp->Msg(MSG_GPRefresh, 0);
  m_saved = false;
  return nullptr;
}

void* CVelView::OnSaveViews(IStr* text) {
  IMObject* win = Window();
  const auto* p = win ? static_cast<const WINPLACEREC*>(win->Msg(MSG_WinGetPlacement, 0)) : nullptr;
  if (p && p->valid && text) {
    const uint32_t shown = m_objId ? m_objId : 9;  // 9: the whole drawing
    // A window at 10,20 sized 800 by 600, not maximised and showing the whole drawing, gives "VIEW
    // 10,20,800,600,0,9" and a newline.
    std::string line = "VIEW " + std::to_string(p->x) + "," + std::to_string(p->y) + "," +
                       std::to_string(p->w) + "," + std::to_string(p->h) + "," + (p->maximised ? "1" : "0") +
                       "," + std::to_string(shown) + "\n";
    // Widening char by char is enough because the line is pure ASCII.
    const std::u16string wide(line.begin(), line.end());
    text->StrAppend(wide.c_str());
  }
  return RtnBool(true);
}

void* CVelView::OnGetEntList() {
  // In object mode the object itself stands in for the list, and the result is null once it has
  // left the index.
  if (m_objId != 0) return m_doc->Msg(MSG_IdxGet, MpU32(m_objId));
  return m_list;
}

void* CVelView::OnDataChanged() {
  Apply();
  if (m_canvas) m_canvas->Msg(MSG_CtlDraw, 0);
  return nullptr;
}

}  // namespace veldb
