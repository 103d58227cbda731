// The XML reader: a token reader over the text and the grammar of the
// exchange format's subset (elements with attributes and quoted content,
// processing instructions, one DOCTYPE form, comments).
//
// Nesting is kept on a heap stack of open element names, so a deeply nested
// text cannot exhaust the call stack.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tarne/Xml.h"

namespace {

enum TokKind : int32_t {
  TK_END = 0,  // the end of the text: no token
  TK_PI_OPEN = 1,
  TK_BANG = 2,
  TK_END_TAG_OPEN = 3,
  TK_START_TAG_OPEN = 4,
  TK_PI_CLOSE = 5,
  TK_EMPTY_CLOSE = 6,
  TK_COMMENT = 7,
  TK_GT = 8,
  TK_NAME = 9,
  TK_STRING = 10,
  TK_EQUALS = 11,
  TK_ERROR = 12,
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsNameStart(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u':' || c == u'_';
}
bool IsNameChar(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; }

struct Entity {
  std::u16string_view ref;  // after the ampersand, with the semicolon
  char16_t ch;
};
constexpr Entity kEntities[] = {
    {u"lt;", u'<'}, {u"gt;", u'>'}, {u"quot;", u'"'}, {u"apos;", u'\''}, {u"amp;", u'&'},
};

class CXmlParser {
 public:
  CXmlParser(IMObject* sink, const char16_t* text, const char16_t* end)
      : m_sink(sink), m_cur(text), m_end(end) {}

  XMLERROR Run();

 private:
  // Token reader
  bool Read();
  void PushBack() { m_pushBack = true; }
  bool Fail(XMLERROR code) {
    m_kind = TK_ERROR;
    m_result = code;
    return false;
  }
  bool Expect(int32_t kind, XMLERROR code);
  bool TooLong() const { return m_kind == TK_ERROR && m_result == XMLERR_TOO_LONG; }
  bool ReadString(char16_t quote);
  bool ReadComment();
  bool ReadName();
  char16_t At(const char16_t* p) const { return p < m_end ? *p : u'\0'; }

  // Grammar
  bool Element();
  bool StartTag(bool* open);
  void Attributes();
  void Recover(XMLERROR code);
  bool ProcessingInstruction();
  bool DocType();
  void SkipBlanks() {
    while (m_cur < m_end && IsBlank(*m_cur)) ++m_cur;
  }

  void Send(MSGID id, const void* arg) { m_sink->Msg(id, reinterpret_cast<MPPTR>(arg)); }

