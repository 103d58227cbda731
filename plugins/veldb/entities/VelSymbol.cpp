/*
 * Implements three container entities: groups, symbol definitions, and references that show a
 * definition by its name. Record functions turn a stored body into a plain struct and back, and
 * the definition and reference load and save through those structs. Messages arrive in each
 * class's Msg switch, and what it does not answer itself goes on to CVelEntity. A reference asks
 * the document for its definition, keeps the uncounted pointer until a change clears it, and draws
 * the definition's members through its own matrix. Definitions and references share one chain of
 * definitions being drawn, which must be entered only after extents are measured.
 */
#include "entities/VelSymbol.h"

#include <vector>

#include "entities/ReadFiniteImpl.h"
#include "file/FileFormat.h"
#include "tarnc/GMatrix.h"
#include "tarnc/SelSet.h"
#include "tarnc/Str.h"
#include "tarnc/TMStack.h"
#include "tarne/Attributes.h"
#include "tarne/GetInfo.h"
#include "tarnw/DocMgr.h"
#include "tarnw/Tooltip.h"
#include "tarnw/WinMgr.h"

namespace veldb {

namespace {

// Ids the containers answer beyond the entity protocol.
// The click events of the attribute list: right click and double click.
constexpr uint32_t kEventRightClick = 2;
constexpr uint32_t kEventDblClick = 4;
// An old reference keeps its 8-bit name in a field of this size at 24.
constexpr uint32_t kOldNameAt = 24;
// Counted from the start of the old body the field covers bytes 24 to 59, so the matrix floats
// begin at byte 60.
constexpr uint32_t kOldNameField = 36;

// Erased counts as marked too. For such an object the drawing code sets the container's own
// attributes and locks the colors around the members.
bool IsShownMarked(IDbObject* o) { return o->DbIsErased() || o->DbIsSelected(); }

// The chain of definitions whose members are being drawn. Entities are
// drawn on the user-interface thread only.
struct DrawChain {
  // Only the first depth entries count. Leaving a definition just lowers depth, so later slots may
  // still hold old pointers.
  const void* defs[kMaxSymbolNesting] = {};
  int32_t depth = 0;
};
// One static chain shared by every mark, so nested draws of different entities see each other's
// definitions.
DrawChain& Chain() {
  static DrawChain chain;
  return chain;
}

constexpr VelMakerRow kVelSymbolMakers[] = {
    {kClassGroup, MakeVelGroup},
    {kClassSymDef, MakeVelSymDef},
    {kClassSymRef, MakeVelSymRef},
};

// The members that are drawn: erased ones and list markers passed over.
template <class F>
void ForLiveMembers(IDbObject* parent, F&& f) {
  IDbObject* end = parent->DbSLEnd();
  // The next object is read after f returns, so f must leave o alive and linked in its list.
  for (IDbObject* o = parent->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    if (o->DbIsErased() || o->DbOType() < DBOT_LISTED) continue;
    f(o);
  }
}

// Runs an object's own event attribute of a kind with the mouse event;
// true when it acted.
bool RunEvent(IMObject* obj, uint32_t event, MOUSEPKT* pkt) {
  MSGS_DbFindEvent q{event, nullptr};
  auto* atr = static_cast<IMObject*>(obj->Msg(MSG_DbFindEvent, MpPtr(&q)));
  // No attribute counts as not acted, which lets the caller go on to its next choice.
  return atr && AsBool(atr->Msg(MSG_AtrExecute, MpPtr(pkt)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Bodies

bool ReadSymDefBody(CBDScan& rec, uint32_t version, SymDefBody* out) {
  SymDefBody b;
  if (version < kVersionOlder) {
    // The skipped bytes are the 4 of the value and three doubles of 8, so value and origin keep
    // their defaults for these versions.
    rec.Skip(28);
  } else {
    b.value = rec.Read32();
    b.origin.x = ReadFinite(rec);
    b.origin.y = ReadFinite(rec);
    b.origin.z = ReadFinite(rec);
  }
  // The fixed fields are not checked one by one; a failure in them is caught here, before the name
  // is read.
  if (rec.Failed() || !ReadRecStr(rec, version, &b.name)) return false;
  *out = std::move(b);
  return true;
}

// The value and the origin fill the same 28 bytes that the reader passes over for versions below
// kVersionOlder.
void WriteSymDefBody(RecWriter& w, uint32_t version, const SymDefBody& b) {
  w.Put32(b.value);
  w.PutDouble(b.origin.x);
  w.PutDouble(b.origin.y);
  w.PutDouble(b.origin.z);
  WriteRecStr(w, version, b.name);
}

// Must stay in step with WriteSymDefBody: 4 + 3 * 8 = 28 bytes, plus the name in the form that
// version uses.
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
    // The name ends at the first zero byte or at the end of the field, so a name of 36 characters
    // needs no terminator. Each byte is widened unchanged: 0xE9 becomes U+00E9.
    for (uint32_t i = 0; i < kOldNameField && field[i]; ++i)
      b.name.push_back(static_cast<char16_t>(field[i]));
  } else if (version >= kVersionWide) {
    // Here the four leading bytes are an ignored byte, the factory flag and an ignored 16-bit
    // word. Any non-zero flag is stored as 1.
    rec.Read8();
    b.factory = rec.Read8() != 0 ? 1 : 0;
    rec.Read16();
  } else {
    // The same four bytes carry no flag in these versions, so factory stays 0.
    rec.Read32();
  }
  // Three columns of four rows; the fourth column is 0, 0, 0, 1.
  if (!rec.Need(12 * (old ? 4 : 8))) return false;
  // The file runs down each column while m is indexed by row first: m[0][0], m[1][0], m[2][0],
  // m[3][0], then m[0][1]. The translation sits in row 3, so it is the last of each four. The
  // check above asked for 48 bytes of floats or 96 of doubles.
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 4; ++row) b.tmat.m[row][col] = old ? ReadFiniteF(rec) : ReadFinite(rec);
  b.tmat.m[0][3] = b.tmat.m[1][3] = b.tmat.m[2][3] = 0;
  b.tmat.m[3][3] = 1;
  // Old records already gave their name from the fixed field, and nothing follows their matrix.
  if (!old && !ReadRecStr(rec, version, &b.name)) return false;
  if (rec.Failed()) return false;
  *out = std::move(b);
  return true;
}

// There is no branch for the layout with the 8-bit name field, so ReadSymRefBody can take the
// result back only for versions from kVersionOlder on.
void WriteSymRefBody(RecWriter& w, uint32_t version, const SymRefBody& b) {
  if (version >= kVersionWide) {
    w.Put8(0);
    w.Put8(b.factory ? 1 : 0);
    w.Put16(0);
  } else {
    // Versions below kVersionWide have no place for the factory flag, so it is lost when saving to
    // them.
    w.Put32(0);
  }
  // Same column order as the reader; the constant fourth column is not stored.
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 4; ++row) w.PutDouble(b.tmat.m[row][col]);
  WriteRecStr(w, version, b.name);
}

// Four leading bytes and twelve doubles make 4 + 96 = 100. Any change to WriteSymRefBody must be
// matched here.
uint32_t SymRefBodySize(uint32_t version, const SymRefBody& b) {
  return 100 + static_cast<uint32_t>(RecStrSize(version, b.name));
}

// ---------------------------------------------------------------------------
// The chain of definitions being drawn

SymDrawMark::SymDrawMark(const void* def) {
  DrawChain& c = Chain();
  // Every early return leaves m_entered false, so the destructor does not take away an entry that
  // belongs to another mark.
  if (!def || c.depth >= kMaxSymbolNesting) return;
  // If A draws B and B holds a reference to A, the chain is A, B; A is found at index 0 and the
  // second entry is refused.
  for (int32_t i = 0; i < c.depth; ++i)
    if (c.defs[i] == def) return;
  c.defs[c.depth++] = def;
  m_entered = true;
}

SymDrawMark::~SymDrawMark() {
  // Marks are scoped objects and end in the reverse order of their making, so the last entry is
  // this mark's own.
  if (m_entered) --Chain().depth;
}

int32_t SymDrawMark::Depth() { return Chain().depth; }

// ---------------------------------------------------------------------------
// The family

extern const VelFamily kVelSymbols;
// A const object at namespace scope is local to its source file by default; the extern declaration
// just above makes this one visible to others.
const VelFamily kVelSymbols{"groups and symbols", kVelSymbolMakers};

CVelEntity* MakeVelGroup(IDocFile* doc, IEntity* parent) { return MakeVel<CVelGroup>(doc, parent); }
CVelEntity* MakeVelSymDef(IDocFile* doc, IEntity* parent) { return MakeVel<CVelSymDef>(doc, parent); }
CVelEntity* MakeVelSymRef(IDocFile* doc, IEntity* parent) { return MakeVel<CVelSymRef>(doc, parent); }

// ---------------------------------------------------------------------------
// Group

const VelClassInfo* CVelGroup::ClassInfo() const { return VelClassOf<kClassGroup>(); }

void* CVelGroup::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbDropRcv:
      return OnDropRcvSWO(MPARMPTR(IMObject*));
    case MSG_EntChgDrawsObj:
      return OnEntChgDrawsThis(MPARMPTR(IEntity**));
    case MSG_EntDblClick:
    case MSG_EntDfltRightClick:
      return OnClickEvent(idMsg, MPARMPTR(MOUSEPKT*));
    case MSG_EntHitTest:
      return OnHitTest(MPARMPTR(const MSGS_EntHitTest*));
    case MSG_EntDataChanged:
      // Leaves the switch instead of returning, so the base class still sees the change.
      m_cache.valid = 0;
      break;
    case MSG_EntLeftClick:
      return RtnBool(CVelEntity::Msg(idMsg, mp) != nullptr);
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetExtCache:
      return OnGetExtCache();
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        ListSublistEnts(s);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      TFormSublistEnts(MPARMPTR(TMATD*));
      m_cache.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_EntSnapToGrid:
      ForLiveMembers(this, [mp](IDbObject* o) { o->Msg(MSG_EntSnapToGrid, mp); });
      // The group then notifies itself, which drops its cached extents through the case above and
      // passes the change on to the base.
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_MDMEnumData:
      // The callback is empty because a group has no fields of its own to report.
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [](MDPARM*, IMetadata*) {});
  }
  return CVelEntity::Msg(idMsg, mp);
}

