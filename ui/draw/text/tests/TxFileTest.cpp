/*
 * Saves and loads text buffers through real files, checking the bytes on disk and the buffer
 * afterwards. Saved files are read back by iconv and python3, so a mistake shared by TxSaveFile
 * and TxLoadFile cannot hide itself. Loading starts from hand-written byte strings. The failure
 * tests check that a refused load keeps the cells and their undo history, and that a refused save
 * keeps the old file.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "PythonPeer.h"
#include "TxTestFiles.h"
#include "draw/text/TxFileImpl.h"
#include "tarnw_testkit/TxCells.h"

namespace tx_file_test {

using txtest::A;
using txtest::Cell;
using txtest::Cells;
using txtest::Iconv;
using txtest::ReadBytes;
using txtest::TempDir;
using txtest::Text;
using txtest::WriteBytes;

namespace {

MRef<ITxBfr> Buffer(std::u16string_view text) {
  MRef<ITxBfr> b(MakeTxBfr(sizeof(Cell)));
  auto cells = Cells(text);
  if (!cells.empty()) b->TxAppend(cells.data(), static_cast<uint32_t>(cells.size()));
  return b;
}

TEST(TxFile, SavedBytesAgreeWithIconvAndPython) {
  struct Case {
    const char* name;
    std::u16string text;
    TxLineEnds ends;
    std::string bytes;     // the file exactly
    const char* encoding;  // as iconv and python3 name it
    std::string utf8;      // what both must read
  };
  // Text whose characters all fit in 8 bits is expected as one byte each; a single wider character
  // turns the whole file into little-endian UTF-16 behind FF FE. U+4E2D is then the bytes 2D 4E,
  // spelled "-N" here. The lengths are explicit because the zero bytes would end a plain literal
  // early.
  const Case cases[] = {
      {"8-bit, CR LF", u"int a;\nb\n", TxLineEnds::kCrLf, "int a;\r\nb\r\n", "LATIN1", "int a;\r\nb\r\n"},
      {"8-bit, LF", u"int a;\nb\n", TxLineEnds::kLf, "int a;\nb\n", "LATIN1", "int a;\nb\n"},
      {"8-bit above ASCII", u"caf\u00e9\n", TxLineEnds::kCrLf, "caf\xe9\r\n", "LATIN1", "caf\xc3\xa9\r\n"},
      {"UTF-16 with its mark, CR LF", u"x\u4e2d\n", TxLineEnds::kCrLf,
       std::string("\xff\xfex\0-N\r\0\n\0", 10), "UTF-16", "x\xe4\xb8\xad\r\n"},
      {"UTF-16 with its mark, LF", u"\u00e9\u4e2d\ny", TxLineEnds::kLf,
       std::string("\xff\xfe\xe9\0-N\n\0y\0", 10), "UTF-16", "\xc3\xa9\xe4\xb8\xad\ny"},
      {"empty", u"", TxLineEnds::kCrLf, "", "LATIN1", ""},
  };
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path + "/t.cpp";
    auto b = Buffer(c.text);
    // The path is the same for each case, so a save must replace what stood there: the empty case
    // has to leave 0 bytes where the case before it left 10.
    vplat::Status st = TxSaveFile(b.get(), path, c.ends);
    ASSERT_TRUE(st.Ok()) << st.Text();
    EXPECT_EQ(ReadBytes(path), c.bytes);
    std::string utf8, err;
    ASSERT_TRUE(Iconv(c.encoding, path, &utf8, &err)) << err;
    EXPECT_EQ(utf8, c.utf8);
    // Python's utf-16 decoder assumes the native byte order when the mark is absent, so the script
    // looks for FF FE first. Writing through stdout.buffer keeps CR LF pairs as they are.
    const std::string script =
        "import sys\n"
        "data = open('" +
        path +
        "', 'rb').read()\n"
        "enc = '" +
        (std::string(c.encoding) == "UTF-16" ? "utf-16" : "latin-1") +
        "'\n"
        "if enc == 'utf-16' and not data.startswith(b'\\xff\\xfe'): sys.exit('no mark')\n"
        "sys.stdout.buffer.write(data.decode(enc).encode('utf-8'))\n";
    std::string out;
    ASSERT_TRUE(vtest::RunPython(script, "", &out, &err, "the saved text is read back by python3")) << err;
    EXPECT_EQ(out, c.utf8);
  }
}

TEST(TxFile, Loading) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", u"a\nb\n"},
      {"LF", "a\nb", u"a\nb"},
      {"lone CR", "a\rb\r", u"a\nb\n"},
      {"8-bit", "caf\xe9", u"caf\u00e9"},
      {"zero bytes are text", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"UTF-16 little-endian", std::string("\xff\xfex\0-N\r\0\n\0", 10), u"x\u4e2d\n"},
      {"UTF-16 big-endian", std::string("\xfe\xff\0x\0\r", 6), u"x\n"},
      {"mark only", "\xff\xfe", u""},
      {"empty", "", u""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path + "/in.txt";
    WriteBytes(path, c.bytes);
    auto b = Buffer(u"old");
    // This insertion gives the history a step, so the undo after loading would change the count if
    // that step had survived.
    b->TxInsert(0, Cells(u"x").data(), 1);
    vplat::Status st = TxLoadFile(b.get(), path);
    ASSERT_TRUE(st.Ok()) << st.Text();
    EXPECT_EQ(A(Text(b.get())), A(c.text));
    EXPECT_EQ(Text(b.get()).size(), c.text.size());
    for (uint32_t i = 0; i < b->TxCount(); ++i) {
      auto* cell = static_cast<Cell*>(b->TxAt(i));
      EXPECT_EQ(cell->color, TX_COLOR_TEXT);
      EXPECT_EQ(cell->reserved | cell->line | cell->advance, 0);
    }
    // The old history went with the old text.
    b->TxUndo();
    EXPECT_EQ(Text(b.get()).size(), c.text.size());
  }
}

TEST(TxFile, RefusalsLeaveTheBufferAsItWas) {
  TempDir dir;
  // Three bytes follow the mark: one and a half UTF-16 units.
  WriteBytes(dir.path + "/odd.txt", std::string("\xff\xfex\0y", 5));
  // Cells of 256 bytes: the buffer holds at most 2^24 - 1 of them. The file
  // is sparse: its size alone must refuse it.
  WriteBytes(dir.path + "/big.txt", "");
  // As 8-bit text, 2^24 bytes would need 2^24 cells, one over the limit.
  ASSERT_EQ(::truncate((dir.path + "/big.txt").c_str(), 1 << 24), 0);
  ::mkdir((dir.path + "/folder").c_str(), 0700);
  struct Case {
    const char* file;
    uint32_t elemSize;
    vplat::Err err;
  };
  const Case cases[] = {
      {"odd.txt", sizeof(Cell), vplat::Err::kBadData},
      {"big.txt", 256, vplat::Err::kRefused},
      {"missing.txt", sizeof(Cell), vplat::Err::kNotFound},
      {"folder", sizeof(Cell), vplat::Err::kIsAFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    MRef<ITxBfr> b(MakeTxBfr(c.elemSize));
    std::vector<uint8_t> cell(c.elemSize, 0);
    cell[0] = 'k';
    b->TxInsert(0, cell.data(), 1);
    vplat::Status st = TxLoadFile(b.get(), dir.path + "/" + c.file);
    EXPECT_EQ(st.Code(), c.err) << st.Text();
    EXPECT_FALSE(st.Text().empty());
    // Fatal on purpose: the next line reads through TxAt(0), which needs a cell to be there.
    ASSERT_EQ(b->TxCount(), 1u);
    EXPECT_EQ(static_cast<uint8_t*>(b->TxAt(0))[0], 'k');
    b->TxUndo();  // the history is still there
    EXPECT_EQ(b->TxCount(), 0u);
  }
}

TEST(TxFile, AFailedSaveSaysWhyAndKeepsTheOldFile) {
  TempDir dir;
  auto b = Buffer(u"new\n");
  vplat::Status st = TxSaveFile(b.get(), dir.path + "/no/such/folder/t.cpp", TxLineEnds::kCrLf);
  EXPECT_FALSE(st.Ok());
  EXPECT_FALSE(st.Text().empty());
  // A folder we may not write to, tried as an unprivileged user.
  const std::string ro = dir.path + "/ro";
  ::mkdir(ro.c_str(), 0755);
  // mkdtemp opened the outer folder to its owner alone. It is widened next, or another user would
  // be stopped there and never reach ro.
  WriteBytes(ro + "/t.cpp", "old");
  ::chmod(dir.path.c_str(), 0755);
  pid_t pid = fork();
  if (pid == 0) {
    // The group is changed first, because after setuid the process no longer has the right to
    // change it.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
    vplat::Status s = TxSaveFile(b.get(), ro + "/t.cpp", TxLineEnds::kCrLf);
    // _exit skips destructors, so the child's copy of dir does not delete the folder the parent
    // still reads. Code 0 means the save failed with a text, 1 that it succeeded, 2 that the text
    // was empty.
    _exit(s.Ok() ? 1 : (s.Text().empty() ? 2 : 0));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes(ro + "/t.cpp"), "old");
}

}  // namespace

}  // namespace tx_file_test
