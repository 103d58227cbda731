// The drawing document: making and destroying it, its routing, and new,
// open, save and close.
#include "doc/VelFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <utility>

#include "doc/DocHeader.h"
#include "doc/DocTable.h"
#include "doc/DocText.h"
#include "doc/DrawingIO.h"
#include "doc/ObjectMakers.h"
#include "file/DrawingFile.h"
#include "file/FileFormat.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PlatFolders.h"
#include "views/VelSheet.h"

namespace veldb {

namespace {

constexpr char16_t kSaveCaption[] = u"Error Saving File";

bool EndsWithI(std::u16string_view s, std::u16string_view tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char16_t a = s[s.size() - tail.size() + i], b = tail[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// The path with its extension (from the last '.' after the last '/')
// replaced.
std::u16string WithExtension(const std::u16string& path, std::u16string_view ext) {
  const size_t slash = path.rfind(u'/');
  const size_t dot = path.rfind(u'.');
  const size_t stem =
      dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash) ? dot : path.size();
  return path.substr(0, stem) + std::u16string(ext);
}

uint32_t VersionOf(const std::u16string& path) { return VersionForPath(ToUtf8(path)); }

}  // namespace

CVelFile* AsVelFile(IMObject* p) { return p ? dynamic_cast<CVelFile*>(p) : nullptr; }

CVelFile::CVelFile() : CDbObject(pgp[hDocumentList], kDocKind) {
  m_observer = MakeSubscribe(this);
  IMObject* self = this;
  m_iblocks = DbMakeList(self, kListIBlocks, u"IBlocks");
  m_symdefs = DbMakeList(self, kListSymbolDefs, u"Symbol Definitions");
  m_entities = DbMakeList(self, kListEntities, u"Entities");
  m_nosave = DbMakeList(self, kListNoSave, u"No Save List");
  m_views = DbMakeList(self, kListViews, u"Views");
  m_index = MakeIndex(256, 256);
  m_objCache = MakeObjCache(Doc(), RECTYPE_OBJCACHE);
  m_namedIdx = MakeNamedObjIdx(self, RECTYPE_NAMEDOBJIDX);
}

CVelFile::~CVelFile() {
  CancelHeldRedraw();
  IMObject* self = this;
  // The stores go first; what asks for them from now on hears nothing.
  for (IMObject* store : {static_cast<IMObject*>(std::exchange(m_objCache, nullptr)),
                          static_cast<IMObject*>(std::exchange(m_namedIdx, nullptr))})
    if (store) store->Release();
  for (uint32_t slot : {hCsrDoc, hCsrCanvasDoc, hEditDoc, hCmdDoc})
    if (pgp[slot] == self) pgp[slot] = nullptr;
  if (pgp[hCurDoc] == self)
    if (IMObject* dm = pgp[hDocMgr]) dm->Msg(MSG_DMgrSetCurDoc, 0);
  if (pgp[hCurDoc] == self) pgp[hCurDoc] = nullptr;
  if (pgp[hActiveObjDoc] == self) {
    pgp[hActiveObj] = nullptr;
    pgp[hActiveObjDoc] = nullptr;
  }
  TrustGateForget(self);
  // Its open questions end unanswered.
  for (IDialog*& ask : m_asks)
    if (IDialog* dlg = std::exchange(ask, nullptr)) {
      dlg->Msg(MSG_DlgSetOwner, 0);
      dlg->Msg(MSG_CtlReqDlgEnd, 0);
    }
  // Dialogs on this drawing close before it goes.
  if (IMObject* subs = pgp[hSubscribe]) subs->Msg(MSG_EvtDocClosing, MpPtr(self));
  if (m_observer) m_observer->Release();
  m_observer = nullptr;
  m_closing = true;
  if (m_pSLEnd) static_cast<IDbObject*>(self)->DbDelSL();
  if (m_index) m_index->Release();
  if (m_pathStr) m_pathStr->Release();
}

CDocHeader* CVelFile::Header() const { return static_cast<CDocHeader*>(m_blocks[0]); }

IMObject* CVelFile::SetBlock(uint32_t kind, IMObject* block) {
  if (kind >= m_blocks.size()) return nullptr;
  IMObject* old = m_blocks[kind];
  m_blocks[kind] = block;
  return old;
}

uint32_t CVelFile::AssignId(IMObject* object) {
  if (!Header()) EnsureDefaultTables(this);
  return AsU32(Header()->Msg(MSG_DocFileAssignId, MpPtr(object)));
}

void CVelFile::RegisterId(IMObject* object, uint32_t id) {
  if (!object || !id) return;
  static_cast<IDbObject*>(object)->DbSetId(id);
  IndexPut(MSG_IdxSet, id, object);
  if (id > m_highestId) m_highestId = id;
  if (CDocHeader* h = Header()) h->Hdr().RaiseIdCounter(id);
}

void* CVelFile::ObjectAt(uint32_t id) const {
  if (id < m_indexSlots) return m_index->IdxGet(id);
  const auto it = m_farIds.find(id);
  return it == m_farIds.end() ? nullptr : it->second;
}

bool CVelFile::IndexPut(MSGID op, uint32_t slot, void* object) {
  if (slot == IDX_NOSLOT) {
    MSGS_IdxSet r{slot, object};
    return AsBool(m_index->Msg(op, MpPtr(&r)));
  }
  IndexRoom(slot);
  const bool had = ObjectAt(slot) != nullptr;
  bool done = true;
  if (slot < m_indexSlots) {
    MSGS_IdxSet r{slot, object};
    done = AsBool(m_index->Msg(op, MpPtr(&r)));
  } else if ((op == MSG_IdxAdd && had) || (op == MSG_IdxReplace && !had)) {
    done = false;
  } else if (object) {
    m_farIds[slot] = object;
  } else {
    m_farIds.erase(slot);
  }
  const bool has = ObjectAt(slot) != nullptr;
  m_indexed += static_cast<uint32_t>(has && !had);
  m_indexed -= static_cast<uint32_t>(had && !has);
  return done;
}

// The table grows geometrically (a slot set past its end grows it to that
// slot), so that reading a drawing of many objects copies it only a few
// times; an id far past the objects there are goes to the map instead, so
// that one large id costs one entry, not a table as large as the id.
void CVelFile::IndexRoom(uint32_t id) {
  constexpr uint64_t kAlwaysDense = uint64_t{1} << 16;
  if (id < m_indexSlots || id == UINT32_MAX) return;
  const uint64_t want = std::max<uint64_t>(uint64_t{id} + 1, uint64_t{m_indexSlots} * 2);
  // At least one slot in four in use.
  if (want > kAlwaysDense && want > 4 * (uint64_t{m_indexed} + 1)) return;
  const uint32_t from = m_indexSlots;
  m_indexSlots = static_cast<uint32_t>(std::min<uint64_t>(want, UINT32_MAX - 1));
  m_index->IdxSet(m_indexSlots - 1, nullptr);
  // What the map held below the new end moves into the table.
  for (auto it = m_farIds.begin(); it != m_farIds.end();) {
    if (it->first >= from && it->first < m_indexSlots) {
      m_index->IdxSet(it->first, it->second);
      it = m_farIds.erase(it);
    } else {
      ++it;
    }
  }
}

void CVelFile::KeepId(uint32_t id) {
  if (id > m_highestId) m_highestId = id;
  if (CDocHeader* h = Header()) h->Hdr().RaiseIdCounter(id);
}

ITableDoc* CVelFile::TableHost() {
  if (!m_tableHost) m_tableHost = std::make_unique<CDocTableHost>(this);
  return m_tableHost.get();
}

IRecordIds* CVelFile::RecordIds() {
  if (!m_recordIds) m_recordIds = MakeDocRecordIds(this);
  return m_recordIds.get();
}

// The kinds whose entries are asked for by id: line and fill styles as
// objects, layers for their data, fonts for their drawing fonts.
constexpr uint32_t kEntryKinds[] = {kKindLStyleTbl, kKindFStyleTbl, kKindLayerTbl, kKindFontTbl};

void* CVelFile::OnIdxGet(uint32_t id) {
  if (void* o = ObjectAt(id)) return o;
  for (uint32_t kind : kEntryKinds)
    if (auto* t = dynamic_cast<CDocTable*>(m_blocks[kind]))
      if (IMObject* e = t->EntryObject(id)) return e;
  return nullptr;
}

void* CVelFile::OnIdxSendMsg(const MSGS_IdxSendMsg* r) {
  if (!r) return nullptr;
  if (auto* o = static_cast<IMObject*>(ObjectAt(r->slot))) return o->Msg(r->msg, MpPtr(r->arg));
  for (uint32_t kind : kEntryKinds) {
    auto* t = dynamic_cast<CDocTable*>(m_blocks[kind]);
    if (!t) continue;
    bool handled = false;
    void* answer = t->EntryMsg(r->slot, static_cast<MSGID>(r->msg), r->arg, &handled);
    if (handled) return answer;
  }
  return nullptr;
}

void CVelFile::ForgetId(uint32_t id) {
  if (id && ObjectAt(id)) IndexPut(MSG_IdxSet, id, nullptr);
}

std::string CVelFile::PathUtf8() const { return ToUtf8(m_path); }

void CVelFile::SetPath(const char16_t* path) {
  m_path = path ? path : u"";
  OnSetPathTitles();
}

IMObject* CVelFile::EnsureDefaultSheet() {
  if (m_defSheet) return m_defSheet;
  IMObject* sheet = nullptr;
  if (EntityMaker make = FindEntityMaker(kClassSheet)) sheet = make(this, m_entities);
  if (sheet) {
    sheet->Msg(MSG_DbNeedSL, 0);
  } else {
    sheet = MakeSheet(this, m_entities, u"COMMON", kSheetVisible | kSheetCommon);
  }
  m_defSheet = sheet;
  // While a file is read the sheet waits for its id until every record is
  // in: an id taken now could be one a later record of the file carries.
  if (!m_loading) AssignId(sheet);
  return sheet;
}

void CVelFile::SetDefaultSheet(IMObject* sheet) { OnSetDefSheet(sheet); }

void CVelFile::Alert(const char16_t* caption, const std::u16string& text) {
  m_lastAlert = text;
  LogLine(caption, text);
  if (pgp[hWinMgr]) MakeDlgAlert(caption, text.c_str(), nullptr);
}

void CVelFile::AlertInView(const char16_t* caption, const std::u16string& text) {
  if (m_openViews > 0) return Alert(caption, text);
  // Read before its window is made: told once the window is there, so
  // that the alert belongs to it and comes up in front of it.
  m_lastAlert = text;
  LogLine(caption, text);
  m_viewAlert = {caption, text};
}

void CVelFile::ShowViewAlert(IMObject* window) {
  if (m_viewAlert.first.empty() && m_leftSave.empty()) return;
  const auto [caption, text] = std::move(m_viewAlert);
  m_viewAlert = {};
  const std::u16string leftSave = std::exchange(m_leftSave, std::u16string());
  if (!pgp[hWinMgr]) return;
  // A dialog belongs to the active window, else the cursor's; before any
  // input made one of them, the new window stands for the cursor's.
  IMObject* cursorWin = pgp[hCsrWin];
  if (!pgp[hActiveWin] && !cursorWin) pgp[hCsrWin] = window;
  if (!caption.empty()) MakeDlgAlert(caption.c_str(), text.c_str(), nullptr);
  if (!leftSave.empty()) AskAboutLeftSave(leftSave);
  if (pgp[hCsrWin] == window) pgp[hCsrWin] = cursorWin;
}

// ---------------------------------------------------------------------------
// Routing

void* CVelFile::Msg(MSGDISPATCH) {
  // Subscribers come through here (MSG_SubAdd): until the first, the relay
  // would tell no one.
  if (idMsg == MSG_SubAdd) m_subscribed = true;
  if (m_observer && m_subscribed) m_observer->SubRelay(idMsg, reinterpret_cast<void*>(mp));
  if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) {
    if (idMsg == MSG_DbOType) return RtnU32(kVelFileOType);
    MSGFWDBASE(CDbObject);
  }
  switch (idMsg & MSGC_MASK) {
    case MSGC_NOI:
      return MsgTo(m_namedIdx, idMsg, mp);
    case MSGC_OC:
      return MsgTo(m_objCache, idMsg, mp);
    case MSGC_GRID:
      return ToBlock(2, idMsg, mp);
    case MSGC_LAYER:
      return ToBlock(4, idMsg, mp);
    case MSGC_LS:
      return ToBlock(7, idMsg, mp);
    case MSGC_FS:
      return ToBlock(5, idMsg, mp);
    case MSGC_FONTTBL:
      return ToBlock(8, idMsg, mp);
    case MSGC_COLORTBL:
      if (!m_blocks[20] && idMsg == MSG_ColorTblSet) {
        if (BlockMaker make = FindBlockMaker(20)) m_blocks[20] = make(this, m_iblocks, false);
        if (!m_blocks[20]) MakeDocTable(this, m_iblocks, false, kKindColorTbl);
      }
      return ToBlock(20, idMsg, mp);
  }
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(kVelFileOType);
    case MSG_IdxSet:
    case MSG_IdxAdd:
    case MSG_IdxReplace:
      if (const auto* r = MPARMPTR(const MSGS_IdxSet*)) return RtnBool(IndexPut(idMsg, r->slot, r->object));
      return m_index->Msg(idMsg, mp);
    case MSG_IdxGet:
      return OnIdxGet(static_cast<uint32_t>(mp));
    case MSG_IdxSendMsg:
      return OnIdxSendMsg(MPARMPTR(const MSGS_IdxSendMsg*));
    case MSG_HdrSetBlock: {
      const auto* r = MPARMPTR(const MSGS_HdrSetBlock*);
      return r && r->kind >= 0 ? SetBlock(static_cast<uint32_t>(r->kind), r->block) : nullptr;
    }
    case MSG_HdrGetBlock:
      return Block(static_cast<uint32_t>(mp));
    case MSG_EntDataChanged:
      return IM_RTN_NOTHING;
    case MSG_HdrGetCurAttrs:
    case MSG_EntGetColor:
      // Asked by every entity made: straight to the header, which alone
      // answers them.
      return ToBlock(0, idMsg, mp);
  }
  bool handled = true;
  void* answer = MsgFile(idMsg, mp, &handled);
  if (handled) return answer;
  handled = true;
  answer = MsgObjects(idMsg, mp, &handled);
  if (handled) return answer;
  handled = true;
  answer = MsgViews(idMsg, mp, &handled);
  if (handled) return answer;
  handled = true;
  answer = MsgPrint(idMsg, mp, &handled);
  if (handled) return answer;
  return ToBlock(0, idMsg, mp);  // the header
}

