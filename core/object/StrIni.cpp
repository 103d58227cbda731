// INI-style text: sections headed by "[name]" after a line feed, key lines
// of key '=' value, "//" comments and a closing "[END]" section; variables
// "$(name)" expanded by a provider; and texts split at a separator.
#include <string>

#include "object/StrParseImpl.h"

namespace {

// The line feed is part of the pattern, so a '[' in the middle of a line is never taken for a
// section head.
constexpr std::u16string_view kNextSection = u"\n[";
constexpr std::u16string_view kEndSection = u"\n[END]";

// A data line: its text before any comment runs from start to end, and the
// next line begins at next.
struct DataLine {
  uint32_t start;
  uint32_t end;
  uint32_t next;
};

// The first line at or after from that holds something other than blanks
// and tabs before an optional "//" comment.
bool NextDataLine(const CStr& s, uint32_t from, DataLine* out) {
  for (uint32_t p = from; p < s.m_nLen;) {
    StrLineEnd le = StrFindLineEnd(s, p);
    // The search stops at the line's end, so a comment can't be found in a later line. A "//"
    // anywhere in the line starts the comment, also inside a value: "a=b//c" runs only to "a=b".
    size_t c = std::u16string_view(s.m_pText + p, le.end - p).find(u"//");
    uint32_t end = c == std::u16string_view::npos ? le.end : p + static_cast<uint32_t>(c);
    for (uint32_t i = p; i < end; ++i) {
      if (s.m_pText[i] != u' ' && s.m_pText[i] != u'\t') {
        *out = {p, end, le.next};
        return true;
      }
    }
    p = le.next;
  }
  return false;
}

// Clears out before it copies, so out must be a different string from s, or the range would be
// gone before it is read. The message functions turn down such a request before they get here.
bool SetRange(IStr* out, const CStr& s, uint32_t from, uint32_t to) {
  out->StrClear();
  return out->StrAppendN(s.m_pText + from, to - from);
}

// The leading line feed ties the header to a line start: the name "a" gives "\n[a]". A header on
// the very first line of a text has no line feed before it and is therefore not found.
std::u16string Header(const char16_t* name) { return u"\n[" + std::u16string(name) + u"]"; }

// Copies the lines between a section's header and the next '[' at a line start into r->out, or
// into a new string that the caller then owns. It also leaves the parse cursor at the end of that
// section, so reading can go on with the section after it.
IStr* OnGetSection(CStr& s, const MSGS_StrGetSection* r) {
  if (!r || !r->name || r->out == &s) return nullptr;
  if (r->out) r->out->StrClear();
  std::u16string header = Header(r->name);
  // Set before the search, so a section that isn't found leaves the cursor at the start of the
  // text.
  s.m_nPos = 0;
  size_t h = StrFindCase(s, header, 0);
  if (h == std::u16string_view::npos) return nullptr;
  uint32_t start = StrFindLineEnd(s, static_cast<uint32_t>(h + header.size())).next, end;
  // The line feed that belongs to the next header lies before start here, so the search below
  // would miss that header and run on to a later one.
  if (start < s.m_nLen && s.m_pText[start] == u'[') {
    end = start;  // the next section follows at once: this one is empty
  } else {
    size_t n = StrFindCase(s, kNextSection, start);
    // A header with nothing after it yields null, while an empty section followed by another one
    // yields an empty string.
    if (n == std::u16string_view::npos && start == s.m_nLen) return nullptr;
    // The line feed at n still belongs to the body, and end stands on the '['. In
    // "\n[a]\nk=1\n[b]" start is 5 and n is 8, so end is 9 and the body is "k=1\n".
    end = n == std::u16string_view::npos ? s.m_nLen : static_cast<uint32_t>(n + 1);
  }
  s.m_nPos = end;
  MRef<IStr> made;
  IStr* body = r->out;
  if (!body) {
    made.reset(MakeStr());
    body = made.get();
  }
  if (!body || !SetRange(body, s, start, end)) return nullptr;
  // A new string is detached so that its reference passes to the caller; on the failure path
  // above, made still holds it and lets it go.
  return r->out ? r->out : made.detach();
}

// Splits the line at the cursor at its first '=', with no trimming and no regard to comments:
// "a=b=c" gives the key "a" and the value "b=c". On failure the cursor stays on the line, so a
// caller that wants to go on must move past it by other means.
bool OnReadKeyValue(CStr& s, const MSGS_StrReadKeyValue* r) {
  if (!r || !StrReaderOut(s, r->key) || !StrReaderOut(s, r->value)) return false;
  if (s.m_nPos < s.m_nLen) {
    StrLineEnd le = StrFindLineEnd(s, s.m_nPos);
    size_t k = std::u16string_view(s.m_pText + s.m_nPos, le.end - s.m_nPos).find(u'=');
    // A line that begins with '=' has no key and counts as a failure.
    if (k != std::u16string_view::npos && k > 0) {
      uint32_t eq = s.m_nPos + static_cast<uint32_t>(k);
      if (SetRange(r->key, s, s.m_nPos, eq) && SetRange(r->value, s, eq + 1, le.end)) {
        s.m_nPos = le.next;
        return true;
      }
    }
  }
  // Both outputs are emptied, so a copy that failed halfway leaves no key without its value.
  r->key->StrClear();
  r->value->StrClear();
  return false;
}

// Hands out the next data line without its comment but with its leading blanks, and returns its
// length in units. A data line holds at least one unit that isn't blank, so 0 can't stand for a
// line: it means that none was left or that the output couldn't be filled.
uint32_t OnReadDataLine(CStr& s, IStr* out) {
  if (!StrReaderOut(s, out)) return 0;
  out->StrClear();
  DataLine dl;
  if (!NextDataLine(s, s.m_nPos, &dl)) {
    s.m_nPos = s.m_nLen;
    return 0;
  }
  // The cursor moves only after the copy has worked, so a failed call can be repeated for the same
  // line.
  if (!out->StrAppendN(s.m_pText + dl.start, dl.end - dl.start)) return 0;
  s.m_nLineMark = dl.start;
  s.m_nPos = dl.next;
  return dl.end - dl.start;
}

bool Insert(CStr& s, uint32_t pos, const std::u16string& text) {
  return s.InsertUnits(pos, text.data(), static_cast<uint32_t>(text.size()));
}

// Writes key=value into a section in one of three ways: a missing section is added whole, an
// existing key gets its value replaced, and a new key goes to the end of its section. A null value
// is written as an empty one.
bool OnSetIniValue(CStr& s, const MSGS_StrSetIniValue* r) {
  if (!r || !r->section || !r->key) return false;
  std::u16string key(r->key), value(r->value ? r->value : u"");
  std::u16string header = Header(r->section);
  s.m_nPos = 0;
  size_t h = StrFindCase(s, header, 0);
  if (h == std::u16string_view::npos) {
    // A new section goes before "[END]", or at the end.
    size_t e = StrFindCase(s, kEndSection, 0);
    // The header brings its own leading line feed, so the block starts a new line wherever it
    // goes. Before "\n[END]" the result is "\n[a]\nk=v\n\n[END]", with the old line feed still in
    // front of "[END]".
    std::u16string block = header + u"\n" + key + u"=" + value + u"\n";
    return Insert(s, e == std::u16string_view::npos ? s.m_nLen : static_cast<uint32_t>(e), block);
  }
  std::u16string keyEq = key + u"=";
  DataLine dl;
  // The scan starts right behind the ']', so the rest of the header line is looked at first; when
  // that rest is blank, NextDataLine passes over it.
  for (uint32_t p = static_cast<uint32_t>(h + header.size()); NextDataLine(s, p, &dl); p = dl.next) {
    s.m_nLineMark = dl.start;
    if (s.m_pText[dl.start] == u'[') return Insert(s, dl.start, keyEq + value + u"\n");  // the next section
    // The '=' is part of the comparison, so the key "a" doesn't match a line "ab=1". The key must
    // begin in the first column with '=' directly behind it; " a=1" and "a =1" count as other
    // lines.
    if (dl.end - dl.start < keyEq.size() || !StrSameFolded(s.m_pText + dl.start, keyEq.data(), keyEq.size()))
      continue;
    // The old value runs to the line end, which stays as it is.
    uint32_t v = dl.start + static_cast<uint32_t>(keyEq.size()), e = StrFindLineEnd(s, v).end;
    // Kept so that the line can be put back if the new value can't be inserted. The range reaches
    // the real line end, so a "//" comment on this line goes away with the old value.
    std::u16string old(s.m_pText + v, e - v);
    s.DeleteUnits(v, e - v);
    if (Insert(s, v, value)) return true;
    Insert(s, v, old);
    return false;
  }
  // The last line of the section may lack its line end.
  bool lineStart = s.m_nLen == 0 || s.m_pText[s.m_nLen - 1] == u'\n' || s.m_pText[s.m_nLen - 1] == u'\r';
  // Reached when the section is the last one and lacks the key. A text that ends in "k=1" first
  // gets a line feed, so the new key doesn't run into that line.
  return Insert(s, s.m_nLen, (lineStart ? u"" : u"\n") + keyEq + value + u"\n");
}

// Expands the references of a text into out. Each value is expanded in
// turn, one level deeper; past the depth or the count of references, a
// reference is left as it stands.
class VarExpander {
 public:
  // The provider is held as a plain pointer and must outlive the expander.
  explicit VarExpander(IMObject* provider) : m_provider(provider) {}