void* CVelGroup::OnDraw(IGeoProc* gp) {
  if (!gp) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  const bool lock = IsShownMarked(this);
  if (lock) {
    // A null answer ends the draw before the colors are locked. Once they are locked, nothing may
    // return before the unlock below.
    if (!Msg(MSG_EntSetDrawAttrs, MpPtr(gp))) return IM_RTN_NOTHING;
    p->Msg(MSG_GPLockColors, 0);
  }
  EnumSublistGeo(gp);
  if (lock) p->Msg(MSG_GPUnlockColors, 0);
  // Sent after the members are drawn, so that it covers hits on their geometry and names the group
  // as the object.
  p->Msg(MSG_GPSetHitObjIfHit, MpPtr(static_cast<IMObject*>(this)));
  return IM_RTN_NOTHING;
}

// Measured anew from the members on every request.
void* CVelGroup::OnGetExtCache() {
  // Unlike the definition and the reference, which answer from the cache as it stands.
  m_cache.valid = 0;
  RefreshExtents(m_cache, [this](IGeoProc* ext) { EnumSublistGeo(ext); });
  return m_cache.Answer();
}

void* CVelGroup::OnHitTest(const MSGS_EntHitTest* r) {
  // Cleared first, so that a miss leaves no member from an earlier test for OnClickEvent to use.
  m_idHit = 0;
  auto* hit = static_cast<IMObject*>(Msg(MSG_EntHitTestSL, MpPtr(r)));
  // A hit on the object passed in reserved is treated as a miss.
  if (!hit || (r && hit == static_cast<IMObject*>(r->reserved))) return nullptr;
  // The member is remembered by id, not by pointer, and looked up again when a click arrives. The
  // caller is given the group itself.
  m_idHit = static_cast<IDbObject*>(hit)->DbId();
  return static_cast<IMObject*>(this);
}

