#include <algorithm>
#include <new>

#include "CmdEdits.h"

namespace draftops {

namespace {

// The length of a terminated text within max units, or max when there is
// no terminator there.
size_t BoundedLen(const char16_t* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

}  // namespace

IMObject* OpenPartDialog(IMObject* owner, IDocFile* doc, PartFileChoice* choice, char16_t* buffer) {
  if (choice->path.empty() && doc) {
    const auto* p = static_cast<const char16_t*>(AsObj(doc)->Msg(MSG_DocFileGetPath, 0));
    if (p) choice->path = p;
  }
  // The dialog takes a buffer of its own fixed size: a longer path is not
  // offered, the dialog then starts empty.
  std::fill_n(buffer, DLG_PATH_MAX, u'\0');
  if (choice->path.size() < DLG_PATH_MAX) std::copy(choice->path.begin(), choice->path.end(), buffer);
  IMObject* dm = GPObj(hDocMgr);
  if (!dm) return nullptr;
  MSGS_DMgrFileDlg r{owner,
                     nullptr,
                     buffer,
                     buffer,
                     FDLGTYPE_OPEN,
                     &choice->filterIndex,
                     reinterpret_cast<IDocFile*>(pgp[hCurDoc])};
  auto* dlg = static_cast<IMObject*>(dm->Msg(MSG_DMgrFileDlg, MpPtr(&r)));
  if (dlg) dlg->Msg(MSG_DlgSetTitle, MpPtr(PromptText(17)));
  return dlg;
}

bool TakeChosenPath(const MSGS_DlgFileChosen* r, PartFileChoice* choice) {
  if (!r || !r->path) return false;
  const size_t n = BoundedLen(r->path, DLG_PATH_MAX);
  if (n == 0 || n == DLG_PATH_MAX) return false;
  choice->path.assign(r->path, n);
  return true;
}

IMObject* LoadPart(const std::u16string& path, IMObject** entList) {
  *entList = nullptr;
  IMObject* dm = GPObj(hDocMgr);
  auto* doc = dm ? static_cast<IMObject*>(dm->Msg(MSG_DMgrLoadDoc, MpPtr(path.c_str()))) : nullptr;
  if (!doc) return nullptr;
  auto* list = static_cast<IMObject*>(doc->Msg(MSG_DocFileGetEntList, 0));
  // The reader opens a damaged drawing read-only with what it could read:
  // none of that is inserted.
  if (!list || AsBool(doc->Msg(MSG_DocFileIsReadOnly, 0))) {
    doc->Msg(MSG_DbRemove, 0);
    doc->Release();
    return nullptr;
  }
  *entList = list;
  return doc;
}

IMObject* MakeGroup(IMObject* doc) {
  IMObject* g = MakeEntity(doc, veldb::kClassGroup);
  if (!g) return nullptr;
  g->Msg(MSG_DbSetTemp, MpBool(false));
  doc->Msg(MSG_DocFileAssignId, MpPtr(g));
  g->Msg(MSG_EntInitAttr, 0);
  return g;
}

IMObject* ImportInto(IMObject* doc, IMObject* e, IMObject* group) {
  MSGS_DocFileImportEntity r{e, group};
  auto* copy = static_cast<IMObject*>(doc->Msg(MSG_DocFileImportEntity, MpPtr(&r)));
  // A document that puts imported entities where new ones go is asked for
  // the group explicitly: the copy belongs inside it.
  if (copy && group && static_cast<IDbObject*>(copy)->DbParent() != static_cast<IDbObject*>(group)) {
    copy->Msg(MSG_DbRemove, 0);
    group->Msg(MSG_DbAppend, MpPtr(copy));
  }
  return copy;
}

// Imports one entity of a part under a group (or where the document puts
// new entities), placed by the matrix.
IMObject* ImportPlaced(IMObject* doc, IMObject* e, IMObject* group, const TMATD& m) {
  IMObject* copy = ImportInto(doc, e, group);
  if (!copy) return nullptr;
  copy->Msg(MSG_EntTransform, MpPtr(&m));
  RedrawEnt(doc, copy, false);
  return copy;
}

// ---------------------------------------------------------------------------
// Part

PartFileChoice& CCmdPart::Choice() {
  static PartFileChoice choice;
  return choice;
}

CCmdPart::CCmdPart(IDocFile* doc) : CCmd(CMDTYPE_NORMAL), m_doc(doc) {
  fRepeatable = true;
  TMIdentity(&m_place);
  m_dlg = OpenPartDialog(this, doc, &Choice(), m_path);
}

CCmdPart::~CCmdPart() {
  if (m_part) {
    m_part->Msg(MSG_DbRemove, 0);
    m_part->Release();
  }
  if (m_trak) m_trak->Release();
  if (m_dlg) {
    m_dlg->Msg(MSG_DlgSetOwner, 0);
    m_dlg->Msg(MSG_CtlReqDlgEnd, 0);
  }
}

void CCmdPart::Ask() {
  CmdMgrRunCmd(u"$REQPT3");
  if (m_trak) {
    m_trak->Msg(MSG_DTSetBase, 0);
    if (IMObject* req = pgp[hCurCmd]) req->Msg(MSG_CmdSetNotify, MpPtr(m_trak));
  }
}

void* CCmdPart::OnChosen(const MSGS_DlgFileChosen* r) {
  m_dlg = nullptr;
  m_state = 1;
  if (!TakeChosenPath(r, &Choice())) {
    Release();
    return RtnInt(1);
  }
  m_part = LoadPart(Choice().path, &m_list);
  if (!m_part) {
    // A file that does not load, or holds no drawing, inserts nothing.
    Release();
    return RtnInt(1);
  }
  if (!m_trak) m_trak = MakeDynTrak(this);
  Ask();
  return RtnInt(1);
}

void* CCmdPart::OnPoint(const GPOINT3D* p) {
  if (!p || m_state != 1 || !m_part) return RtnInt(1);
  IMObject* doc = AsObj(m_doc);
  if (!doc) {
    Release();
    return RtnU32(CMDRUN_REFUSED);
  }
  EraseCsr(doc, false);
  if (m_trak) m_trak->Msg(MSG_DTSetCursor, MpPtr(p));
  MarkUndo();
  IMObject* group = nullptr;
  if (m_trak && AsBool(m_trak->Msg(MSG_DTIsOn, 0))) {
    group = MakeGroup(doc);
    if (!group) {
      // The document makes no group: nothing of this copy stays.
      RollbackUndo();
      Release();
      return RtnU32(CMDRUN_REFUSED);
    }
  }
  if (auto* en = static_cast<IDbEnumObj*>(m_list->Msg(MSG_DbGetEnum, 0))) {
    while (IDbObject* o = en->DbEnumNext())
      if (!o->DbIsErased()) ImportPlaced(doc, o, group, m_place);
    en->Release();
  }
  if (group) group->Msg(MSG_EntDataChanged, 0);
  Invalidate(doc);
  Ask();
  return RtnInt(1);
}

void* CCmdPart::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdRestore:
      ShowPrompt(PromptText(m_state == 0 ? 17 : 16));
      return nullptr;
    case MSG_CmdAbort:
    case MSG_CmdBreak:
      Release();
      return RtnInt(1);
    case MSG_CmdDrawCsr:
      if (const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*); r && m_part)
        DrawUnder(r->gdraw, m_place, nullptr, m_list);
      return nullptr;
    case MSG_CmdGPoint3:
      return OnPoint(MPARMPTR(const GPOINT3D*));
    case MSG_DTTransform:
      if (const auto* m = MPARMPTR(const TMATD*)) m_place = *m;
      return nullptr;
    case MSG_DlgFileChosen:
      return OnChosen(MPARMPTR(const MSGS_DlgFileChosen*));
    case MSG_DlgFileCancelled:
      m_dlg = nullptr;
      Release();
      return RtnInt(1);
    default:
      if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
      if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
      return nullptr;
  }
}

IMObject* StartCmdPart() {
  IDocFile* doc = CurCanvasDoc();
  return new (std::nothrow) CCmdPart(doc);
}

}  // namespace draftops