void* CVelFile::ToBlock(uint32_t kind, MSGID idMsg, MPPTR mp) {
  IMObject* b = m_blocks[kind];
  return MsgTo(b, idMsg, mp);
}

void* CVelFile::MsgFile(MSGID idMsg, MPPTR mp, bool* handled) {
  switch (idMsg) {
    case MSG_DocFileIsDrawing:
      return RtnInt(1);
    case MSG_DocFileGetDb:
      return VelDbObject();
    case MSG_DocFileGetDefExt:
      return const_cast<char16_t*>(u".vmdwg");
    case MSG_DocFileGetPath:
      return const_cast<char16_t*>(m_path.c_str());
    case MSG_DocFileGetWorkPath:
      return OnGetWorkPath();
    case MSG_DocFileGetDefTemplate:
      return const_cast<char16_t*>(u"%Documents/folioset.vmtpl");
    case MSG_DocFileSetChanged:
      m_modified = true;
      return IM_RTN_NOTHING;
    case MSG_DocFileHasObjectMenus:
      return RtnInt(1);
    case MSG_DocFileSetPath:
      SetPath(MPARMPTR(const char16_t*));
      return IM_RTN_NOTHING;
    case MSG_DocFileGetKind:
      return RtnU32(kDocKind);
    case MSG_DocFileIsKind:
      return RtnBool(static_cast<uint32_t>(mp) == kDocKind);
    case MSG_DocFileSave:
      SaveAs(m_path.c_str());
      return IM_RTN_NOTHING;
    case MSG_DocFileSaveAs:
      SaveAs(MPARMPTR(const char16_t*));
      return IM_RTN_NOTHING;
    case MSG_DocFileOpenPath:
      return OnOpenPath(MPARMPTR(const MSGS_DocFileOpenPath*));
    case MSG_DMgrOwnerCreate:  // MSG_DocFileNewWithView's record
    case MSG_DocFileNewWithView: {
      const auto* r = MPARMPTR(const MSGS_DocFileNewWithView*);
      return OnInitNew(r ? r->path : nullptr, r ? r->placement : nullptr, true);
    }
    case MSG_DocFileCreateFrom:
      return OnCreateFrom(MPARMPTR(const MSGS_DocFileCreateFrom*));
    case MSG_DocFileInitNew:
      return OnInitNew(MPARMPTR(const char16_t*), nullptr, false);
    case MSG_DocFileLoad:
      return OnLoad(MPARMPTR(const char16_t*));
    case MSG_DocFileSavePrior:
      return RtnBool(SavePrior(MPARMPTR(MSGS_DocFileSavePrior*)));
    case MSG_DocFileAskSave:
      return OnAskSave();
    case MSG_DlgResult:
      return OnDlgResult(MPARMPTR(const MSGS_DlgResult*));
    case MSG_DocFileCloseViews:
      if (IMObject* dm = pgp[hDocMgr]) dm->Msg(MSG_DMgrCloseDocViews, MpPtr(static_cast<IMObject*>(this)));
      return IM_RTN_NOTHING;
    case MSG_DocFileIsClosing:
      return RtnBool(m_closing);
    case MSG_DocFileSetReadOnly:
      m_readOnly = MPARMBOOL;
      return IM_RTN_NOTHING;
    case MSG_DocFileIsReadOnly:
      return RtnBool(m_readOnly);
    case MSG_DocFileWriteFile:
      return OnWriteFile(MPARMPTR(const MSGS_DocFileWriteFile*));
    case MSG_DocFileWriteFailed:
      return OnWriteFailed(MPARMPTR(IStr*));
    case MSG_DocFileIsLoading:
      return RtnBool(m_loading);
    case MSG_DocFileLoaded:
      return OnStoresLoaded(mp);
    case MSG_DocFileRelease:
      Release();
      return IM_RTN_NOTHING;
  }
  *handled = false;
  return nullptr;
}

