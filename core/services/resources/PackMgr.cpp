/*
 * Keeps a list of resource packs and answers look-ups of the files inside them, in one pack or
 * across several. Packs come from a file or from memory, and both ways pass through one
 * registration that checks the whole block before the pack is listed. Outside, a pack is known by
 * the address of its first entry, which requests for one pack match against the list before any of
 * its bytes are read. Entry data is handed out as pointers into the pack's block, so it lasts only
 * as long as that block.
 */
#include "tarnc/PackMgr.h"

#include <cstring>
#include <new>
#include <vector>

#include "services/resources/PackIndexImpl.h"
#include "services/resources/PackWalkImpl.h"
#include "services/resources/RscSvcImpl.h"
#include "services/svc/PathImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Array.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/Image.h"
#include "tarnc/Utf.h"

namespace {

class CPackMgr final : public IPackMgr {
 public:
  static CPackMgr* Make();
  ~CPackMgr() override;
  void* Msg(MSGDISPATCH) override;

 private:
  CPackMgr() = default;

  void* OnGetList() { return m_packs; }
  void* OnAddFile(const char16_t* path);
  void* OnAddMem(const MSGS_PackAddMem* r);
  void* OnFind(const MSGS_PackFind* r);
  void* OnEnum(const MSGS_PackEnum* r);
  void* OnFindFile(const MSGS_PackFindFile* r);
  void* OnEnumFiles(const MSGS_PackEnumFiles* r);
  void* OnFindAny(const MSGS_PackFindAny* r);
  void* OnLoadImage(const MSGS_PackLoadImage* r);

  bool Register(const uint8_t* block, size_t size, bool borrowed, const char16_t* name);
  uint32_t Count() { return m_packs->ArCount(); }
  PACKREC* Rec(uint32_t i) { return static_cast<PACKREC*>(m_packs->ArAt(i)); }
  // The record of a registered pack by its first entry, or null.
  PACKREC* RecOf(const uint8_t* first);
  // Sets size only on a hit, so callers start it at 0.
  const uint8_t* FindIn(const PACKREC* rec, const char16_t* name, uint32_t* size);

  IArray* m_packs = nullptr;
  // The name index of each registered pack. A record the index does not
  // cover (one added through the list itself) is walked.
  std::vector<PackIndex> m_index;
};

CPackMgr* CPackMgr::Make() {
  auto* mgr = new (std::nothrow) CPackMgr();
  if (!mgr) return nullptr;
  mgr->m_packs = MakeArray(sizeof(PACKREC), 64, 8);
  if (!mgr->m_packs) {
    delete mgr;
    return nullptr;
  }
  // Published only once the list exists, so whoever finds the manager here can send it requests at
  // once.
  pgp[hPackMgr] = mgr;
  // Packs carried as module resources exist only on the system the format
  // comes from; here the built-in pack is registered by the framework.
  return mgr;
}

CPackMgr::~CPackMgr() {
  if (m_packs) {
    for (uint32_t i = 0, n = Count(); i < n; ++i) {
      PACKREC* rec = Rec(i);
      // first stands behind the 4-byte magic, so stepping back 4 gives the address the file read
      // returned. Borrowed blocks belong to whoever added them.
      if (!rec->borrowed) svc::FreeFileBlock(const_cast<uint8_t*>(rec->first - 4));
    }
    m_packs->Release();
  }
  // An instance that failed in Make was never published, so a manager already in the slot stays
  // there.
  if (pgp[hPackMgr] == this) pgp[hPackMgr] = nullptr;
}

void* CPackMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_PackGetList:
      return OnGetList();
    case MSG_PackAddFile:
      return OnAddFile(MPARMPTR(const char16_t*));
    case MSG_PackAddMem:
      return OnAddMem(MPARMPTR(const MSGS_PackAddMem*));
    case MSG_PackFind:
      return OnFind(MPARMPTR(const MSGS_PackFind*));
    case MSG_PackEnum:
      return OnEnum(MPARMPTR(const MSGS_PackEnum*));
    case MSG_PackFindFile:
      return OnFindFile(MPARMPTR(const MSGS_PackFindFile*));
    case MSG_PackEnumFiles:
      return OnEnumFiles(MPARMPTR(const MSGS_PackEnumFiles*));
    case MSG_PackFindAny:
      return OnFindAny(MPARMPTR(const MSGS_PackFindAny*));
    case MSG_PackLoadImage:
      return OnLoadImage(MPARMPTR(const MSGS_PackLoadImage*));
  }
  return IM_RTN_IGNORED;
}

