// The macro manager: reads macro files into its table, runs a macro's body
// through the script manager, and keeps the macro error flag.
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <new>

#include "commands/macro/MacroImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/PlatModule.h"

namespace macro {

void Log(const std::u16string& line) {
  MSGS_LogLine r{line.c_str(), nullptr};
  MsgSlot(hSystemM, MSG_LogLine, MpPtr(&r));
}

namespace {

bool Blank(char16_t c) { return c == u' ' || c == u'\t'; }
char16_t MacroUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
// Only ASCII letters and the underscore can open a name; digits are accepted after the first
// character, so "_a2" is a name and "2a" is not.
bool IdentStart(char16_t c) { return (MacroUpper(c) >= u'A' && MacroUpper(c) <= u'Z') || c == u'_'; }
bool IdentChar(char16_t c) { return IdentStart(c) || (c >= u'0' && c <= u'9'); }

// True when text at pos begins with word (an upper-case ASCII word), any case.
bool StartsWithWord(const std::u16string& text, size_t pos, const char16_t* word) {
  for (; *word; ++word, ++pos)
    if (pos >= text.size() || MacroUpper(text[pos]) != *word) return false;
  return true;
}

size_t SkipBlanks(const std::u16string& s, size_t pos) {
  while (pos < s.size() && Blank(s[pos])) ++pos;
  return pos;
}

}  // namespace

// Works in two passes: line ends are first reduced to LF, then the lines are walked with one bit
// of state, inside a definition or outside. The first line that breaks the form stops the reading;
// definitions closed before it stay in the result, with whole set to false.
ReadResult ReadDefinitions(const std::u16string& raw) {
  // CR, LF and CRLF all end a line.
  std::u16string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == u'\r') {
      text.push_back(u'\n');
      // The LF of a CRLF pair is skipped here; otherwise each such line would be followed by an
      // empty one, and an empty line inside a definition ends the reading.
      if (i + 1 < raw.size() && raw[i + 1] == u'\n') ++i;
    } else {
      text.push_back(raw[i]);
    }
  }
  ReadResult out;
  bool inside = false;
  Definition open;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(u'\n', pos);
    // A last line without LF runs to the end of the text; pos then lands one past the size, which
    // ends the loop.
    if (end == std::u16string::npos) end = text.size();
    const std::u16string line = text.substr(pos, end - pos);
    pos = end + 1;
    const size_t first = SkipBlanks(line, 0);
    if (!inside) {
      if (first == line.size() || line.compare(first, 2, u"//") == 0) continue;
      if (!StartsWithWord(line, first, u"MACRO")) {
        out.whole = false;
        return out;
      }
      size_t at = SkipBlanks(line, first + 5);
      if (at >= line.size() || !IdentStart(line[at])) {
        out.whole = false;
        return out;
      }
      const size_t from = at;
      while (at < line.size() && IdentChar(line[at])) ++at;
      // Whatever follows the name on its line is ignored: "  macro Box2 // x" has first = 2, the
      // name starts at 8 and ends before 12, giving "Box2".
      open = Definition{line.substr(from, at - from), {}};
      inside = true;
      continue;
    }
    // A line without a single character ends the reading: the definition
    // it falls in is dropped with the rest of the text.
    if (line.empty()) {
      out.whole = false;
      return out;
    }
    // A line of blanks alone has first equal to its size, which compare accepts without throwing;
    // it matches neither test and is kept as a body line.
    if (line.compare(first, 2, u"//") == 0) continue;
    if (StartsWithWord(line, first, u"ENDM")) {
      out.defs.push_back(std::move(open));
      open = Definition{};
      inside = false;
      continue;
    }
    // The line goes in with its indentation, not from first on.
    open.body += line;
    open.body.push_back(u'\n');
  }
  // The text ended before an ENDM, so the open definition is not in defs.
  if (inside) out.whole = false;
  return out;
}

}  // namespace macro

using namespace macro;

