#include "views/VelSheet.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <typeinfo>
#include <vector>

#include "entities/VelEntity.h"
#include "entities/VelHelpersImpl.h"
#include "file/FileFormat.h"
#include "tarne/PickIndex.h"
#include "views/DocMsgs.h"

namespace veldb {

CVelSheet::CVelSheet(IDocFile* doc, IEntity* parent, uint32_t flags)
    : CDbEntity(doc, parent), m_flags(flags) {}

// A sheet released with its drawing still open (the sheets page deletes
// sheets so, and a mark drops an undone sheet so) leaves no dangling entry
// in the drawing's index.
CVelSheet::~CVelSheet() {
  if (m_nId != 0 && m_pDoc)
    if (IMObject* doc = DocObj(); doc && doc->Msg(MSG_IdxGet, MpU32(m_nId)) == static_cast<IMObject*>(this)) {
      MSGS_IdxSet r{m_nId, nullptr};
      doc->Msg(MSG_IdxReplace, MpPtr(&r));
    }
  if (m_pName) m_pName->Release();
}

IEntity* MakeVelSheet(IDocFile* doc, IEntity* parent) { return (new CVelSheet(doc, parent))->Ent(); }

IEntity* MakeVelCommonSheet(IDocFile* doc, IEntity* parent) {
  auto* s = new CVelSheet(doc, parent, kSheetVisible | kSheetCommon);
  s->Msg(MSG_EntSheetSetName, MpPtr(u"COMMON"));
  return s->Ent();
}

void* CVelSheet::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbAskIsSheet:
      return RtnBool(true);
    case MSG_DbAskSheetVis:
      return RtnBit(kSheetVisible);
    case MSG_EntIsVisible:  // as an object of its list; what it shows is its own flags' matter
      return RtnBool(!Msg(MSG_DbIsErased, 0) && Msg(MSG_DbIsVisible, 0));
    case MSG_DbAskSheetPrint:
    case MSG_EntSheetIsPrintable:
      return RtnBool(!(m_flags & kSheetNoPrint));
    case MSG_DbAskSheetLocked:
    case MSG_EntSheetIsLocked:
      return RtnBit(kSheetLocked);
    case MSG_EntSheetIsCommon:
      return RtnBit(kSheetCommon);
    case MSG_EntSheetIsOverlay:
      return RtnBit(kSheetOverlay);
    case MSG_EntSheetIsHidden:
      return RtnBool(!(m_flags & kSheetVisible));
    case MSG_EntSheetIsProtected:
      return RtnBit(kSheetProtected);
    case MSG_EntSheetSetOverlay:
      return SetBit(kSheetOverlay, mp != 0);
    case MSG_EntSheetSetPrintable:
      return SetBit(kSheetNoPrint, mp == 0);
    case MSG_EntSheetSetHidden:
      return SetBit(kSheetVisible, mp == 0);
    case MSG_EntSheetSetLocked:
      return SetBit(kSheetLocked, mp != 0);
    case MSG_EntSheetSetProtected:
      return SetBit(kSheetProtected, mp != 0);
    case MSG_EntSheetGetName:
      return const_cast<char16_t*>(NameText());
    case MSG_EntSheetSetName:
      SetName(MPARMPTR(const char16_t*));
      return nullptr;
    case MSG_DbOType:
      return RtnU32(kOType);
    case MSG_EntRecType:
      return RtnU32(kRecType);
    case MSG_DbDropRcv:
      return OnDropRcvOk(MPARMPTR(IMObject*));
    case MSG_EntChgDrawsObj:
      return OnEntChgDrawsThis(MPARMPTR(IEntity**));
    case MSG_EntHitTest:
      return OnHitTest(MPARMPTR(const MSGS_EntHitTest*));
    case MSG_EntDblClick:
    case MSG_EntDfltRightClick:
      return OnClick(idMsg, MPARMPTR(MOUSEPKT*));
    case MSG_EntLeftClick:
      return RtnBool(OnLeftClick(MPARMPTR(MOUSEPKT*)) != nullptr);
    case MSG_EntDraw:
    case MSG_EntDraw + 1:
    case MSG_EntDraw + 2:
    case MSG_EntDraw + 3:
      return OnGeometry(idMsg, MPARMPTR(IGeoProc*));
    case MSG_EntDataChanged:
      m_ext.valid = 0;
      break;
    case MSG_EntGetCachedGeo:
      return m_ext.valid ? &m_ext : nullptr;
    case MSG_EntClassLabel:
      return const_cast<char16_t*>(u"Sheet");
    case MSG_EntListText:
      return OnListText(MPARMPTR(IStr*));
    case MSG_EntCopy:
      return OnCopy(MPARMPTR(const MSGS_EntCopy*));
    case MSG_EntTransform:
      return OnTransform(MPARMPTR(TMATD*));
    case MSG_DocFileReadBody:
      return OnReadRecord(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileBodySize:
      return RtnInt(BodySize(static_cast<uint32_t>(mp)));
    case MSG_EntFrameSize:
      return RtnU32(EntityFrameSize(static_cast<uint32_t>(mp), false));
    case MSG_DocFileWriteBody:
      return OnWriteRecord(MPARMPTR(const MSGS_DocFileWriteBody*));
    case MSG_MDMEnumData:
      return OnEnumData(MPARMPTR(const MSGS_MDMEnumData*));
    case MSG_DbMLNotifyErased:
      return OnNotifyErased(true);
    case MSG_DbMLNotifyUnerased:
      return OnNotifyErased(false);
  }
  MSGFWDBASE(CDbEntity);
}

