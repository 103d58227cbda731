#include "tarnc/RscMgr.h"

#include <cstring>
#include <new>
#include <string>

#include "services/resources/RscSvcImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "services/svc/TokenImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Array.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/Image.h"
#include "tarnc/Index.h"
#include "tarnc/PackMgr.h"
#include "tarnc/Str.h"
#include "tarnc/Svc.h"
#include "tarnc/Utf.h"

namespace {

constexpr uint32_t kTableCount = 256;
constexpr uint32_t kLineMax = 4095;
// The byte stores stay addressable by the index's offsets.
constexpr uint64_t kStoreMax = 0x7FFFFFF0;

// The keywords of a script, in the order whose 1-based positions follow.
constexpr char16_t kKeywords[] = u"END\0XPID\0*\0VAR\0SVAR\0MLTEXT\0IMAGE\0DATA\0";
enum Keyword : int32_t { kEnd = 1, kXpid, kStar, kVar, kSvar, kMltext, kImage, kData };

// An item's index entry: its offset in the store shifted left by 2 and its
// kind in the low bits, so that no entry is 0 and objects are told apart.
enum ItemKind : uintptr_t { kText = 1, kBlock = 2, kObject = 3 };

class CRscMgr final : public IRscMgr {
 public:
  static CRscMgr* Make();
  ~CRscMgr() override;
  void* Msg(MSGDISPATCH) override;

 private:
  CRscMgr() = default;

  void* OnLoadFile(const char16_t* path);
  void* OnLoadText(const char* utf8);
  void* OnParse(const char16_t* text) { return RtnBool(Parse(text)); }
  void* OnGetText(uint32_t id);
  void* OnGetObject(uint32_t id);
  void* OnAlloc(const MSGS_RscAlloc* r) { return r ? Alloc(r->id, r->size) : nullptr; }
  void* OnInitAlertVars();
  void* OnPackOnPack(const uint8_t* pack);
  void* OnPackOnFile(const MSGS_PackOnFile* r);

  bool LoadUtf8(const char* text, size_t n);
  bool Parse(const char16_t* text);
  bool ParseKeywordLine(int32_t kw, const char16_t* c);
  bool SelectTable(int32_t moduleId);

  // Appends bytes (zeros for null src) to the table's store, aligned, and
  // records them under the item; answers where they went, or null.
  uint8_t* Put(uint32_t table, uint32_t item, ItemKind kind, const void* src, uint64_t bytes, uint32_t align);
  bool PutText(uint32_t item, const char16_t* text, uint32_t n);
  bool PutObject(uint32_t item, IMObject* obj);
  void* Alloc(uint32_t id, uint32_t size);
  // The item's bytes and kind, or null.
  uint8_t* Item(uint32_t id, ItemKind* kind);

  IImage* LoadImage(const char16_t* name);
  IArray* LoadData(const char16_t* name);
  // The current folder followed by the name, when there is a folder and it fits.
  bool InFolder(char16_t* out, const char16_t* name);

  IArray* m_stores[kTableCount] = {};
  IIndex* m_indexes[kTableCount] = {};
  IArray* m_objects = nullptr;  // images and data arrays, released at the end
  int32_t m_table = -1;
  uint32_t m_item = 0;
  char16_t m_folder[RSC_PATH_MAX] = {};
  char16_t m_path2[RSC_PATH_MAX] = {};
  const uint8_t* m_pack = nullptr;
};

CRscMgr* CRscMgr::Make() {
  auto* mgr = new (std::nothrow) CRscMgr();
  if (!mgr) return nullptr;
  mgr->m_objects = MakeObjArray(512, true);
  if (!mgr->m_objects) {
    delete mgr;
    return nullptr;
  }
  pgp[hRscMgr] = mgr;
  if (auto* packs = GPObj<IPackMgr>(hPackMgr)) packs->PackEnum(nullptr, mgr, MSG_PackOnPack);
  return mgr;
}

CRscMgr::~CRscMgr() {
  for (uint32_t t = 0; t < kTableCount; ++t) {
    if (m_stores[t]) m_stores[t]->Release();
    if (m_indexes[t]) m_indexes[t]->Release();
  }
  if (m_objects) m_objects->Release();
  if (pgp[hRscMgr] == this) pgp[hRscMgr] = nullptr;
}

void* CRscMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_RscLoadFile:
      return OnLoadFile(MPARMPTR(const char16_t*));
    case MSG_RscLoadText:
      return OnLoadText(MPARMPTR(const char*));
    case MSG_RscParse:
      return OnParse(MPARMPTR(const char16_t*));
    case MSG_RscGetText:
      return OnGetText(static_cast<uint32_t>(mp));
    case MSG_RscGetObject:
      return OnGetObject(static_cast<uint32_t>(mp));
    case MSG_RscAlloc:
      return OnAlloc(MPARMPTR(const MSGS_RscAlloc*));
    case MSG_RscInitAlertVars:
      return OnInitAlertVars();
    case MSG_PackOnPack:
      return OnPackOnPack(MPARMPTR(const uint8_t*));
    case MSG_PackOnFile:
      return OnPackOnFile(MPARMPTR(const MSGS_PackOnFile*));
  }
  return IM_RTN_IGNORED;
}

