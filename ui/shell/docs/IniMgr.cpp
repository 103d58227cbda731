// The start-up script: resource scripts, menu files, plug-ins and the
// documents to open; and the document set written at exit.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "shell/ShellSessionImpl.h"
#include "shell/docs/DocMgrImpl.h"
#include "shell/docs/IniMgrImpl.h"
#include "shell/shellsvc/ShellSvcImpl.h"
#include "tarnc/PlatFolders.h"
#include "tarnc/RscMgr.h"
#include "tarnc/SystemM.h"
#include "tarnc/Utf.h"
#include "tarnc/XPMgr.h"
#include "tarnw/MenuMgr.h"

namespace {

// The keywords, numbered from 1 in this order.
enum : int32_t { kLoadRsc = 1, kLoadMenu, kLoadDoc, kDfltDoc, kIniMgrEnd, kLoadXP, kLoadDocSet };
// The order must match the enum above, since RunLine switches on the number SvcScanKeyword
// reports. Each word ends in a zero, and the literal's own terminator adds the second zero that
// closes the table.
constexpr char16_t kKeywords[] = u"LOADRSC\0LOADMENU\0LOADDOC\0DFLTDOC\0END\0LOADXP\0LOADDOCSET\0";

// A line is read from a copy of at most this many units, terminator included.
constexpr uint32_t kLineMax = 4096;
// The files of a folder walk come back to the runner under this id.
constexpr MSGID kMsgIniOnFile = MSGC_INI | 0x10;
constexpr char16_t kDocSetDefault[] = u"%UserAppData/docset.ini";
// Where a document named on the command line opens.
constexpr WINPLACE kCmdDocPlace{nullptr, 100, 100, 1060, 844, 0};
// Lines of the document set that this version writes itself.
constexpr const char16_t* kDocSetKeywords[] = {u"LOADDOC", u"VIEW"};

IServices* IniMgrSvc() { return GPObj<IServices>(hServices); }

// A path that begins with one of these is not a bare file name to LoadMasks, even when it has no
// slash.
bool IsPrefixChar(char16_t c) {
  return c == u'%' || c == u'!' || c == u'#' || c == u'|' || c == u'~' || c == u'@' || c == u'$';
}

// The raw path at the cursor, before expansion: quoted or up to a blank.
std::u16string RawPath(const char16_t* p) {
  while (*p == u' ' || *p == u'\t') ++p;
  // Quotes let a path hold blanks: "my tools.xp" in quotes gives the whole name, without them only
  // my. The pointer is passed by value, so the caller's cursor stays put and SvcScanPath can read
  // the same path afterwards.
  const bool quoted = *p == u'"';
  if (quoted) ++p;
  std::u16string out;
  for (; *p && *p != u'"' && *p != u'\r' && *p != u'\n' && *p != u'\t' && (quoted || *p != u' '); ++p)
    out += *p;
  return out;
}

bool IniMgrHasWild(const std::u16string& s) { return s.find_first_of(u"*?") != std::u16string::npos; }

// Whether a line of an old document set is one the manager writes.
bool KnownDocSetLine(const std::u16string& line) {
  // True means OnSaveDocSet drops the old line, because the document manager has just written such
  // lines afresh. Keeping them would add another copy at every exit.
  size_t i = 0;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  for (const char16_t* k : kDocSetKeywords) {
    const size_t n = std::char_traits<char16_t>::length(k);
    if (line.size() - i < n) continue;
    bool same = true;
    for (size_t j = 0; j < n && same; ++j) {
      char16_t c = line[i + j];
      // The table is in capitals, so ASCII small letters of the line are raised before the
      // comparison; other characters must match as they are.
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      same = c == k[j];
    }
    // The keyword must end at a blank or at the end of the line: view 1 0 is known, while VIEWS 1
    // is not and would be kept.
    if (same && (line.size() == i + n || line[i + n] == u' ' || line[i + n] == u'\t')) return true;
  }
  return false;
}

}  // namespace

