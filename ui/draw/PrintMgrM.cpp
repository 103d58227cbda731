/*
 * Carries a print job from messages to paper: each request arrives at CPrintMgrM::Msg, and a job
 * runs through start of document, start and end of each page, then end of document. All pages of a
 * job are drawn into one reused page image, whose pixels go to the PrintJob at each page end. An
 * empty m_selected stands for the PDF file, otherwise it names a CUPS queue. A cancel only raises
 * m_abort, which the page and document ends look at. Plain text is printed by the same steps,
 * called from here.
 */
#include <cups/cups.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "draw/EventPumpImpl.h"
#include "draw/PrintMgrMImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/MsgQueue.h"
#include "tarnc/PaletteMgr.h"
#include "tarnc/Str.h"
#include "tarnc/Svc.h"
#include "tarnc/Utf.h"
#include "tarnw/Dialog.h"

namespace {

// Pages wider than this are rendered at half resolution, to bound the page image.
constexpr int32_t kMaxPageWidth = 7000;

// Three bytes a unit is enough room: one unit makes at most three bytes, and a surrogate pair
// makes four out of its six. The conversion moves dst, so the distance it went is the final
// length.
std::string Utf8(const std::u16string& s) {
  std::string out(s.size() * 3, '\0');
  const char16_t* src = s.data();
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  Utf16ToUtf8(&src, s.data() + s.size(), &dst, reinterpret_cast<uint8_t*>(out.data()) + out.size());
  out.resize(static_cast<size_t>(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

// One unit a byte is enough, since no UTF-8 sequence makes more units than it has bytes (four
// bytes make two). Null gives an empty string, because cupsGetOption returns null for an option
// the printer lacks.
std::u16string Utf16(const char* s) {
  if (!s) return {};
  size_t n = std::strlen(s);
  std::u16string out(n, u'\0');
  auto* src = reinterpret_cast<const uint8_t*>(s);
  char16_t* dst = out.data();
  dst = Utf8ToUtf16LenientTo(src, src + n, dst, out.data() + out.size());
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

// The length of the line at the cursor, the cursor moved past its end.
uint32_t NextLine(const char16_t** cursor) {
  if (auto* svc = GPObj<IServices>(hServices)) return svc->SvcNextLine(cursor);
  const char16_t* p = *cursor;
  uint32_t n = 0;
  while (p[n] && p[n] != u'\r' && p[n] != u'\n') ++n;
  const char16_t* e = p + n;
  // CR LF, a lone CR and a lone LF each end one line: "ab\r\ncd" returns 2 and leaves the cursor
  // on "c". At the terminating zero the cursor stays put, so a caller's loop must test for it.
  if (*e == u'\r') ++e;
  if (*e == u'\n') ++e;
  *cursor = e;
  return n;
}

}  // namespace

// A job still running is cancelled, not finished. ForgetDialog has to run while the settings
// exist, since bound buttons hold pointers to them. The global slot is cleared only if it still
// holds this manager.
CPrintMgrM::~CPrintMgrM() {
  if (m_job) m_job->Cancel();
  EndJob();
  ForgetDialog();
  if (pgp[hPrintMgrM] == this) pgp[hPrintMgrM] = nullptr;
}

IMObject* MakePrintMgrM() {
  auto* mgr = new (std::nothrow) CPrintMgrM;
  if (!mgr) return nullptr;
  pgp[hPrintMgrM] = mgr;
  mgr->Msg(MSG_PrnSelectDefault, 0);
  return mgr;
}

bool PrnSetOutputFile(IMObject* printMgr, const char16_t* path) {
  auto* mgr = dynamic_cast<CPrintMgrM*>(printMgr);
  if (!mgr) return false;
  mgr->SetOutputFile(path);
  return true;
}

// True in just the case where OnStartDoc would refuse for want of a target: neither a printer nor
// a file path.
bool PrnNeedsOutputFile(IMObject* printMgr) {
  auto* mgr = dynamic_cast<CPrintMgrM*>(printMgr);
  return mgr && mgr->Selected().empty() && mgr->OutputFile().empty();
}

void* CPrintMgrM::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_PrnReset:
      ForgetDialog();
      return RtnInt(1);
    case MSG_PrnBindDialog:
      return OnBindDialog(MPARMPTR(IMObject*));
    case MSG_PrnStartDoc:
      return OnStartDoc(MPARMPTR(const char16_t*));
    case MSG_PrnStartPage:
      return OnStartPage(MPARMPTR(const MSGS_PrnStartPage*));
    case MSG_PrnEndPage:
      return OnEndPage();
    case MSG_PrnEndDoc:
      return OnEndDoc();
    // Only marks the job. Pages ended from now on are left out, and OnEndDoc cancels instead of
    // finishing, so the end of document must still be sent.
    case MSG_PrnAbort:
      m_abort = 1;
      return nullptr;
    case MSG_PrnPump:
      return OnPump();
    case MSG_PrnPrintText:
      return OnPrintText(MPARMPTR(IStr*));
    case MSG_PrnApplyColorOptions:
      return OnApplyColorOptions(MPARMBOOL);
    case MSG_PrnSelectDefault:
      return OnSelectDefault();
    case MSG_PrnPrintTextJob:
      return OnPrintTextJob(MPARMPTR(const MSGS_PrnPrintTextJob*));
    case MSG_PrnGetPageRect:
      return &m_pageRect;
    case MSG_PrnGetPrintBackground:
      return RtnInt(m_background);
    case MSG_PrnGetPrintGrid:
      return RtnInt(m_grid);
    case MSG_TreeSelected:
      return OnPrinterChosen(MPARMPTR(const MSGS_ItemChoice*));
    case MSG_EditCommit:
      return OnCopiesCommit(MPARMPTR(const MSGS_EditText*));
    case MSG_BtnNotify:
      return OnDialogButton(MPARMPTR(const MSGS_BtnNotify*));
  }
  return IM_RTN_IGNORED;
}

void CPrintMgrM::RefreshPrinters() {
  m_printers.clear();
  cups_dest_t* dests = nullptr;
  int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  // A destination with an instance is a saved set of options for a queue of the same name; listing
  // it would show that name twice.
  for (int i = 0; i < n; ++i)
    if (!dests[i].instance) m_printers.push_back(Utf16(dests[i].name));
  cupsFreeDests(n, dests);
}

// The texts are cleared first, so a printer that cannot be found leaves blanks and not the details
// of the one before.
void CPrintMgrM::ReadDetails() {
  m_comment.clear();
  m_type.clear();
  m_port.clear();
  m_status.clear();
  if (m_selected.empty()) return;
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, Utf8(m_selected).c_str(), nullptr);
  if (!dest) return;
  m_comment = Utf16(cupsGetOption("printer-info", dest->num_options, dest->options));
  m_type = Utf16(cupsGetOption("printer-make-and-model", dest->num_options, dest->options));
  m_port = Utf16(cupsGetOption("device-uri", dest->num_options, dest->options));
  const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
  // State 3 is idle in IPP. A printer that reports no state counts as ready. The option strings
  // belong to dest, so this is worked out before it is freed.
  const bool idle = !state || std::strcmp(state, "3") == 0;
  cupsFreeDests(1, dest);
  // "Default " marks the default printer only, not any printer with an attribute set.
  if (!m_default.empty() && m_selected == m_default) m_status = u"Default ";
  m_status += idle ? u"Ready " : u"Busy ";
}

void CPrintMgrM::SelectPrinter(const std::u16string& name) {
  m_selected = name;
  RefreshPrinters();
  ReadDetails();
}

void* CPrintMgrM::OnSelectDefault() {
  m_default.clear();
  if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr)) {
    m_default = Utf16(dest->name);
    cupsFreeDests(1, dest);
  }
  // A printer already chosen is kept; the default only fills an empty selection.
  if (m_selected.empty()) m_selected = m_default;
  return nullptr;
}

