// Saving through real file systems: a tmpfs with room, where a save replaces
// the file and keeps the previous one as ".prior"; and a small one that
// fills up, or is read-only, where the save fails with the cause, the old
// file stays whole, nothing is left behind and the drawing stays modified.
// Mounting needs root, as CI has.
#include <optional>

#include "DocTestUtil.h"
#include "RecordTestUtil.h"

namespace doc_file_system_test {

namespace {

using namespace vdoc;

class DocFileSystemTest : public DocTest {
 protected:
  void Mount(const std::string& size) {
    ASSERT_EQ(::geteuid(), 0u) << "mounting a tmpfs needs root (CI runs as root)";
    m_mount = Path("fs");
    fs::create_directories(m_mount);
    ASSERT_EQ(RunTool({"/bin/mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", m_mount}), 0)
        << "mount of a tmpfs failed";
  }
  void TearDown() override {
    if (!m_mount.empty()) RunTool({"/bin/umount", m_mount});
    DocTest::TearDown();
  }
  // A drawing whose records (one unless told) carry n bytes of data each.
  std::string Source(const std::string& name, size_t n, uint32_t records = 1) {
    const std::string path = Path(name);
    std::vector<uint8_t> file = File49({Header49(), Sheet49(5, 0x82, u"COMMON"), vtest::Begin()});
    for (uint32_t i = 0; i < records; ++i) {
      const std::vector<uint8_t> entity = Ent49(99, 6 + i, std::vector<uint8_t>(n, 0x5A));
      file.insert(file.end(), entity.begin(), entity.end());
    }
    const std::vector<uint8_t> end = vtest::End();
    file.insert(file.end(), end.begin(), end.end());
    WriteFile(path, file);
    return path;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(m_mount)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string m_mount;
};

TEST_F(DocFileSystemTest, SaveOnTmpfsKeepsThePrior) {
  Mount("1m");
  const std::string target = m_mount + "/plan.vmdwg";
  CVelFile* first = LoadDoc(Source("a.vmdwg", 100));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->SaveAs(FromUtf8(target).c_str())) << ToUtf8(first->LastAlert());
  const std::vector<uint8_t> firstBytes = ReadFile(target);
  CVelFile* second = LoadDoc(Source("b.vmdwg", 300));
  ASSERT_NE(second, nullptr);
  second->Msg(MSG_DocFileSetChanged, 0);
  ASSERT_TRUE(second->SaveAs(FromUtf8(target).c_str())) << ToUtf8(second->LastAlert());
  EXPECT_FALSE(second->Modified());
  EXPECT_EQ(Names(), (std::vector<std::string>{"plan.prior.vmdwg", "plan.vmdwg"}));
  EXPECT_EQ(ReadFile(m_mount + "/plan.prior.vmdwg"), firstBytes);
  EXPECT_EQ(ReadFile(target).size(), firstBytes.size() + 200);
}

// A save that fails on a full or read-only file system says so, with the
// drawing's path, in the system's words, even when parts of the drawing had
// been written (a drawing larger than one part, its records inside a sheet),
// or the disk filled while the records after a part were being made, and
// the old file, and the drawing's modified flag, stay as they were.
TEST_F(DocFileSystemTest, FullOrReadOnlyFileSystemLosesNothing) {
  struct Case {
    const char* name;
    size_t bytes;      // of each record of the drawing saved
    uint32_t records;  // of the drawing saved
    bool readOnly;     // remounted read-only after the first save
    const char* cause;
  };
  const Case cases[] = {
      {"full, one part", 200 * 1024, 1, false, "No space left on device"},
      {"full, after parts were written", 6 << 20, 1, false, "No space left on device"},
      {"full, while later parts were made", 64 << 10, 200, false, "No space left on device"},
      {"read-only", 1000, 1, true, "Read-only file system"},
  };
  // Parts written by the save's own thread, and by the saving thread itself
  // on one processor.
  for (bool one : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(one ? "one processor" : "every processor");
      std::optional<vtest::OneProcessor> pin;
      if (one) {
        ASSERT_TRUE(pin.emplace().Pinned());
      }
      Mount(c.bytes * c.records > (1 << 20) ? "5m" : "64k");
      const std::string target = m_mount + "/plan.vmdwg";
      CVelFile* small = LoadDoc(Source("a.vmdwg", 100));
      ASSERT_NE(small, nullptr);
      ASSERT_TRUE(small->SaveAs(FromUtf8(target).c_str())) << ToUtf8(small->LastAlert());
      const std::vector<uint8_t> before = ReadFile(target);
      if (c.readOnly) {
        ASSERT_EQ(RunTool({"/bin/mount", "-o", "remount,ro", m_mount}), 0) << "remounting read-only failed";
      }
      CVelFile* big = LoadDoc(Source("b.vmdwg", c.bytes, c.records));
      ASSERT_NE(big, nullptr);
      big->Msg(MSG_DocFileSetChanged, 0);
      EXPECT_FALSE(big->SaveAs(FromUtf8(target).c_str()));
      if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);  // the failure is told through the queue
      const std::string alert = ToUtf8(big->LastAlert());
      EXPECT_NE(alert.find(c.cause), std::string::npos) << alert;
      EXPECT_NE(alert.find(target), std::string::npos) << alert;
      EXPECT_TRUE(big->Modified());
      EXPECT_EQ(ReadFile(target), before);
      EXPECT_EQ(Names(), (std::vector<std::string>{"plan.vmdwg"}));
      big->SetModified(false);
      ASSERT_EQ(RunTool({"/bin/umount", m_mount}), 0);
      m_mount.clear();
    }
}

}  // namespace

}  // namespace doc_file_system_test