bool CPackMgr::Register(const uint8_t* block, size_t size, bool borrowed, const char16_t* name) {
  // The record keeps the size as int32_t, hence the upper limit. After PackCheck the size is also
  // at least 8, so the size - 4 used here and in the look-ups cannot wrap.
  if (size > 0x7FFFFFFF || !PackCheck(block, size)) {
    RscLog(u"Damaged resource pack refused: ", name);
    return false;
  }
  PACKREC rec{};
  rec.first = block + 4;
  rec.borrowed = borrowed ? 1 : 0;
  rec.size = static_cast<int32_t>(size);
  svc::StrCopyN(rec.name, name, PACK_NAME_MAX - 1);
  // On false the block still belongs to the caller. From here on the record refers to it, so
  // nothing below may turn the result into a failure.
  if (!m_packs->ArAppend(&rec, 1)) return false;
  try {
    PackIndex index;
    // Built over the same start and length that FindIn asks for: a block of 1004 bytes is indexed
    // as 1000. If the two differed, Covers would fail and each look-up would walk the pack.
    if (index.Build(rec.first, size - 4)) m_index.push_back(std::move(index));
  } catch (const std::bad_alloc&) {
    // Look-ups in this pack walk it.
  }
  return true;
}

void* CPackMgr::OnAddFile(const char16_t* path) {
  uint8_t* block = nullptr;
  uint32_t size = 0;
  if (!path || !svc::ReadFile(path, &block, &size)) return RtnBool(false);
  // Named by the file name without its folder and extension.
  const char16_t* file = svc::FindFileName(path);
  const char16_t* ext = svc::FindExt(file);
  // The name stops where the extension starts. Without an extension, or with one that starts at
  // the first character, the whole file name is used, so the pack is not left with an empty name.
  uint32_t n = static_cast<uint32_t>((ext && ext > file ? ext : file + svc::StrLen(file)) - file);
  if (n > PACK_NAME_MAX - 1) n = PACK_NAME_MAX - 1;
  char16_t name[PACK_NAME_MAX];
  svc::StrCopyN(name, file, n);
  name[n] = 0;
  if (!Register(block, size, false, name)) {
    // A refused block has no record, so the destructor would never free it.
    svc::FreeFileBlock(block);
    return RtnBool(false);
  }
  return RtnBool(true);
}

void* CPackMgr::OnAddMem(const MSGS_PackAddMem* r) {
  if (!r || !r->pack) return RtnBool(false);
  // The bytes are not copied, so the caller must keep them in place while the manager lives. Every
  // pack added this way gets the same name, and OnFind by that name answers the first one
  // registered.
  return RtnBool(Register(static_cast<const uint8_t*>(r->pack), r->size, true, u"packrsc"));
}

void* CPackMgr::OnFind(const MSGS_PackFind* r) {
  if (!r) return nullptr;
  if (r->size) *r->size = 0;
  if (!r->name) return nullptr;
  for (uint32_t i = 0, n = Count(); i < n; ++i) {
    PACKREC* rec = Rec(i);
    if (svc::StrICmp(rec->name, r->name) != 0) continue;
    if (r->size) *r->size = rec->size;
    // This address is what OnFindFile and OnEnumFiles expect as their pack.
    return const_cast<uint8_t*>(rec->first);
  }
  return nullptr;
}

void* CPackMgr::OnEnum(const MSGS_PackEnum* r) {
  if (!r || !r->receiver) return IM_RTN_NOTHING;
  // A receiver may register more packs; those are not offered in this run.
  for (uint32_t i = 0, n = Count(); i < n; ++i) {
    // Fetched anew on each pass, so no record pointer is kept across a call to the receiver.
    PACKREC* rec = Rec(i);
    if (r->mask && !svc::MatchWild(r->mask, rec->name)) continue;
    r->receiver->Msg(r->msg, MpPtr(rec->first));
  }
  return IM_RTN_NOTHING;
}