// The group's own event of that kind first; a read-only group stops there;
// then the event of the member hit last; otherwise the base's handling.
void* CVelGroup::OnClickEvent(MSGID id, MOUSEPKT* pkt) {
  const uint32_t event = id == MSG_EntDblClick ? kEventDblClick : kEventRightClick;
  if (RunEvent(this, event, pkt)) return RtnBool(true);
  // The read-only test applies to double clicks only; a right click goes on to the member.
  if (id == MSG_EntDblClick && AsBool(Msg(MSG_EntIsReadOnly, 0))) return RtnBool(false);
  if (m_idHit && m_pDoc)
    if (auto* member = static_cast<IMObject*>(DocObj()->Msg(MSG_IdxGet, MpU32(m_idHit))))
      if (RunEvent(member, event, pkt)) return RtnBool(true);
  return CVelEntity::Msg(id, MpPtr(pkt));
}

// ---------------------------------------------------------------------------
// Symbol definition

CVelSymDef::CVelSymDef(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent), m_pName(MakeStr()) {}

CVelSymDef::~CVelSymDef() {
  // The string object may be null, which is why each use in this class tests it first.
  if (m_pName) m_pName->Release();
}

const VelClassInfo* CVelSymDef::ClassInfo() const { return VelClassOf<kClassSymDef>(); }