// Answers 1 when the job has started, else 0. Once the page image is asked for, every failure goes
// through EndJob, so no half-built page stays behind.
void* CPrintMgrM::OnStartDoc(const char16_t* name) {
  if (m_job) return RtnInt(0);  // one job at a time
  const bool toFile = m_selected.empty();
  if (toFile && m_outputFile.empty()) return RtnInt(0);
  PrintPaper paper = toFile ? m_filePaper : PrintJob::PaperOf(Utf8(m_selected));
  RECT rc;
  int32_t dpiX, dpiY;
  if (!PageGeometry(paper, m_orientation == 1, &rc, &dpiX, &dpiY)) return RtnInt(0);
  // PageGeometry turned its own copy of the paper; the job needs the turned size too. Swapping
  // before that call would turn the page twice.
  if (m_orientation == 1) std::swap(paper.widthPt, paper.heightPt);
  m_pageRect = rc;
  m_page = {};
  m_page.rect = rc;
  m_page.dpiX = dpiX;
  m_page.dpiY = dpiY;
  m_page.kind = DEVICE_PRINTER;
  const std::u16string doc = name ? std::u16string(name) : std::u16string(u"ZOLV Text Output");
  m_abort = 0;
  m_pageImage = MakeBkImage(&m_page);
  if (!m_pageImage || !m_pageImage->ImgGetRaster()->pixels) {
    EndJob();
    return RtnInt(0);
  }
  m_pageDraw = MakeDraw(m_pageImage);
  if (!m_pageDraw) {
    EndJob();
    return RtnInt(0);
  }
  m_pageImage->ImgSetDraw(m_pageDraw);
  std::string why;
  // The job is made last, so that a page image that cannot be had leaves no job on the printer.
  m_job = toFile
              ? PrintJob::ToFile(Utf8(m_outputFile), paper, &why)
              : PrintJob::ToPrinter(Utf8(m_selected), Utf8(doc), paper, m_copies, m_orientation == 1, &why);
  if (!m_job) {
    EndJob();
    return RtnInt(0);
  }
  return RtnInt(1);
}

