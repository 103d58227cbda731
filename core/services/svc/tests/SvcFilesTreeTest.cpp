// Deleting folder trees.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/tests/TestSupport.h"
#include "services/svc/tests/SvcFilesTestUtil.h"

namespace svc_files_tree_test {

namespace {

using svctest::Wide;
using svctest::WriteBytes;

class SvcTree : public svctest::FileFixture {};

bool Exists(const std::string& p) { return ::access(p.c_str(), F_OK) == 0; }
std::string A(const char16_t* s) { return std::string(s, s + std::char_traits<char16_t>::length(s)); }

TEST_F(SvcTree, DeletesEverythingBelowAndTheFolderButNoLinkTarget) {
  for (const char* d : {"tree", "tree/sub", "tree/sub/deeper", "tree/.hidden", "outside"})
    ASSERT_EQ(::mkdir(Os(d).c_str(), 0700), 0) << d;
  for (const char* p :
       {"tree/a.txt", "tree/sub/b.txt", "tree/sub/deeper/c.txt", "tree/.hidden/d", "outside/keep.txt"})
    WriteBytes(Os(p), {'x'});
  // A name that is not UTF-8, and links to a folder and a file outside.
  WriteBytes(Os("tree/sub/\xFF.bin"), {'y'});
  ASSERT_EQ(::symlink(Os("outside").c_str(), Os("tree/sub/dirlink").c_str()), 0);
  ASSERT_EQ(::symlink(Os("outside/keep.txt").c_str(), Os("tree/filelink").c_str()), 0);
  ASSERT_EQ(::symlink(Os("nowhere").c_str(), Os("tree/dangling").c_str()), 0);

  EXPECT_EQ(f.svc->Msg(MSG_SvcDeleteTree, MpPtr(u"%Documents/tree")), RtnU32(1));
  EXPECT_FALSE(Exists(Os("tree")));
  EXPECT_TRUE(Exists(Os("outside/keep.txt")));
}

// 1 when nothing of the tree is left, a missing tree included; 0 for a path
// that names no folder, which is left alone.
TEST_F(SvcTree, AnswersWhetherTheTreeIsGone) {
  WriteBytes(Os("file"), {'x'});
  ASSERT_EQ(::mkdir(Os("folder").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(Os("folder").c_str(), Os("link").c_str()), 0);
  WriteBytes(Os("folder/kept"), {'x'});
  struct Case {
    const char16_t* path;
    uint32_t answer;
  } cases[] = {
      {u"%Documents/missing", 1}, {u"%Documents/file", 0}, {u"%Documents/link", 0}, {u"", 0}, {nullptr, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.svc->Msg(MSG_SvcDeleteTree, MpPtr(c.path)), RtnU32(c.answer))
        << (c.path ? A(c.path) : "null");
  // A file is no tree, and a link to a folder is not followed.
  EXPECT_TRUE(Exists(Os("file")));
  EXPECT_TRUE(Exists(Os("folder/kept")));
}

// As an unprivileged user (tests run as root, whom permissions do not
// stop): a locked sub-folder keeps its file, everything else goes, and the
// answer says that something stayed.
TEST_F(SvcTree, AnswersZeroWhenSomethingStays) {
  ::chmod(dir.c_str(), 0755);
  const std::string base = Os("base");
  ASSERT_EQ(::mkdir(base.c_str(), 0755), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(base.c_str(), 65534, 65534), 0);
  }
  const std::u16string tree = Path("base/tree");
  const int rc = vtest::RunUnprivileged([&] {
    for (const char* d : {"base/tree", "base/tree/locked", "base/tree/free"})
      if (::mkdir(Os(d).c_str(), 0755) != 0) return 10;
    for (const char* p : {"base/tree/locked/stays.txt", "base/tree/free/goes.txt", "base/tree/z.txt"})
      WriteBytes(Os(p), {'x'});
    if (::chmod(Os("base/tree/locked").c_str(), 0555) != 0) return 11;
    if (f.svc->Msg(MSG_SvcDeleteTree, MpPtr(tree.c_str())) != RtnU32(0)) return 12;
    if (!Exists(Os("base/tree/locked/stays.txt")) || Exists(Os("base/tree/free")) ||
        Exists(Os("base/tree/z.txt")))
      return 13;
    ::chmod(Os("base/tree/locked").c_str(), 0755);
    return f.svc->Msg(MSG_SvcDeleteTree, MpPtr(tree.c_str())) == RtnU32(1) && !Exists(Os("base/tree")) ? 0
                                                                                                       : 14;
  });
  EXPECT_EQ(rc, 0);
}

// Another process swaps a sub-folder for a link to an outside folder, again
// and again, while the tree is deleted: whatever the timing, nothing outside
// may go.
TEST_F(SvcTree, ASubFolderSwappedForALinkNeverLeadsOutside) {
  ASSERT_EQ(::mkdir(Os("outside").c_str(), 0700), 0);
  for (int i = 0; i < 20; ++i) WriteBytes(Os(("outside/keep" + std::to_string(i)).c_str()), {'k'});
  for (int round = 0; round < 30; ++round) {
    for (const char* d : {"tree", "tree/a", "tree/sub", "tree/z"})
      ASSERT_EQ(::mkdir(Os(d).c_str(), 0700), 0) << d;
    for (int i = 0; i < 40; ++i) {
      for (const char* d : {"tree/a/", "tree/sub/", "tree/z/"})
        WriteBytes(Os((d + std::to_string(i)).c_str()), {'x'});
    }
    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
      const std::string sub = Os("tree/sub"), held = Os("tree/held"), outside = Os("outside");
      for (int i = 0; i < 20000; ++i) {
        if (::rename(sub.c_str(), held.c_str()) != 0) break;  // the walk got there first
        if (::symlink(outside.c_str(), sub.c_str()) != 0) break;
        ::sched_yield();
        ::unlink(sub.c_str());
        if (::rename(held.c_str(), sub.c_str()) != 0) break;
      }
      ::_exit(0);
    }
    f.svc->Msg(MSG_SvcDeleteTree, MpPtr(u"%Documents/tree"));
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    for (int i = 0; i < 20; ++i)
      ASSERT_TRUE(Exists(Os(("outside/keep" + std::to_string(i)).c_str())))
          << "round " << round << ", file " << i;
    std::system(("rm -rf " + Os("tree")).c_str());
  }
}

TEST_F(SvcTree, TheItemStepDeletesOneEntry) {
  ASSERT_EQ(::mkdir(Os("empty").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(Os("full").c_str(), 0700), 0);
  WriteBytes(Os("full/f"), {'x'});
  WriteBytes(Os("g"), {'x'});
  f.svc->SvcDeleteTreeItem(Path("g").c_str(), SVC_TREE_FILE, 0);
  f.svc->SvcDeleteTreeItem(Path("empty").c_str(), SVC_TREE_FOLDER_DONE, 0);
  f.svc->SvcDeleteTreeItem(Path("full").c_str(), SVC_TREE_FOLDER_DONE, 0);  // not empty: stays
  f.svc->SvcDeleteTreeItem(Path("full").c_str(), SVC_TREE_FILE, 0);         // a folder is no file
  EXPECT_FALSE(Exists(Os("g")));
  EXPECT_FALSE(Exists(Os("empty")));
  EXPECT_TRUE(Exists(Os("full/f")));
  EXPECT_EQ(f.svc->Msg(MSG_SvcDeleteTreeItem, 0), RtnU32(1));
}

}  // namespace

}  // namespace svc_files_tree_test
