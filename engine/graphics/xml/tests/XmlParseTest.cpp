// The XML reader against its own rules and against expat (python3's
// xml.parsers.expat) on the subset both read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PythonPeer.h"
#include "tarnc/Utf.h"
#include "tarne/Xml.h"

namespace xml_parse_test {

namespace {

std::string Narrow(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  std::string out(3 * n, '\0');
  const char16_t* src = s;
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  Utf16ToUtf8(&src, s + n, &dst, dst + out.size());
  out.resize(size_t(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

std::u16string Wide(const std::string& s) {
  return Utf8ToUtf16Lenient(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Writes every message it gets as one line of text.
class Sink : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    auto text = [&] { return Narrow(reinterpret_cast<const char16_t*>(mp)); };
    switch (idMsg) {
      case MSG_XMLStartElement:
        events.push_back("start " + text());
        break;
      case MSG_XMLEndElement:
        events.push_back("end " + text());
        break;
      case MSG_XMLAttribute: {
        auto* a = reinterpret_cast<const MSGS_XMLAttribute*>(mp);
        events.push_back("attr " + Narrow(a->name) + "=" + Narrow(a->value));
        break;
      }
      case MSG_XMLPIStart:
        events.push_back("pi " + text());
        break;
      case MSG_XMLPIEnd:
        events.push_back("piend " + text());
        break;
      case MSG_XMLDocTypeStart:
        events.push_back("doctype " + text());
        break;
      case MSG_XMLDocTypeEnd:
        events.push_back("doctypeend " + text());
        break;
      case MSG_XMLDocTypeName:
        events.push_back("dtname " + text());
        break;
      case MSG_XMLDocTypeString:
        events.push_back("dtstring " + text());
        break;
      case MSG_XMLComment:
        events.push_back("comment " + text());
        break;
      case MSG_XMLText:
        events.push_back("text " + text());
        break;
      case MSG_XMLDone: {
        auto* d = reinterpret_cast<const MSGS_XMLDone*>(mp);
        done = d->code;
        stop = d->stop;
        ++doneCount;
        break;
      }
      default:
        break;
    }
    return nullptr;
  }
  std::vector<std::string> events;
  int32_t done = -1;
  int doneCount = 0;
  const char16_t* stop = nullptr;
};

struct Case {
  const char* text;
  XMLERROR result;
  std::vector<std::string> events;
};

TEST(XmlParse, RulesOfTheReader) {
  const Case cases[] = {
      {" \r\n\t ", XMLERR_TOP_LEVEL, {}},
      {"<a/>\r\n  \n", XMLERR_NONE, {"start a", "end a"}},
      {"<a></b>", XMLERR_END_TAG_MISMATCH, {"start a"}},
      {"<a>", XMLERR_NAME_EXPECTED, {"start a"}},
      {"<a", XMLERR_START_TAG_GT, {"start a"}},
      {"<", XMLERR_TOP_LEVEL, {}},
      {"<a><", XMLERR_LT_AT_END, {"start a"}},
      {"<a v=\"x&quot;y&amp;z\"/>", XMLERR_NONE, {"start a", "attr v=x\"y&z", "end a"}},
      {"<a v='&lt;&gt;&apos;&bogus;'/>", XMLERR_NONE, {"start a", "attr v=<>'&bogus;", "end a"}},
      {"<!DOCTYPE doc SYSTEM \"doc.dtd\"><doc/>",
       XMLERR_NONE,
       {"doctype doc", "dtname SYSTEM", "dtstring doc.dtd", "doctypeend doc", "start doc", "end doc"}},
      {"<!doctype doc SYSTEM \"doc.dtd\">", XMLERR_BANG, {}},
      {"<!DOCTYPE>", XMLERR_DOCTYPE_NAME, {}},
      {"<!DOCTYPE d = >", XMLERR_DOCTYPE_TOKEN, {"doctype d"}},
      {"<!DOCTYPE d \"open>", XMLERR_DOCTYPE_TOKEN, {"doctype d"}},
      {"<a x=\"1\"y=\"2\"/>", XMLERR_NONE, {"start a", "attr x=1", "attr y=2", "end a"}},
      {"<a/><!-- between --><b/>",
       XMLERR_NONE,
       {"start a", "end a", "comment  between ", "start b", "end b"}},
      {"<a/><!-- last -->", XMLERR_NONE, {"start a", "end a", "comment  last "}},
      {"\"loose\"<a/><b/>", XMLERR_TOP_LEVEL, {"start a", "end a", "start b", "end b"}},
      {"<a>\"it's <here>\"</a>", XMLERR_NONE, {"start a", "text it's <here>", "end a"}},
      {"<a>'say \"hi\"'</a>", XMLERR_NONE, {"start a", "text say \"hi\"", "end a"}},
      {"<a>\"open</a>", XMLERR_QUOTE, {"start a"}},
      {"<a><!- x --></a>", XMLERR_COMMENT, {"start a"}},
      {"<a><!-- x </a>", XMLERR_COMMENT, {"start a"}},
      {"<a/ >", XMLERR_START_TAG_GT, {"start a"}},
      {"<a>/x</a>", XMLERR_SLASH, {"start a"}},
      {"<?xml version=\"1.0\"?><a/>",
       XMLERR_NONE,
       {"pi xml", "attr version=1.0", "piend xml", "start a", "end a"}},
      {"<?xml version=\"1.0\"><a/>", XMLERR_PI_END, {"pi xml", "attr version=1.0"}},
      {"<?=?>", XMLERR_NAME_EXPECTED, {}},
      {"<? x?>", XMLERR_NONE, {"pi x", "piend x"}},
      {"<a ?x>", XMLERR_START_TAG_GT, {"start a"}},
      {"<a>?x</a>", XMLERR_QUESTION, {"start a"}},
      {"<a b></a>", XMLERR_EQUALS_EXPECTED, {"start a", "end a"}},
      {"<a b c=\"1\"/>", XMLERR_START_TAG_GT, {"start a"}},
      {"<a b=c></a>", XMLERR_VALUE_EXPECTED, {"start a", "end a"}},
      {"<a b=\"1\" =></a>", XMLERR_START_TAG_GT, {"start a", "attr b=1"}},
      {"<a></a x>", XMLERR_END_TAG_GT, {"start a"}},
      {"<a></>", XMLERR_NAME_EXPECTED, {"start a"}},
      {"<a>#</a>", XMLERR_BAD_CHAR, {"start a"}},
      {"<!ELEMENT a>", XMLERR_BANG, {}},
      {"<a><b>\"1\"</b><c/>\"2\"</a>",
       XMLERR_NONE,
       {"start a", "start b", "text 1", "end b", "start c", "end c", "text 2", "end a"}},
      {"<a>bare</a>", XMLERR_NONE, {"start a", "text bare", "end a"}},
      {"<\xc3\xa9/>", XMLERR_NAME_EXPECTED, {}},
  };
  for (const Case& c : cases) {
    std::u16string text = Wide(c.text);
    Sink sink;
    XMLERROR out = XMLERR_NONE;
    XMLERROR r = ParseXMLText(&sink, text.data(), text.size(), &out);
    EXPECT_EQ(r, c.result) << c.text;
    EXPECT_EQ(out, r) << c.text;
    EXPECT_EQ(sink.events, c.events) << c.text;
    EXPECT_EQ(sink.doneCount, 1) << c.text;
    EXPECT_EQ(sink.done, r) << c.text;
  }
}

TEST(XmlParse, StopsAtTheTokenThatFailedOrAtTheEnd) {
  struct StopCase {
    const char* text;
    size_t stop;  // offset of the stopping position
  };
  const StopCase cases[] = {
      {"<a/>", 4},     {"<a/>  ", 6}, {"<a></b>", 5},  // the end tag's name
      {"<a>#</a>", 3},                                 // the character that begins no token
      {"<a/><b", 6},                                   // the end of the text, where ">" was wanted
  };
  for (const StopCase& c : cases) {
    std::u16string text = Wide(c.text);
    Sink sink;
    ParseXMLText(&sink, text.data(), text.size(), nullptr);
    EXPECT_EQ(sink.stop - text.data(), static_cast<ptrdiff_t>(c.stop)) << c.text;
  }
  // A zero unit ends the text wherever it falls among the units read together.
  for (size_t at = 4; at < 13; ++at) {
    std::u16string text = u"<a/>         <b/>";
    text[at] = u'\0';
    Sink sink;
    EXPECT_EQ(ParseXMLText(&sink, text.data(), text.size(), nullptr), XMLERR_NONE) << at;
    EXPECT_EQ(sink.stop - text.data(), static_cast<ptrdiff_t>(at)) << at;
    EXPECT_EQ(sink.events, (std::vector<std::string>{"start a", "end a"})) << at;
  }
}

TEST(XmlParse, NoTextSendsNothing) {
  Sink sink;
  EXPECT_EQ(ParseXML(&sink, nullptr, nullptr), XMLERR_NO_TEXT);
  IStr* empty = MakeStr(u"");
  XMLERROR out = XMLERR_NONE;
  EXPECT_EQ(ParseXML(&sink, empty, &out), XMLERR_NO_TEXT);
  EXPECT_EQ(out, XMLERR_NO_TEXT);
  empty->Release();
  EXPECT_TRUE(sink.events.empty());
  EXPECT_EQ(sink.doneCount, 0);

  IStr* s = MakeStr(u"<doc a=\"1\"/>");
  EXPECT_EQ(ParseXML(&sink, s, nullptr), XMLERR_NONE);
  s->Release();
  EXPECT_EQ(sink.events, (std::vector<std::string>{"start doc", "attr a=1", "end doc"}));
}

// Tokens up to the reader's limits are read whole; one unit more is refused.
TEST(XmlParse, OverLongTokensAreRefusedNotCut) {
  struct LongCase {
    std::string text;
    XMLERROR result;
  };
  auto name = [](size_t n) { return std::string(n, 'n'); };
  const LongCase cases[] = {
      {"<" + name(kXmlMaxName) + "/>", XMLERR_NONE},
      {"<" + name(kXmlMaxName + 1) + "/>", XMLERR_TOO_LONG},
      {"<a v=\"" + std::string(kXmlMaxValue, 'v') + "\"/>", XMLERR_NONE},
      {"<a v=\"" + std::string(kXmlMaxValue + 1, 'v') + "\"/>", XMLERR_TOO_LONG},
      // A reference counts as the one unit it stands for, before and after a run.
      {"<a v=\"&amp;" + std::string(kXmlMaxValue - 2, 'v') + "&lt;\"/>", XMLERR_NONE},
      {"<a v=\"" + std::string(kXmlMaxValue - 1, 'v') + "&lt;&gt;\"/>", XMLERR_TOO_LONG},
      {"<a v=\"&amp;" + std::string(kXmlMaxValue, 'v') + "\"/>", XMLERR_TOO_LONG},
      {"<a/><!--" + std::string(kXmlMaxComment, 'c') + "-->", XMLERR_NONE},
      {"<a/><!--" + std::string(kXmlMaxComment + 1, 'c') + "-->", XMLERR_TOO_LONG},
  };
  for (const LongCase& c : cases) {
    std::u16string text = Wide(c.text);
    Sink sink;
    EXPECT_EQ(ParseXMLText(&sink, text.data(), text.size(), nullptr), c.result) << c.text.size();
    if (c.result == XMLERR_NONE) {
      ASSERT_FALSE(sink.events.empty());
      size_t longest = 0;
      for (const std::string& e : sink.events) longest = std::max(longest, e.size());
      EXPECT_GT(longest, c.text.size() - 16) << "a long token reached the sink cut";
    }
  }
}

TEST(XmlParse, DeepNestingNeedsNoCallStack) {
  const size_t depth = 100000;
  std::u16string text;
  for (size_t i = 0; i < depth; ++i) text += u"<e>";
  for (size_t i = 0; i < depth; ++i) text += u"</e>";
  Sink sink;
  EXPECT_EQ(ParseXMLText(&sink, text.data(), text.size(), nullptr), XMLERR_NONE);
  EXPECT_EQ(sink.events.size(), 2 * depth);
}

// The events python3's expat reports, in the same notation as Sink: element
// content is the exchange format's quoted text, so the quotes are taken off.
constexpr const char* kExpatScript = R"PY(
import json, sys
from xml.parsers import expat
out = []
for text in json.load(sys.stdin):
    ev = []
    buf = []
    def flush():
        t = "".join(buf).strip()
        buf.clear()
        if t:
            if len(t) >= 2 and t[0] == t[-1] and t[0] in "\"'":
                t = t[1:-1]
            ev.append("text " + t)
    p = expat.ParserCreate()
    p.ordered_attributes = True
    def start(name, attrs):
        flush()
        ev.append("start " + name)
        for i in range(0, len(attrs), 2):
            ev.append("attr %s=%s" % (attrs[i], attrs[i + 1]))
    def end(name):
        flush()
        ev.append("end " + name)
    def comment(data):
        flush()
        ev.append("comment " + data)
    p.StartElementHandler = start
    p.EndElementHandler = end
    p.CharacterDataHandler = buf.append
    p.CommentHandler = comment
    try:
        p.Parse(text, True)
        out.append({"ok": True, "events": ev})
    except expat.ExpatError:
        out.append({"ok": False, "events": []})
json.dump(out, sys.stdout)
)PY";

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The verdicts and events expat gives for each text, parsed back from its
// JSON: a small reader for exactly what the script prints.
struct ExpatAnswer {
  bool ok = false;
  std::vector<std::string> events;
};

std::vector<ExpatAnswer> AskExpat(const std::vector<std::string>& texts) {
  std::string in = "[";
  for (size_t i = 0; i < texts.size(); ++i) in += (i ? "," : "") + JsonString(texts[i]);
  in += "]";
  // Have python print one line per answer: "1" or "0", then the events one a
  // line, then an empty line, so the test needs no JSON reader.
  std::string script = std::string(kExpatScript) +
                       "\nsys.stdout.write('\\n')\n"
                       "for a in out:\n"
                       "    sys.stdout.write(('1' if a['ok'] else '0') + '\\n')\n"
                       "    for e in a['events']: sys.stdout.write(e.replace('\\n', ' ') + '\\n')\n"
                       "    sys.stdout.write('\\n')\n";
  std::string out, err;
  if (!vtest::RunPython(script, in, &out, &err, "expat judges the XML reader")) {
    ADD_FAILURE() << err;
    return {};
  }
  // Skip the JSON line, then read the blocks.
  size_t pos = out.find('\n');
  std::vector<ExpatAnswer> answers;
  while (pos != std::string::npos && pos + 1 < out.size()) {
    ExpatAnswer a;
    size_t eol = out.find('\n', pos + 1);
    a.ok = out.substr(pos + 1, eol - pos - 1) == "1";
    pos = eol;
    for (;;) {
      eol = out.find('\n', pos + 1);
      std::string line = out.substr(pos + 1, eol - pos - 1);
      pos = eol;
      if (line.empty()) break;
      a.events.push_back(line);
    }
    answers.push_back(std::move(a));
  }
  return answers;
}

TEST(XmlParse, AgreesWithExpat) {
  const std::vector<std::string> wellFormed = {
      "<doc/>",
      "<doc docname=\"plan\"><ent entid=\"12\" enttype=\"CVelLine2\"><p1>\"1.5,2\"</p1></ent></doc>",
      "<a x='1' y=\"two &amp; three\"><b/><c z=\"&lt;&gt;\"/></a>",
      "<a>\"quoted &quot;text&quot;\"</a>",
      "<a><!-- note --><b>\"v\"</b></a>",
      "<_x:y-z.w/>",
      "<a>\"\xc3\xa9t\xc3\xa9\"</a>",
      "<?xml version=\"1.0\"?>\n<a/>\n",
  };
  const std::vector<std::string> broken = {
      "<a></b>",          "<a>",           "<a",        "<a/><",        "<a b></a>", "<a b=c/>",
      "<a><!- x --></a>", "<a x=\"1></a>", "<a></a x>", "<!doctype a>", "<a/ >",     "<?x",
      "<a><b></a></b>",
  };
  std::vector<std::string> all = wellFormed;
  all.insert(all.end(), broken.begin(), broken.end());
  std::vector<ExpatAnswer> answers = AskExpat(all);
  ASSERT_EQ(answers.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    std::u16string text = Wide(all[i]);
    Sink sink;
    XMLERROR r = ParseXMLText(&sink, text.data(), text.size(), nullptr);
    if (i < wellFormed.size()) {
      ASSERT_TRUE(answers[i].ok) << "expat refused a case meant to be well-formed: " << all[i];
      EXPECT_EQ(r, XMLERR_NONE) << all[i];
      std::vector<std::string> ours;
      for (const std::string& e : sink.events)
        if (e.rfind("pi", 0) != 0 && e.rfind("attr version", 0) != 0) ours.push_back(e);
      EXPECT_EQ(ours, answers[i].events) << all[i];
    } else {
      ASSERT_FALSE(answers[i].ok) << "expat took a case meant to be broken: " << all[i];
      EXPECT_NE(r, XMLERR_NONE) << all[i];
    }
  }
}

}  // namespace

}  // namespace xml_parse_test
