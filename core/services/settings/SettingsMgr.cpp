/*
 * Keeps the settings file in memory as a list of rows, one for each line, and writes the whole
 * list back when the manager is destroyed. Load cuts the file into lines and AddLine sorts them
 * into sections, keys and other lines; FileText turns the rows back into text for Save. The get
 * and set messages all go through FindOrAdd, which finds a key's row or makes it, so asking for a
 * missing key also stores its default. The number messages fetch the text the same way and hand it
 * to the services object to scan. Changes reach the disk only in the destructor.
 */
#include <new>

#include "services/settings/SettingsMgrImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "services/system/SysTextImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/Platform.h"

namespace {

constexpr char16_t kDefaultFile[] = u"%UserAppData/settings.ini";

// The pointer leads into the row's own string, so it lasts only as long as that string does. A
// missing string reads as empty text.
const char16_t* Text(const MRef<IStr>& s) {
  const char16_t* p = s ? s->StrPtr() : nullptr;
  return p ? p : u"";
}

const char16_t* OrEmpty(const char16_t* text) { return text ? text : u""; }

// What a line of the file could not hold without changing its meaning.
bool Storable(std::u16string_view text, std::u16string_view forbidden) {
  // Line ends are refused in every text; the caller adds the mark that would end a name early, "]"
  // for a section and "=" for a key.
  for (char16_t c : text)
    if (c == u'\r' || c == u'\n' || forbidden.find(c) != std::u16string_view::npos) return false;
  return true;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

ISettingsMgr* MakeSettingsMgr() { return new (std::nothrow) CSettingsMgr(kDefaultFile, true); }

// A manager on a file of its own never touches slot hSettingsMgr and leaves the temporary files
// beside its file alone.
ISettingsMgr* MakeSettingsMgr(const char16_t* path) { return new (std::nothrow) CSettingsMgr(path, false); }

CSettingsMgr::CSettingsMgr(const char16_t* path, bool isDefault)
    : m_path(sys::ExpandPath(path)), m_default(isDefault) {
  if (m_default) pgp[hSettingsMgr] = this;
  Load();
}

CSettingsMgr::~CSettingsMgr() {
  // Must come before Save, or the application's name, version and date would miss the file. The
  // application object has to be alive still, as it is asked for them here.
  OnStampApp();
  Save();
  // The slot is emptied only if it still holds this manager; another one may have taken it since.
  if (m_default && pgp[hSettingsMgr] == this) pgp[hSettingsMgr] = nullptr;
}

void* CSettingsMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_SetStampApp:
      return OnStampApp();
    case MSG_SetGet:
      return OnGet(MPARMPTR(const MSGS_SetGet*));
    case MSG_SetGetInt:
    case MSG_SetGetIntAlt:
      return OnGetNum(MPARMPTR(const MSGS_SetGetInt*), MSG_SvcScanInt);
    case MSG_SetGetInt64:
    case MSG_SetGetInt64Alt:
      return OnGetNum(MPARMPTR(const MSGS_SetGetInt64*), MSG_SvcScanInt64);
    case MSG_SetGetDouble:
      return OnGetNum(MPARMPTR(const MSGS_SetGetDouble*), MSG_SvcScanDouble);
    case MSG_SetSet:
      return OnSet(MPARMPTR(const MSGS_SetSet*));
  }
  return IM_RTN_IGNORED;
}

// ---------------------------------------------------------------------------
// The file