  // Must be checked before Expand, because Value uses both strings without a test.
  bool Ready() const { return m_name && m_value; }
  bool Complete() const { return !m_cut; }

  void Expand(std::u16string_view text, uint32_t depth, std::u16string& out) {
    size_t i = 0;
    while (i < text.size()) {
      size_t open = text.find(u"$(", i);
      // The first ')' closes the reference, so a name can't contain one: "$(a$(b))" asks for the
      // name "a$(b" and leaves the last ')' as text.
      size_t close = open == std::u16string_view::npos ? open : text.find(u')', open + 2);
      if (close == std::u16string_view::npos) break;  // no further reference
      out.append(text.substr(i, open - i));
      i = close + 1;
      std::u16string_view ref = text.substr(open, i - open);
      // The depth limit ends a variable that refers to itself. The count runs over all levels
      // together and also bounds values that hold several references each, whose number would
      // otherwise multiply with every level.
      if (depth >= STR_MAX_VAR_DEPTH || m_refs >= STR_MAX_VAR_REFS) {
        m_cut = true;
        out.append(ref);
        continue;
      }
      ++m_refs;
      // Value returns a copy that lives until this call is over, so deeper levels may reuse m_name
      // and m_value while the view is still being read. For "$(ab)" the substring starts at 2 and
      // has 5 - 3 = 2 units, "ab".
      Expand(Value(ref.substr(2, ref.size() - 3)), depth + 1, out);
    }
    out.append(text.substr(i));
  }

