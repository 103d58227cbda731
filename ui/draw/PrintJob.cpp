/*
 * Turns page rasters into a PDF with cairo and streams it to a CUPS queue or into a file. The base
 * job owns the PDF surface; cairo hands the bytes to Write, which passes them to the Put of the
 * derived job. ToPrinter or ToFile starts a job, AddPage adds pages, and Finish or Cancel ends it;
 * a started job destroyed before that is cancelled. A failed page or write is remembered and makes
 * Finish fail. PaperOf stands apart and asks CUPS for a queue's page size and resolution.
 */
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "draw/PrintJobImpl.h"

namespace {

// Draws a page image over the whole PDF page. A page image rendered at half
// resolution (pages wider than 7000 pixels) is scaled up here by 2: the PDF
// holds its pixels and the page's size, and whatever rasterises the PDF
// fills the full page from them, pixel blocks kept sharp.
bool DrawPage(cairo_surface_t* pdf, const PrintPaper& paper, const IMGRASTER& page) {
  if (!page.pixels || page.width <= 0 || page.height <= 0) return false;
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width, page.height);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(img);
    return false;
  }
  cairo_surface_flush(img);
  auto* dst = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  // The step between rows comes from rowBytes, so rows may be longer than the page is wide.
  const int32_t rowPx = page.rowBytes / 4;
  // Paper has no alpha: the colour bytes are printed as they are. Rows go top first.
  for (int32_t y = 0; y < page.height; ++y) {
    const uint32_t* src = page.pixels + size_t(page.height - 1 - y) * size_t(rowPx);
    auto* d = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(stride));
    for (int32_t x = 0; x < page.width; ++x) d[x] = src[x] | 0xFF000000u;
  }
  cairo_surface_mark_dirty(img);
  cairo_t* cr = cairo_create(pdf);
  // From here one unit is one image pixel, so the image covers the paper at either resolution: on
  // 612 points, 5100 pixels give a scale of 0.12 and 2550 pixels give 0.24.
  cairo_scale(cr, paper.widthPt / page.width, paper.heightPt / page.height);
  cairo_set_source_surface(cr, img, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_show_page(cr);
  // The context keeps its first error, so this one check covers the drawing calls above.
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(img);
  return ok;
}

class CairoJob : public PrintJob {
 public:
  bool AddPage(const IMGRASTER& page) override {
    if (!m_pdf || m_failed) return false;
    if (!DrawPage(m_pdf, m_paper, page)) m_failed = true;
    return !m_failed;
  }

 protected:
  bool Open(const PrintPaper& paper) {
    m_paper = paper;
    // Cairo returns an error surface rather than null, so m_pdf needs destroying even when Open
    // fails. Write may be called from here on, so the derived job must be ready for Put before it
    // calls Open.
    m_pdf = cairo_pdf_surface_create_for_stream(&CairoJob::Write, this, paper.widthPt, paper.heightPt);
    return cairo_surface_status(m_pdf) == CAIRO_STATUS_SUCCESS;
  }
  // Ends the PDF; false when any write failed.
  bool ClosePdf() {
    if (!m_pdf) return false;
    // Finishing writes out the rest of the PDF, so an error in the last bytes shows only in the
    // status read after it.
    cairo_surface_finish(m_pdf);
    bool ok = cairo_surface_status(m_pdf) == CAIRO_STATUS_SUCCESS && !m_failed;
    cairo_surface_destroy(m_pdf);
    m_pdf = nullptr;
    return ok;
  }
  // Destroying an unfinished surface still calls Write, and Put belongs to the derived class. That
  // is why the derived destructors cancel, while their part of the object still exists.
  void DropPdf() {
    if (!m_pdf) return;
    m_cancelled = true;  // no more bytes go out
    cairo_surface_destroy(m_pdf);
    m_pdf = nullptr;
  }
  virtual bool Put(const unsigned char* data, unsigned int n) = 0;

  bool m_cancelled = false;
  bool m_failed = false;

