// XML export and import of 10,000 entities (a root with a sub-list of
// 10,000 entities, each with a tooltip attribute), through the clipboard of
// a stand-in window manager. Beside the import, expat parses the same text
// (as UTF-8) counting the same events: the floor of reading it at all.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <map>
#include <string>

#include "tarne.h"
#include "tarne/Attributes.h"
#include "tarne/DbEntity.h"
#include "tarne/Xml.h"

namespace {

constexpr uint32_t kEntities = 10000;

// Keeps the last copied text in its own string and makes each paste from it, so an import reads
// whatever the latest export wrote.
class CClip final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_WMgrCopyText) {
      text = MPARMPTR(IStr*)->StrPtr();
      return RtnBool(true);
    }
    if (idMsg == MSG_WMgrPasteText) return MakeStr(text.c_str());
    return nullptr;
  }
  // Nothing to free: the object is a member of the static Fixture, so its lifetime does not follow
  // references.
  void Release() override {}
  std::u16string text;
};

class CDoc final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_IdxGet) {
      auto it = index.find(static_cast<uint32_t>(mp));
      // Looks up with find, so asking for an unknown id answers null and adds no entry to the map.
      return it == index.end() ? nullptr : it->second;
    }
    if (idMsg == MSG_DocFileGetPath) return const_cast<char16_t*>(u"/tmp/bench.vmdwg");
    return nullptr;
  }
  void Release() override {}
  std::map<uint32_t, IMObject*> index;
};

class CEnt final : public CDbEntity {
 public:
  CEnt(CDoc* doc, IMObject* parent)
      : CDbEntity(reinterpret_cast<IDocFile*>(static_cast<IMObject*>(doc)), AsEntity(parent)) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbOType) return RtnU32(0x60001);
    if (idMsg != MSG_MDMEnumData) return CDbEntity::Msg(idMsg, mp);
    const auto* e = MPARMPTR(const MSGS_MDMEnumData*);
    MDPARM p{e->ctx, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0};
    EnumDataStart(&p, e->svc, u"BenchEnt");
    if (auto* en = static_cast<IDbEnumObj*>(Msg(MSG_DbGetEnum, 0))) {
      // Only children that answer MSG_DbIsAtr are written, each with this entity's own mp, so
      // their output lands in the same context, between the start and the end of this entity's
      // data.
      while (IDbObject* child = en->DbEnumNext())
        if (AsBool(child->Msg(MSG_DbIsAtr, 0))) child->Msg(MSG_MDMEnumData, mp);
      en->Release();
    }
    return EnumDataEnd(&p, e->svc);
  }
};

struct Fixture {
  CClip clip;
  CDoc doc;
  CEnt* root = nullptr;
  Fixture() {
    GetGPAdr();
    InitGPPtrs();
    InitConApp();
    // Set after the init calls, so this clipboard is the window manager in place when export and
    // import run.
    pgp[hWinMgr] = &clip;
    root = new CEnt(&doc, nullptr);
    root->Msg(MSG_DbSetId, MpU32(1));
    doc.index[1] = root;
    for (uint32_t i = 0; i < kEntities; ++i) {
      auto* e = new CEnt(&doc, root);
      // Id 1 is the root's, so the children take 2 to 10001 (i = 9999 gives 10001).
      e->Msg(MSG_DbSetId, MpU32(i + 2));
      doc.index[i + 2] = e;
      MakeAtrTooltip(AsEntity(static_cast<IMObject*>(e)), u"a tip with \"quotes\" & <marks>");
    }
  }
};

// Built on the first call, ahead of the caller's timed loop; all three benchmarks then share one
// tree and one clipboard.
Fixture& Fix() {
  static Fixture f;
  return f;
}

void BM_XmlExport10k(benchmark::State& st) {
  Fixture& f = Fix();
  for (auto _ : st) {
    if (ExportXML(AsEntity(static_cast<IMObject*>(f.root)), nullptr) != 0) st.SkipWithError("export failed");
    benchmark::DoNotOptimize(f.clip.text.size());
  }
  st.SetItemsProcessed(st.iterations() * kEntities);
  st.counters["chars"] = static_cast<double>(f.clip.text.size());
}

void BM_XmlImport10k(benchmark::State& st) {
  Fixture& f = Fix();
  // Fills the clipboard outside the timing, so this benchmark also works when it is run alone.
  ExportXML(AsEntity(static_cast<IMObject*>(f.root)), nullptr);
  for (auto _ : st) {
    if (ImportXML(AsEntity(static_cast<IMObject*>(f.root)), nullptr) != 0) st.SkipWithError("import failed");
  }
  st.SetItemsProcessed(st.iterations() * kEntities);
}

void BM_ExpatParseSameText(benchmark::State& st) {
  Fixture& f = Fix();
  ExportXML(AsEntity(static_cast<IMObject*>(f.root)), nullptr);
  std::string utf8;
  // One byte per character holds only below 128: U+00E9 in a tooltip would become a lone 0xE9,
  // which is not valid UTF-8, and the parse would fail.
  for (char16_t c : f.clip.text) utf8 += static_cast<char>(c);  // the text is ASCII
  uint64_t events = 0;
  for (auto _ : st) {
    // A parser takes no more input after its final buffer, so each pass makes a new one, and its
    // creation and release are timed too.
    XML_Parser p = XML_ParserCreate("UTF-8");
    XML_SetUserData(p, &events);
    // The handlers capture nothing, as expat takes plain function pointers; the counter reaches
    // them as user data. An element counts twice, at its start and its end.
    XML_SetElementHandler(
        p, [](void* u, const XML_Char*, const XML_Char**) { ++*static_cast<uint64_t*>(u); },
        [](void* u, const XML_Char*) { ++*static_cast<uint64_t*>(u); });
    XML_SetCharacterDataHandler(p, [](void* u, const XML_Char*, int) { ++*static_cast<uint64_t*>(u); });
    if (XML_Parse(p, utf8.data(), static_cast<int>(utf8.size()), 1) != XML_STATUS_OK)
      st.SkipWithError("expat");
    XML_ParserFree(p);
  }
  benchmark::DoNotOptimize(events);
  st.SetItemsProcessed(st.iterations() * kEntities);
}

}  // namespace

BENCHMARK(BM_XmlExport10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlImport10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatParseSameText)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