// ---------------------------------------------------------------------------
// Loading

void* CRscMgr::OnLoadFile(const char16_t* path) {
  if (!path) return RtnBool(false);
  char16_t full[RSC_PATH_MAX];
  RscExpandPath(full, path);
  RscLog(u"Loading .rsc file: ", full);
  if (!full[0]) return RtnBool(false);
  MRef<IStr> text(svc::ReadTextFile(full));
  if (!text) return RtnBool(false);
  // The folder as given, macros and all, for the files the script names.
  const char16_t* name = path;
  for (const char16_t* p = path; *p; ++p)
    if (*p == u'/' || *p == u'\\') name = p + 1;
  const auto n = static_cast<uint32_t>(name - path);
  m_folder[0] = 0;
  if (n < RSC_PATH_MAX) {
    std::memcpy(m_folder, path, n * sizeof(char16_t));
    m_folder[n] = 0;
  }
  return RtnBool(Parse(text->StrPtr()));
}

void* CRscMgr::OnLoadText(const char* utf8) {
  if (!utf8) return RtnBool(false);
  return RtnBool(LoadUtf8(utf8, std::strlen(utf8)));
}

bool CRscMgr::LoadUtf8(const char* text, size_t n) {
  std::u16string wide(n + 1, u'\0');
  const auto* src = reinterpret_cast<const uint8_t*>(text);
  char16_t* dst = wide.data();
  dst = Utf8ToUtf16LenientTo(src, src + n, dst, wide.data() + n);
  *dst = 0;
  m_folder[0] = 0;
  const char16_t* start = wide.c_str();
  if (*start == u'\xFEFF') ++start;
  return Parse(start);
}

void* CRscMgr::OnPackOnPack(const uint8_t* pack) {
  if (auto* packs = GPObj<IPackMgr>(hPackMgr)) packs->PackEnumFiles(pack, u"*.RSC", this);
  return IM_RTN_NOTHING;
}