void CVelSymDef::SetName(const char16_t* name) {
  if (m_pName) m_pName->StrSet(name);
}

// Never returns null, so Body can build a string from the result. The characters belong to m_pName
// and should not be kept across SetName.
const char16_t* CVelSymDef::Name() {
  const char16_t* p = m_pName ? m_pName->StrPtr() : nullptr;
  return p ? p : u"";
}

SymDefBody CVelSymDef::Body() { return {m_value, m_origin, Name()}; }

void* CVelSymDef::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbDropRcv:
      return OnDropRcvOk(MPARMPTR(IMObject*));
    case MSG_DbIdText:
    case MSG_ThumbItemTip:
      // The answer may be a string literal, so the receiver must not write through it although
      // const is cast away.
      return const_cast<char16_t*>(Name());
    case MSG_EntChgDrawsObj:
      return OnEntChgDrawsAll(MPARMPTR(IEntity**));
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntDataChanged:
      m_cache.valid = 0;
      break;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetExtCache:
      // Answers without measuring; the cache is refreshed by OnDraw.
      return m_cache.Answer();
    case MSG_EntListText:
      return OnListText(MPARMPTR(IStr*));
    case MSG_EntTransform:
      // The base point stays where it is.
      TFormSublistEnts(MPARMPTR(TMATD*));
      m_cache.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_EntGetInfo:
      return OnGetInfo(MPARMPTR(const MSGS_EntGetInfo*));
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"origin", &m_origin, ENTDATA_GPOINT3D);
        Report(p, svc, u"symname", &m_pName, ENTDATA_STG);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

bool CVelSymDef::ReadBody(CBDScan& body, uint32_t version) {
  SymDefBody b;
  if (!ReadSymDefBody(body, version, &b)) return false;
  // Fields are taken over only after the whole body was read, so a failed read leaves the
  // definition as it was.
  m_value = b.value;
  m_origin = b.origin;
  SetName(b.name.c_str());
  m_cache.valid = 0;
  return true;
}

void CVelSymDef::WriteBody(RecWriter& w, uint32_t version) { WriteSymDefBody(w, version, Body()); }

int64_t CVelSymDef::BodySize(uint32_t version) { return SymDefBodySize(version, Body()); }

void CVelSymDef::CopyGeometryTo(CVelEntity* copy) {
  // The cast is unchecked: the copy must be a CVelSymDef.
  auto* c = static_cast<CVelSymDef*>(copy);
  c->SetName(Name());
  c->m_cache = m_cache;
  c->m_value = m_value;
  c->m_origin = m_origin;
}

