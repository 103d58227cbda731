// The drawing objects' class labels and listing lines come from the
// plug-in's resource script at its resource base plus the item number; the
// script and the wording built into the classes say the same.
#include <fstream>

#include "DocTestUtil.h"
#include "doc/VelDb.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "tarnc/RscMgr.h"

namespace label_text_test {

namespace {

using namespace vdoc;

class LabelTextTest : public DocTest {
 protected:
  void TearDown() override {
    CVelEntity::SetRscBase(0);
    DocTest::TearDown();
  }
};

TEST_F(LabelTextTest, ScriptTextsAtTheResourceBase) {
  const std::string path = std::string(VELMORA_SOURCE_DIR) + "/resources/rsc/veldb.rsc";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::map<uint32_t, std::string> items;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '*') {
      const size_t comma = line.find(',');
      items[static_cast<uint32_t>(std::stoul(line.substr(1, comma - 1)))] = line.substr(comma + 1);
    }
  ASSERT_FALSE(items.empty());

  // The listings as the classes word them, before the module has a base.
  CVelFile* d = NewDoc("plan.vmdwg");
  std::vector<IMObject*> ents;
  for (const VelClassInfo& c : VelClassTable()) {
    MSGS_DocFileMakeEntity r{static_cast<int32_t>(c.code), nullptr};
    auto* e = static_cast<IMObject*>(d->Msg(MSG_DocFileMakeEntity, MpPtr(&r)));
    if (e) ents.push_back(e);
  }
  const auto listings = [&] {
    std::vector<std::u16string> out;
    for (IMObject* e : ents) {
      IStr* s = MakeStr();
      e->Msg(MSG_EntListText, MpPtr(s));
      out.emplace_back(s->StrPtr() ? s->StrPtr() : u"");
      s->Release();
    }
    return out;
  };
  ASSERT_EQ(CVelEntity::RscBase(), 0u);
  const std::vector<std::u16string> builtIn = listings();

  auto* plugin = new CVelDb(nullptr);
  const uint32_t base = CVelEntity::RscBase();
  EXPECT_NE(base, 0u) << "the module's slot gives the entities their base";
  EXPECT_EQ(base, VelDbGlobals().rscBase);
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  ASSERT_NE(rsc, nullptr);
  ASSERT_TRUE(rsc->RscLoadFile(FromUtf8(path).c_str()));
  for (const auto& [n, text] : items) {
    SCOPED_TRACE(n);
    const char16_t* got = rsc->RscGetText(base + n);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(ToUtf8(got), text);
  }
  // Every class label is the script's and the built-in one alike.
  for (const VelClassInfo& c : VelClassTable()) {
    if (!c.label || !c.labelText) continue;
    SCOPED_TRACE(c.label);
    auto it = items.find(static_cast<uint32_t>(c.label));
    if (it == items.end()) continue;  // a shared item keeps the built-in wording
    EXPECT_EQ(it->second, ToUtf8(c.labelText));
  }
  // The labels now are the script's own texts.
  for (IMObject* e : ents) {
    const auto* info = FindVelClass(AsU32(e->Msg(MSG_DbOType, 0)));
    if (!info || !info->label || !items.count(static_cast<uint32_t>(info->label))) continue;
    EXPECT_EQ(e->Msg(MSG_EntClassLabel, 0), rsc->RscGetText(base + static_cast<uint32_t>(info->label)));
  }
  // The listings read the same with the script's texts.
  const std::vector<std::u16string> scripted = listings();
  ASSERT_EQ(scripted.size(), builtIn.size());
  for (size_t i = 0; i < scripted.size(); ++i) EXPECT_EQ(ToUtf8(scripted[i]), ToUtf8(builtIn[i])) << i;

  static_cast<IDbObject*>(plugin)->DbRemove();
  plugin->Release();
}

}  // namespace

}  // namespace label_text_test
