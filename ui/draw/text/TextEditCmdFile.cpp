// The code editor's document commands that leave the program: saving to a
// file or through the project, and printing through the print manager.
#include <algorithm>
#include <string>

#include "draw/text/TextEditImpl.h"
#include "draw/text/TxFileImpl.h"
#include "shell/clipboard/ClipFormatsImpl.h"
#include "tarnc/Project.h"
#include "tarnw/Dialog.h"
#include "tarnw/Draw.h"
#include "tarnw/PrintMgr.h"
#include "tarnw/WinMgr.h"

namespace {

// Writes the document out, to storage or to paper. Saving goes through the project when there is
// one and straight to a file otherwise, and clears the modified flag only on success. Printing
// borrows the editor's own paint code: it points the drawing state at each printer page in turn,
// paints, advances the first line, and puts the screen's values back at the end.
constexpr uint32_t kHeaderNameColour = 0xFFE0A080u;
constexpr uint32_t kHeaderBarColour = 0xFF808080u;
constexpr int32_t kRowsPerPage = 56;

void SaveFailed(const std::u16string& reason) {
  const std::u16string text = u"The file could not be saved; your changes are kept in the editor.\n" + reason;
  MakeDlgAlert(u"Save Failed", text.c_str(), nullptr);
}

std::u16string Wide(const std::string& utf8) {
  // The reasons are the system's texts around a path: decoded as UTF-8.
  MRef<IStr> s(MakeStr(utf8.c_str()));
  return s && s->StrPtr() ? std::u16string(s->StrPtr()) : std::u16string();
}

}  // namespace

// Returns true only when the text was written. An empty path opens the save dialog and returns
// false, since nothing is saved yet.
bool CTextEdit::Save(bool lineFeeds, const char16_t* path) {
  if (!path || !*path) {
    // A new text has no file yet: ask for one.
    SaveAsDialog();
    return false;
  }
  if (m_pProject) {
    // OnGetPlainText takes its line ends from this flag. It is cleared again below on success and
    // failure alike, so later requests for the text get CRLF.
    m_fSaveLf = lineFeeds;
    MRef<IStr> text(MakeStr());
    MRef<IStr> p(MakeStr(path));
    bool ok = false;
    if (text && p) {
      OnGetPlainText(text.get());
      MSGS_TxProjSaveFile r{p.get(), text.get()};
      ok = AsBool(m_pProject->Msg(MSG_TxProjSaveFile, MpPtr(&r)));
    }
    m_fSaveLf = false;
    if (!ok) {
      SaveFailed(std::u16string(path) + u": the project could not write the file");
      return false;
    }
  } else {
    const std::string osPath = shell::clip::ToUtf8(path, std::char_traits<char16_t>::length(path));
    const vplat::Status st = TxSaveFile(m_pBfr, osPath, lineFeeds ? TxLineEnds::kLf : TxLineEnds::kCrLf);
    if (!st) {
      SaveFailed(Wide(st.Text()));
      return false;
    }
  }
  m_fModified = false;
  return true;
}

// Draws the file name, the page number and a bar below them, and returns the height used. Sizes
// derive from the text height to suit any resolution: with text and line height both 20 the bar
// starts 30 below the top, is 2 thick, and the result is 32.
int32_t CTextEdit::PaintHeader(IMObject* draw) {
  const RECT o = m_rcOuter;
  const int32_t h = m_nTextHeight, lh = m_nLineHeight;
  draw->Msg(MSG_DrawSetTextColor, MpU32(kHeaderNameColour));
  MSGS_DrawTextAligned name{o.left + m_nGutter - 1, o.top + h, 0, m_pName->StrPtr()};
  draw->Msg(MSG_DrawTextAligned, MpPtr(&name));
  StrFormat(m_pScratch, u"i", u"page: %1", m_nPage);
  MSGS_DrawTextAligned page{o.right - h / 20, o.top + h, 2, m_pScratch->StrPtr()};
  draw->Msg(MSG_DrawTextAligned, MpPtr(&page));
  const int32_t y1 = o.top + lh + lh / 2;
  const RECT bar{o.left + m_nGutter - 2, y1, o.right, y1 + 2 * h / 20};
  draw->Msg(MSG_DrawSetFillColor, MpU32(kHeaderBarColour));
  draw->Msg(MSG_DrawFillRect, MpPtr(&bar));
  return bar.bottom - o.top;
}

void CTextEdit::Print() {
  IMObject* pm = pgp[hPrintMgrM];
  // Leaving here is harmless because no editor state has been changed yet.
  if (!pm || !pm->Msg(MSG_PrnReset, 0)) return;
  const RECT keepRect = m_rcOuter;
  IMObject* const keepDraw = m_pDrawUse;
  const int32_t keepHeight = m_nTextHeight, keepFirst = m_nFirstLine, keepLast = m_nLastPrinted;
  const uint32_t keepText = m_clr3;

  const TXSEL sel = *m_pBfr->TxGetSel();
  const TXECELL* c = Cells();
  const int32_t n = Count();
  int32_t first = 1, last = LastLine();
  if (sel.start < sel.end && sel.start < n) {
    first = c[sel.start].line;
    if (sel.end < n) last = c[sel.end].line;
  }
  m_nPage = 1;
  m_nPagesPrinted = 0;
  IMObject* wm = pgp[hWinMgr];
  if (wm) wm->Msg(MSG_WMgrSetBusy, MpBool(true));
  pm->Msg(MSG_PrnSelectDefault, 0);
  const bool started = AsBool(pm->Msg(MSG_PrnStartDoc, 0));
  m_fPrinting = true;
  m_nFirstLine = first;
  m_nLastPrinted = last;
  m_clr3 = 0xFF000000u;
  while (started && m_nFirstLine <= last) {
    DEVICE dev{};
    IDraw* d = nullptr;
    MSGS_PrnStartPage sp{&dev, &d};
    pm->Msg(MSG_PrnStartPage, MpPtr(&sp));
    if (!d) break;
    m_rcOuter = dev.rect;
    // The row height is what lets kRowsPerPage rows fit between the margins. A page 3300 high at
    // 300 dpi loses 2 * 18, and 3264 / 56 gives 58.
    m_nTextHeight =
        (m_rcOuter.bottom - m_rcOuter.top - 2 * static_cast<int32_t>(0.06 * dev.dpiY)) / kRowsPerPage;
    m_pDrawUse = d;
    d->SetFillColor(0xFFFFFFFFu);
    d->FillRect(m_rcOuter.left, m_rcOuter.top, m_rcOuter.right, m_rcOuter.bottom);
    d->SetTextColor(0xFF000000u);
    Paint();
    ++m_nPage;
    ++m_nPagesPrinted;
    pm->Msg(MSG_PrnEndPage, 0);
    // A page too small for one row would never finish the job.
    if (m_nVisibleRows <= 0) break;
    m_nFirstLine += m_nVisibleRows;
  }
  // Every way out of the loop comes through here, also when the job did not start, so the busy
  // state ends and the screen's values return.
  pm->Msg(MSG_PrnEndDoc, 0);
  if (wm) wm->Msg(MSG_WMgrSetBusy, MpBool(false));
  m_rcOuter = keepRect;
  m_pDrawUse = keepDraw;
  m_nTextHeight = keepHeight;
  m_nFirstLine = keepFirst;
  m_nLastPrinted = keepLast;
  m_clr3 = keepText;
  m_fPrinting = false;
}