// Drawn for itself (the symbol picker) or measured: the members, under the
// definition's mark so that a reference back into it draws nothing.
void* CVelSymDef::OnDraw(IGeoProc* gp) {
  IMObject* p = AsObj(gp);
  // A null gp means measure only. The refresh calls OnDraw again with an extents processor, which
  // answers true to MSG_GPIsExtents and so does not start another refresh.
  if (!gp || !AsBool(p->Msg(MSG_GPIsExtents, 0)))
    RefreshExtents(m_cache, [this](IGeoProc* ext) { OnDraw(ext); });
  if (!gp || IsOutside(gp, m_cache)) return IM_RTN_NOTHING;
  // Entered only after the refresh above. With the definition already in the chain, the nested
  // OnDraw would be refused and would measure nothing.
  SymDrawMark mark(this);
  if (!mark.Entered()) return IM_RTN_NOTHING;
  EnumSublistGeo(gp);
  p->Msg(MSG_GPSetHitObjIfHit, MpPtr(static_cast<IMObject*>(this)));
  return IM_RTN_NOTHING;
}

void* CVelSymDef::OnGetInfo(const MSGS_EntGetInfo* r) {
  // References ask for this point while drawing, to line the definition up with their insertion
  // point.
  if (r && r->code == EGI_ORG_PT && r->output) {
    *static_cast<GPOINT3D*>(r->output) = m_origin;
    return RtnBool(true);
  }
  return CVelEntity::Msg(MSG_EntGetInfo, MpPtr(r));
}

void* CVelSymDef::OnListText(IStr* s) {
  if (!s) return IM_RTN_NOTHING;
  ListHeader(s);
  AppendLine(s, 158, u"  name=%1 origin=%2\n", u"sz", Name(), &m_origin);
  ListSublistEnts(s);
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Symbol reference

CVelSymRef::CVelSymRef(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent), m_pName(MakeStr()) {
  TMIdentity(&m_tmat);
  // Once more, now that the fill record is there to take the current fill.
  Msg(MSG_EntInitAttr, 0);
}

CVelSymRef::~CVelSymRef() {
  if (m_pName) m_pName->Release();
}

const VelClassInfo* CVelSymRef::ClassInfo() const { return VelClassOf<kClassSymRef>(); }

void CVelSymRef::SetName(const char16_t* name) {
  if (m_pName) m_pName->StrSet(name);
  // The pointer found so far belongs to the old name; the next FindDef looks up the new one.
  m_pDef = nullptr;
}

const char16_t* CVelSymRef::Name() {
  const char16_t* p = m_pName ? m_pName->StrPtr() : nullptr;
  return p ? p : u"";
}

SymRefBody CVelSymRef::Body() { return {m_factory, m_tmat, Name()}; }

void* CVelSymRef::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbIdText:
    case MSG_ThumbItemTip:
      return const_cast<char16_t*>(Name());
    case MSG_EntCanDropRcv:
      return RtnBool(true);
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntDataChanged:
      return OnDataChanged(MPARMPTR(void*));
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_EntListText:
      return OnListText(MPARMPTR(IStr*));
    case MSG_EntTransform:
      // The reference's own placement first, the transform after it.
      if (mp) MatMul3(&m_tmat, MPARMPTR(const TMATD*), &m_tmat);
      m_cache.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_EntSetReadOnly:
      // The read-only state of a reference is its factory flag, so setting it also changes what is
      // saved and how clicks are handled.
      m_factory = mp ? 1 : 0;
      return IM_RTN_NOTHING;
    case MSG_EntIsReadOnly:
      return RtnBool(m_factory != 0);
    case MSG_EntGetFillRec:
    case MSG_FSGetFillAttr:
      return &m_fill;
    case MSG_FSSetFillAttr:
      if (const auto* f = MPARMPTR(const GFILLREC*)) m_fill = *f;
      return IM_RTN_NOTHING;
    case MSG_EntSnapToGrid:
      if (const auto* r = MPARMPTR(const MSGS_EntSnapToGrid*); r && (r->flags & 1)) {
        // Only the translation row is snapped; rotation and scale in the rest of the matrix stay
        // as they are.
        GPOINT3D at{m_tmat.m[3][0], m_tmat.m[3][1], m_tmat.m[3][2]};
        SnapPt3(r->grid, &at);
        m_tmat.m[3][0] = at.x;
        m_tmat.m[3][1] = at.y;
        m_tmat.m[3][2] = at.z;
      }
      // Sent even when nothing was snapped; it clears the extents and the found definition through
      // OnDataChanged.
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntGetInfo:
      return OnGetInfo(MPARMPTR(const MSGS_EntGetInfo*));
    case MSG_EntGetPoint:
      return OnGetPoint(MPARMPTR(const MSGS_EntGetPt*));
    case MSG_EntDblClick:
      return OnDblClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntMergeIds:
      return OnRehome(MPARMPTR(IMObject*));
    case MSG_SSFillFrom:
      return OnFillSelection(MPARMPTR(IMObject*));
    case MSG_CtlTooltip:
      return OnTooltip(MPARMPTR(const CTLHOVER*));
    case MSG_DocFileSymDefDeleted:
      // The pointer is not counted, so it must be dropped when a definition goes away.
      m_pDef = nullptr;
      return IM_RTN_NOTHING;
    case MSG_DocFileMarkUsed:
      if (IMObject* def = FindDef()) def->Msg(MSG_DbSetUsedFlag, MpBool(true));
      return IM_RTN_NOTHING;
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"tmat", &m_tmat, ENTDATA_TMATD);
        Report(p, svc, u"symname", &m_pName, ENTDATA_STG);
        Report(p, svc, u"factory", &m_factory, ENTDATA_BOOL);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