// ---------------------------------------------------------------------------
// New, open, save

void* CVelFile::OnInitNew(const char16_t* path, WINPLACE* place, bool withView) {
  SetPath(path);
  NoteDisk();
  m_version = VersionOf(m_path);
  EnsureDefaultTables(this);
  EnsureDefaultSheet();
  IMObject* self = this;
  if (!self->Msg(MSG_DocFileGetCurSheet, 0)) self->Msg(MSG_DocFileSetCurSheet, MpPtr(m_defSheet));
  if (withView) {
    MSGS_DocFileOpenView v{place, 1, nullptr};
    OnOpenView(&v);
  }
  // The stores start their collection over the new drawing as after a read.
  OnStoresLoaded(MpU32(m_version));
  if (auto* xps = GPObj<IDbObject>(hXPList)) xps->DbSendAll(MSG_DocFileLoaded, self);
  m_modified = false;
  return self;
}

bool CVelFile::Load() {
  // Taken before the read: a file replaced while it is read counts as
  // another's at the next save.
  const std::string path = PathUtf8();
  const DiskStamp before = StampOf(path);
  if (!ReadDrawingFile(this)) return false;
  m_diskPath = path;
  m_disk = before;
  return true;
}

void* CVelFile::OnLoad(const char16_t* path) {
  SetPath(path);
  return RtnBool(Load());
}

