/*
 * Dispatches the metadata messages and runs the walk that most of them rest on. A request builds a
 * context with a purpose and asks an object to enumerate its data; each field reported back is
 * then listed, compared with a wanted name or formatted, as the purpose says. Listing can break a
 * compound field into parts, which return as reports one level deeper in the same context.
 * Contexts live on the stack of the request that started the walk, so nothing may keep one after
 * it ends.
 */
#include <new>

#include "services/metadata/MetadataImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Array.h"
#include "tarnc/Str.h"

namespace {

constexpr uint32_t kFieldsRoom = 64;

}  // namespace

IMetadata* MakeMetadata() {
  CMetadata* p = CMetadata::Make();
  if (p) pgp[hMetadata] = p;
  return p;
}

CMetadata* CMetadata::Make() { return new (std::nothrow) CMetadata(); }

// Clears the global slot only while it still names this service, so that another one registered
// there stays.
CMetadata::~CMetadata() {
  if (pgp && pgp[hMetadata] == this) pgp[hMetadata] = nullptr;
}

void* CMetadata::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_MDMGetFields:
      return OnGetFields(MPARMPTR(const MSGS_MDMGetFields*));
    case MSG_MDMObjReadText:
      return OnObjReadText(MPARMPTR(const MSGS_MDMObjText*));
    case MSG_MDMObjWriteText:
      return OnObjWriteText(MPARMPTR(const MSGS_MDMObjText*));
    case MSG_MDMReportField:
      return OnReportField(MPARMPTR(MDPARM*));
    case MSG_MDMObjSetText:
      return OnObjSetText(MPARMPTR(const MSGS_MDMObjSetText*));
    case MSG_MDMExportFields:
      return OnExportFields(MPARMPTR(const MSGS_MDMExportFields*));
    case MSG_MDMObjGetData:
      return OnObjGetData(MPARMPTR(const MSGS_MDMObjData*));
    case MSG_MDMObjSetData:
      return OnObjSetData(MPARMPTR(const MSGS_MDMObjData*));
    case MSG_MDMObjGetEnumText:
      return OnObjGetEnumText(MPARMPTR(const MSGS_MDMObjGetEnumText*));
    case MSG_MDMObjSetEnumText:
      return OnObjSetEnumText(MPARMPTR(const MSGS_MDMObjSetEnumText*));
    case MSG_MDMCollect:
      return OnCollect(MPARMPTR(MDPARM*));
    case MSG_MDMExplode:
      return OnExplode(MPARMPTR(const MSGS_MDMExplode*));
    case MSG_MDMFindField:
      return OnFindField(MPARMPTR(MDPARM*));
    case MSG_MDMFormatField:
      return OnFormatField(MPARMPTR(MDPARM*));
    default:
      return IM_RTN_IGNORED;
  }
}

void* CMetadata::OnGetFields(const MSGS_MDMGetFields* r) {
  if (!r) return nullptr;
  return GetFields(r->obj, r->explode != 0, r->altFirst != 0, r->skipOwn != 0, r->aliases != 0);
}

IArray* CMetadata::GetFields(IMObject* obj, bool explode, bool altFirst, bool skipOwn, bool aliases) {
  // Kept in the service, not in the context: OnCollect reads it for each report, and it holds
  // until the next call sets it.
  m_bAliases = aliases ? 1 : 0;
  if (!obj) return nullptr;
  IArray* fields = MakeArray(sizeof(MDFIELD), kFieldsRoom, alignof(MDFIELD));
  if (!fields) return nullptr;
  fields->ArReserve(kFieldsRoom);

  MDCONTEXT ctx{};
  ctx.fields = fields;
  ctx.explode = explode ? 1 : 0;
  ctx.obj = obj;
  ctx.purpose = MDPURPOSE_COLLECT;
  MSGS_MDMEnumData e{&ctx, this};
  if (!skipOwn) {
    // The extended enumeration is tried first only on request; a zero answer to it falls back to
    // the plain one.
    if (!altFirst || !obj->Msg(MSG_MDMEnumDataEx, MpPtr(&e))) obj->Msg(MSG_MDMEnumData, MpPtr(&e));
  }
  // The fields of an object's attributes follow its own, unless the object
  // lists its properties itself.
  if (!obj->Msg(MSG_MDMHasProps, 0)) {
    // The cast is unchecked, so an object that is not a database object must answer
    // MSG_MDMHasProps with a non-zero value.
    auto* db = static_cast<IDbObject*>(obj);
    IDbObject* end = db->DbSLEnd();
    for (IDbObject* p = db->DbFirstSL(); p && p != end; p = p->DbNextMain()) {
      // An erased attribute waits for an undo: its fields are not listed.
      if (p->DbGetAtrType() != 0 && !p->DbIsErased()) p->Msg(MSG_MDMEnumData, MpPtr(&e));
    }
  }
  return fields;
}

