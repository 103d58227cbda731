#include "entities/VelSymbol.h"

#include "entities/VelBodyImpl.h"
#include "file/FileFormat.h"
#include "tarnc/GMatrix.h"
#include "tarnc/TMStack.h"
#include "tarne/GetInfo.h"

namespace veldb {

namespace {

constexpr uint32_t kMenuGroup = 104;
constexpr uint32_t kMenuSymRef = 117;
// An old reference keeps its 8-bit name in a field of this size at 24.
constexpr uint32_t kOldNameAt = 24;
constexpr uint32_t kOldNameField = 36;

bool IsShownMarked(IDbObject* o) { return o->DbIsErased() || o->DbIsSelected(); }

// The chain of definitions whose members are being drawn. Entities are
// drawn on the user-interface thread only.
struct DrawChain {
  const void* defs[kMaxSymbolNesting] = {};
  int32_t depth = 0;
};
DrawChain& Chain() {
  static DrawChain chain;
  return chain;
}

// The copy's record of the base: {replace, the new object}.
struct CopyBase {
  uint32_t replace;
  IMObject* copy;
};

template <class T>
T* NewCopy(IDocFile* doc, const MSGS_EntCopy* r, IMObject* ownParent) {
  IMObject* parent = r && r->parent ? static_cast<IMObject*>(r->parent) : ownParent;
  return new (std::nothrow) T(doc, AsEntity(parent));
}

// The members that are drawn: erased ones and list markers passed over.
template <class F>
void ForLiveMembers(IDbObject* parent, F&& f) {
  IDbObject* end = parent->DbSLEnd();
  for (IDbObject* o = parent->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    if (o->DbIsErased() || o->DbOType() < DBOT_LISTED) continue;
    f(o);
  }
}

void CopyMembers(IMObject* from, IMObject* to) {
  MSGS_EntCopySL sl{AsEntity(from), 1, 1};
  to->Msg(MSG_EntCopySL, MpPtr(&sl));
}

}  // namespace

// ---------------------------------------------------------------------------
// Bodies

bool ReadSymDefBody(CBDScan& rec, uint32_t version, SymDefBody* out) {
  SymDefBody b;
  if (version < kVersionOlder) {
    rec.Skip(28);
  } else {
    b.value = rec.Read32();
    b.origin.x = rec.ReadDouble();
    b.origin.y = rec.ReadDouble();
    b.origin.z = rec.ReadDouble();
  }
  if (rec.Failed() || !ReadRecStr(rec, version, &b.name)) return false;
  *out = std::move(b);
  return true;
}

void WriteSymDefBody(RecWriter& w, uint32_t version, const SymDefBody& b) {
  w.Put32(b.value);
  w.PutDouble(b.origin.x);
  w.PutDouble(b.origin.y);
  w.PutDouble(b.origin.z);
  WriteRecStr(w, version, b.name);
}

uint32_t SymDefBodySize(uint32_t version, const SymDefBody& b) {
  return 28 + static_cast<uint32_t>(RecStrSize(version, b.name));
}

bool ReadSymRefBody(CBDScan& rec, uint32_t version, SymRefBody* out) {
  SymRefBody b;
  TMIdentity(&b.tmat);
  const bool old = version < kVersionOlder;
  if (old) {
    rec.Skip(kOldNameAt);
    const uint8_t* field = rec.Take(kOldNameField);
    if (!field) return false;
    for (uint32_t i = 0; i < kOldNameField && field[i]; ++i)
      b.name.push_back(static_cast<char16_t>(field[i]));
  } else if (version >= kVersionWide) {
    rec.Read8();
    b.factory = rec.Read8() != 0 ? 1 : 0;
    rec.Read16();
  } else {
    rec.Read32();
  }
  // Three columns of four rows; the fourth column is 0, 0, 0, 1.
  if (!rec.Need(12 * (old ? 4 : 8))) return false;
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 4; ++row) b.tmat.m[row][col] = old ? rec.ReadFloat() : rec.ReadDouble();
  b.tmat.m[0][3] = b.tmat.m[1][3] = b.tmat.m[2][3] = 0;
  b.tmat.m[3][3] = 1;
  if (!old && !ReadRecStr(rec, version, &b.name)) return false;
  if (rec.Failed()) return false;
  *out = std::move(b);
  return true;
}

