// The plug-in's prompts come from its resource script at its resource base
// plus the item number; the wording the code falls back on without the
// script says the same.
#include <fstream>

#include "OpsTestUtil.h"

namespace prompt_text_test {

using namespace optest;

namespace {

class PromptTextTest : public OpsTest {};

TEST_F(PromptTextTest, ScriptTextsAtTheResourceBase) {
  const std::string path = std::string(VELMORA_SOURCE_DIR) + "/resources/rsc/draftops.rsc";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::vector<std::pair<uint32_t, std::string>> items;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '*') {
      const size_t comma = line.find(',');
      items.emplace_back(std::stoul(line.substr(1, comma - 1)), line.substr(comma + 1));
    }
  // Every prompt the commands show: 2 to 9, 11 to 17 and 22 to 41.
  ASSERT_EQ(items.size(), 35u);
  std::vector<std::u16string> fallback;
  for (const auto& [n, text] : items) {
    const char16_t* t = draftops::PromptText(n);
    fallback.emplace_back(t ? t : u"(none)");
  }
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  ASSERT_NE(rsc, nullptr);
  ASSERT_TRUE(rsc->RscLoadFile(veldb::FromUtf8(path).c_str()));
  ASSERT_GE(draftops::Globals().slot, 0);
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i].first);
    const std::u16string want = veldb::FromUtf8(items[i].second);
    EXPECT_EQ(fallback[i], want) << "the code's wording matches the script";
    const char16_t* got = rsc->RscGetText(draftops::Globals().rscBase + items[i].first);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::u16string(got), want);
  }
}

}  // namespace

}  // namespace prompt_text_test