namespace docs {

std::u16string CommandLineDoc() {
  IMObject* sys = pgp[hSystemM];
  int32_t count = 0;
  auto** argv = sys ? static_cast<char16_t**>(sys->Msg(MSG_SysGetArgv, MpPtr(&count))) : nullptr;
  if (!argv || count < 2) return {};
  // Searching from the back makes the last candidate win: for prog a.tdoc b.tdoc -v the result is
  // b.tdoc. Index 0 is never looked at, as it is the program's name.
  for (int32_t i = count - 1; i >= 1; --i)
    if (argv[i] && argv[i][0] && argv[i][0] != u'-') return argv[i];
  return {};
}

// Does nothing once the slot is filled, so it can be called repeatedly. ProcessIniFile calls it
// before the script and RunLine after each successful LOADXP line, which gives a document that
// could not load earlier another try.
void LoadUIDoc() {
  IMObject* dm = pgp[hDocMgr];
  if (pgp[hDfltDoc] || !dm) return;
  const SESSSETTINGS& s = shell::Session();
  const char16_t* path = s.uiDoc ? s.uiDoc->StrPtr() : nullptr;
  if (!path || !*path) return;
  auto* doc = static_cast<IMObject*>(dm->Msg(MSG_DMgrLoadDoc, MpPtr(path)));
  // The slot was empty on entry, so a value here was put in during the load. That one stays, and
  // the returned document is released only if it is a different object, or the slot would be left
  // pointing at a released one.
  if (pgp[hDfltDoc]) {
    // Loading it filled the slot already; this copy is not needed.
    if (doc && doc != pgp[hDfltDoc]) doc->Release();
    return;
  }
  // A failed load stores null, which leaves the slot empty for the next call.
  pgp[hDfltDoc] = doc;
  if (doc) doc->Msg(MSG_DocFileSetUIDoc, MpBool(true));
}

}  // namespace docs

// Makes the runner on first use and keeps it in its slot for later scripts. The result is false
// when the runner cannot be allocated or the script fails.
bool ProcessIniFile(const char16_t* path) {
  if (!pgp[hIniMgr]) {
    auto* ini = new (std::nothrow) CIniMgr();
    if (!ini) return false;
    pgp[hIniMgr] = ini;
  }
  docs::LoadUIDoc();
  return AsBool(pgp[hIniMgr]->Msg(MSG_IniRunScript, MpPtr(path)));
}

std::u16string& CIniMgr::DocSetPath() {
  // A static of the function, so the path outlives any one runner. Whoever starts afresh in the
  // same process has to clear it, as the test fixture does.
  static std::u16string path;
  return path;
}

CIniMgr::CIniMgr() = default;

CIniMgr::~CIniMgr() {
  if (m_docSetText) m_docSetText->Release();
  if (m_script) m_script->Release();
  // The slot is cleared only if it still names this object, so destroying one runner cannot unhook
  // another.
  if (pgp[hIniMgr] == this) pgp[hIniMgr] = nullptr;
}

void* CIniMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_IniRunScript:
      return OnRunScript(MPARMPTR(const char16_t*));
    case MSG_IniSaveDocSet:
      return OnSaveDocSet();
    // Sent back by the folder walk that LoadMasks starts, once for each entry reported.
    case kMsgIniOnFile:
      return OnFile(MPARMPTR(const MSGS_SysOnFile*));
    default:
      return IM_RTN_IGNORED;
  }
}

// Runs the script line by line until END; the first failing line stops it, and lines already run
// keep their effect. Reaching the end of the text without END is a failure too.
void* CIniMgr::OnRunScript(const char16_t* path) {
  IServices* svc = IniMgrSvc();
  // The path is expanded into the member because Fail puts it at the front of each message.
  if (!svc || !docs::Expand(path, m_scriptPath))
    return RtnBool(Fail(0, u"the path of the start-up script cannot be expanded", nullptr));
  docs::Log(u"Loading .ini file: ", m_scriptPath);
  IStr* text = svc->SvcReadTextFile(m_scriptPath);
  if (!text) return RtnBool(Fail(0, u"the start-up script cannot be read", nullptr));
  // The old text goes only after the new one has been read, so a failed read leaves the earlier
  // script in place.
  if (m_script) m_script->Release();
  m_script = text;

  const std::u16string cmdDoc = docs::CommandLineDoc();
  // Starts afresh for each script: LoadDocLine uses it to decide whether a DFLTDOC line still has
  // anything to do.
  m_docLine = false;
  const char16_t* cursor = m_script->StrPtr();
  if (!cursor) return RtnBool(Fail(0, u"the start-up script is empty", nullptr));
  uint32_t lineNo = 0;
  while (*cursor) {
    // SvcNextLine moves the cursor on, so the beginning of the line has to be kept for the copy
    // below.
    const char16_t* start = cursor;
    const uint32_t n = svc->SvcNextLine(&cursor);
    // Counted before blank and comment lines are skipped, so the number in a failure message
    // matches what an editor shows.
    ++lineNo;
    // The copy also needs a terminator: 4095 units still fit, 4096 do not.
    if (n >= kLineMax) {
      docs::Log(u"Line too long in .ini file: ", m_scriptPath);
      return RtnBool(Fail(lineNo, u"the line is too long", nullptr));
    }
    char16_t line[kLineMax];
    std::char_traits<char16_t>::copy(line, start, n);
    line[n] = 0;
    if (n == 0 || line[0] == u'\r' || line[0] == u'\n') continue;
    if (line[0] == u'/' && line[1] == u'/') continue;
    bool ended = false;
    // Cleared for each line, so a failure without its own reason does not report one left over
    // from an earlier line.
    m_why = nullptr;
    if (!RunLine(line, cmdDoc, &ended))
      return RtnBool(Fail(lineNo, m_why ? m_why : u"the line failed", line));
    // END finishes the script at once; text after it is not read.
    if (ended) return RtnBool(true);
  }
  return RtnBool(Fail(
      lineNo, lineNo ? u"the script ends without an END line" : u"the start-up script is empty", nullptr));
}