// Erased by an undo, the sheet leaves the drawing's index, and the drawing's
// current sheet, which names it by id, goes back to the one current before
// it (or to the default sheet); a redo brings both back.
void* CVelSheet::OnNotifyErased(bool erased) {
  if (!m_pDoc || m_nId == 0) return RtnBool(false);
  IMObject* doc = DocObj();
  MSGS_IdxSet r{m_nId, erased ? nullptr : static_cast<IMObject*>(this)};
  if (!erased) {
    doc->Msg(MSG_IdxSet, MpPtr(&r));
    if (m_currentWhenErased) doc->Msg(MSG_DocFileSetCurSheet, MpPtr(this));
    m_currentWhenErased = false;
    return RtnBool(true);
  }
  m_currentWhenErased = doc->Msg(MSG_DocFileGetCurSheet, 0) == static_cast<IMObject*>(this);
  if (doc->Msg(MSG_IdxGet, MpU32(m_nId)) == static_cast<IMObject*>(this)) doc->Msg(MSG_IdxSet, MpPtr(&r));
  if (!m_currentWhenErased) return RtnBool(true);
  auto* prior =
      m_priorCurrent ? static_cast<IMObject*>(doc->Msg(MSG_IdxGet, MpU32(m_priorCurrent))) : nullptr;
  if (prior && (AsU32(prior->Msg(MSG_DbOType, 0)) != kOType || AsBool(prior->Msg(MSG_DbIsErased, 0))))
    prior = nullptr;
  doc->Msg(MSG_DocFileSetCurSheet, MpPtr(prior));
  // No sheet to go back to: the drawing's default sheet becomes current.
  if (!prior) doc->Msg(MSG_DocFileGetInsertList, 0);
  return RtnBool(true);
}

void* CVelSheet::OnEnumData(const MSGS_MDMEnumData* r) {
  if (!r || !r->svc) return IM_RTN_NOTHING;
  MDPARM p{r->ctx, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0};
  EnumDataStart(&p, r->svc, u"sheet");
  MDPARM name{r->ctx, u"name", &m_pName, ENTDATA_STG, nullptr, nullptr, nullptr, 0};
  r->svc->MDMReportField(&name);
  MDPARM flags{r->ctx, u"flags", &m_flags, ENTDATA_UINT, nullptr, nullptr, nullptr, 0};
  r->svc->MDMReportField(&flags);
  return EnumDataEnd(&p, r->svc);
}

void* CVelSheet::SetBit(uint32_t bit, bool on) {
  m_flags = on ? (m_flags | bit) : (m_flags & ~bit);
  return nullptr;
}