void* CVelFile::OnOpenPath(const MSGS_DocFileOpenPath* r) {
  if (!r || !r->path) return RtnBool(false);
  const std::u16string path = r->path;
  SetPath(path.c_str());
  const bool read = Load();
  if (!read) return RtnBool(false);
  m_modified = false;
  MSGS_DocFileOpenView v{r->placement, 9, nullptr};
  OnOpenView(&v);
  // Templates become new drawings.
  std::u16string name = path;
  const char16_t* newExt = EndsWithI(path, u".vmtpl") ? u".vmdwg"
                           : EndsWithI(path, u".vt7") ? u".vm7"
                                                      : nullptr;
  if (newExt) {
    IMObject* dm = pgp[hDocMgr];
    if (dm) dm->Msg(MSG_DMgrSetCurDoc, MpPtr(static_cast<IMObject*>(this)));
    const std::u16string renamed = WithExtension(path, newExt);
    if (r->templateMode)
      name = renamed;
    else if (dm)
      dm->Msg(MSG_DMgrSaveAsDlg, MpPtr(renamed.c_str()));
  }
  SetPath(name.c_str());
  if (name != path) NoteDisk();  // a new drawing under the template's new name
  return RtnBool(true);
}

void* CVelFile::OnCreateFrom(const MSGS_DocFileCreateFrom* r) {
  if (!r || !r->source) return RtnBool(false);
  const std::u16string target = r->name ? r->name : u"";
  SetPath(r->source);
  const bool read = Load();
  m_modified = false;
  SetPath(target.c_str());
  MSGS_DocFileOpenView v{r->placement, 9, nullptr};
  OnOpenView(&v);
  if (IMObject* dm = pgp[hDocMgr]) dm->Msg(MSG_DMgrSetCurDoc, MpPtr(static_cast<IMObject*>(this)));
  if (read) SaveAs(m_path.c_str());
  return RtnBool(read);
}