void WriteSymRefBody(RecWriter& w, uint32_t version, const SymRefBody& b) {
  if (version >= kVersionWide) {
    w.Put8(0);
    w.Put8(b.factory ? 1 : 0);
    w.Put16(0);
  } else {
    w.Put32(0);
  }
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 4; ++row) w.PutDouble(b.tmat.m[row][col]);
  WriteRecStr(w, version, b.name);
}

uint32_t SymRefBodySize(uint32_t version, const SymRefBody& b) {
  return 100 + static_cast<uint32_t>(RecStrSize(version, b.name));
}

// ---------------------------------------------------------------------------
// The chain of definitions being drawn

SymDrawMark::SymDrawMark(const void* def) {
  DrawChain& c = Chain();
  if (!def || c.depth >= kMaxSymbolNesting) return;
  for (int32_t i = 0; i < c.depth; ++i)
    if (c.defs[i] == def) return;
  c.defs[c.depth++] = def;
  m_entered = true;
}

SymDrawMark::~SymDrawMark() {
  if (m_entered) --Chain().depth;
}

int32_t SymDrawMark::Depth() { return Chain().depth; }

// ---------------------------------------------------------------------------
// Group

CVelGroup::CVelGroup(IDocFile* doc, IEntity* parent) : CDbEntity(doc, parent) {}

void* CVelGroup::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(kClassBase + kTypeGroup);
    case MSG_DbDropRcv:
      return OnDropRcvSWO(MPARMPTR(IMObject*));
    case MSG_EntChgDrawsObj:
      return OnEntChgDrawsThis(MPARMPTR(IEntity**));
    case MSG_EntHitTest:
      return OnHitTest(MPARMPTR(const MSGS_EntHitTest*));
    case MSG_EntDataChanged:
      m_ext.valid = 0;
      break;
    case MSG_EntLeftClick:
      return RtnBool(CDbEntity::Msg(idMsg, mp) != nullptr);
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetCachedGeo:
      return OnGetExtCache();
    case MSG_EntListText:
      Msg(MSG_EntListCommon, mp);
      ListSublistEnts(MPARMPTR(IStr*));
      return nullptr;
    case MSG_EntCopy:
      return OnCopy(MPARMPTR(const MSGS_EntCopy*));
    case MSG_EntTransform:
      return OnTransform(MPARMPTR(TMATD*));
    case MSG_EntGetMenuNum:
      return RtnU32(kMenuGroup);
    case MSG_EntRecType:
      return RtnU32(kTypeGroup);
    case MSG_EntSnapToGrid:
      ForLiveMembers(this, [mp](IDbObject* o) { o->Msg(MSG_EntSnapToGrid, mp); });
      Msg(MSG_EntDataChanged, 0);
      return nullptr;
    case MSG_DocFileReadBody:
      return OnReadBody(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileWriteBody:
      return OnWriteBody(MPARMPTR(const MSGS_DocFileWriteBody*));
    case MSG_DocFileBodySize:
      return RtnU32(0);
  }
  return CDbEntity::Msg(idMsg, mp);
}

void* CVelGroup::OnDraw(IGeoProc* gp) {
  if (!gp) return nullptr;
  const bool lock = IsShownMarked(this);
  if (lock) {
    if (!Msg(MSG_EntSetupGeoProc, MpPtr(gp))) return nullptr;
    gp->Msg(MSG_GPLockColors, 0);
  }
  EnumSublistGeo(gp);
  if (lock) gp->Msg(MSG_GPUnlockColors, 0);
  gp->Msg(MSG_GPSetHitObjIfHit, MpPtr(static_cast<IMObject*>(this)));
  return nullptr;
}

void* CVelGroup::OnGetExtCache() {
  RefreshExtents(this, &m_ext, [this](IGeoProc* ext) { EnumSublistGeo(ext); });
  return m_ext.valid ? &m_ext : nullptr;
}

void* CVelGroup::OnHitTest(const MSGS_EntHitTest* r) {
  m_idHit = 0;
  auto* hit = static_cast<IMObject*>(Msg(MSG_EntHitTestSL, MpPtr(r)));
  if (!hit || (r && hit == static_cast<IMObject*>(r->reserved))) return nullptr;
  m_idHit = static_cast<IDbObject*>(hit)->DbId();
  return static_cast<IMObject*>(this);
}

