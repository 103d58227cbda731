/*
 * Offers the plug-in's drawing types to the document manager and answers requests for new, opened
 * and copied documents and for view windows. BindVelDb makes the one CVelDb, whose constructor
 * fills the shared VelDbState and registers a row for each file extension. Later requests arrive
 * at Msg, which makes a CVelFile and hands it the request's data. Opening and loading drop the
 * document when it reports failure, while the other makers return it whatever it answered.
 */
#include "doc/VelDb.h"

#include <algorithm>

#include "doc/DocText.h"
#include "doc/ObjectMakers.h"
#include "doc/VelFile.h"
#include "entities/VelEntity.h"
#include "file/FileFormat.h"
#include "views/VelView.h"

namespace veldb {

const FileTypeRow kFileTypes[11] = {
    {u".vm7", u"Velmora v7 drawings (.vm7)", 0},      {u".vt7", u"Velmora v7 templates (.vt7)", 0},
    {u".vg7", u"Velmora v7 gallerys (.vg7)", 0},      {u".vs7", u"Velmora v7 catalogs (.vs7)", 0},
    {u".vmdwg", u"Velmora v8 drawings (.vmdwg)", 8},  {u".vmtpl", u"Velmora v8 templates (.vmtpl)", 8},
    {u".vmlib", u"Velmora v8 libraries (.vmlib)", 8}, {u".vmcat", u"Velmora v8 catalogs (.vmcat)", 8},
    {u".vel", u"Velmora v6 drawings (.vel)", 0},      {u".vmt", u"Velmora v6 templates (.vmt)", 0},
    {u".vsc", u"Velmora v6 catalogs (.vsc)", 0},
};

const FileTypeRow kSiblingFileTypes[6] = {
    {u".vm7", u"Velmora v7 drawings (.vm7)", 0},   {u".vel", u"Velmora v6 drawings (.vel)", 0},
    {u".vmdwg", u"Quorrin drawings (.vmdwg)", 8},  {u".vmtpl", u"Quorrin templates (.vmtpl)", 8},
    {u".vmlib", u"Quorrin libraries (.vmlib)", 8}, {u".vmcat", u"Quorrin catalogs (.vmcat)", 8},
};

VelDbState& VelDbGlobals() {
  static VelDbState state;
  return state;
}

// Null again once the plug-in object is destroyed, so callers have to test it.
IMObject* VelDbObject() { return VelDbGlobals().plugin; }

CVelDb::CVelDb(void* hModule) : CDbObject(pgp[hXPList], kVelDbModuleId) {
  VelDbState& g = VelDbGlobals();
  g.hModule = hModule;
  if (IMObject* xp = pgp[hXPMgr]) {
    g.slot = AsInt(xp->Msg(MSG_XPRegisterBase, MpU32(kVelDbModuleId)));
    // The slot fills the high 16 bits: slot 3 gives the base 0x30000. A negative slot gives no
    // usable base, which is why the slot itself is tested below.
    g.rscBase = static_cast<uint32_t>(g.slot) << 16;
  }
  // The drawing objects' labels and listings come from this module's texts;
  // without a slot of its own they keep their built-in wording.
  CVelEntity::SetRscBase(g.slot >= 0 ? g.rscBase : 0);
  g.plugin = this;
  IMObject* sys = pgp[hSystemM];
  const bool sibling =
      sys && (sys->Msg(MSG_SysTestProductFlags, MpU32(1)) || sys->Msg(MSG_SysTestProductFlags, MpU32(4)));
  IMObject* dm = pgp[hDocMgr];
  // Without a document manager the object still counts as bound, and a later BindVelDb returns it
  // without trying the registration again.
  if (!dm) return;
  const FileTypeRow* rows = sibling ? kSiblingFileTypes : kFileTypes;
  const size_t n = sibling ? std::size(kSiblingFileTypes) : std::size(kFileTypes);
  for (size_t i = 0; i < n; ++i) {
    MSGS_DMgrAddDocType r{this,       rows[i].extension,   u"drawings",
                          u"Velmora", rows[i].description, rows[i].flags};
    dm->Msg(MSG_DMgrAddDocType, MpPtr(&r));
  }
}

CVelDb::~CVelDb() {
  VelDbState& g = VelDbGlobals();
  if (g.plugin == this) g.plugin = nullptr;
}

CVelDb* BindVelDb(void* hModule) {
  VelDbState& g = VelDbGlobals();
  // A repeated bind gets the existing object and its hModule is ignored; the constructor has
  // stored the object in the shared state, so nothing is recorded here.
  if (g.plugin) return static_cast<CVelDb*>(g.plugin);
  return new CVelDb(hModule);
}

void* CVelDb::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(kVelDbOType);
    case MSG_DMgrOwnerCreate:
      return OnNewDocView(MPARMPTR(const MSGS_DMgrOwnerCreate*));
    case MSG_DMgrNewDoc:
      return OnNewDoc(MPARMPTR(const char16_t*));
    case MSG_DMgrOwnerOpen:
      return OnOpenDocView(MPARMPTR(const MSGS_DMgrOwnerOpen*));
    case MSG_DMgrLoadDoc:
      return OnLoadDoc(MPARMPTR(const char16_t*));
    case MSG_DocFileIsDrawing:
      return RtnInt(1);
    case MSG_DocFileGetDb:
      return this;
    case MSG_DocFileCreateFrom:
      return OnCreateFrom(MPARMPTR(const MSGS_DocFileOpenAs*));
    case MSG_DocFileNewViewWindow:
      return OnNewViewWindow(MPARMPTR(const MSGS_DocFileNewViewWindow*));
  }
  // Only messages of the database object class reach the base; anything else without a case above
  // answers null.
  if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) MSGFWDBASE(CDbObject);
  return nullptr;
}