bool CIniMgr::Fail(uint32_t lineNo, const char16_t* why, const char16_t* line) {
  std::u16string text = m_scriptPath;
  if (lineNo) {
    const std::string n = std::to_string(lineNo);
    text += u":" + std::u16string(n.begin(), n.end());
  }
  text += u": ";
  text += why;
  if (line) {
    std::u16string l = line;
    while (!l.empty() && (l.back() == u'\n' || l.back() == u'\r')) l.pop_back();
    text += u": " + l;
  }
  docs::Log(u"Start-up script failed: ", text.c_str());
  // One UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair takes four for its
  // two units, so this size is enough for any text.
  std::string utf8(text.size() * 3 + 1, '\0');
  const char16_t* src = text.data();
  auto* dst = reinterpret_cast<uint8_t*>(utf8.data());
  Utf16ToUtf8(&src, text.data() + text.size(), &dst, reinterpret_cast<uint8_t*>(utf8.data()) + utf8.size());
  // The converter moves dst past the last byte it wrote; cutting there removes the unused zeros.
  utf8.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(utf8.data())));
  std::fprintf(stderr, "velmora: start-up script failed: %s\n", utf8.c_str());
  return false;
}

// Reads the keyword and hands the rest of the line, through the moved cursor, to the method for
// it. False stops the script, with m_why as the reason if one was set.
bool CIniMgr::RunLine(const char16_t* line, const std::u16string& cmdDoc, bool* ended) {
  IServices* svc = IniMgrSvc();
  const char16_t* c = line;
  int32_t keyword = 0;
  char16_t stop = 0;
  if (!svc->SvcScanKeyword(&c, &keyword, &stop, kKeywords)) {
    docs::Log(u"Unknown line in .ini file: ", line);
    m_why = u"unknown keyword";
    return false;
  }
  switch (keyword) {
    case kLoadRsc:
      return LoadMasks(MaskKind::kRsc, &c);
    case kLoadMenu:
      return LoadMasks(MaskKind::kMenu, &c);
    case kLoadXP:
      if (!LoadMasks(MaskKind::kXP, &c)) return false;
      // The plug-ins just loaded may be what the user-interface document was waiting for, so it is
      // tried again here.
      docs::LoadUIDoc();
      return true;
    case kLoadDoc:
    case kDfltDoc:
      return LoadDocLine(keyword, &c, cmdDoc);
    case kLoadDocSet:
      // With a command-line document the line counts as done without being read, so the set is not
      // opened and its path not taken; End supplies the default path instead.
      return !cmdDoc.empty() || LoadDocSet(&c);
    case kIniMgrEnd:
      End(cmdDoc);
      *ended = true;
      return true;
    default:
      return false;
  }
}