void* CVelGroup::OnCopy(const MSGS_EntCopy* r) {
  auto* c = NewCopy<CVelGroup>(m_pDoc, r, m_pParent);
  if (!c) return nullptr;
  c->m_props = m_props;
  CopyBase base{r ? r->eraseSource : 0u, c};
  Msg(MSG_EntCopyInto, MpPtr(&base));
  CopyMembers(this, c);
  c->m_idHit = m_idHit;
  return static_cast<IMObject*>(c);
}

void* CVelGroup::OnTransform(TMATD* tm) {
  TFormSublistEnts(tm);
  m_ext.valid = 0;
  return nullptr;
}

void* CVelGroup::OnReadBody(const MSGS_DocFileReadBody* r) {
  CBDScan rec = RecordScan(r);
  return RtnBool(r && ReadFront(rec, static_cast<uint32_t>(r->version), &m_props, nullptr));
}

void* CVelGroup::OnWriteBody(const MSGS_DocFileWriteBody* r) {
  return WriteRecord(r, kTypeGroup, m_nId, m_props, nullptr, 0, [](RecWriter&) {});
}

// ---------------------------------------------------------------------------
// Symbol definition

CVelSymDef::CVelSymDef(IDocFile* doc, IEntity* parent) : CDbEntity(doc, parent) {}

void* CVelSymDef::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(kClassBase + kTypeSymDef);
    case MSG_DbDropRcv:
      return OnDropRcvOk(MPARMPTR(IMObject*));
    case MSG_DbIdText:
      return const_cast<char16_t*>(m_body.name.c_str());
    case MSG_EntChgDrawsObj:
      return OnEntChgDrawsAll(MPARMPTR(IEntity**));
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntDataChanged:
      m_ext.valid = 0;
      break;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetCachedGeo:
      return m_ext.valid ? &m_ext : nullptr;
    case MSG_EntCopy:
      return OnCopy(MPARMPTR(const MSGS_EntCopy*));
    case MSG_EntTransform:
      return OnTransform(MPARMPTR(TMATD*));
    case MSG_EntGetMenuNum:
      return RtnU32(kMenuGroup);
    case MSG_EntRecType:
      return RtnU32(kTypeSymDef);
    case MSG_EntGetInfo:
      return OnGetInfo(MPARMPTR(const MSGS_EntGetInfo*));
    case MSG_DocFileReadBody:
      return OnReadBody(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileWriteBody:
      return OnWriteBody(MPARMPTR(const MSGS_DocFileWriteBody*));
    case MSG_DocFileBodySize:
      return RtnU32(SymDefBodySize(static_cast<uint32_t>(mp), m_body));
  }
  return CDbEntity::Msg(idMsg, mp);
}

void* CVelSymDef::OnDraw(IGeoProc* gp) {
  if ((!gp || !gp->GPIsExtents()) && NeedsExtents(this, m_ext))
    RefreshExtents(this, &m_ext, [this](IGeoProc* ext) { OnDraw(ext); });
  if (!gp || (m_ext.valid && gp->GPIsOutside(&m_ext))) return nullptr;
  SymDrawMark mark(this);
  if (!mark.Entered()) return nullptr;
  EnumSublistGeo(gp);
  gp->Msg(MSG_GPSetHitObjIfHit, MpPtr(static_cast<IMObject*>(this)));
  return nullptr;
}

void* CVelSymDef::OnGetInfo(const MSGS_EntGetInfo* r) {
  if (r && r->code == EGI_ORG_PT && r->output) {
    *static_cast<GPOINT3D*>(r->output) = m_body.origin;
    return RtnBool(true);
  }
  return CDbEntity::Msg(MSG_EntGetInfo, MpPtr(r));
}

void* CVelSymDef::OnCopy(const MSGS_EntCopy* r) {
  auto* c = NewCopy<CVelSymDef>(m_pDoc, r, m_pParent);
  if (!c) return nullptr;
  c->m_props = m_props;
  CopyBase base{r ? r->eraseSource : 0u, c};
  Msg(MSG_EntCopyInto, MpPtr(&base));
  CopyMembers(this, c);
  c->m_body = m_body;
  c->m_ext = m_ext;
  return static_cast<IMObject*>(c);
}

