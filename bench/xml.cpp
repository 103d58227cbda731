// The engine's XML reader beside libxml2's SAX parser and expat, each
// handed the same 50 MB UTF-16LE text of the exchange format and counting
// the same events (element starts, attributes, texts), so that no side can
// skip work. The counts are compared before anything is timed.
#include "tarne/Xml.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Counts {
  uint64_t starts = 0, attrs = 0, texts = 0, units = 0;
  bool operator==(const Counts& o) const {
    return starts == o.starts && attrs == o.attrs && texts == o.texts;
  }
};

// An entity tree as the exchange writes it: entities with ids and classes,
// one element a field with its value in double quotes.
const std::u16string& Text() {
  static const std::u16string text = [] {
    std::u16string t = u"<?xml version=\"1.0\"?>\n<doc docname=\"bench\">\n";
    char buf[256];
    for (uint32_t id = 1; t.size() * 2 < 50u * 1000 * 1000; ++id) {
      std::snprintf(buf, sizeof buf,
                    " <ent entid=\"%u\" enttype=\"CVelLine2\">\n"
                    "  <p1>\"%u.25,%u.5\"</p1>\n  <p2>\"%u.75,%u.125\"</p2>\n"
                    "  <layer>\"STANDARD\"</layer>\n  <color>\"0xFF000000\"</color>\n </ent>\n",
                    id, id, id * 3, id + 7, id * 5);
      for (const char* p = buf; *p; ++p) t.push_back(static_cast<char16_t>(*p));
    }
    t += u"</doc>\n";
    return t;
  }();
  return text;
}

// The same text as bytes: a BOM and UTF-16LE, the peers' best form for it.
const std::string& Bytes() {
  static const std::string bytes = [] {
    std::string b = "\xFF\xFE";
    for (char16_t c : Text()) {
      b.push_back(static_cast<char>(c & 0xFF));
      b.push_back(static_cast<char>(c >> 8));
    }
    return b;
  }();
  return bytes;
}

class OurSink : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_XMLStartElement:
        ++c.starts;
        break;
      case MSG_XMLAttribute:
        // The peers report the declaration's pseudo-attributes apart.
        if (!inDeclaration) ++c.attrs;
        break;
      case MSG_XMLPIStart:
        inDeclaration = true;
        break;
      case MSG_XMLPIEnd:
        inDeclaration = false;
        break;
      case MSG_XMLText: {
        ++c.texts;
        const char16_t* p = reinterpret_cast<const char16_t*>(mp);
        c.units += p[0];
        break;
      }
      default:
        break;
    }
    return nullptr;
  }
  Counts c;
  bool inDeclaration = false;
};

Counts Ours() {
  OurSink sink;
  const std::u16string& t = Text();
  if (ParseXMLText(&sink, t.data(), t.size(), nullptr) != XMLERR_NONE) std::abort();
  return sink.c;
}

void LibxmlStart(void* ctx, const xmlChar*, const xmlChar** attrs) {
  auto* c = static_cast<Counts*>(ctx);
  ++c->starts;
  for (const xmlChar** a = attrs; a && *a; a += 2) ++c->attrs;
}
void LibxmlText(void* ctx, const xmlChar* ch, int len) {
  // Texts between elements are blanks; the field values begin with a quote.
  auto* c = static_cast<Counts*>(ctx);
  if (len > 0 && ch[0] == '"') {
    ++c->texts;
    c->units += ch[1];
  }
}

Counts Libxml() {
  xmlSAXHandler sax{};
  sax.initialized = 0;
  sax.startElement = LibxmlStart;
  sax.characters = LibxmlText;
  Counts c;
  const std::string& b = Bytes();
  if (xmlSAXUserParseMemory(&sax, &c, b.data(), static_cast<int>(b.size())) != 0) std::abort();
  return c;
}

void XMLCALL ExpatStart(void* ctx, const XML_Char*, const XML_Char** attrs) {
  auto* c = static_cast<Counts*>(ctx);
  ++c->starts;
  for (const XML_Char** a = attrs; *a; a += 2) ++c->attrs;
}
void XMLCALL ExpatText(void* ctx, const XML_Char* s, int len) {
  auto* c = static_cast<Counts*>(ctx);
  if (len > 0 && s[0] == '"') {
    ++c->texts;
    c->units += static_cast<unsigned char>(s[1]);
  }
}

Counts Expat() {
  XML_Parser p = XML_ParserCreate(nullptr);
  Counts c;
  XML_SetUserData(p, &c);
  XML_SetElementHandler(p, ExpatStart, nullptr);
  XML_SetCharacterDataHandler(p, ExpatText);
  const std::string& b = Bytes();
  if (XML_Parse(p, b.data(), static_cast<int>(b.size()), 1) != XML_STATUS_OK) std::abort();
  XML_ParserFree(p);
  return c;
}

void Check() {
  static const bool checked = [] {
    Counts o = Ours(), l = Libxml(), e = Expat();
    if (!(o == l) || !(o == e) || o.units != l.units || o.units != e.units) {
      std::fprintf(
          stderr,
          "the parsers disagree on the events: ours %llu/%llu/%llu/%llu, libxml2 %llu/%llu/%llu/%llu, "
          "expat %llu/%llu/%llu/%llu\n",
          (unsigned long long)o.starts, (unsigned long long)o.attrs, (unsigned long long)o.texts,
          (unsigned long long)o.units, (unsigned long long)l.starts, (unsigned long long)l.attrs,
          (unsigned long long)l.texts, (unsigned long long)l.units, (unsigned long long)e.starts,
          (unsigned long long)e.attrs, (unsigned long long)e.texts, (unsigned long long)e.units);
      std::abort();
    }
    return true;
  }();
  (void)checked;
}

template <Counts (*F)()>
void BM_Parse(benchmark::State& state) {
  Check();
  for (auto _ : state) {
    Counts c = F();
    benchmark::DoNotOptimize(c);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Bytes().size()));
}

BENCHMARK(BM_Parse<Ours>)->Name("XmlParse50MB/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse<Libxml>)->Name("XmlParse50MB/libxml2_sax")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse<Expat>)->Name("XmlParse50MB/expat")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