// The file-name part of the path is the mask, the rest the folder; every
// matching file of the folder (no sub-folders) goes to the manager of the
// kind. A plug-in named bare, without a folder, is the plug-in manager's
// to find in the installation's plug-in folder.
bool CIniMgr::LoadMasks(MaskKind kind, const char16_t** cursor) {
  IServices* svc = IniMgrSvc();
  // Taken before SvcScanPath, which moves the cursor and delivers the path expanded, when it can
  // no longer be seen whether the script named a folder.
  const std::u16string raw = RawPath(*cursor);
  char16_t path[SVC_MAX_PATH];
  char16_t stop = 0;
  if (!svc->SvcScanPath(cursor, path, &stop)) {
    m_why = u"the keyword needs a path";
    return false;
  }
  const bool bare =
      !raw.empty() && !IsPrefixChar(raw[0]) && raw.find_first_of(u"/\\") == std::u16string::npos;
  if (kind == MaskKind::kXP && bare) {
    // A bare mask names no folder to walk. It is logged and skipped, but the line succeeds, so the
    // script goes on.
    if (IniMgrHasWild(raw)) {
      docs::Log(u"Plug-in mask without a folder skipped: ", raw.c_str());
      return true;
    }
    if (IMObject* xp = pgp[hXPMgr]) {
      MSGS_XPLoad r{raw.c_str(), XPLOAD_FILE};
      xp->Msg(MSG_XPLoad, MpPtr(&r));
    }
    return true;
  }
  const char16_t* name = svc->SvcFindFileName(path);
  // Either the whole path is a file name or nothing follows the folder; in both cases a walk lacks
  // one of its two parts, so the line is skipped without failing the script.
  if (!name || name == path || !*name) {
    docs::Log(u"File mask without a folder skipped: ", path);
    return true;
  }
  const std::u16string mask = name;
  const std::u16string folder(path, static_cast<size_t>(name - path));
  IMObject* sys = pgp[hSystemM];
  // Must be set before the walk starts, since OnFile has no other way to tell which manager a file
  // is for.
  m_relay = kind;
  if (sys) {
    // Folder and mask point into local strings, so they hold only until this method returns.
    MSGS_SysEnumFiles walk{this, kMsgIniOnFile, folder.c_str(), mask.c_str(), 0, 0};
    sys->Msg(MSG_SysEnumFiles, MpPtr(&walk));
  }
  // Sent once after the walk, not once per file, and also when no file matched.
  if (kind == MaskKind::kRsc)
    if (IMObject* rsc = pgp[hRscMgr]) rsc->Msg(MSG_RscInitAlertVars, 0);
  return true;
}

void* CIniMgr::OnFile(const MSGS_SysOnFile* f) {
  // A walk can report entries that are not files; those are passed over here.
  if (!f || !f->path || !(f->flags & SYS_ENUM_FILE)) return IM_RTN_NOTHING;
  switch (m_relay) {
    case MaskKind::kRsc:
      if (IMObject* rsc = pgp[hRscMgr]) rsc->Msg(MSG_RscLoadFile, MpPtr(f->path));
      break;
    case MaskKind::kMenu:
      // The menu manager gets the whole walk record, whereas the other two managers get only the
      // path.
      if (IMObject* menus = pgp[hMenuMgr]) menus->Msg(MSG_MenuLoad, MpPtr(f));
      break;
    case MaskKind::kXP:
      // The plug-in manager refuses, and logs, any file outside the
      // installation's plug-in folder.
      if (IMObject* xp = pgp[hXPMgr]) {
        MSGS_XPLoad r{f->path, XPLOAD_FILE};
        xp->Msg(MSG_XPLoad, MpPtr(&r));
      }
      break;
  }
  return IM_RTN_NOTHING;
}

bool CIniMgr::LoadDocLine(int32_t keyword, const char16_t** cursor, const std::u16string& cmdDoc) {
  IServices* svc = IniMgrSvc();
  char16_t path[SVC_MAX_PATH];
  char16_t stop = 0;
  // Set in advance as the reason for each early return below, and cleared once the path and all
  // five numbers have been read. The line is parsed in full even if its document will not be
  // opened, so a malformed one still fails.
  m_why = u"the keyword needs a path and five numbers (x, y, width, height, flags)";
  if (!svc->SvcScanPath(cursor, path, &stop)) return false;
  WINPLACE place{};
  int32_t* fields[] = {&place.x, &place.y, &place.width, &place.height, &place.flags};
  for (int32_t* f : fields)
    if (!svc->SvcScanInt(cursor, f, &stop)) return false;
  m_why = nullptr;
  // A DFLTDOC opens only when no earlier line has claimed the start: after a LOADDOC, a loaded set
  // or another DFLTDOC it does nothing. The order in the script therefore matters.
  if (keyword == kDfltDoc && m_docLine) return true;
  m_docLine = true;
  // The command-line document replaces those of the script; End opens it.
  if (!cmdDoc.empty()) return true;
  if (IMObject* dm = pgp[hDocMgr]) {
    MSGS_DMgrOpenDoc o{path, &place, 1};
    dm->Msg(MSG_DMgrOpenDoc, MpPtr(&o));
  }
  return true;
}