void* CVelSymDef::OnTransform(TMATD* tm) {
  TFormSublistEnts(tm);
  m_ext.valid = 0;
  return nullptr;
}

void* CVelSymDef::OnReadBody(const MSGS_DocFileReadBody* r) {
  CBDScan rec = RecordScan(r);
  const auto v = r ? static_cast<uint32_t>(r->version) : 0u;
  return RtnBool(r && ReadFront(rec, v, &m_props, nullptr) && ReadSymDefBody(rec, v, &m_body));
}

void* CVelSymDef::OnWriteBody(const MSGS_DocFileWriteBody* r) {
  const auto v = r ? static_cast<uint32_t>(r->version) : 0u;
  return WriteRecord(r, kTypeSymDef, m_nId, m_props, nullptr, SymDefBodySize(v, m_body),
                     [&](RecWriter& w) { WriteSymDefBody(w, v, m_body); });
}

// ---------------------------------------------------------------------------
// Symbol reference

CVelSymRef::CVelSymRef(IDocFile* doc, IEntity* parent) : CDbEntity(doc, parent) {
  TMIdentity(&m_body.tmat);
  Msg(MSG_EntInitAttr, 0);
}

void* CVelSymRef::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(kClassBase + kTypeSymRef);
    case MSG_DbIdText:
      return const_cast<char16_t*>(m_body.name.c_str());
    case MSG_EntCanDropRcv:
      return RtnBool(true);
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntDataChanged:
      return OnDataChanged(MPARMPTR(void*));
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetCachedGeo:
      return m_ext.valid ? &m_ext : nullptr;
    case MSG_EntCopy:
      return OnCopy(MPARMPTR(const MSGS_EntCopy*));
    case MSG_EntTransform:
      return OnTransform(MPARMPTR(const TMATD*));
    case MSG_EntSetReadOnly:
      m_body.factory = mp ? 1 : 0;
      return nullptr;
    case MSG_EntIsReadOnly:
      return RtnBool(m_body.factory != 0);
    case MSG_EntGetMenuNum:
      return RtnU32(kMenuSymRef);
    case MSG_EntRecType:
      return RtnU32(kTypeSymRef);
    case MSG_EntGetFillAttr:
    case MSG_FSGetFillAttr:
      return &m_fill;
    case MSG_FSSetFillAttr:
      if (const auto* f = MPARMPTR(const GFILLREC*)) m_fill = *f;
      return nullptr;
    case MSG_EntGetInfo:
      return OnGetInfo(MPARMPTR(const MSGS_EntGetInfo*));
    case MSG_EntGetKeyPt:
      return OnGetPoint(MPARMPTR(const MSGS_EntGetPt*));
    case MSG_DocFileSymDefDeleted:
      m_pDef = nullptr;
      return nullptr;
    case MSG_DocFileMarkUsed:
      return OnMarkUsed();
    case MSG_DocFileReadBody:
      return OnReadBody(MPARMPTR(const MSGS_DocFileReadBody*));
    case MSG_DocFileWriteBody:
      return OnWriteBody(MPARMPTR(const MSGS_DocFileWriteBody*));
    case MSG_DocFileBodySize:
      return RtnU32(SymRefBodySize(static_cast<uint32_t>(mp), m_body));
  }
  return CDbEntity::Msg(idMsg, mp);
}

IMObject* CVelSymRef::FindDef() {
  if (!m_pDef && m_pDoc)
    m_pDef = static_cast<IMObject*>(DocObj()->Msg(MSG_DocFileFindSymDef, MpPtr(m_body.name.c_str())));
  return m_pDef;
}

