// Every image, cursor and resource-folder file the framework's code asks for
// is there: the ids and names are read from the framework's own sources, so
// one asked for anew without its picture fails here rather than drawing
// nothing in front of a user.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "shell/CursorFileImpl.h"
#include "tarnc/RscMgr.h"
#include "tarnw_testkit/ShellFixtureImpl.h"

namespace pack_resources_test {

namespace {

namespace fs = std::filesystem;

struct Asked {
  std::set<uint32_t> images;
  std::set<std::string> files;  // names under "%RscPath/"
};

// The image ids in the sources: constants named kImg... or kImage..., a
// following "// N checked" for the second state, and literal ids handed to
// RscImage or RscId(0, N).
Asked ScanSources() {
  Asked a;
  const std::regex constant(
      R"(constexpr uint32_t\s+kIm(?:g|age)\w*\s*=\s*(\d+)(?:[^;\n]*;\s*//\s*(\d+)\s+checked)?)");
  const std::regex literal(R"((?:RscImage\(|RscId\(0,|RscGetObject, MpU32\()\s*(\d+)\s*\))");
  const std::regex named(R"re("%RscPath/([^"*]+)")re");
  const std::regex more(R"(,\s*kIm(?:g|age)\w*\s*=\s*(\d+))");
  // Each pattern holds a fixed word; a file without it has no match, and
  // sparing the pattern there keeps the scan quick in the sanitizer build.
  const auto holds = [](const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
      if (s.find(w) != std::string::npos) return true;
    return false;
  };
  for (const auto& e : fs::recursive_directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "ui")) {
    const fs::path& p = e.path();
    if (!e.is_regular_file() || p.string().find("/tests/") != std::string::npos) continue;
    if (p.extension() != ".cpp" && p.extension() != ".h") continue;
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    if (holds(s, {"kIm"})) {
      for (std::sregex_iterator it(s.begin(), s.end(), constant), end; it != end; ++it) {
        // Several constants may share one declaration: take each "= N".
        a.images.insert(static_cast<uint32_t>(std::stoul((*it)[1])));
        if ((*it)[2].matched) a.images.insert(static_cast<uint32_t>(std::stoul((*it)[2])));
      }
      for (std::sregex_iterator it(s.begin(), s.end(), more), end; it != end; ++it)
        a.images.insert(static_cast<uint32_t>(std::stoul((*it)[1])));
    }
    if (holds(s, {"RscImage(", "RscId(0,", "RscGetObject, MpU32("})) {
      for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it)
        a.images.insert(static_cast<uint32_t>(std::stoul((*it)[1])));
    }
    if (holds(s, {"%RscPath/"})) {
      for (std::sregex_iterator it(s.begin(), s.end(), named), end; it != end; ++it) a.files.insert((*it)[1]);
    }
  }
  return a;
}

class PackResources : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(LoadDefaultResources());
  }
};

TEST_F(PackResources, EveryImageAndFileTheFrameworkAsksForIsThere) {
  const Asked asked = ScanSources();
  // The scan itself must see the ids it is meant to guard.
  for (uint32_t known : {8u, 11u, 12u, 24u, 27u, 31u, 42u, 1502u, 1505u})
    EXPECT_EQ(asked.images.count(known), 1u) << known;
  EXPECT_EQ(asked.files.count("BlueArrow.cur"), 1u);
  EXPECT_EQ(asked.files.count("customcmenu.png"), 1u);

  IMObject* rsc = pgp[hRscMgr];
  ASSERT_NE(rsc, nullptr);
  for (uint32_t id : asked.images) {
    // Texts and templates share the number space; an id asked for as an
    // image must be one.
    auto* img = static_cast<IMObject*>(rsc->Msg(MSG_RscGetObject, MpU32(RscId(0, id))));
    ASSERT_NE(img, nullptr) << "image " << id << " is not in the built-in pack";
    const IMGRASTER* r = static_cast<IImage*>(img)->ImgGetRaster();
    ASSERT_NE(r, nullptr) << "resource " << id << " is not an image";
    EXPECT_GT(r->width, 0) << id;
  }
  char16_t folder[SVC_MAX_PATH] = {};
  auto* svc = GPObj<IServices>(hServices);
  ASSERT_TRUE(svc && svc->SvcExpandPath(folder, u"%RscPath"));
  std::string rscPath(folder, folder + std::char_traits<char16_t>::length(folder));
  for (const std::string& name : asked.files) {
    // The product's own picture for the about box is optional: the
    // framework's is shown without it.
    if (name == "program.png") continue;
    EXPECT_TRUE(fs::is_regular_file(fs::path(rscPath) / name)) << rscPath << "/" << name << " is missing";
  }
  // The file cursor is one the cursor reader takes.
  uint8_t* data = nullptr;
  uint32_t size = 0;
  const std::u16string cur = std::u16string(folder) + u"/BlueArrow.cur";
  ASSERT_TRUE(svc->SvcReadFile(cur.c_str(), &data, &size));
  int32_t hx = -1, hy = -1;
  IImage* image = shell::ReadCursorMem(data, size, &hx, &hy);
  std::free(data);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->ImgGetRaster(), nullptr);
  EXPECT_EQ(image->ImgGetRaster()->width, 32);
  EXPECT_EQ(hx, 0);
  EXPECT_EQ(hy, 0);
  image->Release();
}

}  // namespace

}  // namespace pack_resources_test