bool CVelSymRef::ReadBody(CBDScan& body, uint32_t version) {
  SymRefBody b;
  if (!ReadSymRefBody(body, version, &b)) return false;
  m_factory = b.factory;
  m_tmat = b.tmat;
  SetName(b.name.c_str());
  m_cache.valid = 0;
  return true;
}

void CVelSymRef::WriteBody(RecWriter& w, uint32_t version) { WriteSymRefBody(w, version, Body()); }

int64_t CVelSymRef::BodySize(uint32_t version) { return SymRefBodySize(version, Body()); }

void CVelSymRef::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelSymRef*>(copy);
  c->m_fill = m_fill;
  c->m_tmat = m_tmat;
  c->SetName(Name());
  c->m_factory = m_factory;
  // Must follow SetName, which clears the copy's pointer.
  c->m_pDef = m_pDef;
  c->m_cache = m_cache;
  // The copy is not measuring itself, even if this reference is in the middle of doing so.
  c->m_nNest = 0;
}

namespace {

// The document's definition of a name: the document takes the name as a
// string object.
IMObject* FindSymDefIn(IMObject* doc, const char16_t* name) {
  IStr* text = doc ? MakeStr(name) : nullptr;
  if (!text) return nullptr;
  auto* def = static_cast<IMObject*>(doc->Msg(MSG_DocFileFindSymDef, MpPtr(text)));
  // The string only serves the lookup and is released whether or not a definition was found.
  text->Release();
  return def;
}

}  // namespace

IMObject* CVelSymRef::FindDef() {
  // A failed lookup is not remembered: the pointer stays null and the next call asks again, so a
  // definition added later is found.
  if (!m_pDef && m_pDoc) m_pDef = FindSymDefIn(DocObj(), Name());
  return m_pDef;
}

