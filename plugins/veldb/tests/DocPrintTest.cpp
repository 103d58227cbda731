// Printing a drawing: the print manager writes the document's page to a PDF
// file, or sends it through the real CUPS scheduler to its PDF queue; poppler
// judges the result (pdfinfo: pages and paper; pdftoppm: the line's ink is
// on the page where the drawing puts it). The queue needs root or a
// scheduler that lets this user add queues, as CI has.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <thread>

#include "DocTestUtil.h"
#include "entities/VelClasses.h"
#include "entities/VelLines.h"
#include "tarnw/PrintMgr.h"

namespace doc_print_test {

namespace {

using namespace vdoc;

// A grey image from pdftoppm's PGM output, top row first.
struct Gray {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> px;
  bool Dark(int32_t x, int32_t y) const { return px[size_t(y) * width + x] < 160; }
};

bool ReadPgm(const std::string& path, Gray* g) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int32_t maxval = 0;
  f >> magic >> g->width >> g->height >> maxval;
  f.get();
  if (!f || magic != "P5" || maxval != 255 || g->width <= 0 || g->height <= 0) return false;
  g->px.resize(size_t(g->width) * g->height);
  f.read(reinterpret_cast<char*>(g->px.data()), g->px.size());
  return bool(f);
}

class DocPrintTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    for (const char* tool : {"/usr/bin/pdfinfo", "/usr/bin/pdftoppm"})
      ASSERT_EQ(::access(tool, X_OK), 0) << tool << " is missing: scripts/deps.sh installs poppler-utils";
    // The manager chooses the printing system's default printer when it is
    // made: the PDF file is used only without one.
    unsetenv("LPDEST");
    m_mgr = MakePrintMgrM();
    ASSERT_NE(m_mgr, nullptr);
    ASSERT_EQ(pgp[hPrintMgrM], m_mgr);
  }
  void TearDown() override {
    if (pgp[hPrintMgrM] == m_mgr) pgp[hPrintMgrM] = nullptr;
    if (m_mgr) m_mgr->Release();
    DocTest::TearDown();
  }

  // A drawing of two lines: 100 long across, 50 up at its left end.
  CVelFile* Drawing() {
    CVelFile* d = NewDoc("plan.vmdwg");
    for (GLINE2D l : {GLINE2D{{0, 0}, {100, 0}}, GLINE2D{{0, 0}, {0, 50}}}) {
      MSGS_DocFileMakeEntity r{kClassLine2, nullptr};
      auto* line = dynamic_cast<CVelLine2*>(static_cast<IMObject*>(d->Msg(MSG_DocFileMakeEntity, MpPtr(&r))));
      EXPECT_NE(line, nullptr);
      if (!line) return d;
      line->m_line = l;
      d->Msg(MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(line)));
      line->Msg(MSG_EntDataChanged, 0);
    }
    return d;
  }

  // pdfinfo agrees the file is a PDF of one page of A4, and the page shows
  // the drawing fitted: one long horizontal line with a shorter vertical one
  // rising from its left end, and the rest of the page blank.
  void Judge(const std::string& pdf) {
    std::string info;
    ASSERT_EQ(RunTool({"/usr/bin/pdfinfo", pdf}, &info), 0) << info;
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + at + 6), 1) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const std::string prefix = Path("page");
    ASSERT_EQ(RunTool({"/usr/bin/pdftoppm", "-r", "300", "-gray", pdf, prefix}), 0);
    Gray g;
    ASSERT_TRUE(ReadPgm(prefix + "-1.pgm", &g));
    int32_t bestRow = -1, bestRun = 0, dark = 0;
    for (int32_t y = 0; y < g.height; ++y) {
      int32_t run = 0;
      for (int32_t x = 0; x < g.width; ++x) run += g.Dark(x, y);
      dark += run;
      if (run > bestRun) bestRun = run, bestRow = y;
    }
    ASSERT_GE(bestRow, 0) << "the page is blank";
    EXPECT_GT(bestRun, g.width / 2) << "the long line crosses most of the page";
    EXPECT_LT(dark, g.width * g.height / 20) << "the page is mostly white";
    // The short line rises from the left end of the long one.
    int32_t left = 0;
    while (left < g.width && !g.Dark(left, bestRow)) ++left;
    int32_t up = 0;
    for (int32_t y = bestRow - 1; y >= 0; --y) {
      bool ink = false;
      for (int32_t x = std::max(0, left - 1); x <= std::min(g.width - 1, left + 1); ++x)
        ink = ink || g.Dark(x, y);
      if (!ink) break;
      ++up;
    }
    EXPECT_GT(up, bestRun * 4 / 10) << "the vertical line, half as long, stands at the left end";
    EXPECT_LT(up, bestRun * 6 / 10);
  }

  IMObject* m_mgr = nullptr;
};

