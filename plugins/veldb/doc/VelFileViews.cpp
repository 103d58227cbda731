// The drawing document: its views, repainting and the saved view set.
#include "doc/DocText.h"
#include "doc/ObjectMakers.h"
#include "doc/VelFile.h"
#include "tables/Arrowhead.h"

namespace veldb {

std::vector<IDbObject*> CVelFile::ViewList() const {
  std::vector<IDbObject*> out;
  IDbObject* end = m_views->DbSLEnd();
  for (IDbObject* v = m_views->DbFirstSL(); v && v != end; v = v->DbNextMain()) out.push_back(v);
  return out;
}

void* CVelFile::MsgViews(MSGID idMsg, MPPTR mp, bool* handled) {
  switch (idMsg) {
    case MSG_DocFileOpenView:
      return OnOpenView(MPARMPTR(const MSGS_DocFileOpenView*));
    case MSG_DocFileViewClosed:
      return OnViewClosed();
    case MSG_DocFileViewCount:
      return RtnInt(m_openViews);
    case MSG_DocFileInvalidate:
      return OnInvalidate(mp);
    case MSG_DlgEntEdited:
      return OnToViews(MSG_CtlDraw, 0);
    case MSG_DocFileDrawCsr:
      // A cursor saves the pixels under it: they must be the drawing's own.
      RunHeldRedraw();
      return OnToViews(idMsg, mp);
    case MSG_DocFileRedraw:
      return OnToViews(idMsg, mp);
    case MSG_DocFileEraseCsr:
      if (IMObject* tools = pgp[hToolsMgr]) tools->Msg(idMsg, mp);
      return OnToViews(idMsg, mp);
    case MSG_DocFileRedrawEnt:
      return OnRedrawEnt(MPARMPTR(const void*));
    case MSG_DocFileEnumViews:
      return OnEnumViews(MPARMPTR(IMObject*));
    case MSG_DocFileSendViews:
      for (IDbObject* v : ViewList()) v->Msg(static_cast<MSGID>(mp), mp);
      return IM_RTN_NOTHING;
    case MSG_DocFileSaveViews:
      for (IDbObject* v : ViewList()) v->Msg(MSG_DocFileSaveViews, mp);
      return RtnBool(true);
    case MSG_DocFileLoadViews:
      return OnLoadViews(MPARMPTR(IStr*));
    case MSG_DocFileMenuKind: {
      IMObject* sys = pgp[hSystemM];
      return RtnInt(sys && sys->Msg(MSG_SysTestProductFlags, MpU32(5)) ? 2 : 5);
    }
    case MSG_DocFileGetRCMenu:
      return RtnInt(m_rcMenu);
    case MSG_DocFileGetPopupMenu:
      return RtnInt(201);
    case MSG_DocFileMenuNote:
      return IM_RTN_NOTHING;
    case MSG_DocFileNewViewWnd:
      return OnNewViewWnd(MPARMPTR(const MSGS_DocFileNewViewWnd*));
    case MSG_DocFileDrawArrow:
      return OnDrawArrow(MPARMPTR(const MSGS_DocFileDrawArrow*));
  }
  *handled = false;
  return nullptr;
}

// Dimensions, arrows and connectors leave their heads to the drawing.
void* CVelFile::OnDrawArrow(const MSGS_DocFileDrawArrow* r) {
  if (r && r->gp && r->arrow && r->tip) DrawArrowhead(r->gp, *r->arrow, *r->tip, r->angle);
  return IM_RTN_NOTHING;
}

// A view of the object already open comes forward; otherwise the plug-in
// object makes a view window.
void* CVelFile::OnOpenView(const MSGS_DocFileOpenView* r) {
  const MSGS_DocFileOpenView none{nullptr, 1, nullptr};
  if (!r) r = &none;
  if (r->object) {
    const uint32_t id = static_cast<IDbObject*>(r->object)->DbId();
    for (IDbObject* v : ViewList()) {
      if (AsU32(v->Msg(MSG_ViewGetObjId, 0)) != id || !id) continue;
      // Its window comes to the front rather than a second one opening.
      auto* canvas = static_cast<IControl*>(v->Msg(MSG_ViewGetCanvas, 0));
      IMObject* win = canvas ? static_cast<IMObject*>(canvas->CtlGetWindow()) : nullptr;
      if (win) win->Msg(MSG_WinOpen, 0);
      return nullptr;
    }
  }
  IMObject* db = VelDbObject();
  if (!db) return nullptr;
  MSGS_DocFileNewViewWindow w{r->placement, 2 | (r->kind != 11 ? 1 : 0), this, r->kind, r->object};
  void* canvas = db->Msg(MSG_DocFileNewViewWindow, MpPtr(&w));
  if (canvas) {
    ++m_openViews;
    ShowViewAlert(static_cast<IMObject*>(static_cast<IControl*>(canvas)->CtlGetWindow()));
  }
  return canvas;
}

// A small window of its own on one object (a tool palette's): the view
// belongs to the object's document and shows that object alone.
void* CVelFile::OnNewViewWnd(const MSGS_DocFileNewViewWnd* r) {
  IMObject* dm = pgp[hDocMgr];
  if (!r || !r->object || !dm) return nullptr;
  MSGS_DMgrMakeDocView mk{Doc(), r->width, r->height};
  auto* win = static_cast<IWindow*>(dm->Msg(MSG_DMgrMakeDocView, MpPtr(&mk)));
  if (!win) return nullptr;
  IControl* canvas = MakeCanvas(win, 1);
  if (!canvas) {
    win->Msg(MSG_WinClose, 0);
    return nullptr;
  }
  IMObject* self = this;
  canvas->Msg(MSG_CtlSetDoc, MpPtr(self));
  auto* owner = static_cast<IMObject*>(r->object->Msg(MSG_EntGetDoc, 0));
  IMObject* view = MakeDocView(owner ? owner : self, canvas, r->object);
  if (view) {
    view->Msg(MSG_ViewSetObj, MpPtr(r->object));
    if (auto* gp = static_cast<IMObject*>(view->Msg(MSG_ViewGetGDraw, 0)))
      gp->Msg(MSG_ViewSetObj, MpPtr(r->object));
    view->Msg(MSG_ViewSetZoomKind, 13);
  }
  win->Msg(MSG_WinOpen, 0);
  if (r->view) *r->view = view;
  return win;
}

void* CVelFile::OnViewClosed() {
  if (m_openViews > 0) --m_openViews;
  if (m_openViews == 0) {
    IMObject* self = this;
    if (auto* cmds = GPObj<IDbObject>(hCommandList)) cmds->DbSendAll(MSG_CmdDocClosed, self);
    if (IMObject* dm = pgp[hDocMgr]) dm->Msg(MSG_DMgrDocClosed, MpPtr(self));
  }
  return IM_RTN_NOTHING;
}

namespace {
// The argument of the redraw the document posts to itself.
constexpr char kHeldRedraw = 0;
}  // namespace

// Each step of a script that changes the drawing (an undo, an erase) asks
// for the whole drawing again. While a script runs, those requests become
// one redraw, posted to the main queue: it comes when the script has ended
// or waits for the user.
void* CVelFile::OnInvalidate(MPPTR mp) {
  if (mp == MpPtr(&kHeldRedraw)) {
    m_redrawPosted = false;
    RunHeldRedraw();
    return IM_RTN_NOTHING;
  }
  if (m_redrawPosted) {
    m_redrawHeld = true;
    return IM_RTN_NOTHING;
  }
  IMObject* scripts = pgp[hScriptMgr];
  IMObject* q = pgp[hMsgQueue];
  if (scripts && q && AsBool(scripts->Msg(MSG_ScriptIsRunning, 0))) {
    // The document takes the post back when it goes first (see CancelHeldRedraw).
    MSGS_MQPost post{this, MSG_DocFileInvalidate, 0, &kHeldRedraw};
    if (AsU32(q->Msg(MSG_MQPost, MpPtr(&post))) == MQPOST_OK) {
      m_redrawPosted = m_redrawHeld = true;
      return IM_RTN_NOTHING;
    }
  }
  return OnToViews(MSG_CtlDraw, 0);
}

void CVelFile::CancelHeldRedraw() {
  if (!m_redrawPosted) return;
  m_redrawPosted = m_redrawHeld = false;
  MSGS_MQCancel c{this, MSG_DocFileInvalidate};
  if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQCancel, MpPtr(&c));
}

