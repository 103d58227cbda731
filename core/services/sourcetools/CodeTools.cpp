// The source-code tools: classes, their documentation blocks and their
// inline wrappers, read from header texts.
#include "tarnc/CodeTools.h"

#include <initializer_list>
#include <new>
#include <string_view>

#include "services/sourcetools/CodeToolsTextImpl.h"
#include "services/sourcetools/FileGroupTextImpl.h"

namespace {

void Clear(IStr* s) {
  if (s) s->StrClear();
}

std::u16string_view View(IStr* s) { return {s->StrPtr(), s->StrLen()}; }

constexpr std::u16string_view kInline = u"inline ";

// Answers the MSG_Code messages, most of them by passing the caller's cursor on to the codetext
// readers. m_pLine and m_pWork are scratch strings shared by the handlers, so their contents don't
// survive from one message to the next.
class CCodeTools final : public ICodeTools {
 public:
  static CCodeTools* Make() {
    auto* t = new (std::nothrow) CCodeTools;
    if (!t) return nullptr;
    t->m_pLine = MakeStr();
    t->m_pWork = MakeStr();
    // Both strings are needed by the handlers. The destructor copes with a half-built object
    // because the members start as null, and the global slot is filled only after this check.
    if (!t->m_pLine || !t->m_pWork) {
      delete t;
      return nullptr;
    }
    pgp[hCodeTools] = t;
    return t;
  }

  ~CCodeTools() override {
    if (m_pLine) m_pLine->Release();
    if (m_pWork) m_pWork->Release();
    // The slot is cleared only while it still names this object, so deleting an older instance
    // does not unhook a newer one.
    if (pgp[hCodeTools] == this) pgp[hCodeTools] = nullptr;
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CodeIsCodeTools:
        return RtnBool(true);
      case MSG_CodeFindClass:
        return RtnInt(OnFindClass(MPARMPTR(const MSGS_CodeFindClass*)));
      case MSG_CodeScanClass:
        return RtnBool(OnScanClass(MPARMPTR(MSGS_CodeScanClass*)));
      case MSG_CodeParseDoc:
        return RtnBool(OnParseDoc(MPARMPTR(const MSGS_CodeParseDoc*)));
      case MSG_CodeFindDoc:
        return RtnBool(OnFindDoc(MPARMPTR(const MSGS_CodeFindDoc*)));
      case MSG_CodeLibOf:
        return RtnInt(OnLibOf(MPARMPTR(IStr*)));
      case MSG_CodeReadLine:
        return RtnInt(OnReadLine(MPARMPTR(const MSGS_CodeReadLine*)));
      case MSG_CodeMatchWord:
        // MatchWord, MatchToken and FindInLine share one signature and one record type, so OnWord
        // does the null check for all three.
        return RtnBool(OnWord(&codetext::MatchWord, MPARMPTR(const MSGS_CodeMatchWord*)));
      case MSG_CodeMatchToken:
        return RtnBool(OnWord(&codetext::MatchToken, MPARMPTR(const MSGS_CodeMatchWord*)));
      case MSG_CodeFindInLine:
        return RtnBool(OnWord(&codetext::FindInLine, MPARMPTR(const MSGS_CodeMatchWord*)));
      case MSG_CodeReadToken:
        return RtnU32(OnReadToken(MPARMPTR(const MSGS_CodeReadToken*)));
      case MSG_CodeParseArgs:
        return RtnBool(OnParseArgs(MPARMPTR(const MSGS_CodeParseArgs*)));
      case MSG_CodeMakeMsgs:
        return RtnBool(codetext::MakeMsgs(MPARMPTR(IStr*)));
    }
    return IM_RTN_IGNORED;
  }

 private:
  CCodeTools() = default;

  int32_t OnFindClass(const MSGS_CodeFindClass* r);
  bool OnScanClass(MSGS_CodeScanClass* r);
  bool OnParseDoc(const MSGS_CodeParseDoc* r);
  bool OnFindDoc(const MSGS_CodeFindDoc* r);
  int32_t OnLibOf(IStr* text);

  int32_t OnReadLine(const MSGS_CodeReadLine* r) {
    // A null record reads as the end of the text, so a caller looping until CODE_LINE_END stops.
    return r ? codetext::ReadLine(r->cursor, r->out, r->line, r->skipBlanks != 0) : CODE_LINE_END;
  }
  bool OnWord(bool (*match)(const char16_t**, const char16_t*), const MSGS_CodeMatchWord* r) {
    return r && match(r->cursor, r->word);
  }
  char16_t OnReadToken(const MSGS_CodeReadToken* r) { return r ? codetext::ReadToken(r->cursor, r->out) : 0; }
  bool OnParseArgs(const MSGS_CodeParseArgs* r) {
    return r && codetext::ParseArgs(r->cursor, r->types, r->names);
  }

  // Collects the declaration of the wrapper on the line just read (after its
  // "inline ") into decl, up to a line ending in ')' before end; false when
  // the declaration does not end there.
  bool ReadDecl(const char16_t** cursor, const char16_t* end, int32_t* line, IStr* decl);

