// The drawing document: its property dialog, the fields it lists to the
// metadata service and its desktop shortcut.
#include "doc/VelFile.h"
#include "tarnc/Metadata.h"
#include "tarnw/SessionPage.h"

namespace veldb {

namespace {

using PageMaker = IPSPage* (*)(IDocFile*, IPSheetCtl*);

// The pages in the order the dialog lists them.
constexpr PageMaker kPages[] = {
    MakeColorsPSPage,  MakeVelToolsPSPage, MakeLayersPSPage,       MakeGridsPSPage, MakeVelSheetsPSPage,
    MakeFStylesPSPage, MakeLStylesPSPage,  MakeFontsPSPage,        MakeAStyPSPage,  MakeSessionPSPage,
    MakeUIStylePSPage, MakeEMAcctPSPage,   MakeInstallationPSPage, MakeViewPSPage,
};

}  // namespace

void* CVelFile::OnPropsDlg(const char16_t* start) {
  IDialog* dlg = MakeDlgDocProps(Doc(), start);
  if (!dlg) return nullptr;
  auto* sheet = static_cast<IPSheetCtl*>(dlg->Msg(MSG_DlgGetSheet, 0));
  if (!sheet) return dlg;
  for (PageMaker make : kPages) make(Doc(), sheet);
  sheet->PSRebuild();
  return dlg;
}

// The launcher is named after the file, without folder or extension.
void* CVelFile::OnDesktopShortcut() {
  IMObject* wm = pgp[hWinMgr];
  if (!wm || m_path.empty()) return RtnBool(false);
  const size_t slash = m_path.rfind(u'/');
  std::u16string name = slash == std::u16string::npos ? m_path : m_path.substr(slash + 1);
  if (const size_t dot = name.rfind(u'.'); dot != std::u16string::npos && dot > 0) name.resize(dot);
  MSGS_WMgrShortcut r{name.c_str(), m_path.c_str()};
  return wm->Msg(MSG_WMgrDesktopShortcut, MpPtr(&r));
}

void* CVelFile::OnEnumData(const MSGS_MDMEnumData* r) {
  if (!r || !r->svc) return IM_RTN_NOTHING;
  if (!m_pathStr) m_pathStr = MakeStr();
  if (!m_pathStr) return IM_RTN_NOTHING;
  m_pathStr->StrSet(m_path.c_str());
  MDPARM name{r->ctx, u"DocName", &m_pathStr, ENTDATA_STG, nullptr, nullptr, nullptr, MDF_RO};
  r->svc->MDMReportField(&name);
  MDPARM views{r->ctx, u"NrOpenViews", &m_openViews, ENTDATA_UINT, nullptr, nullptr, nullptr, MDF_RO};
  r->svc->MDMReportField(&views);
  return IM_RTN_NOTHING;
}

}  // namespace veldb