void* CVelSheet::OnGeometry(MSGID id, IGeoProc* gp) {
  if (!gp) return nullptr;
  // Being measured, the sheet measures its children afresh unless its box
  // was measured since the last change of any entity: a drawing keeps the
  // box it had, which misses what was added or moved since.
  const bool measured = gp->GPIsExtents();
  if (measured && !(m_ext.valid && m_extCounted && m_extChanges == EntChangeCount())) m_ext.valid = 0;
  if (Msg(MSG_DbIsExtInvalid, 0) || !m_ext.valid) {
    MRef<IGeoProc> ext(MakeGExtents());
    if (ext) {
      EnumSublistGeo(ext.get());
      if (const auto* box = static_cast<const GEXT3*>(ext->Msg(MSG_GPGetExt, 0))) m_ext = *box;
    }
    Msg(MSG_DbSetExtInvalid, MpBool(false));
    // Read after the measure: what the children did while measured is in.
    m_extChanges = EntChangeCount();
    m_extCounted = ext && ChildrenCounted();
  }
  // That box is the union of what the children just sent a measure that
  // places nothing: such a measure takes it whole instead of a second walk.
  if (measured && id == MSG_EntDraw && m_ext.valid && AsBool(gp->Msg(MSG_GPTakeWorldBox, MpPtr(&m_ext))))
    return nullptr;
  if (m_ext.valid && gp->GPIsOutside(&m_ext)) return nullptr;
  // An erased or selected sheet draws its children in its own highlight.
  const bool lock = Msg(MSG_DbIsErased, 0) || Msg(MSG_DbIsSelected, 0);
  if (lock) gp->Msg(MSG_GPLockColors, 0);
  if (id == MSG_EntDraw) {
    m_cull.Draw(this, gp);
  } else {
    IDbObject* end = DbSLEnd();
    for (IDbObject* o = DbFirstSL(); o && o != end; o = o->DbNextMain()) {
      if (o->DbIsErased()) continue;
      o->Msg(id, MpPtr(gp));
    }
  }
  if (lock) gp->Msg(MSG_GPUnlockColors, 0);
  return nullptr;
}

// Whether the entity base counts every change of every child: only then
// does an unchanged count say that the children's box is unchanged. The
// classes found so are kept, so that a million children cost one look each.
bool CVelSheet::ChildrenCounted() {
  const std::type_info* known[8] = {};
  size_t nKnown = 0;
  IDbObject* end = DbSLEnd();
  for (IDbObject* o = DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    const std::type_info* t = &typeid(*o);
    if (std::find(known, known + nKnown, t) != known + nKnown) continue;
    if (!dynamic_cast<CDbEntity*>(o)) return false;
    if (nKnown < std::size(known)) known[nKnown++] = t;
  }
  return true;
}

void* CVelSheet::OnHitTest(const MSGS_EntHitTest* r) {
  auto* hit = static_cast<IMObject*>(OnEntHitTestSL(r));
  m_hitId = hit ? AsU32(hit->Msg(MSG_EntGetId, 0)) : 0;
  return hit ? static_cast<IMObject*>(this) : nullptr;
}

void* CVelSheet::OnClick(MSGID id, MOUSEPKT* pkt) {
  if (Msg(MSG_EntIsReadOnly, 0)) return nullptr;
  if (m_hitId != 0) {
    if (auto* child = static_cast<IMObject*>(DocObj() ? DocObj()->Msg(MSG_IdxGet, MpU32(m_hitId)) : nullptr))
      if (child->Msg(id, MpPtr(pkt))) return RtnBool(true);
  }
  return id == MSG_EntDblClick ? OnDblClick(pkt) : OnDfltRightClick(pkt);
}

void* CVelSheet::OnCopy(const MSGS_EntCopy* r) {
  IEntity* parent = r && r->parent ? r->parent : AsEntity(m_pParent);
  auto* copy = new CVelSheet(m_pDoc, parent);
  MSGS_EntCopySL into{Ent(), 1, 1};
  copy->Msg(MSG_EntCopySL, MpPtr(&into));  // attribute values and children
  copy->m_hitId = m_hitId;
  return static_cast<IMObject*>(copy);
}

void* CVelSheet::OnTransform(TMATD* tm) {
  TFormSublistEnts(tm);
  m_ext.valid = 0;
  return nullptr;
}

