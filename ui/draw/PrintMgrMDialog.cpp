// The print manager's side of the print dialog: it fills the printer
// controls, binds the option buttons to its own settings and takes the
// user's choices from them.
#include "draw/PrintMgrMImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/MsgSend.h"
#include "tarnc/RscMgr.h"
#include "tarnw/Dialog.h"
#include "tarnw/Label.h"

namespace {

enum : uint32_t {
  kCtlAllBlack = 810,
  kCtlWhiteBlack = 811,
  kCtlPortrait = 812,
  kCtlLandscape = 813,
  kCtlImage = 814,
  kCtlBackground = 815,
  kCtlGrid = 816,
  kCtlProperties = 802,
  kCtlStatus = 803,
  kCtlPrinters = 820,
  kCtlCopies = 830,
};

// Resource images of the orientation.
constexpr uint32_t kImgPortrait = 22, kImgLandscape = 23;

IControl* Find(IMObject* host, uint32_t id) {
  return AsControl(static_cast<IMObject*>(host->Msg(MSG_DbFindChildId, MpU32(id))));
}

}  // namespace

void CPrintMgrM::ForgetDialog() {
  // The buttons of a host that stays open must not keep writing into us.
  if (m_dialog)
    for (uint32_t id : {kCtlAllBlack, kCtlWhiteBlack, kCtlPortrait, kCtlLandscape, kCtlBackground, kCtlGrid})
      if (IControl* b = Find(m_dialog, id)) b->Msg(MSG_BtnBindCheck, 0);
  m_dialog = nullptr;
  m_ctlImage = m_ctlCopies = m_ctlPrinters = nullptr;
  for (IControl*& l : m_ctlLabels) l = nullptr;
}

void* CPrintMgrM::OnBindDialog(IMObject* dialog) {
  if (dialog && dialog != m_dialog) {
    ForgetDialog();
    m_dialog = dialog;
    m_ctlImage = Find(dialog, kCtlImage);
    m_ctlCopies = Find(dialog, kCtlCopies);
    m_ctlPrinters = Find(dialog, kCtlPrinters);
    for (uint32_t i = 0; i < 4; ++i) m_ctlLabels[i] = Find(dialog, kCtlStatus + i);
    const struct {
      uint32_t id;
      int32_t* var;
    } binds[] = {{kCtlAllBlack, &m_allBlack},     {kCtlWhiteBlack, &m_whiteBlack},
                 {kCtlPortrait, &m_orientation},  {kCtlLandscape, &m_orientation},
                 {kCtlBackground, &m_background}, {kCtlGrid, &m_grid}};
    for (const auto& b : binds)
      if (IControl* c = Find(dialog, b.id)) c->Msg(MSG_BtnBindCheck, MpPtr(b.var));
    RefreshPrinters();
    FillPrinterList();
  }
  ReadDetails();
  ShowDialog();
  return nullptr;
}

void CPrintMgrM::FillPrinterList() {
  if (!m_ctlPrinters) return;
  m_ctlPrinters->Msg(MSG_TreeClear, 0);
  int32_t sel = -1;
  for (size_t i = 0; i < m_printers.size(); ++i) {
    MSGS_TreeAddItem item{m_printers[i].c_str(), nullptr, nullptr, 0, 0};
    m_ctlPrinters->Msg(MSG_TreeAddItem, MpPtr(&item));
    if (m_printers[i] == m_selected) sel = static_cast<int32_t>(i);
  }
  // The file is always there, so that printing works without any printer.
  MSGS_TreeAddItem file{kFileEntry, nullptr, nullptr, 0, 0};
  m_ctlPrinters->Msg(MSG_TreeAddItem, MpPtr(&file));
  if (m_selected.empty()) sel = static_cast<int32_t>(m_printers.size());
  m_ctlPrinters->Msg(MSG_TreeSetSel, static_cast<MPPTR>(static_cast<uint32_t>(sel)));
}

void CPrintMgrM::ShowDialog() {
  if (!m_dialog) return;
  if (m_ctlImage) {
    IMObject* rsc = pgp[hRscMgr];
    const uint32_t img = m_orientation == 1 ? kImgLandscape : kImgPortrait;
    m_ctlImage->Msg(MSG_BtnSetImage, MpPtr(MsgTo(rsc, MSG_RscGetObject, MpU32(RscId(0, img)))));
  }
  if (m_ctlCopies) m_ctlCopies->Msg(MSG_EditSetInt, static_cast<MPPTR>(static_cast<uint32_t>(m_copies)));
  const bool toFile = m_selected.empty();
  const std::u16string texts[4] = {
      toFile ? std::u16string(m_outputFile.empty() ? u"No file chosen" : u"Ready ") : m_status,
      toFile ? std::u16string(kFileEntry) : m_type,
      toFile ? m_outputFile : m_port,
      toFile ? std::u16string() : m_comment,
  };
  for (uint32_t i = 0; i < 4; ++i)
    if (m_ctlLabels[i]) m_ctlLabels[i]->Msg(MSG_LblSetText, MpPtr(texts[i].c_str()));
  if (IControl* host = AsControl(m_dialog)) host->CtlChanged(true);
}

void* CPrintMgrM::OnPrinterChosen(const MSGS_ItemChoice* r) {
  if (!r || r->id != static_cast<int32_t>(kCtlPrinters) || r->index < 0) return OnBindDialog(nullptr);
  const auto i = static_cast<size_t>(r->index);
  if (i < m_printers.size())
    SelectPrinter(std::u16string(m_printers[i]));
  else if (i == m_printers.size())
    SelectPrinter(u"");
  return OnBindDialog(nullptr);
}

void* CPrintMgrM::OnCopiesCommit(const MSGS_EditText* r) {
  int32_t n = 0;
  // Only the copies field counts, and only a number the printer can take;
  // anything else shows the copies as they were.
  if (r && r->edit && r->edit == m_ctlCopies && r->edit->Msg(MSG_EditGetInt, MpPtr(&n)) && n >= 1 &&
      n <= kMaxCopies)
    m_copies = n;
  return OnBindDialog(nullptr);
}

void* CPrintMgrM::OnDialogButton(const MSGS_BtnNotify* r) {
  // The check boxes and radio buttons have already written into the bound
  // settings; the dialog shows them.
  if (r && r->id == static_cast<int32_t>(kCtlProperties) && r->state == 0) OpenOptions();
  return OnBindDialog(nullptr);
}

void CPrintMgrM::SetOptions(int32_t orientation, int32_t copies) {
  m_orientation = orientation == 1 ? 1 : 0;
  if (copies >= 1 && copies <= kMaxCopies) m_copies = copies;
  OnBindDialog(nullptr);
}

IDialog* MakeDlgPrint(IMObject* owner, IMObject* document) { return MakeDlgPrint2(owner, document); }