  IStr* m_pLine = nullptr;  // the line read last
  IStr* m_pWork = nullptr;
  FGFILE* m_pLastFile = nullptr;  // the file found last
};

// ---------------------------------------------------------------------------
// Classes

int32_t CCodeTools::OnFindClass(const MSGS_CodeFindClass* r) {
  if (!r || !r->group || !r->name || !*r->name) return -1;
  if (r->out) *r->out = nullptr;
  // The declaration forms, the most common first.
  const char16_t* const forms[][2] = {{u"class ", u" :"}, {u"class DLLEXPORT ", u""}, {u"class ", u":"}};
  // FGMarkA counts files marked earlier as well, so without this a stale mark would pass for a
  // hit. Between the forms no clearing is needed, since the loop goes on only after a count of 0.
  r->group->FGClearMarkA();
  for (const auto& form : forms) {
    if (m_pWork->StrSet(form[0]) == STR_NOMEM || !m_pWork->StrAppend(r->name) || !m_pWork->StrAppend(form[1]))
      return -1;
    if (r->group->FGMarkA(m_pWork->StrPtr()) == 0) continue;
    int32_t pos = 0;
    FGFILE* f = r->group->FGFirstMarkA(&pos);
    if (!f) return -1;
    m_pLastFile = f;
    if (r->out) *r->out = f;
    // The mark only tells which file holds the text, so the position is searched for again,
    // ignoring case just as the marking did.
    const int64_t at = fgtext::FindNoCase(f->text->StrPtr(), f->text->StrLen(), m_pWork->StrPtr());
    return at < 0 || at > INT32_MAX ? -1 : static_cast<int32_t>(at);
  }
  return -1;
}

// The caller must have seen "inline " in m_pLine, as the position found here is used unchecked.
// RawLine leaves m_pLine alone and advances the caller's line count for each line joined on.
bool CCodeTools::ReadDecl(const char16_t** cursor, const char16_t* end, int32_t* line, IStr* decl) {
  const size_t k = View(m_pLine).find(kInline);
  decl->StrSet(m_pLine->StrPtr() + k + kInline.size());
  for (;;) {
    // Trimming comes before the test, so blanks after the ')' don't hide it. "inline int Add(int
    // a," fails the test and takes in the next line, "int b)", after a blank; the joined text then
    // passes.
    decl->StrTrimRight();
    const uint32_t n = decl->StrLen();
    if (n && decl->StrCharAt(n - 1) == u')') break;
    const char16_t *begin, *lineEnd;
    if (*cursor >= end || !codetext::RawLine(cursor, &begin, &lineEnd, line)) return false;
    if (!decl->StrAppendChar(u' ') || !decl->StrAppendN(begin, static_cast<uint32_t>(lineEnd - begin)))
      return false;
  }
  decl->StrSqueeze();
  return true;
}

// Reports each inline wrapper from r->line on by sending MSG_CodeOnClass to the requester with the
// same record. r->line is thus input, then the wrapper's line during a report, and at the end the
// count of lines passed. Comment lines met on the way fill the record's texts.
bool CCodeTools::OnScanClass(MSGS_CodeScanClass* r) {
  if (!r || !r->header) return false;
  IStr* header = r->header;
  const char16_t* text = header->StrPtr();
  int32_t line = r->line < 0 ? 0 : r->line;
  const uint32_t from = header->StrLineStart(static_cast<uint32_t>(line));
  // The class ends at the line of its closing "};".
  const size_t close = View(header).find(u"\n};", from);
  // close is the LF before "};", so end is the start of that closing line. An indented "};" does
  // not match, and without a match the scan runs to the end of the text.
  const char16_t* end = text + (close == std::u16string_view::npos ? header->StrLen() : close + 1);

  // Each wrapper gets its own declaration text, so the one in the record is
  // the caller's to keep or clear.
  MRef<IStr> decl(MakeStr());
  if (!decl) return false;
  const char16_t* cursor = text + from;
  // These tell what the previous line was: the comment line right after a border goes to first,
  // the one after a separator to note, and other comment lines are gathered in comment.
  bool afterBorder = false, afterSeparator = false;
  uint32_t found = 0;
  while (cursor < end) {
    const char16_t* start = nullptr;
    const int32_t kind = codetext::ReadLine(&cursor, m_pLine, &line, true, &start);
    // ReadLine skips empty lines and may land beyond end, so the start of the line is tested, not
    // the cursor. The kind must be tested first, because start stays null at the end of the text.
    if (kind == CODE_LINE_END || start >= end) break;
    switch (kind) {
      case CODE_LINE_BORDER:
        afterBorder = true;
        afterSeparator = false;
        // This continues the while loop, so only code lines get past the switch.
        continue;
      case CODE_LINE_SEPARATOR:
        afterSeparator = true;
        afterBorder = false;
        continue;
      case CODE_LINE_TEXT:
        if (afterBorder) {
          if (r->first) r->first->StrSetStr(m_pLine);
        } else if (afterSeparator) {
          if (r->note) r->note->StrSetStr(m_pLine);
        } else if (r->comment) {
          r->comment->StrAppendStr(m_pLine);
          r->comment->StrAppendCRLF();
        }
        afterBorder = afterSeparator = false;
        continue;
    }
    afterBorder = afterSeparator = false;
    if (View(m_pLine).find(kInline) == std::u16string_view::npos) continue;
    const int32_t wrapperLine = line - 1;
    if (!ReadDecl(&cursor, end, &line, decl.get())) break;
    if (r->decl) r->decl->StrSetStr(decl.get());
    r->line = wrapperLine;
    ++found;
    if (r->requester) r->requester->Msg(MSG_CodeOnClass, MpPtr(r));
    // Cleared after the report so that the next wrapper starts with empty texts; the requester has
    // to copy what it wants to keep before it returns.
    for (IStr* s : {r->comment, r->first, r->note, r->decl}) Clear(s);
  }
  r->line = line;
  return found > 0;
}