namespace {

class CMacroMgr final : public IMObject {
 public:
  CMacroMgr() {
    pgp[hMacroMgr] = this;
    m_pTable = MakeNameTree();
  }
  ~CMacroMgr() override {
    if (m_pTable) {
      // The table holds the bodies as plain pointers, so they are released one by one while it can
      // still be walked.
      for (uint32_t i = 0, n = m_pTable->NameCount(); i < n; ++i)
        if (auto* body = static_cast<IStr*>(m_pTable->NameValueAt(i))) body->Release();
      m_pTable->Release();
    }
    // The slot is cleared only while it still points here, so another manager placed in it is left
    // alone.
    if (pgp[hMacroMgr] == this) pgp[hMacroMgr] = nullptr;
  }
  bool Ready() const { return m_pTable != nullptr; }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_MacroAddText:
        return RtnBool(OnAddText(MPARMPTR(const char16_t*)));
      case MSG_MacroLoadFile:
        return RtnBool(OnLoadFile(MPARMPTR(const char16_t*)));
      case MSG_MacroAddCmds:
        RegisterMacroStatements();
        return IM_RTN_NOTHING;
      case MSG_MacroRun:
        return RtnBool(OnRun(MPARMPTR(const char16_t*)));
      case MSG_MacroLoadDefault:
        return RtnBool(OnLoadDefault());
      case MSG_MacroSetErr:
        m_bErr = mp != 0;
        return IM_RTN_NOTHING;
      case MSG_MacroGetErr:
        return RtnBool(m_bErr);
      default:
        return IM_RTN_NOTHING;
    }
  }

 private:
  // Definitions read before a fault in the text are still added; false only reports that the text
  // was not read whole, or was null.
  bool OnAddText(const char16_t* text) {
    if (!text) return false;
    ReadResult r = ReadDefinitions(text);
    for (Definition& d : r.defs) {
      IStr* body = MakeStr();
      // Without memory for the new body this definition is skipped and an earlier one of that name
      // stays.
      if (!body) continue;
      body->StrSet(d.body.c_str());
      auto* old = static_cast<IStr*>(m_pTable->NameFind(d.name.c_str()));
      if (old) {
        // The new body is in the table before the old one is released, so the entry does not point
        // at a freed string.
        m_pTable->NameSetValueAt(static_cast<uint32_t>(m_pTable->NameIndex(d.name.c_str())), body);
        old->Release();
      } else {
        m_pTable->NameAdd(d.name.c_str(), body);
      }
      Log(u"macro loaded: " + d.name);
    }
    return r.whole;
  }

  bool OnLoadFile(const char16_t* path) {
    auto* svc = GPObj<IServices>(hServices);
    if (!svc || !path || !path[0]) return false;
    // The path and its expansion fit the system's path buffer, or are refused.
    size_t len = 0;
    while (path[len]) ++len;
    if (len >= SVC_MAX_PATH) return false;
    char16_t full[SVC_MAX_PATH] = {};
    svc->SvcExpandPath(full, path);
    full[SVC_MAX_PATH - 1] = 0;
    if (!full[0] || full[0] == u'%') return false;
    // A UTF-16 unit needs at most three bytes in UTF-8; a surrogate pair takes four for its two
    // units.
    char utf8[SVC_MAX_PATH * 3] = {};
    svc->SvcToUtf8Buf(full, utf8, sizeof(utf8));
    struct stat st {};
    if (::stat(utf8, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    IStr* text = svc->SvcReadTextFile(full);
    if (!text) return false;
    const char16_t* p = text->StrPtr();
    Log(std::u16string(u"macro file read: ") + full);
    // The result is dropped on purpose of the return value: true means the file was read, even if
    // its definitions broke off early.
    OnAddText(p ? p : u"");
    text->Release();
    return true;
  }

  // True means that the macro was found and handed to the script manager, not that its statements
  // succeeded.
  bool OnRun(const char16_t* name) {
    if (!name || !name[0]) return false;
    auto* body = static_cast<IStr*>(m_pTable->NameFind(name));
    if (!body) return false;
    const char16_t* text = body->StrPtr();
    MsgSlot(hScriptMgr, MSG_ScriptRunText, MpPtr(text ? text : u""));
    return true;
  }

  // Only the installation's own "default.mac" runs at start: a file that
  // resolves outside the resource folder, or that anyone but root and the
  // user could have written, is refused and logged.
  bool OnLoadDefault() {
    auto* svc = GPObj<IServices>(hServices);
    if (!svc) return false;
    char16_t folder[SVC_MAX_PATH] = {};
    svc->SvcExpandPath(folder, u"%RscPath");
    folder[SVC_MAX_PATH - 1] = 0;
    if (!folder[0] || folder[0] == u'%') return false;
    char utf8[SVC_MAX_PATH * 3] = {};
    svc->SvcToUtf8Buf(folder, utf8, sizeof(utf8));
    const std::string file = std::string(utf8) + "/default.mac";
    if (!vplat::PathExists(file)) return false;  // no default macros: nothing to say
    char realFolder[PATH_MAX] = {};
    char realFile[PATH_MAX] = {};
    // Both paths are resolved, so links and ".." are gone before the prefixes are compared.
    if (!::realpath(utf8, realFolder) || !::realpath(file.c_str(), realFile))
      return Refuse(u"cannot be resolved");
    // The closing slash keeps a sibling folder from matching: with "/opt/res/", the file
    // "/opt/res2/default.mac" differs at the ninth character.
    const std::string inside = std::string(realFolder) + "/";
    if (std::string(realFile).compare(0, inside.size(), inside) != 0)
      return Refuse(u"resolves outside the resource folder");
    const vplat::Status s = vplat::CheckModuleFile(file);
    if (!s) {
      char16_t why[512] = {};
      svc->SvcFromUtf8Buf(s.Text().c_str(), why, 512);
      return Refuse(why);
    }
    char16_t path[SVC_MAX_PATH] = {};
    svc->SvcFromUtf8Buf(file.c_str(), path, SVC_MAX_PATH);
    return OnLoadFile(path);
  }

  // Answers false so that OnLoadDefault can log and leave in one statement.
  static bool Refuse(const std::u16string& why) {
    Log(u"default.mac refused: " + why);
    return false;
  }

  INameTree* m_pTable = nullptr;  // name -> IStr body, owned here
  // Changed only by MSG_MacroSetErr; loading or running a macro here does not touch it.
  bool m_bErr = false;
};

}  // namespace

// Null when memory ran out or the name table could not be made; the constructor has already filled
// the slot by then, and the destructor empties it again.
IMObject* MakeMacroMgr() {
  auto* m = new (std::nothrow) CMacroMgr();
  if (m && !m->Ready()) {
    m->Release();
    return nullptr;
  }
  return m;
}
