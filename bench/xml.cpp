// The engine's XML reader beside libxml2's SAX parser and expat, each
// handed the same 50 MB of bytes as a file of the exchange format holds them
// (UTF-8, here all ASCII) and counting the same events (element starts,
// attributes, texts), so that no side can skip work. Our reader takes UTF-16,
// so our figure includes decoding the bytes first; the peers read UTF-8
// natively. The counts are compared before anything is timed.
#include "tarne/Xml.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <libxml/parser.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tarnc/Svc.h"

namespace {

struct Counts {
  uint64_t starts = 0, attrs = 0, texts = 0, units = 0;
  bool operator==(const Counts& o) const {
    return starts == o.starts && attrs == o.attrs && texts == o.texts;
  }
};

// An entity tree as the exchange writes it: entities with ids and classes,
// one element a field with its value in double quotes. The bytes a file of
// it holds: no mark, one byte a character, which for this text is UTF-8.
const std::string& Bytes() {
  static const std::string bytes = [] {
    std::string t = "<?xml version=\"1.0\"?>\n<doc docname=\"bench\">\n";
    char buf[256];
    for (uint32_t id = 1; t.size() < 50u * 1000 * 1000; ++id) {
      std::snprintf(buf, sizeof buf,
                    " <ent entid=\"%u\" enttype=\"CVelLine2\">\n"
                    "  <p1>\"%u.25,%u.5\"</p1>\n  <p2>\"%u.75,%u.125\"</p2>\n"
                    "  <layer>\"STANDARD\"</layer>\n  <color>\"0xFF000000\"</color>\n </ent>\n",
                    id, id, id * 3, id + 7, id * 5);
      t += buf;
    }
    t += "</doc>\n";
    return t;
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

// The services object whose decoders the program reads text with.
IServices* Services() {
  static IServices* const svc = [] {
    IServices* s = MakeCServices();
    if (!s) std::abort();
    return s;
  }();
  return svc;
}

Counts ParseOurs(IStr* text) {
  if (!text) std::abort();
  OurSink sink;
  if (ParseXML(&sink, text, nullptr) != XMLERR_NONE) std::abort();
  text->Release();
  return sink.c;
}

// The bytes decoded as UTF-8, then parsed.
Counts Ours() {
  const std::string& b = Bytes();
  return ParseOurs(
      Services()->SvcUtf8ToStr(reinterpret_cast<const uint8_t*>(b.data()), static_cast<uint32_t>(b.size())));
}

// The bytes decoded as the program decodes a text file without a mark (one
// byte a character), then parsed: what importing this file costs (the
// message measures the bytes up to their terminator first).
Counts OursTextFile() {
  const std::string& b = Bytes();
  return ParseOurs(static_cast<IStr*>(Services()->Msg(MSG_SvcTextToStr, MpPtr(b.c_str()))));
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

// libxml2's SAX2 interface (namespaces, interned names), its own current
// form, with the same counting.
void Libxml2Start(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
                  int nbAttributes, int, const xmlChar**) {
  auto* c = static_cast<Counts*>(ctx);
  ++c->starts;
  c->attrs += static_cast<uint64_t>(nbAttributes);
}

Counts Libxml2() {
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = Libxml2Start;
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
    struct Side {
      const char* name;
      Counts c;
    };
    const Side sides[] = {{"ours (UTF-8)", Ours()},
                          {"ours (text file)", OursTextFile()},
                          {"libxml2 SAX", Libxml()},
                          {"libxml2 SAX2", Libxml2()},
                          {"expat", Expat()}};
    bool same = true;
    for (const Side& s : sides) same = same && s.c == sides[0].c && s.c.units == sides[0].c.units;
    if (!same) {
      std::fprintf(stderr, "the parsers disagree on the events (starts/attributes/texts/units):\n");
      for (const Side& s : sides)
        std::fprintf(stderr, "  %s: %llu/%llu/%llu/%llu\n", s.name, (unsigned long long)s.c.starts,
                     (unsigned long long)s.c.attrs, (unsigned long long)s.c.texts,
                     (unsigned long long)s.c.units);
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

// The CPU time of ours and of libxml2's SAX2 interface taken in turn in one
// benchmark, so that the ratio comes from the same moments of the same run,
// printed beside the goal: ours, decoding included, at most libxml2's.
constexpr double kGoalOverLibxml2 = 1.0;

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_OursBesideLibxml2(benchmark::State& state) {
  Check();
  double sec[2] = {0, 0};
  for (auto _ : state) {
    double t0 = ThreadSeconds();
    Counts a = Ours();
    sec[0] += ThreadSeconds() - t0;
    t0 = ThreadSeconds();
    Counts b = Libxml2();
    sec[1] += ThreadSeconds() - t0;
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
  const double n = double(state.iterations());
  state.counters["ours_cpu_ms"] = sec[0] / n * 1e3;
  state.counters["libxml2_sax2_cpu_ms"] = sec[1] / n * 1e3;
  state.counters["x_libxml2"] = sec[1] > 0 ? sec[0] / sec[1] : 0;
  state.counters["goal_x"] = kGoalOverLibxml2;
  state.SetLabel(sec[0] <= sec[1] * kGoalOverLibxml2 ? "within the goal" : "OVER the goal");
}

BENCHMARK(BM_Parse<Ours>)->Name("XmlParse50MB/ours_utf8_decode_and_parse")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse<OursTextFile>)
    ->Name("XmlParse50MB/ours_textfile_decode_and_parse")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse<Libxml>)->Name("XmlParse50MB/libxml2_sax")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse<Libxml2>)->Name("XmlParse50MB/libxml2_sax2")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse<Expat>)->Name("XmlParse50MB/expat")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursBesideLibxml2)
    ->Name("XmlParse50MB/ours_beside_libxml2_sax2")
    ->MinTime(5)
    ->Unit(benchmark::kMillisecond);

// What the peers do on every text that our reader does not, printed with the
// figures: the comparison is of the same events on this text, not of the
// same checks.
constexpr const char* kOursDoesNot[][2] = {
    {"ours_lacks_references",
     "character references (&#65; &#x41;) and other entities stay as written; the five predefined "
     "entities are decoded inside quoted strings only; a reference in unquoted content is an error"},
    {"ours_lacks_duplicate_attribute_check", "a repeated attribute is reported twice, not refused"},
    {"ours_lacks_single_root_check", "several root elements are read without an error"},
    {"ours_lacks_encoding_check",
     "the UTF-8 decoding ahead of our reader reads each malformed byte as U+FFFD without an error, "
     "where the peers refuse the text"},
    {"ours_lacks_other",
     "no CDATA sections, no internal DTD subset, no attribute-value or line-end normalisation, "
     "ASCII names only, no check of the characters a text may hold; unquoted content is read as "
     "name tokens without the blanks between them"},
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const auto& note : kOursDoesNot) benchmark::AddCustomContext(note[0], note[1]);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