void CVelFile::RunHeldRedraw() {
  if (!std::exchange(m_redrawHeld, false)) return;
  OnToViews(MSG_CtlDraw, 0);
}

void* CVelFile::OnToViews(MSGID idMsg, MPPTR mp) {
  for (IDbObject* v : ViewList()) {
    if (idMsg == MSG_CtlDraw) {
      if (auto* canvas = static_cast<IMObject*>(v->Msg(MSG_ViewGetCanvas, 0))) canvas->Msg(MSG_CtlDraw, 0);
    } else {
      v->Msg(idMsg, mp);
    }
  }
  return IM_RTN_NOTHING;
}

void* CVelFile::OnEnumViews(IMObject* receiver) {
  if (!receiver) return IM_RTN_NOTHING;
  for (IDbObject* v : ViewList()) {
    MSGS_DocFileEnumViewItem item{v, static_cast<IMObject*>(v->Msg(MSG_ViewGetGDraw, 0))};
    receiver->Msg(MSG_DocFileEnumViewItem, MpPtr(&item));
  }
  return IM_RTN_NOTHING;
}

void* CVelFile::OnRedrawEnt(const void* r) {
  for (IDbObject* v : ViewList()) v->Msg(MSG_DocFileRedrawEnt, MpPtr(r));
  return IM_RTN_NOTHING;
}

// "VIEW left, top, width, height, flags, number" lines.
void* CVelFile::OnLoadViews(IStr* text) {
  if (!text) return RtnBool(false);
  while (text->StrParseWordI(u"VIEW")) {
    int32_t v[6] = {};
    for (int i = 0; i < 6; ++i) {
      if (!text->StrParseInt(&v[i])) return RtnBool(false);
      if (i < 5 && !text->StrParseChar(u',')) return RtnBool(false);
    }
    text->StrSkipLine();
    WINPLACE place{nullptr, v[0], v[1], v[2], v[3], v[4]};
    if (v[5] > 99 && !ObjectAt(static_cast<uint32_t>(v[5]))) continue;
    MSGS_DocFileOpenView o{&place, v[5], nullptr};
    OnOpenView(&o);
  }
  return RtnBool(true);
}

void* CVelFile::OnSetPathTitles() {
  for (IDbObject* v : ViewList()) {
    auto* canvas = static_cast<IControl*>(v->Msg(MSG_ViewGetCanvas, 0));
    IMObject* win = canvas ? static_cast<IMObject*>(canvas->CtlGetWindow()) : nullptr;
    if (win) win->Msg(MSG_WinSetTitle, MpPtr(m_path.c_str()));
  }
  return IM_RTN_NOTHING;
}

}  // namespace veldb