// ---------------------------------------------------------------------------
// Saving without losing anyone's work

bool CVelFile::SaveAs(const char16_t* path) {
  const std::u16string target = path ? path : u"";
  // Only the drawing's own file is known here: a file under another name
  // was chosen in the save dialog, which asked before replacing it.
  if (!m_readOnly && target == m_path && DiskChanged()) {
    AskAboutChangedFile();
    return false;
  }
  return SaveTo(target);
}

bool CVelFile::SaveTo(const std::u16string& target) {
  const uint32_t version = VersionOf(target);
  if (!WriteDrawingFile(this, target, version, SaveKind::kUser)) return false;  // told already
  SetPath(target.c_str());
  NoteDisk();
  m_version = version;
  m_backup = true;
  m_modified = false;
  m_recoveryTold = false;
  return true;
}

void CVelFile::NoteDisk() {
  m_diskPath = PathUtf8();
  m_disk = StampOf(m_diskPath);
}

// A file gone from the path since is nobody's work: writing it loses
// nothing, so only a file there that is not the one known counts.
bool CVelFile::DiskChanged() const {
  if (m_diskPath.empty() || m_diskPath != PathUtf8()) return false;
  const DiskStamp now = StampOf(m_diskPath);
  return now.exists && now != m_disk;
}