// The rectangle's right and bottom are inclusive: A4 at 300 dpi is 2480 by 3508 pixels, giving {0,
// 0, 2479, 3507}. Sizes that are not positive, or above 28000 pixels a side, are refused.
bool CPrintMgrM::PageGeometry(PrintPaper paper, bool landscape, RECT* rc, int32_t* dpiX, int32_t* dpiY) {
  if (landscape) std::swap(paper.widthPt, paper.heightPt);
  // Written as !(x > 0) so that a NaN size is refused as well.
  if (!(paper.widthPt > 0) || !(paper.heightPt > 0) || paper.dpiX <= 0 || paper.dpiY <= 0) return false;
  const double w = std::round(paper.widthPt / 72.0 * paper.dpiX),
               h = std::round(paper.heightPt / 72.0 * paper.dpiY);
  if (w < 1 || h < 1 || w > 4 * kMaxPageWidth || h > 4 * kMaxPageWidth) return false;
  *rc = {0, 0, static_cast<int32_t>(w) - 1, static_cast<int32_t>(h) - 1};
  *dpiX = paper.dpiX;
  *dpiY = paper.dpiY;
  // A4 landscape at 600 dpi has right = 7015, above the limit, so it becomes 3507 at 300 dpi.
  // Resolution is halved along with the rectangle, which keeps the physical size.
  if (rc->right - rc->left > kMaxPageWidth) {
    *rc = {rc->left / 2, rc->top / 2, rc->right / 2, rc->bottom / 2};
    *dpiX /= 2;
    *dpiY /= 2;
  }
  return true;
}

// Every page gets the same image and context, and nothing is wiped here: the caller must paint the
// background or the previous page shows through. Without a job the outputs are left untouched.
void* CPrintMgrM::OnStartPage(const MSGS_PrnStartPage* r) {
  if (!m_job || !r) return nullptr;
  if (r->device) *r->device = m_page;
  if (r->draw) *r->draw = m_pageDraw;
  return nullptr;
}

void* CPrintMgrM::OnEndPage() {
  if (!m_job || !m_pageImage) return nullptr;
  if (!m_abort) m_job->AddPage(*m_pageImage->ImgGetRaster());
  // Pumped after the page has been handed over, so a cancel can arrive before the next one.
  // Handlers run in here, so nothing of the page is used afterwards.
  OnPump();
  return nullptr;
}

void* CPrintMgrM::OnEndDoc() {
  if (!m_job) return nullptr;
  if (m_abort)
    m_job->Cancel();
  else
    m_job->Finish();
  m_job.reset();
  EndJob();
  return nullptr;
}

// Also cleans up a start that failed halfway, hence the null tests. The image lets go of the
// context before that is released, so it never holds a dead pointer.
void CPrintMgrM::EndJob() {
  if (m_pageImage) m_pageImage->ImgSetDraw(nullptr);
  if (m_pageDraw) m_pageDraw->Release();
  if (m_pageImage) m_pageImage->Release();
  m_pageDraw = nullptr;
  m_pageImage = nullptr;
}

namespace draw {
namespace {
std::atomic<EventPump> g_pump{nullptr};
}  // namespace

void SetEventPump(EventPump pump) noexcept { g_pump.store(pump); }

void PumpEvents() {
  // A pump that was set replaces the message queue's dispatch; setting null brings the queue back.
  if (EventPump pump = g_pump.load()) {
    pump();
    return;
  }
  if (IMObject* q = pgp[hMsgQueue]) q->Msg(MSG_MQDispatch, 0);
}
}  // namespace draw