void* CVelSheet::OnListText(IStr* str) {
  CDbEntity::Msg(MSG_EntListText, MpPtr(str));
  ListSublistEnts(str);
  return nullptr;
}

namespace {

IRecordIds& VelSheetPlainIds() {
  static IRecordIds ids;
  return ids;
}

// Files below version 40 name the layer and line style by number and keep
// their colours in the legacy form: the document's answers map them.
IRecordIds& SheetIdsOf(const VelRecCtx* ctx) { return ctx && ctx->ids ? *ctx->ids : VelSheetPlainIds(); }

}  // namespace

// The reader hands every record its reading context after the record.
void* CVelSheet::OnReadRecord(const MSGS_DocFileReadBody* r) {
  if (!r || !r->cursor || r->size == 0) return RtnBool(false);
  const auto* ctx = reinterpret_cast<const MSGS_VelReadBody*>(r)->ctx;
  const bool idsKept = !ctx || ctx->idsKept != 0;
  const auto version = static_cast<uint32_t>(r->version);
  CBDScan rec(r->cursor, r->size);
  EntHeader h;
  if (!ReadEntHeader(rec, version, false, idsKept, SheetIdsOf(ctx), &h)) return RtnBool(false);
  IMObject* doc = DocObj();
  if (h.objectId && idsKept) {
    m_nId = h.objectId;
    MSGS_IdxSet add{m_nId, static_cast<IMObject*>(this)};
    if (doc) doc->Msg(MSG_IdxAdd, MpPtr(&add));
  } else if (doc) {
    doc->Msg(MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(this)));
  }
  if (doc) doc->Msg(MSG_DocFileRaiseIdCounter, MpU32(m_nId));
  m_props = {h.penWidth, h.colour, h.lineStyle, h.layer, h.flags};
  m_header = std::move(h);
  return RtnBool(ReadBody(rec, version));
}

void* CVelSheet::OnWriteRecord(const MSGS_DocFileWriteBody* r) {
  if (!r || !r->cursor) return nullptr;
  const auto version = static_cast<uint32_t>(r->version);
  // The writer hands every record its writing context after the record.
  const auto* ctx = reinterpret_cast<const MSGS_VelWriteBody*>(r)->ctx;
  IMObject* doc = DocObj();
  const bool current =
      doc && static_cast<IMObject*>(doc->Msg(MSG_DocFileGetCurSheet, 0)) == static_cast<IMObject*>(this);
  EntHeader h = m_header;
  h.type = kRecType;
  h.penWidth = m_props.weight;
  h.colour = m_props.color;
  h.lineStyle = m_props.lstyle;
  h.layer = m_props.layer;
  h.flags = m_props.flags;
  h.objectId = m_nId;
  std::vector<uint8_t> out;
  RecWriter w(&out);
  const uint32_t length = EntityFrameSize(version, false) + static_cast<uint32_t>(BodySize(version));
  WriteEntHeader(w, version, false, h, SheetIdsOf(ctx), length);
  WriteBody(w, version, current);
  std::memcpy(r->cursor, out.data(), out.size());
  return r->cursor + out.size();
}

int32_t CVelSheet::BodySize(uint32_t version) const {
  if (version < kVersionWide && (m_flags & kSheetOverlay)) return -1;
  return static_cast<int32_t>(4 + RecStrSize(version, NameText()));
}

void CVelSheet::WriteBody(RecWriter& w, uint32_t version, bool isCurrent) const {
  w.Put32(isCurrent ? (m_flags | kSheetCurrent) : (m_flags & ~kSheetCurrent));
  WriteRecStr(w, version, NameText());
}

bool CVelSheet::ReadBody(CBDScan& body, uint32_t version) {
  const uint32_t flags = body.Read32();
  std::u16string name;
  if (body.Failed() || !ReadRecStr(body, version, &name)) return false;
  m_flags = flags;
  SetName(name.c_str());
  if ((m_flags & kSheetCommon) && DocObj())
    DocObj()->Msg(MSG_DocFileSetDefSheet, MpPtr(static_cast<IMObject*>(this)));
  return true;
}

}  // namespace veldb
