// The file dialogs of the document manager and their lists of file types,
// built from the registered document types.
#include <algorithm>

#include "shell/ShellSessionImpl.h"
#include "shell/docs/DocMgrImpl.h"
#include "tarnc/RscMgr.h"

namespace {

// Group marks of the filter builder.
enum : int32_t {
  kCatStart = 1,
  kProdStart = 2,
  kCatEnd = 4,
  kProdEnd = 8,
};

constexpr uint32_t kAllFilesText = 430;
constexpr char16_t kAllFilesDefault[] = u"0-All Files";

int32_t ICmpNull(const char16_t* a, const char16_t* b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  auto* svc = GPObj<IServices>(hServices);
  return svc ? svc->SvcStrICmp(a, b) : 0;
}

bool SameText(const char16_t* a, const char16_t* b) {
  return ICmpNull(a, b) == 0 && (a != nullptr) == (b != nullptr);
}

int32_t CompareKeys(const DOCTYPE& a, const DOCTYPE& b) {
  if (int32_t c = ICmpNull(a.category, b.category)) return c;
  if (int32_t c = ICmpNull(a.product, b.product)) return c;
  return ICmpNull(a.description, b.description);
}

bool Passes(const DOCTYPE& t, FDLGTYPE type, IMObject* owner) {
  if (owner && t.owner != owner) return false;
  switch (type) {
    case FDLGTYPE_NEW:
      return (t.flags & DOCTYPE_NATIVE) && !(t.flags & DOCTYPE_NONEW);
    case FDLGTYPE_SAVEAS:
      return !(t.flags & DOCTYPE_NOSAVE);
    case FDLGTYPE_OPEN:
    case FDLGTYPE_SWITCH:
      return !(t.flags & DOCTYPE_NOOPEN);
    default:
      return true;
  }
}

std::u16string DocFileDlgText(const char16_t* s) { return s ? s : u""; }

// A filter list is read up to this many units, as the dialog reads it.
constexpr size_t kDocFileDlgFilterMax = 0x10000;

// The units of a double-zero list before its final zero.
size_t FilterSize(const char16_t* list) {
  size_t n = 0;
  while (n + 1 < kDocFileDlgFilterMax && (list[n] || (n > 0 && list[n - 1]))) ++n;
  return n;
}

// "*" + extension of each entry from first up to and including the first
// one carrying the end mark, joined by ';'.
std::u16string Patterns(const std::vector<DOCTYPE>& sorted, size_t first, int32_t endMark) {
  std::u16string out;
  for (size_t k = first; k < sorted.size(); ++k) {
    if (!out.empty()) out += u';';
    out += u'*' + DocFileDlgText(sorted[k].extension);
    if (sorted[k].groupMarks & endMark) break;
  }
  return out;
}

}  // namespace