void CVelFile::AskAboutChangedFile() {
  if (m_askingChanged) return;  // the question is open already
  // Five lines fit the question's box: the path may take two.
  const std::u16string text = u"Another program has saved this drawing since it was opened here:\n" + m_path +
                              u"\nSave over it, or save under another name?";
  IDialog* dlg =
      MakeDlgAsk(this, const_cast<char*>(&kChangedFileQuestion), u"Drawing Changed on Disk", text.c_str());
  if (!dlg) {
    Alert(kSaveCaption,
          u"Not saved: another program has saved this drawing since it was opened here:\n" + m_path);
    return;
  }
  m_asks[AskSlot(&kChangedFileQuestion)] = dlg;
  MSGS_DlgSetButton b1{1, u"Save As..."}, b2{2, u"Save Over It"}, b3{3, u"Cancel"};
  dlg->Msg(MSG_DlgSetButton, MpPtr(&b1));
  dlg->Msg(MSG_DlgSetButton, MpPtr(&b2));
  dlg->Msg(MSG_DlgSetButton, MpPtr(&b3));
  dlg->Msg(MSG_DlgRelayout, 0);
  m_askingChanged = true;
}

// Button 1 asks for another name, 2 saves over the other program's file;
// anything else leaves both as they are.
void* CVelFile::OnChangedFileAnswer(int32_t button) {
  m_askingChanged = false;
  if (button == 2) {
    SaveTo(m_path);
  } else if (button == 1) {
    if (IMObject* dm = pgp[hDocMgr]) {
      dm->Msg(MSG_DMgrSetCurDoc, MpPtr(static_cast<IMObject*>(this)));
      dm->Msg(MSG_DMgrSaveAsDlg, MpPtr(m_path.c_str()));
    }
  }
  return IM_RTN_NOTHING;
}

std::u16string CVelFile::RecoveryPath(uint32_t version) const {
  char16_t folder[SVC_MAX_PATH] = {};
  MSGS_SvcExpandPath e{folder, u"%UserAppData/recovery"};
  IMObject* svc = pgp[hServices];
  if (!svc || !svc->Msg(MSG_SvcExpandPath, MpPtr(&e)) || !folder[0]) return {};
  const size_t slash = m_path.rfind(u'/');
  const std::u16string name = slash == std::u16string::npos ? m_path : m_path.substr(slash + 1);
  const size_t dot = name.rfind(u'.');
  std::u16string stem = dot == std::u16string::npos ? name : name.substr(0, dot);
  std::u16string ext = dot == std::u16string::npos ? u"" : name.substr(dot);
  if (stem.empty()) stem = u"untitled";
  // A copy in another generation than its name's takes the current one's
  // extension, so that it opens as what it holds.
  if (ext.empty() || VersionOf(name) != version) ext = u".vmdwg";
  // Drawings of one name in two folders keep a copy each: the name carries
  // a hash of the whole path.
  uint32_t hash = 2166136261u;
  for (char16_t c : m_path) hash = (hash ^ c) * 16777619u;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", hash);
  const std::u16string tail = u"." + FromUtf8(hex) + ext;
  // The copy is named in full wherever it is told and opens again as any
  // drawing does: its path keeps within the program's path limit and its
  // name within the file system's. A long name gives up the end of its
  // stem; the hash of the whole path still tells the copies apart.
  const size_t folderLength = std::char_traits<char16_t>::length(folder);
  const auto fits = [&] {
    return folderLength + 1 + stem.size() + tail.size() < SVC_MAX_PATH &&
           ToUtf8(stem + tail).size() <= NAME_MAX;
  };
  while (stem.size() > 1 && !fits()) {
    stem.pop_back();
    if (stem.back() >= 0xD800 && stem.back() < 0xDC00) stem.pop_back();  // half a pair
  }
  return std::u16string(folder) + u"/" + stem + tail;
}

bool CVelFile::WriteRecoveryCopy(uint32_t version, std::u16string* where, std::u16string* why) {
  *where = RecoveryPath(version);
  if (where->empty()) return *why = u"the configuration folder is unknown", false;
  const std::string folder = ToUtf8(where->substr(0, where->rfind(u'/')));
  if (const vplat::Status s = vplat::MakeFolder(folder, true, 0700); !s)
    return *why = FromUtf8(s.Text()), false;
  std::string failure;
  if (!WriteDrawingFile(this, *where, version, SaveKind::kRecovery, &failure))
    return *why = FromUtf8(failure), false;
  return true;
}

