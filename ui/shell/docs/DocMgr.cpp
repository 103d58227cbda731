// The document manager: the type registry, opening, creating and loading,
// the current document, closing and the end of the program.
#include <algorithm>
#include <new>

#include "shell/ChildrenImpl.h"
#include "shell/MakersImpl.h"
#include "shell/ShellSessionImpl.h"
#include "shell/WinAppImpl.h"
#include "shell/docs/DocMgrImpl.h"
#include "tarnc/LogMgr.h"
#include "tarnc/MsgQueue.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/RscMgr.h"
#include "tarnc/SystemM.h"
#include "tarnc/TimeMgr.h"
#include "tarnc/Utf.h"
#include "tarnw/Dialog.h"

namespace docs {

// Clears out before any test, so a caller that gets false also finds an empty string. An expansion
// that succeeds but yields nothing counts as a failure too.
bool Expand(const char16_t* path, char16_t* out) {
  out[0] = 0;
  auto* svc = GPObj<IServices>(hServices);
  if (!path || !*path || !svc) return false;
  // The length leaves out the terminating zero, so the longest path accepted has SVC_MAX_PATH - 1
  // units.
  if (std::char_traits<char16_t>::length(path) >= SVC_MAX_PATH) return false;
  if (!svc->SvcExpandPath(out, path)) {
    // The service may have written part of a path before it failed; clearing again keeps out empty
    // on every false answer.
    out[0] = 0;
    return false;
  }
  return out[0] != 0;
}

// Without a system manager the line is dropped, so logging can be called at any stage of the
// program.
void Log(const char16_t* text, const char16_t* text2) {
  if (IMObject* sys = pgp[hSystemM]) {
    MSGS_LogLine line{text, text2};
    sys->Msg(MSG_LogLine, MpPtr(&line));
  }
}

bool FileExists(const char16_t* path) {
  IMObject* sys = pgp[hSystemM];
  return sys && path && *path && AsBool(sys->Msg(MSG_SysFileExists, MpPtr(path)));
}

std::string Utf8(const std::u16string& text) {
  // One UTF-16 unit needs at most 3 bytes in UTF-8, and a surrogate pair needs 4 for its two
  // units, so size * 3 has room for any text. Two units get 6 bytes at first; if the conversion
  // writes 4, dst has moved by 4 and the resize cuts the string to that.
  std::string out(text.size() * 3, '\0');
  const char16_t* src = text.data();
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  Utf16ToUtf8(&src, text.data() + text.size(), &dst, reinterpret_cast<uint8_t*>(out.data()) + out.size());
  out.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

// With no system manager the answer is false, so callers carry on as in normal running.
bool ShuttingDown() {
  IMObject* sys = pgp[hSystemM];
  return sys && AsBool(sys->Msg(MSG_SysIsShuttingDown, 0));
}

}  // namespace docs

namespace {

// The timer id of the automatic save.
constexpr uint32_t kAutoSaveTimer = 5;
// Templates are always opened, never created.
constexpr const char16_t* kTemplateExts[] = {u".vmtpl", u".vt7"};

// Without the services the answer is 1, meaning "different", so no extension or path matches by
// accident.
int32_t ICmp(const char16_t* a, const char16_t* b) {
  auto* svc = GPObj<IServices>(hServices);
  return svc ? svc->SvcStrICmp(a, b) : 1;
}

IMObject* MakeDocMgrObj() { return MakeDocMgr(); }
// Built during static initialisation, it ties the hDocMgr slot to the function that makes the
// manager.
const shell::WinMgrMaker kDocMgrMaker(hDocMgr, &MakeDocMgrObj);

}  // namespace

// The nothrow form answers null when memory runs out instead of throwing, so the result has to be
// tested.
IMObject* MakeDocMgr() { return new (std::nothrow) CDocMgr(); }

// The slot is filled first so that other code can reach the manager from here on. The timer is set
// last, and only if a time manager is already there; otherwise it waits for the next
// MSG_DMgrSetAutoSave.
CDocMgr::CDocMgr() {
  pgp[hDocMgr] = this;
  pgp[hCurCanvas] = nullptr;
  pgp[hCurDoc] = nullptr;
  OnSetAutoSave();
}

CDocMgr::~CDocMgr() {
  // The timer was added with this object as its target, so it must go before the object does, or a
  // later tick would be sent to freed memory.
  if (IMObject* tm = pgp[hTimeMgr]) tm->Msg(MSG_TimeRemove, MpU32(kAutoSaveTimer));
  if (IMObject* ui = pgp[hDfltDoc]) {
    // The slot is emptied before the release, so code that runs during the release can't pick up a
    // document that is going away.
    pgp[hDfltDoc] = nullptr;
    ui->Release();
  }
}

// Most cases unpack the parameter and pass it to one handler. Handlers send some steps back
// through here, such as MSG_DMgrOpenDoc from the switch and the revert, so a change to one case
// also reaches those paths. An unknown message answers IM_RTN_IGNORED, which differs from the
// IM_RTN_NOTHING of a handled one.
void* CDocMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_SysShutdown:
      return OnShutdown();
    case MSG_StrCurDocFolder:
      return OnCurDocFolder();
    case MSG_DlgFileDone:
      return OnFileDone(MPARMPTR(const MSGS_DlgFileChosen*));
    case MSG_DlgFileCancel:
      m_switchDlgOpen = 0;
      return IM_RTN_NOTHING;
    case MSG_DMgrAddDocType:
      return OnAddDocType(MPARMPTR(const MSGS_DMgrAddDocType*));
    case MSG_DMgrLoadDocSet:
      return OnLoadDocSet(MPARMPTR(IStr*));
    case MSG_DMgrSaveDocSet:
      return OnSaveDocSet(MPARMPTR(IStr*));
    case MSG_DMgrNewDlg:
      return OnStartDlg(FDLGTYPE_NEW, MPARMPTR(const char16_t*));
    case MSG_DMgrNewNamed:
      return OnNewNamed(MPARMPTR(const MSGS_DMgrNewNamed*));
    case MSG_DMgrNewDoc:
      return OnNewDoc(MPARMPTR(const char16_t*));
    case MSG_DMgrOpenDlg:
      return OnStartDlg(FDLGTYPE_OPEN, MPARMPTR(const char16_t*));
    case MSG_DMgrOpenDoc:
      return OnOpenDoc(MPARMPTR(const MSGS_DMgrOpenDoc*));
    case MSG_DMgrShowHeldAlerts:
      return OnShowHeldAlerts();
    case MSG_DMgrOpenNamed:
      return OnOpenNamed(MPARMPTR(const MSGS_DMgrOpenNamed*));
    case MSG_DMgrLoadDoc:
      return OnLoadDoc(MPARMPTR(const char16_t*));
    case MSG_DMgrOpenDocCopy:
      return OnOpenDocCopy(MPARMPTR(const MSGS_DMgrOpenDoc*));
    case MSG_DMgrSwitchDlg:
      return OnStartDlg(FDLGTYPE_SWITCH, MPARMPTR(const char16_t*));
    case MSG_DMgrSwitchDoc:
      return OnSwitchDoc(MPARMPTR(const MSGS_DMgrSwitchDoc*));
    case MSG_DMgrRevert:
      return OnRevert();
    case MSG_DMgrSave:
      EndTooltip();
      return OnToCurDoc(MSG_DocFileSave, 0);
    case MSG_DMgrSaveAsDlg:
      return OnStartDlg(FDLGTYPE_SAVEAS, MPARMPTR(const char16_t*));
    case MSG_DMgrPrint:
      EndTooltip();
      return OnToCurDoc(MSG_DocFilePrint, 0);
    case MSG_DMgrPrintObj: {
      EndTooltip();
      MSGS_DocFilePrintObj r{MPARMPTR(IMObject*), MPARMPTR(IMObject*)};
      return OnToCurDoc(MSG_DocFilePrintObj, MpPtr(&r));
    }
    case MSG_DMgrCloseDocViews:
      return OnCloseDocViews(MPARMPTR(IDocFile*));
    case MSG_DMgrDocClosed:
      return OnDocClosed(MPARMPTR(IDocFile*));
    case MSG_DMgrAddView:
      return OnAddView(MPARMPTR(const MSGS_DMgrAddView*));
    case MSG_DMgrDefWinPlace:
      return OnDefWinPlace(MPARMPTR(WINPLACE*));
    case MSG_DMgrFitWinPlace:
      return OnFitWinPlace(MPARMPTR(WINPLACE*));
    case MSG_DMgrCtlWinPlace:
      return OnCtlWinPlace(MPARMPTR(const MSGS_DMgrCtlWinPlace*));
    case MSG_DMgrMakeDocWindow:
      return OnMakeDocWindow(MPARMPTR(const MSGS_DMgrMakeDocWindow*));
    case MSG_DMgrTileViews:
      return OnTileViews(MPARMPTR(IMObject*));
    case MSG_DMgrMakeDocView:
      return OnMakeDocView(MPARMPTR(const MSGS_DMgrMakeDocView*));
    case MSG_DMgrCountViewed:
      return OnCountViewed();
    case MSG_DMgrFindDoc:
      return OnFindDoc(MPARMPTR(const char16_t*));
    case MSG_DMgrGetActiveDoc:
      // The document in hEditDoc comes before the current one; MSG_DMgrGetCurDoc looks at hCurDoc
      // alone.
      return pgp[hEditDoc] ? pgp[hEditDoc] : pgp[hCurDoc];
    case MSG_DMgrGetLastOpened:
      return m_lastOpened;
    case MSG_DMgrSetCurDoc:
      return OnSetCurDoc(MPARMPTR(IDocFile*));
    case MSG_DMgrGetCurDoc:
      return pgp[hCurDoc];
    case MSG_DMgrSetCurCanvas:
      pgp[hCurCanvas] = MPARMPTR(IMObject*);
      return IM_RTN_NOTHING;
    case MSG_DMgrGetCurCanvas:
      return pgp[hCurCanvas];
    case MSG_DMgrCanvasOfCtl:
      return OnCanvasOfCtl(MPARMPTR(IControl*));
    case MSG_DMgrCanvasOfWin:
      return OnCanvasOfWin(MPARMPTR(IControl*));
    case MSG_DMgrRedrawAll:
      return OnToEveryDoc(MSG_DocFileInvalidate, 0);
    case MSG_DMgrEraseCsrAll:
      return OnEraseCsrAll(MPARMBOOL);
    case MSG_DMgrSetAutoSave:
      return OnSetAutoSave();
    case MSG_DMgrAutoSaveTick:
      return OnAutoSaveTick();
    case MSG_DMgrAutoSaveNow:
      OnToEveryDoc(MSG_DocFileSavePrior, 0);
      return RtnInt(1);
    case MSG_DMgrFileDlg:
      return OnFileDlg(MPARMPTR(MSGS_DMgrFileDlg*));
    case MSG_DocFileInvalidate:
      // Reaches the current document only, while MSG_DMgrRedrawAll sends the same message to every
      // open one.
      return OnToCurDoc(MSG_DocFileInvalidate, 0);
    default:
      return IM_RTN_IGNORED;
  }
}

