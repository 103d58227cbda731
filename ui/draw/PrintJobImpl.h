// One print job: the pages as a PDF made with cairo from the page images,
// streamed into one job of the printing system (CUPS), or into a PDF file
// when there is no printer. PDF rather than PWG raster because every CUPS
// queue takes PDF (its filters make what the printer needs, and the PDF
// queue keeps it as it is), while raster input is only for printers that
// announce it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tarnc/Image.h"

struct PrintPaper {
  double widthPt = 595.276;  // the media, in points
  double heightPt = 841.89;
  int32_t dpiX = 300;
  int32_t dpiY = 300;
};

class PrintJob {
 public:
  virtual ~PrintJob() = default;
  // Adds one page: the image (any size) scaled to the whole page.
  virtual bool AddPage(const IMGRASTER& page) = 0;
  // Finishes the document and hands it over; false when anything failed.
  virtual bool Finish() = 0;
  // Stops the job: a submitted job is cancelled, a file removed.
  virtual void Cancel() = 0;

  // A job on the printer, with copies and orientation as job options; null
  // (with a reason) when the printer cannot be reached.
  static std::unique_ptr<PrintJob> ToPrinter(const std::string& printer, const std::string& title,
                                             const PrintPaper& paper, int32_t copies, bool landscape,
                                             std::string* why);
  // A job into a PDF file.
  static std::unique_ptr<PrintJob> ToFile(const std::string& path, const PrintPaper& paper, std::string* why);
  // The printer's default media and resolution, or the defaults.
  static PrintPaper PaperOf(const std::string& printer);
};