void* CVelDb::OnNewDocView(const MSGS_DMgrOwnerCreate* r) {
  auto* doc = new CVelFile();
  doc->Msg(MSG_DocFileNewWithView, MpPtr(r));
  return static_cast<IMObject*>(doc);
}

void* CVelDb::OnNewDoc(const char16_t* path) {
  auto* doc = new CVelFile();
  doc->Msg(MSG_DocFileInitNew, MpPtr(path));
  return static_cast<IMObject*>(doc);
}

// A document whose file could not be read leaves the document list.
static void* Drop(CVelFile* doc) {
  // Leaves the list before the reference from new is given up, so the list does not keep a pointer
  // to a dead document. The null result lets callers return this call directly as their failure.
  IDbObject* d = doc;
  d->DbRemove();
  doc->Release();
  return nullptr;
}

void* CVelDb::OnOpenDocView(const MSGS_DMgrOwnerOpen* r) {
  auto* doc = new CVelFile();
  if (doc->Msg(MSG_DocFileOpenPath, MpPtr(r))) return static_cast<IMObject*>(doc);
  if (r && r->failure && r->failureUnits) {
    const std::u16string& why = doc->ReadFailure();
    // The caller's size counts the closing zero: with 10 units at most 9 are copied and the zero
    // follows them. The test for a size of 0 above keeps the subtraction from wrapping round.
    const size_t n = std::min<size_t>(why.size(), r->failureUnits - 1);
    std::copy_n(why.begin(), n, r->failure);
    r->failure[n] = 0;
  }
  // Comes after the copy because the reason is a reference into the document, which may be gone
  // after this.
  return Drop(doc);
}

void* CVelDb::OnLoadDoc(const char16_t* path) {
  auto* doc = new CVelFile();
  if (!doc->Msg(MSG_DocFileLoad, MpPtr(path))) return Drop(doc);
  return static_cast<IMObject*>(doc);
}

void* CVelDb::OnCreateFrom(const MSGS_DocFileOpenAs* r) {
  auto* doc = new CVelFile();
  doc->Msg(MSG_DocFileCreateFrom, MpPtr(r));
  return static_cast<IMObject*>(doc);
}

// A document window with a menu bar (flag bit 0), a canvas and a view.
void* CVelDb::OnNewViewWindow(const MSGS_DocFileNewViewWindow* r) {
  if (!r || !r->document) return nullptr;
  IMObject* dm = pgp[hDocMgr];
  if (!dm) return nullptr;
  MSGS_DMgrMakeDocWindow mk{r->placement, static_cast<IDocFile*>(r->document)};
  auto* win = static_cast<IWindow*>(dm->Msg(MSG_DMgrMakeDocWindow, MpPtr(&mk)));
  if (!win) return nullptr;
  if (r->flags & 1) {
    IMObject* sys = pgp[hSystemM];
    const bool set2 = sys && sys->Msg(MSG_SysTestProductFlags, MpU32(5));
    MakeMenuBar(win, 1, set2 ? 2 : 5);
  }
  IControl* canvas = MakeCanvas(win, 1);
  if (!canvas) return nullptr;
  // The canvas learns its document before the view is made on it.
  canvas->Msg(MSG_CtlSetDoc, MpPtr(r->document));
  // The document view draws the drawing into the canvas through its
  // renderer; a registered maker takes its place.
  MakeDocView(r->document, canvas, r->object);
  const auto* path = static_cast<const char16_t*>(r->document->Msg(MSG_DocFileGetPath, 0));
  // The title is set before the window opens; a document that answers no path leaves the title as
  // it was.
  if (path) win->Msg(MSG_WinSetTitle, MpPtr(path));
  win->Msg(MSG_WinOpen, 0);
  // The caller gets the canvas, not the window that holds it.
  return canvas;
}

}  // namespace veldb