// ---------------------------------------------------------------------------
// Types

void* CDocMgr::OnAddDocType(const MSGS_DMgrAddDocType* r) {
  if (!r || !r->owner || !r->extension) return IM_RTN_NOTHING;
  m_types.push_back(DOCTYPE{r->owner, r->extension, r->category, r->product, r->description, r->flags, 0});
  return IM_RTN_NOTHING;
}

IMObject* CDocMgr::OwnerOf(const char16_t* path) const {
  auto* svc = GPObj<IServices>(hServices);
  if (!svc || !path) return nullptr;
  const char16_t* ext = svc->SvcFindExt(path);
  // A path without an extension has no owner, whatever types are registered.
  if (!ext || !*ext) return nullptr;
  for (const DOCTYPE& t : m_types)
    if (ICmp(t.extension, ext) == 0) return t.owner;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Opening

void CDocMgr::FillRscDocPath(const char16_t* path) {
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  char16_t* buf = rsc ? rsc->RscGetText(1) : nullptr;
  if (!buf || buf[0]) return;
  uint32_t i = 0;
  for (; path[i] && i + 1 < RSC_PATH_MAX; ++i) buf[i] = path[i];
  buf[i] = 0;
}

// A document opened twice (an owner may answer one it already has) is
// counted once.
void CDocMgr::Count(IMObject* doc) {
  if (std::find(m_counted.begin(), m_counted.end(), doc) == m_counted.end()) m_counted.push_back(doc);
}

// True only if the document was counted. OnDocClosed relies on this to tell opened documents from
// those loaded for their data.
bool CDocMgr::Uncount(IMObject* doc) {
  auto it = std::find(m_counted.begin(), m_counted.end(), doc);
  if (it == m_counted.end()) return false;
  m_counted.erase(it);
  return true;
}

void CDocMgr::MarkUndoLimit() {
  if (IMObject* ml = pgp[hDbMasterList]) ml->Msg(MSG_DbMLMarkLimit, 0);
}

std::u16string CDocMgr::WhyNoOwner(const char16_t* path) const {
  const std::u16string name = path;
  // The folder test comes first, so a folder is named as such instead of being answered with the
  // list of extensions.
  if (vplat::IsFolder(docs::Utf8(name))) return u"Cannot open " + name + u": it is a folder, not a drawing.";
  std::u16string known;
  for (const DOCTYPE& t : m_types) {
    if (!t.extension || !t.extension[0]) continue;
    known += known.empty() ? u"" : u", ";
    known += t.extension;
  }
  return u"Cannot open " + name + u": it is not a drawing (drawings are files named " +
         (known.empty() ? std::u16string(u"with a drawing's extension") : u"*" + known) + u").";
}

void CDocMgr::TellNotOpened(const std::u16string& why) {
  // Kept before anything is shown, so OpenFailure() has the reason even when the alert is held
  // back or there is no window manager.
  m_openFailure = why;
  docs::Log(u"Document not opened: ", why.c_str());
  IMObject* wm = pgp[hWinMgr];
  if (!wm) return;
  // Before any window is there (the start), the alert would come up behind
  // the window made after it: it waits for that window.
  if (!wm->Msg(MSG_WMgrGetMainWindow, 0)) {
    m_heldAlerts.push_back(why);
    return;
  }
  MakeDlgAlert(u"Cannot Open File", why.c_str(), nullptr);
}

void* CDocMgr::OnShowHeldAlerts() {
  std::vector<std::u16string> held;
  // Swapped out before the loop: a failure that is held while an alert is up goes into the emptied
  // member and can't disturb the list being walked, and no alert is shown twice.
  held.swap(m_heldAlerts);
  for (const std::u16string& why : held) MakeDlgAlert(u"Cannot Open File", why.c_str(), nullptr);
  return IM_RTN_NOTHING;
}

// The owner opens the file; when it cannot, the user is told why, in the
// owner's words where it gave them.
IMObject* CDocMgr::OwnerOpen(IMObject* owner, const char16_t* path, WINPLACE* placement,
                             uint8_t templateMode) {
  // Starts as all zeros, so an owner that writes nothing leaves an empty text and the general
  // wording is used. The 1024 in the record tells the owner how many units it may fill.
  char16_t why[1024] = {};
  MSGS_DMgrOwnerOpen o{path, placement, templateMode, why, 1024};
  auto* doc = static_cast<IMObject*>(owner->Msg(MSG_DMgrOwnerOpen, MpPtr(&o)));
  if (!doc)
    TellNotOpened(why[0] ? std::u16string(why)
                         : u"Cannot open " + std::u16string(path) + u": it cannot be read.");
  return doc;
}

void* CDocMgr::OnOpenDoc(const MSGS_DMgrOpenDoc* r) {
  // Cleared at the start of each open, so a reason left there belongs to this attempt and not to
  // an earlier one.
  m_openFailure.clear();
  if (!r || !r->path || !r->path[0]) {
    docs::Log(u"Asked to load doc file with NULL name. ");
    return nullptr;
  }
  char16_t path[SVC_MAX_PATH];
  if (!docs::Expand(r->path, path)) {
    docs::Log(u"Doc file path too long: ", r->path);
    TellNotOpened(u"Cannot open " + std::u16string(r->path) + u": the name is too long.");
    return nullptr;
  }
  docs::Log(u"Loading doc file: ", path);
  FillRscDocPath(path);
  IMObject* owner = OwnerOf(path);
  if (!owner) {
    TellNotOpened(WhyNoOwner(path));
    return nullptr;
  }
  bool open = r->open != 0;
  if (auto* svc = GPObj<IServices>(hServices)) {
    const char16_t* ext = svc->SvcFindExt(path);
    // A template's extension sets open even if the request did not. The extensions are compared
    // with their dot, so "plan.vt7" matches u".vt7".
    for (const char16_t* t : kTemplateExts) open = open || ICmp(ext, t) == 0;
  }
  IMObject* doc = nullptr;
  // Both conditions are needed: a path with no file behind it goes to the owner's create message
  // even when an open was asked for.
  if (open && docs::FileExists(path)) {
    doc = OwnerOpen(owner, path, r->placement, m_templateMode);
  } else {
    MSGS_DMgrOwnerCreate c{path, r->placement};
    doc = static_cast<IMObject*>(owner->Msg(MSG_DMgrOwnerCreate, MpPtr(&c)));
  }
  if (!doc) return nullptr;
  MarkUndoLimit();
  // Reached only with a document in hand, so m_counted never receives null from here.
  Count(doc);
  m_lastOpened = static_cast<IDocFile*>(doc);
  return doc;
}

void* CDocMgr::OnOpenDocCopy(const MSGS_DMgrOpenDoc* r) {
  // A null record still goes through OnOpenDoc, which clears the old failure text and logs the
  // request.
  if (!r) return OnOpenDoc(nullptr);
  // The record and its placement may live where the open can change them.
  WINPLACE place{};
  MSGS_DMgrOpenDoc copy = *r;
  if (r->placement) {
    place = *r->placement;
    copy.placement = &place;
  }
  std::u16string path = r->path ? r->path : u"";
  copy.path = path.c_str();
  return Msg(MSG_DMgrOpenDoc, MpPtr(&copy));
}

// The source path chooses the owner, while the name says which file the document is to have. If
// that file exists and open is set, it is opened directly; otherwise the owner gets source and
// name together in MSG_DocFileOpenAs.
void* CDocMgr::OnOpenNamed(const MSGS_DMgrOpenNamed* r) {
  m_openFailure.clear();
  if (!r) return nullptr;
  char16_t source[SVC_MAX_PATH];
  if (!docs::Expand(r->source, source)) return nullptr;
  docs::Log(u"Loading named doc file: ", source);
  FillRscDocPath(source);
  IMObject* owner = OwnerOf(source);
  if (!owner) return nullptr;
  IMObject* doc = nullptr;
  if (r->open && r->name && docs::FileExists(r->name)) {
    doc = OwnerOpen(owner, r->name, r->placement, 0);
  } else {
    MSGS_DocFileOpenAs o{source, r->name, r->placement};
    doc = static_cast<IMObject*>(owner->Msg(MSG_DocFileOpenAs, MpPtr(&o)));
  }
  MarkUndoLimit();
  if (!doc) return nullptr;
  Count(doc);
  m_lastOpened = static_cast<IDocFile*>(doc);
  return doc;
}

// Uses the template of the current document as the source for a document under the new name.
// Nothing happens without a current document or when the name can't be expanded.
void* CDocMgr::OnNewNamed(const MSGS_DMgrNewNamed* r) {
  EndTooltip();
  IDocFile* cur = CurDoc();
  if (!r || !cur) return IM_RTN_NOTHING;
  char16_t name[SVC_MAX_PATH];
  if (!docs::Expand(r->name, name)) return IM_RTN_NOTHING;
  const auto* tpl = static_cast<const char16_t*>(cur->Msg(MSG_DocFileGetTemplate, 0));
  // The template's text belongs to the document, which the change of the
  // current document may let go.
  std::u16string source = tpl ? tpl : u"";
  // Passing null does not simply empty the slot: OnSetCurDoc then takes the document of the
  // current canvas, if there is one.
  Msg(MSG_DMgrSetCurDoc, 0);
  MSGS_DMgrOpenNamed o{source.c_str(), name, nullptr, r->open};
  Msg(MSG_DMgrOpenNamed, MpPtr(&o));
  return IM_RTN_NOTHING;
}

void* CDocMgr::OnNewDoc(const char16_t* path) {
  IMObject* owner = OwnerOf(path);
  return MsgTo(owner, MSG_DMgrNewDoc, MpPtr(path));
}

// The result is neither counted nor kept in m_lastOpened here, as the document is wanted for its
// data and not as one the user opened.
void* CDocMgr::OnLoadDoc(const char16_t* path) {
  char16_t full[SVC_MAX_PATH];
  if (!docs::Expand(path, full)) return nullptr;
  docs::Log(u"Loading data doc file: ", full);
  IMObject* owner = OwnerOf(full);
  return MsgTo(owner, MSG_DMgrLoadDoc, MpPtr(full));
}

// Takes a snapshot of the document list, so callers can release or close documents while they
// loop. The pointers carry no reference of their own. Answering false keeps the search going,
// which makes it visit every child.
std::vector<IDocFile*> CDocMgr::OpenDocs() const {
  std::vector<IDocFile*> out;
  shell::FindChild(GPObj<IDbObject>(hDocumentList), [&out](IDbObject* d) {
    out.push_back(static_cast<IDocFile*>(d));
    return false;
  });
  return out;
}

void* CDocMgr::OnFindDoc(const char16_t* path) {
  char16_t want[SVC_MAX_PATH];
  if (!docs::Expand(path, want)) return nullptr;
  for (IDocFile* d : OpenDocs()) {
    const auto* p = static_cast<const char16_t*>(d->Msg(MSG_DocFileGetPath, 0));
    char16_t have[SVC_MAX_PATH];
    // Both paths are expanded before they are compared, so one written with a macro matches the
    // same path written in full. A document without a path, or with one that can't be expanded, is
    // passed over.
    if (p && docs::Expand(p, have) && ICmp(have, want) == 0) return d;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The current document, closing and the end

void* CDocMgr::OnSetCurDoc(IDocFile* doc) {
  // The slot is set even during shut-down; only the fallback to the canvas's document is skipped
  // then.
  pgp[hCurDoc] = doc;
  if (docs::ShuttingDown()) return IM_RTN_NOTHING;
  if (!doc)
    if (auto* canvas = static_cast<IControl*>(pgp[hCurCanvas]))
      pgp[hCurDoc] = static_cast<IMObject*>(canvas->Msg(MSG_CtlGetDoc, 0));
  return IM_RTN_NOTHING;
}

void* CDocMgr::OnDocClosed(IDocFile* doc) {
  if (!doc) return IM_RTN_NOTHING;
  // The slots are cleared before the release is posted, while the pointer is still good to
  // compare.
  if (m_lastOpened == doc) m_lastOpened = nullptr;
  if (pgp[hCurDoc] == doc) pgp[hCurDoc] = nullptr;
  if (IMObject* cmd = pgp[hCurCmd]) cmd->Msg(MSG_DMgrDocClosed, MpPtr(doc));
  // Every slot that may name the document: a typed line falls back on the
  // canvas under the pointer's, which must not outlive it.
  for (uint32_t slot : {hCsrDoc, hCsrCanvasDoc, hEditDoc, hCmdDoc})
    if (pgp[slot] == doc) pgp[slot] = nullptr;
  // Uncount has to run first, because it removes the document that the empty test must no longer
  // see. With A and B counted, closing A leaves B and gives false; closing B then gives true. A
  // document that was never counted gives false even if the list is empty.
  const bool last = Uncount(doc) && m_counted.empty();
  if (last)
    if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_CtlLastDocClosed, 0);
  if (IMObject* q = pgp[hMsgQueue]) {
    // Posted and not sent, so the release runs from the queue after this call has returned; the
    // document may still be in the middle of its own closing code.
    MSGS_MQPost post{doc, MSG_DocFileRelease, 0, nullptr};
    q->Msg(MSG_MQPost, MpPtr(&post));
  }
  // The documents that remain (loaded without a window, or made empty)
  // still ask about unsaved changes before the program ends; one that asks
  // keeps it running.
  if (last && !docs::ShuttingDown() && !shell::AnyDocumentAsks(doc))
    if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysQuit, 0);
  return IM_RTN_NOTHING;
}

void* CDocMgr::OnShutdown() {
  // Collected first: a release takes the document out of the list.
  const std::vector<IDocFile*> open = OpenDocs();
  for (IDocFile* d : open) {
    if (pgp[hDfltDoc] == d) pgp[hDfltDoc] = nullptr;
    if (m_lastOpened == d) m_lastOpened = nullptr;
    // Uncounted before the release, so a close reported from within it finds nothing to count down
    // and can't look like the last document closing.
    Uncount(d);
    d->Release();
  }
  return IM_RTN_NOTHING;
}

// Answers a new string that the manager keeps no hold of, or null when there is no current
// document or it has no path.
void* CDocMgr::OnCurDocFolder() {
  IDocFile* cur = CurDoc();
  const auto* path = cur ? static_cast<const char16_t*>(cur->Msg(MSG_DocFileGetPath, 0)) : nullptr;
  if (!path) return nullptr;
  IStr* s = MakeStr(path);
  if (s) s->StrStripName();
  return s;
}

void* CDocMgr::OnCountViewed() {
  int32_t n = 0;
  // Adds 1 for a document whose answer is not null, so this counts documents with views and not
  // the views: one with three views adds as much as one with a single view.
  for (IDocFile* d : OpenDocs()) n += d->Msg(MSG_DocFileViewCount, 0) != nullptr;
  return RtnInt(n);
}

void* CDocMgr::OnEraseCsrAll(bool on) {
  if (docs::ShuttingDown()) return IM_RTN_NOTHING;
  OnToEveryDoc(MSG_DocFileEraseCsr, MpBool(on));
  // The tools manager is not in the document list, so it has to be told separately.
  if (IMObject* tools = pgp[hToolsMgr]) tools->Msg(MSG_DocFileEraseCsr, MpBool(on));
  return IM_RTN_NOTHING;
}

void* CDocMgr::OnToEveryDoc(MSGID id, MPPTR mp) {
  for (IDocFile* d : OpenDocs()) d->Msg(id, mp);
  return IM_RTN_NOTHING;
}

// The document's own answer is dropped; the sender gets IM_RTN_NOTHING whether or not there was a
// current document.
void* CDocMgr::OnToCurDoc(MSGID id, MPPTR mp) {
  if (IDocFile* cur = CurDoc()) cur->Msg(id, mp);
  return IM_RTN_NOTHING;
}

void CDocMgr::EndTooltip() {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrEndTooltip, 0);
}

