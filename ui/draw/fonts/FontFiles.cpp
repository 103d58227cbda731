/*
 * Reads font files into a FONTFILE from a pack, a path or a folder plus a plain name, and indexes
 * two font folder trees by folded file name. The inPack flag that each successful reader sets
 * tells FreeFile whether the bytes are to be freed. An index is filled while Build walks the
 * folders and paths come back through Add; Find then answers from the maps without touching the
 * disk.
 */
#include <cstdlib>
#include <cstring>

#include "draw/fonts/FontFilesImpl.h"
#include "tarnc/LogMgr.h"
#include "tarnc/PackMgr.h"
#include "tarnc/SystemM.h"

namespace fontfiles {

namespace {

constexpr char16_t kUserFonts[] = u"%Fonts";
constexpr char16_t kSystemFonts[] = u"/usr/share/fonts";

size_t Len(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

const char16_t* BaseName(const char16_t* path) {
  const char16_t* base = path;
  for (const char16_t* p = path; *p; ++p)
    if (*p == u'/' || *p == u'\\') base = p + 1;
  return base;
}

}  // namespace

// Two dots in a row refuse the name wherever they stand, so "a..b.ttf" fails as "../b.ttf" does.
bool IsPlainName(const char16_t* name) {
  if (!name || !*name) return false;
  for (const char16_t* p = name; *p; ++p) {
    if (*p == u'/' || *p == u'\\') return false;
    if (p[0] == u'.' && p[1] == u'.') return false;
  }
  return true;
}

// Only A to Z change, so accented capitals still differ from their small forms; null folds to the
// empty string.
std::u16string Fold(const char16_t* name) {
  std::u16string s = name ? name : u"";
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

bool FromPacks(const char16_t* name, FONTFILE* out) {
  auto* packs = GPObj<IPackMgr>(hPackMgr);
  if (!packs || !name || !*name) return false;
  int32_t size = 0;
  const uint8_t* data = packs->PackFindAny(nullptr, name, &size);
  if (!data || size <= 0) return false;
  out->bytes = const_cast<uint8_t*>(data);
  out->size = static_cast<uint32_t>(size);
  out->inPack = 1;
  return true;
}

bool FromPath(const char16_t* path, FONTFILE* out) {
  auto* svc = GPObj<IServices>(hServices);
  if (!svc || !path) return false;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!svc->SvcReadFile(path, &data, &size) || !data) return false;
  // An empty file counts as a failure; its buffer is freed here because the caller is handed
  // nothing to free.
  if (size == 0) {
    std::free(data);
    return false;
  }
  out->bytes = data;
  out->size = size;
  out->inPack = 0;
  return true;
}

bool FromFolder(const char16_t* folder, const char16_t* name, FONTFILE* out) {
  if (!IsPlainName(name)) return false;
  const size_t a = Len(folder), b = Len(name);
  // The terminator needs a unit too, so the joined length is at most 259. No separator is
  // inserted: the folder must end with its own.
  if (a + b >= kPathMax) return false;
  char16_t path[kPathMax];
  std::memcpy(path, folder, a * sizeof(char16_t));
  std::memcpy(path + a, name, (b + 1) * sizeof(char16_t));
  return FromPath(path, out);
}

std::u16string CompleteName(const char16_t* name) {
  std::u16string s = name ? name : u"";
  auto* svc = GPObj<IServices>(hServices);
  const char16_t* ext = svc ? svc->SvcFindExt(s.c_str()) : nullptr;
  if (!ext || !*ext) s += u".ttf";
  return s;
}

void Log(const char16_t* text, const char16_t* text2) {
  if (IMObject* sys = pgp[hSystemM]) {
    MSGS_LogLine line{text, text2};
    sys->Msg(MSG_LogLine, MpPtr(&line));
  }
}

void FreeFile(FONTFILE* file) {
  if (file->bytes && !file->inPack) std::free(file->bytes);
  file->bytes = nullptr;
  file->size = 0;
}

void FolderIndex::Build(IMObject* receiver, MSGID msg) {
  // Set before the system object is checked, so Built reports true even when no walk could be
  // made.
  m_built = true;
  IMObject* sys = pgp[hSystemM];
  if (!sys) return;
  const struct {
    const char16_t* folder;
    Map* map;
  } roots[] = {{kUserFonts, &m_user}, {kSystemFonts, &m_system}};
  for (const auto& root : roots) {
    // Add writes into the map chosen here and drops paths that arrive while this is null.
    m_filling = root.map;
    MSGS_SysEnumFiles walk{receiver, msg, root.folder, u"*", 1, 0};
    sys->Msg(MSG_SysEnumFiles, MpPtr(&walk));
  }
  m_filling = nullptr;
}

void FolderIndex::Add(const char16_t* path) {
  // A path that does not fit the found-path buffer is not taken.
  if (!m_filling || !path || Len(path) >= kPathMax) return;
  (*m_filling)[Fold(BaseName(path))] = path;
}

const char16_t* FolderIndex::Find(const char16_t* name) const {
  if (!IsPlainName(name)) return nullptr;
  const std::u16string key = Fold(name);
  for (const Map* m : {&m_user, &m_system}) {
    auto it = m->find(key);
    // The pointer leads into the stored string, so it holds only until that entry is replaced or
    // the index ends.
    if (it != m->end()) return it->second.c_str();
  }
  return nullptr;
}

}  // namespace fontfiles
