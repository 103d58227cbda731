// A book printed through the real CUPS scheduler to its PDF queue: the
// print loop asks the book for its pages (print all), each page is drawn by
// the book into the printer's page, and a book of three pages gives a PDF
// of three pages (pdfinfo). Needs root or a scheduler that lets this user
// add queues, as the drawing surface's printing tests do.
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "layout/VelBook.h"
#include "layout/VelPage.h"
#include "tarne.h"
#include "tarnw/PrintMgr.h"
#include "veldb_testkit/EntityTestUtil.h"

// Prints a three-page book through a CUPS queue and counts the pages of the PDF that comes out.
// The fixture makes sure the scheduler runs, creates the queue and makes it the default
// destination. The test then plays the document's part: it starts a job, points one renderer at
// each new page, has the book draw, and goes on until the book reports no further page. Afterwards
// it waits for the queue to empty, finds the PDF by the job title and reads its page count.
extern char** environ;

namespace book_print_test {

namespace {

using namespace veldb;
using namespace enttest;

// Gives the exit status, or -1 when the program could not be started or did not exit normally.
// posix_spawn does not search PATH, so argv[0] has to be a full path. Output and errors go to a
// temporary file, which can be read to its end even while a daemon started here still holds it
// open.
int RunProgram(std::vector<std::string> argv, std::string* out = nullptr) {
  char tmpl[] = "/tmp/velbookprnXXXXXX";
  const int fd = mkstemp(tmpl);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fd, 1);
  posix_spawn_file_actions_adddup2(&fa, fd, 2);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  int status = -1;
  if (rc == 0) waitpid(pid, &status, 0);
  close(fd);
  if (out) {
    std::stringstream s;
    s << std::ifstream(tmpl).rdbuf();
    *out = s.str();
  }
  unlink(tmpl);
  return rc != 0 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// "scheduler is not running" has to count as down, so the text must contain "is running" and no
// "not".
bool SchedulerUp() {
  std::string out;
  return RunProgram({"/usr/bin/lpstat", "-r"}, &out) == 0 && out.find("is running") != std::string::npos &&
         out.find("not") == std::string::npos;
}

constexpr const char* kQueue = "VelmoraBookPDF";
constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

class BookPrintTest : public EntTest {
 protected:
  void SetUp() override {
    EntTest::SetUp();
    for (const char* tool :
         {"/usr/sbin/cupsd", "/usr/bin/lpstat", "/usr/sbin/lpadmin", "/usr/bin/pdfinfo", kPpd})
      ASSERT_EQ(::access(tool, F_OK), 0) << tool << " is missing: scripts/deps.sh installs cups, "
                                         << "printer-driver-cups-pdf and poppler-utils";
    if (!SchedulerUp()) {
      // The exit status is ignored because the assertion below decides. The scheduler may need a
      // moment to answer, so it is asked up to 100 times, 100 ms apart.
      RunProgram({"/usr/sbin/cupsd"});
      for (int i = 0; i < 100 && !SchedulerUp(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(SchedulerUp())
        << "the CUPS scheduler is not running and could not be started (root is needed)";
    std::string out;
    // Placed after -p, -E enables the queue and lets it accept jobs. For a queue left by an
    // earlier run lpadmin changes the existing one.
    ASSERT_EQ(RunProgram({"/usr/sbin/lpadmin", "-p", kQueue, "-v", "cups-pdf:/", "-P", kPpd, "-E"}, &out), 0)
        << "cannot create the PDF queue: " << out;
    // CUPS takes its default destination from LPDEST, and the test asks the print manager only for
    // the default printer.
    setenv("LPDEST", kQueue, 1);
  }
};

TEST_F(BookPrintTest, PrintAllOfThreePagesGivesAThreePagePdf) {
  auto* book = Make<CVelBook>(kClassBook);
  doc.Msg(MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(book)));
  for (const char16_t* t : {u"North", u"East", u"South"}) ASSERT_NE(book->AddPage(t), nullptr);
  book->m_fill.color = 0xFFE0E0E0;
  book->m_printBackground = 1;

  IMObject* mgr = MakePrintMgrM();
  ASSERT_NE(mgr, nullptr);
  mgr->Msg(MSG_PrnSelectDefault, 0);
  // The process id sets this run's PDF apart from others in the same folder.
  const std::string title = "velmora-book-" + std::to_string(getpid());
  const std::u16string wtitle(title.begin(), title.end());
  ASSERT_TRUE(AsBool(mgr->Msg(MSG_PrnStartDoc, MpPtr(wtitle.c_str()))));
  const auto* pr = static_cast<RECT*>(mgr->Msg(MSG_PrnGetPageRect, 0));
  ASSERT_NE(pr, nullptr);
  const RECT page = *pr;
  // The print loop of the document: the book says which page comes next.
  book->m_printAll = 1;
  IGeoProc* gd = MakeGDraw(nullptr);
  int sheets = 0;
  bool more = true;
  // The bound of 10 ends the loop if the book never reports its last page; sheets would then be 9
  // and fail the check for 3.
  for (uint32_t n = 1; more && n < 10; ++n) {
    DEVICE dev{};
    IDraw* d = nullptr;
    MSGS_PrnStartPage sp{&dev, &d};
    mgr->Msg(MSG_PrnStartPage, MpPtr(&sp));
    ASSERT_NE(d, nullptr);
    // Each started page hands back its own drawing surface, so device and view are set again
    // before the book draws.
    MSGS_GPSetDevice sd{d, &page, 300, 300};
    gd->Msg(MSG_GPSetDevice, MpPtr(&sd));
    const GEXT3 box = book->m_box.Extents();
    MSGS_GPStdView sv{12, 0, &box, 0, {}};
    gd->Msg(MSG_GPStdView, MpPtr(&sv));
    book->Msg(MSG_PrnSetPageNum, n);
    EXPECT_TRUE(AsBool(book->Msg(MSG_PrnPrintPage, MpPtr(gd))));
    mgr->Msg(MSG_PrnEndPage, 0);
    ++sheets;
    more = AsBool(book->Msg(MSG_PrnNextPage, 0));
  }
  mgr->Msg(MSG_PrnEndDoc, 0);
  gd->Release();
  mgr->Release();
  EXPECT_EQ(sheets, 3);

  const char* home = getenv("HOME");
  const std::string outDir = std::string(home ? home : "/root") + "/PDF";
  // One deadline covers both waits: if the queue takes 50 s to empty, 10 s remain for finding the
  // file.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Starts non-empty so that lpstat is asked at least once; it prints nothing when the queue holds
  // no jobs.
  std::string pending = "?";
  while (!pending.empty() && std::chrono::steady_clock::now() < until) {
    RunProgram({"/usr/bin/lpstat", "-o", kQueue}, &pending);
    if (!pending.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(pending.empty()) << "the job is still queued after 60 s: " << pending;
  std::string pdf;
  while (pdf.empty() && std::chrono::steady_clock::now() < until) {
    if (DIR* dir = opendir(outDir.c_str())) {
      while (dirent* e = readdir(dir)) {
        const std::string n = e->d_name;
        // The title may sit anywhere in the name, so text added around it does no harm.
        if (n.find(title) != std::string::npos && n.size() > 4 && n.substr(n.size() - 4) == ".pdf")
          pdf = outDir + "/" + n;
      }
      closedir(dir);
    }
    if (pdf.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(pdf.empty()) << "no PDF named after the job in " << outDir;
  std::string info;
  ASSERT_EQ(RunProgram({"/usr/bin/pdfinfo", pdf}, &info), 0) << info;
  const size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info;
  // Skips the 6 characters of "Pages:"; atoi passes over the blanks that follow.
  EXPECT_EQ(std::atoi(info.c_str() + at + 6), 3) << info;
  unlink(pdf.c_str());
}

}  // namespace

}  // namespace book_print_test