 private:
  static cairo_status_t Write(void* self, const unsigned char* data, unsigned int n) {
    auto* job = static_cast<CairoJob*>(self);
    if (job->m_cancelled || !job->Put(data, n)) {
      job->m_failed = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  cairo_surface_t* m_pdf = nullptr;
  PrintPaper m_paper;
};

// The order on the connection is: create the job, start the document, stream the PDF, finish the
// document. m_sending and m_done record how far this got, so that Cancel undoes only what was
// begun.
class CupsJob final : public CairoJob {
 public:
  ~CupsJob() override {
    if (m_dest && !m_done) Cancel();
    if (m_info) cupsFreeDestInfo(m_info);
    if (m_dest) cupsFreeDests(1, m_dest);
  }
  bool Start(const std::string& printer, const std::string& title, const PrintPaper& paper, int32_t copies,
             bool landscape, std::string* why) {
    m_dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!m_dest) return Fail(why, "the printer " + printer + " is not known to the printing system");
    m_info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, m_dest);
    if (!m_info) return Fail(why, "the printing system does not answer for " + printer);
    cups_option_t* opts = nullptr;
    int n = 0;
    char copiesText[16];
    std::snprintf(copiesText, sizeof copiesText, "%d", copies < 1 ? 1 : copies);
    n = cupsAddOption("copies", copiesText, n, &opts);
    // These are the IPP values: 3 is portrait, 4 is landscape.
    n = cupsAddOption("orientation-requested", landscape ? "4" : "3", n, &opts);
    ipp_status_t st = cupsCreateDestJob(CUPS_HTTP_DEFAULT, m_dest, m_info, &m_jobId, title.c_str(), n, opts);
    // The success codes run up to OK_CONFLICTING, so a job whose options were ignored or
    // substituted still counts as accepted.
    if (st > IPP_STATUS_OK_CONFLICTING || m_jobId <= 0) {
      cupsFreeOptions(n, opts);
      return Fail(why, std::string("the job was refused: ") + cupsLastErrorString());
    }
    http_status_t hs = cupsStartDestDocument(CUPS_HTTP_DEFAULT, m_dest, m_info, m_jobId, title.c_str(),
                                             CUPS_FORMAT_PDF, 0, nullptr, 1);
    cupsFreeOptions(n, opts);
    if (hs != HTTP_STATUS_CONTINUE) {
      // The job already exists in the queue, but without a document, so it has to be cancelled
      // there.
      Cancel();
      return Fail(why, std::string("the document was refused: ") + cupsLastErrorString());
    }
    // Set before Open, since PDF bytes may go out during it and a failed Open must still end the
    // request.
    m_sending = true;
    if (!Open(paper)) {
      Cancel();
      return Fail(why, "no PDF surface");
    }
    return true;
  }
  bool Finish() override {
    bool ok = ClosePdf();
    if (!ok) {
      Cancel();
      return false;
    }
    m_sending = false;
    ipp_status_t st = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, m_dest, m_info);
    // Set even when the status is bad, so the destructor does not cancel afterwards.
    m_done = true;
    return st <= IPP_STATUS_OK_CONFLICTING;
  }
  void Cancel() override {
    DropPdf();
    if (m_sending) {
      // The request must be finished before the job can be cancelled on the same connection.
      cupsFinishDestDocument(CUPS_HTTP_DEFAULT, m_dest, m_info);
      m_sending = false;
    }
    if (m_jobId > 0 && !m_done) cupsCancelDestJob(CUPS_HTTP_DEFAULT, m_dest, m_jobId);
    m_done = true;
  }

 private:
  bool Put(const unsigned char* data, unsigned int n) override {
    return cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(data), n) ==
           HTTP_STATUS_CONTINUE;
  }
  static bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
  }

  cups_dest_t* m_dest = nullptr;
  cups_dinfo_t* m_info = nullptr;
  int m_jobId = 0;
  bool m_sending = false;
  bool m_done = false;
};

// Writes beside the target and renames once the whole PDF is written, so a failed or cancelled job
// leaves an earlier file of that name as it was.
class FileJob final : public CairoJob {
 public:
  ~FileJob() override {
    if (m_file) Cancel();
  }
  bool Start(const std::string& path, const PrintPaper& paper, std::string* why) {
    m_path = path;
    m_temp = path + ".part";
    m_file = std::fopen(m_temp.c_str(), "wb");
    if (!m_file) {
      if (why) *why = "cannot write " + m_temp;
      return false;
    }
    return Open(paper);
  }
  bool Finish() override {
    bool ok = ClosePdf();
    // fflush hands the buffered bytes to the system before fsync forces them to disk. ok stands
    // last here and below, so the flush and the close are tried even after a failed PDF.
    ok = std::fflush(m_file) == 0 && ::fsync(fileno(m_file)) == 0 && ok;
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    if (ok && std::rename(m_temp.c_str(), m_path.c_str()) == 0) return true;
    std::remove(m_temp.c_str());
    return false;
  }
  void Cancel() override {
    DropPdf();
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    // After a successful Finish the temporary name is gone, so a late Cancel leaves the finished
    // file alone.
    std::remove(m_temp.c_str());
  }