std::u16string CDocMgr::BuildFilters(FDLGTYPE type, const char16_t* initPath) const {
  std::u16string out;
  auto add = [&out](const std::u16string& item) {
    out += item;
    out += u'\0';
  };
  IMObject* ownerFilter = nullptr;
  if (type == FDLGTYPE_SAVEAS) {
    ownerFilter = initPath ? OwnerOf(initPath) : nullptr;
  } else {
    // The stored text leads with the filter's number.
    const char16_t* all = RscTextOr(kAllFilesText, kAllFilesDefault);
    add(all[0] >= u'0' && all[0] <= u'9' ? all : kAllFilesDefault);
    add(u"*.*");
  }

  // Sorted by insertion; equal keys keep their registration order.
  std::vector<DOCTYPE> sorted;
  for (const DOCTYPE& t : m_types) {
    if (!Passes(t, type, ownerFilter)) continue;
    auto at =
        std::find_if(sorted.begin(), sorted.end(), [&t](const DOCTYPE& e) { return CompareKeys(e, t) > 0; });
    sorted.insert(at, t)->groupMarks = 0;
  }

  // Groups: a category group, and inside it product groups; a group of one
  // entry gets no heading. A new category also starts a new product group.
  bool catOpen = false, prodOpen = false;
  for (size_t i = 0; i < sorted.size(); ++i) {
    DOCTYPE& e = sorted[i];
    if (i == 0) {
      if (e.category) e.groupMarks |= kCatStart, catOpen = true;
      if (e.product) e.groupMarks |= kProdStart, prodOpen = true;
    }
    if (i + 1 < sorted.size()) {
      DOCTYPE& next = sorted[i + 1];
      next.groupMarks = 0;
      const bool catChanged = !SameText(e.category, next.category);
      if (catChanged) {
        if (catOpen) e.groupMarks |= kCatEnd, catOpen = false;
        if (prodOpen) e.groupMarks |= kProdEnd, prodOpen = false;
        if (next.category) next.groupMarks |= kCatStart, catOpen = true;
      }
      if (catChanged || !SameText(e.product, next.product)) {
        if (prodOpen) e.groupMarks |= kProdEnd, prodOpen = false;
        if (next.product) next.groupMarks |= kProdStart, prodOpen = true;
      }
    } else {
      if (catOpen) e.groupMarks |= kCatEnd;
      if (prodOpen) e.groupMarks |= kProdEnd;
    }
    if ((e.groupMarks & (kCatStart | kCatEnd)) == (kCatStart | kCatEnd))
      e.groupMarks &= ~(kCatStart | kCatEnd);
    if ((e.groupMarks & (kProdStart | kProdEnd)) == (kProdStart | kProdEnd))
      e.groupMarks &= ~(kProdStart | kProdEnd);
  }

  std::u16string prefix = u"0+";
  const bool headings = type != FDLGTYPE_NEW;
  for (size_t i = 0; i < sorted.size(); ++i) {
    const DOCTYPE& e = sorted[i];
    if (headings && (e.groupMarks & kCatStart)) {
      add(u"0+All " + DocFileDlgText(e.category));
      add(Patterns(sorted, i, kCatEnd));
      prefix = u"1+";
    }
    if (headings && (e.groupMarks & kProdStart)) {
      add(u"1+All " + DocFileDlgText(e.product) + u" " + DocFileDlgText(e.category));
      add(Patterns(sorted, i, kProdEnd));
      prefix = u"2+";
    }
    add(prefix + DocFileDlgText(e.description));
    add(u'*' + DocFileDlgText(e.extension));
    if (headings && (e.groupMarks & kProdEnd)) prefix = u"1+";
    if (headings && (e.groupMarks & kCatEnd)) prefix = u"0+";
  }
  out += u'\0';
  return out;
}

int32_t CDocMgr::PreselectFilter(const std::u16string& filters, const char16_t* path) {
  auto* svc = GPObj<IServices>(hServices);
  if (!svc || !path || !*path) return 0;
  const std::u16string ext = svc->SvcFindExt(path);
  if (ext.empty()) return 0;
  // Items alternate: a description, then its patterns.
  int32_t index = 0;
  size_t pos = 0;
  for (bool pattern = false; pos < filters.size() && filters[pos]; pattern = !pattern) {
    const size_t end = filters.find(u'\0', pos);
    const std::u16string item = filters.substr(pos, end - pos);
    pos = end == std::u16string::npos ? filters.size() : end + 1;
    if (!pattern) continue;
    // Each pattern is '*' and an extension; "*.*" and other wildcards name
    // no one type and match nothing here.
    for (size_t s = 0; s <= item.size();) {
      size_t e = item.find(u';', s);
      if (e == std::u16string::npos) e = item.size();
      const std::u16string one = item.substr(s, e - s);
      if (one.size() > 1 && one[0] == u'*' && one.find_first_of(u"*?", 1) == std::u16string::npos &&
          svc->SvcStrICmp(one.c_str() + 1, ext.c_str()) == 0)
        return index;
      s = e + 1;
    }
    ++index;
  }
  return 0;
}