void* CVelSymRef::OnDraw(IGeoProc* gp) {
  if (!gp || SOWinDraw(gp)) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  // The outside test is skipped while the extents are flagged invalid, since an outdated box could
  // hide a reference that should show.
  if (!DbIsExtInvalidFast() && IsOutside(gp, m_cache)) return IM_RTN_NOTHING;
  IMObject* def = FindDef();
  if (!def) return IM_RTN_NOTHING;
  const bool lock = IsShownMarked(this);
  if (lock) {
    if (!Msg(MSG_EntSetDrawAttrs, MpPtr(gp))) return IM_RTN_NOTHING;
    p->Msg(MSG_GPLockColors, 0);
  }
  // The definition's base point lands on the insertion point.
  auto* tms = static_cast<IMObject*>(p->Msg(MSG_GPGetTMStack, 0));
  // Stays at zero if the definition does not fill it in, and then no shift is made.
  GPOINT3D origin{};
  MSGS_EntGetInfo q{EGI_ORG_PT, nullptr, &origin};
  def->Msg(MSG_EntGetInfo, MpPtr(&q));
  GPOINT3D back{-origin.x, -origin.y, -origin.z};
  if (tms) {
    // The shift by -origin applies to a point before the matrix does. With base point (5,0,0) and
    // a matrix that moves by (100,0,0), a member point (7,0,0) becomes (2,0,0) and then (102,0,0),
    // while the base point lands on (100,0,0).
    tms->Msg(MSG_TMSPushMult, MpPtr(&m_tmat));
    tms->Msg(MSG_TMSPreTranslate, MpPtr(&back));
    p->Msg(MSG_GPTMChanged, 0);
  }
  // The nested draw into the extents processor must not measure again.
  if (m_nNest == 0) {
    // The refresh runs this same method with another processor, and the raised count keeps that
    // inner call from starting a refresh of its own.
    ++m_nNest;
    RefreshExtents(m_cache, [this](IGeoProc* ext) { OnDraw(ext); });
    --m_nNest;
  }
  {
    // Comes after the refresh for the same reason as in the definition's draw. The members are
    // drawn directly instead of through the definition's OnDraw, which would enter a mark itself
    // and name the definition as the hit object.
    SymDrawMark mark(def);
    if (mark.Entered())
      ForLiveMembers(static_cast<IDbObject*>(def), [gp](IDbObject* o) { o->Msg(MSG_EntDraw, MpPtr(gp)); });
  }
  if (tms) {
    // Pops the one matrix pushed above, also when the mark was refused and nothing was drawn.
    tms->Msg(MSG_TMSPop, 0);
    p->Msg(MSG_GPTMChanged, 0);
  }
  if (lock) p->Msg(MSG_GPUnlockColors, 0);
  p->Msg(MSG_GPSetHitObjIfHit, MpPtr(static_cast<IMObject*>(this)));
  return IM_RTN_NOTHING;
}

void* CVelSymRef::OnDataChanged(void* arg) {
  m_cache.valid = 0;
  m_pDef = nullptr;
  return CVelEntity::Msg(MSG_EntDataChanged, MpPtr(arg));
}

void* CVelSymRef::OnGetInfo(const MSGS_EntGetInfo* r) {
  // Each code in this range gets the insertion point, as a reference has no separate center here.
  if (r && r->code >= EGI_ORG_PT && r->code <= EGI_CEN_PT && r->output) {
    *static_cast<GPOINT3D*>(r->output) = {m_tmat.m[3][0], m_tmat.m[3][1], m_tmat.m[3][2]};
    return RtnBool(true);
  }
  return CVelEntity::Msg(MSG_EntGetInfo, MpPtr(r));
}

void* CVelSymRef::OnGetPoint(const MSGS_EntGetPt* r) {
  if (!r || r->index != 0 || !r->out) return RtnBool(false);
  *r->out = {m_tmat.m[3][0], m_tmat.m[3][1], m_tmat.m[3][2]};
  return RtnBool(true);
}

// A factory reference takes no double click; otherwise its own event, or a
// view on its own contents, else on its definition.
void* CVelSymRef::OnDblClick(MOUSEPKT* pkt) {
  if (m_factory) return RtnBool(false);
  if (RunEvent(this, kEventDblClick, pkt)) return RtnBool(true);
  IMObject* shown = AsBool(Msg(MSG_DbAskHasContents, 0)) ? static_cast<IMObject*>(this) : FindDef();
  if (shown && m_pDoc) {
    MSGS_DMgrAddView v{nullptr, 1, shown};
    DocObj()->Msg(MSG_DocFileOpenView, MpPtr(&v));
  }
  // True even when there was no definition to show, so the click counts as handled.
  return RtnBool(true);
}