TEST_F(DocPrintTest, DrawingPrintsToAPdfFile) {
  CVelFile* d = Drawing();
  IMObject* self = d;
  const std::string pdf = Path("plan.pdf");
  // A manager with neither a printer nor a file starts no job: the
  // document answers 0 and nothing is written.
  EXPECT_FALSE(AsBool(d->Msg(MSG_PrnPrintText, MpPtr(self))))
      << "the printing system has a default printer: the job went there";
  ASSERT_TRUE(PrnSetOutputFile(m_mgr, FromUtf8(pdf).c_str()));
  // The print dialog hands the job to the document.
  ASSERT_TRUE(AsBool(d->Msg(MSG_PrnPrintText, MpPtr(self))));
  EXPECT_FALSE(AsBool(d->Msg(MSG_DocFileIsPrinting, 0)));
  EXPECT_EQ(AsInt(d->Msg(MSG_DocFileGetLWFactor, 0)), 1) << "the factor counts only while printing";
  Judge(pdf);
}

bool SchedulerUp() {
  std::string out;
  return RunTool({"/usr/bin/lpstat", "-r"}, &out) == 0 && out.find("is running") != std::string::npos &&
         out.find("not") == std::string::npos;
}

// The number of the newest job lpstat lists for the queue ("QUEUE-449 ..."
// lines), or an empty text.
std::string LastJobOf(const std::string& listing, const std::string& queue) {
  std::istringstream in(listing);
  std::string line;
  long best = -1;
  while (std::getline(in, line))
    if (line.compare(0, queue.size() + 1, queue + "-") == 0)
      best = std::max(best, std::atol(line.c_str() + queue.size() + 1));
  return best < 0 ? std::string() : std::to_string(best);
}

std::set<std::string> PdfsIn(const std::string& dir) {
  std::set<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".pdf") out.insert(dir + "/" + n);
    }
    closedir(d);
  }
  return out;
}

TEST_F(DocPrintTest, DrawingPrintsThroughTheCupsPdfQueue) {
  constexpr const char* kQueue = "VelmoraDocPDF";
  constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
  for (const char* tool : {"/usr/sbin/cupsd", "/usr/bin/lpstat", "/usr/sbin/lpadmin", kPpd})
    ASSERT_EQ(::access(tool, F_OK), 0) << tool << " is missing: scripts/deps.sh installs cups, "
                                       << "printer-driver-cups-pdf and poppler-utils";
  if (!SchedulerUp()) {
    RunTool({"/usr/sbin/cupsd"});
    for (int i = 0; i < 100 && !SchedulerUp(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(SchedulerUp()) << "the CUPS scheduler is not running and could not be started (root is needed)";
  std::string out;
  ASSERT_EQ(
      RunTool({"/usr/sbin/lpadmin", "-p", kQueue, "-v", "cups-pdf:/", "-P", kPpd, "-o", "PageSize=A4", "-E"},
              &out),
      0)
      << "cannot create the PDF queue: " << out;
  setenv("LPDEST", kQueue, 1);
  const char* home = getenv("HOME");
  const std::string outDir = std::string(home ? home : "/root") + "/PDF";

  CVelFile* d = Drawing();
  m_mgr->Msg(MSG_PrnSelectDefault, 0);
  ASSERT_TRUE(AsBool(d->Msg(MSG_PrnPrintText, MpPtr(static_cast<IMObject*>(d)))));

  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string pending = "?";
  while (!pending.empty() && std::chrono::steady_clock::now() < until) {
    RunTool({"/usr/bin/lpstat", "-o", kQueue}, &pending);
    if (!pending.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(pending.empty()) << "the job is still queued after 60 s: " << pending;
  // The queue is this test's own; cups-pdf names the file after the job,
  // and other tests print into the same folder at the same time.
  std::string done;
  RunTool({"/usr/bin/lpstat", "-W", "completed", "-o", kQueue}, &done);
  const std::string job = LastJobOf(done, kQueue);
  ASSERT_FALSE(job.empty()) << "no completed job on " << kQueue << ": " << done;
  std::string pdf;
  while (pdf.empty() && std::chrono::steady_clock::now() < until) {
    for (const std::string& p : PdfsIn(outDir))
      if (p.size() > job.size() + 9 &&
          p.compare(p.size() - job.size() - 9, std::string::npos, "-job_" + job + ".pdf") == 0)
        pdf = p;
    if (pdf.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(pdf.empty()) << "no PDF of job " << job << " in " << outDir;
  Judge(pdf);
  ::unlink(pdf.c_str());
  RunTool({"/usr/sbin/lpadmin", "-x", kQueue});
  unsetenv("LPDEST");
}

}  // namespace

}  // namespace doc_print_test