PACKREC* CPackMgr::RecOf(const uint8_t* first) {
  if (!first) return nullptr;
  for (uint32_t i = 0, n = Count(); i < n; ++i) {
    PACKREC* rec = Rec(i);
    if (rec->first == first) return rec;
  }
  return nullptr;
}

const uint8_t* CPackMgr::FindIn(const PACKREC* rec, const char16_t* name, uint32_t* size) {
  const size_t bytes = static_cast<size_t>(rec->size) - 4;
  for (const PackIndex& index : m_index) {
    if (!index.Covers(rec->first, bytes)) continue;
    const PackEntry* e = index.Find(name);
    // A miss in the index is final: it was filled by the same walk as the one below, so walking
    // again would find nothing more.
    if (!e) return nullptr;
    *size = e->stored;
    return e->data;
  }
  PackWalk walk(rec->first, static_cast<size_t>(rec->size) - 4);
  PackEntry e;
  while (walk.Next(&e)) {
    if (!PackNameIs(e.name, name)) continue;
    *size = e.stored;
    return e.data;
  }
  return nullptr;
}

void* CPackMgr::OnFindFile(const MSGS_PackFindFile* r) {
  if (!r) return nullptr;
  if (r->size) *r->size = 0;
  // Only a registered pack has a known size to walk within.
  const PACKREC* rec = RecOf(r->pack);
  if (!rec || !r->name) return nullptr;
  uint32_t size = 0;
  const uint8_t* data = FindIn(rec, r->name, &size);
  if (data && r->size) *r->size = static_cast<int32_t>(size);
  return const_cast<uint8_t*>(data);
}

void* CPackMgr::OnEnumFiles(const MSGS_PackEnumFiles* r) {
  if (!r || !r->receiver) return IM_RTN_NOTHING;
  const PACKREC* rec = RecOf(r->pack);
  if (!rec) return IM_RTN_NOTHING;
  // The walk takes its own start and length, and rec is not used again once the receiver is being
  // called.
  PackWalk walk(rec->first, static_cast<size_t>(rec->size) - 4);
  PackEntry e;
  while (walk.Next(&e)) {
    if (r->mask && !svc::MatchWildA(r->mask, e.name)) continue;
    // Lives on the stack for one call, so a receiver must copy what it wants to keep. Entries that
    // repeat a name are each offered here, while a look-up by name finds only the first.
    MSGS_PackOnFile f{r->pack, e.data, static_cast<int32_t>(e.stored), static_cast<int32_t>(e.original)};
    r->receiver->Msg(MSG_PackOnFile, MpPtr(&f));
  }
  return IM_RTN_NOTHING;
}

void* CPackMgr::OnFindAny(const MSGS_PackFindAny* r) {
  if (!r) return nullptr;
  if (r->size) *r->size = 0;
  if (!r->name) return nullptr;
  for (uint32_t i = 0, n = Count(); i < n; ++i) {
    const PACKREC* rec = Rec(i);
    if (r->mask && !svc::MatchWild(r->mask, rec->name)) continue;
    uint32_t size = 0;
    // Packs are tried in the order they were registered. If the first and third both hold the
    // name, the first one's data is returned, unless the mask excludes that pack.
    if (const uint8_t* data = FindIn(rec, r->name, &size)) {
      if (r->size) *r->size = static_cast<int32_t>(size);
      return const_cast<uint8_t*>(data);
    }
  }
  return nullptr;
}

void* CPackMgr::OnLoadImage(const MSGS_PackLoadImage* r) {
  if (!r || !r->name) return nullptr;
  int32_t size = 0;
  MSGS_PackFindAny find{r->mask, r->name, &size};
  const void* data = OnFindAny(&find);
  if (!data) return nullptr;
  // The image loader gets the bytes as they are stored in the pack; nothing is unpacked on the
  // way.
  return LoadImgFromMem(r->name, data, static_cast<uint32_t>(size));
}

}  // namespace

IPackMgr* MakePackMgr() { return CPackMgr::Make(); }
