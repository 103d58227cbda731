/*
 * Collects log entries in memory and, when a configuration file on the desktop names an accepted
 * path, keeps a file on disk in step with them. The constructor settles the path once. After that,
 * messages arrive at Msg, whose handlers build one entry at a time in m_entry through Begin and
 * EndWith, and Log passes it on to the memory log, the debug output and the file. Without a path,
 * logging goes on in memory alone.
 */
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/PathPartsImpl.h"
#include "services/log/LogMgrImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "services/system/SysTextImpl.h"

namespace {

constexpr char16_t kConfig[] = u"%Desktop/log.ini";

// The folders of the user's own in which a log file may lie.
constexpr const char16_t* kUserFolders[] = {u"%Home", u"%UserAppData", u"%Documents", u"%Desktop"};

// Whether the file's folder, through any link, lies in one of the user's own
// folders. The name comes from a file on the desktop, and the file it names
// is replaced by the log.
bool InUserFolders(const std::u16string& file) {
  const std::string os = sys::OsPath(file.c_str());
  const size_t slash = os.find_last_of('/');
  if (os.empty() || os[0] != '/' || slash == std::string::npos) return false;
  // Only the folder is resolved, as the file itself need not exist yet. A link in the file's own
  // place is left to CLogMgrFile::Open, which refuses it.
  const std::string folder = vplat::RealPath(slash == 0 ? "/" : os.substr(0, slash));
  if (folder.empty()) return false;
  for (const char16_t* name : kUserFolders) {
    const std::string base = vplat::RealPath(sys::OsPath(sys::ExpandPath(name).c_str()));
    // A base of "/" would make the whole file system count as the user's own.
    if (base.empty() || base == "/") continue;
    // The slash is part of the comparison so that a sibling with a longer name does not match: for
    // base /home/ann, the folder /home/anna is refused.
    if (folder == base || folder.compare(0, base.size() + 1, base + "/") == 0) return true;
  }
  return false;
}

}  // namespace

ILogMgr* MakeLogMgr() { return new (std::nothrow) CLogMgr(); }

CLogMgr::CLogMgr() : m_log(MakeStr()), m_entry(MakeStr()) {
  // The report goes in before the path is known, yet still reaches the file, because the first
  // entry writes out the whole log.
  if (IMObject* sys = pgp[hSystemM]; sys && m_log) sys->Msg(MSG_SysDumpPaths, MpPtr(m_log.get()));

  // The configuration names the log file; a line end after the name is not part of it.
  const std::u16string config = sys::ExpandPath(kConfig);
  MRef<IStr> text(svc::ReadTextFile(config.c_str()));
  // Each early return leaves m_path empty, which Log takes as "no file".
  if (!text) return;
  std::u16string name(text->StrPtr(), text->StrLen());
  while (!name.empty() && (name.back() == u'\n' || name.back() == u'\r')) name.pop_back();
  if (name.empty()) return;
  const std::u16string path = sys::ExpandPath(name.c_str());
  if (!InUserFolders(path)) {
    if (m_log) {
      m_log->StrAppend(u"Log file refused, as it lies outside the user's folders: ");
      m_log->StrAppend(path.c_str());
      m_log->StrAppend(u"\r\n");
    }
    return;
  }
  sys::CopyOut(m_path, SYS_MAX_PATH, path);
}

CLogMgr::~CLogMgr() {
  // The slot is cleared only if it still holds this manager, so a successor's entry survives.
  if (pgp[hLogMgr] == this) pgp[hLogMgr] = nullptr;
}

void* CLogMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_LogText:
      return OnText(MPARMPTR(const MSGS_LogText*));
    case MSG_LogInt:
      return OnInt(MPARMPTR(const MSGS_LogInt*));
    case MSG_LogDouble:
      return OnDouble(MPARMPTR(const MSGS_LogDouble*));
    case MSG_LogHex:
      return OnHex(MPARMPTR(const MSGS_LogInt*));
    case MSG_LogObject:
      return OnObject(MPARMPTR(const MSGS_LogObject*));
    case MSG_LogLine:
      return OnLine(MPARMPTR(const MSGS_LogLine*));
    case MSG_LogOn:
      return OnSwitch(true);
    case MSG_LogOff:
      return OnSwitch(false);
  }
  return IM_RTN_IGNORED;
}

bool CLogMgr::Begin(const char16_t* text) {
  if (!m_entry) return false;
  m_entry->StrSet(text ? text : u"");
  return true;
}

// Needs a Begin that answered true, since m_entry is used here unchecked.
void CLogMgr::EndWith(const char* tail) {
  m_entry->StrAppendA(tail);
  m_entry->StrAppend(u"\r\n");
  Log();
}

void* CLogMgr::OnText(const MSGS_LogText* r) {
  // No line end is added, so the next entry continues on the same line.
  if (r && Begin(r->text)) Log();
  return IM_RTN_NOTHING;
}

void* CLogMgr::OnInt(const MSGS_LogInt* r) {
  char digits[16];
  if (r && Begin(r->text)) {
    std::snprintf(digits, sizeof digits, "%d", r->value);
    EndWith(digits);
  }
  return IM_RTN_NOTHING;
}

void* CLogMgr::OnDouble(const MSGS_LogDouble* r) {
  char number[40];
  if (r && Begin(r->text)) {
    std::snprintf(number, sizeof number, "%g", r->value);
    EndWith(number);
  }
  return IM_RTN_NOTHING;
}

void* CLogMgr::OnHex(const MSGS_LogInt* r) {
  char digits[16];
  if (r && Begin(r->text)) {
    // The width of 10 counts digits without the 0x, and the cast keeps negatives to 32 bits: 255
    // gives 0x00000000ff and -1 gives 0x00ffffffff.
    std::snprintf(digits, sizeof digits, "0x%010x", static_cast<uint32_t>(r->value));
    EndWith(digits);
  }
  return IM_RTN_NOTHING;
}

void* CLogMgr::OnObject(const MSGS_LogObject* r) {
  // The object gets the same record and is expected to log itself by sending messages back;
  // nothing is added here.
  if (r && r->object) r->object->Msg(MSG_LogObject, MpPtr(r));
  return IM_RTN_NOTHING;
}

void* CLogMgr::OnLine(const MSGS_LogLine* r) {
  if (r && Begin(r->text)) {
    if (r->text2) m_entry->StrAppend(r->text2);
    EndWith("");
  }
  return IM_RTN_NOTHING;
}

void* CLogMgr::OnSwitch(bool enabled) {
  m_enabled = enabled;
  return IM_RTN_NOTHING;
}

void CLogMgr::Log() {
  // Entries that arrive while logging is off are dropped, not held back for later.
  if (!m_enabled || !m_log) return;
  const char16_t* entry = m_entry->StrPtr();
  const uint32_t length = m_entry->StrLen();
  // This must come before the file's Append, which may rewrite the file from m_log and relies on
  // it ending with this entry.
  m_log->StrAppendStr(m_entry.get());
  if (vplat::DebugOutputOn()) vplat::DebugOutput(sys::Utf8(std::u16string_view(entry, length)));
  if (!m_path[0]) return;
  if (!m_file) m_file = std::make_unique<CLogMgrFile>(sys::OsPath(m_path));
  m_file->Append(m_log.get(), entry, length);
}