void* CVelSymRef::OnDraw(IGeoProc* gp) {
  if (!gp || SOWinDraw(gp)) return nullptr;
  if (!DbIsExtInvalid() && m_ext.valid && gp->GPIsOutside(&m_ext)) return nullptr;
  IMObject* def = FindDef();
  if (!def) return nullptr;
  const bool lock = IsShownMarked(this);
  if (lock) {
    if (!Msg(MSG_EntSetupGeoProc, MpPtr(gp))) return nullptr;
    gp->Msg(MSG_GPLockColors, 0);
  }
  // The definition's base point lands on the insertion point.
  ITMStack* tms = gp->GPGetTMStack();
  GPOINT3D origin{};
  MSGS_EntGetInfo q{EGI_ORG_PT, nullptr, &origin};
  def->Msg(MSG_EntGetInfo, MpPtr(&q));
  GPOINT3D back{-origin.x, -origin.y, -origin.z};
  if (tms) {
    tms->Msg(MSG_TMSPushMult, MpPtr(&m_body.tmat));
    tms->Msg(MSG_TMSPreTranslate, MpPtr(&back));
    gp->Msg(MSG_GPTMChanged, 0);
  }
  if (m_nNest == 0 && NeedsExtents(this, m_ext)) {
    ++m_nNest;
    RefreshExtents(this, &m_ext, [this](IGeoProc* ext) { OnDraw(ext); });
    --m_nNest;
  }
  {
    SymDrawMark mark(def);
    if (mark.Entered())
      ForLiveMembers(static_cast<IDbObject*>(def), [gp](IDbObject* o) { o->Msg(MSG_EntDraw, MpPtr(gp)); });
  }
  if (tms) {
    tms->Msg(MSG_TMSPop, 0);
    gp->Msg(MSG_GPTMChanged, 0);
  }
  if (lock) gp->Msg(MSG_GPUnlockColors, 0);
  gp->Msg(MSG_GPSetHitObjIfHit, MpPtr(static_cast<IMObject*>(this)));
  return nullptr;
}

void* CVelSymRef::OnDataChanged(void* arg) {
  m_ext.valid = 0;
  m_pDef = nullptr;
  return CDbEntity::Msg(MSG_EntDataChanged, MpPtr(arg));
}

void* CVelSymRef::OnGetInfo(const MSGS_EntGetInfo* r) {
  if (r && r->code >= EGI_ORG_PT && r->code <= EGI_CEN_PT && r->output) {
    *static_cast<GPOINT3D*>(r->output) = {m_body.tmat.m[3][0], m_body.tmat.m[3][1], m_body.tmat.m[3][2]};
    return RtnBool(true);
  }
  return CDbEntity::Msg(MSG_EntGetInfo, MpPtr(r));
}

void* CVelSymRef::OnGetPoint(const MSGS_EntGetPt* r) {
  if (!r || r->index != 0 || !r->out) return nullptr;
  *r->out = {m_body.tmat.m[3][0], m_body.tmat.m[3][1], m_body.tmat.m[3][2]};
  return RtnBool(true);
}

void* CVelSymRef::OnCopy(const MSGS_EntCopy* r) {
  auto* c = NewCopy<CVelSymRef>(m_pDoc, r, m_pParent);
  if (!c) return nullptr;
  c->m_props = m_props;
  CopyBase base{r ? r->eraseSource : 0u, c};
  Msg(MSG_EntCopyInto, MpPtr(&base));
  CopyMembers(this, c);
  c->m_fill = m_fill;
  c->m_body = m_body;
  c->m_pDef = m_pDef;
  c->m_ext = m_ext;
  c->m_nNest = 0;
  return static_cast<IMObject*>(c);
}

void* CVelSymRef::OnTransform(const TMATD* tm) {
  if (tm) MatMul3(&m_body.tmat, tm, &m_body.tmat);
  m_ext.valid = 0;
  return nullptr;
}

void* CVelSymRef::OnMarkUsed() {
  if (IMObject* def = FindDef()) def->Msg(MSG_DbSetUsedFlag, MpBool(true));
  return nullptr;
}

void* CVelSymRef::OnReadBody(const MSGS_DocFileReadBody* r) {
  CBDScan rec = RecordScan(r);
  const auto v = r ? static_cast<uint32_t>(r->version) : 0u;
  if (!r || !ReadFront(rec, v, &m_props, nullptr) || !ReadSymRefBody(rec, v, &m_body)) return RtnBool(false);
  m_pDef = nullptr;
  m_ext.valid = 0;
  return RtnBool(true);
}

void* CVelSymRef::OnWriteBody(const MSGS_DocFileWriteBody* r) {
  const auto v = r ? static_cast<uint32_t>(r->version) : 0u;
  return WriteRecord(r, kTypeSymRef, m_nId, m_props, nullptr, SymRefBodySize(v, m_body),
                     [&](RecWriter& w) { WriteSymRefBody(w, v, m_body); });
}

}  // namespace veldb