void CSettingsMgr::Load() {
  // Without a path the manager works in memory only; Save returns early in the same way.
  if (m_path.empty()) return;
  // The default manager is made once at start: saves of the user's files
  // (this one, the session, the registry) killed in the last run left their
  // temporary files beside it.
  if (m_default) {
    const std::string path = sys::OsPath(m_path.c_str());
    const size_t slash = path.find_last_of('/');
    // A slash at position 0 means the file lies in the root folder, which is not searched.
    if (slash != std::string::npos && slash > 0) vplat::RemoveSaveLeftovers(path.substr(0, slash));
  }
  MRef<IStr> text(svc::ReadTextFile(m_path.c_str()));
  if (!text) return;
  // Only a view: the text object above must live until the last line has been copied into a row.
  std::u16string_view rest(text->StrPtr() ? text->StrPtr() : u"", text->StrLen());
  // Lines end with LF, CR or CR LF. Blank lines and lines of no known form
  // are kept too: the keys behind them must not be lost.
  while (!rest.empty()) {
    size_t end = rest.find_first_of(u"\r\n");
    // Without a further line end, end is npos and substr takes all that is left, so a last line
    // with no line end still becomes a row.
    AddLine(rest.substr(0, end));
    if (end == std::u16string_view::npos) break;
    size_t next = end + 1;
    // CR LF counts as one line end. In "x=1\r\ny=2" the CR is at 3, next goes from 4 to 5, and the
    // rest starts at y; otherwise an empty row would appear between the two.
    if (rest[end] == u'\r' && next < rest.size() && rest[next] == u'\n') ++next;
    rest = rest.substr(next);
  }
}

void CSettingsMgr::AddLine(std::u16string_view line) {
  // Blanks are skipped only to look for "[". A key line keeps its leading blanks as part of the
  // key's name.
  size_t first = 0;
  while (first < line.size() && IsBlank(line[first])) ++first;
  if (first < line.size() && line[first] == u'[') {
    std::u16string_view name = line.substr(first + 1);
    // With no "]" the find gives npos and the whole rest is the name. Text after the bracket is
    // dropped: "  [B] tail" is written back as "[B]".
    name = name.substr(0, name.find(u']'));
    m_rows.push_back(Row{Kind::kSection, MRef<IStr>(MakeStr(std::u16string(name).c_str())), {}});
    return;
  }
  // The first "=" splits the line, so "k=v=w" is key k with the value "v=w". A line that starts
  // with "=" has no name and is kept as an other line.
  const size_t eq = line.find(u'=');
  if (eq != std::u16string_view::npos && eq > 0) {
    m_rows.push_back(Row{Kind::kKey, MRef<IStr>(MakeStr(std::u16string(line.substr(0, eq)).c_str())),
                         MRef<IStr>(MakeStr(std::u16string(line.substr(eq + 1)).c_str()))});
    return;
  }
  m_rows.push_back(Row{Kind::kOther, MRef<IStr>(MakeStr(std::u16string(line).c_str())), {}});
}

// Each row ends with CR LF, whatever line ends the file had when it was read.
std::u16string CSettingsMgr::FileText() const {
  std::u16string text;
  for (const Row& row : m_rows) {
    switch (row.kind) {
      case Kind::kSection:
        text += u"[";
        text += Text(row.name);
        text += u"]";
        break;
      case Kind::kKey:
        text += Text(row.name);
        text += u"=";
        text += Text(row.value);
        break;
      case Kind::kOther:
        text += Text(row.name);
        break;
    }
    text += u"\r\n";
  }
  return text;
}

void CSettingsMgr::Save() {
  if (m_path.empty()) return;
  // The user's folder may not exist yet on a first run.
  const std::string path = sys::OsPath(m_path.c_str());
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) vplat::MakeFolder(path.substr(0, slash), true, 0700);
  MRef<IStr> text(MakeStr(FileText().c_str()));
  // A link in the file's place is refused, as the log file refuses one:
  // saving through it would rewrite whatever file it names.
  vplat::SaveOptions options;
  options.refuseLink = true;
  if (text) svc::WriteTextFile(m_path.c_str(), text.get(), nullptr, options);
}

// ---------------------------------------------------------------------------
// Rows