void* CDocMgr::OnStartDlg(FDLGTYPE type, const char16_t* initPath) {
  IDocFile* cur = CurDoc();
  if (type == FDLGTYPE_SAVEAS && !cur) return IM_RTN_NOTHING;
  if (type == FDLGTYPE_SWITCH) {
    if (m_switchDlgOpen) return IM_RTN_NOTHING;
    m_switchDlgOpen = 1;
  }
  if (type == FDLGTYPE_NEW) m_templateMode = 1;
  if (type == FDLGTYPE_OPEN || type == FDLGTYPE_SWITCH) m_templateMode = 0;
  EndTooltip();
  const char16_t* from = initPath;
  if (!from && cur)
    from = static_cast<const char16_t*>(
        cur->Msg(type == FDLGTYPE_NEW ? MSG_DocFileGetTemplate : MSG_DocFileGetPath, 0));
  m_dialogPath[0] = 0;
  // A path that does not fit the dialog's buffer is not cut: the dialog
  // then starts from nothing.
  if (from && std::char_traits<char16_t>::length(from) < DLG_PATH_MAX)
    std::char_traits<char16_t>::copy(m_dialogPath, from, std::char_traits<char16_t>::length(from) + 1);
  MSGS_DMgrFileDlg r{this,         nullptr, m_dialogPath,
                     m_dialogPath, type,    type == FDLGTYPE_SAVEAS ? &m_saveFilter : &m_openFilter,
                     cur};
  Msg(MSG_DMgrFileDlg, MpPtr(&r));
  return IM_RTN_NOTHING;
}

void* CDocMgr::OnFileDlg(MSGS_DMgrFileDlg* r) {
  if (!r || !r->path) return nullptr;
  const auto type = static_cast<FDLGTYPE>(r->type);
  const char16_t* filter = r->filter;
  if (!filter) {
    m_filters = BuildFilters(type, r->initPath);
    filter = m_filters.c_str();
  }
  if (type != FDLGTYPE_SAVEAS)
    m_openFilter = PreselectFilter(std::u16string(filter, FilterSize(filter)), r->initPath);
  // The system's file dialog is the framework's own here, so either setting
  // answers the dialog: its owner titles it, and detaches it when it ends
  // before the dialog does.
  IDialog* dlg = MakeDlgFileName(r->owner, filter, r->path, r->initPath, type, r->filterIndex, r->document);
  // No dialog and no answer to come: the switch dialog may start again.
  if (!dlg && r->owner == this && type == FDLGTYPE_SWITCH) m_switchDlgOpen = 0;
  return dlg;
}

void* CDocMgr::OnFileDone(const MSGS_DlgFileChosen* r) {
  m_switchDlgOpen = 0;
  if (!r || !r->path || !r->path[0]) return IM_RTN_NOTHING;
  // The buffer is the manager's own and the next dialog reuses it.
  const std::u16string path(r->path, std::char_traits<char16_t>::length(r->path));
  auto* doc = static_cast<IMObject*>(r->document);
  switch (r->type) {
    case FDLGTYPE_OPEN:
    case FDLGTYPE_NEW: {
      Msg(MSG_DMgrSetCurDoc, 0);
      MSGS_DMgrOpenDoc o{path.c_str(), nullptr, static_cast<uint8_t>(r->type == FDLGTYPE_OPEN ? 1 : 0)};
      Msg(MSG_DMgrOpenDoc, MpPtr(&o));
      break;
    }
    case FDLGTYPE_SAVEAS:
      if (doc) doc->Msg(MSG_DocFileSaveAs, MpPtr(path.c_str()));
      break;
    case FDLGTYPE_RENAME:
      if (doc) doc->Msg(MSG_DocFileSetPath, MpPtr(path.c_str()));
      break;
    case FDLGTYPE_SWITCH: {
      MSGS_DMgrSwitchDoc s{nullptr, path.c_str()};
      Msg(MSG_DMgrSwitchDoc, MpPtr(&s));
      break;
    }
    default:
      break;
  }
  return IM_RTN_NOTHING;
}