void* CRscMgr::OnPackOnFile(const MSGS_PackOnFile* r) {
  // A packed entry would have to be unpacked first; none is written.
  if (!r || !r->data || r->stored != r->original || r->stored < 0) return IM_RTN_NOTHING;
  m_pack = r->pack;
  LoadUtf8(static_cast<const char*>(r->data), static_cast<size_t>(r->stored));
  m_pack = nullptr;
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Parsing

bool CRscMgr::Parse(const char16_t* text) {
  m_table = -1;
  if (!text) return false;
  char16_t line[kLineMax + 1];
  const char16_t* p = text;
  while (*p) {
    const char16_t* start = p;
    while (*p && !svc::IsLineEnd(*p)) ++p;
    const auto len = static_cast<size_t>(p - start);
    if (*p == u'\r') ++p;
    if (*p == u'\n') ++p;
    if (len == 0) continue;
    if (len > kLineMax) return false;
    std::memcpy(line, start, len * sizeof(char16_t));
    line[len] = 0;
    if (line[0] == u'/' && line[1] == u'/') continue;

    if (line[0] == u'*') {
      // A string line: "*" item "," text, the text kept as written.
      const char16_t* c = line + 1;
      int32_t item = 0;
      if (m_table < 0 || !svc::ScanInt(&c, &item, nullptr) || item < 0 || item > 0xFFFF) return false;
      if (!PutText(static_cast<uint32_t>(item), c, static_cast<uint32_t>(line + len - c))) return false;
      continue;
    }

    const char16_t* c = line;
    char16_t tok[SVC_MAX_TOKEN];
    int32_t kw = 0;
    if (!svc::ScanKeyword(&c, &kw, nullptr, kKeywords, tok, SVC_MAX_TOKEN)) return false;
    if (kw == kEnd) return true;
    if (kw != kXpid && m_table < 0) return false;
    if (kw == kMltext) {
      // The block runs to the next line that begins with '*', which ends it.
      int32_t item = 0;
      if (!svc::ScanInt(&c, &item, nullptr) || item < 0 || item > 0xFFFF) return false;
      const char16_t* body = p;
      const char16_t* q = p;
      while (*q && *q != u'*') {
        while (*q && !svc::IsLineEnd(*q)) ++q;
        if (*q == u'\r') ++q;
        if (*q == u'\n') ++q;
      }
      // A block that reaches the end of the text is not complete.
      if (!*q) return false;
      const uint64_t n = static_cast<uint64_t>(q - body);
      if (n >= kStoreMax / 2 || !PutText(static_cast<uint32_t>(item), body, static_cast<uint32_t>(n)))
        return false;
      while (*q && !svc::IsLineEnd(*q)) ++q;
      if (*q == u'\r') ++q;
      if (*q == u'\n') ++q;
      p = q;
      continue;
    }
    if (!ParseKeywordLine(kw, c)) return false;
  }
  return false;
}

bool CRscMgr::SelectTable(int32_t moduleId) {
  const int32_t slot = RscModuleSlot(moduleId);
  if (slot < 0 || slot >= static_cast<int32_t>(kTableCount)) {
    m_table = -1;
    return false;
  }
  const auto t = static_cast<uint32_t>(slot);
  if (!m_stores[t]) m_stores[t] = MakeArray(1, 256, 8);
  if (!m_indexes[t]) m_indexes[t] = MakeIndex(256, 256);
  if (!m_stores[t] || !m_indexes[t]) {
    m_table = -1;
    return false;
  }
  m_table = slot;
  return true;
}

// The arguments of a keyword line other than END and MLTEXT; c stands behind
// the keyword. False for a malformed line.
bool CRscMgr::ParseKeywordLine(int32_t kw, const char16_t* c) {
  int32_t n = 0;
  char16_t stop = 0;
  if (!svc::ScanInt(&c, &n, &stop)) return false;
  if (kw == kXpid) return SelectTable(n);  // the rest of the line is ignored
  if (n < 0 || n > 0xFFFF) return false;
  const auto item = static_cast<uint32_t>(n);
  m_item = item;
  switch (kw) {
    case kStar:
      return PutText(item, c, svc::StrLen(c));
    case kVar:
    case kSvar: {
      int32_t size = 0;
      if (!svc::ScanInt(&c, &size, nullptr) || size < 0) return false;
      if (kw == kVar) return Alloc(RscId(static_cast<uint32_t>(m_table), item), static_cast<uint32_t>(size));
      // At most size units of the text are kept, and always a terminator
      // behind them, so that readers find the end of a text cut to its size.
      uint32_t len = svc::StrLen(c);
      if (len > static_cast<uint32_t>(size)) len = static_cast<uint32_t>(size);
      return PutText(item, c, len);
    }
    case kImage:
    case kData: {
      // The comma before the quoted name may be missing.
      if (stop == u'"') --c;
      char16_t name[RSC_PATH_MAX];
      if (!svc::ScanQuoted(&c, name, RSC_PATH_MAX, nullptr)) return false;
      IMObject* obj = kw == kImage ? static_cast<IMObject*>(LoadImage(name)) : LoadData(name);
      if (obj && !m_objects->ArAppend(&obj, 1)) {
        obj->Release();
        return false;
      }
      return PutObject(item, obj);
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// The stores

uint8_t* CRscMgr::Put(uint32_t table, uint32_t item, ItemKind kind, const void* src, uint64_t bytes,
                      uint32_t align) {
  if (table >= kTableCount || item > 0xFFFF || !m_stores[table]) return nullptr;
  IArray* store = m_stores[table];
  const uint64_t used = store->ArCount();
  const uint64_t at = (used + align - 1) / align * align;
  if (at + bytes > kStoreMax) return nullptr;
  if (!store->ArSetCount(static_cast<uint32_t>(at + bytes))) return nullptr;
  auto* base = static_cast<uint8_t*>(store->ArData());
  std::memset(base + used, 0, static_cast<size_t>(at - used));
  if (src)
    std::memcpy(base + at, src, static_cast<size_t>(bytes));
  else
    std::memset(base + at, 0, static_cast<size_t>(bytes));
  const uintptr_t entry = static_cast<uintptr_t>(at) << 2 | kind;
  if (!m_indexes[table]->IdxSet(item, reinterpret_cast<void*>(entry))) return nullptr;
  return base + at;
}

bool CRscMgr::PutText(uint32_t item, const char16_t* text, uint32_t n) {
  uint8_t* at = Put(static_cast<uint32_t>(m_table), item, kText, nullptr, (uint64_t{n} + 1) * 2, 2);
  if (!at) return false;
  std::memcpy(at, text, size_t{n} * 2);
  return true;
}

bool CRscMgr::PutObject(uint32_t item, IMObject* obj) {
  return Put(static_cast<uint32_t>(m_table), item, kObject, &obj, sizeof obj, 8) != nullptr;
}

void* CRscMgr::Alloc(uint32_t id, uint32_t size) {
  return Put(id >> 16, id & 0xFFFF, kBlock, nullptr, size, 8);
}

uint8_t* CRscMgr::Item(uint32_t id, ItemKind* kind) {
  const uint32_t table = id >> 16;
  if (table >= kTableCount || !m_stores[table]) return nullptr;
  const auto entry = reinterpret_cast<uintptr_t>(m_indexes[table]->IdxGet(id & 0xFFFF));
  if (!entry) return nullptr;
  *kind = static_cast<ItemKind>(entry & 3);
  return static_cast<uint8_t*>(m_stores[table]->ArData()) + (entry >> 2);
}

void* CRscMgr::OnGetText(uint32_t id) {
  if (id == 0) return m_folder;
  if (id == 1) return m_path2;
  ItemKind kind;
  uint8_t* at = Item(id, &kind);
  return at ? static_cast<void*>(at) : const_cast<char16_t*>(RSC_MISSING_TEXT);
}

void* CRscMgr::OnGetObject(uint32_t id) {
  ItemKind kind;
  uint8_t* at = Item(id, &kind);
  // Only an object item holds a pointer; texts and blocks are not objects.
  if (!at || kind != kObject) return nullptr;
  IMObject* obj;
  std::memcpy(&obj, at, sizeof obj);
  return obj;
}

void* CRscMgr::OnInitAlertVars() {
  Alloc(RscId(0, RSC_ALERT_TITLE), 512);
  Alloc(RscId(0, RSC_ALERT_TEXT), 1024);
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Files named by IMAGE and DATA lines

bool CRscMgr::InFolder(char16_t* out, const char16_t* name) {
  const uint32_t a = svc::StrLen(m_folder), b = svc::StrLen(name);
  if (a == 0 || a + b >= RSC_PATH_MAX) return false;
  // The folder is kept as the script's path gave it, macros and all.
  char16_t joined[RSC_PATH_MAX];
  std::memcpy(joined, m_folder, a * sizeof(char16_t));
  std::memcpy(joined + a, name, (b + 1) * sizeof(char16_t));
  return RscExpandPath(out, joined);
}

IImage* CRscMgr::LoadImage(const char16_t* name) {
  if (m_pack) {
    auto* packs = GPObj<IPackMgr>(hPackMgr);
    int32_t size = 0;
    const uint8_t* data = packs ? packs->PackFindFile(m_pack, name, &size) : nullptr;
    return data ? LoadImgFromMem(name, data, static_cast<uint32_t>(size)) : nullptr;
  }
  char16_t path[RSC_PATH_MAX];
  if (InFolder(path, name))
    if (IImage* img = LoadImgFile(path)) return img;
  if (!RscExpandPath(path, name)) return nullptr;
  return LoadImgFile(path);
}

IArray* CRscMgr::LoadData(const char16_t* name) {
  if (m_pack) {
    auto* packs = GPObj<IPackMgr>(hPackMgr);
    int32_t size = 0;
    const uint8_t* data = packs ? packs->PackFindFile(m_pack, name, &size) : nullptr;
    if (data) {
      IArray* ar = MakeArray(0x4000);
      if (!ar) return nullptr;
      if (size > 0 && !ar->ArAppend(data, static_cast<uint32_t>(size))) {
        ar->Release();
        return nullptr;
      }
      ar->ArCompact();
      return ar;
    }
  }
  char16_t path[RSC_PATH_MAX];
  if (InFolder(path, name))
    if (IArray* ar = MakeArrayFromFile(path)) return ar;
  if (!RscExpandPath(path, name)) return nullptr;
  return MakeArrayFromFile(path);
}

}  // namespace

IRscMgr* MakeRscMgr() { return CRscMgr::Make(); }