void* CPrintMgrM::OnPump() {
  // Input and posted work run while a job renders, so the window stays alive
  // and a cancel (MSG_PrnAbort) reaches us.
  draw::PumpEvents();
  // Read after pumping, so a cancel that came in just now already answers false.
  return RtnBool(m_abort == 0);
}

// On stores the palette's answers to the two settings, and off sends them back. Calls must come in
// pairs: a second on would overwrite the stored values.
void* CPrintMgrM::OnApplyColorOptions(bool on) {
  IMObject* pal = pgp[hPaletteMgr];
  if (!pal) return nullptr;
  if (on) {
    m_savedAllBlack = AsBool(pal->Msg(MSG_PalSetAllBlack, MpBool(m_allBlack != 0)));
    m_savedWhiteBlack = AsBool(pal->Msg(MSG_PalSetWhiteBlack, MpBool(m_whiteBlack != 0)));
  } else {
    pal->Msg(MSG_PalSetAllBlack, MpBool(m_savedAllBlack));
    pal->Msg(MSG_PalSetWhiteBlack, MpBool(m_savedWhiteBlack));
  }
  return nullptr;
}

void* CPrintMgrM::OnPrintTextJob(const MSGS_PrnPrintTextJob* r) {
  if (!r) return nullptr;
  // Kept apart from the name, so that only a null face falls back to Courier New.
  m_hasTextFace = r->face != nullptr;
  m_textFace = r->face ? r->face : u"";
  m_linesPerPage = r->linesPerPage;
  Msg(MSG_PrnReset, 0);
  m_orientation = 0;
  OnSelectDefault();
  return OnPrintText(r->text);
}

void* CPrintMgrM::OnPrintText(IStr* text) {
  if (!text) return nullptr;
  if (!AsBool(Msg(MSG_PrnStartDoc, 0))) {
    // Nothing printed must not look like a print: the user is told, as a
    // failed save tells.
    MakeDlgAlert(u"Print Failed",
                 m_selected.empty()
                     ? u"No printer is set up. Add a printer to the printing system (CUPS) and "
                       u"print again."
                     : u"The printer refused the job. Check the printer and print again.",
                 nullptr);
    return nullptr;
  }
  const int32_t n = m_linesPerPage > 0 ? m_linesPerPage : 56;
  const std::u16string face = m_hasTextFace ? m_textFace : std::u16string(u"Courier New");
  // A private copy, because the pump between pages can run code that changes the text while the
  // cursor still points into it.
  std::u16string buf(text->StrPtr() ? text->StrPtr() : u"", text->StrLen());
  const char16_t* cursor = buf.c_str();
  const char16_t* end = buf.c_str() + buf.size();
  do {
    DEVICE dev;
    IDraw* d = nullptr;
    MSGS_PrnStartPage sp{&dev, &d};
    OnStartPage(&sp);
    if (!d) break;
    const RECT& pr = dev.rect;
    d->SetFillColor(0xFFFFFFFF);
    d->FillRect(pr.left, pr.top, pr.right, pr.bottom);
    d->SetTextColor(0xFF000000);
    // Margins are a tenth of an inch. On A4 at 300 dpi with 56 lines, m is 30, pitch is (3507 -
    // 60) / 56 = 61 and the font height 54; step is the measured text height plus 6.
    const int32_t m = static_cast<int32_t>(dev.dpiY * 0.1);
    const int32_t pitch = (pr.bottom - 2 * m - pr.top) / n;
    MSGS_DrawSetFont f{face.c_str(), static_cast<int32_t>(pitch * 0.9), 0, 0, 0};
    d->Msg(MSG_DrawSetFont, MpPtr(&f));
    const int32_t step = AsInt(d->Msg(MSG_DrawGetTextHeight, 0)) + static_cast<int32_t>(pitch * 0.1);
    const int32_t x = pr.left + m;
    int32_t y = pr.top + m + step;
    // Stops at a zero inside the text too. Empty lines draw nothing but still move y down.
    while (cursor < end && *cursor && y <= pr.bottom - m) {
      const char16_t* line = cursor;
      uint32_t len = NextLine(&cursor);
      if (len) {
        std::u16string one(line, len);  // the line with its end cut off
        MSGS_DrawText t{x, y, one.c_str()};
        d->Msg(MSG_DrawText, MpPtr(&t));
      }
      y += step;
    }
    OnEndPage();
  } while (cursor < end && *cursor && !m_abort);
  OnEndDoc();
  return nullptr;
}