void* CMetadata::OnReportField(MDPARM* p) {
  if (!p || !p->ctx) return IM_RTN_NOTHING;
  switch (p->ctx->purpose) {
    case MDPURPOSE_COLLECT:
      return Msg(MSG_MDMCollect, MpPtr(p));
    case MDPURPOSE_FIND:
      return Msg(MSG_MDMFindField, MpPtr(p));
    case MDPURPOSE_FORMAT:
      return Msg(MSG_MDMFormatField, MpPtr(p));
    default:
      return IM_RTN_NOTHING;
  }
}

void* CMetadata::OnCollect(MDPARM* p) {
  // The context must be one that collects: its first word is then an array.
  if (!p || !p->ctx || p->ctx->purpose != MDPURPOSE_COLLECT || !p->ctx->fields) return IM_RTN_NOTHING;
  MDCONTEXT* ctx = p->ctx;
  if (!m_bAliases && (p->flags & MDF_ALIAS)) return IM_RTN_NOTHING;
  // Copies the report but not what it points to: the entry's value is still the address of the
  // field in the object.
  MDFIELD d{p->name,   p->value,   p->type,  p->names,
            p->values, ctx->depth, p->label, p->flags | (ctx->nesting != 0 ? MDF_NESTED : 0)};
  ctx->fields->ArAppend(&d, 1);
  // The compound is appended before its parts, so they follow it in the list. Each part comes back
  // through this method; the recursion ends at types without parts, and the paired changes of
  // depth restore the level for the next sibling.
  if (ctx->explode) {
    ++ctx->depth;
    MSGS_MDMExplode x{p->value, p->type, ctx, p->flags, this};
    Msg(MSG_MDMExplode, MpPtr(&x));
    --ctx->depth;
  }
  return IM_RTN_NOTHING;
}

void* CMetadata::OnFindField(MDPARM* p) {
  if (!p || !p->ctx || p->ctx->purpose != MDPURPOSE_FIND || !p->ctx->find) return RtnBool(false);
  MDFIND* f = p->ctx->find;
  if (svc::StrCmp(p->name, f->wanted) != 0) return RtnBool(false);
  // A later match overwrites an earlier one if the object goes on reporting.
  f->value = p->value;
  f->type = p->type;
  f->names = p->names;
  f->values = p->values;
  return RtnBool(true);
}

// The context does not ask for exploding, so parts of compound fields are not searched, only what
// the object reports itself.
bool CMetadata::FindField(IMObject* obj, const char16_t* name, MDFIND* out) {
  *out = MDFIND{nullptr, ENTDATA_INVALID, nullptr, nullptr, name};
  if (!obj || !name) return false;
  MDCONTEXT ctx{};
  ctx.find = out;
  ctx.obj = obj;
  ctx.purpose = MDPURPOSE_FIND;
  MSGS_MDMEnumData e{&ctx, this};
  obj->Msg(MSG_MDMEnumData, MpPtr(&e));
  // ENTDATA_INVALID, set above, marks that no report matched; a found field may still have a null
  // value.
  return out->type != ENTDATA_INVALID;
}

// The object must be a non-null database object, as the cast is unchecked.
void MdNotifyChanged(IMObject* obj, void* field) {
  obj->Msg(MSG_EntDataChanged, MpPtr(field));
  static_cast<IDbObject*>(obj)->DbSetChanged(true);
}
