// The drawing document: making and finding objects, sheets, symbol
// definitions, imports, script texts and drops.
#include <cstring>

#include "doc/DocText.h"
#include "doc/ObjectMakers.h"
#include "doc/VelFile.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "shapes/DropMakers.h"
#include "tarnc/Metadata.h"

namespace veldb {

namespace {

// Record types whose class codes the document offers to make.
bool IsKnownClassCode(uint32_t code) {
  // The subtraction is unsigned, so a code below kClassBase wraps to a huge value; the next line
  // rejects it. The base itself gives 0, which passes that line but lies in none of the ranges
  // after it.
  const uint32_t t = code - kClassBase;
  if (code < kClassBase || t > 255) return false;
  return (t >= 1 && t <= 16) || t == 21 || t == 22 || t == 24 || (t >= 26 && t <= 32) || t == 36 || t == 41 ||
         t == 42 || t == 45 || t == 50 || t == 58 || t == 60 || t == 61 || (t >= 70 && t <= 73) || t == 75 ||
         t == 80 || t == 220 || (t >= 224 && t <= 227);
}

// A null on either side never matches, not even another null, so a sheet or definition without a
// name is never found by name. Without the services object the loop folds only A to Z, so accented
// letters must then match exactly.
bool EqualsI(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  if (auto* svc = GPObj<IServices>(hServices)) return svc->SvcStrICmp(a, b) == 0;
  for (;; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

// The direct children of a list, in order.
template <class F>
void EachChild(IDbObject* list, F&& f) {
  // The callback returns true to stop the walk. The next sibling is read from the current child
  // after the callback ran, so a callback must not remove or release the child it is given.
  if (!list) return;
  IDbObject* end = list->DbSLEnd();
  for (IDbObject* o = list->DbFirstSL(); o && o != end; o = o->DbNextMain())
    if (f(o)) return;
}

const char16_t* SheetName(IDbObject* sheet) {
  return static_cast<const char16_t*>(sheet->Msg(MSG_EntSheetGetName, 0));
}

// A symbol definition carries its name in its "symname" field.
const char16_t* SymDefName(IDbObject* def) {
  // No metadata service, a failed read and a missing string all give null, which EqualsI treats as
  // no match.
  IMObject* md = pgp[hMetadata];
  IStr* name = nullptr;
  MSGS_MDMObjData r{def, u"symname", &name, ENTDATA_STG};
  if (!md || !md->Msg(MSG_MDMObjGetData, MpPtr(&r)) || !name) return nullptr;
  return name->StrPtr();
}

}  // namespace

// The flag is written only for a message that no case takes, so the caller must have it true
// beforehand. A null result alone does not mean unhandled: a search that found nothing also
// returns null.
void* CVelFile::MsgObjects(MSGID idMsg, MPPTR mp, bool* handled) {
  switch (idMsg) {
    case MSG_DocFileGetEntList:
      return m_entities;
    case MSG_DocFileGetInsertList:
      return OnGetInsertList();
    case MSG_DocFileGetSymDefList:
      return m_symdefs;
    case MSG_DocFileGetIBlockList:
      return m_iblocks;
    case MSG_DocFileGetViewList:
      return m_views;
    case MSG_DocFileGetNoSaveList:
      return m_nosave;
    case MSG_DocFileGetEnum:
      return OnGetEnum(MPARMPTR(void*));
    case MSG_DocFileCanMake:
      return RtnBool(IsKnownClassCode(static_cast<uint32_t>(mp)));
    case MSG_DocFileMakeEntity:
      return OnMakeEntity(MPARMPTR(const MSGS_DocFileMakeEntity*));
    case MSG_DocFileAssignId:
      AssignId(MPARMPTR(IMObject*));
      return IM_RTN_NOTHING;
    case MSG_DocFileImportEntity:
      return OnImportEntity(MPARMPTR(const MSGS_DocFileImportEntity*));
    case MSG_DocFileDeselectAll:
      return OnDeselectAll();
    case MSG_DocFileFindSymDef:
      return OnFindSymDef(MPARMPTR(IStr*));
    case MSG_DocFileDelSymDef:
      return OnDelSymDef(MPARMPTR(IStr*));
    case MSG_DocFileMarkUsed:
      return OnMarkUsed();
    case MSG_DocFileFindTagged:
      return OnFindTagged(MPARMPTR(const MSGS_DocFileFindTagged*), false);
    case MSG_DocFileFindToolbar: {
      // The message carries only the tag. With the receiver left null, OnFindTagged returns the
      // first hit instead of reporting hits one by one.
      MSGS_DocFileFindTagged r{MPARMPTR(const char16_t*), nullptr, nullptr};
      return OnFindTagged(&r, true);
    }
    case MSG_DocFileExpandCurSheet:
      return OnExpandCurSheet(MPARMPTR(IStr*));
    case MSG_DocFileEnumSheets:
      return OnEnumSheets(MPARMPTR(IMObject*));
    case MSG_DocFileNewSheet:
      return OnNewSheet(MPARMPTR(const MSGS_DocFileNewSheet*));
    case MSG_DocFileFindSheet:
      return OnFindSheet(MPARMPTR(const char16_t*));
    case MSG_DocFileSetDefSheet:
      return OnSetDefSheet(MPARMPTR(IMObject*));
    case MSG_DocFilePropsDlg:
      return OnPropsDlg(MPARMPTR(const char16_t*));
    case MSG_DocFileDesktopShortcut:
      return OnDesktopShortcut();
    case MSG_MDMEnumData:
      return OnEnumData(MPARMPTR(const MSGS_MDMEnumData*));
    case MSG_ScriptRunText:
      return OnScriptRunText(MPARMPTR(const char16_t*));
    case MSG_TrustAllowed:
      return OnTrustAllowed(MPARMPTR(const TRUSTREQ*));
    case MSG_WinDrop:
      return OnDrop(MPARMPTR(const MSGS_WinDrop*));
    case MSG_DocFileMakeFromText:
      if (const auto* r = MPARMPTR(const MSGS_DocFileMakeFromText*))
        return MakeFromText(Doc(), r->pos, r->content, r->kind);
      return nullptr;
  }
  *handled = false;
  return nullptr;
}

void* CVelFile::OnGetEnum(void* which) {
  // The argument is only tested, never dereferenced: null enumerates from the entity list,
  // anything else from the whole document.
  IDbObject* from = which ? static_cast<IDbObject*>(this) : m_entities;
  return from->DbGetEnum();
}

// The parent is settled in steps, and later steps override earlier ones: the caller's choice or a
// fallback, then the current sheet in place of the entity list, then the fixed homes of certain
// classes. No id is given here; OnNewSheet, for one, calls AssignId itself afterwards.
void* CVelFile::OnMakeEntity(const MSGS_DocFileMakeEntity* r) {
  if (!r) return nullptr;
  const auto code = static_cast<uint32_t>(r->classCode);
  if (!IsKnownClassCode(code) && code != kClassDGrid) return nullptr;
  IMObject* parent = r->parent;
  if (!parent) {
    IMObject* view = pgp[hCsrView];
    parent = view ? static_cast<IMObject*>(view->Msg(MSG_DocFileGetEntList, 0)) : nullptr;
    if (!parent) parent = m_entities;
  }
  IMObject* self = this;
  // Keeps new objects from landing at the top of the entity list while a sheet is current. Without
  // a current sheet the list itself stays the parent.
  if (parent == static_cast<IMObject*>(m_entities))
    if (auto* cur = static_cast<IMObject*>(self->Msg(MSG_DocFileGetCurSheet, 0))) parent = cur;
  // These classes ignore the parent the caller named. Groups and symbol references go to the
  // current sheet if there is one; a sheet goes back to the entity list, since the step above may
  // just have put it under the current sheet.
  if (code == kClassGroup || code == kClassSymRef || code == kClassSheet) {
    auto* cur = static_cast<IMObject*>(self->Msg(MSG_DocFileGetCurSheet, 0));
    parent = code == kClassSheet ? static_cast<IMObject*>(m_entities) : (cur ? cur : parent);
  }
  if (code == kClassSymDef) parent = m_symdefs;
  // A registered maker wins over the two fallbacks below, so a class that has one never reaches
  // MakeSheet or VelMakeEntity.
  EntityMaker make = FindEntityMaker(code);
  if (make) return make(this, parent);
  if (code == kClassSheet) return MakeSheet(this, parent, u"", kSheetVisible);
  // The drawing entities are made by their classes, as when a file is read.
  if (CVelEntity* e = VelMakeEntity(code, Doc(), AsEntity(parent))) return static_cast<CDbObject*>(e);
  return nullptr;
}

IMObject* MakeSheet(CVelFile* doc, IMObject* parent, const char16_t* name, uint32_t flags) {
  if (!doc) return nullptr;
  auto* sheet = new CVelSheet(doc->Doc(), AsEntity(parent), flags);
  sheet->Msg(MSG_EntSheetSetName, MpPtr(name));
  sheet->Msg(MSG_DbNeedSL, 0);
  return sheet;
}

void* CVelFile::OnGetInsertList() {
  IMObject* self = this;
  if (auto* cur = static_cast<IMObject*>(self->Msg(MSG_DocFileGetCurSheet, 0))) return cur;
  // With no current sheet the default one is made if needed and also set as current, so that this
  // insertion and the document's current sheet agree.
  IMObject* sheet = EnsureDefaultSheet();
  self->Msg(MSG_DocFileSetCurSheet, MpPtr(sheet));
  return sheet;
}

void* CVelFile::OnNewSheet(const MSGS_DocFileNewSheet* r) {
  if (!r) return nullptr;
  // A null parent is enough, because OnMakeEntity puts every sheet under the entity list.
  MSGS_DocFileMakeEntity m{static_cast<int32_t>(kClassSheet), nullptr};
  auto* sheet = static_cast<IMObject*>(OnMakeEntity(&m));
  if (!sheet) return nullptr;
  AssignId(sheet);
  // MakeSheet starts a sheet with an empty name and the visible flag; both are replaced here by
  // what the caller asked for. An object of another class from a registered maker keeps its own
  // name and flags.
  if (auto* s = dynamic_cast<CVelSheet*>(sheet)) {
    s->Msg(MSG_EntSheetSetName, MpPtr(r->name));
    s->SetFlags(static_cast<uint32_t>(r->flags));
  }
  sheet->Msg(MSG_DbNeedSL, 0);
  return sheet;
}

void* CVelFile::OnFindSheet(const char16_t* name) {
  IMObject* found = nullptr;
  EachChild(m_entities, [&](IDbObject* o) {
    // Erased sheets are passed over, so their names can be used again. The first match in list
    // order wins, and case is ignored: "walls" finds "WALLS".
    if (o->DbAskIsSheet() && !o->DbIsErased() && EqualsI(SheetName(o), name)) found = o;
    return found != nullptr;
  });
  return found;
}

void* CVelFile::OnEnumSheets(IMObject* receiver) {
  if (!receiver) return IM_RTN_NOTHING;
  EachChild(m_entities, [&](IDbObject* o) {
    if (o->DbAskIsSheet() && !o->DbIsErased()) receiver->Msg(MSG_DocFileEnumSheetItem, MpPtr(o));
    return false;
  });
  return IM_RTN_NOTHING;
}

// The children of the old default sheet move to the new one, and the old
// one goes.
void* CVelFile::OnSetDefSheet(IMObject* sheet) {
  // Setting the same sheet again must stop here, as the code below would append the sheet to
  // itself and then release it.
  if (!sheet || sheet == m_defSheet) return IM_RTN_NOTHING;
  IMObject* old = m_defSheet;
  m_defSheet = sheet;
  // While a file is read, its COMMON sheet takes the place of the one the
  // reader made for the records before it. A COMMON sheet the file itself
  // held before stays, with all it holds: the walk may still be filling it.
  const bool keepOld = m_loading && m_defSheetRead;
  // Must follow the line above, which needs the old value. While loading, the first sheet the file
  // sets finds false, so the reader's own sheet is merged and dropped; it leaves true, so a second
  // sheet from the file leaves the first one in place. Outside loading keepOld is false and the
  // old sheet is merged.
  m_defSheetRead = m_loading;
  if (!old) return IM_RTN_NOTHING;
  IMObject* self = this;
  auto* to = static_cast<IDbObject*>(sheet);
  auto* from = static_cast<IDbObject*>(old);
  if (!keepOld) {
    // The new sheet needs a sub-list before the old one's children can be appended to it.
    to->DbNeedSL();
    to->DbAppendSL(from);
  }
  // Done before the release below, so that the current sheet never refers to the released one.
  if (static_cast<IMObject*>(self->Msg(MSG_DocFileGetCurSheet, 0)) == old)
    self->Msg(MSG_DocFileSetCurSheet, MpPtr(sheet));
  if (keepOld) return IM_RTN_NOTHING;
  // The id is read from the old sheet, so the index entry goes first, then the list link, and the
  // reference last.
  ForgetId(from->DbId());
  from->DbRemove();
  old->Release();
  return IM_RTN_NOTHING;
}

void* CVelFile::OnExpandCurSheet(IStr* text) {
  if (!text) return RtnBool(false);
  IMObject* self = this;
  auto* cur = static_cast<IDbObject*>(self->Msg(MSG_DocFileGetCurSheet, 0));
  const char16_t* name = cur ? SheetName(cur) : nullptr;
  std::u16string s = text->StrPtr() ? text->StrPtr() : u"";
  const std::u16string with = name ? name : u"Common";
  // The search resumes behind the inserted name, so a sheet itself named "%CurSheet%" cannot loop
  // forever. With sheet "Walls", "A-%CurSheet%-B" matches at 2, the 10 characters of the token are
  // replaced, and the search goes on at 7 in "A-Walls-B".
  for (size_t at = s.find(u"%CurSheet%"); at != std::u16string::npos;
       at = s.find(u"%CurSheet%", at + with.size()))
    s.replace(at, 10, with);
  text->StrSet(s.c_str());
  return RtnBool(true);
}

void* CVelFile::OnFindSymDef(IStr* name) {
  if (!name) return nullptr;
  IMObject* found = nullptr;
  EachChild(m_symdefs, [&](IDbObject* o) {
    // The class is tested first, so only symbol definitions are asked for their "symname" field.
    if (o->DbOType() == kClassSymDef && EqualsI(SymDefName(o), name->StrPtr())) found = o;
    return found != nullptr;
  });
  return found;
}

void* CVelFile::OnDelSymDef(IStr* name) {
  auto* def = static_cast<IDbObject*>(OnFindSymDef(name));
  if (!def) return IM_RTN_NOTHING;
  // The definition leaves the index and the list before the broadcast, so receivers no longer meet
  // it there, but it is released only afterwards because the message carries its pointer.
  ForgetId(def->DbId());
  def->DbRemove();
  static_cast<IDbObject*>(this)->DbSendAll(MSG_DocFileSymDefDeleted, def);
  def->Release();
  return IM_RTN_NOTHING;
}

void* CVelFile::OnMarkUsed() {
  // All flags are cleared before any object is asked to mark; in one mixed pass the clearing could
  // wipe a mark already made.
  EachChild(m_symdefs, [&](IDbObject* o) {
    if (o->DbOType() == kClassSymDef && !o->DbIsErased()) o->DbSetUsedFlag(false);
    return false;
  });
  IDbObject* self = this;
  IDbObject* end = self->DbSLEnd();
  for (IDbObject* o = self->DbFirstSL(); o && o != end; o = o->DbNext())
    if (!o->DbIsErased()) o->Msg(MSG_DocFileMarkUsed, 0);
  return IM_RTN_NOTHING;
}

// With a receiver every hit is reported to it and the result is null, so null then does not mean
// that nothing was found. Without one the walk ends at the first hit.
void* CVelFile::OnFindTagged(const MSGS_DocFileFindTagged* r, bool toolbar) {
  if (!r || !r->tag) return nullptr;
  IDbObject* self = this;
  IDbObject* end = self->DbSLEnd();
  for (IDbObject* o = self->DbFirstSL(); o && o != end; o = o->DbNext()) {
    if (o->DbIsErased()) continue;
    const bool hit = toolbar ? o->DbFindToolbar(const_cast<char16_t*>(r->tag)) != nullptr
                             : o->DbFindTag(const_cast<char16_t*>(r->tag), const_cast<char16_t*>(r->value),
                                            nullptr) != nullptr;
    if (!hit) continue;
    // The object walked is returned, not whatever its own search found.
    if (!r->receiver) return o;
    r->receiver->Msg(MSG_DocFileFindTaggedItem, MpPtr(o));
  }
  return nullptr;
}

void* CVelFile::OnDeselectAll() {
  MRef<IDbEnumObj> e(static_cast<IDbObject*>(this)->DbGetEnum());
  if (!e) return IM_RTN_NOTHING;
  // Nested objects have to be switched on before the first step, or the walk would not be set up
  // to reach them. The holder releases the enumerator at return.
  e->DbEnumNested();
  while (IDbObject* o = e->DbEnumNext())
    if (!o->DbIsErased()) o->DbSetSelected(false);
  return IM_RTN_NOTHING;
}

void* CVelFile::OnImportEntity(const MSGS_DocFileImportEntity* r) {
  if (!r || !r->object) return nullptr;
  // An entity copied under a list stays its source's: the copy is made under
  // an entity of this document (the parent given, else the insertion list),
  // so that it and everything nested in it belong here before their ids and
  // styles are mapped.
  IMObject* parent =
      r->parent && AsEntity(r->parent)->EntIsEntity() ? r->parent : static_cast<IMObject*>(OnGetInsertList());
  MSGS_EntCopy c{0, AsEntity(parent)};
  auto* copy = static_cast<IMObject*>(r->object->Msg(MSG_EntCopy, MpPtr(&c)));
  if (!copy) return nullptr;
  // Only entities get their ids merged; the source document goes along so that the copy can tell
  // whose ids it carries.
  if (AsEntity(copy)->EntIsEntity()) {
    IMObject* source = static_cast<IMObject*>(r->object->Msg(MSG_EntGetDoc, 0));
    copy->Msg(MSG_EntMergeIds, MpPtr(source));
  }
  // The final place depends on the copy's class, also when a parent was given: definitions join
  // the symbol definitions, everything else the insertion list.
  IMObject* target = static_cast<IDbObject*>(copy)->DbOType() == kClassSymDef
                         ? static_cast<IMObject*>(m_symdefs)
                         : static_cast<IMObject*>(OnGetInsertList());
  if (target != static_cast<IMObject*>(m_entities)) {
    // Unlinked from the parent it was copied under before it joins its target list.
    static_cast<IDbObject*>(copy)->DbRemove();
    static_cast<IDbObject*>(target)->DbAppend(copy);
  }
  return copy;
}

// The document's own keywords open its dialogs; any other text is script
// that a drawing may carry, run only once the user allowed it.
void* CVelFile::OnScriptRunText(const char16_t* text) {
  // Empty text, or text that starts with a carriage return, counts as done without asking the
  // user.
  if (!text || !*text || *text == u'\r') return RtnBool(true);
  const std::u16string t = text;
  if (t == u"DOCPROP;") {
    Msg(MSG_DocFilePropsDlg, 0);
    return RtnBool(true);
  }
  // These keywords have no dialog here; answering true keeps them from reaching the script manager
  // as script. The match is exact, including case and semicolon.
  if (t == u"INSTPROP;" || t == u"SESSIONPROP;" || t == u"VIEWPROP;") return RtnBool(true);
  // Any answer but TRUST_ALLOWED runs nothing now, yet the message still returns true. Consent
  // given later arrives as MSG_TrustAllowed.
  if (TrustGateCheck(TRUST_RUN_SCRIPT, this, text, this, nullptr) == TRUST_ALLOWED)
    if (IMObject* sm = pgp[hScriptMgr]) sm->Msg(MSG_ScriptRunText, MpPtr(text));
  return RtnBool(true);
}

void* CVelFile::OnTrustAllowed(const TRUSTREQ* r) {
  // Exactly one target is accepted, the script text itself. It goes straight to the script
  // manager, because OnScriptRunText would ask the gate again.
  if (!r || r->kind != TRUST_RUN_SCRIPT || r->count != 1 || !r->targets) return IM_RTN_NOTHING;
  if (IMObject* sm = pgp[hScriptMgr]) sm->Msg(MSG_ScriptRunText, MpPtr(r->targets[0]));
  return IM_RTN_NOTHING;
}

// A drop marks the document modified and makes an object of the dropped
// image, file, address or text at the cursor.
void* CVelFile::OnDrop(const MSGS_WinDrop* r) {
  if (!r || !r->data) return RtnBool(false);
  // Set before the object is made, so the document counts as modified even when nothing could be
  // made of the drop. A drop without data leaves the flag alone.
  m_modified = true;
  return RtnBool(DropOnDocument(Doc(), r->data));
}

}  // namespace veldb
