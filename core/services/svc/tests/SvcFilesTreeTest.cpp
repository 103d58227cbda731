// Deleting folder trees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "services/svc/tests/SvcFilesTestUtil.h"

namespace {

using svctest::Wide;
using svctest::WriteBytes;

class SvcTree : public svctest::FileFixture {};

bool Exists(const std::string& p) { return ::access(p.c_str(), F_OK) == 0; }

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

TEST_F(SvcTree, AnswersOneWhateverItDeleted) {
  WriteBytes(Os("file"), {'x'});
  ASSERT_EQ(::mkdir(Os("folder").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(Os("folder").c_str(), Os("link").c_str()), 0);
  WriteBytes(Os("folder/kept"), {'x'});
  for (const char16_t* p : {u"%Documents/missing", u"%Documents/file", u"%Documents/link", u"",
                            static_cast<const char16_t*>(nullptr)})
    EXPECT_EQ(f.svc->Msg(MSG_SvcDeleteTree, MpPtr(p)), RtnU32(1));
  // A file is no tree, and a link to a folder is not followed.
  EXPECT_TRUE(Exists(Os("file")));
  EXPECT_TRUE(Exists(Os("folder/kept")));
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
