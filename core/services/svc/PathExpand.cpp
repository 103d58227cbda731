// Expanding and normalising paths.
#include "services/svc/PathImpl.h"
#include "services/svc/SvcSystemImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Svc.h"

namespace svc {
namespace {

// A bounded writer: once something does not fit it refuses everything after.
class PathBuf {
 public:
  PathBuf(char16_t* p, uint32_t cap) : m_p(p), m_cap(cap) { m_p[0] = 0; }
  void Put(const char16_t* s, uint32_t n) {
    if (!m_ok || n >= m_cap - m_len) {
      m_ok = false;
      return;
    }
    for (uint32_t i = 0; i < n; ++i) m_p[m_len + i] = s[i];
    m_len += n;
    m_p[m_len] = 0;
  }
  void Put(const char16_t* s) { Put(s, StrLen(s)); }
  void PutChar(char16_t c) { Put(&c, 1); }
  // Ends the text with exactly one separator.
  void OneSep() {
    while (m_len && IsSep(m_p[m_len - 1])) m_p[--m_len] = 0;
    PutChar(u'/');
  }
  void Refuse() { m_ok = false; }
  bool ok() const { return m_ok; }
  uint32_t len() const { return m_len; }

 private:
  char16_t* m_p;
  uint32_t m_cap;
  uint32_t m_len = 0;
  bool m_ok = true;
};

// Room for the unnormalised text: ".." components may shorten it later.
constexpr uint32_t kWorkUnits = 4 * SVC_MAX_PATH;

bool IsLocalhost(const char16_t* in) {
  static constexpr char16_t kHost[] = u"//LOCALHOST/";
  for (int i = 0; i < 12; ++i) {
    char16_t c = in[i] == u'\\' ? u'/' : AsciiUpper(in[i]);
    if (c != kHost[i]) return false;
  }
  return true;
}

// The folder a prefix character stands for, into buf; false when there is none.
bool PrefixFolder(char16_t c, const char16_t* basePath, char16_t* buf, uint32_t cap) {
  switch (c) {
    case u'!':
      return NamedPath(u"%UserAppData", buf, cap);
    case u'#':
      return NamedPath(u"%LogicalPgmPath", buf, cap);
    case u'|':
      return NamedPath(u"%InstalledAt", buf, cap);
    case u'~':
      return NamedPath(u"%Home", buf, cap);
    case u'@':
      if (basePath && *basePath) return StrLen(basePath) < cap && StrCopy(buf, basePath);
      return NamedPath(u"%LogicalPgmPath", buf, cap);
    case u'$':
      return CurDocFolder(buf, cap);
    default:
      return false;
  }
}

}  // namespace

bool IsBareName(std::u16string_view path) {
  if (path.empty() || path[0] == u'%' || IsPrefixChar(path[0])) return false;
  for (char16_t c : path)
    if (IsSep(c)) return false;
  return true;
}

bool ExpandPath(char16_t* out, uint32_t cap, const char16_t* in, const char16_t* basePath) {
  if (!in || !*in) {
    out[0] = 0;
    return true;
  }
  if (IsLocalhost(in)) in += 11;

  char16_t work[kWorkUnits];
  PathBuf w(work, kWorkUnits);
  char16_t folder[kWorkUnits];
  char16_t c = in[0];
  if (!IsSep(c) && !IsPrefixChar(c) && c != u'%') {
    if (CurDir(folder, kWorkUnits)) {
      w.Put(folder);
      w.OneSep();
    }
  } else if (c == u'%') {
    const char16_t* e = in;
    while (*e && !IsSep(*e)) ++e;
    uint32_t n = static_cast<uint32_t>(e - in);
    char16_t name[SVC_MAX_PATH];
    if (n >= SVC_MAX_PATH) {
      w.Put(in, n);  // no macro is that long: the text as it stands
    } else {
      StrCopyN(name, in, n);
      if (NamedPath(name, folder, kWorkUnits))
        w.Put(folder);
      else
        w.Refuse();
    }
    in = e;
  } else if (IsPrefixChar(c)) {
    if (PrefixFolder(c, basePath, folder, kWorkUnits)) {
      w.Put(folder);
      w.OneSep();
      ++in;
      if (IsSep(*in)) ++in;  // "~/x" as well as "~x"
    } else if (c != u'$') {
      w.Refuse();  // the folder does not fit
    }
    // Without a current document the '$' stays in the text.
  }
  w.Put(in);
  if (!w.ok()) {
    out[0] = 0;
    return false;
  }
  for (uint32_t i = 0; i < w.len(); ++i)
    if (work[i] == u'\\') work[i] = u'/';
  NormPath(work);
  if (StrLen(work) >= cap) {
    out[0] = 0;
    return false;
  }
  StrCopy(out, work);
  return true;
}

void NormPath(char16_t* s) {
  if (!s) return;
  // Output never outruns input, so one pass in place does it.
  uint32_t r = 0, w = 0;
  bool compStart = true;
  const bool rooted = s[0] == u'/';
  while (s[r]) {
    if (compStart && s[r] == u'.' && s[r + 1] == u'/') {
      r += 2;
      continue;
    }
    if (compStart && s[r] == u'.' && s[r + 1] == u'.' && s[r + 2] == u'/') {
      if (rooted && w == 1) {  // at the root: nothing above it
        r += 3;
        continue;
      }
      uint32_t k = w;
      if (k) {
        --k;  // the separator that ends the output
        while (k && s[k - 1] != u'/') --k;
      }
      bool keep = w == 0 || (w - k == 3 && s[k] == u'.' && s[k + 1] == u'.');
      if (!keep) {
        w = k;
        r += 3;
        continue;
      }
      // A relative path keeps the ".." it cannot resolve.
    }
    compStart = s[r] == u'/';
    s[w++] = s[r++];
  }
  s[w] = 0;
}

}  // namespace svc