// ---------------------------------------------------------------------------
// Documentation blocks

bool CCodeTools::OnParseDoc(const MSGS_CodeParseDoc* r) {
  if (!r || !r->text) return false;
  // Cleared before the block is checked, so a text that is not a block leaves the outputs empty.
  for (IStr* s : {r->description, r->body, r->handle}) Clear(s);
  const char16_t* cursor = r->text->StrPtr();
  if (codetext::ReadLine(&cursor, m_pLine, nullptr, true) != CODE_LINE_BORDER) return false;
  if (codetext::ReadLine(&cursor, m_pLine, nullptr, true) != CODE_LINE_TEXT) return false;
  const char16_t* dash = m_pLine->StrPtr();
  while (*dash && *dash != u'-') ++dash;
  if (r->description && *dash) r->description->StrSet(codetext::SkipBlanks(dash + 1));

  bool inBody = false;
  for (;;) {
    const int32_t kind = codetext::ReadLine(&cursor, m_pLine, nullptr, true);
    if (kind == CODE_LINE_SEPARATOR) {
      inBody = true;
      continue;
    }
    if (kind != CODE_LINE_TEXT) break;  // the closing border, or no more comment
    const char16_t* handle = m_pLine->StrPtr();
    // A handle line is recognised before or inside the body and is kept out of the body.
    // FindInLine leaves the pointer behind the phrase, so ReadToken takes the word that follows
    // it.
    if (codetext::FindInLine(&handle, u"singleton handle")) {
      if (r->handle) codetext::ReadToken(&handle, r->handle);
    } else if (inBody && r->body) {
      r->body->StrAppendStr(m_pLine);
      r->body->StrAppendCRLF();
    }
  }
  return true;
}

// Moves the caller's cursor to the opening border of the named block, where OnParseDoc can start.
// On failure the cursor stays where it was.
bool CCodeTools::OnFindDoc(const MSGS_CodeFindDoc* r) {
  if (!r || !r->cursor || !*r->cursor || !r->name || !*r->name) return false;
  const uint32_t n = svc::StrLen(r->name);
  const char16_t* cursor = *r->cursor;
  for (;;) {
    const char16_t* block = nullptr;
    const int32_t kind = codetext::ReadLine(&cursor, m_pLine, nullptr, true, &block);
    if (kind == CODE_LINE_END) return false;
    if (kind != CODE_LINE_BORDER) continue;
    // The name stands alone at the start of the line: "CStr" is not "CStrList".
    const char16_t* next = cursor;
    // next looks ahead while cursor stays just behind the border. A rejected candidate therefore
    // uses up no lines, and a border that closes one block is still tried as the opening of
    // another.
    if (codetext::ReadLine(&next, m_pLine, nullptr, true) != CODE_LINE_TEXT) continue;
    const char16_t* t = m_pLine->StrPtr();
    if (!fgtext::StartsNoCase(t, r->name, n) || !(t[n] == 0 || codetext::IsBlank(t[n]) || t[n] == u'-'))
      continue;
    // The block counts only if comment lines run on to a closing border; a code line or the end of
    // the text before it sends the search back to the outer loop.
    for (;;) {
      const int32_t k = codetext::ReadLine(&next, m_pLine, nullptr, true);
      if (k == CODE_LINE_BORDER) {
        *r->cursor = block;
        return true;
      }
      if (k != CODE_LINE_TEXT && k != CODE_LINE_SEPARATOR) break;
    }
  }
}

int32_t CCodeTools::OnLibOf(IStr* text) {
  if (!text) return CODE_LIB_ENGINE;
  // The order decides when a text holds both names: "tarnc" wins over "tarnw". A null text, or one
  // with neither, counts as engine.
  if (text->StrFind(u"tarnc", 0) >= 0) return CODE_LIB_CORE;
  if (text->StrFind(u"tarnw", 0) >= 0) return CODE_LIB_WINDOWS;
  return CODE_LIB_ENGINE;
}

}  // namespace

IMObject* MakeCodeTools() { return CCodeTools::Make(); }
