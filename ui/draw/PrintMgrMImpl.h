// The print manager. Invariants: a job exists from a successful
// MSG_PrnStartDoc to MSG_PrnEndDoc, and with it the page image and its
// drawing context; the page device record describes that image; the status
// text names "Default " only for the printing system's default printer. A
// bound print dialog's controls are looked up once, when the host is bound,
// and forgotten with it (MSG_PrnReset); the bound check boxes and radio
// buttons write straight into the manager's own settings, which therefore
// live as long as the manager.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "draw/PrintJobImpl.h"
#include "tarnw/Button.h"
#include "tarnw/Draw.h"
#include "tarnw/Edit.h"
#include "tarnw/PrintMgr.h"
#include "tarnw/TreeList.h"

class CPrintMgrM final : public IMObject {
 public:
  ~CPrintMgrM() override;
  void* Msg(MSGDISPATCH) override;

  // What the dialog shows (the labels' texts).
  const std::u16string& Status() const { return m_status; }
  const std::u16string& Selected() const { return m_selected; }
  const std::vector<std::u16string>& Printers() const { return m_printers; }
  void SelectPrinter(const std::u16string& name);
  void SetOutputFile(const char16_t* path) { m_outputFile = path ? path : u""; }
  // The page image of the running job, or null.
  IBkImage* PageImage() const { return m_pageImage; }
  int32_t& Orientation() { return m_orientation; }
  // The paper of jobs into a file (A4 at 300 dpi unless changed).
  PrintPaper& FilePaper() { return m_filePaper; }
  // The page rectangle and resolution of a job on that paper; false for a refused size.
  static bool PageGeometry(PrintPaper paper, bool landscape, RECT* rc, int32_t* dpiX, int32_t* dpiY);
  int32_t& Copies() { return m_copies; }
  const std::u16string& OutputFile() const { return m_outputFile; }
  // The bound dialog's host, or null.
  IMObject* BoundDialog() const { return m_dialog; }
  // Copies accepted from the dialog.
  static constexpr int32_t kMaxCopies = 999;
  // Takes orientation and copies from the options dialog and shows them.
  void SetOptions(int32_t orientation, int32_t copies);
  // The printer list's entry that prints into the PDF file.
  static constexpr char16_t kFileEntry[] = u"PDF file";

 private:
  void* OnBindDialog(IMObject* dialog);
  void* OnPrinterChosen(const MSGS_ItemChoice* r);
  void* OnCopiesCommit(const MSGS_EditText* r);
  void* OnDialogButton(const MSGS_BtnNotify* r);
  void ForgetDialog();
  void FillPrinterList();
  void ShowDialog();
  // Opens the properties dialog, unless it is open.
  void OpenOptions();
  void* OnStartDoc(const char16_t* name);
  void* OnStartPage(const MSGS_PrnStartPage* r);
  void* OnEndPage();
  void* OnEndDoc();
  void* OnPump();
  void* OnPrintText(IStr* text);
  void* OnApplyColorOptions(bool on);
  void* OnSelectDefault();
  void* OnPrintTextJob(const MSGS_PrnPrintTextJob* r);
  void RefreshPrinters();
  void ReadDetails();
  void EndJob();

  IMObject* m_dialog = nullptr;
  // Controls of the bound dialog, null where the template has none.
  IControl* m_ctlImage = nullptr;     // 814
  IControl* m_ctlCopies = nullptr;    // 830
  IControl* m_ctlPrinters = nullptr;  // 820
  IControl* m_ctlLabels[4] = {};      // 803 to 806: status, type, port, comment
  int32_t m_orientation = 0;          // 0 portrait, 1 landscape
  int32_t m_copies = 1;
  int32_t m_allBlack = 0, m_whiteBlack = 0, m_background = 0, m_grid = 0;
  std::vector<std::u16string> m_printers;
  std::u16string m_selected, m_default, m_status, m_port, m_comment, m_type;
  DEVICE m_page{};
  IDraw* m_pageDraw = nullptr;
  IBkImage* m_pageImage = nullptr;
  uint8_t m_abort = 0;
  uint8_t m_savedAllBlack = 0, m_savedWhiteBlack = 0;
  std::u16string m_textFace;
  bool m_hasTextFace = false;
  int32_t m_linesPerPage = 0;
  RECT m_pageRect{};
  std::unique_ptr<PrintJob> m_job;
  std::u16string m_outputFile;
  PrintPaper m_filePaper;
};