 private:
  // Asks the provider through two strings shared by all calls. Both are cleared first, so a
  // provider that writes nothing gives an empty value and not the one before it.
  std::u16string Value(std::u16string_view name) {
    m_name->StrClear();
    m_value->StrClear();
    m_name->StrAppendN(name.data(), static_cast<uint32_t>(name.size()));
    MSGS_StrGetVar r{m_name.get(), m_value.get()};
    m_provider->Msg(MSG_StrGetVar, MpPtr(&r));
    return std::u16string(m_value->StrPtr(), m_value->StrLen());
  }

  IMObject* m_provider;
  MRef<IStr> m_name{MakeStr()};
  MRef<IStr> m_value{MakeStr()};
  uint32_t m_refs = 0;
  bool m_cut = false;
};

bool OnExpandVars(CStr& s, IMObject* provider) {
  if (!provider) return false;
  std::u16string_view text = StrView(s);
  if (text.find(u"$(") == std::u16string_view::npos) return true;
  VarExpander x(provider);
  if (!x.Ready()) return false;
  std::u16string out;
  x.Expand(text, 0, out);
  // The expanded text is stored even when a limit was hit; the result is then false, to tell that
  // some references still stand in it.
  return s.SetUnits(out.data(), static_cast<uint32_t>(out.size())) && x.Complete();
}

// The line is put together aside and added in one step, so r->text may be this same string.
bool OnAppendLine(CStr& s, const MSGS_StrAppendLine* r) {
  if (!r) return false;
  std::u16string line(r->label ? r->label : u"");
  if (r->text) line.append(r->text->StrPtr(), r->text->StrLen());
  line += u'\n';
  return s.AppendUnits(line.data(), static_cast<uint32_t>(line.size()));
}

// Cuts the text at the first separator: s keeps the part before it and the part after it goes to
// r->rest or to a new string that the caller owns. Splitting "a=b=c" at "=" leaves "a" and gives
// "b=c".
IStr* OnSplitAt(CStr& s, const MSGS_StrSplitAt* r) {
  if (!r || r->rest == &s) return nullptr;
  // A null or empty separator counts as not found, which empties r->rest and leaves s as it is.
  size_t p = r->sep && *r->sep ? StrFindCase(s, r->sep, 0) : std::u16string_view::npos;
  if (p == std::u16string_view::npos) {
    if (r->rest) r->rest->StrClear();
    return nullptr;
  }
  MRef<IStr> made;
  IStr* rest = r->rest;
  if (!rest) {
    made.reset(MakeStr());
    rest = made.get();
  }
  auto cut = static_cast<uint32_t>(p);
  // The tail is copied before s is shortened, so a failed copy leaves s whole.
  if (!rest || !SetRange(rest, s, cut + StrLen16(r->sep), s.m_nLen)) return nullptr;
  s.SetLen(cut);
  return r->rest ? r->rest : made.detach();
}

}  // namespace

// The handled flag tells a message that isn't one of these from one that was served and returned
// null or false.
void* CStr::MsgIni(MSGID idMsg, MPPTR mp, bool* handled) {
  *handled = true;
  switch (idMsg) {
    case MSG_StrGetSection:
      return OnGetSection(*this, MPARMPTR(const MSGS_StrGetSection*));
    case MSG_StrReadKeyValue:
      return RtnBool(OnReadKeyValue(*this, MPARMPTR(const MSGS_StrReadKeyValue*)));
    case MSG_StrReadDataLine:
      return RtnU32(OnReadDataLine(*this, MPARMPTR(IStr*)));
    case MSG_StrExpandVars:
      return RtnBool(OnExpandVars(*this, MPARMPTR(IMObject*)));
    case MSG_StrSetIniValue:
      return RtnBool(OnSetIniValue(*this, MPARMPTR(const MSGS_StrSetIniValue*)));
    case MSG_StrAppendLine:
      return RtnBool(OnAppendLine(*this, MPARMPTR(const MSGS_StrAppendLine*)));
    case MSG_StrSplitAt:
      return OnSplitAt(*this, MPARMPTR(const MSGS_StrSplitAt*));
  }
  *handled = false;
  return IM_RTN_IGNORED;
}