// In a new document the definition of the name comes along from the
// document the reference came from, when this one has none.
void* CVelSymRef::OnRehome(IMObject* source) {
  CVelEntity::Msg(MSG_EntMergeIds, MpPtr(source));
  // The old pointer may lead into the source document; clearing it makes FindDef ask the present
  // one.
  m_pDef = nullptr;
  if (FindDef() || !source || !m_pDoc) return IM_RTN_NOTHING;
  IMObject* theirs = FindSymDefIn(source, Name());
  if (!theirs) return IM_RTN_NOTHING;
  MSGS_DocFileImportEntity r{AsEntity(theirs),
                             static_cast<IMObject*>(DocObj()->Msg(MSG_DocFileGetSymDefList, 0))};
  DocObj()->Msg(MSG_DocFileImportEntity, MpPtr(&r));
  // Looks the name up again, because theirs still belongs to the source document.
  FindDef();
  return IM_RTN_NOTHING;
}

// Selecting a factory reference selects copies of its own children, moved
// so that the first lands on the cursor.
void* CVelSymRef::OnFillSelection(IMObject* set) {
  IMObject* wm = pgp[hWinMgr];
  if (!set || !m_factory || (wm && AsBool(wm->Msg(MSG_WMgrIsShiftDown, 0))) ||
      !AsBool(Msg(MSG_DbAskHasContents, 0)))
    return RtnBool(false);
  // The children are gathered before any is copied, so the copying happens outside the list walk.
  std::vector<IDbObject*> kids;
  IDbObject* end = DbSLEnd();
  for (IDbObject* c = DbFirstSL(); c && c != end; c = c->DbNextMain())
    if (!c->DbIsErased() && c->DbOType() >= DBOT_LISTED && !AsBool(c->Msg(MSG_DbIsAtr, 0))) kids.push_back(c);
  const auto* cursor = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrRaw]);
  TMATD move{};
  bool first = true;
  for (IDbObject* c : kids) {
    // The copies are requested with the reference's own parent, not with the reference.
    MSGS_EntCopy cr{0, AsEntity(m_pParent)};
    auto* copy = static_cast<IMObject*>(c->Msg(MSG_EntCopy, MpPtr(&cr)));
    if (!copy) continue;
    // The move is worked out once, from the first copy that succeeds, and shared by the rest so
    // their spacing is kept. With that copy at (10,10) and the cursor at (50,40), the move is
    // (40,30), and a second copy at (12,10) lands on (52,40).
    if (first) {
      GPOINT3D from{};
      MSGS_EntGetInfo q{EGI_ORG_PT, nullptr, &from};
      // A copy that cannot tell its origin is placed by the low corner of the reference's cached
      // box.
      if (!copy->Msg(MSG_EntGetInfo, MpPtr(&q))) from = m_cache.box.low;
      const GPOINT3D to = cursor ? *cursor : GPOINT3D{};
      TMIdentity(&move);
      TMTran(&move, to.x - from.x, to.y - from.y, to.z - from.z);
      first = false;
    }
    copy->Msg(MSG_EntTransform, MpPtr(&move));
    set->Msg(MSG_SSAdd, MpPtr(copy));
  }
  return RtnBool(true);
}

void* CVelSymRef::OnTooltip(const CTLHOVER* hover) {
  void* base = CVelEntity::Msg(MSG_CtlTooltip, MpPtr(hover));
  // The name is shown only when the base class gave a non-null answer.
  if (!hover || !base) return base;
  MakeTooltip(hover->target, hover->x + 12, hover->y + 23, Name());
  return RtnBool(true);
}

void* CVelSymRef::OnListText(IStr* s) {
  if (!s) return IM_RTN_NOTHING;
  ListHeader(s);
  GPOINT3D at{m_tmat.m[3][0], m_tmat.m[3][1], m_tmat.m[3][2]};
  // Listed as zeros when no definition is found.
  GPOINT3D origin{};
  if (IMObject* def = FindDef()) {
    MSGS_EntGetInfo q{EGI_ORG_PT, nullptr, &origin};
    def->Msg(MSG_EntGetInfo, MpPtr(&q));
  }
  AppendLine(s, 124, u"  name=%1 at=%2 origin=%3\n", u"szz", Name(), &at, &origin);
  ListSublistEnts(s);
  return IM_RTN_NOTHING;
}

}  // namespace veldb
