// File names, extensions, masks and relative paths.
#include "services/svc/PathImpl.h"
#include "services/svc/SvcSystemImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Svc.h"

namespace svc {
namespace {

// Takes paths apart, compares them and builds new ones. FindFileName and FindExt return pointers
// into the caller's text, and SetExt and FileKind rest on them. The builders check the length
// before they write; cap counts the terminator, and on failure they leave out empty and return
// false. Both kinds of separator count as equal in comparisons.
bool CopyFits(char16_t* out, uint32_t cap, const char16_t* a, const char16_t* b = nullptr) {
  uint32_t la = StrLen(a), lb = StrLen(b);
  if (la + lb >= cap) {
    out[0] = 0;
    return false;
  }
  StrCopy(StrCopy(out, a), b);
  return true;
}

// Drops one trailing separator but keeps a lone one, so the root "/" does not become empty.
uint32_t LenWithoutTrailingSep(const char16_t* s, uint32_t n) { return n > 1 && IsSep(s[n - 1]) ? n - 1 : n; }

}  // namespace

// A path that ends in a separator gives the empty text at its end.
const char16_t* FindFileName(const char16_t* path) {
  const char16_t* name = path;
  for (const char16_t* p = path; *p; ++p)
    if (IsSep(*p)) name = p + 1;
  return name;
}

// Without a dot the result points at the terminator, which is where SetExt then appends. Dots in
// folder names do not count: "a.b/c" has no extension.
const char16_t* FindExt(const char16_t* path) {
  const char16_t* from = FindFileName(path);
  if (!*from) from = path;  // ends with a separator: search it all
  const char16_t* dot = nullptr;
  const char16_t* p = from;
  for (; *p; ++p)
    if (*p == u'.') dot = p;
  return dot ? dot : p;
}

// ext brings its own dot. For "a/b.txt" and ".h" the extension starts at 3, so "a/b.h" needs a cap
// of at least 6.
bool SetExt(char16_t* path, uint32_t cap, const char16_t* ext) {
  auto at = static_cast<uint32_t>(FindExt(path) - path);
  if (at + StrLen(ext) >= cap) return false;
  StrCopy(path + at, ext);
  return true;
}

// Masks are separated by ';' and the first match decides. Blanks around a mask are part of it.
bool MatchAny(const char16_t* masks, const char16_t* name) {
  if (!masks || !name) return false;
  for (const char16_t* m = masks; *m;) {
    const char16_t* e = m;
    while (*e && *e != u';') ++e;
    if (MatchWildN(m, e, name)) return true;
    m = *e ? e + 1 : e;
  }
  return false;
}

bool SamePath(const char16_t* a, const char16_t* b) {
  // Two nulls are the same path; null and an empty text are not.
  if (!a || !b) return a == b;
  // File names are case-sensitive on disk.
  uint32_t la = LenWithoutTrailingSep(a, StrLen(a)), lb = LenWithoutTrailingSep(b, StrLen(b));
  if (la != lb) return false;
  for (uint32_t i = 0; i < la; ++i)
    if (a[i] != b[i] && !(IsSep(a[i]) && IsSep(b[i]))) return false;
  return true;
}

bool MakeRelPath(char16_t* out, uint32_t cap, const char16_t* path, const char16_t* base,
                 const char16_t* basePath) {
  char16_t full[SVC_MAX_PATH];
  if (!ExpandPath(full, SVC_MAX_PATH, path, basePath)) {
    out[0] = 0;
    return false;
  }
  char16_t prefix = base ? u'$' : u'#';
  char16_t pgm[SVC_MAX_PATH];
  // Without a program folder the base is empty, and the full path is written.
  if (!base) base = NamedPath(u"%LogicalPgmPath", pgm, SVC_MAX_PATH) ? pgm : u"";
  uint32_t n = LenWithoutTrailingSep(base, StrLen(base));
  // A separator must follow the base, so "/data/app2" is not below "/data/app". With base
  // "/data/app", "/data/app/x.h" becomes "$x.h"; the base itself stays a full path.
  bool below = n > 0 && StrLen(full) > n && IsSep(full[n]);
  for (uint32_t i = 0; below && i < n; ++i) below = full[i] == base[i] || (IsSep(full[i]) && IsSep(base[i]));
  if (!below) return CopyFits(out, cap, full);
  char16_t p[2] = {prefix, 0};
  return CopyFits(out, cap, p, full + n + 1);
}

bool MakeAppPath(char16_t* out, uint32_t cap, const char16_t* subfolder, const char16_t* name) {
  // A name that starts with a separator is taken as a complete path, and the subfolder is ignored.
  if (name && IsSep(name[0])) return CopyFits(out, cap, name);
  char16_t app[SVC_MAX_PATH];
  if (!NamedPath(u"%AppPath", app, SVC_MAX_PATH)) {
    out[0] = 0;
    return false;
  }
  uint32_t la = StrLen(app), ls = StrLen(subfolder), ln = StrLen(name);
  // Counts one separator after the application folder and one after a subfolder: lengths 10, 3 and
  // 5 make 20 units and need a cap of 21.
  if (la + 1 + (subfolder ? ls + 1 : 0) + ln >= cap) {
    out[0] = 0;
    return false;
  }
  char16_t* p = StrCopy(out, app);
  *p++ = u'/';
  if (subfolder) {
    p = StrCopy(p, subfolder);
    *p++ = u'/';
  }
  StrCopy(p, name);
  return true;
}

bool ProgramFile(char16_t* out, uint32_t cap, const char16_t* ext) {
  char16_t pgm[SVC_MAX_PATH];
  const char16_t* name = ProgramFileName();
  // The name must fit with its present extension too, even if the new one is shorter, because it
  // is copied before SetExt runs.
  if (!NamedPath(u"%LogicalPgmPath", pgm, SVC_MAX_PATH) || StrLen(pgm) + 1 + StrLen(name) >= cap) {
    out[0] = 0;
    return false;
  }
  char16_t* p = StrCopy(out, pgm);
  *p++ = u'/';
  StrCopy(p, name);
  // SetExt leaves the old name in place when it refuses, so out has to be emptied here.
  if (!SetExt(out, cap, ext)) {
    out[0] = 0;
    return false;
  }
  return true;
}

// Goes by the last extension alone and does not open the file: "a.html.bak" is SVC_FILE_OTHER.
uint32_t FileKind(const char16_t* path) {
  static constexpr const char16_t* kText[] = {u".html", u".htm", u".txt", u".xml", u".json"};
  static constexpr const char16_t* kImage[] = {u".png", u".jpeg", u".jpg", u".bmp", u".ico", u".gif"};
  if (!path) return SVC_FILE_OTHER;
  const char16_t* ext = FindExt(path);
  for (const char16_t* e : kText)
    if (StrICmp(ext, e) == 0) return SVC_FILE_TEXT;
  for (const char16_t* e : kImage)
    if (StrICmp(ext, e) == 0) return SVC_FILE_IMAGE;
  return SVC_FILE_OTHER;
}

}  // namespace svc