namespace {

void CopyBounded(char16_t (&out)[SVC_MAX_PATH], const std::u16string& text) {
  const size_t n = std::min(text.size(), size_t{SVC_MAX_PATH - 1});
  std::copy_n(text.data(), n, out);
  out[n] = 0;
}

}  // namespace

bool CVelFile::SavePrior(MSGS_DocFileSavePrior* out) {
  if (out) *out = MSGS_DocFileSavePrior{};
  if (!m_modified || m_priorSave) return false;
  const std::u16string stem = WithExtension(m_path, u"");
  if (EndsWithI(stem, u".prior")) return false;
  const uint32_t v = VersionOf(m_path);
  const uint32_t version = v <= kVersionOlder ? v : kVersionCurrent;
  // Why the work does not go to the drawing's own file.
  std::u16string reason;
  bool failed = false;
  if (m_readOnly) {
    reason = u"the drawing is read-only";
  } else if (DiskChanged()) {
    reason = u"another program has saved the drawing since it was opened or saved here";
  } else {
    m_priorSave = true;
    std::string failure;
    const bool ok = WriteDrawingFile(this, m_path, version, SaveKind::kPrior, &failure);
    m_priorSave = false;
    if (ok) {
      NoteDisk();
      m_recoveryTold = false;
      if (out) out->outcome = SAVEPRIOR_SAVED;
      return true;
    }
    failed = true;
    reason = FromUtf8(failure);
  }
  std::u16string where, whyNot;
  m_priorSave = true;
  // The work on a generation that is read but not written goes to a copy
  // in the current one: a copy in its own could never be written.
  const bool kept =
      WriteRecoveryCopy(IsWritableVersion(version) ? version : kVersionCurrent, &where, &whyNot);
  m_priorSave = false;
  const std::u16string said = kept ? u"The changes to " + m_path + u" are saved in its recovery copy:\n" +
                                         where + u"\n(" + reason + u")."
                                   : u"The changes to " + m_path + u" could not be saved (" + reason +
                                         u"), and neither could its recovery copy (" + whyNot + u").";
  LogLine(u"Automatic save: ", said);
  if (out) {
    out->outcome = kept ? SAVEPRIOR_RECOVERY : SAVEPRIOR_LOST;
    out->failed = failed ? 1 : 0;
    CopyBounded(out->where, kept ? where : std::u16string());
    CopyBounded(out->why, failed ? reason : kept ? reason : whyNot);
  } else if (!kept || !m_recoveryTold) {
    // Told once: the automatic save writes the copy again at each turn.
    m_recoveryTold = kept;
    Alert(kept ? u"Recovery Copy Saved" : kSaveCaption, said);
  }
  return kept;
}

void CVelFile::OfferLeftSave(const std::u16string& path) {
  LogLine(u"A save that did not finish left a complete drawing, kept as: ", path);
  if (m_openViews > 0)
    AskAboutLeftSave(path);
  else
    m_leftSave = path;
}

void CVelFile::AskAboutLeftSave(const std::u16string& path) {
  // One offer at a time: the document ends only the question it knows of.
  if (!pgp[hWinMgr] || m_asks[AskSlot(&kLeftSaveQuestion)]) return;
  const std::u16string text =
      u"A save did not finish. The drawing it was writing, which may hold newer work, is kept as:\n" + path +
      u"\nOpen it?";
  IDialog* dlg =
      MakeDlgAsk(this, const_cast<char*>(&kLeftSaveQuestion), u"Unfinished Save Found", text.c_str());
  if (!dlg) return Alert(u"Unfinished Save Found", text);
  m_leftOffered = path;
  m_asks[AskSlot(&kLeftSaveQuestion)] = dlg;
  MSGS_DlgSetButton b1{1, u"Not Now"}, b2{2, u"Open It"};
  dlg->Msg(MSG_DlgSetButton, MpPtr(&b1));
  dlg->Msg(MSG_DlgSetButton, MpPtr(&b2));
  dlg->Msg(MSG_DlgRelayout, 0);
}

void* CVelFile::OnLeftSaveAnswer(int32_t button) {
  const std::u16string path = std::exchange(m_leftOffered, std::u16string());
  if (button != 2 || path.empty()) return IM_RTN_NOTHING;
  if (IMObject* dm = pgp[hDocMgr]) {
    MSGS_DMgrOpenDoc o{path.c_str(), nullptr, 1};
    dm->Msg(MSG_DMgrOpenDoc, MpPtr(&o));
  }
  return IM_RTN_NOTHING;
}