  IMObject* m_sink;
  const char16_t* m_cur;
  const char16_t* m_end;
  const char16_t* m_tokStart = nullptr;
  XMLERROR m_result = XMLERR_NONE;
  int32_t m_kind = TK_END;
  bool m_pushBack = false;
  bool m_sawComment = false;  // the last read passed over a comment
  std::u16string m_name;      // the last name read
  std::u16string m_value;     // the last quoted string read, references decoded
  std::u16string m_comment;
  std::vector<std::u16string> m_open;  // names of the open elements
};

bool CXmlParser::Read() {
  if (m_pushBack) {
    m_pushBack = false;
    return m_kind != TK_ERROR && m_kind != TK_END;
  }
  m_sawComment = false;
  for (;;) {
    SkipBlanks();
    m_tokStart = m_cur;
    if (m_cur >= m_end) {
      m_kind = TK_END;
      return false;
    }
    char16_t c = *m_cur;
    char16_t next = At(m_cur + 1);
    switch (c) {
      case u'"':
      case u'\'':
        ++m_cur;
        return ReadString(c);
      case u'/':
        if (next != u'>') return Fail(XMLERR_SLASH);
        m_cur += 2;
        m_kind = TK_EMPTY_CLOSE;
        return true;
      case u'<':
        if (next == u'\0') return Fail(XMLERR_LT_AT_END);
        if (next == u'!') {
          if (At(m_cur + 2) == u'-') {
            if (At(m_cur + 3) != u'-') return Fail(XMLERR_COMMENT);
            m_cur += 4;
            if (!ReadComment()) return false;
            continue;  // a comment is reported and passed over
          }
          m_cur += 2;
          m_kind = TK_BANG;
          return true;
        }
        if (next == u'/') {
          m_cur += 2;
          m_kind = TK_END_TAG_OPEN;
          return true;
        }
        if (next == u'?') {
          m_cur += 2;
          m_kind = TK_PI_OPEN;
          return true;
        }
        m_cur += 1;
        m_kind = TK_START_TAG_OPEN;
        return true;
      case u'=':
        ++m_cur;
        m_kind = TK_EQUALS;
        return true;
      case u'>':
        ++m_cur;
        m_kind = TK_GT;
        return true;
      case u'?':
        if (next != u'>') return Fail(XMLERR_QUESTION);
        m_cur += 2;
        m_kind = TK_PI_CLOSE;
        return true;
      default:
        if (!IsNameStart(c)) return Fail(XMLERR_BAD_CHAR);
        return ReadName();
    }
  }
}

// Reads a token that must be of the given kind. Where the grammar names an
// error of its own, it replaces the reader's, except for an over-long token,
// whose refusal is the more useful answer.
bool CXmlParser::Expect(int32_t kind, XMLERROR code) {
  if (Read() && m_kind == kind) return true;
  if (TooLong()) return false;
  return Fail(code);
}

bool CXmlParser::ReadName() {
  const char16_t* start = m_cur;
  while (m_cur < m_end && IsNameChar(*m_cur)) ++m_cur;
  if (static_cast<size_t>(m_cur - start) > kXmlMaxName) return Fail(XMLERR_TOO_LONG);
  m_name.assign(start, m_cur);
  m_kind = TK_NAME;
  return true;
}

bool CXmlParser::ReadString(char16_t quote) {
  m_value.clear();
  while (m_cur < m_end && *m_cur != quote) {
    // The run up to the next reference or the closing quote goes in whole.
    const char16_t* run = m_cur;
    while (m_cur < m_end && *m_cur != quote && *m_cur != u'&') ++m_cur;
    if (static_cast<size_t>(m_cur - run) > kXmlMaxValue - m_value.size()) return Fail(XMLERR_TOO_LONG);
    m_value.append(run, m_cur);
    if (m_cur >= m_end || *m_cur == quote) break;
    char16_t c = *m_cur++;
    std::u16string_view rest(m_cur, static_cast<size_t>(m_end - m_cur));
    for (const Entity& e : kEntities) {
      if (rest.substr(0, e.ref.size()) == e.ref) {
        c = e.ch;
        m_cur += e.ref.size();
        break;
      }
    }
    if (m_value.size() >= kXmlMaxValue) return Fail(XMLERR_TOO_LONG);
    m_value.push_back(c);
  }
  if (m_cur >= m_end) return Fail(XMLERR_QUOTE);
  ++m_cur;  // the closing quote
  m_kind = TK_STRING;
  return true;
}

bool CXmlParser::ReadComment() {
  const char16_t* start = m_cur;
  std::u16string_view rest(m_cur, static_cast<size_t>(m_end - m_cur));
  size_t close = rest.find(u"-->");
  if (close == std::u16string_view::npos) return Fail(XMLERR_COMMENT);
  if (close > kXmlMaxComment) return Fail(XMLERR_TOO_LONG);
  m_comment.assign(start, close);
  m_cur += close + 3;
  m_sawComment = true;
  Send(MSG_XMLComment, m_comment.c_str());
  return true;
}

// name="value" pairs of a start tag or processing instruction; their errors
// are recorded and the tag goes on.
void CXmlParser::Attributes() {
  for (;;) {
    if (!Read() || m_kind != TK_NAME) {
      PushBack();
      return;
    }
    std::u16string name = m_name;
    if (!Read() || m_kind != TK_EQUALS) {
      Recover(XMLERR_EQUALS_EXPECTED);
      return;
    }
    if (!Read() || m_kind != TK_STRING) {
      Recover(XMLERR_VALUE_EXPECTED);
      return;
    }
    MSGS_XMLAttribute a{name.c_str(), m_value.c_str()};
    Send(MSG_XMLAttribute, &a);
  }
}

// Records an error inside the attributes. A token that closes the tag is
// left for the tag's close; anything else is passed over.
void CXmlParser::Recover(XMLERROR code) {
  bool closes = m_kind == TK_GT || m_kind == TK_EMPTY_CLOSE || m_kind == TK_PI_CLOSE;
  if (!TooLong()) m_result = code;
  if (closes || m_kind == TK_ERROR || m_kind == TK_END) PushBack();
}

// After "<": the name, the attributes and the tag's close. *open says
// whether content follows (">") or the element is already complete ("/>").
bool CXmlParser::StartTag(bool* open) {
  if (!Expect(TK_NAME, XMLERR_NAME_EXPECTED)) return false;
  std::u16string name = m_name;
  Send(MSG_XMLStartElement, name.c_str());
  Attributes();
  if (!Read()) return TooLong() ? false : Fail(XMLERR_START_TAG_GT);
  if (m_kind == TK_EMPTY_CLOSE) {
    Send(MSG_XMLEndElement, name.c_str());
    *open = false;
    return true;
  }
  if (m_kind != TK_GT) return Fail(XMLERR_START_TAG_GT);
  m_open.push_back(std::move(name));
  *open = true;
  return true;
}

bool CXmlParser::Element() {
  bool open = false;
  if (!StartTag(&open)) return false;
  while (!m_open.empty()) {
    if (!Read()) return m_kind == TK_ERROR ? false : Fail(XMLERR_NAME_EXPECTED);
    switch (m_kind) {
      case TK_END_TAG_OPEN: {
        if (!Expect(TK_NAME, XMLERR_NAME_EXPECTED)) return false;
        if (m_name != m_open.back()) return Fail(XMLERR_END_TAG_MISMATCH);
        if (!Expect(TK_GT, XMLERR_END_TAG_GT)) return false;
        Send(MSG_XMLEndElement, m_open.back().c_str());
        m_open.pop_back();
        break;
      }
      case TK_START_TAG_OPEN:
        if (!StartTag(&open)) return false;
        break;
      case TK_STRING:
        Send(MSG_XMLText, m_value.c_str());
        break;
      case TK_NAME:
        // Bare content the exchange format never writes: delivered as the
        // token's own text rather than a stale quoted string.
        Send(MSG_XMLText, m_name.c_str());
        break;
      default: {
        std::u16string mark(m_tokStart, m_cur);
        Send(MSG_XMLText, mark.c_str());
        break;
      }
    }
  }
  return true;
}

bool CXmlParser::ProcessingInstruction() {
  if (!Expect(TK_NAME, XMLERR_NAME_EXPECTED)) return false;
  std::u16string target = m_name;
  Send(MSG_XMLPIStart, target.c_str());
  Attributes();
  if (!Expect(TK_PI_CLOSE, XMLERR_PI_END)) return false;
  Send(MSG_XMLPIEnd, target.c_str());
  return true;
}

bool CXmlParser::DocType() {
  if (!Read() || m_kind != TK_NAME || m_name != u"DOCTYPE")
    return m_kind == TK_ERROR ? false : Fail(XMLERR_BANG);
  if (!Read() || m_kind != TK_NAME) return m_kind == TK_ERROR ? false : Fail(XMLERR_DOCTYPE_NAME);
  std::u16string declared = m_name;
  Send(MSG_XMLDocTypeStart, declared.c_str());
  for (;;) {
    if (!Read()) return Fail(XMLERR_DOCTYPE_TOKEN);
    if (m_kind == TK_GT) break;
    if (m_kind == TK_NAME)
      Send(MSG_XMLDocTypeName, m_name.c_str());
    else if (m_kind == TK_STRING)
      Send(MSG_XMLDocTypeString, m_value.c_str());
    else
      return Fail(XMLERR_DOCTYPE_TOKEN);
  }
  Send(MSG_XMLDocTypeEnd, declared.c_str());
  return true;
}

XMLERROR CXmlParser::Run() {
  bool stopped = false;
  while (m_cur < m_end) {
    if (!Read()) {
      // A document that ends in a comment ends cleanly; anything else that
      // cannot be read here ends the parse.
      if (m_kind == TK_END && m_sawComment) break;
      if (m_result != XMLERR_TOO_LONG) m_result = XMLERR_TOP_LEVEL;
      stopped = true;
      break;
    }
    bool ok = true;
    if (m_kind == TK_PI_OPEN)
      ok = ProcessingInstruction();
    else if (m_kind == TK_BANG)
      ok = DocType();
    else if (m_kind == TK_START_TAG_OPEN)
      ok = Element();
    else
      m_result = XMLERR_TOP_LEVEL;
    if (!ok) {
      stopped = true;
      break;
    }
    SkipBlanks();
  }
  MSGS_XMLDone done{m_result, 0, stopped ? m_tokStart : m_end};
  Send(MSG_XMLDone, &done);
  return m_result;
}

// The index of the first zero unit among the first n, or n. Four units at a
// time: a long text is read whole before the parse starts.
size_t ZeroUnitAt(const char16_t* text, size_t n) {
  constexpr uint64_t kOnes = 0x0001000100010001ull, kHighs = 0x8000800080008000ull;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t v;
    std::memcpy(&v, text + i, sizeof v);
    if ((v - kOnes) & ~v & kHighs) break;
  }
  while (i < n && text[i] != u'\0') ++i;
  return i;
}

}  // namespace

XMLERROR ParseXMLText(IMObject* sink, const char16_t* text, size_t n, XMLERROR* out) {
  // A zero unit ends the text, as it ends a string.
  const size_t len = text ? ZeroUnitAt(text, n) : 0;
  XMLERROR r = XMLERR_NO_TEXT;
  if (len != 0 && sink) {
    CXmlParser parser(sink, text, text + len);
    r = parser.Run();
  }
  if (out) *out = r;
  return r;
}

XMLERROR ParseXML(IMObject* sink, IStr* text, XMLERROR* out) {
  if (!text) {
    if (out) *out = XMLERR_NO_TEXT;
    return XMLERR_NO_TEXT;
  }
  return ParseXMLText(sink, text->StrPtr(), text->StrLen(), out);
}