CSettingsMgr::Row* CSettingsMgr::FindOrAdd(const char16_t* section, const char16_t* key, const char16_t* text,
                                           bool* added) {
  *added = false;
  section = OrEmpty(section);
  key = OrEmpty(key);
  text = OrEmpty(text);
  // An empty key is refused, while an empty section name is allowed and is written as "[]".
  if (!*key || !Storable(section, u"]") || !Storable(key, u"=") || !Storable(text, u"")) return nullptr;

  size_t at = 0;
  // Stops at the first section of that name, ignoring case. Keys standing before any section are
  // not reached from here, even with an empty section name.
  while (at < m_rows.size() &&
         !(m_rows[at].kind == Kind::kSection && svc::StrICmp(Text(m_rows[at].name), section) == 0))
    ++at;
  // Both strings are made before the list is touched, so a failure here leaves no half-made row
  // behind.
  MRef<IStr> name(MakeStr(key)), value(MakeStr(text));
  if (!name || !value) return nullptr;
  if (at == m_rows.size()) {
    MRef<IStr> sectionName(MakeStr(section));
    if (!sectionName) return nullptr;
    m_rows.push_back(Row{Kind::kSection, std::move(sectionName), {}});
    m_rows.push_back(Row{Kind::kKey, std::move(name), std::move(value)});
    *added = true;
    // This pointer leads into m_rows and is good only until the next row is added, so callers use
    // it at once and do not keep it.
    return &m_rows.back();
  }
  size_t end = at + 1;
  for (; end < m_rows.size() && m_rows[end].kind != Kind::kSection; ++end) {
    Row& row = m_rows[end];
    if (row.kind == Kind::kKey && svc::StrICmp(Text(row.name), key) == 0) return &row;
  }
  // At the end of the section, before the blank lines that part it from the next.
  while (end > at + 1 && m_rows[end - 1].kind == Kind::kOther && m_rows[end - 1].name->StrLen() == 0) --end;
  auto it = m_rows.insert(m_rows.begin() + static_cast<ptrdiff_t>(end),
                          Row{Kind::kKey, std::move(name), std::move(value)});
  *added = true;
  return &*it;
}

// ---------------------------------------------------------------------------
// Messages

void* CSettingsMgr::OnStampApp() {
  IMObject* app = pgp[hApplication];
  if (!app) return IM_RTN_NOTHING;
  // A null answer skips the entry, so a value already in the file stays as it was. The same goes
  // for the version and the date.
  if (const auto* name = static_cast<const char16_t*>(app->Msg(MSG_SysGetProgramName, 0))) {
    MSGS_SetSet r{u"Application", u"Name", name};
    OnSet(&r);
  }
  if (const auto* version = static_cast<const char16_t*>(app->Msg(MSG_SysGetVersionText, 0))) {
    MSGS_SetSet r{u"Application", u"Version", version};
    OnSet(&r);
  }
  if (const auto* date = static_cast<const char*>(app->Msg(MSG_SysGetBuildDate, 0))) {
    const std::u16string wide(date, date + std::char_traits<char>::length(date));  // each byte one unit
    MSGS_SetSet r{u"Application", u"Date", wide.c_str()};
    OnSet(&r);
  }
  return IM_RTN_NOTHING;
}

void* CSettingsMgr::OnGet(const MSGS_SetGet* r) {
  if (!r) return nullptr;
  bool added = false;
  Row* row = FindOrAdd(r->section, r->key, r->dflt, &added);
  // When the key was just added, or can't be stored, the caller gets its own default pointer back;
  // otherwise the answer is the row's text, owned by the manager.
  if (!row || added) return const_cast<char16_t*>(OrEmpty(r->dflt));
  return const_cast<char16_t*>(Text(row->value));
}

template <class T>
void* CSettingsMgr::OnGetNum(const MSGS_SetGetNum<T>* r, MSGID scan) {
  if (!r) return RtnBool(false);
  MSGS_SetGet get{r->section, r->key, r->dflt};
  // Runs before the checks below, so the default is stored even when there is no services object
  // or no place for the result.
  const auto* text = static_cast<const char16_t*>(OnGet(&get));
  IMObject* svc = pgp[hServices];
  if (!svc || !r->out) return RtnBool(false);
  char16_t stop = 0;
  MSGS_SvcScan<T*> scanRec{&text, r->out, &stop};
  return RtnBool(svc->Msg(scan, MpPtr(&scanRec)) != nullptr);
}

void* CSettingsMgr::OnSet(const MSGS_SetSet* r) {
  if (!r) return IM_RTN_NOTHING;
  bool added = false;
  Row* row = FindOrAdd(r->section, r->key, r->value, &added);
  // FindOrAdd has already checked that the value fits a line. A row it has just made holds the
  // value already; an old row keeps its string object and gets new text in it.
  if (row && !added) row->value->StrSet(OrEmpty(r->value));
  return IM_RTN_NOTHING;
}
