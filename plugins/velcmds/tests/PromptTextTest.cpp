// The prompts come from the plug-in's resource script at its resource base
// plus the item number; the script and the wording the code falls back on
// say the same.
#include <fstream>
#include <sstream>

#include "tests/CmdTestUtil.h"

namespace prompt_text_test {

using namespace vctest;

namespace {

class PromptTextTest : public CmdTest {};

TEST_F(PromptTextTest, ScriptTextsAtTheResourceBase) {
  const std::string path = std::string(VELMORA_SOURCE_DIR) + "/resources/rsc/velcmds.rsc";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::vector<std::pair<int32_t, std::string>> items;
  // Texts are "*n,text" lines; a template runs from "MLTEXT n" to a line
  // that begins with '*' and is not one of them.
  bool inTemplate = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("MLTEXT", 0) == 0) inTemplate = true;
    if (line.empty() || line[0] != '*') continue;
    if (inTemplate) {
      inTemplate = false;
      continue;
    }
    const size_t comma = line.find(',');
    items.emplace_back(std::stoi(line.substr(1, comma - 1)), line.substr(comma + 1));
  }
  ASSERT_FALSE(items.empty());
  std::vector<std::u16string> fallback;
  for (const auto& [n, text] : items) fallback.emplace_back(velcmds::OwnText(n));

  const uint32_t base = velcmds::VelCmdsGlobals().rscBase;
  ASSERT_NE(base, 0u);
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  ASSERT_NE(rsc, nullptr);
  ASSERT_TRUE(rsc->RscLoadFile(veldb::FromUtf8(path).c_str()));
  for (size_t i = 0; i < items.size(); ++i) {
    const std::u16string want = veldb::FromUtf8(items[i].second);
    SCOPED_TRACE(items[i].first);
    EXPECT_EQ(fallback[i], want) << "the code's wording matches the script";
    const char16_t* got = rsc->RscGetText(base + static_cast<uint32_t>(items[i].first));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::u16string(got), want);
    EXPECT_EQ(std::u16string(velcmds::CmdText(items[i].first)), want);
  }
}

// A text the plug-in's table lacks (or holds empty) is the code's own
// wording, never the resource manager's marker; one it holds is the table's.
// Items past the script's, so that the other cases keep the script's texts.
TEST_F(PromptTextTest, TextsTheTableLacksAreTheCodesWording) {
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  ASSERT_NE(rsc, nullptr);
  ASSERT_NE(velcmds::VelCmdsGlobals().rscBase, 0u);
  ASSERT_TRUE(rsc->RscParse(u"XPID 4101\n*997,Stored here:\n*998,\nEND\n"));
  const struct {
    int32_t n;
    std::u16string want;
  } cases[] = {{997, u"Stored here:"}, {998, velcmds::OwnText(998)}, {999, velcmds::OwnText(999)}};
  for (const auto& c : cases) EXPECT_EQ(std::u16string(velcmds::CmdText(c.n)), c.want) << c.n;
}

}  // namespace

}  // namespace prompt_text_test
