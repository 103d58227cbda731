// The frame the drawing entities share: copying, the extents cache and the
// draw steps around it, attribute reports, setting fields by name, the
// hand-off to the dynamic editors and grid snapping.
#include <mutex>

#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "entities/VelHelpersImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Cmd.h"

using namespace velpeer;

namespace veldb {

// Finds the maker by the code in the class record, so the new entity has this one's class code and
// document but none of its field values. Null when there is no class record or no maker for the
// code, so callers must check.
CVelEntity* CVelEntity::MakeBare(IEntity* parent) {
  const VelClassInfo* info = ClassInfo();
  VelMaker make = info ? FindVelMaker(info->code) : nullptr;
  return make ? make(m_pDoc, parent) : nullptr;
}

void CVelEntity::CopyGeometryTo(CVelEntity*) {}

const char16_t* CVelEntity::ListName() {
  const VelClassInfo* info = ClassInfo();
  if (!info) return u"";
  if (info->listName) return info->listName;
  return RscText(info->label, info->labelText ? info->labelText : u"");
}

// The bare entity comes first, the base copy message then works on it, and CopyGeometryTo adds the
// class's own fields last. A request that names no parent uses this entity's parent. If no bare
// entity can be made, the answer is null and the base message is not sent.
void* CVelEntity::OnEntCopy(const MSGS_EntCopy* r) {
  IEntity* parent = r && r->parent ? r->parent : AsEntity(m_pParent);
  CVelEntity* copy = MakeBare(parent);
  if (!copy) return nullptr;
  MSGS_EntCopyInto base{r && r->eraseSource ? 1u : 0u, copy->Ent()};
  Msg(MSG_EntCopyBase, MpPtr(&base));
  CopyGeometryTo(copy);
  return static_cast<IMObject*>(copy);
}

namespace {

// The extents processor kept between measures, and the one lent to the
// measure running, each with its stack's bottom level: a processor is kept
// only when its stack is back there. A measure inside another (a symbol's
// parts) makes a processor of its own.
struct ExtentsPool {
  std::mutex lock;
  IGeoProc* kept = nullptr;
  // The bottom level belongs to one processor and moves with it between the kept and lent slots.
  const TMATD* keptBottom = nullptr;
  IGeoProc* lent = nullptr;
  const TMATD* lentBottom = nullptr;
};

ExtentsPool& Pool() {
  static ExtentsPool pool;
  return pool;
}

const TMATD* StackTop(IGeoProc* ext) {
  ITMStack* tms = ext->GPGetTMStack();
  return tms ? static_cast<const TMATD*>(tms->Msg(MSG_TMSGetPtr, 0)) : nullptr;
}

// Keeps the processor only if it is the lent one, the kept slot is free and its stack top equals
// the level noted when it was made. A push left without its pop therefore gets it released, as
// does a processor made for a nested measure.
void GiveBackExtentsProc(IGeoProc* ext) {
  ExtentsPool& pool = Pool();
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    if (ext == pool.lent) {
      pool.lent = nullptr;
      if (!pool.kept && pool.lentBottom && StackTop(ext) == pool.lentBottom) {
        pool.kept = ext;
        pool.keptBottom = pool.lentBottom;
        return;
      }
    }
  }
  AsObj(ext)->Release();
}

}  // namespace

// Each take needs a give-back, which TakeExtents does: until then the pool counts as lent and
// further calls make processors it does not record.
IGeoProc* CVelEntity::TakeExtentsProc() {
  ExtentsPool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  if (pool.lent) return MakeGExtents();
  IGeoProc* ext = pool.kept;
  if (ext) {
    pool.kept = nullptr;
    IMObject* e = AsObj(ext);
    // A kept processor still carries state from its last measure, so stack, box and current object
    // are cleared before it is lent again.
    ext->GPGetTMStack()->Msg(MSG_TMSReset, 0);
    e->Msg(MSG_GPResetExt, 0);
    e->Msg(MSG_GPSetObj, 0);
    e->Msg(MSG_ViewSetObj, 0);
    e->Msg(MSG_ViewSetObjId, 0);
    pool.lentBottom = pool.keptBottom;
  } else {
    ext = MakeGExtents();
    if (!ext) return nullptr;
    pool.lentBottom = StackTop(ext);
  }
  pool.lent = ext;
  return ext;
}

void ReleaseKeptExtents() {
  ExtentsPool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  if (pool.kept) AsObj(pool.kept)->Release();
  pool.kept = nullptr;
}

// Copies the box before giving the processor back, because that may release it. A box with nothing
// in it is marked empty, while a missing answer just leaves the cache invalid.
void CVelEntity::TakeExtents(IGeoProc* ext, VelExtCache& cache) {
  IMObject* e = AsObj(ext);
  if (const auto* box = static_cast<const GEXT3*>(e->Msg(MSG_GPGetExt, 0))) {
    cache.box = *box;
    cache.valid = box->valid ? 1 : 0;
    if (!box->valid) cache.valid.MarkEmpty();
  } else {
    cache.valid = 0;
  }
  Msg(MSG_DbSetExtInvalid, MpBool(false));
  GiveBackExtentsProc(ext);
}

// Without a valid box the answer is false: an unmeasured entity does not count as outside.
bool CVelEntity::IsOutside(IGeoProc* gp, VelExtCache& cache) {
  return cache.valid && AsBool(AsObj(gp)->Msg(MSG_GPIsOutside, MpPtr(&cache.box)));
}

void CVelEntity::DrawHandles(IGeoProc* gp, VelExtCache& cache) {
  if (cache.valid && AsBool(Msg(MSG_DbResizeFrame, 0))) DrawHandlesXT(gp, false, &cache.box);
}

bool CVelEntity::FillsNow(IGeoProc* gp) {
  return AsBool(Msg(MSG_EntIsFilled, 0)) && !AsBool(AsObj(gp)->Msg(MSG_GPInFillGroup, 0));
}

void CVelEntity::Report(MDPARM* p, IMetadata* svc, const char16_t* name, void* value, int32_t type,
                        const int32_t* values, const char16_t* names, int32_t flags) {
  MDPARM f{p->ctx, name, value, type, names, values, nullptr, flags};
  svc->MDMReportField(&f);
}

bool CVelEntity::SetByName(IMObject* obj, const char16_t* name, void* value, int32_t type) {
  IMObject* svc = pgp[hMetadata];
  if (!svc || !obj) return false;
  MSGS_MDMObjData r{obj, name, value, type};
  return AsBool(svc->Msg(MSG_MDMObjSetData, MpPtr(&r)));
}

void CVelEntity::StartDynEdit(const char16_t* keyword, GPOINT3D* pt) {
  IMObject* cmd = CmdMgrRunCmd(keyword);
  // The result is either a small status code or a command object; values up to CMDRUN_LASTCODE
  // must not be used as pointers.
  if (reinterpret_cast<uintptr_t>(cmd) <= CMDRUN_LASTCODE) return;
  MSGS_CmdDynEditStart r{this, pt};
  cmd->Msg(MSG_CmdDynEditStart, MpPtr(&r));
}

void CVelEntity::SnapPt2(IMObject* grid, GPOINT2D* p) { MsgTo(grid, MSG_GridSnap, MpPtr(p)); }
void CVelEntity::SnapPt3(IMObject* grid, GPOINT3D* p) { MsgTo(grid, MSG_GridSnapPt3, MpPtr(p)); }

}  // namespace veldb
