// Printing end to end through a real CUPS scheduler and its PDF queue: two
// pages through the print manager, the PDF judged by pdfinfo and pdftoppm.
// Needs root or a scheduler already running that lets this user add queues
// (scripts/test.sh runs as root in CI; see the README).
#include <dirent.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "draw/PrintMgrMImpl.h"
#include "tarnw.h"

// Passed on to the programs that are run, so they also see the LPDEST set by the fixture.
extern char** environ;

namespace print_test {

namespace {

// Runs a program with arguments; its exit status and output.
int RunProgram(std::vector<std::string> argv, std::string* out = nullptr) {
  // Output goes to a file rather than a pipe, so a program that prints a lot can't block on a full
  // pipe while waitpid waits for it. mkstemp writes the final name into this array, which
  // therefore can't be a literal.
  char tmpl[] = "/tmp/velprnXXXXXX";
  int fd = mkstemp(tmpl);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Both descriptors share one open file and so one offset: standard output and errors follow each
  // other instead of overwriting.
  posix_spawn_file_actions_adddup2(&fa, fd, 1);
  posix_spawn_file_actions_adddup2(&fa, fd, 2);
  // These pointers borrow from argv, which is this function's own copy and outlives the spawn. The
  // list must end in a null pointer, and the first entry must be a full path because posix_spawn
  // doesn't search PATH.
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  int status = -1;
  if (rc == 0) waitpid(pid, &status, 0);
  close(fd);
  if (out) {
    std::stringstream s;
    // An empty file leaves the stream's string empty, which the waiting loops below rely on to see
    // that no job is left.
    s << std::ifstream(tmpl).rdbuf();
    *out = s.str();
  }
  unlink(tmpl);
  // posix_spawn returns an error number instead of setting errno. A program that couldn't be
  // started or was ended by a signal gives -1, which no real exit status can be.
  return rc != 0 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Page count from pdfinfo's report.
int Pages(const std::string& info) {
  // The 6 is the length of "Pages:", and atoi skips the blanks after it. A report without that
  // line gives -1, which can't pass for a page count.
  size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Colours within a few levels per channel: the PDF queue re-encodes the pages.
bool Near(uint32_t a, uint32_t b, int tol) {
  // Compares the three low bytes and ignores the alpha byte. With a tolerance of 8, 0x80 matches
  // 0x88 but not 0x89.
  for (int k = 0; k < 24; k += 8)
    if (std::abs(int((a >> k) & 0xFF) - int((b >> k) & 0xFF)) > tol) return false;
  return true;
}

// Asks for both the exit status and the wording: "is not running" lacks "is running" and contains
// "not", so it fails on the text whatever the status was.
bool SchedulerUp() {
  std::string out;
  return RunProgram({"/usr/bin/lpstat", "-r"}, &out) == 0 && out.find("is running") != std::string::npos &&
         out.find("not") == std::string::npos;
}

// The tests spell this name and the next again as UTF-16 literals for SelectPrinter, so a new name
// has to be changed there too.
constexpr const char* kQueue = "VelmoraTestPDF";
constexpr const char* kOtherQueue = "VelmoraTestPDF2";  // not the default
constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Prepares the scheduler and both PDF queues before each test. It can run repeatedly, because a
// running scheduler is left alone and lpadmin -p modifies a queue that already exists.
class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    // F_OK asks only for existence, since the list ends with the PPD, a data file that isn't
    // executable.
    for (const char* tool : {"/usr/sbin/cupsd", "/usr/bin/lpstat", "/usr/sbin/lpadmin", "/usr/bin/pdfinfo",
                             "/usr/bin/pdftoppm", kPpd})
      ASSERT_EQ(::access(tool, F_OK), 0) << tool << " is missing: scripts/deps.sh installs cups, "
                                         << "printer-driver-cups-pdf and poppler-utils";
    // cupsd puts itself in the background, so the call returns before the scheduler need be
    // answering. The loop then allows 100 pauses of 100 ms, about 10 s plus the time lpstat takes.
    if (!SchedulerUp()) {
      RunProgram({"/usr/sbin/cupsd"});
      for (int i = 0; i < 100 && !SchedulerUp(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(SchedulerUp())
        << "the CUPS scheduler is not running and could not be started (root is needed)";
    std::string out;
    // The -E has to follow -p, where it enables the queue and lets it accept jobs; ahead of -p it
    // would ask for encryption instead.
    for (const char* q : {kQueue, kOtherQueue})
      ASSERT_EQ(RunProgram({"/usr/sbin/lpadmin", "-p", q, "-v", "cups-pdf:/", "-P", kPpd, "-E"}, &out), 0)
          << "cannot create the PDF queue " << q << ": " << out;
    setenv("LPDEST", kQueue, 1);
  }
};

// The page's colour blocks: page 1 four quadrants, page 2 a band.
uint32_t Expected(int page, double fx, double fy) {
  // These values have red in the third byte, as pixels read back do, while the fill colours of the
  // test have red lowest: the top left block is drawn with 0xFF0000FF and expected as 0xFFFF0000.
  if (page == 0)
    return fx < 0.5 ? (fy < 0.5 ? 0xFFFF0000u : 0xFF00FF00u) : (fy < 0.5 ? 0xFF0000FFu : 0xFF000000u);
  return fy > 0.4 && fy < 0.6 ? 0xFF808080u : 0xFFFFFFFFu;
}

TEST_F(Printing, TwoPagesReachTheQueueAsOnePdf) {
  MRef<IMObject> mgr(MakePrintMgrM());
  auto* pm = dynamic_cast<CPrintMgrM*>(mgr.get());
  ASSERT_NE(pm, nullptr);
  pm->SelectPrinter(u"VelmoraTestPDF");
  // "Default " names the default printer only, not every printer with an attribute set.
  pm->SelectPrinter(u"VelmoraTestPDF2");
  EXPECT_EQ(pm->Status(), u"Ready ");
  pm->SelectPrinter(u"VelmoraTestPDF");
  EXPECT_EQ(pm->Status(), u"Default Ready ") << "LPDEST makes the queue the default";
  bool listed = false;
  for (const auto& p : pm->Printers()) listed |= p == u"VelmoraTestPDF";
  EXPECT_TRUE(listed);

  // The process id sets this run's PDF apart from those that earlier runs left in the same folder.
  std::string title = "velmora-print-" + std::to_string(getpid());
  std::u16string wtitle(title.begin(), title.end());
  const char* home = getenv("HOME");
  std::string outDir = std::string(home ? home : "/root") + "/PDF";
  ASSERT_TRUE(AsBool(mgr->Msg(MSG_PrnStartDoc, MpPtr(wtitle.c_str()))));
  // Asked for after the document has started. Right and bottom are inclusive, hence the + 1 for
  // the size.
  auto* pr = static_cast<RECT*>(mgr->Msg(MSG_PrnGetPageRect, 0));
  const int32_t W = pr->right + 1, H = pr->bottom + 1;
  DEVICE dev{};
  for (int page = 0; page < 2; ++page) {
    // Starts as null for each page, so a page that fails to start can't go on with the drawing
    // object of the page before.
    IDraw* d = nullptr;
    MSGS_PrnStartPage sp{&dev, &d};
    mgr->Msg(MSG_PrnStartPage, MpPtr(&sp));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dev.kind, DEVICE_PRINTER);
    EXPECT_EQ(dev.rect.right, W - 1);
    // Colour values: red lowest.
    if (page == 0) {
      d->SetFillColor(0xFF0000FF);
      // FillRect includes its right and bottom edges. Ending at W / 2 - 1 and starting the next
      // block at W / 2 leaves neither gap nor overlap, also for odd sizes: W = 5 gives 0..1 and
      // 2..4.
      d->FillRect(0, 0, W / 2 - 1, H / 2 - 1);
      d->SetFillColor(0xFF00FF00);
      d->FillRect(0, H / 2, W / 2 - 1, H - 1);
      d->SetFillColor(0xFFFF0000);
      d->FillRect(W / 2, 0, W - 1, H / 2 - 1);
      d->SetFillColor(0xFF000000);
      d->FillRect(W / 2, H / 2, W - 1, H - 1);
    } else {
      d->SetFillColor(0xFFFFFFFF);
      d->FillRect(0, 0, W - 1, H - 1);
      d->SetFillColor(0xFF808080);
      d->FillRect(0, H * 4 / 10 + 1, W - 1, H * 6 / 10 - 1);
    }
    mgr->Msg(MSG_PrnEndPage, 0);
  }
  mgr->Msg(MSG_PrnEndDoc, 0);

  // The job leaves the queue once cups-pdf has written it into the user's PDF folder under its title.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Any text will do here: it makes the loop ask lpstat at least once.
  std::string pending = "?";
  while (!pending.empty() && std::chrono::steady_clock::now() < until) {
    // RunProgram also collects error output, so a complaint from lpstat counts as still pending
    // rather than as an empty queue.
    RunProgram({"/usr/bin/lpstat", "-o", kQueue}, &pending);
    if (!pending.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(pending.empty()) << "the job is still queued after 60 s: " << pending;
  std::string pdf;
  while (pdf.empty() && std::chrono::steady_clock::now() < until) {
    if (DIR* dir = opendir(outDir.c_str())) {
      while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        // The title is searched for inside the name, so additions by cups-pdf around it do no
        // harm. The size check comes before substr because size() - 4 would wrap on a shorter
        // name.
        if (n.find(title) != std::string::npos && n.size() > 4 && n.substr(n.size() - 4) == ".pdf")
          pdf = outDir + "/" + n;
      }
      closedir(dir);
    }
    if (pdf.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(pdf.empty()) << "no PDF for " << title << " in " << outDir << " within 60 s";
  std::string info;
  ASSERT_EQ(RunProgram({"/usr/bin/pdfinfo", pdf}, &info), 0) << info;
  EXPECT_EQ(Pages(info), 2) << info;

  // Rendered back at 20 dpi: every block keeps its colour away from its edges.
  std::string prefix = "/tmp/velprn_" + std::to_string(getpid());
  ASSERT_EQ(RunProgram({"/usr/bin/pdftoppm", "-r", "20", "-png", pdf, prefix}), 0);
  for (int page = 0; page < 2; ++page) {
    std::string png = prefix + "-" + std::to_string(page + 1) + ".png";
    MRef<IImage> img(LoadImgFile(std::u16string(png.begin(), png.end()).c_str()));
    ASSERT_TRUE(img) << png;
    IMGRASTER* r = img->ImgGetRaster();
    int bad = 0, checked = 0;
    uint32_t firstGot = 0, firstWant = 0;
    for (int32_t y = 0; y < r->height; ++y)
      for (int32_t x = 0; x < r->width; ++x) {
        // Pixel centres as fractions of the page, so the comparison doesn't depend on the paper
        // size or the exact raster size.
        double fx = (x + 0.5) / r->width, fy = (y + 0.5) / r->height;
        bool nearEdge = std::abs(fx - 0.5) < 0.05 || std::abs(fy - 0.5) < 0.05 || std::abs(fy - 0.4) < 0.05 ||
                        std::abs(fy - 0.6) < 0.05;
        if (nearEdge) continue;
        // Near ignores alpha; setting it here only makes the first mismatch print in the same form
        // as the expected value.
        uint32_t got = r->pixels[x + size_t(r->height - 1 - y) * r->width] | 0xFF000000u;
        ++checked;
        if (!Near(got, Expected(page, fx, fy), 8) && bad++ == 0)
          firstGot = got, firstWant = Expected(page, fx, fy);
      }
    // Without this, an image with next to no pixels to compare would pass with no mismatches.
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(bad, 0) << "page " << page + 1 << ": " << std::hex << firstGot << " for " << firstWant;
    unlink(png.c_str());
  }
  unlink(pdf.c_str());
}

// The PDF that cups-pdf wrote for a job of the title on the queue, once the
// job has left it; empty when none came within 60 s.
std::string WaitForPdf(const std::string& queue, const std::string& title) {
  const char* home = getenv("HOME");
  const std::string outDir = std::string(home ? home : "/root") + "/PDF";
  // One deadline covers both loops. If the queue never empties in that time, the folder isn't
  // searched and the result is empty, the same as for a PDF that never came.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string pending = "?";
  while (!pending.empty() && std::chrono::steady_clock::now() < until) {
    RunProgram({"/usr/bin/lpstat", "-o", queue}, &pending);
    if (!pending.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::string pdf;
  while (pdf.empty() && std::chrono::steady_clock::now() < until) {
    if (DIR* dir = opendir(outDir.c_str())) {
      while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        if (n.find(title) != std::string::npos && n.size() > 4 && n.substr(n.size() - 4) == ".pdf")
          pdf = outDir + "/" + n;
      }
      closedir(dir);
    }
    if (pdf.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return pdf;
}

// A block drawn 100 mm wide and 50 mm high, 20 mm from the page's corner,
// measures the same on the paper of a queue set to A4 and of one set to
// Letter: the page is the queue's own media, not a size of CUPS's choosing.
TEST_F(Printing, PagesAreToScaleOnTheQueuesPaper) {
  struct Case {
    const char* queue;
    const char* pageSize;
    const char* pdfSize;  // what pdfinfo reports, in points
  } cases[] = {{"VelmoraTestA4", "A4", "595 x 842"}, {"VelmoraTestLetter", "Letter", "612 x 792"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    std::string out;
    // The paper is set as the queue's own default here and nowhere given to the print manager, so
    // the manager has to learn it from the queue.
    ASSERT_EQ(RunProgram({"/usr/sbin/lpadmin", "-p", c.queue, "-v", "cups-pdf:/", "-P", kPpd, "-E", "-o",
                          std::string("PageSize=") + c.pageSize},
                         &out),
              0)
        << out;
    MRef<IMObject> mgr(MakePrintMgrM());
    auto* pm = dynamic_cast<CPrintMgrM*>(mgr.get());
    ASSERT_NE(pm, nullptr);
    pm->SelectPrinter(std::u16string(c.queue, c.queue + std::strlen(c.queue)));
    const std::string title = std::string("velmora-scale-") + c.pageSize + "-" + std::to_string(getpid());
    const std::u16string wtitle(title.begin(), title.end());
    ASSERT_TRUE(AsBool(mgr->Msg(MSG_PrnStartDoc, MpPtr(wtitle.c_str()))));
    DEVICE dev{};
    IDraw* d = nullptr;
    MSGS_PrnStartPage sp{&dev, &d};
    mgr->Msg(MSG_PrnStartPage, MpPtr(&sp));
    ASSERT_NE(d, nullptr);
    // Rounds to the nearest pixel at 25.4 mm an inch. At 300 dpi, for example, 20 mm is 236 and
    // 120 mm is 1417, so the block covers 236..1416: 1181 pixels, or 99.99 mm. The - 1 below is
    // there because the edges are inclusive.
    const auto mm = [&](double v, int32_t dpi) { return static_cast<int32_t>(std::lround(v * dpi / 25.4)); };
    d->SetFillColor(0xFFFFFFFF);
    d->FillRect(0, 0, dev.rect.right, dev.rect.bottom);
    d->SetFillColor(0xFF000000);
    d->FillRect(mm(20, dev.dpiX), mm(20, dev.dpiY), mm(120, dev.dpiX) - 1, mm(70, dev.dpiY) - 1);
    mgr->Msg(MSG_PrnEndPage, 0);
    mgr->Msg(MSG_PrnEndDoc, 0);

    const std::string pdf = WaitForPdf(c.queue, title);
    ASSERT_FALSE(pdf.empty()) << "no PDF for " << title << " within 60 s";
    std::string info;
    ASSERT_EQ(RunProgram({"/usr/bin/pdfinfo", pdf}, &info), 0) << info;
    EXPECT_NE(info.find(c.pdfSize), std::string::npos) << info;
    // At 254 dpi a millimetre is ten pixels.
    const std::string prefix = "/tmp/velscale_" + std::to_string(getpid());
    ASSERT_EQ(RunProgram({"/usr/bin/pdftoppm", "-r", "254", "-gray", "-png", pdf, prefix}), 0);
    const std::string png = prefix + "-1.png";
    MRef<IImage> img(LoadImgFile(std::u16string(png.begin(), png.end()).c_str()));
    ASSERT_TRUE(img) << png;
    const IMGRASTER* r = img->ImgGetRaster();
    // The page was rendered in grey, so the lowest byte alone tells how dark a pixel is.
    const auto dark = [&](int32_t x, int32_t y) {
      return (r->pixels[x + size_t(r->height - 1 - y) * r->width] & 0xFF) < 128;
    };
    // The black run across the middle row of the block, and down its middle column.
    int32_t left = -1, right = -1, top = -1, bottom = -1;
    // At ten pixels a millimetre the block spans 200..1200 across and 200..700 down, so row 450
    // and column 700 run through its middle. The first dark pixel fixes one end and the last the
    // other. With no dark pixel both stay -1 and the size comes out as 1, which fails below.
    for (int32_t x = 0; x < r->width; ++x)
      if (dark(x, 450)) right = x, left = left < 0 ? x : left;
    for (int32_t y = 0; y < r->height; ++y)
      if (dark(700, y)) bottom = y, top = top < 0 ? y : top;
    // Six pixels allow 0.6 mm for rounding and for the softened edges of the rendering.
    EXPECT_NEAR(right - left + 1, 1000, 6) << "the block's width in tenths of a millimetre";
    EXPECT_NEAR(bottom - top + 1, 500, 6) << "its height";
    EXPECT_NEAR(left, 200, 6);
    EXPECT_NEAR(top, 200, 6);
    unlink(png.c_str());
    unlink(pdf.c_str());
    RunProgram({"/usr/sbin/lpadmin", "-x", c.queue});
  }
}

// Without a printer the same path writes a PDF file; an aborted job leaves nothing.
TEST(PrintToFile, PagesAndAbort) {
  ASSERT_EQ(::access("/usr/bin/pdfinfo", X_OK), 0)
      << "pdfinfo is missing: scripts/deps.sh installs poppler-utils";
  MRef<IMObject> mgr(MakePrintMgrM());
  auto* pm = dynamic_cast<CPrintMgrM*>(mgr.get());
  // An empty name selects no printer, so the job needs an output file to go to.
  pm->SelectPrinter(u"");
  EXPECT_FALSE(AsBool(mgr->Msg(MSG_PrnStartDoc, 0))) << "no printer and no file";
  std::string path = "/tmp/velprint_" + std::to_string(getpid()) + ".pdf";
  ASSERT_TRUE(PrnSetOutputFile(mgr.get(), std::u16string(path.begin(), path.end()).c_str()));
  // An empty text prints one blank page.
  MRef<IStr> empty(MakeStr(u""));
  // Runs a whole job by itself: there is no start or end message around it, and the file is
  // complete when it returns.
  mgr->Msg(MSG_PrnPrintText, MpPtr(empty.get()));
  std::string info;
  ASSERT_EQ(RunProgram({"/usr/bin/pdfinfo", path}, &info), 0) << info;
  EXPECT_EQ(Pages(info), 1) << info;
  // A4 in points, the paper used when none is set: 210 mm / 25.4 x 72 = 595.276 and 297 mm gives
  // 841.89.
  EXPECT_NE(info.find("595.276 x 841.89"), std::string::npos) << info;
  unlink(path.c_str());

  // The output file chosen earlier still holds for a second job, so this one starts without
  // setting it again.
  ASSERT_TRUE(AsBool(mgr->Msg(MSG_PrnStartDoc, 0)));
  EXPECT_EQ(AsInt(mgr->Msg(MSG_PrnPump, 0)), 1);
  mgr->Msg(MSG_PrnAbort, 0);
  EXPECT_EQ(AsInt(mgr->Msg(MSG_PrnPump, 0)), 0);
  // A caller may still finish its page and document after an abort. These messages must not bring
  // the file back, neither under its name nor as the ".part" file.
  mgr->Msg(MSG_PrnEndPage, 0);
  mgr->Msg(MSG_PrnEndDoc, 0);
  EXPECT_NE(::access(path.c_str(), F_OK), 0) << "an aborted job leaves no file";
  EXPECT_NE(::access((path + ".part").c_str(), F_OK), 0);
}

}  // namespace

namespace {

// Sizes are points x dpi / 72, rounded to the nearest pixel, less one for the inclusive edge:
// 595.276 x 300 / 72 = 2480.3 gives right = 2479, and 841.89 gives 3507.9, so bottom = 3507.
// Landscape swaps the sides. In the last case 600 dpi would need 9921 x 7016 pixels, so it is
// halved to 4961 x 3508.
TEST(PrintGeometry, PageRectAndHalvedResolution) {
  struct Case {
    double wPt, hPt;
    int32_t dpi;
    bool landscape;
    RECT rc;
    int32_t dpiOut;
  } cases[] = {
      {595.276, 841.89, 300, false, {0, 0, 2479, 3507}, 300},
      {595.276, 841.89, 300, true, {0, 0, 3507, 2479}, 300},
      {864, 1080, 600, false, {0, 0, 3599, 4499}, 300},  // 7200 x 9000 pixels: halved
      {841.89, 1190.55, 600, true, {0, 0, 4960, 3507}, 300},
  };
  for (const Case& c : cases) {
    RECT rc;
    int32_t dx, dy;
    ASSERT_TRUE(CPrintMgrM::PageGeometry({c.wPt, c.hPt, c.dpi, c.dpi}, c.landscape, &rc, &dx, &dy));
    EXPECT_EQ(rc.right, c.rc.right) << c.wPt;
    EXPECT_EQ(rc.bottom, c.rc.bottom) << c.wPt;
    EXPECT_EQ(dx, c.dpiOut);
    EXPECT_EQ(dy, c.dpiOut);
  }
  RECT rc;
  int32_t dx, dy;
  // Here a side would be about 6.7 x 10^10 pixels, far past int32_t, and halving can't rescue it.
  // The next call has a page without width.
  EXPECT_FALSE(CPrintMgrM::PageGeometry({1e9, 1e9, 4800, 4800}, false, &rc, &dx, &dy));
  EXPECT_FALSE(CPrintMgrM::PageGeometry({0, 100, 300, 300}, false, &rc, &dx, &dy));
}

// A halved page image still fills the whole page of the PDF.
TEST(PrintToFile, HalvedPageFillsThePage) {
  MRef<IMObject> mgr(MakePrintMgrM());
  auto* pm = dynamic_cast<CPrintMgrM*>(mgr.get());
  pm->SelectPrinter(u"");
  // Set before the document starts, as the page is measured from it: 12 x 15 inches at 600 dpi.
  pm->FilePaper() = {864, 1080, 600, 600};
  std::string path = "/tmp/velprint_half_" + std::to_string(getpid()) + ".pdf";
  PrnSetOutputFile(mgr.get(), std::u16string(path.begin(), path.end()).c_str());
  ASSERT_TRUE(AsBool(mgr->Msg(MSG_PrnStartDoc, 0)));
  DEVICE dev;
  IDraw* d = nullptr;
  MSGS_PrnStartPage sp{&dev, &d};
  mgr->Msg(MSG_PrnStartPage, MpPtr(&sp));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(dev.rect.right, 3599);
  EXPECT_EQ(dev.dpiX, 300);
  d->SetFillColor(0xFFFFFFFF);
  d->FillRect(0, 0, 3599, 4499);
  d->SetFillColor(0xFF000000);
  d->FillRect(1800, 2250, 3599, 4499);  // the bottom-right quarter black
  mgr->Msg(MSG_PrnEndPage, 0);
  mgr->Msg(MSG_PrnEndDoc, 0);
  std::string info;
  ASSERT_EQ(RunProgram({"/usr/bin/pdfinfo", path}, &info), 0) << info;
  EXPECT_NE(info.find("864 x 1080 pts"), std::string::npos) << info;
  std::string prefix = "/tmp/velprint_half_" + std::to_string(getpid());
  // At 10 dpi the 12 x 15 inch page becomes 120 x 150 pixels, so the middle of the page is at (60,
  // 75).
  ASSERT_EQ(RunProgram({"/usr/bin/pdftoppm", "-r", "10", "-png", path, prefix}), 0);
  std::string png = prefix + "-1.png";
  MRef<IImage> img(LoadImgFile(std::u16string(png.begin(), png.end()).c_str()));
  ASSERT_TRUE(img);
  IMGRASTER* r = img->ImgGetRaster();
  EXPECT_EQ(r->width, 120);
  EXPECT_EQ(r->height, 150);
  auto at = [&](int32_t x, int32_t y) {
    return r->pixels[x + size_t(r->height - 1 - y) * r->width] & 0xFFFFFFu;
  };
  // One point in the white part, one inside the black quarter and the very last pixel. If the
  // halved image were placed at 600 dpi it would cover only 6 x 7.5 inches, and the black quarter
  // couldn't reach the page's far corner.
  EXPECT_TRUE(Near(at(30, 30), 0xFFFFFFu, 2)) << std::hex << at(30, 30);
  EXPECT_TRUE(Near(at(90, 110), 0u, 2)) << "the black quarter reaches the page's corner";
  EXPECT_TRUE(Near(at(119, 149), 0u, 2));
  unlink(png.c_str());
  unlink(path.c_str());
}

}  // namespace

}  // namespace print_test