void* CVelFile::OnWriteFile(const MSGS_DocFileWriteFile* r) {
  if (!r) return IM_RTN_NOTHING;
  bool ok = false;
  std::string message;
  if (r->path && r->bytes) {
    const auto* p = static_cast<const uint8_t*>(r->bytes->ArData());
    std::vector<uint8_t> bytes(p, p + r->bytes->ArByteCount());
    const std::string path = ToUtf8(r->path->StrPtr());
    const size_t header = r->version >= static_cast<int32_t>(kVersionWide) ? 16 : 128;
    ok = PurgeEmptySublists(&bytes, header, path, &message) &&
         WriteDrawingBytes(path, bytes, m_backup, &message);
    if (ok) {
      m_backup = false;
      m_modified = false;
    }
  }
  if (r->bytes) r->bytes->Release();
  if (r->path) r->path->Release();
  if (!ok) Alert(kSaveCaption, FromUtf8(message));
  return IM_RTN_NOTHING;
}

void* CVelFile::OnWriteFailed(IStr* text) {
  if (text) {
    Alert(kSaveCaption, text->StrPtr());
    text->Release();
  }
  if (m_failuresPosted > 0) {
    --m_failuresPosted;
    Release();  // the reference the post held
  }
  return IM_RTN_NOTHING;
}

void* CVelFile::OnGetWorkPath() {
  static std::u16string work;  // shared by the documents, as the protocol says
  const size_t slash = m_path.rfind(u'/');
  const std::u16string folder = slash == std::u16string::npos ? u"" : m_path.substr(0, slash + 1);
  const size_t dot = m_path.rfind(u'.');
  const std::u16string ext = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)
                                 ? m_path.substr(dot)
                                 : u"";
  work = folder + u"work" + ext;
  return const_cast<char16_t*>(work.c_str());
}

// ---------------------------------------------------------------------------
// Asking to save before the last view closes

void* CVelFile::OnAskSave() {
  if (!m_modified || m_openViews != 1) return RtnBool(false);
  if (m_asking) return RtnBool(true);  // the question is open already
  const std::u16string text = u"Do you want to save changes to:\n\n" + m_path + u"?";
  IDialog* dlg = MakeDlgAsk(this, nullptr, u"The document has unsaved changes...", text.c_str());
  if (!dlg) return RtnBool(false);
  m_asks[AskSlot(nullptr)] = dlg;
  // Cancel keeps the drawing open, as closing the question does: a user
  // needs a way back with the mouse too.
  MSGS_DlgSetButton b1{1, u"Discard Changes"}, b2{2, u"Save"}, b3{3, u"Cancel"};
  dlg->Msg(MSG_DlgSetButton, MpPtr(&b1));
  dlg->Msg(MSG_DlgSetButton, MpPtr(&b2));
  dlg->Msg(MSG_DlgSetButton, MpPtr(&b3));
  dlg->Msg(MSG_DlgRelayout, 0);
  m_asking = true;
  return RtnBool(true);
}

// Button 1 discards, 2 saves; anything else (the dialog closed without an
// answer) keeps the document and its windows as they are. The program ends
// only after a discard or a save that succeeded.
void* CVelFile::OnDlgResult(const MSGS_DlgResult* r) {
  m_asks[AskSlot(r ? r->user : nullptr)] = nullptr;
  if (r && r->user == &kChangedFileQuestion) return OnChangedFileAnswer(r->button);
  if (r && r->user == &kLeftSaveQuestion) return OnLeftSaveAnswer(r->button);
  m_asking = false;
  const int32_t button = r ? r->button : 0;
  if (button != 1 && button != 2) return IM_RTN_NOTHING;
  int32_t modified = 0;
  if (auto* docs = GPObj<IDbObject>(hDocumentList))
    for (IDbObject* d = docs->DbFirstSL(); d && d != docs->DbSLEnd(); d = d->DbNextMain())
      if (CVelFile* f = AsVelFile(d); f && f->m_modified) ++modified;
  if (button == 2) {
    if (!SaveAs(m_path.c_str())) return IM_RTN_NOTHING;
  }
  m_modified = false;
  IMObject* self = this;
  if (modified < 2) {
    if (IMObject* sm = pgp[hScriptMgr]) sm->Msg(MSG_ScriptRunText, MpPtr(button == 2 ? u"EXIT;" : u"QUIT;"));
  } else if (IMObject* dm = pgp[hDocMgr]) {
    dm->Msg(MSG_DMgrCloseDocViews, MpPtr(self));
  }
  return IM_RTN_NOTHING;
}

}  // namespace veldb