 private:
  bool Put(const unsigned char* data, unsigned int n) override {
    return std::fwrite(data, 1, n, m_file) == n;
  }

  std::string m_path, m_temp;
  FILE* m_file = nullptr;
};

}  // namespace

std::unique_ptr<PrintJob> PrintJob::ToPrinter(const std::string& printer, const std::string& title,
                                              const PrintPaper& paper, int32_t copies, bool landscape,
                                              std::string* why) {
  auto job = std::make_unique<CupsJob>();
  // Returning null destroys the job, and its destructor frees what Start had obtained and cancels
  // a job already created.
  if (!job->Start(printer, title, paper, copies, landscape, why)) return nullptr;
  return job;
}

std::unique_ptr<PrintJob> PrintJob::ToFile(const std::string& path, const PrintPaper& paper,
                                           std::string* why) {
  auto job = std::make_unique<FileJob>();
  if (!job->Start(path, paper, why)) return nullptr;
  return job;
}

namespace {

// The queue's own default media, in hundredths of millimetres: its
// "media-col" default (what the queue's page size is set to), else its
// "media" default by name. cupsGetDestMediaDefault alone may answer a size
// of its own choosing (Letter) for a queue set to A4, which prints every
// page out of scale.
bool QueueMedia(cups_dest_t* dest, cups_dinfo_t* info, int* width, int* length) {
  if (ipp_attribute_t* col = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-col")) {
    if (ipp_t* media = ippGetCollection(col, 0)) {
      // The size is a collection nested in the media collection. Both dimensions must be present
      // and positive, otherwise the next source is tried.
      if (ipp_attribute_t* size = ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION)) {
        ipp_t* dims = ippGetCollection(size, 0);
        ipp_attribute_t* x = dims ? ippFindAttribute(dims, "x-dimension", IPP_TAG_INTEGER) : nullptr;
        ipp_attribute_t* y = dims ? ippFindAttribute(dims, "y-dimension", IPP_TAG_INTEGER) : nullptr;
        if (x && y && ippGetInteger(x, 0) > 0 && ippGetInteger(y, 0) > 0) {
          *width = ippGetInteger(x, 0);
          *length = ippGetInteger(y, 0);
          return true;
        }
      }
    }
  }
  cups_size_t size;
  if (ipp_attribute_t* name = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media")) {
    const char* keyword = ippGetString(name, 0, nullptr);
    if (keyword && *keyword &&
        cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, keyword, CUPS_MEDIA_FLAGS_DEFAULT, &size) &&
        size.width > 0 && size.length > 0) {
      *width = size.width;
      *length = size.length;
      return true;
    }
  }
  if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) && size.width > 0 && size.length > 0) {
    *width = size.width;
    *length = size.length;
    return true;
  }
  return false;
}

}  // namespace

PrintPaper PrintJob::PaperOf(const std::string& printer) {
  // Whatever cannot be learned keeps the default of PrintPaper; size and resolution are filled in
  // independently.
  PrintPaper paper;
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
  if (!dest) return paper;
  if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    int width = 0, length = 0;
    if (QueueMedia(dest, info, &width, &length)) {
      // An inch is 2540 hundredths of a millimetre and 72 points, so a width of 21000 (A4) becomes
      // about 595.28 points.
      paper.widthPt = width * 72.0 / 2540.0;
      paper.heightPt = length * 72.0 / 2540.0;
    }
    if (ipp_attribute_t* res = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
      ipp_res_t units;
      int y = 0;
      int x = ippGetResolution(res, 0, &y, &units);
      // Multiplying first keeps the integer division close: 118 dots per centimetre become 299 per
      // inch.
      if (units == IPP_RES_PER_CM) x = x * 254 / 100, y = y * 254 / 100;
      // Both values are taken or neither, so one out of range leaves both defaults.
      if (x >= 72 && x <= 4800 && y >= 72 && y <= 4800) paper.dpiX = x, paper.dpiY = y;
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  return paper;
}
