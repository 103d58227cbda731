// External links fetch their images from a real web server on loopback
// (python3's http.server, started by the test) through the network service
// loaded from its built module, and only when the user asks.
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "shapes/VelXLink.h"
#include "tarnc/Image.h"
#include "tarnc/MsgQueue.h"
#include "tarnc/QueueWorkers.h"
#include "veldb_testkit/EntityTestUtil.h"

extern char** environ;

namespace x_link_fetch_test {

namespace {

using namespace veldb;
using namespace enttest;

const char kServer[] = R"(
import http.server, os, sys
root = sys.argv[1]
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=root, **k)
    def log_message(self, fmt, *args):
        with open(os.path.join(root, 'requests.log'), 'a') as f:
            f.write(self.path + '\n')
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
with open(os.path.join(root, 'port.tmp'), 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(root, 'port.tmp'), os.path.join(root, 'port'))
server.serve_forever()
)";

std::string ReadFile(const std::string& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class XLinkFetchTest : public EntTest {
 protected:
  void SetUp() override {
    EntTest::SetUp();
    char d[] = "/tmp/velxlinkXXXXXX";
    ASSERT_NE(mkdtemp(d), nullptr);
    dir = d;
    if (::access("/usr/bin/python3", X_OK) != 0)
      GTEST_FAIL() << "/usr/bin/python3 is missing: the test's web server is python3's http.server";
    std::ofstream(dir + "/server.py") << kServer;
    IImage* img = MakeImage(6, 4);
    ASSERT_TRUE(img && SaveImgFile(U16(dir + "/picture.png").c_str(), img));
    img->Release();
    const std::string script = dir + "/server.py";
    char* argv[] = {const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                    const_cast<char*>(dir.c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&server, "/usr/bin/python3", nullptr, nullptr, argv, environ), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(dir + "/port") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    port = ReadFile(dir + "/port");
    ASSERT_FALSE(port.empty()) << "the web server did not start";
    const char* pd = std::getenv("VELMORA_PLUGIN_DIR");
    const std::string module = std::string(pd && *pd ? pd : VELMORA_PLUGIN_DIR) + "/WireLink.xp";
    wirelink = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(wirelink, nullptr) << dlerror();
    ASSERT_NE(pgp[hWireLink], nullptr);
  }
  void TearDown() override {
    if (server > 0) {
      ::kill(server, SIGTERM);
      ::waitpid(server, nullptr, 0);
    }
    EntTest::TearDown();
    // The fetch's worker may still be on its way out of the module's code.
    EXPECT_TRUE(MsgQueueWaitDetachedWorkers(5000));
    if (wirelink) dlclose(wirelink);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  // Delivers the main queue's messages until the link has its image or the
  // deadline passes.
  static bool WaitForImage(CVelXLink* l) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
      if (l->Image()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string dir, port;
  pid_t server = -1;
  void* wirelink = nullptr;
};

TEST_F(XLinkFetchTest, ALinksImageComesFromTheServerAfterTheUserAsks) {
  CVelXLink::SetAutoFetch(false);
  auto* l = Make<CVelXLink>(kClassXLink);
  doc.Msg(MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(l)));
  l->m_display = 1;
  l->m_imageName = U16("http://127.0.0.1:" + port + "/picture.png");
  l->m_hasImageName = true;
  // Reading and drawing the link contacts nobody.
  l->Msg(MSG_EntDataChanged, 0);
  EXPECT_EQ(l->RequestNumber(), 0u);
  // The user's request fetches the image.
  l->Msg(MSG_XLinkFetchImage, MpPtr(l->m_imageName.c_str()));
  ASSERT_NE(l->RequestNumber(), 0u);
  ASSERT_TRUE(WaitForImage(l));
  EXPECT_EQ(l->Image()->ImgGetRaster()->width, 6);
  EXPECT_EQ(l->RequestNumber(), 0u);
  EXPECT_EQ(ReadFile(dir + "/requests.log"), "/picture.png\n");
}

// A boxed link looks its site's icon up when the user double-clicks it; the
// icon that arrives goes into the link's own entry of the document's object
// cache, found by the link's cache id, else by the icon's address, else a
// new one; and a save of the cache keeps it there.
TEST_F(XLinkFetchTest, AFetchedIconUpdatesTheLinksCacheEntry) {
  CVelXLink::SetAutoFetch(false);
  IImage* icon = MakeImage(5, 3);
  ASSERT_TRUE(icon && SaveImgFile(U16(dir + "/favicon.ico").c_str(), icon));
  icon->Release();
  const std::u16string site = U16("http://127.0.0.1:" + port + "/plans/index.html");
  const std::u16string favicon = U16("http://127.0.0.1:" + port + "/favicon.ico");
  enum class Entry { kById, kByName, kNone };
  struct Case {
    const char* name;
    Entry entry;
  };
  const Case cases[] = {
      // Read from a file whose cache entry held no decodable image.
      {"the link's own entry", Entry::kById},
      // Another link already cached the same icon.
      {"the entry of the icon's address", Entry::kByName},
      {"no entry yet", Entry::kNone},
  };
  int fetches = 0;
  std::vector<MRef<IObjCache>> caches;
  struct Unhook {
    TestDoc& d;
    ~Unhook() { d.cache = nullptr; }
  } unhook{doc};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    caches.emplace_back(MakeObjCache(doc.Doc(), RECTYPE_OBJCACHE));
    IObjCache* cache = caches.back().get();
    ASSERT_NE(cache, nullptr);
    doc.cache = cache;
    MSGS_OCAdd other{MakeImage(2, 2), u"other", nullptr, 1, 2};
    ASSERT_EQ(AsU32(cache->Msg(MSG_OCAdd, MpPtr(&other))), 1u);
    MSGS_OCAdd empty{nullptr, c.entry == Entry::kByName ? favicon.c_str() : u"stale", nullptr, 1, 2};
    ASSERT_EQ(AsU32(cache->Msg(MSG_OCAdd, MpPtr(&empty))), 2u);

    auto* l = Make<CVelXLink>(kClassXLink);
    ASSERT_NE(MakeAtrEvent(l->Ent(), 4, ACTION_OPENURL, site.c_str(), u"Plans"), nullptr);
    l->m_box = {{0, 2}, 4, 1};
    l->m_cacheId = c.entry == Entry::kById ? 2 : 0;
    doc.Msg(MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(l)));
    l->Msg(MSG_EntDataChanged, 0);
    EXPECT_EQ(l->RequestNumber(), 0u) << "nothing is fetched before the user asks";
    EXPECT_EQ(l->Image(), nullptr);

    MOUSEPKT pkt{};
    l->Msg(MSG_EntDblClick, MpPtr(&pkt));
    ASSERT_NE(l->RequestNumber(), 0u);
    ASSERT_TRUE(WaitForImage(l));
    ++fetches;
    EXPECT_EQ(l->Image()->ImgGetRaster()->width, 5);

    const uint32_t want = c.entry == Entry::kNone ? 3u : 2u;
    EXPECT_EQ(l->m_cacheId, want);
    EXPECT_EQ(cache->Msg(MSG_OCGetData, want), static_cast<IMObject*>(l->Image()));
    EXPECT_EQ(AsU32(cache->Msg(MSG_OCFind, MpPtr(favicon.c_str()))), want);
    EXPECT_EQ(cache->Msg(MSG_OCGetData, 4), nullptr) << "no second entry is made";
    EXPECT_NE(cache->Msg(MSG_OCGetData, 1), nullptr) << "another link's entry stays";

    // The saved cache holds the icon under the link's id.
    const auto size = AsU32(cache->Msg(MSG_OCSave, 0));
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> record(size);
    cache->Msg(MSG_OCCopyOut, MpPtr(record.data()));
    MRef<IObjCache> back(MakeObjCache(doc.Doc(), RECTYPE_OBJCACHE));
    ASSERT_EQ(back->Msg(MSG_OCLoad, MpPtr(record.data())), nullptr);
    auto* saved = static_cast<IImage*>(back->Msg(MSG_OCGetData, want));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->ImgGetRaster()->width, 5);

    // The link and the cache each hold their own reference.
    EXPECT_EQ(l->Image()->RefCount(), 2);
  }
  std::string expected;
  for (int i = 0; i < fetches; ++i) expected += "/favicon.ico\n";
  EXPECT_EQ(ReadFile(dir + "/requests.log"), expected);
}

}  // namespace

}  // namespace x_link_fetch_test