bool CIniMgr::LoadDocSet(const char16_t** cursor) {
  IServices* svc = IniMgrSvc();
  char16_t path[SVC_MAX_PATH];
  char16_t stop = 0;
  if (!svc->SvcScanPath(cursor, path, &stop)) {
    m_why = u"the keyword needs a path";
    return false;
  }
  // Stored before the file is read, so a set that does not exist yet still has a place to be
  // written at exit.
  DocSetPath() = path;
  docs::Log(u"Loading docset.ini file: ", path);
  m_docSetText = svc->SvcReadTextFile(path);
  // A set that cannot be read is no error, and m_docLine stays false so that a later DFLTDOC can
  // open something.
  if (!m_docSetText) return true;
  IMObject* wm = pgp[hWinMgr];
  // Holding Shift during start-up skips reopening the set. Its path is kept all the same, so the
  // exit save still goes there.
  const bool shift = wm && AsBool(wm->Msg(MSG_WMgrIsShiftDown, 0));
  if (!shift)
    if (IMObject* dm = pgp[hDocMgr])
      if (dm->Msg(MSG_DMgrLoadDocSet, MpPtr(m_docSetText))) m_docLine = true;
  m_docSetText->Release();
  // Reset after the release, or the destructor would release the text a second time.
  m_docSetText = nullptr;
  return true;
}

void CIniMgr::End(const std::u16string& cmdDoc) {
  IMObject* dm = pgp[hDocMgr];
  // Done at each END, with or without a command-line document, so no document opened by the script
  // stays current.
  if (dm) dm->Msg(MSG_DMgrSetCurDoc, 0);
  if (cmdDoc.empty()) return;
  docs::Log(u"Loading doc specified on CmdLine:", cmdDoc.c_str());
  if (dm) {
    WINPLACE place = kCmdDocPlace;
    MSGS_DMgrOpenDoc o{cmdDoc.c_str(), &place, 1};
    dm->Msg(MSG_DMgrOpenDocCopy, MpPtr(&o));
  }
  docs::Log(u"Finished loading doc specified on CmdLine:", cmdDoc.c_str());
  char16_t path[SVC_MAX_PATH];
  // LOADDOCSET was skipped for this run, so the default place is used. If it cannot be expanded
  // the path becomes empty and OnSaveDocSet writes nothing.
  DocSetPath() = docs::Expand(kDocSetDefault, path) ? path : u"";
}

// Collects the new set in memory, adds the foreign lines of the old file, and only then writes.
// The old file has to be read before the write replaces it.
void* CIniMgr::OnSaveDocSet() {
  IServices* svc = IniMgrSvc();
  IMObject* dm = pgp[hDocMgr];
  const std::u16string target = DocSetPath();
  // Without a path there is nowhere to write the set.
  if (!svc || !dm || target.empty()) return IM_RTN_NOTHING;
  MRef<IStr> text(MakeStr());
  if (!text) return IM_RTN_NOTHING;
  // The document manager's lines come first in the text; everything kept from the old file is
  // appended behind them.
  dm->Msg(MSG_DMgrSaveDocSet, MpPtr(text.get()));
  // Lines of the old set that this version does not write stay, after the
  // documents, where the reader of the set never reaches them as documents.
  if (MRef<IStr> old(svc->SvcReadTextFile(target.c_str())); old && old->StrPtr()) {
    const char16_t* c = old->StrPtr();
    while (*c) {
      const char16_t* start = c;
      const uint32_t n = svc->SvcNextLine(&c);
      const std::u16string line(start, n);
      // Empty lines are dropped along with the known ones, so they do not gather from one exit to
      // the next.
      if (n && !KnownDocSetLine(line)) {
        text->StrAppend(line.c_str());
        text->StrAppend(u"\n");
      }
    }
  }
  // On a first run the configuration folder may not exist yet; without it
  // the next start would not reopen what was open.
  if (const size_t slash = target.rfind(u'/'); slash != std::u16string::npos && slash > 0)
    if (const vplat::Status made = vplat::MakeFolder(shellsvc::Utf8(target.substr(0, slash)), true, 0700);
        !made)
      docs::Log(u"Could not make the folder of the document set: ", target.c_str());
  // A failed write is only logged; the sender gets the same reply either way.
  if (!svc->SvcWriteTextFile(target.c_str(), text.get()))
    docs::Log(u"Could not write the document set: ", target.c_str());
  return IM_RTN_NOTHING;
}