// ---------------------------------------------------------------------------
// Automatic save

void* CDocMgr::OnSetAutoSave() {
  const double minutes = shell::Session().autoSaveMin;
  // A negative or absurd interval from the settings file means no timer.
  const double ms = minutes * 60000.0;
  // The range is tested before the cast, since converting a double that does not fit into uint32_t
  // is undefined. 10 minutes give 600000 ms; 0 minutes, a negative value or a NaN fail the test
  // and give 0.
  const uint32_t interval = ms >= 1.0 && ms < 4294967295.0 ? static_cast<uint32_t>(ms) : 0;
  IMObject* tm = pgp[hTimeMgr];
  if (!tm) return IM_RTN_NOTHING;
  // The old timer goes first, so calling this again replaces the interval instead of adding a
  // second timer, and an interval of 0 leaves the automatic save off.
  tm->Msg(MSG_TimeRemove, MpU32(kAutoSaveTimer));
  if (interval) {
    MSGS_TimeAdd add{this, MSG_DMgrAutoSaveTick, interval, kAutoSaveTimer};
    tm->Msg(MSG_TimeAdd, MpPtr(&add));
  }
  return IM_RTN_NOTHING;
}

void* CDocMgr::OnAutoSaveTick() {
  // With a command manager the tick is only passed on and no save starts here; without one, every
  // open document is told to save its prior copy at once.
  if (IMObject* cmds = pgp[hCmdMgr])
    cmds->Msg(MSG_DMgrAutoSaveTick, 0);
  else
    Msg(MSG_DMgrAutoSaveNow, 0);
  return RtnInt(1);
}
