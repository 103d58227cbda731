// The built module binds itself while it is loaded: its plug-in object joins
// the plug-in list with the module id 4096 and registers the eleven drawing
// file types in order; a drawing that cannot be read leaves no document.
#include <dlfcn.h>

#include <cstdlib>

#include "DocTestUtil.h"
#include "doc/VelDb.h"

namespace plugin_test {

namespace {

using namespace vdoc;

std::string ModulePath() {
  const char* dir = std::getenv("VELMORA_PLUGIN_DIR");
  return std::string(dir && *dir ? dir : VELMORA_PLUGIN_DIR) + "/veldb.xp";
}

size_t CountChildren(IDbObject* list) {
  size_t n = 0;
  for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd(); o = o->DbNextMain()) ++n;
  return n;
}

class PluginTest : public DocTest {};

TEST_F(PluginTest, LoadingRegistersTheFileTypesInOrder) {
  struct Row {
    std::u16string ext, category, product, description;
    int32_t flags;
  };
  std::vector<Row> rows;
  SlotRelay dm(hDocMgr);
  dm.relay.answer = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_DMgrAddDocType) {
      const auto* r = reinterpret_cast<const MSGS_DMgrAddDocType*>(mp);
      rows.push_back({r->extension, r->category, r->product, r->description, r->flags});
    }
    return nullptr;
  };
  ASSERT_EQ(VelDbObject(), nullptr) << "the test program binds nothing itself";
  void* h = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();

  ASSERT_EQ(rows.size(), std::size(kFileTypes));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].ext, kFileTypes[i].extension);
    EXPECT_EQ(rows[i].description, kFileTypes[i].description);
    EXPECT_EQ(rows[i].flags, kFileTypes[i].flags);
    EXPECT_EQ(rows[i].category, u"drawings");
    EXPECT_EQ(rows[i].product, u"Velmora");
  }
  EXPECT_EQ(rows[4].ext, u".vmdwg");
  EXPECT_EQ(rows[4].flags, 8);

  // The plug-in object, found in the plug-in list by its module id.
  auto* xps = GPObj<IDbObject>(hXPList);
  IDbObject* plugin = xps->DbFindChildId(4096);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->DbOType(), 0x10002u);
  EXPECT_EQ(AsInt(plugin->Msg(MSG_DocFileIsDrawing, 0)), 1);
  EXPECT_EQ(plugin->Msg(MSG_DocFileGetDb, 0), static_cast<IMObject*>(plugin));

  auto* docs = GPObj<IDbObject>(hDocumentList);
  const size_t before = CountChildren(docs);
  const std::u16string missing = FromUtf8(Path("missing.vmdwg"));
  EXPECT_EQ(plugin->Msg(MSG_DMgrLoadDoc, MpPtr(missing.c_str())), nullptr);
  EXPECT_EQ(CountChildren(docs), before);

  // A drawing that can be read becomes a document in the list.
  WriteFile(Path("plan.vmdwg"), File49({Header49(), Ent49(98, 6)}));
  const std::u16string plan = FromUtf8(Path("plan.vmdwg"));
  auto* doc = static_cast<IDbObject*>(plugin->Msg(MSG_DMgrLoadDoc, MpPtr(plan.c_str())));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(CountChildren(docs), before + 1);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(doc->Msg(MSG_DocFileGetPath, 0))), plan);
  EXPECT_EQ(doc->Msg(MSG_DocFileGetDb, 0), static_cast<IMObject*>(plugin));
  doc->DbRemove();
  doc->Release();  // the module's object goes before the module

  EXPECT_EQ(dlclose(h), 0);
  EXPECT_EQ(xps->DbFindChildId(4096), nullptr);
}

}  // namespace

}  // namespace plugin_test
